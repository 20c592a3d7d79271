// A small sample document for the round-trip test and the listing tool: a
// document with an entry of every format-table kind, a main text store of
// several paragraphs with character-format and font changes and line
// records, one page, and its container (head, body, versioned-block header).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "doc/pages.h"
#include "text/sectionfmt.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "store/body.h"
#include "store/container.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/frameattrs.h"
#include "store/pararecords.h"
#include "text/charfmt.h"
#include "text/textstore.h"
#include "doc/document.h"

namespace sampledoc {

using Bytes = std::vector<uint8_t>;

// A document with its own pool (freed with it).
struct Document {
  DOCUMENTSTR d{};
  Document() {
    d.pools[0] = vpCreatePool(0, 0, 65536, 16384, 1);
    d.bodyMajor = 8;
    d.bodyMinor = 3;
    d.bodyEncoding = 1;
  }
  ~Document() { vpFreePool(d.pools[0]); }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
};

template <typename T>
T& Append(DOCUMENTSTR* d, DOCTABLE<T>& table) {
  uint32_t bytes = static_cast<uint32_t>(table.count + 1) * sizeof(T);
  table.entries = static_cast<T*>(table.entries ? vpRealloc(table.entries, bytes) : vpAlloc(d->pools[0], bytes));
  std::memset(&table.entries[table.count], 0, sizeof(T));
  return table.entries[table.count++];
}

inline void Name(char16_t* out, const std::u16string& name) {
  std::memcpy(out, name.data(), name.size() * sizeof(char16_t));
  out[name.size()] = 0;
}

inline PARAGRAPHSTR* Paragraph(DOCUMENTSTR* d, const std::u16string& text, uint16_t paraFormat, uint16_t runFormat) {
  PARAGRAPHSTR* p = docNewParagraph(d, static_cast<uint32_t>(text.size()), 1);
  if (!p) return nullptr;
  std::memcpy(p->text, text.data(), text.size() * sizeof(char16_t));
  p->paraFormat = paraFormat;
  TEXTRUNSTR& r = p->runs[0];
  r.entry = 0;
  r.height = 240;
  r.width = static_cast<int16_t>(120 * text.size());
  r.right = 9600;
  r.format = runFormat;
  r.flags = TR_LINE_START;
  r.length = static_cast<uint16_t>(text.size());
  r.advance = 280;
  p->runCount = 1;
  return p;
}

// Fills an empty document. false when something could not be made.
inline bool Build(DOCUMENTSTR* d) {
  // Colours: the sixteen fixed ones and one of the document's own.
  static const uint32_t kRgb[17] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                    0xFFFF00, 0xFFFFFF, 0x808080, 0xC0C0C0, 0x000080, 0x008000,
                                    0x800000, 0x008080, 0x808000, 0x800080, 0x336699};
  for (uint32_t rgb : kRgb) {
    GXCOLORTAB& c = Append(d, d->colours);
    c.rgb = rgb;
    c.flags = 8;
    gxGetColorName(c.name, 30, rgb);
  }
  // Fonts: the built-in test face twice over (regular and a second entry).
  Name(Append(d, d->fonts).face, u"KV Test Fixed");
  Name(Append(d, d->fonts).face, u"KV Test Fixed");
  // Character formats: the default, a coloured one on the second font, a
  // raised one, and one that nothing uses (written free).
  CHARFMTSTR base;
  txtDefaultCharFormat(&base);
  base.size = 166;  // 10 points, whatever the settings say
  Append(d, d->charFormats) = base;
  CHARFMTSTR bold = base;
  bold.attributes = 0x0700;
  bold.color = 16;
  bold.font = 1;
  Append(d, d->charFormats) = bold;
  CHARFMTSTR raised = base;
  raised.offset = 33;
  raised.superSize = 60;
  Append(d, d->charFormats) = raised;
  CHARFMTSTR unused = base;
  unused.size = 400;
  Append(d, d->charFormats) = unused;
  // Character style.
  CHARSTYLESTR& cs = Append(d, d->charStyles);
  Name(cs.name, u"Emphasis");
  cs.baseStyle = 0;
  cs.charFormat = 1;
  // Tab lists: none, and two stops.
  TABLISTSTR& noTabs = Append(d, d->tabLists);
  noTabs.defaultDistance = 720;
  TABLISTSTR& tabs = Append(d, d->tabLists);
  tabs.count = 2;
  tabs.defaultDistance = 720;
  tabs.stops = static_cast<TABSTOPSTR*>(vpAlloc(d->pools[0], 2 * sizeof(TABSTOPSTR)));
  if (!tabs.stops) return false;
  tabs.stops[0] = {1, 0, 1440};
  tabs.stops[1] = {3, 46, 4320};
  // Bullets: none, and a bullet of the raised format in the own colour.
  BULLETSTR& none = Append(d, d->bullets);
  none.kind = 1;
  BULLETSTR& bullet = Append(d, d->bullets);
  bullet.kind = 4;
  bullet.value4 = 360;
  bullet.color = 16;
  bullet.value10 = 0x2022;
  bullet.charFormat = 2;
  // Paragraph borders: the default, and an outline with a blend shade.
  BORDERSTR border0;
  txtDefaultBorderSpec(&border0);
  Append(d, d->paraBorders) = border0;
  BORDERSTR border1 = border0;
  border1.outline = {1, 4, {17, 33, 50}};
  border1.shade = {0, 241, 30, 70, 16, 7};
  border1.shadeChoice = 1;
  Append(d, d->paraBorders) = border1;
  // Cell borders.
  CELLBORDERSTR cell0;
  docResetCellBorder(&cell0);
  Append(d, d->cellBorders) = cell0;
  CELLBORDERSTR cell1 = cell0;
  cell1.sides[0] = {2, 3, {17, 33, 50}};
  Append(d, d->cellBorders) = cell1;
  // Paragraph formats: the default and a heading with every reference.
  PARAFMTSTR pf0 = {};
  pf0.values[5] = 100;
  Append(d, d->paraFormats) = pf0;
  PARAFMTSTR pf1 = pf0;
  pf1.flags = 0x0011;
  pf1.values[0] = 240;
  pf1.style = 1;
  pf1.charFormat = 1;
  pf1.tabList = 1;
  pf1.bullet = 1;
  pf1.border = 1;
  Append(d, d->paraFormats) = pf1;
  // Paragraph styles.
  PARASTYLESTR& normal = Append(d, d->paraStyles);
  Name(normal.name, u"Normal");
  PARASTYLESTR& heading = Append(d, d->paraStyles);
  Name(heading.name, u"Heading");
  heading.nextStyle = 0;
  heading.paraFormat = 1;
  heading.paraMask = 0x1 | 0x80 | 0x100 | 0x200 | 0x1000;
  // Page format and section formats.
  PAGEFMTSTR& page = Append(d, d->pageFormats);
  page.measures[0] = 0;
  page.measures[1] = 0;
  page.measures[2] = 11520;
  page.measures[3] = 11520;
  page.values[0] = 1;
  page.values[1] = 2;
  page.flags = 1;
  page.layoutPage = -1;
  SECTIONFMTSTR section;
  rulerDefaultSectionFmt(&section);
  Append(d, d->sectionFormats) = section;

  // The main text: a heading, a paragraph with format and font changes,
  // and the end paragraph.
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[0], sizeof(TEXTSTORESTR)));
  if (!store) return false;
  std::memset(store, 0, sizeof *store);
  const RECT area = {0, 0, 9600, 11520};
  if (!txtInitStore(d, store, TS_KIND_MAIN, &area, 1, d, 0)) return false;
  d->mainText = store;
  docFreeParagraphChain(d, store->first);
  const char16_t fmt1[] = {TC_FORMAT, 0, 2, 0, TC_FORMAT};
  const char16_t fmtDefault[] = {TC_FORMAT, 0, TC_DEFAULT_VALUE, 0, TC_FORMAT};
  const char16_t font1[] = {TC_FORMAT, 1, 1, 0, TC_FORMAT};
  std::u16string body = u"Disc ";
  body.append(fmt1, 5);
  body += u"two";
  body.append(fmtDefault, 5);
  body += u" and\tthe ";
  body.append(font1, 5);
  body += u"second face";
  PARAGRAPHSTR* p1 = Paragraph(d, u"Summer Mix", 1, 1);
  PARAGRAPHSTR* p2 = Paragraph(d, body, 0, 0);
  PARAGRAPHSTR* p3 = Paragraph(d, u"Track list", 1, 1);
  PARAGRAPHSTR* p4 = Paragraph(d, u"", 0, 0);
  if (!p1 || !p2 || !p3 || !p4) return false;
  PARAGRAPHSTR* chain[4] = {p1, p2, p3, p4};
  for (int i = 0; i < 4; ++i) {
    chain[i]->sequence = static_cast<uint16_t>(i);
    chain[i]->previous = i ? chain[i - 1] : nullptr;
    chain[i]->next = i < 3 ? chain[i + 1] : nullptr;
  }
  store->first = p1;
  txtSetEntryParagraph(&store->layout[0], p1);
  store->layout[0].width = 9600;
  // One page for the one layout entry.
  d->pages = static_cast<PAGESTR*>(vpAlloc(d->pools[0], sizeof(PAGESTR)));
  if (!d->pages) return false;
  std::memset(d->pages, 0, sizeof(PAGESTR));
  d->pageCount = 1;

  Name(d->path, u"/home/user/Labels/summer.kvd");
  d->gridStepX = 300 << 16;
  d->gridStepY = 300 << 16;
  d->viewFlags = 3;
  d->gridDistance = 5;
  d->frameWords[7] = 1;
  // The default frame attributes in the form a read gives them: a solid
  // shade is kept as its first colour at full strength.
  auto* attrs = static_cast<FRAMEATTRSTR*>(vpAlloc(d->pools[0], sizeof(FRAMEATTRSTR)));
  if (!attrs) return false;
  winInitFrameSpec(attrs);
  if (!docConvertShade(d, &attrs->shade1)) return false;
  d->frameAttributes = attrs;
  return true;
}

// Writes the document into an open stream as a container of kind 18: the
// body at 368 and the header of the versioned data block (version 4) behind
// it.
inline bool WriteContainerTo(DOCUMENTSTR* d, GXFILE f) {
  DOCDIRENTRYSTR dir[2] = {};
  bool ok = gxFVBCreate(f, DOC_BODY_FVB_ID, 4) && gxSeek(f, DOC_FIRST_SECTION, SEEK_SET) == 0;
  if (ok) {
    dir[0].type = DOCSEC_BODY;
    dir[0].offset = DOC_FIRST_SECTION;
    ok = docWriteBody(d, f, 0) != 0;
    dir[0].length = static_cast<uint16_t>(gxTell(f) - DOC_FIRST_SECTION);
  }
  if (ok) {
    dir[1].type = DOCSEC_FVB_HEADER;
    dir[1].offset = static_cast<uint32_t>(gxTell(f));
    ok = gxFVBWriteHeader(f, DOC_BODY_FVB_ID) > 0;
  }
  ok = ok && docWriteFileHeader(f, DOC_KIND_DOCUMENT, DOC_CURRENT_MAJOR, DOC_CURRENT_MINOR, 1, dir, 2);
  if (ok) docClearUsedMarks(d);
  gxFVBCloseHeaders(f, DOC_BODY_FVB_ID);
  return ok;
}

// The container's bytes (see WriteContainerTo). Empty on failure.
inline Bytes WriteContainer(DOCUMENTSTR* d) {
  GXFILE mem = gxOpen(nullptr, "wm");
  if (!mem) return {};
  Bytes out;
  if (WriteContainerTo(d, mem)) {
    gxSeek(mem, 0, SEEK_END);
    int32_t len = gxTell(mem);
    gxSeek(mem, 0, SEEK_SET);
    out.resize(static_cast<size_t>(len));
    if (gxRead(out.data(), 1, static_cast<uint32_t>(len), mem) != len) out.clear();
  }
  gxClose(mem);
  return out;
}

// Reads a container written by WriteContainer into an empty document.
inline bool ReadContainer(DOCUMENTSTR* d, const Bytes& bytes) {
  GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!s) return false;
  DOCDIRENTRYSTR* dir = nullptr;
  DOCVERSIONSTR vh = {};
  bool ok = docReadFileHeader(s, &dir, &vh, 0) != 0;
  uint32_t bodyAt = 0;
  bool haveBody = false;
  for (uint32_t i = 0; ok && i < vh.count; ++i) {
    if (dir[i].type == DOCSEC_FVB_HEADER) {
      ok = gxSeek(s, dir[i].offset, SEEK_SET) == 0 && gxFVBReadHeader(s, DOC_BODY_FVB_ID, 4);
    } else if (dir[i].type == DOCSEC_BODY && !haveBody) {
      bodyAt = dir[i].offset;
      haveBody = true;
    }
  }
  ok = ok && haveBody && gxSeek(s, bodyAt, SEEK_SET) == 0 && docReadBody(d, s, u"", 0, 1, 0);
  vmFree(dir);
  gxFVBCloseHeaders(s, DOC_BODY_FVB_ID);
  gxClose(s);
  return ok;
}

}  // namespace sampledoc
