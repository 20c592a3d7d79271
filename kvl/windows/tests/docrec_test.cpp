// Document pools, clearing and freeing a document, and views with their
// lists. The leak checker of the sanitizer build sees any pool, stream,
// context or view left behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docrec.h"

namespace {

// A zero-filled document record from the global pool, freed at the end.
struct DocRecord {
  DOCUMENTSTR* d = static_cast<DOCUMENTSTR*>(vmAlloc(sizeof(DOCUMENTSTR), 1));
  ~DocRecord() {
    if (d) winFreeDocument(d);
  }
};

std::vector<VIEWSTR*> GlobalViews() {
  std::vector<VIEWSTR*> out;
  for (VIEWSTR* v = winFirstView(); v; v = v->next) out.push_back(v);
  return out;
}

TEST(DocPools, ThreePoolsServeAndAreFreedWithTheDocument) {
  DocRecord rec;
  ASSERT_TRUE(rec.d);
  ASSERT_EQ(winCreateDocPools(rec.d), 1);
  GXPOOL* format = winFormatPool(rec.d);
  GXPOOL* main = winMainPool(rec.d);
  GXPOOL* small = winSmallPool(rec.d);
  ASSERT_TRUE(format && main && small);
  EXPECT_NE(format, main);
  EXPECT_NE(main, small);
  EXPECT_NE(format, small);
  // Small and large blocks from each pool, left for the pools to free.
  for (GXPOOL* pool : {format, main, small}) {
    ASSERT_TRUE(vpAlloc(pool, 100));
    ASSERT_TRUE(vpAlloc(pool, 5000));
  }
  // A block larger than the main pool's segment.
  ASSERT_TRUE(vpAlloc(main, 40000));
  winClearDocument(rec.d);
  for (GXPOOL* pool : rec.d->pools) EXPECT_EQ(pool, nullptr);
}

TEST(DocPools, NoDocumentNoPools) { EXPECT_EQ(winCreateDocPools(nullptr), 0); }

TEST(DocClear, KeepsFirstViewAndPathAndReleasesWhatTheRecordOwns) {
  DocRecord rec;
  DOCUMENTSTR* d = rec.d;
  ASSERT_EQ(winCreateDocPools(d), 1);
  VIEWSTR* view = winNewView(HWND(), d);
  ASSERT_TRUE(view);
  std::memcpy(d->path, u"/tmp/x.kvd", sizeof(u"/tmp/x.kvd"));
  // An open file, an own measuring context and merge field names: none of
  // them pool memory.
  std::string file = kvtest::NewTempDir() + "/open.bin";
  ASSERT_TRUE(kvtest::WriteFile(file, "data"));
  d->stream = gxOpen(kvos::ToUtf16(file).c_str(), "rb");
  ASSERT_TRUE(d->stream);
  d->infoContext = gxCreateIC(nullptr);
  ASSERT_TRUE(d->infoContext);
  d->state = DOCS_OWN_IC | DOCS_BUSY;
  for (const char16_t* name : {u"Title", u"Artist"}) {
    ASSERT_TRUE(gxAddStringToList(name, nullptr, &d->fieldNames, &d->fieldCount));
  }
  d->modified = 1;
  d->untitledNumber = 4;
  d->flags = DOCF_NEW_WINDOW;
  d->gridStepX = 300 << 16;

  winClearDocument(d);
  EXPECT_EQ(d->firstView, view);
  EXPECT_EQ(std::u16string(d->path), u"/tmp/x.kvd");
  EXPECT_EQ(d->stream, nullptr);
  EXPECT_EQ(d->infoContext, nullptr);
  EXPECT_EQ(d->state, 0);
  EXPECT_EQ(d->fieldNames, nullptr);
  EXPECT_EQ(d->fieldCount, 0);
  // Everything else is zero.
  DOCUMENTSTR expect;
  std::memset(static_cast<void*>(&expect), 0, sizeof expect);
  expect.firstView = view;
  std::memcpy(expect.path, d->path, sizeof expect.path);
  EXPECT_EQ(std::memcmp(&expect, d, sizeof expect), 0);
  winFreeView(view);
}

TEST(DocClear, ProgramWideContextIsNotDeleted) {
  HDC shared = gxCreateIC(nullptr);
  ASSERT_TRUE(shared);
  {
    DocRecord rec;
    rec.d->infoContext = shared;  // not the document's own
    winClearDocument(rec.d);
    EXPECT_EQ(rec.d->infoContext, nullptr);
  }
  EXPECT_EQ(gxGetDeviceCaps(shared, GX_LOGPIXELSX), GX_MEASURE_DPI);
  gxDeleteDC(shared);
}

TEST(DocFree, NullIsRefused) { EXPECT_EQ(winFreeDocument(nullptr), 0); }

TEST(Views, NewViewStartsFromTheProgramValuesAndLeadsBothLists) {
  DocRecord a;
  DocRecord b;
  winSetViewFlags(VIEWF_HRULER | VIEWF_VRULER);
  VIEWSTR* va = winNewView(HWND(), a.d);
  VIEWSTR* vb = winNewView(HWND(), b.d);
  ASSERT_TRUE(va && vb);
  winSetViewFlags(0);
  EXPECT_EQ(va->document, a.d);
  EXPECT_EQ(va->zoom, 1200);
  EXPECT_EQ(va->caretAllowed, 1);
  EXPECT_EQ(va->optionFlags, VIEWF_HRULER | VIEWF_VRULER);
  EXPECT_EQ(va->toolMode, 0);
  EXPECT_EQ(a.d->firstView, va);
  EXPECT_EQ(b.d->firstView, vb);
  EXPECT_EQ(GlobalViews(), (std::vector<VIEWSTR*>{vb, va}));
  winFreeView(va);
  winFreeView(vb);
  EXPECT_TRUE(GlobalViews().empty());
}

TEST(Views, NoDocumentNoView) { EXPECT_EQ(winNewView(HWND(), nullptr), nullptr); }

// Freeing unlinks the view from the program-wide list wherever it stands
// and empties its document's view list.
TEST(Views, FreeUnlinksFromAnyPlace) {
  struct Case {
    const char* name;
    int freed;  // index in creation order
  } cases[] = {{"last made (head)", 2}, {"middle", 1}, {"first made (tail)", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocRecord docs[3];
    VIEWSTR* views[3];
    for (int i = 0; i < 3; ++i) {
      views[i] = winNewView(HWND(), docs[i].d);
      ASSERT_TRUE(views[i]);
    }
    EXPECT_EQ(winFreeView(views[c.freed]), 1);
    EXPECT_EQ(docs[c.freed].d->firstView, nullptr);
    std::vector<VIEWSTR*> expect;
    for (int i = 2; i >= 0; --i) {
      if (i != c.freed) expect.push_back(views[i]);
    }
    EXPECT_EQ(GlobalViews(), expect);
    for (int i = 0; i < 3; ++i) {
      if (i != c.freed) winFreeView(views[i]);
    }
    EXPECT_TRUE(GlobalViews().empty());
  }
}

// A view with a window gives the context it holds back to its window; a
// view without a held context releases nothing and is still unlinked.
TEST(Views, FreeReleasesAHeldContextOnlyWithAWindow) {
  DocRecord rec;
  VIEWSTR* held = winNewView(HWND(7), rec.d);
  ASSERT_TRUE(held);
  HDC windowDC = gxGetDC(HWND(7));
  ASSERT_TRUE(windowDC);
  EXPECT_EQ(gxGetDeviceCaps(windowDC, GX_LOGPIXELSX), GX_SCREEN_DPI);
  held->dc = windowDC;
  held->dcHolds = 1;
  EXPECT_EQ(winFreeView(held), 1);
  EXPECT_EQ(gxGetDeviceCaps(windowDC, GX_LOGPIXELSX), 0);  // released
  EXPECT_EQ(gxReleaseDC(HWND(7), windowDC), 0);           // and only once

  // A context that is not its window's is released, not deleted: it stays.
  HDC ic = gxCreateIC(nullptr);
  VIEWSTR* other = winNewView(HWND(7), rec.d);
  ASSERT_TRUE(other);
  other->dc = ic;
  other->dcHolds = 1;
  EXPECT_EQ(winFreeView(other), 1);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_LOGPIXELSX), GX_MEASURE_DPI);
  EXPECT_TRUE(gxDeleteDC(ic));

  VIEWSTR* bare = winNewView(HWND(7), rec.d);
  ASSERT_TRUE(bare);
  EXPECT_EQ(winFreeView(bare), 1);
  EXPECT_TRUE(GlobalViews().empty());

  // Without a window a context is not the view's to release.
  HDC dc = gxCreateIC(nullptr);
  VIEWSTR* windowless = winNewView(HWND(), rec.d);
  ASSERT_TRUE(windowless);
  windowless->dc = dc;
  winFreeView(windowless);
  EXPECT_EQ(gxGetDeviceCaps(dc, GX_LOGPIXELSX), GX_MEASURE_DPI);
  gxDeleteDC(dc);
}

TEST(Views, LoadedHookAnswersOne) { EXPECT_EQ(winOnDocumentLoaded(nullptr, nullptr), 1); }

}  // namespace
