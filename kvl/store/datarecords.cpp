// Body records of the merge source, record selection, playlists and
// counters, and the playlist kind a playlist name marks.
#include "store/datarecords.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/counters.h"
#include "data/datares.h"
#include "data/merge.h"
#include "data/odbc.h"
#include "data/playlist.h"
#include "gxmemman/format.h"
#include "gxmemman/fvb.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "store/datafields.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "store/ownedptr.h"
#include "doc/document.h"

namespace {

// The scrambler's key text; only its first character's code is used.
constexpr char16_t kScrambleKey[] = u"Kv9#mQz";
constexpr int32_t kScrambleShift = kScrambleKey[0];
// In a scrambled password: the next unit is stored as it is.
constexpr char16_t kLiteralUnit = 1;

// Prefixes that mark a document as a playlist: docPlaylistKindOfName matches the start of a name
// against them. The audio marker is also written into the name of version 3.6 documents by
// docReadMergeSource.
constexpr char16_t kAudioMarker[] = u"BCDAudioPlayList";
constexpr char16_t kDataMarker[] = u"BCDDataPlayList";
// A first word of 0xFFFF announces the current playlist form. In the older form that word is
// itself the section count, so ReadPlaylist tells the two apart by this value alone.
constexpr uint16_t kCurrentPlaylistForm = 0xFFFF;

// Refuses a count whose records cannot be in the rest of the stream. A
// stream that cannot tell sets no limit (its reads still fail at the end).
bool Fits(GXFILE stream, int64_t bytes) {
  const int64_t left = docBytesLeft(stream);
  if (left < 0 || bytes <= left) return true;
  // The box is shown here, so a caller that also tests its own limit reports only that limit's
  // failure.
  docErrorBox(DOC_MSG_READ_ERROR);
  return false;
}

// Clamps to the 32-bit range. docWriteCounters uses it both to fill the 32-bit fields and as a
// test: a value that differs from its clamped form does not fit.
int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The length test comes first, so the copy below never reads past the end of s. The copy is needed
// because the compare takes terminated strings.
bool StartsWithNoCase(GXCSTR s, GXCSTR prefix) {
  const int32_t n = gxStrLen(prefix);
  if (gxStrLen(s) < n) return false;
  std::u16string head(s, size_t(n));
  return gxCompareStrings(head.c_str(), prefix, TRUE) == 0;
}

// Blocks that the readers hand to the document come from its first pool.
GXPOOL* DocPool(DOCUMENTSTR* document) { return document->pools[0]; }

}  // namespace

// ---------------------------------------------------------------------------
// Password scrambling.

int32_t docScramblePassword(GXSTR text, int32_t size) {
  // Scrambles in place. size is the room of the buffer in units, terminator included, not the
  // length of the text. The result is built aside, so on every failure the text is unchanged.
  if (!text) return 0;
  std::u16string out;
  try {
    for (GXCSTR p = text; *p; ++p) {
      const int32_t c = *p;
      // Only units 32 to 255 are rotated within their own range. Everything else, the mark unit 1
      // and unit 31 included, is stored behind a mark, so those two values stay free for their
      // special meanings.
      if (c >= 32 && c <= 255) {
        int32_t r = ((c + kScrambleShift - 32) % 224) + 32;
        // A semicolon separates the items of a connection string, so it must not appear as a
        // rotation result. Unit 31 stands in for it: the rotation yields 32 to 255 and can never
        // produce 31 itself.
        out += static_cast<char16_t>(r == u';' ? 31 : r);
      } else {
        // Takes two units for one, so a result can be up to twice as long as the password. Callers
        // must size the buffer for that.
        out += kLiteralUnit;
        out += static_cast<char16_t>(c);
      }
    }
  } catch (...) {
    return 0;
  }
  // The comparison is >= because the terminator needs a unit too: 10 scrambled units need a size
  // of at least 11.
  if (size <= 0 || out.size() >= size_t(size)) return 0;
  std::memcpy(text, out.data(), out.size() * sizeof(GXCHAR));
  text[out.size()] = 0;
  return 1;
}

// Reverses docScramblePassword in place. The result never grows, since a mark and its unit shrink
// to one, so the write position cannot overtake the read position.
void docUnscramblePassword(GXSTR text) {
  if (!text) return;
  GXSTR w = text;
  for (GXCSTR p = text; *p; ++p) {
    int32_t c = *p;
    if (c == kLiteralUnit) {
      if (!p[1]) break;  // a literal mark without its unit
      *w++ = *++p;
      continue;
    }
    // Must come before the rotation is undone: 31 stands for a rotated value that happened to be a
    // semicolon, and that value still has to be turned back.
    if (c == 31) c = u';';
    // Adding 224 keeps the left side of % from going negative, where C++ would give a negative
    // remainder. Units outside the range pass through as they are.
    if (c >= 32 && c <= 255) c = ((c - 32 - kScrambleShift + 224) % 224) + 32;
    *w++ = static_cast<char16_t>(c);
  }
  *w = 0;
}

// ---------------------------------------------------------------------------
// Merge source (type 9).

int32_t docWriteMergeSource(DOCUMENTSTR* document, GXFILE stream) {
  // Returns the number of bytes written, or 0 on failure; a successful record has at least its
  // 4-byte head, so the two cannot be confused. The record is assembled in memory and written in
  // one call, so a refusal on the way leaves the stream untouched. The document's own source text
  // is not changed: a password is replaced in a rebuilt copy that is freed on return.
  if (!document || !stream) return 0;
  GXCSTR text = document->mergeSourceName;
  DocPoolPtr<GXCHAR> rebuilt;
  int32_t units;
  std::vector<uint8_t> b;
  try {
    if (mrgIsOdbcDriver(document->mergeDriver)) {
      GXCSTR connection;
      mrgSplitSourceText(text, &connection, nullptr);
      // A value cannot be longer than the connection string.
      const int32_t room = gxStrLen(connection) + 1;
      // The password buffer has twice the room because scrambling can double the text. For a
      // connection string of 20 units, room is 21 and the password buffer 43 units, while at most
      // 41 are needed for 20 doubled units and the terminator.
      std::u16string user(size_t(room), u'\0'), password(size_t(room) * 2 + 1, u'\0');
      // A connection string whose items cannot be told apart may hold a
      // password the scrambler would miss: it is not written at all.
      if (!mrgOdbcGetCredentials(connection, user.data(), room, password.data(), room)) {
        docErrorBox(DOC_MSG_BAD_CONNECTION);
        return 0;
      }
      // Without a password there is nothing to hide, and the text is written as it stands.
      if (password[0]) {
        if (document->mergeSettings[MRG_SETTING_SAVE_PASSWORD]) {
          if (!docScramblePassword(password.data(), int32_t(password.size()))) return 0;
        } else {
          // The password itself is left out. The marker in its place is what docReadMergeSource
          // recognises to turn on the prompt setting.
          gxCopyString(password.data(), kDocPasswordPrompt, int32_t(password.size()));
        }
        rebuilt.reset(mrgOdbcSetCredentials(DocPool(document), text, user.c_str(), password.c_str()));
        if (!rebuilt) return 0;
        text = rebuilt.get();
      }
      // An ODBC source has more than one zero-terminated part, so a length that stops at the first
      // zero would lose the later ones.
      units = mrgSourceTextLength(text);
    } else {
      units = gxStrLen(text);
    }
    // The directory length is 16-bit.
    if (DOC_MERGE_SOURCE_HEAD_SIZE + 2 * int64_t(units) > 0xFFFF) return 0;
    // Four bytes of head and two for each unit: a text of 30 units makes a record of 64 bytes. The
    // text may be stored without a final terminator, because the reader takes its length from the
    // record size and adds zero units.
    b.resize(DOC_MERGE_SOURCE_HEAD_SIZE + 2 * size_t(units));
    // The preview record number is 16-bit on disk: a larger one is kept at
    // the largest the record holds rather than wrapped.
    const int32_t preview = document->previewRecord;
    const DOCMERGESOURCEHEAD head{static_cast<uint16_t>(document->mergeDriver),
                                  static_cast<uint16_t>(preview < 0 ? 0 : preview > 0xFFFF ? 0xFFFF : preview)};
    gxle::Writer w(b.data(), b.size());
    docMergeSourceHeadFields(w, head);
    w.units(text, size_t(units));
  } catch (...) {
    return 0;
  }
  if (!docWriteBytes(stream, b.data(), uint32_t(b.size()))) return 0;
  return static_cast<int32_t>(b.size());
}

// Reads a record of size bytes and replaces the document's merge source with it. The document's
// fields are assigned only after the last step that can return failure, so a failed read keeps the
// old source and settings.
int32_t docReadMergeSource(GXFILE stream, DOCUMENTSTR* document, int32_t size) {
  if (!stream || !document) return 0;
  if (size < int32_t(DOC_MERGE_SOURCE_HEAD_SIZE) || !Fits(stream, size)) {
    // Fits has already shown the box when it refuses, so only the too small size is reported here.
    if (size < int32_t(DOC_MERGE_SOURCE_HEAD_SIZE)) docErrorBox(DOC_MSG_READ_ERROR);
    return 0;
  }
  std::vector<uint8_t> b(size_t(size), 0);
  if (!docReadBytes(stream, b.data(), uint32_t(size))) return 0;
  gxle::Reader r(b.data(), b.size());
  DOCMERGESOURCEHEAD head{};
  docMergeSourceHeadFields(r, head);
  const uint16_t driver = head.driver, preview = head.preview;
  const size_t bytes = size_t(size) - DOC_MERGE_SOURCE_HEAD_SIZE;
  // Two spare zero units keep a damaged two-part text terminated.
  const size_t units = document->bodyEncoding ? bytes / 2 : bytes;
  // For 8-bit text one unit for each byte is enough room, as the conversion below is limited to
  // that many. The block belongs to owned until it is handed to the document, so early returns
  // free it.
  DocPoolPtr<GXCHAR> owned(static_cast<GXSTR>(vpAlloc(DocPool(document), uint32_t((units + 2) * sizeof(GXCHAR)))));
  GXSTR text = owned.get();
  if (!text) return 0;
  if (document->bodyEncoding) {
    r.units(text, units);
  } else {
    // 8-bit text: each zero-terminated part converted on its own.
    const char* bytesAt = reinterpret_cast<const char*>(b.data()) + DOC_MERGE_SOURCE_HEAD_SIZE;
    size_t out = 0;
    // i counts bytes and out counts converted units; they are kept apart because a part may
    // convert to fewer units than it has bytes. The zero between parts is kept: the bytes "ab", 0,
    // "cd" become "ab" at unit 0 and "cd" at unit 3.
    for (size_t i = 0; i < bytes && out < units;) {
      size_t j = i;
      while (j < bytes && bytesAt[j]) ++j;
      const std::string part(bytesAt + i, j - i);
      gxConvertSTRtoGXSTR(text + out, part.c_str(), int32_t(units + 1 - out));
      out += size_t(gxStrLen(text + out)) + 1;
      i = j + 1;
    }
  }
  // Restores the password and derives both password settings from the form in which it was stored.
  // Other drivers leave the settings as they are.
  if (mrgIsOdbcDriver(driver)) {
    uint16_t save = 0, prompt = 0;
    GXCSTR connection;
    mrgSplitSourceText(text, &connection, nullptr);
    const int32_t room = gxStrLen(connection) + 1;
    std::u16string user(size_t(room), u'\0'), password(size_t(room), u'\0');
    // A text that cannot be read as items is kept as it is, without
    // credentials (saving it again is refused until it is corrected).
    mrgOdbcGetCredentials(connection, user.data(), room, password.data(), room);
    // Only a "PWD" value was scrambled (or is the prompt marker): the
    // writer stores every password under that key. A password under
    // another key ("PASSWORD") was stored as given by an older writer and
    // is read as it stands; it is scrambled at the next save.
    std::u16string stored(size_t(room), u'\0');
    const bool scrambled = mrgOdbcGetStoredPassword(connection, stored.data(), room) && stored[0];
    // The marker must be tested before unscrambling, since the writer stores it as plain text.
    if (scrambled && gxCompareStrings(stored.c_str(), kDocPasswordPrompt, FALSE) == 0) {
      prompt = 1;
    } else if (scrambled) {
      save = 1;
      docUnscramblePassword(stored.data());
      // Puts the readable password back into the source text, so the document in memory never
      // holds the scrambled form.
      GXSTR rebuilt = mrgOdbcSetCredentials(DocPool(document), text, user.c_str(), stored.c_str());
      if (!rebuilt) return 0;
      // Frees the text the new one was built from, so text has to move to the new block at once.
      owned.reset(rebuilt);
      text = rebuilt;
    } else if (password[0]) {
      save = 1;
    }
    // Both are written even when no password was found, which clears settings left from an earlier
    // source.
    document->mergeSettings[MRG_SETTING_SAVE_PASSWORD] = save;
    document->mergeSettings[MRG_SETTING_PROMPT_PASSWORD] = prompt;
  }
  // Version 3.6 marked audio playlist documents by a '*' source.
  if (document->bodyMajor == 3 && document->bodyMinor == 6 && text[0] == u'*') {
    // The marker goes through docPlaylistKindOfName like any other playlist name and gives kind 2.
    gxCopyString(document->playlistName, kAudioMarker, 261);
    document->playlistKind = docPlaylistKindOfName(document->playlistName);
    const int32_t n = mrgSourceTextLength(text);
    // The '*' was only a mark and not a source, so all parts of the text are cleared.
    std::memset(text, 0, size_t(n) * sizeof(GXCHAR));
  }
  // The old text is released only now that the new one is complete.
  vmFree(document->mergeSourceName);
  document->mergeSourceName = owned.release();
  document->mergeDriver = driver;
  document->previewRecord = preview;
  return 1;
}

// ---------------------------------------------------------------------------
// Record selection (type 40).

int32_t docWriteMergeSelection(DOCUMENTSTR* document, GXFILE stream) {
  // Returns the bytes written, or 0 on failure. A document without a list still gets a record with
  // count 0, which takes 6 bytes; three record numbers take 6 + 3 * 4 = 18.
  if (!document || !stream) return 0;
  const int32_t n = document->selectionList ? document->selectionCount : 0;
  if (n < 0 || n > DOC_SELECTION_MAX) return 0;
  std::vector<uint8_t> b;
  try {
    b.resize(DOC_SELECTION_HEAD_SIZE + DOC_SELECTION_ENTRY_SIZE * size_t(n));
  } catch (...) {
    return 0;
  }
  gxle::Writer w(b.data(), b.size());
  const DOCSELECTIONHEAD head{document->selectOnlyListed, uint32_t(n)};
  docSelectionHeadFields(w, head);
  for (int32_t i = 0; i < n; ++i) w.i32(&document->selectionList[i]);
  if (!docWriteBytes(stream, b.data(), uint32_t(b.size()))) return 0;
  return static_cast<int32_t>(b.size());
}

// Replaces the document's selection. As the list is read aside, a failure leaves the old list,
// count and switch in place.
int32_t docReadMergeSelection(GXFILE stream, DOCUMENTSTR* document) {
  if (!stream || !document) return 0;
  uint8_t headBytes[DOC_SELECTION_HEAD_SIZE];
  if (!docReadBytes(stream, headBytes, sizeof headBytes)) return 0;
  gxle::Reader hr(headBytes, sizeof headBytes);
  DOCSELECTIONHEAD head{};
  docSelectionHeadFields(hr, head);
  const uint16_t onlyListed = head.onlyListed;
  const uint32_t n = head.count;
  // The count comes from the file, so it is tested against the limit and the rest of the stream
  // before any memory is sized by it.
  if (n > uint32_t(DOC_SELECTION_MAX) || !Fits(stream, int64_t(n) * DOC_SELECTION_ENTRY_SIZE)) {
    if (n > uint32_t(DOC_SELECTION_MAX)) docErrorBox(DOC_MSG_READ_ERROR);
    return 0;
  }
  int32_t* list = nullptr;
  // A count of 0 is valid and leaves the document with a null list, which docWriteMergeSelection
  // writes as an empty one.
  if (n) {
    std::vector<uint8_t> b(size_t(n) * DOC_SELECTION_ENTRY_SIZE);
    if (!docReadBytes(stream, b.data(), uint32_t(b.size()))) return 0;
    list = static_cast<int32_t*>(vpAlloc(DocPool(document), n * sizeof(int32_t)));
    if (!list) return 0;
    gxle::Reader r(b.data(), b.size());
    for (uint32_t i = 0; i < n; ++i) r.i32(&list[i]);
  }
  vmFree(document->selectionList);
  document->selectionList = list;
  document->selectionCount = static_cast<int32_t>(n);
  document->selectOnlyListed = onlyListed;
  return 1;
}

// ---------------------------------------------------------------------------
// The playlist kind a playlist name marks.

int32_t docPlaylistKindOfName(GXCSTR name) {
  // Returns 2 for the audio marker, 1 for the data marker and 0 for any other name or none. Only
  // the start has to match, so text behind the marker is allowed.
  if (!name) return 0;
  if (StartsWithNoCase(name, kAudioMarker)) return 2;
  if (StartsWithNoCase(name, kDataMarker)) return 1;
  return 0;
}

// ---------------------------------------------------------------------------
// Playlists (type 34).

namespace {

bool WriteWord(GXFILE stream, uint16_t v) {
  uint8_t b[2];
  gxle::Put16(b, v);
  return docWriteBytes(stream, b, 2) != 0;
}

// Writes the name, the column list, and then either the rows or a single value. An empty column
// list is what tells ReadSection that a value follows, so the order and the zero count are part of
// the format.
bool WriteSection(GXFILE stream, const PLSECTIONSTR& s) {
  if (!gxWriteString(stream, s.name)) return false;
  const int32_t columns = s.columns ? s.columnCount : 0;
  // Counts are 16-bit on disk; a larger one is refused rather than cut.
  if (columns < 0 || columns > 0xFFFF || !gxWriteStringList(stream, s.columns, columns)) return false;
  if (columns > 0) {
    const int32_t rows = s.rows ? s.rowCount : 0;
    if (rows < 0 || rows > 0xFFFF || !WriteWord(stream, static_cast<uint16_t>(rows))) return false;
    for (int32_t i = 0; i < rows; ++i) {
      const PLROWSTR& row = s.rows[i];
      // A row without values is written as an empty list, so that the rows that follow stay in
      // step with the count.
      if (!gxWriteStringList(stream, row.values, row.values ? row.count : 0)) return false;
    }
    return true;
  }
  return gxWriteString(stream, s.value) != 0;
}

bool ReadWord(GXFILE stream, uint16_t* v) {
  uint8_t b[2];
  if (!docReadBytes(stream, b, 2)) return false;
  *v = gxle::Get16(b);
  return true;
}

bool ReadString(GXFILE stream, GXPOOL* pool, int32_t wide, GXSTR* out) {
  *out = gxReadStringEx(stream, pool, -1, wide);
  if (*out) return true;
  docErrorBox(DOC_MSG_READ_ERROR);
  return false;
}

// A null list means failure, not an empty list. The count is then set to 0, so that clearing a
// half-read section does not walk a list that is not there.
bool ReadStringList(GXFILE stream, GXPOOL* pool, int32_t wide, GXSTR** out, int32_t* count) {
  *out = gxReadStringListEx(stream, pool, count, wide);
  if (*out) return true;
  *count = 0;
  docErrorBox(DOC_MSG_READ_ERROR);
  return false;
}

// One section into a zeroed record; on failure the record holds what was
// read so far (freed by the caller).
bool ReadSection(GXFILE stream, GXPOOL* pool, int32_t wide, PLSECTIONSTR* s) {
  if (!ReadString(stream, pool, wide, &s->name)) return false;
  GXSTR* columns = nullptr;
  int32_t columnCount = 0;
  if (!ReadStringList(stream, pool, wide, &columns, &columnCount)) return false;
  // An empty list is still an allocated block and has to be freed here, as the section does not
  // take it over.
  if (columnCount == 0) {
    vmFree(columns);
    return ReadString(stream, pool, wide, &s->value);
  }
  // Given to the section before the rows are read, so that the caller's clean-up also frees the
  // columns when a row fails.
  s->columns = columns;
  s->columnCount = columnCount;
  uint16_t rows;
  if (!ReadWord(stream, &rows)) return false;
  // Each row takes at least its 2-byte count.
  if (!Fits(stream, int64_t(rows) * 2)) return false;
  if (rows == 0) return true;
  s->rows = static_cast<PLROWSTR*>(vpAlloc(pool, rows * uint32_t(sizeof(PLROWSTR))));
  if (!s->rows) return false;
  for (uint16_t i = 0; i < rows; ++i) {
    if (!ReadStringList(stream, pool, wide, &s->rows[i].values, &s->rows[i].count)) return false;
    // Raised only after the row was read in full, so rowCount never covers a row without its
    // values.
    s->rowCount = i + 1;
  }
  return true;
}

// Maps the names of an older playlist's sections to the current names; the
// first alias that names a kind gives the playlist's kind.
bool MapLegacySections(GXPOOL* pool, PLSECTIONSTR* sections, int32_t n, int32_t* kind) {
  // In a section with columns, the old section name is the context for looking up each column
  // name; without columns, the section name itself is looked up. In both cases the new string is
  // made before the old one is freed, so a failure leaves the section with strings it can still
  // release.
  for (int32_t i = 0; i < n; ++i) {
    PLSECTIONSTR& s = sections[i];
    if (s.columnCount > 0) {
      for (int32_t c = 0; c < s.columnCount; ++c) {
        GXSTR mapped = docMapLegacyFieldName(pool, s.name, kind, s.columns[c]);
        if (!mapped) return false;
        vmFree(s.columns[c]);
        s.columns[c] = mapped;
      }
      // The section is renamed only after its last column, because the lookups above need the old
      // name. The new name is the table field's number as decimal text.
      GXCHAR table[16];
      gxSnprintf(table, 16, u"%d", int32_t(PL_TABLE_FIELD));
      GXSTR name = gxCloneString(pool, table);
      if (!name) return false;
      vmFree(s.name);
      s.name = name;
    } else {
      GXSTR mapped = docMapLegacyFieldName(pool, nullptr, kind, s.name);
      if (!mapped) return false;
      vmFree(s.name);
      s.name = mapped;
    }
  }
  return true;
}

// Reads one playlist in either form. The words 0xFFFF, 1, 3 announce three sections in the current
// form; a first word of 3 announces three sections in the older one, whose names are then mapped.
bool ReadPlaylist(GXFILE stream, GXPOOL* pool, int32_t wide, PLAYLISTSTR* playlist) {
  uint16_t first, sectionCount;
  if (!ReadWord(stream, &first)) return false;
  const bool current = first == kCurrentPlaylistForm;
  if (current) {
    uint16_t form;
    if (!ReadWord(stream, &form) || !ReadWord(stream, &sectionCount)) return false;
  } else {
    sectionCount = first;
  }
  // Nothing is stored in this case; the caller's entry stays zeroed, which is an empty playlist.
  if (sectionCount == 0) return true;
  // A section takes at least three 2-byte counts.
  if (!Fits(stream, int64_t(sectionCount) * 6)) return false;
  // Read aside: a failure frees every section begun, the failed one too.
  PLAYLISTSTR read{};
  DocPartsPtr<PLAYLISTSTR, plClearPlaylist> owned(&read);
  read.sections = static_cast<PLSECTIONSTR*>(vpAlloc(pool, sectionCount * uint32_t(sizeof(PLSECTIONSTR))));
  if (!read.sections) return false;
  // The count is raised before the section is read, so the clean-up includes a section that fails
  // halfway.
  while (read.sectionCount < sectionCount)
    if (!ReadSection(stream, pool, wide, &read.sections[read.sectionCount++])) return false;
  if (!current) {
    int32_t kind = 0;
    if (!MapLegacySections(pool, read.sections, read.sectionCount, &kind)) return false;
    // The default fields depend on the kind, so they are added only when some alias revealed one.
    if (kind && !docAddDefaultPlaylistFields(pool, kind, &read.sections, &read.sectionCount)) return false;
  }
  *playlist = read;
  // The copy above moved the pointers to the caller. Without this release the guard would free
  // sections the caller now owns.
  owned.release();
  return true;
}

}  // namespace

// Returns count, or -1 on failure, as 0 is a valid number of playlists. Each one is written in the
// current form: the 0xFFFF mark, the word 1, the section count and the sections.
int32_t docWritePlaylistRows(GXFILE stream, PLAYLISTSTR* playlists, int32_t count) {
  if (!stream || count < 0 || (count && !playlists)) return -1;
  for (int32_t i = 0; i < count; ++i) {
    const PLAYLISTSTR& p = playlists[i];
    const int32_t n = p.sections ? p.sectionCount : 0;
    if (n < 0 || n > 0xFFFF) return -1;
    if (!WriteWord(stream, kCurrentPlaylistForm) || !WriteWord(stream, 1) ||
        !WriteWord(stream, static_cast<uint16_t>(n)))
      return -1;
    for (int32_t s = 0; s < n; ++s) {
      if (!WriteSection(stream, p.sections[s])) {
        docErrorBox(DOC_MSG_WRITE_ERROR);
        return -1;
      }
    }
  }
  return count;
}

// Null means failure, but also a count of 0, so callers must handle an empty set themselves. On
// success the caller owns the array and everything in it.
PLAYLISTSTR* docReadPlaylistFields(GXFILE stream, GXPOOL* pool, int32_t count, int32_t encoding) {
  if (!stream || count <= 0) return nullptr;
  // A playlist takes at least its 2-byte section count.
  if (!Fits(stream, int64_t(count) * 2)) return nullptr;
  // Entries not yet read are zero and own nothing.
  DocReadArray playlists(static_cast<PLAYLISTSTR*>(vpAlloc(pool, uint32_t(count) * sizeof(PLAYLISTSTR))), count,
                         [](PLAYLISTSTR& p) { plClearPlaylist(&p); });
  if (!playlists.get()) return nullptr;
  for (int32_t i = 0; i < count; ++i)
    if (!ReadPlaylist(stream, pool, encoding, &playlists.get()[i])) return nullptr;
  return playlists.release();
}

// Replaces the document's playlists. The new ones are read completely before the old ones are
// freed, and a count of 0 simply empties the document's list.
int32_t docReadPlaylists(GXFILE stream, DOCUMENTSTR* document, int32_t count) {
  if (!stream || !document || count < 0) return 0;
  PLAYLISTSTR* playlists = nullptr;
  if (count > 0) {
    playlists = docReadPlaylistFields(stream, DocPool(document), count, document->bodyEncoding ? 1 : 0);
    if (!playlists) return 0;
  }
  plFreePlaylistArray(document->playlists, document->playlistCount);
  document->playlists = playlists;
  document->playlistCount = count;
  return 1;
}

// Looks the name up in a resource list whose entries are a current name followed by its aliases,
// separated by commas. An alias may start with a kind and '!' and then a section and ':'. With an
// entry "Title,Audio!Track:Name", section "Track" and name "Name", the result is "Title" and the
// kind becomes audio. The caller owns the returned string; null means failure, while an unknown
// name gives an empty string.
GXSTR docMapLegacyFieldName(GXPOOL* pool, GXCSTR sectionName, int32_t* kind, GXCSTR name) {
  if (!name) name = u"";
  int32_t entries = 0;
  const char16_t* const* list = gxLoadStringArray(dataResourceModule(), PL_LIST_LEGACY_NAMES, &entries);
  try {
    for (int32_t e = 0; list && e < entries; ++e) {
      const std::u16string_view entry(list[e] ? list[e] : u"");
      const size_t comma = entry.find(u',');
      // An entry without a comma has no aliases to match.
      if (comma == std::u16string_view::npos) continue;
      const std::u16string current(entry.substr(0, comma));
      size_t pos = comma + 1;
      while (pos <= entry.size()) {
        size_t end = entry.find(u',', pos);
        if (end == std::u16string_view::npos) end = entry.size();
        std::u16string_view alias = entry.substr(pos, end - pos);
        pos = end + 1;
        int32_t aliasKind = 0;
        const size_t bang = alias.find(u'!');
        if (bang != std::u16string_view::npos) {
          const std::u16string word(alias.substr(0, bang));
          // Any other word leaves the kind at 0, but the prefix is cut off all the same.
          if (gxCompareStrings(word.c_str(), u"Audio", TRUE) == 0) aliasKind = PL_KIND_AUDIO;
          else if (gxCompareStrings(word.c_str(), u"Data", TRUE) == 0) aliasKind = PL_KIND_DATA;
          alias = alias.substr(bang + 1);
        }
        std::u16string compared;
        if (sectionName) {
          // Only the aliases of this section, without the section's name.
          const size_t colon = alias.find(u':');
          if (colon == std::u16string_view::npos) continue;
          const std::u16string context(alias.substr(0, colon));
          if (gxCompareStrings(context.c_str(), sectionName, TRUE) != 0) continue;
          compared = std::u16string(alias.substr(colon + 1));
        } else {
          // Without a section the alias is compared whole, colon included, so an alias meant for a
          // table column does not match a plain field name.
          compared = std::u16string(alias);
        }
        if (gxCompareStrings(compared.c_str(), name, TRUE) != 0) continue;
        // The first kind found stays: later matches in the same playlist cannot change it.
        if (kind && *kind == 0 && aliasKind) *kind = aliasKind;
        return gxCloneString(pool, current.c_str());
      }
    }
  } catch (...) {
    return nullptr;
  }
  // These two names have no alias entry to rely on and are kept as they stand.
  if (gxCompareStrings(name, u"~TempFile", FALSE) == 0 || gxCompareStrings(name, u"Background", FALSE) == 0)
    return gxCloneString(pool, name);
  return gxCloneString(pool, u"");
}

// Completes a playlist from the default layout list. Entries without a colon are section numbers;
// in entries with one, the text behind the colon is a column of the table section. What is already
// present is kept. On failure the fields added so far remain in *sections for the caller to free.
int32_t docAddDefaultPlaylistFields(GXPOOL* pool, int32_t kind, PLSECTIONSTR** sections, int32_t* count) {
  if (!sections || !count) return 0;
  int32_t n = 0;
  const char16_t* const* list = gxLoadStringArray(dataResourceModule(), PL_LIST_DEFAULT_LAYOUT, &n);
  auto colonOf = [](GXCSTR s) -> GXCSTR {
    for (; s && *s; ++s)
      if (*s == u':') return s;
    return nullptr;
  };
  // Reads leading digits only. The limit stops the loop before another digit could overflow: the
  // largest result is 999999.
  auto number = [](GXCSTR s) {
    int32_t v = 0;
    for (; *s >= u'0' && *s <= u'9' && v < 100000; ++s) v = v * 10 + (*s - u'0');
    return v;
  };
  for (int32_t i = 0; list && i < n; ++i)
    if (list[i] && !colonOf(list[i]) && !plFindOrAddSection(pool, sections, count, number(list[i]), kind))
      return 0;
  // Fetched only after the first pass, because plFindOrAddSection gets the address of the array
  // pointer and may replace the array. Between here and the last use of table, only columns are
  // added.
  PLSECTIONSTR* table = plFirstNonEmptySection(*sections, *count);
  if (!table && !(table = plFindOrAddSection(pool, sections, count, PL_TABLE_FIELD, kind))) return 0;
  for (int32_t i = 0; list && i < n; ++i) {
    GXCSTR colon = colonOf(list[i]);
    if (!colon) continue;
    bool present = false;
    for (int32_t c = 0; c < table->columnCount && !present; ++c)
      present = gxCompareStrings(table->columns[c], colon + 1, TRUE) == 0;
    if (!present && !plAddColumn(pool, table, colon + 1)) return 0;
  }
  // The kind is stored as decimal text in section 1. This comes last, as adding that section may
  // again replace the array.
  if (kind) {
    PLSECTIONSTR* first = plFindOrAddSection(pool, sections, count, 1, kind);
    GXCHAR text[16];
    gxSnprintf(text, 16, u"%d", kind);
    if (!first || !plSetSectionValue(pool, first, text)) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Counters (type 38) and their number formats (type 41).

int32_t docWriteCounters(DOCUMENTSTR* document, GXFILE stream) {
  // Returns the number of counters, or -1 on failure, since a document without counters validly
  // writes 0.
  if (!document || !stream) return -1;
  const int32_t n = document->counters ? document->counterCount : 0;
  if (n < 0 || n > 0xFFFF) return -1;
  // The full values go into the versioned block the document writer keeps
  // open. A body written without one (on its own) can only hold counters
  // whose values fit the 32-bit fields: anything else would be lost.
  const bool block = gxFVBGetVersion(stream, DOC_COUNTER_FVB_ID) >= 0;
  // All counters are checked before the first is written, so a refusal leaves no partial list.
  // Without a block, a value of 3000000000 is refused, because it would be clamped to 2147483647.
  for (int32_t i = 0; !block && i < n; ++i) {
    const COUNTERSTR& c = document->counters[i];
    for (int64_t v : {c.current, c.start, c.step, c.limit})
      if (v != Saturate(v)) return -1;
  }
  for (int32_t i = 0; i < n; ++i) {
    const COUNTERSTR& c = document->counters[i];
    // When a block is open the record still gets the nearest 32-bit values, and the exact ones
    // follow in the block.
    const DOCCOUNTERVALUES values{Saturate(c.current), Saturate(c.start), Saturate(c.step), Saturate(c.limit)};
    uint8_t b[DOC_COUNTER_RECORD_SIZE];
    gxle::Writer w(b, sizeof b);
    docCounterFields(w, c, values, true);
    if (!docWriteBytes(stream, b, sizeof b)) return -1;
    if (!block) continue;
    uint8_t full[DOC_COUNTER_FULL_SIZE];
    gxle::Writer fw(full, sizeof full);
    docCounterFullFields(fw, c);
    // One item for each counter, in the order of the records. docReadCounters takes them back in
    // the same order, so neither side may skip a counter.
    if (gxFVBWrite(full, sizeof full, 1, stream, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION) != 1) {
      docErrorBox(DOC_MSG_WRITE_ERROR);
      return -1;
    }
  }
  return n;
}

// Replaces the document's counters; on failure the old ones stay. Names and triggers are read in
// the encoding of the body.
int32_t docReadCounters(DOCUMENTSTR* document, int32_t count, GXFILE stream) {
  if (!document || !stream || count < 0) return 0;
  const bool wide = document->bodyEncoding != 0;
  // Flags and four values take 20 bytes, and the two text fields 64 bytes each as UTF-16 or 32
  // each as 8-bit text: 148 or 84 bytes in all. The buffer below is sized for the wide record and
  // serves both.
  const int32_t size = wide ? DOC_COUNTER_RECORD_SIZE : DOC_COUNTER_RECORD_SIZE_ANSI;
  if (!Fits(stream, int64_t(count) * size)) return 0;
  DocPoolPtr<COUNTERSTR> owned;
  if (count > 0) {
    owned.reset(static_cast<COUNTERSTR*>(vpAlloc(DocPool(document), uint32_t(count) * sizeof(COUNTERSTR))));
    if (!owned) return 0;
  }
  COUNTERSTR* counters = owned.get();
  uint8_t b[DOC_COUNTER_RECORD_SIZE];
  for (int32_t i = 0; i < count; ++i) {
    if (!docReadBytes(stream, b, uint32_t(size))) return 0;
    gxle::Reader r(b, size_t(size));
    COUNTERSTR& c = counters[i];
    // The number format stays that of a new counter until record 41.
    mrgInitCounter(&c, nullptr);
    DOCCOUNTERVALUES v{};
    docCounterFields(r, c, v, wide);
    // These stand if the stream has no full values for this counter; otherwise the block read
    // below replaces all four.
    c.current = v.current;
    c.start = v.start;
    c.step = v.step;
    c.limit = v.limit;
    uint8_t full[DOC_COUNTER_FULL_SIZE];
    if (gxFVBRead(full, sizeof full, 1, stream, DOC_COUNTER_FVB_ID, DOC_COUNTER_FVB_VERSION) == 1) {
      gxle::Reader fr(full, sizeof full);
      docCounterFullFields(fr, c);
    }
    // Must follow the block read, or the working value would start from the clamped 32-bit one.
    c.working = c.current;
  }
  vmFree(document->counters);
  document->counters = owned.release();
  document->counterCount = count;
  return 1;
}

// Writes one format text for each counter, with nothing to identify it. The order of the counters
// is the only link, so it must be that of docWriteCounters.
int32_t docWriteCounterFormats(DOCUMENTSTR* document, GXFILE stream) {
  if (!document || !stream) return -1;
  const int32_t n = document->counters ? document->counterCount : 0;
  if (n < 0 || n > 0xFFFF) return -1;
  std::vector<uint8_t> b;
  try {
    b.resize(size_t(n) * DOC_COUNTER_FORMAT_SIZE);
  } catch (...) {
    return -1;
  }
  gxle::Writer w(b.data(), b.size());
  for (int32_t i = 0; i < n; ++i) docText32Field(w, document->counters[i].format, true);
  if (!docWriteBytes(stream, b.data(), uint32_t(b.size()))) return -1;
  return n;
}

// Has to run after docReadCounters: it fills in counters that already exist, and reading the
// counters sets their formats back to that of a new counter.
int32_t docReadCounterFormats(DOCUMENTSTR* document, int32_t count, GXFILE stream) {
  if (!document || !stream || count < 0) return 0;
  if (!Fits(stream, int64_t(count) * DOC_COUNTER_FORMAT_SIZE)) return 0;
  std::vector<uint8_t> b(size_t(count) * DOC_COUNTER_FORMAT_SIZE);
  if (!docReadBytes(stream, b.data(), uint32_t(b.size()))) return 0;
  gxle::Reader r(b.data(), b.size());
  const int32_t have = document->counters ? document->counterCount : 0;
  for (int32_t i = 0; i < count; ++i) {
    GXCHAR format[DOC_COUNTER_TEXT_UNITS];
    docText32Field(r, format, true);
    // Formats beyond the last counter are read and dropped. Counters beyond the last format keep
    // the one they have.
    if (i < have) gxCopyString(document->counters[i].format, format, MRG_COUNTER_TEXT);
  }
  return 1;
}
