// OLE objects on a page: the stored picture painted inside the box, the
// extent kept in line with the box, the box following a changed extent,
// the container of a document, verbs and creation without a server, and
// the properties dialog's arithmetic and placement check.
#include "canvas/oleobjects.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "canvas/oledlg.h"
#include "canvas/paint.h"
#include "doc/fmttables.h"
#include "doc/textstore.h"
#include "doc/objtypes.h"
#include "gxwin/gxres.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "kvole.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// Colours as a context reads them (0x00BBGGRR).
constexpr COLORREF kRedPixel = 0x0000FF, kBluePixel = 0xFF0000;

// A 4 x 2 picture: red on the left half, blue on the right; 2 x 1 inches.
std::string SketchBytes() {
  kvtest::OleForm f;
  f.native = "the server's own data";
  f.width = 5080;
  f.height = 2540;
  f.presentation = kvtest::MakeDib(4, 2, [](uint32_t x, uint32_t) { return x < 2 ? 0xFF0000u : 0x0000FFu; });
  return kvtest::MakeOleObject(f);
}

struct OleBoard : Page {
  OleBoard() : Page("pages 4800 2400 0\npara : \n", 4800, 2400) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    view.currentPage = 0;
    objCreateOleDocument(d);
  }
  ~OleBoard() {
    gxScriptClear();
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next)
      if (o->type == OBJ_OLE) objOleRelease(d, o);
    gxOleDocDestroy(d->oleContainer);
    d->oleContainer = nullptr;
  }
  OLEOBJSTR* Ole(int32_t x, int32_t y, int32_t w, int32_t h, const std::string& bytes = SketchBytes()) {
    OLEOBJSTR* o = Add<OLEOBJSTR>(OBJ_OLE, x, y, w, h);
    GXOLEOBJECT* bare = gxOleObjCreate(bytes.data(), static_cast<uint32_t>(bytes.size()));
    GXOLEOBJECT* data = gxOleObjClone(nullptr, bare, d->oleContainer);
    gxOleObjDestroy(bare);
    objOleAttach(&view, o, data, 0);
    o->width = w;  // the box as placed
    o->height = h;
    o->contentWidth = w - o->marginLeft - o->marginRight;
    o->contentHeight = h - o->marginTop - o->marginBottom;
    return o;
  }
};

TEST(OleObjects, ExtentsCrossInHundredthsOfAMillimetre) {
  struct Case {
    int32_t design, himetric;
  } cases[] = {{1200, 2540}, {2400, 5080}, {0, 0}, {-1200, -2540}};
  for (const Case& c : cases) {
    EXPECT_EQ(objOleToHimetric(c.design), c.himetric) << c.design;
    EXPECT_EQ(objOleFromHimetric(c.himetric), c.design) << c.himetric;
  }
  EXPECT_EQ(objOleFromHimetric(2539), 1199);  // truncated
  EXPECT_EQ(objOleToHimetric(1), 2);
}

TEST(OleObjects, TheStoredPictureIsPaintedInsideTheBox) {
  OleBoard b;
  OLEOBJSTR* o = b.Ole(1200, 600, 2400, 1200);
  EXPECT_EQ(o->nativeWidth, 2400);
  EXPECT_EQ(o->nativeHeight, 1200);
  ASSERT_EQ(b.Paint(), 0);
  EXPECT_EQ(b.At(1500, 1200), kRedPixel);
  EXPECT_EQ(b.At(3300, 1200), kBluePixel);
  EXPECT_EQ(b.At(600, 1200), painttest::kWhite);  // outside the box
  // Pictures dropped from a print job take the object's picture along.
  b.d->viewFlags |= 0x0020;
  HDC dc = gxGetDIBDC(4800, 2400);
  gxSetDCLogPixels(dc, 1200, 1200);
  EXPECT_EQ(objDrawOle(b.d, &b.view, o, dc, 2), 0);
  EXPECT_NE(gxGetPixel(dc, 1500, 1200), kRedPixel);
  gxDeleteDC(dc);
}

TEST(OleObjects, ANewBoxGivesTheObjectItsExtentUnlessNoRoomIsLeft) {
  OleBoard b;
  OLEOBJSTR* o = b.Ole(0, 0, 2400, 1200);
  o->marginLeft = o->marginRight = 100;
  o->width = 2400 + 200 + 1000;
  ASSERT_EQ(objOleSyncExtent(b.d, o), 1);
  EXPECT_EQ(o->contentWidth, 3400);
  EXPECT_EQ(o->nativeWidth, 3400);
  SIZE s{};
  ASSERT_EQ(gxOleObjGetExtent(static_cast<GXOLEOBJECT*>(o->oleObject), &s), 1);
  EXPECT_EQ(s.cx, objOleToHimetric(3400));
  // Margins that leave no room keep the last size and tell the object nothing.
  o->width = 150;
  EXPECT_EQ(objOleSyncExtent(b.d, o), 0);
  EXPECT_EQ(o->contentWidth, 3400);
  // The same box again changes nothing.
  o->width = 3600;
  EXPECT_EQ(objOleSyncExtent(b.d, o), 0);
}

TEST(OleObjects, TheBoxFollowsAChangedExtentAsItsFlagsSay) {
  struct Case {
    uint32_t flags;
    int32_t width, height;  // of the box after the extent doubled
  } cases[] = {
      {0x2000, 4800, 2400},  // placed at its own size: scales with it
      {0x8000, 2400, 1200},  // keeps the width, the height follows the aspect
      {0, 2400, 1200},       // neither: the box stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    OleBoard b;
    OLEOBJSTR* o = b.Ole(0, 0, 2400, 1200);
    o->flags |= c.flags;
    const SIZE doubled{objOleToHimetric(4800), objOleToHimetric(2400)};
    gxOleObjSetExtent(static_cast<GXOLEOBJECT*>(o->oleObject), &doubled);
    objOleExtentChanged(b.d, &b.view, o);
    EXPECT_EQ(o->width, c.width);
    EXPECT_EQ(o->height, c.height);
    EXPECT_EQ(o->nativeWidth, 4800);
  }
}

// A box that follows the extent loses its inverted selection marks while
// they still surround the old box; a box that stays keeps them.
TEST(OleObjects, MarksOfAChangingBoxAreErasedFirst) {
  struct Case {
    uint32_t flags;
    bool marksLeft;
  } cases[] = {{0x2000, false}, {0x8000, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    OleBoard b;
    HDC viewDC = gxGetDIBDC(4800, 2400);
    gxSetDCLogPixels(viewDC, 1200, 1200);
    b.view.dc = viewDC;
    b.view.toolMode = 5;
    b.view.selectionShown = 1;
    b.view.selectedCount = 1;
    OLEOBJSTR* o = b.Ole(1200, 600, 2400, 1200);
    o->flags |= c.flags;
    o->state |= OS_SELECTED;
    viewDrawObjectSelectionMarks(&b.view, o, 1);
    const auto inked = [&] {
      for (int32_t y = 0; y < 2400; y += 4)
        for (int32_t x = 0; x < 4800; x += 4)
          if (gxGetPixel(viewDC, x, y) != painttest::kWhite) return true;
      return false;
    };
    ASSERT_TRUE(inked());
    const SIZE doubled{objOleToHimetric(4800), objOleToHimetric(2400)};
    gxOleObjSetExtent(static_cast<GXOLEOBJECT*>(o->oleObject), &doubled);
    objOleExtentChanged(b.d, &b.view, o);
    EXPECT_EQ(inked(), c.marksLeft);
    b.view.dc = nullptr;
    gxDeleteDC(viewDC);
  }
}

// A click (no width or no height) reaches to the page's layout area and
// asks for the object's own size; a drag keeps its box, put in order.
TEST(OleObjects, TheDraggedBoxOrAClickToThePageArea) {
  OleBoard b;
  int32_t area[4];
  ASSERT_EQ(objOlePageArea(b.d, 0, area), 1);
  ASSERT_GT(area[2], 600);
  ASSERT_GT(area[3], 300);
  struct Case {
    int32_t drag[4];
    int32_t page;
    int32_t box[4];
    int32_t nativeSize;
  } cases[] = {
      {{100, 200, 700, 500}, 0, {100, 200, 700, 500}, 0},
      {{700, 500, 100, 200}, 0, {100, 200, 700, 500}, 0},  // dragged up and left
      {{300, 200, 300, 200}, 0, {300, 200, area[2], area[3]}, 1},
      {{300, 200, 300, 900}, 0, {300, 200, area[2], area[3]}, 1},  // no width
      {{300, 200, 900, 200}, 0, {300, 200, area[2], area[3]}, 1},  // no height
      {{300, 200, 300, 200}, 7, {300, 200, 300, 300}, 1},          // a page not laid out
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.drag[0]) + "," + std::to_string(c.drag[1]) + " page " + std::to_string(c.page));
    int32_t box[4] = {-1, -1, -1, -1};
    EXPECT_EQ(objOleDragBox(b.d, c.drag, c.page, box), c.nativeSize);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.box[i]) << i;
  }
  // The area is the page's own size, whoever asks.
  const LAYOUTENTRYSTR& e = b.d->mainText->layout[0];
  EXPECT_EQ(area[0], 0);
  EXPECT_EQ(area[1], 0);
  EXPECT_EQ(area[2], e.right - e.left);
  EXPECT_EQ(area[3], e.bottom - e.top);
  EXPECT_EQ(objOlePageArea(b.d, -1, area), 0);
  EXPECT_EQ(area[2], 300);
}

// Convert works on the current object alone: with more than one object
// selected it asks the window library nothing.
// A pasted object's record: at (1200, 1200) inside margins of 120, on no
// page, at the object's own extent (2 x 1 inches) with the flags that say
// so, in the view's design cell, and bound to the object both ways.
TEST(OleObjects, APastedObjectGetsARecordOfItsOwnExtent) {
  OleBoard b;
  b.view.design = 2;
  b.view.block = 1;
  b.view.layout = 3;
  const std::string bytes = SketchBytes();
  GXOLEOBJECT* object = gxOleObjCreate(bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(object, nullptr);
  OLEOBJSTR* o = objOleToClipboardRecord(b.d, &b.view, object);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->type, OBJ_OLE);
  EXPECT_EQ(o->page, -1);
  EXPECT_EQ(o->x, 1200 - 120);
  EXPECT_EQ(o->y, 1200 - 120);
  EXPECT_EQ(o->contentWidth, 2400);
  EXPECT_EQ(o->contentHeight, 1200);
  EXPECT_EQ(o->width, 2400 + 240);
  EXPECT_EQ(o->height, 1200 + 240);
  EXPECT_EQ(o->flags & 0xA000, 0xA000u);
  EXPECT_EQ(o->design, 2);
  EXPECT_EQ(o->block, 1);
  EXPECT_EQ(o->layout, 3);
  EXPECT_EQ(o->oleObject, object);
  EXPECT_EQ(gxOleObjGetData(object), o);
  // The Borders command leaves an OLE object's box as it is.
  const OLEOBJSTR before = *o;
  CELLBORDERSTR box{};
  box.sides[0].kind = 1;
  box.sides[0].width[0] = 40;
  EXPECT_EQ(objOleApplyBorders(o, &box), 1);
  EXPECT_EQ(std::memcmp(&before, o, sizeof before), 0);
  objFree(b.d, o);
}

TEST(OleObjects, ConvertWantsAtMostOneSelectedObject) {
  struct Case {
    int32_t selected;
    bool asked;
  } cases[] = {{0, true}, {1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    OleBoard b;
    b.view.currentObject = b.Ole(0, 0, 2400, 1200);
    b.view.selectedCount = c.selected;
    const uint32_t before = gxMessageBoxCount();
    viewOleConvert(&b.view);
    EXPECT_EQ(gxMessageBoxCount() != before, c.asked);
  }
}

TEST(OleObjects, TheContainerIsNamedAfterTheDocument) {
  OleBoard b;
  ASSERT_NE(b.d->oleContainer, nullptr);
  EXPECT_EQ(gxOleDocGetData(b.d->oleContainer), b.d);
  EXPECT_EQ(std::u16string(gxOleDocName(b.d->oleContainer)).rfind(u"Untitled ", 0), 0u);
  const std::u16string path = u"/tmp/discs/summer.kvd";
  path.copy(b.d->path, path.size());
  b.d->path[path.size()] = 0;
  // A new container for the named document: the document's own, under
  // the file's name (the old one is gone, so its handle is not compared).
  ASSERT_NE(objCreateOleDocument(b.d), nullptr);
  GXOLECONTAINER* made = b.d->oleContainer;
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(gxOleDocGetData(made), b.d);
  EXPECT_EQ(std::u16string(gxOleDocName(made)), u"summer.kvd");
}

TEST(OleObjects, VerbsAndNewObjectsSayThatNoServerIsThere) {
  OleBoard b;
  OLEOBJSTR* o = b.Ole(0, 0, 2400, 1200);
  const uint32_t before = gxMessageBoxCount();
  EXPECT_EQ(objOleCommand(b.d, &b.view, o, 0), 0);
  EXPECT_EQ(gxMessageBoxCount(), before + 1);
  // Creating one: message 2498, nothing made.
  const int32_t rect[4] = {0, 0, 1200, 1200};
  EXPECT_EQ(objCreateOleObject(b.d, &b.view, rect, 0, 120, 1), nullptr);
  EXPECT_EQ(gxMessageBoxCount(), before + 2);
  char16_t text[128];
  gxLastMessageBoxText(text, 128);
  EXPECT_EQ(std::u16string(text), u"Cannot create object");
  // Without a container a verb does nothing at all.
  gxOleDocDestroy(b.d->oleContainer);
  b.d->oleContainer = nullptr;
  EXPECT_EQ(objOleCommand(b.d, &b.view, o, 1), 0);
  EXPECT_EQ(objCreateOleObject(b.d, &b.view, rect, 0, 120, 1), nullptr);
  EXPECT_EQ(gxMessageBoxCount(), before + 2);
}

// The dialog's arithmetic on an object whose own extent is 2400 x 1200,
// with no inner margins and no box lines.
struct Dialog {
  GXGENDIALOGSTR items[OLI_COUNT]{};
  OLEDLGSTR s{};
  Dialog() {
    s.nativeWidth = 2400;
    s.nativeHeight = 1200;
    s.areaWidth = 4800;
    s.areaHeight = 2400;
    items[OLI_WIDTH].value = 2400;
    items[OLI_HEIGHT].value = 1200;
  }
  int64_t V(int32_t i) const { return items[i].value; }
  int32_t Type(int32_t item, int64_t value, int32_t control) {
    items[item].value = value;
    return objOleControl(HWND(), items, &s, control, 9);
  }
};

TEST(OleProperties, PercentagesSizesAndKeepProportions) {
  Dialog d;
  // 50 % of the width: 1200; keep proportions off leaves the height.
  EXPECT_EQ(d.Type(OLI_WIDTH_PERCENT, 50, OLC_WIDTH_PERCENT), 1);
  EXPECT_EQ(d.V(OLI_WIDTH), 1200);
  EXPECT_EQ(d.V(OLI_HEIGHT), 1200);
  // With keep proportions: the height follows, and its percentage.
  d.items[OLI_KEEP].value = 1;
  EXPECT_EQ(d.Type(OLI_WIDTH_PERCENT, 50, OLC_WIDTH_PERCENT), 1);
  EXPECT_EQ(d.V(OLI_HEIGHT), 600);
  EXPECT_EQ(d.V(OLI_HEIGHT_PERCENT), 50);
  // A box height typed: the width and its percentage follow.
  EXPECT_EQ(d.Type(OLI_HEIGHT, 300, OLC_HEIGHT), 1);
  EXPECT_EQ(d.V(OLI_WIDTH), 600);
  EXPECT_EQ(d.V(OLI_WIDTH_PERCENT), 25);
  EXPECT_EQ(d.V(OLI_HEIGHT_PERCENT), 25);
  // Turning keep proportions on recomputes the height from the width;
  // turning it off changes nothing.
  Dialog k;
  k.items[OLI_WIDTH].value = 1800;
  k.items[OLI_KEEP].value = 1;
  EXPECT_EQ(objOleControl(HWND(), k.items, &k.s, OLC_KEEP, 5), 1);
  EXPECT_EQ(k.V(OLI_HEIGHT), 900);
  k.items[OLI_KEEP].value = 0;
  k.items[OLI_HEIGHT].value = 1000;
  EXPECT_EQ(objOleControl(HWND(), k.items, &k.s, OLC_KEEP, 5), 0);
  EXPECT_EQ(k.V(OLI_HEIGHT), 1000);
  // An emptied item's command does nothing.
  Dialog e;
  e.items[OLI_WIDTH_PERCENT].flags |= 0x2000000u;
  EXPECT_EQ(objOleControl(HWND(), e.items, &e.s, OLC_WIDTH_PERCENT, 9), 0);
  EXPECT_EQ(e.V(OLI_WIDTH), 2400);
}

TEST(OleProperties, InnerMarginsAndLinesCountAsDecorations) {
  Dialog d;
  d.items[OLI_KEEP].value = 1;
  d.items[OLI_INNER_LEFT].value = 100;
  d.items[OLI_INNER_RIGHT].value = 100;
  // Content width 2400 - 200 = 2200: height 1100, percentage 91.
  EXPECT_EQ(d.Type(OLI_INNER_RIGHT, 100, OLC_INNER_RIGHT), 1);
  EXPECT_EQ(d.V(OLI_HEIGHT), 1100);
  EXPECT_EQ(d.V(OLI_WIDTH_PERCENT), 92);  // 2200 x 100 / 2400, rounded
  int32_t dec[4];
  objOleDecorations(d.items, &d.s, dec);
  EXPECT_EQ(dec[0], 100);
  EXPECT_EQ(dec[2], 100);
  EXPECT_EQ(objOleHeightFromWidth(2600, 2400, 1200, dec), 1200);
  EXPECT_EQ(objOleWidthFromHeight(1200, 2400, 1200, dec), 2600);
}

TEST(OleProperties, ABoxOffTheDesignIsRefusedWithItsMessage) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  Dialog d;
  struct Case {
    int32_t x, y;
    int32_t ok;
  } cases[] = {{0, 0, 1}, {4799, 2399, 1}, {4800, 0, 0}, {-2400, 0, 0}, {-2399, -1199, 1}, {0, 2400, 0}};
  for (const Case& c : cases) {
    d.items[OLI_X].value = c.x;
    d.items[OLI_Y].value = c.y;
    const uint32_t before = gxMessageBoxCount();
    EXPECT_EQ(objOleCheckPlacement(HWND(), d.items, &d.s), c.ok) << c.x << "," << c.y;
    EXPECT_EQ(gxMessageBoxCount(), before + (c.ok ? 0 : 1));
  }
  char16_t text[128];
  gxLastMessageBoxText(text, 128);
  EXPECT_EQ(std::u16string(text).rfind(u"The values you have entered", 0), 0u);
}

TEST(OleProperties, StoringWritesTheBoxMarginsInsetsAndFlags) {
  Dialog d;
  OLEOBJSTR o{};
  o.flags = 0xA003 | 0x40;
  d.items[OLI_X].value = 500;
  d.items[OLI_Y].value = 700;
  d.items[OLI_WIDTH].value = 2000;
  d.items[OLI_HEIGHT].value = 1000;
  d.items[OLI_MARGIN_LEFT].value = 10;
  d.items[OLI_MARGIN_RIGHT].value = 20;
  d.items[OLI_MARGIN_TOP].value = 30;
  d.items[OLI_MARGIN_BOTTOM].value = 40;
  d.items[OLI_INNER_LEFT].value = 5;
  d.items[OLI_INNER_BOTTOM].value = 7;
  d.items[OLI_WRAP].value = 2;
  d.items[OLI_KEEP].value = 1;
  d.s.fill.kind = 3;
  objOleStoreProperties(d.items, &o, &d.s);
  EXPECT_EQ(o.x, 490);
  EXPECT_EQ(o.y, 670);
  EXPECT_EQ(o.width, 2030);
  EXPECT_EQ(o.height, 1070);
  EXPECT_EQ(o.marginRight, 20);
  EXPECT_EQ(o.insets[0], 5);
  EXPECT_EQ(o.insets[3], 7);
  EXPECT_EQ(o.flags, 0x8002u | 0x40);
  EXPECT_EQ(o.border.shade.kind, 3);
}

}  // namespace
