// The texts of a design's playlist objects: a kind's template with the
// chosen columns, written into the playlist objects and the playlist field
// entries of a design row, and the document's playlist slots of designs.
#include <cstring>
#include <string>
#include <vector>

#include "data/fieldcodes.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "designs/playlistbind.h"
#include "designs/playlistcols.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "stocks/layoutgeom.h"
#include "edit/playlistshow.h"
#include "text/layout.h"
#include "text/textstore.h"

namespace {

// Object design flags: the object shows the design's playlist.
constexpr uint32_t kPlaylistObject = 0x2;
// Paragraph flags a paragraph after the first of a new chain does not take.
constexpr uint16_t kStartFlags = PF_SECTION | PF_PAGE_FORMAT | PF_COLUMN_BREAK;
// Groups nest no deeper than this in a design.
constexpr int32_t kMaxDepth = 64;

// The template of a kind with the chosen columns. False when the kind has
// no table.
bool ShortCodeText(uint32_t mask, int32_t kind, std::u16string* out) {
  // The table is null until mfLoadPlaylistColumns has succeeded, which is why each builder calls
  // that first.
  const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(kind);
  if (!t) return false;
  *out = mfPlaylistCodesText(*t, mask);
  return true;
}

// The leading character-format codes of a paragraph's text.
std::u16string LeadingFormats(const PARAGRAPHSTR* p) {
  std::u16string out;
  if (!p || !p->text) return out;
  for (uint32_t i = 0; i < p->length && p->text[i] == TC_FORMAT;) {
    // Whole elements are copied, never part of one. A length of zero would loop forever and one
    // past the end would read beyond the text, so either ends the run.
    const uint32_t n = txtElementLength(p->text, i, p->length);
    if (!n || i + n > p->length) break;
    out.append(p->text + i, n);
    i += n;
  }
  return out;
}

// One paragraph of the codes, their playlist codes made field elements,
// with the format paragraph's formats (its paragraph format, its outline
// level and the character formats its text starts with).
PARAGRAPHSTR* LineParagraph(DOCUMENTSTR* d, const PARAGRAPHSTR* format, const std::u16string& codes) {
  // This paragraph is only a source of converted text: it is copied behind the leading formats and
  // freed below, whether or not the final paragraph could be made.
  PARAGRAPHSTR* made = mrgCodesToFields(d, codes.c_str());
  if (!made) return nullptr;
  const std::u16string lead = LeadingFormats(format);
  const uint32_t units = static_cast<uint32_t>(lead.size()) + made->length;
  // A paragraph's length is stored in 16 bits, so a text of more than 65535 units is refused here
  // instead of being cut by the cast below.
  PARAGRAPHSTR* p = units <= 0xFFFF ? docNewParagraph(d, units, 1) : nullptr;
  if (p) {
    if (!lead.empty()) std::memcpy(p->text, lead.data(), lead.size() * 2);
    if (made->length) std::memcpy(p->text + lead.size(), made->text, size_t(made->length) * 2);
    p->length = static_cast<uint16_t>(units);
    // A length that differs from that of the codes is taken as the sign that some became field
    // elements; leading formats are elements as well.
    if (made->length != codes.size() || !lead.empty()) p->flags |= PF_OBJECTS;
    if (format) {
      p->paraFormat = format->paraFormat;
      p->word2 = format->word2;
      p->pageFormat = format->pageFormat;
    }
  }
  docFreeParagraph(d, made, 0);
  return p;
}

// A chain of the lines followed by an empty paragraph; null when memory
// runs out (nothing is left over).
PARAGRAPHSTR* Chain(DOCUMENTSTR* d, const PARAGRAPHSTR* format, const std::vector<std::u16string>& lines) {
  // Two lines give three paragraphs, the last one empty. Nothing outside sees the chain until it
  // is complete, so a failure at any point can free what was linked so far and return null.
  PARAGRAPHSTR *first = nullptr, *last = nullptr;
  auto append = [&](PARAGRAPHSTR* p) {
    if (last) {
      last->next = p;
      p->previous = last;
      // Only the head of the chain may start a section, a page format or a column; a later
      // paragraph that kept such a flag would break the text in the middle.
      p->flags = static_cast<uint16_t>(p->flags & ~kStartFlags);
    } else {
      first = p;
    }
    last = p;
  };
  for (const std::u16string& line : lines) {
    PARAGRAPHSTR* p = LineParagraph(d, format, line);
    if (!p) {
      docFreeParagraphChain(d, first);
      return nullptr;
    }
    append(p);
  }
  PARAGRAPHSTR* end = docNewParagraph(d, 0, 1);
  if (!end) {
    docFreeParagraphChain(d, first);
    return nullptr;
  }
  // The closing paragraph takes the paragraph format only, not the word2 and pageFormat that
  // LineParagraph also copies.
  if (format) end->paraFormat = format->paraFormat;
  append(end);
  return first;
}

// The line feeds are dropped and the result is never empty: "a\nb" gives "a" and "b", "a\n" gives
// "a" and an empty line, and an empty text gives one empty line.
std::vector<std::u16string> SplitLines(const std::u16string& s) {
  std::vector<std::u16string> out;
  size_t start = 0;
  for (size_t at; (at = s.find(u'\n', start)) != std::u16string::npos; start = at + 1)
    out.push_back(s.substr(start, at - start));
  out.push_back(s.substr(start));
  return out;
}

// The slot a design row names, or null when it names none that exists.
PLAYLISTSTR* RowSlot(DOCUMENTSTR* d, int32_t id) {
  // The pointer goes into the document's table, so it must not be kept across mfFreePlaylistId,
  // which may move that table.
  return d && d->playlists && id >= 0 && id < d->playlistCount ? &d->playlists[id] : nullptr;
}

// Rewrites one object in place, or each member of a group by recursion. The new text is built
// first and the old one is given up only after that and the record have succeeded, so an object
// that fails keeps its text. A group answers 1 as soon as one member was rewritten.
int32_t SetObject(VIEWSTR* view, DOCUMENTSTR* d, OBJECTSTR* o, uint32_t mask, int32_t kind, int32_t refresh,
                  int32_t depth, PLEDITSTR* record) {
  if (!o || depth > kMaxDepth) return 0;
  int32_t done = 0;
  if (o->type == OBJ_GROUP) {
    auto* g = static_cast<GROUPSTR*>(o);
    OBJECTSTR* m = g->firstMember;
    // The walk stops at memberCount even when next goes on, so objects linked behind the last
    // member are not touched.
    for (int32_t n = 0; m && n < g->memberCount; m = m->next, ++n)
      if (SetObject(view, d, m, mask, kind, refresh, depth + 1, record)) done = 1;
    return done;
  }
  // Tested after the group case: a group needs no flag of its own, as each member is judged by its
  // own.
  if (!(o->designFlags & kPlaylistObject)) return 0;
  if (o->type == OBJ_TEXTFRAME) {
    TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
    if (!s) return 0;
    // Kind 0 becomes one paragraph per line, while the other kinds stay a single paragraph with
    // the line feeds inside. The store's present first paragraph lends its formats, so the chain
    // has to be built before the old texts go.
    PARAGRAPHSTR* chain = kind == 0 ? mfPlaylistParagraphs(d, mask, s->first, kind)
                                    : mfPlaylistParagraph(d, mask, s->first, kind);
    if (!chain) return 0;  // left as it was
    if (record) {
      // The old texts go to the record; the new first paragraph starts the
      // section the old one started.
      if (s->first) {
        chain->sectionFormat = s->first->sectionFormat;
        chain->flags = static_cast<uint16_t>((chain->flags & ~PF_SECTION) | (s->first->flags & PF_SECTION));
      }
      // The record has to take the old texts before they are replaced. If it cannot, the new chain
      // is freed and the object stays unchanged, since the change could not be undone.
      if (!plKeepReplacedTexts(record, o)) {
        docFreeParagraphChain(d, chain);
        return 0;
      }
    }
    mfReplaceStoreTexts(s, chain, nullptr);
    txtReformatObject(view, o, 1);
    done = 1;
  } else if (o->type == OBJ_TEXTEFFECT || o->type == OBJ_CIRCTEXT) {
    int32_t length = 0;
    char16_t* text = mfBuildPlaylistText(d, mask, kind, 1, &length);
    if (!text) return 0;
    if (record && !plKeepReplacedTexts(record, o)) {
      vmFree(text);
      return 0;
    }
    // References to the object's own pointers, so that the exchange below is written once for both
    // types.
    char16_t*& own = o->type == OBJ_TEXTEFFECT ? static_cast<TEXTEFFECTSTR*>(o)->text
                                                : static_cast<CIRCTEXTSTR*>(o)->text;
    char16_t*& second = o->type == OBJ_TEXTEFFECT ? static_cast<TEXTEFFECTSTR*>(o)->secondText
                                                   : static_cast<CIRCTEXTSTR*>(o)->secondText;
    vmFree(own);
    // The object now owns the new buffer. The second text was made from the replaced one, so it is
    // dropped as well.
    own = text;
    vmFree(second);
    second = nullptr;
    done = 1;
  } else {
    return 0;
  }
  if (refresh && view) {
    // When the object's design names no existing slot, the template with its fields simply stays
    // in the object.
    if (PLAYLISTSTR* slot = RowSlot(d, plObjectPlaylistIndex(view, o)))
      plApplyPlaylistToObject(view, o, slot->sections, slot->sectionCount, 0, nullptr);
  }
  return done;
}

uint32_t DefaultMask(int32_t kind) {
  const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(kind);
  // A mask of 0 for a kind without a table does no harm to the texts: the builders return null for
  // that kind too, and the objects stay as they are.
  return t ? t->defaultMask : 0;
}

// Writes the texts of one design row: its playlist objects on each side
// page and its playlist field entries.
void RewriteRow(VIEWSTR* view, LAYOUTSETSTR* set, DOCUMENTSTR* d, int32_t layout, int32_t block, int32_t design,
                LABELDESIGNSTR& row, uint32_t mask, int32_t kind, int32_t refresh, PLEDITSTR* record) {
  const int32_t sides = stkLayoutSides(set, layout) > 1 ? 2 : 1;
  for (int32_t side = 0; side < sides; ++side) {
    const int32_t page = stkDesignPageIndex(set, block, design, side == 1 ? 6 : 5, layout);
    if (!d->pages || page < 0 || page >= d->pageCount) continue;
    // The page's list can hold objects of other designs, so each one is matched by layout, block
    // and design. Only top-level objects are matched; SetObject goes down into groups without
    // repeating the test.
    for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
      if (o->layout == layout && o->block == block && o->design == design)
        SetObject(view, d, o, mask, kind, refresh, 0, record);
  }
  // Entries are handled one by one: if one cannot be built or recorded it keeps its old value and
  // the loop goes on to the next.
  for (int32_t i = 0; row.fields && i < row.fieldCount; ++i) {
    MFFIELDSTR& e = row.fields[i];
    if (!(e.flags & MFFIELD_PLAYLIST)) continue;
    if (e.kind == MFKIND_TEXT) {
      // No format paragraph is given, so the text gets no character formats. Unlike a text frame,
      // an entry takes one paragraph with its line feeds even for kind 0.
      PARAGRAPHSTR* chain = mfPlaylistParagraph(d, mask, nullptr, kind);
      if (!chain) continue;
      if (record && !plKeepReplacedField(record, &e)) {
        docFreeParagraphChain(d, chain);
        continue;
      }
      // The values are untyped pointers whose meaning depends on the entry's kind: paragraph
      // chains here, plain buffers in the branch below. Each must be freed by the matching call.
      docFreeParagraphChain(d, static_cast<PARAGRAPHSTR*>(e.value));
      docFreeParagraphChain(d, static_cast<PARAGRAPHSTR*>(e.secondValue));
      e.value = chain;
      e.secondValue = nullptr;
    } else if (e.kind == MFKIND_PLAIN || e.kind == MFKIND_PLAIN2) {
      int32_t length = 0;
      char16_t* text = mfBuildPlaylistText(d, mask, kind, 1, &length);
      if (!text) continue;
      if (record && !plKeepReplacedField(record, &e)) {
        vmFree(text);
        continue;
      }
      vmFree(e.value);
      vmFree(e.secondValue);
      e.value = text;
      e.secondValue = nullptr;
    }
  }
}

}  // namespace

// With the template "xabcy" and a column of field 9 with first 1, insert 3 and last 3, a mask
// holding bit 4 gives "xab", the four-unit code, then "cy". A mask without that bit removes three
// characters and gives "xy".
std::u16string mfPlaylistCodesText(const PLAYLISTCOLSTR& table, uint32_t mask) {
  std::u16string s = table.text;
  // From the last column to the first, so that earlier offsets stay valid.
  for (auto c = table.columns.rbegin(); c != table.columns.rend(); ++c) {
    // An empty column (last = first - 1) passes this test and erases nothing when it is not
    // chosen.
    if (c->first < 0 || c->last < c->first - 1 || static_cast<size_t>(c->last + 1) > s.size()) continue;
    if (c->bit && (mask & c->bit)) {
      // The insert position may be last + 1, which is where a column whose "%" stands right before
      // its "]" puts its field.
      if (c->insert < c->first || c->insert > c->last + 1) continue;
      GXCHAR code[5] = {};
      // Only a full four-unit code is inserted; otherwise the column keeps its text but shows no
      // field.
      if (mrgShortFieldCode(code, 5, c->field) != 4) continue;
      s.insert(static_cast<size_t>(c->insert), code, 4);
    } else {
      s.erase(static_cast<size_t>(c->first), static_cast<size_t>(c->last - c->first + 1));
    }
  }
  return s;
}

char16_t* mfBuildPlaylistText(DOCUMENTSTR* document, uint32_t mask, int32_t kind, int32_t shortCodes,
                              int32_t* length) {
  // Cleared first, so that every failure below leaves the caller with a length of 0.
  if (length) *length = 0;
  mfLoadPlaylistColumns();
  std::u16string codes;
  if (!ShortCodeText(mask, kind, &codes)) return nullptr;
  std::u16string text = codes;
  if (!shortCodes) {
    // The codes become playlist field elements of the text store.
    PARAGRAPHSTR* p = mrgCodesToFields(document, codes.c_str());
    if (!p) return nullptr;
    text.assign(p->text, p->length);
    docFreeParagraph(document, p, 0);
  }
  GXPOOL* pool = document ? document->pools[DOCPOOL_MAIN] : nullptr;
  // Two bytes per unit and one unit for the terminator: "ab" takes 6 bytes, and the length
  // reported is 3.
  const uint32_t bytes = static_cast<uint32_t>(text.size() + 1) * 2;
  auto* out = static_cast<char16_t*>(pool ? vpAlloc(pool, bytes) : vmAlloc(bytes, 1));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size() * 2);
  out[text.size()] = 0;
  if (length) *length = static_cast<int32_t>(text.size() + 1);
  return out;
}

PARAGRAPHSTR* mfPlaylistParagraph(DOCUMENTSTR* document, uint32_t mask, const PARAGRAPHSTR* format, int32_t kind) {
  mfLoadPlaylistColumns();
  std::u16string codes;
  if (!ShortCodeText(mask, kind, &codes)) return nullptr;
  // Even a single line comes back as two paragraphs, because Chain adds an empty one; callers must
  // free the whole chain.
  return Chain(document, format, {codes});
}

PARAGRAPHSTR* mfPlaylistParagraphs(DOCUMENTSTR* document, uint32_t mask, const PARAGRAPHSTR* format, int32_t kind) {
  mfLoadPlaylistColumns();
  std::u16string codes;
  if (!ShortCodeText(mask, kind, &codes)) return nullptr;
  return Chain(document, format, SplitLines(codes));
}

int32_t mfSetObjectPlaylistText(VIEWSTR* view, LAYOUTSETSTR* set, OBJECTSTR* object, uint32_t mask, int32_t kind,
                                int32_t refresh) {
  // The view's document comes first and the layout set's is used only when the view has none.
  DOCUMENTSTR* d = view && view->document ? view->document : set ? set->document : nullptr;
  if (!d) return 0;
  // No edit record is passed, so the replaced texts are not kept for an undo.
  return SetObject(view, d, object, mask, kind, refresh, 0, nullptr);
}

int32_t mfSetDesignPlaylistFields(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t bits,
                                  int32_t refresh, PLEDITSTR* record) {
  mfLoadPlaylistColumns();
  LABELDESIGNSTR* current = mfCurrentDesignRow(view, set);
  if (!current) return 0;
  if (!document) document = view->document ? view->document : set->document;
  if (!document) return 0;
  const int32_t kind = mfDesignRowPlaylistKind(document, current);
  // The kind indexes columnSets, so it has to be within 0 to 2 before the next step reads it.
  if (kind < 0 || kind > 2) return 0;
  const uint32_t m = static_cast<uint32_t>(bits);
  uint32_t mask = static_cast<uint32_t>(current->columnSets[kind]);
  // Only chosen columns can end early here. With bits 0 the row is rewritten even when kind and
  // mask are unchanged; mfNewDesignPlaylist relies on that to show a new slot in the objects.
  if (m) {
    // The same columns for the same kind: nothing to write.
    if (kind == current->playlistKindApplied && m == mask) return 0;
    mask = m;
  } else if (!mask) {
    // A kept mask of 0 counts as never set. If the default list named fields 0 and 9, the mask
    // used and then kept on the row would be 2 | 4 = 6.
    mask = DefaultMask(kind);
  }
  const bool linked = mfBlocksLinked(set) != 0;
  int32_t blocks = stkBlockCount(set, view->layout);
  if (blocks > LAYOUT_MAX_BLOCKS) blocks = LAYOUT_MAX_BLOCKS;
  for (int32_t b = 0; b < blocks; ++b) {
    BLOCKSTR& block = set->blocks[view->layout][b];
    // Blocks can hold different numbers of designs, so one without this row is passed over.
    if (!block.rows || view->design >= block.designCount) continue;
    LABELDESIGNSTR& row = block.rows[view->design];
    uint32_t rowMask = mask;
    if (b != view->block) {
      // A linked block follows only when its design last showed another
      // kind, and then with its own columns.
      if (!linked || row.playlistKindApplied == kind) continue;
      rowMask = row.columnSets[kind] ? static_cast<uint32_t>(row.columnSets[kind]) : DefaultMask(kind);
    }
    RewriteRow(view, set, document, view->layout, b, view->design, row, rowMask, kind, refresh, record);
    // The mask is kept per kind, so a row that goes back to an earlier kind finds the columns it
    // had there. The applied kind is set only after the rewrite, because the tests above compare
    // against the kind shown before.
    row.columnSets[kind] = static_cast<int32_t>(rowMask);
    row.playlistKindApplied = kind;
  }
  // Columns chosen by the user change the document; a refresh of the
  // columns kept is the caller's to count.
  if (m) document->modified = 1;
  return 1;
}

int32_t mfRefreshRowPlaylistFields(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design,
                                   PLEDITSTR* record) {
  mfLoadPlaylistColumns();
  DOCUMENTSTR* document = view && view->document ? view->document : set ? set->document : nullptr;
  // Layout, block and design come from the caller and not from the view, so each is checked here
  // before it is used as an index.
  BLOCKSTR* b = set && layout >= 0 && layout < set->layoutCount && layout < LAYOUTSET_MAX_LAYOUTS && block >= 0 &&
                        block < LAYOUT_MAX_BLOCKS && set->blocks[layout]
                    ? &set->blocks[layout][block]
                    : nullptr;
  if (!document || !b || !b->rows || design < 0 || design >= b->designCount) return 0;
  LABELDESIGNSTR& row = b->rows[design];
  const int32_t kind = mfDesignRowPlaylistKind(document, &row);
  if (kind < 0 || kind > 2 || row.playlistKindApplied == kind) return 0;
  const uint32_t mask = row.columnSets[kind] ? static_cast<uint32_t>(row.columnSets[kind]) : DefaultMask(kind);
  // Refresh is always on here, so objects that take the new template also show the bound playlist
  // when there is a view. The document's modified mark is left to the caller.
  RewriteRow(view, set, document, layout, block, design, row, mask, kind, 1, record);
  row.columnSets[kind] = static_cast<int32_t>(mask);
  row.playlistKindApplied = kind;
  return 1;
}

// Ids start at 1, so slot 0 is never handed out.
int32_t mfFreePlaylistId(VIEWSTR* view, LAYOUTSETSTR* set) {
  if (!view || !set || !view->document) return -1;
  DOCUMENTSTR* d = view->document;
  const BLOCKSTR* block = mfBlock(set, view->layout, view->block);
  if (!block) return -1;
  // The lowest id from 1 up that no design of the block uses.
  int32_t id = 1;
  // The rows are in no particular order, so the scan starts again after every hit. With playlists
  // 2, 1 and 3, id 1 is found in use, then 2, then 3, and a last pass without a hit settles on 4.
  for (bool used = true; used; ) {
    used = false;
    for (int32_t r = 0; block->rows && r < block->designCount; ++r)
      if (block->rows[r].playlist == id) {
        used = true;
        ++id;
        break;
      }
  }
  if (id < d->playlistCount && d->playlists) {
    plClearPlaylist(&d->playlists[id]);
    return id;
  }
  GXPOOL* pool = d->pools[DOCPOOL_MAIN];
  const uint32_t bytes = static_cast<uint32_t>(id + 1) * sizeof(PLAYLISTSTR);
  auto* grown = static_cast<PLAYLISTSTR*>(d->playlists ? vpRealloc(d->playlists, bytes) : pool ? vpAlloc(pool, bytes)
                                                                                                 : nullptr);
  if (!grown) return -1;
  // Clears every slot that was added, not just the one asked for: growing from 2 slots for id 4
  // clears 2, 3 and 4. Without an old table it starts at 0.
  for (int32_t k = d->playlists ? d->playlistCount : 0; k <= id; ++k) grown[k] = PLAYLISTSTR{};
  // The table may have moved, so slot pointers and references taken before this call no longer
  // hold.
  d->playlists = grown;
  d->playlistCount = id + 1;
  return id;
}

int32_t mfNewDesignPlaylist(VIEWSTR* view, int32_t startEmpty) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  if (!row) return 0;
  // Read before the row is bound to its new slot below, since it names the playlist to copy from.
  const int32_t previous = row->playlist;
  const int32_t id = mfFreePlaylistId(view, set);
  if (id < 0) return 0;
  // Taken only after mfFreePlaylistId, which can reallocate the table; `from` is looked up after
  // it for the same reason.
  PLAYLISTSTR& slot = d->playlists[id];
  if (!slot.sections) {
    GXPOOL* pool = d->pools[DOCPOOL_MAIN];
    const PLAYLISTSTR* from = startEmpty ? nullptr : RowSlot(d, previous);
    if (from && from != &slot && from->sections) {
      // Both failures in this block return before the row is bound, so the design still shows its
      // previous playlist.
      if (!plCopyPlaylist(pool, from, &slot)) return 0;
    } else {
      int32_t count = 0;
      // An existing previous slot without sections still decides the kind. With startEmpty, or
      // when there is no previous slot, the kind comes from the row instead.
      const int32_t kind = from ? plDocumentPlaylistKind(d, previous) : mfDesignRowPlaylistKind(d, row);
      PLSECTIONSTR* sections = plLoadFieldDefinitions(d, pool, kind, &count);
      if (!sections) return 0;
      slot.sections = sections;
      slot.sectionCount = count;
    }
  }
  // Binding has to come first: the next call takes the kind from the bound playlist and shows that
  // playlist in the objects. The result is not checked, because 0 also means that the blocks are
  // simply not linked.
  mfSetDesignPlaylist(view, set, id);
  mfSetDesignPlaylistFields(set, d, view, 0, 1);
  return 1;
}
