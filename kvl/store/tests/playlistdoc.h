// Documents with playlist fields for tests: playlist field elements and
// short playlist codes, the paragraphs that hold them read back with every
// field as "{n}", an audio playlist of three tracks bound to a design row,
// and text frames of such paragraphs.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "data/playlist.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "text/textstore.h"

namespace playlistdoc {

using U16 = std::u16string;
using Lines = std::vector<U16>;

// A playlist field element (kind 12) of a field number with a value
// buffer of 20 units and an option byte.
inline U16 Field(int32_t number, int32_t option = 0) {
  constexpr char16_t kCapacity = 20;
  U16 e = {3, char16_t(kCapacity + 6), 12, 6, kCapacity, 0x8001, char16_t(option << 8), char16_t(number), 0};
  e.append(kCapacity, u'\0');
  e += U16{255, char16_t(kCapacity + 6), 3};
  return e;
}
// A short playlist code of a plain string.
inline U16 Code(int32_t number) { return U16{1, u'+', char16_t(number + 32), 1}; }

// Paragraph texts with every playlist field shown as "{n}".
inline Lines Read(const PARAGRAPHSTR* chain) {
  Lines out;
  for (const PARAGRAPHSTR* p = chain; p; p = p->next) {
    U16 line;
    for (uint32_t i = 0; i < p->length;) {
      if (p->text[i] == 3 && i + 1 < p->length && p->text[i + 2] == 12) {
        line += u"{" + kvos::ToUtf16(std::to_string(int16_t(p->text[i + 7]))) + u"}";
        i += p->text[i + 1] + 6u;
      } else {
        line += p->text[i] == 5 ? u'|' : p->text[i];
        ++i;
      }
    }
    out.push_back(line);
  }
  return out;
}
// An audio playlist (kind 2) with a title, an artist and three tracks
// (columns row number, title, play time) as the document's only playlist.
inline void AddPlaylist(DOCUMENTSTR* d) {
  GXPOOL* pool = d->pools[DOCPOOL_MAIN];
  auto* list = static_cast<PLAYLISTSTR*>(vpAlloc(pool, sizeof(PLAYLISTSTR)));
  PLSECTIONSTR* s = nullptr;
  int32_t n = 0;
  plSetSectionValue(pool, plFindOrAddSection(pool, &s, &n, 1, 0), u"2");
  plSetSectionValue(pool, plFindOrAddSection(pool, &s, &n, 3, 0), u"Blue Album");
  plSetSectionValue(pool, plFindOrAddSection(pool, &s, &n, 4, 0), u"The Artist");
  PLSECTIONSTR* table = plFindOrAddSection(pool, &s, &n, 256, 0);
  for (const char16_t* c : {u"0", u"12", u"9"}) plAddColumn(pool, table, c);
  const std::vector<std::vector<const char16_t*>> rows = {
      {nullptr, u"One", u"3:01"}, {nullptr, u"Two", u"2:02"}, {nullptr, u"Three", u"4:03"}};
  table->rowCount = int32_t(rows.size());
  table->rows = static_cast<PLROWSTR*>(vpAlloc(pool, uint32_t(rows.size() * sizeof(PLROWSTR))));
  for (size_t r = 0; r < rows.size(); ++r) {
    table->rows[r].count = 3;
    table->rows[r].values = static_cast<GXSTR*>(vpAlloc(pool, 3 * sizeof(GXSTR)));
    for (int c = 0; c < 3; ++c)
      if (rows[r][c]) table->rows[r].values[c] = gxCloneString(pool, rows[r][c]);
  }
  list->sectionCount = n;
  list->sections = s;
  d->playlists = list;
  d->playlistCount = 1;
}

// The first design row of the first layout, its block in *block; null.
inline LABELDESIGNSTR* FirstRow(DOCUMENTSTR* d, int32_t* block) {
  for (int32_t b = 0; d->layoutSet && d->layoutSet->blocks[0] && b < LAYOUT_MAX_BLOCKS; ++b) {
    BLOCKSTR& k = d->layoutSet->blocks[0][b];
    if (k.rows && k.designCount > 0) {
      *block = b;
      return &k.rows[0];
    }
  }
  return nullptr;
}

inline PARAGRAPHSTR* Chain(DOCUMENTSTR* d, const Lines& lines) {
  PARAGRAPHSTR *head = nullptr, *prev = nullptr;
  for (const U16& l : lines) {
    PARAGRAPHSTR* p = docNewParagraph(d, uint32_t(l.size()), 0);
    std::memcpy(p->text, l.data(), l.size() * 2);
    p->previous = prev;
    if (prev) prev->next = p; else head = p;
    prev = p;
  }
  return head;
}

inline TEXTSTORESTR* NewStore(DOCUMENTSTR* d, int32_t kind, void* owner, const Lines& lines) {
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[0], sizeof(TEXTSTORESTR)));
  const RECT rect{0, 0, 2000, 360};
  if (txtInitStore(d, store, kind, &rect, 1, owner, 0) != 1) return nullptr;
  docFreeParagraphChain(d, store->first);
  store->first = Chain(d, lines);
  return store;
}

inline TEXTFRAMESTR* Frame(DOCUMENTSTR* d, const Lines& lines) {
  auto* f = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  f->store = NewStore(d, TS_KIND_FRAME, f, lines);
  f->content = OBJROTRECT{0, 0, 3600, 2400};
  return f;
}

// A title line and a track line.
inline U16 TitleLine() { return u"Title: " + Field(3); }
inline U16 TrackLine() { return Field(0) + u". " + Field(12) + u" (" + Field(9) + u")"; }

}  // namespace playlistdoc
