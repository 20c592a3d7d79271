// Text on the clipboard, the system clipboard exchange (publishing, the
// private format's descriptor, rendering on demand, another program's text
// and pictures) and the clipboard's scratch document.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "canvas/groups.h"
#include "canvas/objcmds.h"
#include "canvas/objects.h"
#include "canvas/objinline.h"
#include "canvas/objselect.h"
#include "text/objtable.h"
#include "canvas/objtypes.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/path.h"
#include "gxwin/clipboard.h"
#include "gxwin/picture.h"
#include "store/docui.h"
#include "store/fmtcopy.h"
#include "edit/objclipboard.h"
#include "store/objclone.h"
#include "store/pararecords.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/tableinsert.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"
#include "text/textstore.h"

namespace {

enum : int32_t { kUndoPaste = 11, kUndoPasteObjects = 23 };
enum : uint32_t { kPastingText = 2263, kPictureErrorBase = 2284 };

// The window the program publishes with: the frame, or none in a program
// without one.
HWND g_publisher;
bool g_published = false;
// The clipboard generation the published descriptor names, and the one of
// the content it stands for (moved on when the content only moved into
// the scratch document).
uint32_t g_publishedGeneration = 0;
uint32_t g_contentGeneration = 0;

HWND Frame() { return mnhWndFrame; }

// Opens the system clipboard for the frame; false when another has it.
struct OpenClipboard {
  bool open;
  explicit OpenClipboard(HWND window) : open(gxOpenClipboard(window) != 0) {}
  ~OpenClipboard() {
    if (open) gxCloseClipboard();
  }
};

void PutLe(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t GetLe(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

// The format elements in front of an offset, in order: the changes that
// give the text from there its format.
void LeadingFormatCodes(const PARAGRAPHSTR* p, uint32_t offset, std::vector<GXCHAR>* out) {
  for (uint32_t i = 0; i < offset && i < p->length;) {
    const uint32_t n = txtElementLength(p->text, i, p->length);
    if (p->text[i] == TC_FORMAT && n == TC_FORMAT_UNITS && i + n <= offset)
      out->insert(out->end(), p->text + i, p->text + i + n);
    i += n ? n : 1;
  }
}

// A copy of the units [from, to) of a paragraph (the format codes before
// `from` kept in front) as a paragraph of the document; the objects of
// the copied elements are copied with them.
PARAGRAPHSTR* CopyPart(DOCUMENTSTR* d, const PARAGRAPHSTR* p, uint32_t from, uint32_t to) {
  if (from == 0 && to >= p->length) return docCopyParagraph(d, d, p, 0);
  // A table's anchor paragraph goes whole: its elements are its rows.
  if (p->flags & PF_TABLE) return docCopyParagraph(d, d, p, 0);
  std::vector<GXCHAR> units;
  LeadingFormatCodes(p, from, &units);
  units.insert(units.end(), p->text + from, p->text + to);
  if (units.size() > 0xFFFFu) return nullptr;
  const uint32_t n = static_cast<uint32_t>(units.size());
  units.push_back(0);
  PARAGRAPHSTR part = *p;
  part.text = units.data();
  part.length = static_cast<uint16_t>(n);
  part.runs = nullptr;
  part.runCount = 0;
  // A paragraph cut off in front no longer starts a page, column or
  // section: those belong to its start.
  if (from > 0) part.flags = static_cast<uint16_t>(part.flags & ~0x74u);
  return docCopyParagraph(d, d, &part, 0);
}

DOCUMENTSTR* DocOf(TEXTSTORESTR* store, VIEWSTR* view) {
  return store && store->document ? store->document : (view ? view->document : nullptr);
}

void SetCaret(TEXTSTORESTR* store, VIEWSTR* view, const TEXTPOSSTR& at) {
  TEXTPOSSTR pos = at;
  // Past format changes: the caret stands where the text goes on.
  PARAGRAPHSTR* p = pos.paragraph;
  while (p && pos.offset < p->length && p->text[pos.offset] == TC_FORMAT) pos.offset += TC_FORMAT_UNITS;
  pos.line = 0;
  pos.pieceOffset = 0;
  txtSetSelection(store, view, &pos, &pos, 1);
}

}  // namespace

uint32_t txtPrivateClipboardFormat() { return gxRegisterClipboardFormat(u"BCDXLDOC"); }

// ---------------------------------------------------------------------------
// The private format's descriptor.

void txtWriteClipboardDescriptor(const CLIPDESCSTR* d, uint8_t out[CLIPDESC_BYTES]) {
  std::memset(out, 0, CLIPDESC_BYTES);
  std::memcpy(out, "KVCB", 4);
  PutLe(out + 4, d->version, 2);
  PutLe(out + 6, d->kind, 2);
  PutLe(out + 8, d->process, 4);
  PutLe(out + 12, d->generation, 4);
  PutLe(out + 16, static_cast<uint32_t>(d->count), 4);
  for (int i = 0; i < 4; ++i) PutLe(out + 20 + 4 * i, static_cast<uint32_t>(d->bounds[i]), 4);
  PutLe(out + 36, static_cast<uint32_t>(d->windowX), 4);
  PutLe(out + 40, static_cast<uint32_t>(d->windowY), 4);
}

int32_t txtReadClipboardDescriptor(const uint8_t* bytes, uint32_t size, CLIPDESCSTR* out) {
  if (!bytes || size != CLIPDESC_BYTES || std::memcmp(bytes, "KVCB", 4) != 0) return 0;
  CLIPDESCSTR d{};
  d.version = static_cast<uint16_t>(GetLe(bytes + 4, 2));
  d.kind = static_cast<uint16_t>(GetLe(bytes + 6, 2));
  d.process = GetLe(bytes + 8, 4);
  d.generation = GetLe(bytes + 12, 4);
  d.count = static_cast<int32_t>(GetLe(bytes + 16, 4));
  for (int i = 0; i < 4; ++i) d.bounds[i] = static_cast<int32_t>(GetLe(bytes + 20 + 4 * i, 4));
  d.windowX = static_cast<int32_t>(GetLe(bytes + 36, 4));
  d.windowY = static_cast<int32_t>(GetLe(bytes + 40, 4));
  if (d.version != 1 || d.kind < CLIP_SYSTEM_TEXT || d.kind > CLIP_GRID) return 0;
  const bool objects = d.kind == CLIP_OBJECT || d.kind == CLIP_OBJECTS;
  if (d.kind == CLIP_OBJECT && d.count != 1) return 0;
  if (d.kind == CLIP_OBJECTS && (d.count < 1 || d.count > static_cast<int32_t>(CLIPDESC_MAX_OBJECTS))) return 0;
  if (!objects && d.count != 0) return 0;
  if (d.bounds[0] > d.bounds[2] || d.bounds[1] > d.bounds[3]) return 0;
  if (out) *out = d;
  return 1;
}

// ---------------------------------------------------------------------------
// The system clipboard.

int32_t txtClipboardIsOwn(uint32_t format) {
  if (!format || !g_published || !gxIsClipboardFormatAvailable(format)) return 0;
  const HWND owner = gxGetClipboardOwner();
  const bool ours = (owner && (owner == g_publisher || IsWindow(owner))) || (!owner && g_published && !g_publisher);
  if (!ours) return 0;
  if (format != txtPrivateClipboardFormat()) return 1;
  // The private format says which content it stands for: another
  // process's, or content since replaced, is not this clipboard's.
  OpenClipboard open(g_publisher);
  if (!open.open) return 0;
  uint32_t size = 0;
  const uint8_t* bytes = gxGetClipboardData(format, &size);
  CLIPDESCSTR d{};
  if (!txtReadClipboardDescriptor(bytes, size, &d)) return 0;
  const CLIPBOARDSTR* clip = txtInternalClipboard();
  return d.process == static_cast<uint32_t>(getpid()) && d.generation == g_publishedGeneration &&
         g_contentGeneration == txtClipboardGeneration() && d.kind == static_cast<uint32_t>(clip->kind);
}

int32_t txtPublishClipboard(VIEWSTR*, uint32_t first, uint32_t single) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  const HWND frame = Frame();
  {
    OpenClipboard open(frame);
    if (!open.open || !gxEmptyClipboard()) return 0;
    g_publisher = frame;
    g_published = true;
    auto putPicture = [](OBJECTSTR* o) {
      if (!o || o->type != OBJ_PICTURE) return;
      auto* p = static_cast<PICTURESTR*>(o);
      if (!p->picture) return;
      GXPICSTR record = *p->picture;
      if (p->embeddedLength > 0) record.dataLength = p->embeddedLength;
      gxSetClipboardPicture(&record);
    };
    if (first == GXCF_DIB) {
      putPicture(clip->kind == CLIP_OBJECT ? static_cast<OBJECTSTR*>(clip->data) : nullptr);
    } else if (first) {
      gxSetClipboardFormat(first);
    }
    if (single == GXCF_DIB && clip->singleObject) putPicture(clip->singleObject);
    CLIPDESCSTR d{};
    d.version = 1;
    d.kind = static_cast<uint16_t>(clip->kind);
    d.process = static_cast<uint32_t>(getpid());
    d.generation = txtClipboardGeneration();
    g_publishedGeneration = g_contentGeneration = d.generation;
    d.count = (clip->kind == CLIP_OBJECT || clip->kind == CLIP_OBJECTS) ? clip->count : 0;
    std::memcpy(d.bounds, clip->bounds, sizeof d.bounds);
    if (d.bounds[0] > d.bounds[2]) std::swap(d.bounds[0], d.bounds[2]);
    if (d.bounds[1] > d.bounds[3]) std::swap(d.bounds[1], d.bounds[3]);
    d.windowX = clip->windowX;
    d.windowY = clip->windowY;
    uint8_t bytes[CLIPDESC_BYTES];
    txtWriteClipboardDescriptor(&d, bytes);
    gxSetClipboardData(txtPrivateClipboardFormat(), bytes, CLIPDESC_BYTES);
  }
  // No window is there to answer a render request later: the text is
  // rendered now.
  if (!frame && first == GXCF_TEXT) txtRenderClipboardFormat(GXCF_TEXT, 1);
  return 1;
}

namespace {

// Writes the chain's characters as text: format changes, object
// references, fields and optional hyphens left out; CR LF between
// paragraphs.
void WriteChainText(const PARAGRAPHSTR* chain) {
  if (!gxCreateClipboardFormat(GXCF_TEXT)) return;
  for (const PARAGRAPHSTR* p = chain; p; p = p->next) {
    // Characters go in runs; a control unit starts an element that is
    // stepped over whole.
    for (uint32_t i = 0; i < p->length;) {
      const uint32_t from = i;
      while (i < p->length && p->text[i] >= TC_GAP) ++i;
      if (i > from) gxWriteClipboardChars(p->text + from, i - from);
      if (i < p->length) {
        const uint32_t n = txtElementLength(p->text, i, p->length);
        i += n ? n : 1;
      }
    }
    if (p->next) {
      gxWriteClipboardChar(13);
      gxWriteClipboardChar(10);
    }
  }
  gxWriteClipboardChar(0);
  gxCloseClipboardFormat();
}

bool CopyObjectPicture(OBJECTSTR* o) {
  if (!o || o->type != OBJ_PICTURE) return false;
  auto* p = static_cast<PICTURESTR*>(o);
  if (!p->picture) return false;
  GXPICSTR record = *p->picture;
  if (p->embeddedLength > 0) record.dataLength = p->embeddedLength;
  return gxCopyPictureToClipboard(&record) != 0;
}

}  // namespace

int32_t txtRenderClipboardFormat(uint32_t format, int32_t open) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  const bool opened = open && gxOpenClipboard(Frame());
  int32_t done = 0;
  const bool picture = format == 0 || format == GXCF_METAFILEPICT || format == GXCF_DIB;
  if (clip->kind == CLIP_TEXT && clip->data) {
    if (format == 0 || format == GXCF_TEXT) {
      WriteChainText(static_cast<const PARAGRAPHSTR*>(clip->data));
      done = 1;
    }
    if (picture && CopyObjectPicture(clip->singleObject)) done = 1;
  } else if (clip->kind == CLIP_OBJECT) {
    if ((picture || format == GXCF_ENHMETAFILE) && CopyObjectPicture(static_cast<OBJECTSTR*>(clip->data))) done = 1;
  }
  if (opened) gxCloseClipboard();
  return done;
}

int32_t txtTakeSystemClipboardText(HWND window, DOCUMENTSTR* d) {
  if (!d) return 0;
  OpenClipboard open(window);
  if (!open.open || !gxOpenClipboardFormat(GXCF_TEXT)) return 0;
  CLIPBOARDSTR* clip = txtInternalClipboard();
  txtClearClipboard(clip);
  PARAGRAPHSTR* head = nullptr;
  PARAGRAPHSTR* tail = nullptr;
  std::vector<GXCHAR> line;
  bool failed = false;
  auto flush = [&]() {
    PARAGRAPHSTR* p = docNewParagraph(d, static_cast<uint32_t>(line.size()), 0);
    if (!p) {
      failed = true;
      return;
    }
    if (!line.empty()) std::memcpy(p->text, line.data(), line.size() * sizeof(GXCHAR));
    p->text[line.size()] = 0;
    p->previous = tail;
    if (tail) tail->next = p;
    else head = p;
    tail = p;
    line.clear();
  };
  enum : size_t { kLineUnits = 0xFFF0 };
  for (;;) {
    const int32_t c = gxReadClipboardChar();
    if (c <= 0) break;
    if (c == 13) {
      if (gxReadClipboardChar() != 10) gxSeekClipboard(-1);
      flush();
    } else if (c == TC_LINEBREAK || c == TC_TAB || c >= 32) {
      // Control units other than tab and line break would be read as the
      // text's own elements: they are left out.
      line.push_back(static_cast<GXCHAR>(c));
      if (line.size() >= kLineUnits) flush();
    }
    if (failed) break;
  }
  if (!failed) flush();
  if (failed) {
    docFreeParagraphChain(d, head);
    return 0;
  }
  clip->kind = CLIP_SYSTEM_TEXT;
  clip->data = head;
  clip->source = d;
  return 1;
}

// ---------------------------------------------------------------------------
// Text.

PARAGRAPHSTR* txtExtractTextRange(TEXTSTORESTR* store, const TEXTPOSSTR* first, const TEXTPOSSTR* second) {
  if (!store || !first || !second || !first->paragraph || !second->paragraph) return nullptr;
  DOCUMENTSTR* d = store->document;
  PARAGRAPHSTR* head = nullptr;
  PARAGRAPHSTR* tail = nullptr;
  for (PARAGRAPHSTR* p = first->paragraph; p; p = p->next) {
    const uint32_t from = p == first->paragraph ? std::min<uint32_t>(first->offset, p->length) : 0;
    const uint32_t to = p == second->paragraph ? std::min<uint32_t>(second->offset, p->length) : p->length;
    PARAGRAPHSTR* c = CopyPart(d, p, from, std::max(from, to));
    if (!c) {
      docFreeParagraphChain(d, head);
      return nullptr;
    }
    c->next = nullptr;
    c->previous = tail;
    if (tail) tail->next = c;
    else head = c;
    tail = c;
    if (p == second->paragraph) return head;
  }
  // The second end does not follow the first in the chain.
  docFreeParagraphChain(d, head);
  return nullptr;
}

OBJECTSTR* txtChainSingleObject(DOCUMENTSTR* d, const PARAGRAPHSTR* chain, int32_t* kind) {
  if (kind) *kind = 0;
  if (!d || !chain || chain->next) return nullptr;
  OBJECTSTR* found = nullptr;
  for (uint32_t i = 0; i < chain->length;) {
    const uint32_t n = txtElementLength(chain->text, i, chain->length);
    const GXCHAR u = chain->text[i];
    if (u == TC_OBJECT) {
      if (found) return nullptr;
      found = txtElementObject(d, chain->text + i);
      if (!found) return nullptr;
    } else if (u != TC_FORMAT) {
      return nullptr;
    }
    i += n ? n : 1;
  }
  if (found && kind && found->type == OBJ_PICTURE) *kind = 8;
  return found;
}

int32_t txtCutCopyText(VIEWSTR* view, int32_t cut, CLIPBOARDSTR* clip) {
  if (!view || !view->editStore || !clip || !txtHasRange(view)) return 0;
  TEXTSTORESTR* store = view->editStore;
  DOCUMENTSTR* d = DocOf(store, view);
  if (!d) return 0;
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(view, &first, &second, 0);
  if (!first.paragraph || !second.paragraph) return 0;
  // Taken before the clipboard lets go of what it holds: a range that
  // cannot be copied leaves the clipboard as it was.
  PARAGRAPHSTR* chain = txtExtractTextRange(store, &first, &second);
  if (!chain) return 0;
  if (cut) {
    TEXTPOSSTR start{};
    txtDeleteSelection(store, view, &start, 1);
    if (!txtDeleteSelectedText(view)) {
      docFreeParagraphChain(d, chain);
      return 0;
    }
    SetCaret(store, view, view->selEnds[SELEND_CARET].position);
    if (start.paragraph) txtInvalidateFrom(store, &start, 1);
    txtQueueCharStripUpdate(view);
  }
  txtClearClipboard(clip);
  clip->kind = CLIP_TEXT;
  clip->data = chain;
  clip->source = d;
  clip->scratch = 0;
  clip->singleObject = txtChainSingleObject(d, chain, nullptr);
  return 1;
}

int32_t txtCutCopyTextCommand(VIEWSTR* view, int32_t cut) {
  if (!view || !view->editStore || !txtHasRange(view)) return 0;
  TEXTSTORESTR* store = view->editStore;
  DOCUMENTSTR* d = DocOf(store, view);
  if (!d) return 0;
  UNDOSTR* r = cut ? docUndoTextCut(store, view) : nullptr;
  if (!txtCutCopyText(view, cut, txtInternalClipboard())) {
    // The cut's undo step stands for nothing.
    if (cut) gxClearUndo(nullptr);
    return 0;
  }
  if (cut) {
    d->modified = 1;
    txtMarkStoreChanged(store);
    if (r) docUndoNoteCutCaret(store, view, r);
  }
  txtPublishClipboard(view, GXCF_TEXT, 0);
  return 1;
}

void txtChainTakeCaretFormat(VIEWSTR* view, PARAGRAPHSTR* chain) {
  if (!view) return;
  const PARAGRAPHSTR* at = view->selEnds[SELEND_CARET].position.paragraph;
  if (!at) return;
  for (PARAGRAPHSTR* p = chain; p; p = p->next) p->paraFormat = at->paraFormat;
}

namespace {

// Puts n units into a paragraph at an offset. False when it would grow
// past what a paragraph holds.
bool InsertUnitsAt(PARAGRAPHSTR* p, uint32_t at, const GXCHAR* units, uint32_t n) {
  if (!n) return true;
  const uint32_t old = p->length;
  if (at > old || old + n > 0xFFFFu || !docSetParaLength(p, old + n)) return false;
  std::memmove(p->text + at + n, p->text + at, (old - at) * sizeof(GXCHAR));
  std::memcpy(p->text + at, units, n * sizeof(GXCHAR));
  p->text[p->length] = 0;
  return true;
}

// The format changes that turn format `from` into `to` put into a
// paragraph at an offset (nothing when they are the same or unknown).
void BridgeFormats(DOCUMENTSTR* d, PARAGRAPHSTR* p, uint32_t at, int32_t from, int32_t to) {
  if (from < 0 || to < 0 || from == to) return;
  GXCHAR units[TC_FORMAT_UNITS * 16];
  const uint32_t n = txtFormatChangeUnits(d, p, from, to, units, TC_FORMAT_UNITS * 16);
  InsertUnitsAt(p, at, units, n);
}

}  // namespace

int32_t txtSpliceChainAt(TEXTSTORESTR* store, const TEXTPOSSTR* position, TEXTPOSSTR* end, PARAGRAPHSTR* chain) {
  if (!store || !position || !position->paragraph || !chain) return 0;
  DOCUMENTSTR* d = store->document;
  PARAGRAPHSTR* p = position->paragraph;
  const uint32_t caretOffset = std::min<uint32_t>(position->offset, p->length);
  // The pasted text keeps its own formats: its first paragraph begins in
  // the format it began in where it was taken, whatever the format at the
  // caret; and the text after it goes on in the caret's format.
  const int32_t caretFormat = txtFormatAtOffset(d, p, caretOffset);
  BridgeFormats(d, chain, 0, caretFormat, txtFormatAtOffset(d, chain, 0));
  TEXTPOSSTR split = *position;
  if (!txtSplitParagraph(store, &split, TXTSPLIT_NO_FORMAT)) {
    docFreeParagraphChain(d, chain);
    return 0;
  }
  PARAGRAPHSTR* last = docLastParagraph(chain);
  const bool one = chain == last;
  // A chain of several paragraphs ends in its last paragraph's own
  // context; a single one in the caret paragraph's once joined.
  if (!one) BridgeFormats(d, last, last->length, txtFormatAtOffset(d, last, last->length), caretFormat);
  txtInsertParagraphs(store, p, chain);
  uint32_t seam = 0;
  PARAGRAPHSTR* joined = txtJoinParagraphs(store, p, 0, &seam);
  if (one && joined) {
    last = joined;
    BridgeFormats(d, last, last->length, txtFormatAtOffset(d, last, last->length), caretFormat);
  }
  uint32_t endSeam = last->length;
  PARAGRAPHSTR* tail = txtJoinParagraphs(store, last, TXTJOIN_TABLES | TXTJOIN_SECOND_FORMAT, &endSeam);
  if (!tail) {
    tail = last;
    endSeam = last->length;
  }
  txtMarkStoreChanged(store);
  if (end) {
    *end = TEXTPOSSTR{};
    end->paragraph = tail;
    end->sequence = tail->sequence;
    end->offset = static_cast<uint16_t>(std::min<uint32_t>(endSeam, tail->length));
  }
  return 1;
}

int32_t txtPasteText(TEXTSTORESTR* store, VIEWSTR* view, DOCUMENTSTR* source, PARAGRAPHSTR* chain, int32_t flags,
                     int32_t undoKind) {
  if (!store || !view) return 0;
  DOCUMENTSTR* d = DocOf(store, view);
  if (!d) return 0;
  struct Wait {
    Wait() { mnSetWaitCursor(kPastingText); }
    ~Wait() { mnSetWaitCursor(-1); }
  } wait;
  CLIPBOARDSTR* clip = txtInternalClipboard();
  if (!source && !chain) {
    if (!txtClipboardIsOwn(txtPrivateClipboardFormat())) txtTakeSystemClipboardText(Frame(), d);
    if (clip->kind != CLIP_SYSTEM_TEXT && clip->kind != CLIP_TEXT) return 0;
    if (!clip->data || !clip->source) return 0;
    if (clip->kind == CLIP_SYSTEM_TEXT && clip->source != d) return 0;
  }
  UNDOSTR* r = nullptr;
  if (undoKind >= 0) {
    gxClearUndo(nullptr);
    r = docBeginTextUndo(store, view, undoKind);
  }
  TEXTPOSSTR start{};
  txtDeleteSelection(store, view, &start, 1);
  d->modified = 1;
  txtMarkStoreChanged(store);
  if (txtHasRange(view) && !txtDeleteSelectedText(view)) return 0;
  // The chain to put in.
  const bool mainStory = store == d->mainText;
  const uint32_t copyFlags = (mainStory ? 0u : 14u) | ((flags & TXTPASTE_NO_FINAL) ? 0x10u : 0u);
  PARAGRAPHSTR* insert = nullptr;
  PARAGRAPHSTR* last = nullptr;
  if (chain) {
    if (source && source != d) {
      insert = docCopyParagraphChain(d, source, chain, nullptr, &last, copyFlags);
      docFreeParagraphChain(source, chain);
    } else {
      insert = chain;
    }
  } else if (source) {
    if (source->mainText && source->mainText->first)
      insert = docCopyParagraphChain(d, source, source->mainText->first, nullptr, &last, copyFlags);
  } else if (clip->kind == CLIP_SYSTEM_TEXT) {
    // Another program's text is already this document's: it is used up.
    insert = static_cast<PARAGRAPHSTR*>(clip->data);
    *clip = CLIPBOARDSTR{};
    txtChainTakeCaretFormat(view, insert);
  } else {
    insert = docCopyParagraphChain(d, clip->source, static_cast<PARAGRAPHSTR*>(clip->data), nullptr, &last,
                                   copyFlags);
  }
  if (!insert) return 0;
  TEXTPOSSTR end{};
  const TEXTPOSSTR at = view->selEnds[SELEND_CARET].position;
  if (!txtSpliceChainAt(store, &at, &end, insert)) return 0;
  // Tables of the pasted text and the text from the start of the edit are
  // laid out again.
  if (!start.paragraph) {
    start = TEXTPOSSTR{};
    start.paragraph = at.paragraph;
  }
  txtInvalidateFrom(store, &start, 1);
  SetCaret(store, view, end);
  txtScrollCaretIntoView(view, 0, 0);
  txtQueueCharStripUpdate(view);
  if (r) docUndoNoteCaret(store, view, r);
  return 1;
}

// ---------------------------------------------------------------------------
// The scratch document.

void txtFreeScratchDocument(DOCUMENTSTR* document) {
  if (!document) return;
  if (docServices.freeDocument) docServices.freeDocument(document);
}

DOCUMENTSTR* txtNewScratchDocument(DOCUMENTSTR* source) {
  if (!source || !docServices.newScratchDocument) return nullptr;
  DOCUMENTSTR* scratch = docServices.newScratchDocument();
  if (!scratch) return nullptr;
  // The source's tables, so that the content keeps its formats and styles
  // as the source defines them, whatever the defaults say.
  if (!txtCopyFormatTables(source, scratch)) {
    txtFreeScratchDocument(scratch);
    return nullptr;
  }
  return scratch;
}

void txtDetachClipboard(DOCUMENTSTR* document) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  if (!document || clip->source != document || clip->scratch) return;
  if (clip->kind == CLIP_SYSTEM_TEXT || clip->kind == CLIP_EMPTY) {
    // Another program's text not pasted yet: nothing to keep.
    txtClearClipboard(clip);
    return;
  }
  DOCUMENTSTR* scratch = txtNewScratchDocument(document);
  if (!scratch) {
    txtClearClipboard(clip);
    return;
  }
  CLIPBOARDSTR copy = *clip;
  copy.source = scratch;
  copy.scratch = 1;
  copy.singleObject = nullptr;
  bool ok = false;
  switch (clip->kind) {
    case CLIP_TEXT: {
      PARAGRAPHSTR* last = nullptr;
      copy.data = docCopyParagraphChain(scratch, document, static_cast<PARAGRAPHSTR*>(clip->data), nullptr, &last, 0);
      ok = copy.data != nullptr;
      if (ok && clip->singleObject)
        copy.singleObject = txtChainSingleObject(scratch, static_cast<PARAGRAPHSTR*>(copy.data), nullptr);
      break;
    }
    case CLIP_OBJECT:
      copy.data = txtCloneObject(scratch, document, static_cast<OBJECTSTR*>(clip->data), 1);
      ok = copy.data != nullptr;
      break;
    case CLIP_OBJECTS:
      copy.data = txtCloneObjectArray(scratch, document, static_cast<OBJECTSTR**>(clip->data), clip->count);
      ok = copy.data != nullptr;
      break;
    case CLIP_GRID: {
      auto* grid = static_cast<TABLEGRIDSTR*>(clip->data);
      copy.data = docCopyTableGrid(scratch, document, grid, grid->ownerKind, nullptr, 1, 0);
      ok = copy.data != nullptr;
      break;
    }
    default:
      break;
  }
  const bool held = g_contentGeneration == txtClipboardGeneration();
  txtClearClipboard(clip);
  if (!ok) {
    txtFreeScratchDocument(scratch);
    return;
  }
  // Same kind, count, bounds and window place: the system clipboard's
  // descriptor still stands for it.
  *clip = copy;
  if (held) g_contentGeneration = txtClipboardGeneration();
}

// ---------------------------------------------------------------------------
// Objects from the clipboard into text, grids as new tables, pictures from
// other programs.

int32_t txtCutInlineObject(VIEWSTR* view, OBJECTSTR* object, int32_t undoKind, int32_t mode) {
  if (!view || !object || !(object->flags & OF_INLINE) || (mode != 1 && mode != 2)) return 0;
  if (object->type == OBJ_TABLE) return 0;
  TEXTSTORESTR* store = object->holdingStore;
  PARAGRAPHSTR* p = object->holdingParagraph;
  if (!store || !p || !p->runs || object->holdingLine < 0 || object->holdingLine >= p->runCount) return 0;
  // The line's pieces: back to the piece that starts it, on to the last
  // one before the next line.
  int32_t first = object->holdingLine;
  while (first > 0 && !(p->runs[first].flags & TR_LINE_START)) --first;
  int32_t last = object->holdingLine;
  while (last + 1 < p->runCount && !(p->runs[last + 1].flags & TR_LINE_START)) ++last;
  const TEXTRUNSTR& end = p->runs[last];
  const uint32_t from = std::min<uint32_t>(p->runs[first].offset, p->length);
  const uint32_t to = end.length == 0xFFFF ? p->length : std::min<uint32_t>(uint32_t{end.offset} + end.length, p->length);
  if (to <= from) return 0;
  TEXTPOSSTR anchor{}, caret{};
  anchor.paragraph = caret.paragraph = p;
  anchor.sequence = caret.sequence = p->sequence;
  anchor.offset = static_cast<uint16_t>(from);
  caret.offset = static_cast<uint16_t>(to);
  // The object is no longer selected as an object: its text is.
  if ((object->state & OS_SELECTED) && view->selectedCount > 0) --view->selectedCount;
  object->state &= static_cast<uint8_t>(~OS_SELECTED);
  view->currentObject = nullptr;
  if (!txtSetSelection(store, view, &caret, &anchor, 1)) return 0;
  if (mode == 1) return txtCutCopyTextCommand(view, 1);
  DOCUMENTSTR* d = DocOf(store, view);
  gxClearUndo(nullptr);
  UNDOSTR* r = docBeginTextUndo(store, view, undoKind);
  TEXTPOSSTR start{};
  txtDeleteSelection(store, view, &start, 1);
  if (!txtDeleteSelectedText(view)) return 0;
  if (d) d->modified = 1;
  txtMarkStoreChanged(store);
  if (start.paragraph) txtInvalidateFrom(store, &start, 1);
  SetCaret(store, view, view->selEnds[SELEND_CARET].position);
  if (r) docUndoNoteCaret(store, view, r);
  return 1;
}

int32_t txtTableGridBounds(const TABLEGRIDSTR* grid, RECT* out) {
  if (!grid || !out || grid->rows <= 0 || !grid->rowArray) return 0;
  const TABLEROWSTR& first = grid->rowArray[0];
  const TABLEROWSTR& last = grid->rowArray[grid->rows - 1];
  if (!first.firstCell || first.cellCount <= 0) return 0;
  int32_t right = first.firstCell->x;
  for (int32_t r = 0; r < grid->rows; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    if (row.cellCount <= 0 || !row.firstCell) continue;
    const TABLECELLSTR& c = row.firstCell[row.cellCount - 1];
    right = std::max<int32_t>(right, c.x + c.width);
  }
  *out = RECT{first.firstCell->x, first.top, right, last.top + last.height};
  return 1;
}

int32_t txtPasteTableGrid(VIEWSTR* view) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  if (!view || !view->document || clip->kind != CLIP_GRID || !clip->data || !clip->source) return 0;
  DOCUMENTSTR* d = view->document;
  auto* grid = static_cast<TABLEGRIDSTR*>(clip->data);
  RECT r{};
  if (!txtTableGridBounds(grid, &r)) return 0;
  auto* t = static_cast<TABLEOBJSTR*>(objAllocate(d, OBJ_TABLE));
  if (!t) return 0;
  objInitHeader(OBJ_TABLE, t, &r, -1, 0, nullptr);
  t->design = view->design;
  t->block = view->block;
  t->layout = view->layout;
  t->grid = docCopyTableGrid(d, clip->source, grid, TG_OWNER_TABLE, t, 1, 0);
  if (!t->grid || !txtInsertTableCommand(view, t)) {
    objFree(d, t);
    return 0;
  }
  return 1;
}

int32_t txtPasteObjectInline(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* object) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  if (!d || !view || !view->editStore) return 0;
  OBJECTSTR* made = nullptr;
  if (!object) {
    if (clip->kind != CLIP_OBJECT || !clip->data || !clip->source) return 0;
    made = object = txtCloneObject(d, clip->source, static_cast<OBJECTSTR*>(clip->data), 1);
    if (!object) return 0;
  }
  int32_t done = 0;
  TEXTSTORESTR* store = view->editStore;
  if (object->type == OBJ_TABLE) {
    if ((store->flags & TS_KIND) == TS_KIND_CELL) {
      // Into the table of the caret's cell, as its cells.
      done = docPasteCells(d, view, clip);
    } else {
      done = txtInsertTableCommand(view, object);
      if (done) made = nullptr;
    }
  } else if (object->type == OBJ_OLE) {
    // An OLE object goes in as Insert Object into text puts one.
    object->page = -1;
    done = objInsertOleInText(view, object);
    if (done) made = nullptr;
  } else {
    object->page = -1;
    done = objInsertInline(view, object, 1);
    if (done) made = nullptr;
  }
  if (made) objFree(d, made);
  if (done) d->modified = 1;
  return done;
}

int32_t txtPasteSingleObjectFree(VIEWSTR* view) {
  CLIPBOARDSTR* clip = txtInternalClipboard();
  if (!view || !view->document || clip->kind != CLIP_TEXT || !clip->singleObject || !clip->source) return 0;
  DOCUMENTSTR* d = view->document;
  OBJECTSTR* o = txtCloneObject(d, clip->source, clip->singleObject, 1);
  if (!o) return 0;
  // At the top left of the page's visible part at the window's top, kept
  // in the page's area; free, wrapped as a box, its content where it was
  // within 120 units of margin on every side.
  const int32_t page = txtPageAtWindowY(view, 0);
  const int32_t pageTop = d->pages && page < d->pageCount ? d->pages[page].top : 0;
  int64_t x = view->scrollX, y = int64_t{view->scrollY} - pageTop;
  int16_t limits[4] = {};
  if (objGetPositionLimits(view, o, limits, nullptr, page, 0)) {
    x = std::clamp<int64_t>(x, limits[0], std::max<int64_t>(limits[0], limits[2]));
    y = std::clamp<int64_t>(y, limits[1], std::max<int64_t>(limits[1], limits[3]));
  }
  o->flags = (o->flags & ~0x4003u) | 2u;
  o->holdingStore = nullptr;
  o->holdingParagraph = nullptr;
  o->x = static_cast<int32_t>(x);
  o->y = static_cast<int32_t>(y);
  o->x -= 120 - o->marginLeft;
  o->y -= 120 - o->marginTop;
  o->width += 240 - o->marginLeft - o->marginRight;
  o->height += 240 - o->marginTop - o->marginBottom;
  o->marginLeft = o->marginTop = o->marginRight = o->marginBottom = 120;
  // Placed already: pasted where it stands.
  PAGESTR* list = objPageRecord(d, page);
  OBJECTSTR* last = list ? list->firstObject : nullptr;
  while (last && last->next) last = last->next;
  if (!txtPasteObject(d, view, o, last, page, 0, 0, 0, 0, 1)) {
    objFree(d, o);
    return 0;
  }
  d->modified = 1;
  docUndoSelection(view, kUndoPasteObjects);
  return 1;
}

int32_t txtPastePictureFromClipboard(DOCUMENTSTR* d, VIEWSTR* view, int32_t selector) {
  if (!d) return 0;
  // Nothing to take (the menu offers no paste then): no message.
  if (!gxIsClipboardFormatAvailable(GXCF_DIB) && !gxIsClipboardFormatAvailable(GXCF_BITMAP) &&
      !gxIsClipboardFormatAvailable(GXCF_METAFILEPICT))
    return 0;
  OpenClipboard open(Frame());
  if (!open.open) return 0;
  GXPICSTR record{};
  record.flags = GXPIC_TEMPORARY;
  if (!gxGetTempFileName(nullptr, 261, record.fileName)) return 0;
  const int32_t code = gxGetPictureFromClipboard(&record, static_cast<uint32_t>(std::max(0, selector)));
  if (code != 0) {
    gxFreePicture(&record);
    if (code != GXCLIPPIC_NONE) docErrorBox(kPictureErrorBase + static_cast<uint32_t>(code));
    return 0;
  }
  record.flags |= GXPIC_TEMPORARY;
  record.displayWidth = record.naturalWidth;
  record.displayHeight = record.naturalHeight;
  int32_t rect[4] = {1200, 1200, 7200, 12000};
  PICTURESTR* p = objCreatePictureObject(d, view, &record, rect, -1, 120,
                                         OBJ_PICFIT_NATURAL | OBJ_PICFIT_PROPORTIONS | OBJ_PICFIT_EMBED);
  if (!p) {
    gxFreePicture(&record);
    return 0;
  }
  p->flags |= OF_TYPE_2000 | OF_TYPE_1000;
  CLIPBOARDSTR* clip = txtInternalClipboard();
  txtClearClipboard(clip);
  clip->kind = CLIP_OBJECT;
  clip->data = p;
  clip->source = d;
  clip->count = 1;
  clip->bounds[0] = p->x;
  clip->bounds[1] = p->y;
  clip->bounds[2] = p->x + p->width;
  clip->bounds[3] = p->y + p->height;
  return 1;
}
