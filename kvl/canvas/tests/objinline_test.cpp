// Objects in the text flow as scripts: a picture put into a line at the
// caret and placed by layout according to its placement kind, pictures
// floating beside the text, the undo of the insertion, and the extent text
// layout asks for. The dump's "line" is the line record (piece) that places
// the object.
#include "canvas/objinline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "canvas/objcmds.h"
#include "canvas/objscript.h"
#include "canvas/objservices.h"
#include "canvas/picturecreate.h"
#include "text/objtable.h"
#include "canvas/objtypes.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "gxwin/ole.h"
#include "kvos/utf.h"
#include "kvole.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "painttest.h"
#include "edit/objclipboard.h"
#include "edit/tablecells.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textstore.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

namespace {

using painttest::Page;

// One page of 4800 x 6000 with margins of 600, so the text area's top left
// is (600, 600). The fixture's text face at its default size gives a line
// 100 high with an ascent of 80 (the layout goldens' numbers), so the
// baseline of the first line lies at 600 + 80 = 680. The caret stands at
// the start of the story.
struct InlinePage : Page {
  InlinePage() : Page("pages 4800 6000 600\npara : abc\n") {
    gxClearUndo(nullptr);
    view.dc = dc;
    view.caretAllowed = 1;
    view.focus = 1;
    view.toolMode = 1;
    view.currentPage = 0;
    view.textValues[TXTV_INSERT_FORMAT] = -1;
    view.nextOfDocument = d->firstView;
    d->firstView = &view;
    txtActivateStore(store, &view);
    txtLocateEndInLine(store, &view, SELEND_CARET);
    view.selEnds[SELEND_ANCHOR] = view.selEnds[SELEND_CARET];
  }
  ~InlinePage() {
    gxClearUndo(nullptr);
    d->firstView = view.nextOfDocument;
  }
  std::string Run(const std::string& script) {
    std::string out;
    EXPECT_EQ(objRunEditScript(&view, script, &out), 1) << out;
    return out;
  }
};

TEST(ObjInline, PlacementKindsSetThePictureInItsLine) {
  // A 300 x 40 picture at the start of the line "abc". Its height is below
  // the ascent, so the line keeps its metrics: text top 600, ascent 80.
  struct Case {
    int32_t placement, y;
  } cases[] = {
      {0, 600 + 80 - 40},       // bottom on the baseline
      {1, 600},                 // top at the line's text top
      {2, 600},                 // likewise
      {4, 600 + 80 - 40 / 2},   // centred on the baseline
      {3, 660}, {5, 660},       // centred too
      {6, 640}, {7, 640}, {8, 640},
      {9, 600},                 // any other kind: top at the text top
  };
  for (const Case& c : cases) {
    InlinePage p;
    EXPECT_EQ(p.Run("inline-object 300 40 " + std::to_string(c.placement) + "\nlayout\ninline\n"),
              "inline 0:0 picture 600 " + std::to_string(c.y) + " 300 40 page 0 line 0\n")
        << "placement " << c.placement;
  }
}

// A press on an object in the text with the pointer selects it and makes
// its place in the text (from its reference to the next text position)
// the view's text selection, so that text commands act on the object.
TEST(ObjInline, APressOnAnInlinePictureSelectsItsPlaceInTheText) {
  InlinePage p;
  // The picture (6 units) in front of "abc", 600..900 by 660..700; the
  // caret then goes to the end of the text.
  p.Run("inline-object 300 40 4\nlayout\nkey end\n");
  ASSERT_EQ(p.view.selEnds[SELEND_CARET].position.offset, 9u);
  p.Run("tool 5\nobj-click 700 680\n");
  ASSERT_NE(p.view.currentObject, nullptr);
  EXPECT_NE(p.view.currentObject->flags & OF_INLINE, 0);
  EXPECT_EQ(p.view.editStore, p.store);
  const uint32_t caret = p.view.selEnds[SELEND_CARET].position.offset;
  const uint32_t anchor = p.view.selEnds[SELEND_ANCHOR].position.offset;
  EXPECT_EQ(std::min(caret, anchor), 0u) << txtDumpEditState(&p.view);
  EXPECT_EQ(std::max(caret, anchor), 6u) << txtDumpEditState(&p.view);
}

TEST(ObjInline, ATallPictureRaisesTheLine) {
  // Placement 0 with 200 high: the ascent becomes 200, the picture's top
  // the line's text top, and the text after it stands on the new baseline.
  InlinePage p;
  EXPECT_EQ(p.Run("inline-object 300 200 0\nlayout\ninline\n"), "inline 0:0 picture 600 600 300 200 page 0 line 0\n");
  const TEXTRUNSTR& r = painttest::LineRun(p.store, 0, 0);
  EXPECT_EQ(r.ascent & 0x7FFF, 200);
  // Placement 4 with 200 high: 100 above the baseline and 100 below.
  InlinePage q;
  EXPECT_EQ(q.Run("inline-object 300 200 4\nlayout\ninline\n"), "inline 0:0 picture 600 600 300 200 page 0 line 0\n");
  EXPECT_EQ(painttest::LineRun(q.store, 0, 0).ascent & 0x7FFF, 100);
  EXPECT_EQ(painttest::LineRun(q.store, 0, 0).height, 200);
}

TEST(ObjInline, AfterTextThePictureFollowsTheCharacters) {
  // Three characters of the fixed face come first: the picture starts where
  // they end, at the caret's x after them.
  InlinePage p;
  p.Run("key end\nlayout\n");
  const int32_t caretX = p.view.selEnds[SELEND_CARET].x;
  ASSERT_GT(caretX, 600);
  EXPECT_EQ(p.Run("inline-object 100 40 1\nlayout\ninline\n"),
            "inline 0:3 picture " + std::to_string(caretX) + " 600 100 40 page 0 line 1\n");
}

TEST(ObjInline, FloatingPicturesGoBelowTheLineSideBySide) {
  // Placement 15 with side 2 (left, options 0x2F): below the line (top 600
  // + advance 100) at the free stretch's left limit; the second picture
  // floating left in the same area goes to the right of the first. Side 3
  // (0x3F) takes the right limit (4800 - 600) less the width; with 0x40 the
  // object stays at the line's text top.
  InlinePage p;
  EXPECT_EQ(p.Run("inline-object 300 200 47\ninline-object 250 100 47\nlayout\ninline\n"),
            "inline 0:0 picture 600 700 300 200 page 0 line 0\n"
            "inline 0:6 picture 900 700 250 100 page 0 line 1\n");
  // Both are in the entry's list, newest first; the text takes no room
  // for them in the line: "abc" starts at the left margin.
  const LAYOUTENTRYSTR& e = p.store->layout[0];
  ASSERT_NE(e.floating, nullptr);
  EXPECT_EQ(e.floating->width, 250);
  ASSERT_NE(e.floating->next, nullptr);
  EXPECT_EQ(e.floating->next->width, 300);
  EXPECT_EQ(e.floating->next->next, nullptr);
  InlinePage q;
  EXPECT_EQ(q.Run("inline-object 300 200 63\ninline-object 200 150 127\nlayout\ninline\n"),
            "inline 0:0 picture 3900 700 300 200 page 0 line 0\n"
            "inline 0:6 picture 3700 600 200 150 page 0 line 1\n");
}

// Laying the text out again from a line below a floating picture keeps
// that picture in the entry's list: the text after it still wraps around
// it, and a picture floating further down still goes beside it. The lines
// an edit lays out again come out as a layout from the top gives them.
TEST(ObjInline, LayoutResumedBelowAFloatingPictureKeepsIt) {
  InlinePage p;
  p.Run("inline-object 300 1000 47\nkey end\nkey enter\ntype def\nkey enter\ntype ghi\n"
        "inline-object 250 100 47\nlayout\n");
  const std::string before = p.Run("inline\n");
  // Typing lays the text out again from the line before the edit (the
  // "layout" command would lay it out from the top).
  p.Run("type x\n");
  txtFormatStore(p.store, &p.view);
  const std::string resumed = p.Run("inline\n");
  const std::string lines = txtDumpEditState(&p.view);
  EXPECT_EQ(resumed, before);
  txtInvalidateFrom(p.store, nullptr, 0);
  p.Run("layout\n");
  EXPECT_EQ(p.Run("inline\n"), resumed);
  EXPECT_EQ(txtDumpEditState(&p.view), lines);
  // Both pictures are in the list, the later one in front.
  const LAYOUTENTRYSTR& e = p.store->layout[0];
  ASSERT_NE(e.floating, nullptr);
  EXPECT_EQ(e.floating->width, 250);
  ASSERT_NE(e.floating->next, nullptr);
  EXPECT_EQ(e.floating->next->width, 300);
  EXPECT_EQ(e.floating->next->next, nullptr);
}

TEST(ObjInline, UndoTakesTheObjectOutAgain) {
  InlinePage p;
  const std::string before = txtDumpEditState(&p.view);
  p.Run("inline-object 300 40 4\nlayout\n");
  EXPECT_NE(txtDumpEditState(&p.view), before);
  p.Run("undo\nlayout\n");
  EXPECT_EQ(p.Run("inline\n"), "");
  const std::string after = txtDumpEditState(&p.view);
  EXPECT_EQ(after.substr(0, after.find('\n')), before.substr(0, before.find('\n')));
  // A floating picture deleted with its text leaves the entry's list.
  InlinePage q;
  q.Run("inline-object 300 200 47\nlayout\n");
  ASSERT_NE(q.store->layout[0].floating, nullptr);
  q.Run("key home\nkey shift+right\nkey del\nlayout\n");
  EXPECT_EQ(q.Run("inline\n"), "");
  EXPECT_EQ(q.store->layout[0].floating, nullptr);
}

TEST(ObjInline, ExtentOfObjectsAndElements) {
  InlinePage p;
  OBJECTSTR* o = objAllocate(p.d, OBJ_PICTURE);
  ASSERT_NE(o, nullptr);
  o->width = 500;
  o->height = 70;
  o->options = 0x24;  // placement 4; the floating bits do not count
  GXCHAR units[6] = {};
  ASSERT_EQ(objMakeInlineRef(p.d, o, units), o);
  EXPECT_EQ(units[0], 2);
  EXPECT_EQ(units[5], 2);
  EXPECT_EQ(o->flags & (OF_INLINE | OF_WRAP_MASK), OF_INLINE);
  int32_t w = -1, h = -1, kind = -1;
  EXPECT_EQ(objInlineExtent(p.d, units, &w, &h, &kind), OBJ_PICTURE);
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 70);
  EXPECT_EQ(kind, 4);
  // An element whose handle names nothing takes no room.
  GXCHAR stale[6] = {2, 0, 0, 0x7777, 0x7777, 2};
  EXPECT_EQ(objInlineExtent(p.d, stale, &w, &h, &kind), 0);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(kind, 9);
  txtForgetObject(p.d, txtElementHandle(units));
  objFree(p.d, o);
}

// A picture in a text that takes its file from a merge field is brought up
// to the current record when layout asks for its extent, whether or not
// the document has a view (a print lays its labels out without one).
TEST(ObjInline, AMergePictureInTextTakesTheRecordsFileWithoutAView) {
  Page page("pages 1200 600 100\npara : \n");
  DOCUMENTSTR* d = page.d;
  ASSERT_EQ(winDocumentView(d), nullptr);
  const std::string dir = kvtest::NewTempDir("inlinemerge");
  for (const auto& [file, w, h] : {std::tuple{"/wide.png", 80, 40}, std::tuple{"/tall.png", 40, 80}}) {
    HDC dc = gxGetDIBDC(w, h);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(gxSaveDCToPng(dc, (dir + file).c_str()));
    gxDeleteDC(dc);
  }
  const std::u16string path = kvos::ToUtf16(dir + "/labels.kvd");
  std::copy(path.c_str(), path.c_str() + path.size() + 1, d->path);
  // The record shown: the first half of the field list holds its values,
  // the second the names.
  std::u16string value = u"wide.png", name = u"Photo";
  char16_t* values[1] = {value.data()};
  char16_t* names[1] = {name.data()};
  d->fieldNames = values;
  d->fieldTitles = names;
  d->fieldCount = 1;
  d->flags |= 0x100;  // merge fields show the record's values

  auto* o = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
  ASSERT_NE(o, nullptr);
  std::u16string reference = u"{Photo}";
  o->mergeName = reference.data();
  auto* record = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
  ASSERT_NE(record, nullptr);
  *record = GXPICSTR{};
  o->picture = record;
  o->width = o->pictureWidth = 400;
  o->height = o->pictureHeight = 400;
  GXCHAR units[6] = {};
  ASSERT_EQ(objMakeInlineRef(d, o, units), o);
  for (const char16_t* file : {u"wide.png", u"tall.png"}) {
    SCOPED_TRACE(kvos::ToUtf8(file));
    value = file;
    values[0] = value.data();
    int32_t w = -1, h = -1, kind = -1;
    EXPECT_EQ(objInlineExtent(d, units, &w, &h, &kind), OBJ_PICTURE);
    EXPECT_EQ(kvos::ToUtf8(record->fileName), dir + "/" + kvos::ToUtf8(file));
    EXPECT_EQ(record->naturalWidth, value == u"wide.png" ? 80 : 40);
  }
  txtForgetObject(d, txtElementHandle(units));
  o->mergeName = nullptr;
  objFree(d, o);
  d->fieldNames = d->fieldTitles = nullptr;
  d->fieldCount = 0;
  d->flags &= static_cast<uint16_t>(~0x100);
  d->path[0] = 0;
}

TEST(ObjInline, WithoutACaretNothingIsInserted) {
  InlinePage p;
  p.view.editStore = nullptr;
  EXPECT_EQ(p.Run("inline-object 300 40 4\n"), "inline-object refused\n");
  p.view.editStore = p.store;
  EXPECT_EQ(p.Run("inline\n"), "");
}

// Insert Picture into text (589): the file chosen in the picture dialog
// becomes a picture at the caret, at its natural size (300 pixels per inch:
// a GIF names none, so four units a pixel) but no wider than the caret line's free stretch,
// 600 to 4200, standing on the baseline (so the line grows to its height
// and it sits at the text top, 600); Undo takes it out. A cancelled dialog or a cell or object
// selection inserts nothing; a picture already made goes in as it is.
std::string g_pictureFile;
int32_t g_dialogRuns = 0;
int32_t ChooseFile(HWND, DOCUMENTSTR*, VIEWSTR*, char16_t* path, int32_t*, int32_t*, int32_t, int32_t, int32_t,
                   int32_t*) {
  ++g_dialogRuns;
  if (g_pictureFile.empty()) return 0;
  const std::u16string name = kvos::ToUtf16(g_pictureFile);
  std::copy(name.begin(), name.end(), path);
  path[name.size()] = 0;
  return 1;
}

TEST(ObjInline, InsertPictureIntoTextTakesAFileAtTheCaret) {
  const std::string dir = kvtest::NewTempDir("picintext");
  auto gif = [&](const char* name, uint32_t w, uint32_t h) {
    const std::string path = dir + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, kvtest::MakeGif(w, h, {0x00FF00, 0}, [](uint32_t, uint32_t) { return 0; })));
    return path;
  };
  struct Case {
    const char* name;
    std::string file;       // "" cancels the dialog
    int32_t selectionMode;
    int32_t result;
    const char* inline_;    // the dump after layout
  } cases[] = {
      {"natural size", gif("small.gif", 300, 150), 1, 1, "inline 0:0 picture 600 600 1200 600 page 0 line 0\n"},
      {"held to the free stretch", gif("wide.gif", 1800, 300), 1, 1,
       "inline 0:0 picture 600 600 3600 600 page 0 line 0\n"},
      {"cancelled", "", 1, 0, ""},
      {"cells selected", gif("cells.gif", 300, 150), 2, 0, ""},
      {"objects selected", gif("objects.gif", 300, 150), 3, 0, ""},
  };
  const OBJOPENPICTUREPROC saved = objOpenPictureHook;
  objOpenPictureHook = ChooseFile;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InlinePage p;
    g_pictureFile = c.file;
    g_dialogRuns = 0;
    p.view.selectionMode = c.selectionMode;
    EXPECT_EQ(objInsertPictureInText(&p.view, nullptr), c.result);
    EXPECT_EQ(g_dialogRuns, c.selectionMode <= 1 ? 1 : 0);
    p.view.selectionMode = 1;
    EXPECT_EQ(p.Run("layout\ninline\n"), c.inline_);
    if (c.result) {
      p.Run("undo\nlayout\n");
      EXPECT_EQ(p.Run("inline\n"), "");
    }
  }
  objOpenPictureHook = saved;
  g_pictureFile.clear();

  // A picture made already goes in without the dialog.
  InlinePage p;
  OBJECTSTR* o = objAllocate(p.d, OBJ_PICTURE);
  ASSERT_NE(o, nullptr);
  o->width = 400;
  o->height = 40;
  o->page = -1;
  g_dialogRuns = 0;
  EXPECT_EQ(objInsertPictureInText(&p.view, o), 1);
  EXPECT_EQ(g_dialogRuns, 0);
  EXPECT_EQ(p.Run("layout\ninline\n"), "inline 0:0 picture 600 640 400 40 page 0 line 0\n");
}

// An OLE object pasted into text: a copy of the clipboard's object goes in
// at the caret as Insert Object into text puts one, one step that undo
// takes back. With cells or objects selected nothing goes in and the
// clipboard keeps its object; a record that is not an OLE object is not
// taken for one.
TEST(ObjInline, AnOleObjectPastedIntoTextGoesInAtTheCaret) {
  kvtest::OleForm form;
  form.native = "sketch";
  form.width = 2540;
  form.height = 1270;
  form.presentation = kvtest::MakeDib(2, 1, [](uint32_t, uint32_t) { return 0xFF0000u; });
  const std::string data = kvtest::MakeOleObject(form);
  struct Case {
    const char* name;
    int32_t selectionMode;
    int32_t result;
    const char* inline_;
  } cases[] = {
      {"caret", 0, 1, "inline 0:0 OLE object 600 600 500 100 page 0 line 0\n"},
      {"cells selected", 2, 0, ""},
      {"objects selected", 3, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InlinePage p;
    auto* held = static_cast<OLEOBJSTR*>(objAllocate(p.d, OBJ_OLE));
    ASSERT_NE(held, nullptr);
    held->width = 500;
    held->height = 100;
    held->contentWidth = 500;
    held->contentHeight = 100;
    held->page = -1;
    held->oleObject = gxOleObjCreate(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_NE(held->oleObject, nullptr);
    CLIPBOARDSTR* clip = txtInternalClipboard();
    txtClearClipboard(clip);
    clip->kind = CLIP_OBJECT;
    clip->data = held;
    clip->source = p.d;
    clip->count = 1;
    p.view.selectionMode = c.selectionMode;
    EXPECT_EQ(txtPasteObjectInline(p.d, &p.view, nullptr), c.result);
    p.view.selectionMode = 0;
    EXPECT_EQ(p.Run("layout\ninline\n"), c.inline_);
    EXPECT_EQ(clip->data, held) << "the clipboard keeps its object";
    if (c.result) {
      // The object in the text is a copy with the same data.
      const PARAGRAPHSTR* para = p.store->first;
      const auto* in = static_cast<OLEOBJSTR*>(objInlineObject(p.d, para->text));
      ASSERT_NE(in, nullptr);
      EXPECT_NE(in, held);
      const auto* object = static_cast<const GXOLEOBJECT*>(in->oleObject);
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->data), object->length), data);
      p.Run("undo\nlayout\n");
      EXPECT_EQ(p.Run("inline\n"), "");
    }
    txtClearClipboard(clip);
  }

  InlinePage p;
  OBJECTSTR* picture = objAllocate(p.d, OBJ_PICTURE);
  ASSERT_NE(picture, nullptr);
  picture->width = 400;
  picture->height = 40;
  EXPECT_EQ(objInsertOleInText(&p.view, picture), 0);
  EXPECT_EQ(p.Run("layout\ninline\n"), "");
  objFree(p.d, picture);
}

// OLE objects whose data is damaged (cut short at every few bytes, a
// presentation that claims a huge picture or holds a bad bitmap, bytes in
// no OLE form at all) pasted into text: each goes in at the caret with its
// bytes kept as they were, the line lays out with the record's own size,
// the page paints, and undo takes it out again.
TEST(ObjInline, DamagedOleObjectsPastedIntoTextKeepTheirBytes) {
  kvtest::OleForm good;
  good.native = "sketch";
  good.width = 2540;
  good.height = 1270;
  good.presentation = kvtest::MakeDib(2, 1, [](uint32_t, uint32_t) { return 0x00FF00u; });
  const std::string whole = kvtest::MakeOleObject(good);
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t cut = 1; cut < whole.size(); cut += 5)
    cases.push_back({"cut at " + std::to_string(cut), whole.substr(0, cut)});
  kvtest::OleForm huge = good;
  huge.width = 0x7FFFFFFF;
  huge.height = -0x7FFFFFFF;
  // A one-pixel bitmap whose head claims 60000 x 60000 pixels.
  huge.presentation = kvtest::MakeDib(1, 1, [](uint32_t, uint32_t) { return 0u; });
  for (int k : {4, 8}) huge.presentation.replace(k, 4, std::string("\x60\xEA\0\0", 4));
  cases.push_back({"huge picture claimed", kvtest::MakeOleObject(huge)});
  kvtest::OleForm badPicture = good;
  badPicture.presentation = std::string(40, '\xFF');
  cases.push_back({"bad bitmap", kvtest::MakeOleObject(badPicture)});
  std::string longNames = whole;
  longNames[8] = '\xFF';  // the class name's length runs past the data
  longNames[9] = '\xFF';
  longNames[10] = '\xFF';
  longNames[11] = '\x7F';
  cases.push_back({"class name past the end", longNames});
  cases.push_back({"no OLE form", std::string("\x01\x02\x03\x04\x05\x06\x07", 7)});
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    InlinePage p;
    auto* held = static_cast<OLEOBJSTR*>(objAllocate(p.d, OBJ_OLE));
    ASSERT_NE(held, nullptr);
    held->width = held->contentWidth = 500;
    held->height = held->contentHeight = 100;
    held->page = -1;
    held->oleObject = gxOleObjCreate(data.data(), static_cast<uint32_t>(data.size()));
    ASSERT_NE(held->oleObject, nullptr);
    CLIPBOARDSTR* clip = txtInternalClipboard();
    txtClearClipboard(clip);
    clip->kind = CLIP_OBJECT;
    clip->data = held;
    clip->source = p.d;
    clip->count = 1;
    ASSERT_EQ(txtPasteObjectInline(p.d, &p.view, nullptr), 1);
    EXPECT_EQ(p.Run("layout\ninline\n"), "inline 0:0 OLE object 600 600 500 100 page 0 line 0\n");
    const auto* in = static_cast<OLEOBJSTR*>(objInlineObject(p.d, p.store->first->text));
    ASSERT_NE(in, nullptr);
    const auto* object = static_cast<const GXOLEOBJECT*>(in->oleObject);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->data), object->length), data);
    EXPECT_GE(p.Paint(), 0);
    p.Run("undo\nlayout\n");
    EXPECT_EQ(p.Run("inline\n"), "");
    txtClearClipboard(clip);
  }
}

// Reflow around an object, on four pages: "one" and "more" on page 0 and
// "two" on page 1 in the first page format, "three" and "four" on pages 2
// and 3 in a second format that starts on page 2. The answer is where the
// main flow's layout resumes afterwards: the paragraph of that line (-1
// from the top), and whether the flow waits for layout at all.
TEST(ObjReflow, TheMainFlowIsLaidOutAgainFromTheLineBeforeThePage) {
  struct Case {
    const char* what;
    uint32_t flags;  // wrap mode, OF_MASTER, OF_INLINE
    int32_t page;
    int32_t holding;       // paragraph holding an inline object
    int32_t pendingFrom;   // paragraph the flow already waits from, -1 none
    bool pending;
    int32_t resume;
  } cases[] = {
      {"wrap mode 0 moves no text", 0, 1, -1, -1, false, -1},
      {"an object on no page", 2, -1, -1, -1, false, -1},
      {"page 1: from the last line of page 0", 2, 1, -1, -1, true, 1},
      {"page 3: from the last line of page 2", 1, 3, -1, -1, true, 3},
      {"a master object of page 3: from before its format's first page", 2 | OF_MASTER, 3, -1, -1, true, 2},
      {"a master object of page 1: from the top", 2 | OF_MASTER, 1, -1, -1, true, -1},
      {"layout already waits from an earlier page", 2, 3, -1, 2, true, 2},
      {"layout waits from a later page: it goes back", 2, 1, -1, 4, true, 1},
      {"inline: from the line before its paragraph", OF_INLINE, 2, 3, -1, true, 2},
      {"inline without a holding paragraph", OF_INLINE, 2, -1, -1, false, -1},
  };
  for (const Case& c : cases) {
    std::string error;
    TXTFIXTURE* fx = txtFixtureLoad(
        "pages 4800 2000 600\npara : one\npara : more\npara page : two\npara page format=0 : three\n"
        "para page : four\n", &error);
    ASSERT_NE(fx, nullptr) << error;
    DOCUMENTSTR* d = txtFixtureDocument(fx);
    TEXTSTORESTR* main = txtFixtureStore(fx);
    ASSERT_TRUE(txtFormatStoreFully(main, nullptr, 0));
    ASSERT_EQ(d->pageCount, 4);
    ASSERT_EQ(main->formatState, 1);
    PARAGRAPHSTR* paras[5] = {};
    PARAGRAPHSTR* q = main->first;
    for (int32_t k = 0; k < 5 && q; ++k, q = q->next) paras[k] = q;
    ASSERT_NE(paras[4], nullptr);
    ASSERT_EQ(main->layout[paras[3]->runs[0].entry & TR_ENTRY_MASK].number, 2);
    if (c.pendingFrom >= 0) {
      TEXTPOSSTR from{};
      from.paragraph = paras[c.pendingFrom];
      txtPosToParagraphStart(main, &from);
      ASSERT_EQ(txtInvalidateFrom(main, &from, 0), 1);
    }
    OBJECTSTR o{};
    o.type = OBJ_RECTANGLE;
    o.flags = c.flags;
    o.page = c.page;
    if (c.holding >= 0) {
      o.holdingStore = main;
      o.holdingParagraph = paras[c.holding];
    }
    objReflowAround(d, &o);
    EXPECT_EQ(main->formatState > 2, c.pending) << c.what;
    if (c.pending) {
      int32_t at = -1;
      for (int32_t k = 0; k < 5; ++k)
        if (main->resume.paragraph == paras[k]) at = k;
      EXPECT_EQ(at, c.resume) << c.what;
    }
    txtDequeueDocument(d);
    txtFixtureFree(fx);
  }
}

// The frames of the object's page whose text wraps around the page's
// objects (OBJFLAGS 0x8000) are laid out again from the top, also inside a
// group; a frame without the flag, and the object itself, are not.
TEST(ObjReflow, FramesOfThePageThatWrapAreLaidOutAgain) {
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad("pages 4800 2000 600\npara : one\npara page : two\n", &error);
  ASSERT_NE(fx, nullptr) << error;
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  ASSERT_TRUE(txtFormatStoreFully(txtFixtureStore(fx), nullptr, 0));
  ASSERT_EQ(d->pageCount, 2);
  auto frame = [&](uint32_t flags) {
    auto* f = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
    f->flags = flags;
    f->page = 1;
    f->width = f->height = 1000;
    f->store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[DOCPOOL_MAIN], sizeof(TEXTSTORESTR)));
    const RECT area{0, 0, 1000, 1000};
    EXPECT_EQ(txtInitStore(d, f->store, TS_KIND_FRAME, &area, 1, f, 0), 1);
    EXPECT_TRUE(txtFormatStoreFully(f->store, nullptr, 0));
    return f;
  };
  TEXTFRAMESTR* wrapping = frame(OF_TYPE_8000);
  TEXTFRAMESTR* plain = frame(0);
  TEXTFRAMESTR* self = frame(OF_TYPE_8000 | 2);
  auto* group = static_cast<GROUPSTR*>(objAllocate(d, OBJ_GROUP));
  group->page = 1;
  group->firstMember = wrapping;
  group->next = plain;
  plain->next = self;
  d->pages[1].firstObject = group;
  for (TEXTFRAMESTR* f : {wrapping, plain, self}) ASSERT_LE(f->store->formatState, 2);
  objReflowAround(d, self);
  EXPECT_GT(wrapping->store->formatState, 2) << "in a group, wrapping";
  EXPECT_LE(plain->store->formatState, 2) << "not wrapping";
  EXPECT_LE(self->store->formatState, 2) << "the object itself";
  d->pages[1].firstObject = nullptr;
  for (TEXTFRAMESTR* f : {wrapping, plain, self}) {
    txtDequeueStore(f->store);
    txtForgetStore(f->store);
  }
  txtDequeueDocument(d);
  txtFixtureFree(fx);
}

}  // namespace
