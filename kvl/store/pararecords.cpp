// Paragraphs in memory and their file records.
#include "store/pararecords.h"
#include "store/objclone.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/codepage.h"
#include "canvas/objects.h"
#include "text/sectionfmt.h"
#include "data/counters.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "store/fmtcopy.h"
#include "store/objrecords.h"
#include "store/ownedptr.h"
#include "store/parafields.h"
#include "store/pageobjects.h"
#include "text/charfmt.h"
#include "text/textstore.h"
#include "text/objtable.h"
#include "doc/document.h"
#include "doc/idleupdate.h"

namespace {

// The stored ordinal of a layout entry without a paragraph (-1 as i16).
constexpr uint16_t kNoOrdinal = 0xFFFF;

// Registers an object read or copied for a text element; an object that
// cannot be registered (the table cannot grow) is freed, not left behind.
uint32_t RegisterOrFree(DOCUMENTSTR* doc, OBJECTSTR* object) {
  if (!object) return 0;
  const uint32_t h = txtRegisterObject(doc, object);
  if (!h) objFree(doc, object);
  return h;
}

// A damaged record: the same message as a short read.
int32_t Refuse() {
  docErrorBox(DOC_MSG_READ_ERROR);
  return 0;
}

// The size of the stream (0 when unknown); the position is kept.
uint64_t StreamSize(GXFILE s) {
  const int64_t pos = gxTell64(s);
  if (pos < 0 || gxSeek(s, 0, SEEK_END) != 0) return 0;
  const int64_t end = gxTell64(s);
  gxSeek(s, pos, SEEK_SET);
  return end < 0 ? 0 : static_cast<uint64_t>(end);
}
// Bytes from the position to the end (0 when unknown).
uint64_t StreamLeft(GXFILE s) {
  const int64_t left = docBytesLeft(s);
  return left < 0 ? 0 : static_cast<uint64_t>(left);
}

struct Version {
  int32_t major;
  int32_t minor;  // a stored 0 reads as 100
  bool ansi;
};

Version VersionOf(const DOCUMENTSTR* d) {
  return {d->bodyMajor, d->bodyMinor == 0 ? 100 : d->bodyMinor, d->bodyEncoding == 0};
}

template <typename U>
void PutUnits(std::string* out, const U* units, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    out->push_back(static_cast<char>(units[i] & 0xFF));
    out->push_back(static_cast<char>(units[i] >> 8));
  }
}

int32_t WriteRecord(GXFILE s, const std::string& bytes) {
  return docWriteBytes(s, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

int32_t ReadRuns(DOCUMENTSTR* doc, PARAGRAPHSTR* p, uint32_t r, GXFILE s) {
  if (r == 0) return 1;
  std::vector<uint8_t> bytes(static_cast<size_t>(r) * TEXTRUN_BYTES);
  if (!docReadBytes(s, bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
  int32_t formats = 0;
  txtCharFormats(doc, &formats);
  const Version v = VersionOf(doc);
  gxle::Reader in(bytes.data(), bytes.size());
  for (uint32_t i = 0; i < r; ++i) {
    uint16_t w[TEXTRUN_WORDS];
    for (uint16_t& x : w) in.u16(&x);
    TEXTRUNSTR run;
    txtRunFromWords(w, &run);
    // Drawing and layout index the format table with the run's format and
    // the text with its offset and length.
    if (run.format >= formats) return Refuse();
    if (!v.ansi && (run.offset > p->length || run.length > p->length - run.offset)) return Refuse();
    p->runs[i] = run;
  }
  p->runCount = static_cast<uint16_t>(r);
  return 1;
}

// Every control element lies whole inside the text and ends with its own
// kind, so that walks forwards and backwards stay inside the text.
bool TextElementsValid(const GXCHAR* t, uint32_t n) {
  for (uint32_t i = 0; i < n;) {
    const GXCHAR c = t[i];
    uint32_t len = 1;
    if (c == TC_FORMAT) {
      len = TC_FORMAT_UNITS;
      if (n - i < len || t[i + 4] != TC_FORMAT) return false;
    } else if (c == TC_OBJECT) {
      len = TC_OBJECT_UNITS;
      if (n - i < len || t[i + 5] != TC_OBJECT) return false;
    } else if (c == TC_FIELD) {
      if (n - i < 2) return false;
      const uint32_t l = t[i + 1];
      len = l + TC_FIELD_EXTRA;
      if (n - i < len || t[i + l + 3] != 255 || t[i + l + 4] != l || t[i + l + 5] != TC_FIELD) {
        return false;
      }
    } else if (c == TC_END) {
      return false;  // the text ends at its length, never inside
    }
    i += len;
  }
  return true;
}

// Handles of the objects registered while one paragraph is read: a
// paragraph refused after some of its objects were read frees them.
struct ReadObjectHandles {
  std::vector<uint32_t> handles;
  void FreeAll(DOCUMENTSTR* doc) {
    for (uint32_t h : handles) {
      if (OBJECTSTR* o = txtResolveObject(doc, h)) {
        objFree(doc, o);
        txtForgetObject(doc, h);
      }
    }
    handles.clear();
  }
};
thread_local ReadObjectHandles* g_readObjects = nullptr;

uint32_t RegisterRead(DOCUMENTSTR* doc, OBJECTSTR* object) {
  const uint32_t h = RegisterOrFree(doc, object);
  if (h && g_readObjects) g_readObjects->handles.push_back(h);
  return h;
}

// Object records of a UTF-16 paragraph, in text order; handles in the text
// are replaced by those of the objects read.
int32_t ReadObjects(DOCUMENTSTR* doc, PARAGRAPHSTR* p, GXFILE s, GXCSTR path) {
  GXCHAR* t = p->text;
  if (p->flags & PF_TABLE) {
    OBJECTSTR* table = docReadPageObject(doc, nullptr, s, path);
    const uint32_t h = RegisterRead(doc, table);
    if (!h) return 0;
    for (uint32_t i = 0; i < p->length; i += txtElementLength(t, i, p->length)) {
      if (t[i] == TC_OBJECT) txtSetElementHandle(t + i, h);
    }
    return 1;
  }
  for (uint32_t i = 0; i < p->length; i += txtElementLength(t, i, p->length)) {
    if (t[i] != TC_OBJECT) continue;
    OBJECTSTR* o = docReadPageObject(doc, nullptr, s, path);
    const uint32_t h = RegisterRead(doc, o);
    if (!h) return 0;
    txtSetElementHandle(t + i, h);
  }
  return 1;
}

void ClearHandles(PARAGRAPHSTR* p) {
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] == TC_OBJECT) txtSetElementHandle(p->text + i, 0);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Version forms

bool docParaOldHead(int32_t major, int32_t minor) { return major < 2 || (major == 2 && minor > 88); }
bool docParaRunsFirst(int32_t major, int32_t minor) { return major <= 1 || (major == 2 && minor >= 87); }
bool docLayoutOldEntry(int32_t major, int32_t minor) { return major < 2 || (major == 2 && minor > 98); }

// ---------------------------------------------------------------------------
// Paragraphs in memory

int32_t docNextParagraph(const PARAGRAPHSTR* p, PARAGRAPHSTR** out) {
  *out = p ? p->next : nullptr;
  return 1;
}

int32_t docPrevParagraph(const PARAGRAPHSTR* p, PARAGRAPHSTR** out) {
  *out = p ? p->previous : nullptr;
  return 1;
}

PARAGRAPHSTR* docLastParagraph(PARAGRAPHSTR* p) {
  while (p && p->next) p = p->next;
  return p;
}

void docChainRange(PARAGRAPHSTR* first, TEXTPOSSTR* start, TEXTPOSSTR* end) {
  *start = TEXTPOSSTR{};
  start->paragraph = first;
  *end = *start;
  end->paragraph = docLastParagraph(first);
}

// ---------------------------------------------------------------------------
// Writing

int32_t docWriteParagraph(DOCUMENTSTR* document, PARAGRAPHSTR* p, GXFILE stream, bool withRuns) {
  docUseParaFormat(document, p->paraFormat);
  docUseSectionFormat(document, p->sectionFormat);
  // Format codes in the text name character formats as well: a whole-format
  // code by its value, every code by its cached format. Text that was never
  // laid out has no runs, so these codes may be a format's only users.
  for (uint32_t i = 0; p->text && i < p->length; i += txtElementLength(p->text, i, p->length)) {
    const GXCHAR* code = p->text + i;
    if (code[0] != TC_FORMAT || p->length - i < TC_FORMAT_UNITS) continue;
    if (code[1] == 0 && code[2] != TC_DEFAULT_VALUE) docUseCharFormat(document, code[2]);
    docUseCharFormat(document, code[3]);
  }
  p->flags &= static_cast<uint16_t>(~(PF_CHANGED_A | PF_CHANGED_B | PF_CHANGED_C));
  // Line records are written only when each lies inside the text: text
  // edited since its last layout (a save while layout is pending) may have
  // runs behind its end, which the reader rightly refuses. Such a paragraph
  // is written without them, marked to be broken into lines again.
  bool runsFit = true;
  for (uint32_t i = 0; withRuns && i < p->runCount; ++i)
    runsFit = runsFit && p->runs[i].offset <= p->length && p->runs[i].length <= p->length - p->runs[i].offset;
  const uint16_t r = withRuns && runsFit ? p->runCount : 0;
  PARAGRAPHSTR written = *p;
  if (!runsFit) written.flags |= PF_REBREAK;
  std::string out;
  out.reserve(PARA_HEAD_BYTES + p->length * 2u);
  uint8_t head[PARA_HEAD_BYTES];
  gxle::Writer w(head, sizeof head);
  docParaHeadFields(w, written, r);
  out.append(reinterpret_cast<const char*>(head), sizeof head);
  PutUnits(&out, p->text, p->length);
  // An object element's handle (its units 3 and 4) names a slot of this
  // session's object table: the reader never trusts it and registers the
  // object it reads, so it is written as 0 and the bytes of a document do
  // not depend on the order its objects were registered in.
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    if (p->text[i] != TC_OBJECT || p->length - i < TC_OBJECT_UNITS) continue;
    const size_t at = PARA_HEAD_BYTES + (static_cast<size_t>(i) + 3) * 2;
    for (size_t k = 0; k < 4; ++k) out[at + k] = 0;
  }
  // The objects are checked before the paragraph's record: one its record
  // cannot hold is refused with nothing of the paragraph written.
  if (p->flags & (PF_TABLE | PF_OBJECTS)) {
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] != TC_OBJECT) continue;
      OBJECTSTR* o = txtElementObject(document, p->text + i);
      if (o && !docObjectFits(o)) return docErrorBox(OBJ_MSG_OUT_OF_RANGE), 0;
      if (p->flags & PF_TABLE) break;
    }
  }
  if (!WriteRecord(stream, out)) return 0;

  if (p->flags & (PF_TABLE | PF_OBJECTS)) {
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] != TC_OBJECT) continue;
      OBJECTSTR* o = txtElementObject(document, p->text + i);
      if (!o || !docWriteObject(document, o, stream)) return 0;
      if (p->flags & PF_TABLE) break;  // one table object for all rows
    }
  }
  if (r) {
    std::string runs;
    runs.reserve(r * static_cast<size_t>(TEXTRUN_BYTES));
    for (uint32_t i = 0; i < r; ++i) {
      docUseCharFormat(document, p->runs[i].format);
      uint16_t words[TEXTRUN_WORDS];
      txtRunToWords(p->runs[i], words);
      PutUnits(&runs, words, TEXTRUN_WORDS);
    }
    if (!WriteRecord(stream, runs)) return 0;
  }
  return 1;
}

int32_t docWriteParagraphChain(DOCUMENTSTR* document, PARAGRAPHSTR* first, GXFILE stream, bool withRuns) {
  int32_t n = 0;
  for (PARAGRAPHSTR* p = first; p; p = p->next, ++n) {
    if (!docWriteParagraph(document, p, stream, withRuns)) return -1;
  }
  return n;
}

namespace {

uint32_t ChainLength(const PARAGRAPHSTR* p) {
  uint32_t n = 0;
  for (; p; p = p->next) ++n;
  return n;
}

}  // namespace

int32_t docWriteTextStore(TEXTSTORESTR* store, GXFILE stream) {
  DOCUMENTSTR* doc = store->document;
  const uint32_t mainCount = ChainLength(store->first);
  const uint32_t secondCount = ChainLength(store->second);
  if (mainCount > 0xFFFF) return 0;
  const int64_t start = gxTell64(stream);
  uint8_t zeros[STORE_HEAD_BYTES] = {};
  if (start < 0 || !docWriteBytes(stream, zeros, sizeof zeros)) return 0;
  if (docWriteParagraphChain(doc, store->first, stream, true) < 0) return 0;
  if (store->second && docWriteParagraphChain(doc, store->second, stream, true) < 0) return 0;

  const int64_t layoutOffset = gxTell64(stream);
  if (layoutOffset < 0 || layoutOffset > INT64_C(0xFFFFFFFF)) return 0;
  std::string entries;
  // Entries name their first paragraph by its place in the main chain, as
  // 16 bits: 0 to 65,534 (a chain holds at most 65,535 paragraphs), 0xFFFF
  // for none. The reader takes them in any order.
  std::unordered_map<const PARAGRAPHSTR*, uint16_t> ordinals;
  if (store->entryCount) {
    uint16_t i = 0;
    for (const PARAGRAPHSTR* q = store->first; q; q = q->next) ordinals.emplace(q, i++);
  }
  for (uint32_t k = 0; k < store->entryCount; ++k) {
    const LAYOUTENTRYSTR& e = store->layout[k];
    uint16_t ordinal = kNoOrdinal;
    if (e.paragraph) {
      const auto found = ordinals.find(e.paragraph);
      if (found != ordinals.end()) ordinal = found->second;
    }
    docUseCharFormat(doc, e.format);
    uint8_t b[LAYOUT_ENTRY_BYTES];
    gxle::Writer w(b, sizeof b);
    const int16_t storedOrdinal = static_cast<int16_t>(ordinal);
    docLayoutEntryFields(w, e, storedOrdinal, true);
    entries.append(reinterpret_cast<const char*>(b), sizeof b);
  }
  if (!WriteRecord(stream, entries)) return 0;
  if (gxFlush(stream) != 0) return docErrorBox(DOC_MSG_WRITE_ERROR), 0;
  const int64_t end = gxTell64(stream);

  uint8_t head[STORE_HEAD_BYTES];
  gxle::Writer w(head, sizeof head);
  const DOCSTOREHEAD h{static_cast<uint16_t>(mainCount),
                       store->entryCount,
                       static_cast<uint16_t>(store->flags),
                       static_cast<uint32_t>(layoutOffset),
                       0,
                       static_cast<uint16_t>(store->pageFormat),
                       secondCount,
                       static_cast<uint16_t>(store->storedValue)};
  docStoreHeadFields(w, h);
  if (gxSeek(stream, start, SEEK_SET) != 0 || !docWriteBytes(stream, head, sizeof head)) return 0;
  if (gxFlush(stream) != 0 || gxSeek(stream, end, SEEK_SET) != 0) return docErrorBox(DOC_MSG_WRITE_ERROR), 0;
  return gxFileError(stream) == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Reading

PARAGRAPHSTR* docReadParagraph(TEXTSTORESTR* store, PARAGRAPHSTR* previous, uint16_t ordinal,
                               GXFILE stream, GXCSTR path) {
  DOCUMENTSTR* doc = store->document;
  const Version v = VersionOf(doc);
  const bool oldHead = docParaOldHead(v.major, v.minor);
  uint8_t head[PARA_HEAD_BYTES] = {};
  if (!docReadBytes(stream, head, oldHead ? PARA_OLD_HEAD_BYTES : PARA_HEAD_BYTES)) return nullptr;
  gxle::Reader in(head, sizeof head);
  PARAGRAPHSTR stored{};
  uint16_t r = 0;
  docParaHeadFields(in, stored, r);  // the short head reads the last value 0
  const uint16_t flags = stored.flags, n = stored.length, paraFormat = stored.paraFormat;
  const uint16_t sectionFormat = stored.sectionFormat, pageFormat = stored.pageFormat, word2 = stored.word2;

  // Indexes into the format tables and sizes against what the stream holds.
  if (paraFormat >= doc->paraFormats.count) return Refuse(), nullptr;
  if ((flags & (PF_SECTION | PF_PAGE_FORMAT)) && sectionFormat >= doc->sectionFormats.count) {
    return Refuse(), nullptr;
  }
  if ((flags & PF_PAGE_FORMAT) && pageFormat >= doc->pageFormats.count) return Refuse(), nullptr;
  const uint64_t left = StreamLeft(stream);
  const uint64_t textBytes = v.ansi ? n : uint64_t(n) * 2;
  const uint64_t runBytes = uint64_t(r) * TEXTRUN_BYTES;
  if (textBytes > left || (!(flags & PF_CHANGED_C) && textBytes + runBytes > left)) {
    return Refuse(), nullptr;
  }
  docUseParaFormat(doc, paraFormat);
  if (flags & (PF_SECTION | PF_PAGE_FORMAT)) docUseSectionFormat(doc, sectionFormat);

  // The objects of this paragraph read so far are freed with it when it is
  // refused; the handles left in its text are then cleared.
  ReadObjectHandles readObjects;
  ReadObjectHandles* const outer = g_readObjects;
  g_readObjects = &readObjects;
  struct Restore {
    ReadObjectHandles* outer;
    ~Restore() { g_readObjects = outer; }
  } restore{outer};
  // Only text that passed the element check may be walked; text refused
  // or never filled is dropped unread.
  bool textChecked = false;
  struct Refused {
    DOCUMENTSTR* doc;
    ReadObjectHandles* objects;
    const bool* textChecked;
    void operator()(PARAGRAPHSTR* p) const {
      objects->FreeAll(doc);
      if (*textChecked) {
        ClearHandles(p);
      } else {
        p->length = 0;
      }
      // No flag may make the free walk the text for objects of its own.
      p->flags &= static_cast<uint16_t>(~(PF_TABLE | PF_OBJECTS | PF_REBREAK_ALWAYS | PF_SECTION | PF_PAGE_FORMAT));
      docFreeParagraph(doc, p, 0);
    }
  };
  std::unique_ptr<PARAGRAPHSTR, Refused> owned(docNewParagraph(doc, n, r), Refused{doc, &readObjects, &textChecked});
  PARAGRAPHSTR* p = owned.get();
  if (!p) return Refuse(), nullptr;
  const uint16_t storedFlags = flags;
  p->flags = static_cast<uint16_t>(flags & ~PF_UNSAVED);
  p->paraFormat = paraFormat;
  p->sectionFormat = sectionFormat;
  p->pageFormat = pageFormat;
  p->word2 = word2;
  p->sequence = ordinal;
  auto readRuns = [&]() -> int32_t {
    if (!(storedFlags & PF_CHANGED_C)) return ReadRuns(doc, p, r, stream);
    // Runs kept elsewhere: a u32 offset precedes them.
    uint8_t o[4];
    if (!docReadBytes(stream, o, 4)) return 0;
    const uint32_t at = gxle::Get32(o);
    const int64_t back = gxTell64(stream);
    if (uint64_t(at) + runBytes > StreamSize(stream)) return Refuse();
    if (gxSeek(stream, at, SEEK_SET) != 0 || !ReadRuns(doc, p, r, stream)) return 0;
    return gxSeek(stream, back, SEEK_SET) == 0 ? 1 : Refuse();
  };

  if (v.ansi) {
    std::vector<uint8_t> bytes(n);
    if (!docReadBytes(stream, bytes.data(), n)) return nullptr;
    const bool runsFirst = docParaRunsFirst(v.major, v.minor);
    if (runsFirst && !readRuns()) return nullptr;
    if (!docConvertAnsiText(doc, p, bytes.data(), n, stream, path)) return nullptr;
    if (!runsFirst && p->runs && !readRuns()) return nullptr;
  } else {
    std::vector<uint8_t> bytes(uint64_t(n) * 2);
    if (!docReadBytes(stream, bytes.data(), static_cast<uint32_t>(bytes.size()))) return nullptr;
    for (uint32_t i = 0; i < n; ++i) p->text[i] = gxle::Get16(bytes.data() + 2 * i);
    p->text[n] = 0;
    if (!TextElementsValid(p->text, n)) return Refuse(), nullptr;
    textChecked = true;
    ClearHandles(p);  // handles in a file are never trusted
    const bool runsFirst = docParaRunsFirst(v.major, v.minor);
    if (runsFirst && !readRuns()) return nullptr;
    if (((storedFlags & 0x020B) || v.major < 7) && !ReadObjects(doc, p, stream, path)) return nullptr;
    if (!runsFirst && !readRuns()) return nullptr;
  }
  if (previous) {
    previous->next = p;
    p->previous = previous;
  }
  return owned.release();
}

PARAGRAPHSTR* docReadParagraphChain(TEXTSTORESTR* store, uint32_t count, GXFILE stream, GXCSTR path,
                                    const uint32_t* offsets, bool* ok) {
  DOCUMENTSTR* doc = store->document;
  const Version v = VersionOf(doc);
  *ok = false;
  const uint32_t headBytes = docParaOldHead(v.major, v.minor) ? PARA_OLD_HEAD_BYTES : PARA_HEAD_BYTES;
  // Paragraphs at offsets lie behind the stream's position and each behind
  // the one before, so no bytes are read twice; either way every paragraph
  // takes at least its head.
  if (count > 0xFFFF || uint64_t(count) * headBytes > StreamLeft(stream)) {
    return Refuse(), nullptr;
  }
  const uint64_t size = offsets ? StreamSize(stream) : 0;
  int64_t floor = offsets ? gxTell64(stream) : 0;
  DocChainPtr first(nullptr, DocChainFree{doc});
  PARAGRAPHSTR* last = nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    if (offsets && (floor < 0 || offsets[i] >= size || int64_t(offsets[i]) < floor ||
                    gxSeek(stream, offsets[i], SEEK_SET) != 0)) {
      return Refuse(), nullptr;
    }
    // A paragraph is linked behind `last` only once it was read whole.
    PARAGRAPHSTR* p = docReadParagraph(store, last, static_cast<uint16_t>(i), stream, path);
    if (!p) return nullptr;
    if (!first) first.reset(p);
    last = p;
    if (offsets) floor = gxTell64(stream);
  }
  if (docParaOldHead(v.major, v.minor)) {
    PARAGRAPHSTR* end = docNewParagraph(doc, 0, 1);
    if (!end) return Refuse(), nullptr;
    end->sequence = static_cast<uint16_t>(count);
    end->previous = last;
    if (last) {
      last->next = end;
    } else {
      first.reset(end);
    }
  }
  *ok = true;
  return first.release();
}

int32_t docReadTextStore(DOCUMENTSTR* document, TEXTSTORESTR* store, int32_t flagWord, void* owner,
                         GXFILE stream, GXCSTR path) {
  store->flags = flagWord;
  store->owner = owner;
  store->document = document;
  docFreeParagraphChain(document, store->first);
  docFreeParagraphChain(document, store->second);
  store->first = store->second = nullptr;
  store->resume = TEXTPOSSTR{};
  // The old entries point into the freed chain: they go too, so that a
  // failed read leaves no entry behind.
  if (store->layout) vmFree(store->layout);
  store->layout = nullptr;
  store->entryCount = 0;

  // The head's form and the old-body mark test the body's minor as stored:
  // a stored 0 is not read as 100 here (4.0 has the 18-byte head, 5.0 is old).
  const Version v{document->bodyMajor, document->bodyMinor, document->bodyEncoding == 0};
  uint16_t paragraphs = 0, entries = 0, flags = 0, valueA = 0, valueB = 0;
  uint32_t layoutOffset = 0, tableOffset = 0, secondCount = 0;
  uint8_t head[STORE_HEAD_BYTES] = {};
  if (v.major == 1 || (v.major < 3 && v.minor > 86)) {
    if (!docReadBytes(stream, head, 8)) return 0;
    gxle::Reader in(head, 8);
    in.u16(&paragraphs), in.u16(&entries), in.u16(&flags), in.u16(&valueB);
  } else if (v.major <= 2 && v.minor == 86) {
    if (!docReadBytes(stream, head, 16)) return 0;
    gxle::Reader in(head, 16);
    in.u16(&paragraphs), in.u16(&entries), in.u16(&flags), in.u32(&layoutOffset);
    in.u32(&tableOffset), in.u16(&valueB);
  } else if (v.major < 4 || (v.major == 4 && v.minor < 2)) {
    if (!docReadBytes(stream, head, 18)) return 0;
    gxle::Reader in(head, 18);
    in.u16(&paragraphs), in.u16(&entries), in.u16(&flags), in.u32(&layoutOffset);
    in.u32(&tableOffset), in.u16(&valueA), in.u16(&valueB);
  } else {
    if (!docReadBytes(stream, head, STORE_HEAD_BYTES)) return 0;
    gxle::Reader in(head, STORE_HEAD_BYTES);
    DOCSTOREHEAD h{};
    docStoreHeadFields(in, h);
    paragraphs = h.paragraphs, entries = h.entries, flags = h.flags, layoutOffset = h.layoutOffset;
    tableOffset = h.tableOffset, valueA = h.valueA, secondCount = h.secondCount, valueB = h.valueB;
  }
  const uint64_t size = StreamSize(stream);
  const uint32_t entryBytes = docLayoutOldEntry(v.major, v.minor) ? LAYOUT_OLD_ENTRY_BYTES : LAYOUT_ENTRY_BYTES;
  if (layoutOffset > size || uint64_t(layoutOffset) + uint64_t(entries) * entryBytes > size ||
      tableOffset > size || uint64_t(tableOffset) + uint64_t(paragraphs) * 4 > size ||
      secondCount > 0xFFFF) {
    return Refuse();
  }
  if (v.major < 5 || (v.major == 5 && v.minor < 4)) {
    store->flags |= TS_OLD_BODY;
    document->modified = 1;
  }
  store->flags |= flags;
  store->pageFormat = valueA;
  store->storedValue = valueB;

  std::vector<uint32_t> offsets;
  if (tableOffset) {
    std::vector<uint8_t> raw(size_t(paragraphs) * 4);
    const int64_t back = gxTell64(stream);
    if (gxSeek(stream, tableOffset, SEEK_SET) != 0 || !docReadBytes(stream, raw.data(), static_cast<uint32_t>(raw.size()))) {
      return 0;
    }
    for (uint32_t i = 0; i < paragraphs; ++i) offsets.push_back(gxle::Get32(raw.data() + 4 * i));
    gxSeek(stream, back, SEEK_SET);
  }
  bool ok = false;
  DocChainPtr first(docReadParagraphChain(store, paragraphs, stream, path,
                                          offsets.empty() ? nullptr : offsets.data(), &ok),
                    DocChainFree{document});
  if (!ok) return 0;
  DocChainPtr second(nullptr, DocChainFree{document});
  if (secondCount) {
    second.reset(docReadParagraphChain(store, secondCount, stream, path, nullptr, &ok));
    if (!ok) return 0;
    document->secondTextChain = 1;
  }

  // Layout entries: behind the paragraphs, so that nothing is read twice.
  const int64_t chainsEnd = gxTell64(stream);
  if (chainsEnd < 0 || (layoutOffset && int64_t(layoutOffset) < chainsEnd)) return Refuse();
  if (layoutOffset && gxSeek(stream, layoutOffset, SEEK_SET) != 0) return Refuse();
  const uint32_t tableCount = entries ? entries : 1;
  DocPoolPtr<LAYOUTENTRYSTR> owned(static_cast<LAYOUTENTRYSTR*>(
      vpAlloc(txtLayoutPool(document), tableCount * static_cast<uint32_t>(sizeof(LAYOUTENTRYSTR)))));
  LAYOUTENTRYSTR* table = owned.get();
  if (!table) return Refuse();
  for (uint32_t k = 0; k < tableCount; ++k) table[k] = LAYOUTENTRYSTR{};
  if (entries) {
    std::vector<uint8_t> raw(size_t(entries) * entryBytes);
    if (!docReadBytes(stream, raw.data(), static_cast<uint32_t>(raw.size()))) return 0;
    gxle::Reader in(raw.data(), raw.size());
    // The paragraphs of the main chain by ordinal: an entry may name any of
    // them, in any order (the writer keeps the order of the entries).
    std::vector<PARAGRAPHSTR*> byOrdinal;
    byOrdinal.reserve(paragraphs);
    for (PARAGRAPHSTR* q = first.get(); q; q = q->next) byOrdinal.push_back(q);
    for (uint32_t k = 0; k < entries; ++k) {
      LAYOUTENTRYSTR& e = table[k];
      int16_t stored = -1;
      docLayoutEntryFields(in, e, stored, entryBytes == LAYOUT_ENTRY_BYTES);
      if (entryBytes != LAYOUT_ENTRY_BYTES) e.width = static_cast<int16_t>(e.right - e.left);
      // An entry without text (0xFFFF, -1) still names a character format.
      int32_t formats = 0;
      txtCharFormats(document, &formats);
      if (e.format >= formats) return Refuse();
      const uint16_t ordinal = static_cast<uint16_t>(stored);
      if (ordinal == kNoOrdinal) continue;
      if (ordinal >= byOrdinal.size()) return Refuse();
      PARAGRAPHSTR* walk = byOrdinal[ordinal];
      if (e.offset > walk->length) return Refuse();
      e.paragraph = walk;
      txtCountEntryName(walk);
      e.sequence = ordinal;
      e.sectionFormat = static_cast<int16_t>(walk->sectionFormat);
    }
    if ((store->flags & TS_KIND) == TS_KIND_MAIN && v.major < 3 && v.minor > 82) {
      table[0].width = static_cast<int16_t>(table[0].right - table[0].left);
    }
  }
  // Every line record names a layout entry of this store.
  for (PARAGRAPHSTR* chain : {first.get(), second.get()}) {
    for (const PARAGRAPHSTR* p = chain; p; p = p->next) {
      for (uint32_t i = 0; i < p->runCount; ++i)
        if ((p->runs[i].entry & TR_ENTRY_MASK) >= tableCount) return Refuse();
    }
  }
  // The record ends where its furthest part ends (the entries, or an
  // offset table stored behind them): the next record is read from there.
  const int64_t entriesEnd = gxTell64(stream);
  const int64_t tableEnd = tableOffset ? int64_t(tableOffset) + int64_t(paragraphs) * 4 : 0;
  if (entriesEnd < 0 || (tableEnd > entriesEnd && gxSeek(stream, tableEnd, SEEK_SET) != 0)) return Refuse();
  store->layout = owned.release();
  store->entryCount = static_cast<uint16_t>(tableCount);
  store->first = first.release();
  store->second = second.release();
  txtDequeueStore(store);
  return 1;
}

// ---------------------------------------------------------------------------
// ANSI-era text

namespace {

// Output of the conversion, grown as needed.
struct Units {
  std::vector<GXCHAR> u;
  void add(uint32_t v) { u.push_back(static_cast<GXCHAR>(v)); }
};

uint16_t Le16(const uint8_t* b) { return gxle::Get16(b); }

// Converts zero-terminated 8-bit text (at most max bytes) to at most
// `units` UTF-16 units.
std::u16string AnsiString(const uint8_t* b, uint32_t max, uint32_t units) {
  uint32_t n = 0;
  while (n < max && b[n]) ++n;
  std::u16string s = kvos::FromAnsi(std::string_view(reinterpret_cast<const char*>(b), n));
  if (s.size() > units) s.resize(units);
  return s;
}

void PlaceString(std::vector<GXCHAR>* data, uint32_t at, const std::u16string& s) {
  for (size_t k = 0; k < s.size() && at + k < data->size(); ++k) (*data)[at + k] = s[k];
}

// The UTF-16 data of a field element from the 8-bit parameters of an ANSI
// field of a kind; false for a kind that has no conversion.
bool ConvertField(DOCUMENTSTR* doc, uint8_t* kind, const uint8_t* prm, uint32_t l,
                  std::vector<GXCHAR>* data) {
  const Version v = VersionOf(doc);
  switch (*kind) {
    case 0:
    case 12: {
      // A merge or playlist field: six value units, then the name.
      if (l < 11) return false;
      std::u16string name = AnsiString(prm + 11, l - 11, 0xFFFF - 6 - TC_FIELD_EXTRA);
      if (*kind == 0 && v.major == 3 && v.minor == 6 && doc->playlistName[0]) {
        *kind = 12;
        name.clear();
      }
      data->assign(6 + name.size(), 0);
      (*data)[0] = 6;
      (*data)[1] = static_cast<GXCHAR>(name.size());
      (*data)[2] = Le16(prm + 4);
      (*data)[3] = Le16(prm + 6);
      (*data)[4] = Le16(prm + 8);
      (*data)[5] = prm[10];
      PlaceString(data, 6, name);
      return true;
    }
    case 2: {
      // Date and time: offsets f and p and three values, then three strings
      // at bytes 10, f and f + p, kept at the same places counted in units.
      if (l < 10) return false;
      data->assign(l, 0);
      const uint32_t f = Le16(prm), p = Le16(prm + 2);
      for (int k = 0; k < 5; ++k) (*data)[k] = Le16(prm + 2 * k);
      const uint32_t at[3] = {10, f, f + p};
      for (uint32_t a : at) {
        if (a >= l) return false;
        PlaceString(data, a, AnsiString(prm + a, l - a, l - a - 1));
      }
      return true;
    }
    case 3: {
      // A counter: its name and number format, 32 characters each.
      if (v.major <= 6) return false;  // counters by value come with the counters' records
      if (l < 64) return false;
      data->assign(64, 0);
      PlaceString(data, 0, AnsiString(prm, 32, 31));
      PlaceString(data, 32, AnsiString(prm + 32, 32, 31));
      return true;
    }
    case 4:
      if (l < 24) return false;
      data->assign(52, 0);
      for (int k = 0; k < 12; ++k) (*data)[k] = Le16(prm + 2 * k);
      PlaceString(data, 12, AnsiString(prm + 24, l - 24, 39));
      return true;
    case 5:
      if (l < 2) return false;
      data->assign(257, 0);
      (*data)[0] = Le16(prm);
      PlaceString(data, 1, AnsiString(prm + 2, l - 2, 255));
      return true;
    case 6:
      if (l < 6) return false;
      data->assign(257, 0);
      for (int k = 0; k < 3; ++k) (*data)[k] = Le16(prm + 2 * k);
      PlaceString(data, 3, AnsiString(prm + 6, l - 6, 253));
      return true;
    default:
      return false;
  }
}

}  // namespace

int32_t docConvertAnsiText(DOCUMENTSTR* doc, PARAGRAPHSTR* p, const uint8_t* b, uint32_t n, GXFILE stream,
                           GXCSTR path) {
  const Version v = VersionOf(doc);
  const bool lowerSpacing = v.major < 2 || (v.major == 2 && v.minor > 90);
  Units out;
  std::vector<uint32_t> objectAt;  // unit offsets of object elements
  uint32_t i = 0;
  while (i < n && b[i]) {
    const uint8_t c = b[i];
    if (c == TC_FORMAT) {
      if (n - i < 7) return 0;
      const uint8_t selector = b[i + 1];
      uint16_t value = Le16(b + i + 2);
      if ((selector == 4 || selector == 5) && lowerSpacing && value != TC_DEFAULT_VALUE) {
        value = static_cast<uint16_t>(value - 50);
      }
      out.add(TC_FORMAT), out.add(selector), out.add(value), out.add(Le16(b + i + 4)), out.add(TC_FORMAT);
      i += 7;
    } else if (c == TC_OBJECT) {
      if (n - i < 10) return 0;
      objectAt.push_back(static_cast<uint32_t>(out.u.size()));
      out.add(TC_OBJECT), out.add(Le16(b + i + 1)), out.add(Le16(b + i + 3)), out.add(0), out.add(0);
      out.add(TC_OBJECT);
      i += 10;
    } else if (c == TC_FIELD) {
      if (n - i < 4) return 0;
      uint32_t l = Le16(b + i + 1);
      uint8_t kind = b[i + 3];
      if (uint64_t(i) + 4 + l > n) return 0;
      // A length short by trailing zero bytes covers them.
      while (i + 4 + l < n && b[i + 4 + l] == 0) ++l;
      if (uint64_t(i) + 8 + l > n || b[i + 4 + l] != 255) return 0;
      std::vector<GXCHAR> data;
      if (!ConvertField(doc, &kind, b + i + 4, l, &data)) return 0;
      if (data.size() + TC_FIELD_EXTRA > 0xFFFF) return 0;
      const uint32_t ul = static_cast<uint32_t>(data.size());
      out.add(TC_FIELD), out.add(ul), out.add(kind);
      for (GXCHAR u : data) out.add(u);
      out.add(255), out.add(ul), out.add(TC_FIELD);
      if (kind == 0 || kind == 12) p->flags |= PF_OBJECTS;
      i += 8 + l;
    } else if (c < 6) {
      out.add(c);
      ++i;
    } else {
      // One character of the code page: a pair, or GB18030's four bytes
      // (whose digits are never zero); a zero ends a pair early.
      uint32_t take = static_cast<uint32_t>(
          kvos::AnsiCharBytes(std::string_view(reinterpret_cast<const char*>(b + i), n - i)));
      if (take > 1 && !b[i + 1]) take = 1;
      const std::u16string s = kvos::FromAnsi(std::string_view(reinterpret_cast<const char*>(b + i), take));
      for (char16_t u : s) out.add(u);
      i += take;
    }
    if (out.u.size() > 0xFFFF) return 0;
  }
  // The object records follow the text in the stream, in text order.
  for (uint32_t at : objectAt) {
    OBJECTSTR* o = docReadPageObject(doc, nullptr, stream, path);
    const uint32_t h = RegisterRead(doc, o);
    if (!h) return 0;
    txtSetElementHandle(out.u.data() + at, h);
  }
  const uint32_t length = static_cast<uint32_t>(out.u.size());
  if (length + 1 > docParaCapacity(p)) {
    if (!docSetParaLength(p, length + 20)) return 0;
  }
  for (uint32_t k = 0; k < length; ++k) p->text[k] = out.u[k];
  for (uint32_t k = length; k < docParaCapacity(p); ++k) p->text[k] = 0;
  p->length = static_cast<uint16_t>(length);
  return 1;
}

// ---------------------------------------------------------------------------
// Copies

// The table a table paragraph anchors, copied with its cell texts (objects
// are copied in store/objclone.cpp).
OBJECTSTR* docCopyAnchoredTable(DOCUMENTSTR* target, DOCUMENTSTR* source, OBJECTSTR* table) {
  if (!table || table->type != OBJ_TABLE) return nullptr;
  return txtCloneObject(target, source, table, 1);
}

int32_t docRemapParagraph(DOCUMENTSTR* source, DOCUMENTSTR* target, PARAGRAPHSTR* p) {
  const int32_t pf = docMapParaFormat(source, target, p->paraFormat);
  if (pf < 0) return 0;
  p->paraFormat = static_cast<uint16_t>(pf);
  int32_t sourceFonts = 0;
  const DOCFONTSTR* fonts = txtFonts(source, &sourceFonts);
  for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
    GXCHAR* e = p->text + i;
    if (e[0] != TC_FORMAT || p->length - i < TC_FORMAT_UNITS || e[2] == TC_DEFAULT_VALUE) continue;
    if (e[1] == 0) {
      const int32_t cf = docMapCharFormat(source, target, e[2]);
      if (cf < 0) return 0;
      e[2] = static_cast<GXCHAR>(cf);
      e[3] = 0;  // the cached format belongs to the source
    } else if (e[1] == 1) {
      if (e[2] >= sourceFonts) return 0;
      e[2] = static_cast<GXCHAR>(txtAddFont(target, &fonts[e[2]]));
    }
  }
  return 1;
}

PARAGRAPHSTR* docCopyParagraph(DOCUMENTSTR* target, DOCUMENTSTR* source, const PARAGRAPHSTR* src,
                               uint32_t flags) {
  const bool other = target != source;
  PARAGRAPHSTR* p = docNewParagraph(target, src->length, other ? 0 : src->runCount);
  if (!p) return nullptr;
  p->flags = src->flags;
  if (!other) {
    for (uint32_t i = 0; i < src->runCount; ++i) p->runs[i] = src->runs[i];
    p->runCount = src->runCount;
  }
  // The copy's own flags decide what it owns while the copy is built: it
  // owns a section format only once one was added for it.
  const uint16_t owned = PF_TABLE | PF_OBJECTS | PF_SECTION | PF_PAGE_FORMAT | PF_REBREAK_ALWAYS;
  p->flags = static_cast<uint16_t>(p->flags & ~owned);
  auto fail = [&]() -> PARAGRAPHSTR* {
    // A shared section format is not the copy's to release.
    if ((flags & DOCCOPY_SHARE_SECTIONS) && !other)
      p->flags = static_cast<uint16_t>(p->flags & ~(PF_SECTION | PF_PAGE_FORMAT));
    docFreeParagraph(target, p, 0);
    return nullptr;
  };
  uint16_t keep = static_cast<uint16_t>(src->flags & owned);
  if (flags & 4) {
    keep = static_cast<uint16_t>(keep & ~PF_SECTION);
    p->sectionFormat = 0;
  } else {
    p->sectionFormat = src->sectionFormat;
  }
  if ((flags & DOCCOPY_SHARE_SECTIONS) && !other) {
    // The copy names the source's section format and owns none: whoever
    // frees it clears the bits first (undo records do).
    p->flags |= static_cast<uint16_t>(keep & (PF_SECTION | PF_PAGE_FORMAT));
  } else if (keep & (PF_SECTION | PF_PAGE_FORMAT)) {
    if (src->sectionFormat >= source->sectionFormats.count) return fail();
    SECTIONFMTSTR s = source->sectionFormats.entries[src->sectionFormat];
    if (other && !txtRemapLineColors(source, target, &s.separator, 1)) return fail();
    const int32_t added = rulerAddSectionFmt(target, &s);
    if (added < 0) return fail();
    p->sectionFormat = static_cast<uint16_t>(added);
    p->flags |= static_cast<uint16_t>(keep & (PF_SECTION | PF_PAGE_FORMAT));
  }
  p->sequence = src->sequence;
  p->word2 = src->word2;
  p->pageFormat = src->pageFormat;
  p->paraFormat = src->paraFormat;
  if (src->length) std::memcpy(p->text, src->text, src->length * sizeof(GXCHAR));
  p->flags |= 0x1800;

  if (keep & PF_TABLE) {
    OBJECTSTR* table = nullptr;
    for (uint32_t i = 0; i < src->length && !table; i += txtElementLength(src->text, i, src->length)) {
      if (src->text[i] == TC_OBJECT) table = txtElementObject(source, src->text + i);
    }
    OBJECTSTR* copy = table ? docCopyAnchoredTable(target, source, table) : nullptr;
    const uint32_t h = RegisterOrFree(target, copy);
    if (!h) return fail();
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      if (p->text[i] == TC_OBJECT) txtSetElementHandle(p->text + i, h);
    }
    p->flags |= PF_TABLE;
  } else {
    // Every object element starts with a TC_OBJECT unit: text without one
    // has no handle to clear.
    if (std::find(p->text, p->text + p->length, GXCHAR{TC_OBJECT}) != p->text + p->length) {
      for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
        if (p->text[i] == TC_OBJECT) txtSetElementHandle(p->text + i, 0);
      }
    }
    p->flags |= static_cast<uint16_t>(keep & (PF_OBJECTS | PF_REBREAK_ALWAYS));
    if (src->flags & 0x020A) {
      bool failed = false;
      for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
        GXCHAR* e = p->text + i;
        if (e[0] == TC_OBJECT) {
          OBJECTSTR* o = txtElementObject(source, src->text + i);
          OBJECTSTR* c = (!failed && o) ? txtCloneObject(target, source, o, 1) : nullptr;
          const uint32_t h = RegisterOrFree(target, c);
          if (o && !h) failed = true;  // the remaining elements get no object
          txtSetElementHandle(e, h);
        } else if (e[0] == TC_FIELD && p->length - i > 2 && e[2] == 3 && e[1] >= 32) {
          // A counter field names its counter in its first 32 units.
          GXCHAR name[33] = {};
          for (int k = 0; k < 32; ++k) name[k] = e[3 + k];
          if (other && mrgFindOrAddCounter(target, source, name) < 0) return fail();
        }
      }
    }
  }
  if (other) {
    if (!docRemapParagraph(source, target, p)) return fail();
    winScheduleIdleUpdate();
  }
  return p;
}

PARAGRAPHSTR* docCopyParagraphChain(DOCUMENTSTR* target, DOCUMENTSTR* source, const PARAGRAPHSTR* first,
                                    const PARAGRAPHSTR* stop, PARAGRAPHSTR** last, uint32_t flags) {
  PARAGRAPHSTR* head = nullptr;
  PARAGRAPHSTR* tail = nullptr;
  if (last) *last = nullptr;
  for (const PARAGRAPHSTR* s = first; s; s = s->next) {
    const bool isStop = s == stop;
    const bool skipTable = (flags & 2) && (s->flags & PF_TABLE);
    const bool finalEmpty = (flags & 0x10) && s->length == 0 && (isStop || !s->next);
    if (!skipTable && !finalEmpty) {
      PARAGRAPHSTR* c = docCopyParagraph(target, source, s, flags);
      if (!c) {
        if ((flags & DOCCOPY_SHARE_SECTIONS) && target == source)
          for (PARAGRAPHSTR* q = head; q; q = q->next)
            q->flags = static_cast<uint16_t>(q->flags & ~(PF_SECTION | PF_PAGE_FORMAT));
        docFreeParagraphChain(target, head);
        if (last) *last = nullptr;
        return nullptr;
      }
      c->previous = tail;
      if (tail) tail->next = c;
      if (!head) head = c;
      tail = c;
      if (isStop && last) *last = c;
    }
    if (isStop) break;
  }
  if (last && !*last) *last = tail;
  return head;
}
