// The document reader: the sections of a document file in directory order,
// then the repairs that older versions need. A stand-alone stock file opens
// as a new untitled document on its stock.
#include <cstdio>
#include <cstring>
#include <vector>

#include "canvas/objects.h"
#include "data/merge.h"
#include "data/mergecmds.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "layout/doclayout.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/body.h"
#include "store/container.h"
#include "store/docui.h"
#include "store/embedrecords.h"
#include "edit/playlistshow.h"
#include "text/layout.h"
#include "windows/docdesigns.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/layoutsetup.h"
#include "windows/winmsg.h"

namespace {

// "Invalid or missing merge file, use Attach Merge File."
constexpr uint32_t kInvalidMergeFile = 2233;

bool ReadU16(GXFILE s, uint32_t* v) {
  uint8_t b[2];
  if (!docReadBytes(s, b, 2)) return false;
  *v = gxle::Get16(b);
  return true;
}

// Section 18: u16 n, then n units (bytes in 8-bit files). Counts of 0 and
// from 2,048 on are passed over.
bool ReadName(GXFILE s, int32_t utf16, std::u16string* name) {
  uint32_t n;
  if (!ReadU16(s, &n)) return false;
  if (n == 0 || n >= DOC_NAME_UNITS) return true;
  const int64_t left = docBytesLeft(s);
  const uint32_t bytes = utf16 ? 2 * n : n;
  if (left < 0 || bytes > left) {
    docErrorBox(DOC_MSG_READ_ERROR);
    return false;
  }
  std::vector<uint8_t> raw(bytes);
  if (!docReadBytes(s, raw.data(), bytes)) return false;
  name->clear();
  for (uint32_t i = 0; i < n; ++i) {
    const char16_t c = utf16 ? gxle::Get16(raw.data() + 2 * i) : raw[i];
    if (!c) break;
    name->push_back(c);
  }
  return true;
}

// Moves every object of layout n on page `from` behind the objects of page
// `to`, keeping their order.
void MoveLayoutObjects(DOCUMENTSTR* d, int32_t n, int32_t from, int32_t to) {
  OBJECTSTR* tail = d->pages[to].firstObject;
  while (tail && tail->next) tail = tail->next;
  for (OBJECTSTR* o = d->pages[from].firstObject; o;) {
    OBJECTSTR* next = o->next;
    if (o->layout == n) {
      objUnlinkFromPage(d, o);
      if (objLinkToPage(d, o, tail, to, 0)) tail = o;
    }
    o = next;
  }
}

}  // namespace

int32_t docUpgradeToTwoSides(LAYOUTSETSTR* set) {
  if (!set || !set->document) return 0;
  DOCUMENTSTR* d = set->document;
  for (int32_t n = 0; n < set->layoutCount; ++n) {
    LAYOUTSLOTSTR& slot = set->layouts[n];
    if (slot.sheet[0].sides > 1) {
      for (uint32_t i = 0; i < slot.sheet[0].items && slot.blockDefs; ++i)
        for (LABELPARTSTR& g : slot.blockDefs[i].geometry) g.flags |= 0x70;
      continue;
    }
    int32_t j = 0;
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      const BLOCKSTR* block = mfBlock(set, n, b);
      if (block && block->designCount > j) j = block->designCount;
    }
    if (d->pageCount < 2 * j && !mfAddPages(d, 2 * j - d->pageCount)) return 0;
    for (int32_t k = j - 1; k >= 1; --k) MoveLayoutObjects(d, n, k, 2 * k);
    slot.sheet[0].sides = 2;
    slot.sheet[1].sides = 2;
  }
  return 1;
}

int32_t docLoadFile(DOCLOADSTR* q) {
  if (!q || !q->document || !q->path) return 0;
  DOCUMENTSTR* d = q->document;
  GXFILE s = gxOpen(q->path, "rb");
  if (!s) return 0;
  DOCDIRENTRYSTR* dir = nullptr;
  DOCVERSIONSTR vh{};
  if (!docReadFileHeader(s, &dir, &vh, q->quiet || q->layoutsOnly)) {
    gxClose(s);
    return 0;
  }
  d->pageHook = nullptr;
  // Pictures kept in the file are pointed at it while the sections are read.
  if (d->path != q->path) gxCopyString(d->path, q->path, 261);
  q->noBody = 1;
  q->stockCount = 0;
  const int64_t size = docBytesLeft(s) + gxTell64(s);
  std::u16string name;
  bool ok = true;
  LAYOUTSETSTR* set = d->layoutSet;
  for (uint32_t i = 0; ok && i < vh.count; ++i) {
    const DOCDIRENTRYSTR& e = dir[i];
    if (e.type == DOCSEC_STOCK) {
      // Each layout's stock record is read from the file when the layout
      // is built; more stock sections than layout slots is a damaged file.
      ok = q->stockCount < LAYOUTSET_MAX_LAYOUTS;
      if (ok) q->stockOffsets[q->stockCount++] = e.offset;
      else docErrorBox(DOC_MSG_READ_ERROR);
      continue;
    }
    if (e.type != DOCSEC_BODY && e.type != DOCSEC_LAYOUTS && e.type != DOCSEC_NAME &&
        e.type != DOCSEC_EMBEDDED_STOCKS && e.type != DOCSEC_FVB_HEADER)
      continue;
    if (e.offset > size || gxSeek(s, e.offset, SEEK_SET) != 0) {
      docErrorBox(DOC_MSG_READ_ERROR);
      ok = false;
      break;
    }
    switch (e.type) {
      case DOCSEC_BODY:
        q->noBody = 0;
        if (q->layoutsOnly) {
          DOCBODYHDRSTR head{};
          ok = docReadBodyHeader(s, &head) != 0;
          if (ok) docSetBodyVersion(head.major, head.minor);
        } else {
          ok = docReadBody(d, s, q->path, 0, q->closeAfterLoad, q->quiet) != 0;
          // The body names the path the document had when it was saved;
          // the document is where it was read from.
          gxCopyString(d->storedPath, d->path, 261);
          gxCopyString(d->path, q->path, 261);
        }
        break;
      case DOCSEC_LAYOUTS: {
        uint32_t count = 1;
        if (docLoadedVersionTest(3, 186, 1) && !ReadU16(s, &count)) {
          ok = false;
          break;
        }
        if (count > LAYOUTSET_MAX_LAYOUTS) {
          docErrorBox(DOC_MSG_READ_ERROR);
          ok = false;
          break;
        }
        for (uint32_t k = 0; ok && k < count; ++k) {
          const uint32_t offset = k < static_cast<uint32_t>(q->stockCount) ? q->stockOffsets[k] : 0;
          LAYOUTSETSTR* built = docReadLayoutRecord(q->layoutsOnly ? nullptr : q->parent,
                                                    q->layoutsOnly ? nullptr : q->window, set,
                                                    static_cast<int32_t>(k), d, q->view, s, q->path, offset,
                                                    vh.encoding);
          ok = built != nullptr;
          if (ok) {
            set = built;
            set->layoutCount = static_cast<int32_t>(k + 1);
          }
        }
        break;
      }
      case DOCSEC_NAME: ok = ReadName(s, vh.encoding, &name); break;
      case DOCSEC_EMBEDDED_STOCKS:
        if (!q->layoutsOnly && set) ok = docReadEmbeddedStocks(s, set) != 0;
        break;
      case DOCSEC_FVB_HEADER: gxFVBReadHeader(s, DOC_BODY_FVB_ID, 4); break;
      default: break;
    }
  }
  gxFVBCloseHeaders(s, DOC_BODY_FVB_ID);
  vmFree(dir);
  // A file with neither layouts, nor a stock, nor designs (its directory
  // damaged, say) would open as a document without labels: refused.
  if (ok && !set && q->stockCount == 0 && q->noBody) {
    std::fprintf(stderr, "store: %s holds no layouts, no stock and no designs: it is not opened\n",
                 kvos::ToUtf8(q->path).c_str());
    if (!q->quiet) docErrorBox(DOC_MSG_READ_ERROR);
    ok = false;
  }
  if (!ok) {
    gxClose(s);
    return 0;
  }
  if (set && !name.empty()) {
    GXCHAR* copy = mfDupText(d, name.c_str());
    if (copy) {
      vmFree(set->name);
      set->name = copy;
    }
  }
  int32_t major = 0, minor = 0;
  docGetLoadedVersion(&major, &minor);
  if (set) {
    // The rows were read before the body's playlists: a row bound to a
    // playlist the document does not have is unbound.
    if (!q->layoutsOnly && !q->noBody) mfCheckRowPlaylists(d, set);
    if (!q->layoutsOnly && major < 8) docUpgradeToTwoSides(set);
    if (!q->layoutsOnly) winOpenNamedDesigns(d, q->path);
    docRemapFieldLinks(set, -1, d);
    docResolveRowChoices(set, -1, d);
    // Every block's zoom is worked out again for the view.
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < stkBlockCount(set, n); ++b)
        if (BLOCKSTR* block = mfBlock(set, n, b)) block->zoom = -1;
  }
  // The file stays open: stock records and row pictures are read from it
  // on demand.
  if (q->closeAfterLoad) {
    gxClose(s);
  } else {
    if (d->stream) gxClose(d->stream);
    d->stream = s;
  }
  // The labels show their designs: rows that are out of date with them
  // are generated before the document is shown or printed.
  if (set && !q->layoutsOnly && !q->noBody) winGenerateLoadedRows(d, q->view);
  return 1;
}

void winPlacePageObjects(DOCUMENTSTR* d, VIEWSTR* view) { layLayOutDocument(d, view, LAY_OPEN); }

int32_t docOpenFile(DOCLOADSTR* q) {
  if (!q || !q->document || !q->path || !q->path[0]) return 0;
  uint32_t offset = 0;
  q->stockName[0] = 0;
  q->isStockFile = docProbeStockFile(q->path, &offset, q->stockName) ? 1 : 0;
  if (q->isStockFile) {
    // A new untitled document on that stock.
    DOCUMENTSTR* d = q->document;
    if (!stkFormatPathRef(q->stockReference, 262, q->path)) return 0;
    LAYOUTSETSTR* set = winSetupLayoutSet(q->parent, q->window, d, q->view, q->stockReference, -1, 0, 1, nullptr,
                                          nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, offset, q->path,
                                          q->stockName, 0, d->layoutSet, 0, 0);
    if (!set) return 0;
    q->stockOffsets[0] = offset;
    q->stockCount = 1;
    q->noBody = 1;
    d->path[0] = 0;
    d->state &= static_cast<uint16_t>(~DOCS_BUSY);
    return 1;
  }
  if (!docLoadFile(q)) return 0;
  // A document with a merge source shows the source's field list. With a
  // view the source is looked for now (where it was named, beside the
  // document, or where the user says) and its list read; a source that is
  // nowhere leaves the field names. A load that asks nothing (a
  // catalogue's template) drops the default list its window began with:
  // the source's own is read when it is needed.
  DOCUMENTSTR* opened = q->document;
  if (!q->layoutsOnly && !q->noBody && opened->mergeSourceName && opened->mergeSourceName[0] &&
      opened->mergeDriver != 0) {
    if (q->view && !q->quiet) {
      if (mrgReattachSource(q->view)) {
        if (!mrgLoadPreviewRecord(opened, q->view) && !q->view->currentObject && opened->mergeSourceName[0] != u'*')
          winMessageBox(mnhWndFrame, kInvalidMergeFile, WIN_PRODUCT_NAME_ID, MB_OK);
      } else if (opened->sourceMissing) {
        if (opened->fieldCount <= 0) mrgSetDefaultFieldList(opened);
      }
    } else {
      mrgFreeFieldList(opened);
    }
  }
  // A document with a playlist opens showing what was saved: its values
  // when objects keep their code form beside them, else the codes, so that
  // Display Playlist Data shows the values at the first go.
  if (!q->layoutsOnly && !q->noBody && opened->playlistCount > 0)
    opened->showPlaylistValues = plDocumentKeepsCodeForms(opened) ? 1 : 0;
  // A document that holds date or time fields shows the time it is opened
  // at in them, not the time they were inserted.
  if (!q->layoutsOnly && !q->noBody && (q->document->flags & DOCF_FIELDS_400))
    q->document->fieldMarks |= DOCM_DATE_TIME | DOCM_CURRENT_TIME;
  // An opened document shows its objects laid out by this program.
  if (q->finish && !q->layoutsOnly && !q->noBody) layLayOutDocument(q->document, q->view, LAY_OPEN);
  // Temporary files that a killed save of this document left beside it.
  winRemoveStaleSaveFiles(q->path);
  if (q->finish && q->closeAfterLoad) {
    q->document->path[0] = 0;
    q->document->untitledNumber = 0;
  }
  return 1;
}
