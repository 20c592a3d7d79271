// Pictures of every format and an OLE object in a document: a PNG, a JPEG
// whose EXIF block turns it upright, a TIFF and a GIF are embedded in the
// sample project, saved, reopened and saved again twice, and rendered each
// time with their colours checked at chosen points; a document holding an
// OLE object (its record and data written by hand from their layouts)
// opens, shows its stored picture and keeps the object's bytes unchanged
// through two more saves, and copied from that document into another one,
// in the same designer and as another designer finds it on the system
// clipboard, keeping its bytes through the paste, a save and a reopen. An
// OLE object in a frame's text, copied with its text and pasted at the
// caret, is an object of its own in the text, undone and redone, saved and
// reopened with its bytes and picture; one only the system clipboard
// offers is not pasted into text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include "kvjpeg.h"
#include "kvole.h"
#include "kvpictures.h"

#include "canvas/objcmds.h"
#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/piccache.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/clipboard.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "render.h"
#include "edit/objclipboard.h"
#include "edit/tablecells.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/viewcommand.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

// Every picture shows, upright, 40 x 20 pixels: red top left, blue top
// right, green below.
uint32_t Shown(uint32_t x, uint32_t y) { return y < 10 ? (x < 20 ? kRed : kBlue) : kGreen; }

// The JPEG is stored 20 x 40 and turned a quarter clockwise by its EXIF
// orientation (6): the stored pixel (x, y) is shown at (39 - y, x).
std::string TurnedJpeg() {
  const std::string stored = kvtest::MakeJpeg(20, 40, {1, 300, false}, [](uint32_t x, uint32_t y, uint8_t* rgb) {
    const uint32_t c = Shown(39 - y, x);
    rgb[0] = static_cast<uint8_t>(c >> 16);
    rgb[1] = static_cast<uint8_t>(c >> 8);
    rgb[2] = static_cast<uint8_t>(c);
  });
  return kvtest::WithExifOrientation(stored, 6);
}

struct Picture {
  const char* name;
  std::string bytes;
  int tolerance;
};

std::vector<Picture> Pictures() {
  const std::vector<uint32_t> palette = {kRed, kBlue, kGreen};
  return {
      {"shown.png", kvtest::MakePng(40, 20, [](uint32_t x, uint32_t y) { return 0xFF000000u | Shown(x, y); }, 300), 0},
      {"turned.jpg", TurnedJpeg(), 60},
      {"shown.tif", kvtest::MakeTiff(40, 20, Shown, 300), 0},
      {"shown.gif", kvtest::MakeGif(40, 20, palette, [](uint32_t x, uint32_t y) { return y < 10 ? (x < 20 ? 0 : 1) : 2; }), 0},
  };
}

// Where the pictures stand on page 0, 4800 x 2400 design units each.
int32_t PictureX(size_t i) { return 600 + static_cast<int32_t>(i) * 5400; }
constexpr int32_t kPictureY = 600, kPictureW = 4800, kPictureH = 2400;

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class PictureFormats : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("picformats");
    objForgetAllPictures();
  }
  void TearDown() override {
    objForgetAllPictures();
    gxScriptClear();
  }

  // The sample project opened for a change: the document's view, or null.
  VIEWSTR* OpenSample() {
    const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
    return winLoadDocument(kvos::ToUtf16(sample).c_str());
  }
  bool Save(VIEWSTR* v, const std::string& path) {
    DOCUMENTSTR* d = v->document;
    return docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  }
  // The user's save: the designer's own save of the view (what editing
  // left to lay out is laid out first).
  bool UserSave(VIEWSTR* v, const std::string& path) {
    GXCHAR name[GX_MAX_PATH] = {};
    gxCopyString(name, kvos::ToUtf16(path).c_str(), GX_MAX_PATH);
    return winSaveDocument(v, nullptr, name, 0, 0) == 1;
  }
  // Opens a saved document and saves it again under another name.
  bool SaveAgain(const std::string& from, const std::string& to) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(from).c_str());
    if (!v) return false;
    const bool ok = Save(v, to);
    winFreeLoadedDocument(v);
    return ok;
  }

  // The colour at (fx, fy) (fractions of the rectangle) of a render of the
  // rectangle of a page (0 unless given), at 150 dpi.
  uint32_t ColourAt(kvrender::Loaded* doc, int32_t x, int32_t y, int32_t w, int32_t h, double fx, double fy,
                    int32_t page = 0) {
    kvrender::Options options;
    options.page = page;
    options.pages = true;
    options.crop = true;
    options.print = true;
    options.x = x;
    options.y = y;
    options.width = w;
    options.height = h;
    std::string error;
    HDC dc = kvrender::Render(doc, options, &error);
    EXPECT_NE(dc, nullptr) << error;
    if (!dc) return 0xFFFFFFFF;
    int32_t iw = 0, ih = 0, stride = 0;
    const uint8_t* px = gxGetDCImage(dc, &iw, &ih, &stride);
    uint32_t v = 0xFFFFFFFF;
    if (px) {
      const int32_t ix = static_cast<int32_t>(fx * iw), iy = static_cast<int32_t>(fy * ih);
      std::memcpy(&v, px + size_t(iy) * stride + size_t(ix) * 4, 4);
      v &= 0xFFFFFF;
    }
    gxDeleteDC(dc);
    return v;
  }

  std::string dir_;
};

TEST_F(PictureFormats, EveryFormatSurvivesTwoSavesAndShowsUpright) {
  const std::vector<Picture> pictures = Pictures();
  VIEWSTR* v = OpenSample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string file = dir_ + "/" + pictures[i].name;
    ASSERT_TRUE(kvtest::WriteFile(file, pictures[i].bytes));
    auto* p = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
    ASSERT_NE(p, nullptr);
    p->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    ASSERT_NE(p->picture, nullptr);
    *p->picture = GXPICSTR{};
    gxSetPictureName(p->picture, kvos::ToUtf16(file).c_str(), 0, 0, 0);
    ASSERT_EQ(gxLoadPicture(nullptr, p->picture), 0) << pictures[i].name;
    // Upright sizes, the JPEG's turned by its orientation.
    EXPECT_EQ(p->picture->naturalWidth, 40) << pictures[i].name;
    EXPECT_EQ(p->picture->naturalHeight, 20) << pictures[i].name;
    p->colour2 = 254;
    p->flags = 0x3800;  // embedded
    p->x = PictureX(i);
    p->y = kPictureY;
    p->width = kPictureW;
    p->height = kPictureH;
    objLinkPicture(d, p);
    ASSERT_EQ(objLinkToPage(d, p, nullptr, 0, 0), 1);
  }
  const std::string first = dir_ + "/formats.kvd", second = dir_ + "/formats-2.kvd", third = dir_ + "/formats-3.kvd";
  ASSERT_TRUE(Save(v, first));
  winFreeLoadedDocument(v);
  // The document holds the pictures itself.
  for (const Picture& p : pictures) std::remove((dir_ + "/" + p.name).c_str());
  ASSERT_TRUE(SaveAgain(first, second));
  ASSERT_TRUE(SaveAgain(second, third));

  for (const std::string& path : {first, second, third}) {
    SCOPED_TRACE(path);
    std::string error;
    kvrender::Loaded* doc = kvrender::LoadDocument(path, false, &error);
    ASSERT_NE(doc, nullptr) << error;
    for (size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(pictures[i].name);
      const int t = pictures[i].tolerance;
      const int32_t x = PictureX(i);
      EXPECT_PRED3(Near, ColourAt(doc, x, kPictureY, kPictureW, kPictureH, 0.25, 0.25), kRed, t);
      EXPECT_PRED3(Near, ColourAt(doc, x, kPictureY, kPictureW, kPictureH, 0.75, 0.25), kBlue, t);
      EXPECT_PRED3(Near, ColourAt(doc, x, kPictureY, kPictureW, kPictureH, 0.25, 0.75), kGreen, t);
      EXPECT_PRED3(Near, ColourAt(doc, x, kPictureY, kPictureW, kPictureH, 0.75, 0.75), kGreen, t);
    }
    kvrender::FreeDocument(doc);
  }
}

// The OLE object: a sketch whose picture is a 4 x 2 bitmap, red on the
// left and blue on the right, of 2 x 1 inches.
std::string SketchData() {
  kvtest::OleForm f;
  f.native = std::string("\x01\x02native sketch data\x00\xFF\xFE", 23);
  f.width = 5080;
  f.height = 2540;
  f.presentation = kvtest::MakeDib(4, 2, [](uint32_t x, uint32_t) { return x < 2 ? kRed : kBlue; });
  return kvtest::MakeOleObject(f);
}

// The 60-byte OLE record from its table, then the object's data as the
// window library keeps it (a u32 length and the bytes): margins 120, 130,
// 140, 150; insets 0; a frame border without lines or shade; words 7, 9.
std::string OleRecordBytes(const std::string& data) {
  std::string r;
  for (uint32_t m : {120, 130, 140, 150}) kvtest::PutLe16(r, m);
  r += std::string(8, '\0');   // border widths
  r += std::string(40, '\0');  // frame border
  kvtest::PutLe16(r, 7);
  kvtest::PutLe16(r, 9);
  kvtest::PutLe32(r, static_cast<uint32_t>(data.size()));
  return r + data;
}

TEST_F(PictureFormats, AnOleObjectShowsItsPictureAndKeepsItsBytes) {
  const std::string data = SketchData();
  VIEWSTR* v = OpenSample();
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  auto* o = static_cast<OLEOBJSTR*>(objAllocate(d, OBJ_OLE));
  ASSERT_NE(o, nullptr);
  o->marginLeft = 120;
  o->marginTop = 130;
  o->marginRight = 140;
  o->marginBottom = 150;
  o->wordA = 7;
  o->wordB = 9;
  o->x = 600;
  o->y = 600;
  o->width = 120 + 2400 + 140;
  o->height = 130 + 1200 + 150;
  o->oleObject = gxOleObjCreate(data.data(), static_cast<uint32_t>(data.size()));
  gxOleObjSetData(static_cast<GXOLEOBJECT*>(o->oleObject), o);
  ASSERT_EQ(objLinkToPage(d, o, nullptr, 0, 0), 1);
  const std::string first = dir_ + "/ole.kvd", second = dir_ + "/ole-2.kvd", third = dir_ + "/ole-3.kvd";
  ASSERT_TRUE(Save(v, first));
  winFreeLoadedDocument(v);
  ASSERT_TRUE(SaveAgain(first, second));
  ASSERT_TRUE(SaveAgain(second, third));
  const std::string record = OleRecordBytes(data);
  for (const std::string& path : {first, second, third}) {
    SCOPED_TRACE(path);
    // The record and the object's bytes, exactly as written by hand.
    EXPECT_NE(ReadAll(path).find(record), std::string::npos);
    std::string error;
    kvrender::Loaded* doc = kvrender::LoadDocument(path, false, &error);
    ASSERT_NE(doc, nullptr) << error;
    // The content box (inside the margins) shows the picture.
    EXPECT_EQ(ColourAt(doc, 720, 730, 2400, 1200, 0.2, 0.5), kRed);
    EXPECT_EQ(ColourAt(doc, 720, 730, 2400, 1200, 0.8, 0.5), kBlue);
    kvrender::FreeDocument(doc);
  }
}

// What the clipboard holds as another designer process reads it: the
// same formats, put by no window of its own, the private format naming
// the process that copied (not this one).
void HandClipboardToAnotherDesigner() {
  std::vector<std::pair<uint32_t, std::string>> formats;
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  for (uint32_t f = gxEnumClipboardFormats(0); f; f = gxEnumClipboardFormats(f)) {
    uint32_t n = 0;
    const uint8_t* b = gxGetClipboardData(f, &n);
    formats.emplace_back(f, b ? std::string(reinterpret_cast<const char*>(b), n) : std::string());
  }
  gxCloseClipboard();
  gxTestResetClipboard();
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  gxEmptyClipboard();
  for (auto& [format, bytes] : formats) {
    if (format == txtPrivateClipboardFormat() && bytes.size() >= 12) {
      const uint32_t other = static_cast<uint32_t>(getpid()) + 1;
      for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<char>(other >> (8 * i));
    }
    gxSetClipboardData(format, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  gxCloseClipboard();
  // That designer has no internal clipboard of this one's.
  txtClearClipboard(txtInternalClipboard());
}

// The document of the first save above, as the journey below starts from:
// the sketch on page 0 inside margins of 120, 130, 140 and 150.
std::string WriteSketchDocument(VIEWSTR* v, const std::string& path, const std::string& data) {
  DOCUMENTSTR* d = v->document;
  auto* o = static_cast<OLEOBJSTR*>(objAllocate(d, OBJ_OLE));
  if (!o) return "no record";
  o->marginLeft = 120;
  o->marginTop = 130;
  o->marginRight = 140;
  o->marginBottom = 150;
  o->wordA = 7;
  o->wordB = 9;
  o->x = 600;
  o->y = 600;
  o->width = 120 + 2400 + 140;
  o->height = 130 + 1200 + 150;
  o->oleObject = gxOleObjCreate(data.data(), static_cast<uint32_t>(data.size()));
  gxOleObjSetData(static_cast<GXOLEOBJECT*>(o->oleObject), o);
  if (objLinkToPage(d, o, nullptr, 0, 0) != 1) return "not linked";
  if (docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) != 1) return "not saved";
  return "";
}

TEST_F(PictureFormats, AnOleObjectCopiedIntoAnotherDocumentKeepsItsBytes) {
  const std::string data = SketchData();
  const std::string source = dir_ + "/sketch.kvd";
  {
    VIEWSTR* v = OpenSample();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(WriteSketchDocument(v, source, data), "");
    winFreeLoadedDocument(v);
  }
  ASSERT_NE(ReadAll(source).find(OleRecordBytes(data)), std::string::npos);
  struct Case {
    const char* name;
    bool otherDesigner;
  } cases[] = {{"in the same designer", false}, {"as another designer finds it on the clipboard", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gxTestResetClipboard();
    txtClearClipboard(txtInternalClipboard());
    VIEWSTR* a = winLoadDocument(kvos::ToUtf16(source).c_str());
    ASSERT_NE(a, nullptr);
    // The sketch (the sample holds an OLE object of its own as well).
    OBJECTSTR* sketch = nullptr;
    for (OBJECTSTR* o = a->document->pages[0].firstObject; o; o = o->next) {
      const auto* held = o->type == OBJ_OLE ? static_cast<const GXOLEOBJECT*>(static_cast<OLEOBJSTR*>(o)->oleObject)
                                            : nullptr;
      if (held && std::string(reinterpret_cast<const char*>(held->data), held->length) == data) sketch = o;
    }
    ASSERT_NE(sketch, nullptr);
    a->toolMode = 5;
    a->currentPage = 0;
    sketch->state |= OS_SELECTED;
    a->selectedCount = 1;
    a->currentObject = sketch;
    ASSERT_EQ(txtCutCopyCommand(a, 0), 1);
    // The object is on the system clipboard as an object, with no picture
    // that a paste would take instead.
    EXPECT_EQ(gxOleIsClipboardFormatAvailable(nullptr), 1);
    EXPECT_FALSE(gxIsClipboardFormatAvailable(GXCF_DIB));
    if (c.otherDesigner) HandClipboardToAnotherDesigner();

    VIEWSTR* b = OpenSample();
    ASSERT_NE(b, nullptr);
    b->toolMode = 5;
    b->currentPage = 0;
    ASSERT_EQ(txtPasteCommand(b, 0), 1);
    auto* pasted = static_cast<OLEOBJSTR*>(b->currentObject);
    ASSERT_NE(pasted, nullptr);
    ASSERT_EQ(pasted->type, OBJ_OLE);
    ASSERT_EQ(pasted->page, 0);
    // Another designer's object came through the system clipboard: the
    // internal clipboard holds the record made for it in this document.
    EXPECT_EQ(txtInternalClipboard()->source == b->document, c.otherDesigner);
    const auto* object = static_cast<const GXOLEOBJECT*>(pasted->oleObject);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->data), object->length), data);
    const int32_t boxX = pasted->x + pasted->marginLeft + pasted->insets[0];
    const int32_t boxY = pasted->y + pasted->marginTop + pasted->insets[1];
    const int32_t boxW = pasted->contentWidth, boxH = pasted->contentHeight;
    EXPECT_GT(boxW, 0);
    EXPECT_GT(boxH, 0);
    const std::string out = dir_ + "/pasted-" + std::to_string(c.otherDesigner) + ".kvd";
    ASSERT_TRUE(Save(b, out));
    winFreeLoadedDocument(b);
    winFreeLoadedDocument(a);
    txtClearClipboard(txtInternalClipboard());

    // Reopened: the object's data as stored, byte for byte, and its picture
    // shown in its box.
    std::string stored;
    kvtest::PutLe32(stored, static_cast<uint32_t>(data.size()));
    stored += data;
    EXPECT_NE(ReadAll(out).find(stored), std::string::npos);
    std::string error;
    kvrender::Loaded* doc = kvrender::LoadDocument(out, false, &error);
    ASSERT_NE(doc, nullptr) << error;
    EXPECT_EQ(ColourAt(doc, boxX, boxY, boxW, boxH, 0.2, 0.5), kRed);
    EXPECT_EQ(ColourAt(doc, boxX, boxY, boxW, boxH, 0.8, 0.5), kBlue);
    kvrender::FreeDocument(doc);
  }
  gxTestResetClipboard();
}

// The first text frame of the document holding text, entered with the
// text tool (the caret at its start); null when there is none.
TEXTFRAMESTR* EnterFirstFrame(VIEWSTR* v) {
  DOCUMENTSTR* d = v->document;
  for (int32_t p = 0; p < d->pageCount; ++p) {
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
      auto* f = o->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(o) : nullptr;
      if (!f || !f->store || !f->store->first || f->store->first->length < 2) continue;
      v->currentPage = p;
      v->design = o->design;
      v->block = o->block;
      v->layout = o->layout;
      v->toolMode = 1;
      txtFrameEnterText(v, o, 0);
      return v->editStore == f->store ? f : nullptr;
    }
  }
  return nullptr;
}

// The OLE objects referred to by a paragraph's text, in text order.
std::vector<OLEOBJSTR*> InlineOle(DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  std::vector<OLEOBJSTR*> out;
  for (uint32_t i = 0; p && p->text && i < p->length;) {
    if (p->text[i] == TC_OBJECT) {
      OBJECTSTR* o = objInlineObject(d, p->text + i);
      if (o && o->type == OBJ_OLE) out.push_back(static_cast<OLEOBJSTR*>(o));
    }
    const uint32_t n = txtElementLength(p->text, i, p->length);
    i += n ? n : 1;
  }
  return out;
}

std::string DataOf(const OLEOBJSTR* o) {
  const auto* object = o ? static_cast<const GXOLEOBJECT*>(o->oleObject) : nullptr;
  return object ? std::string(reinterpret_cast<const char*>(object->data), object->length) : std::string();
}

size_t Occurrences(const std::string& in, const std::string& what) {
  size_t n = 0;
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

// The sketch as a small object (content 480 x 240 inside margins of 60),
// for a line of a frame's text.
OLEOBJSTR* SmallSketch(DOCUMENTSTR* d, const std::string& data) {
  auto* o = static_cast<OLEOBJSTR*>(objAllocate(d, OBJ_OLE));
  if (!o) return nullptr;
  o->marginLeft = o->marginTop = o->marginRight = o->marginBottom = 60;
  o->contentWidth = 480;
  o->contentHeight = 240;
  o->width = 60 + 480 + 60;
  o->height = 60 + 240 + 60;
  o->page = -1;
  o->oleObject = gxOleObjCreate(data.data(), static_cast<uint32_t>(data.size()));
  gxOleObjSetData(static_cast<GXOLEOBJECT*>(o->oleObject), o);
  return o;
}

// An OLE object in the text of a frame is copied with the text that holds
// it and pasted at the caret behind it: the copy is an object of its own
// with the same bytes, in the text; Undo takes it out again and Redo puts
// it back, to the bytes of the saves. Saved and reopened, the frame's text
// holds both objects with their data unchanged, and the pasted one shows
// its picture's two halves where its line placed it.
TEST_F(PictureFormats, AnOleObjectInTextCopiedAndPastedAtTheCaretKeepsItsBytes) {
  gxClearUndo(nullptr);
  gxTestResetClipboard();
  txtClearClipboard(txtInternalClipboard());
  const std::string data = SketchData();
  const std::string holding = dir_ + "/inline.kvd";
  {
    // The document as the journey finds it: the sketch at the start of the
    // first frame's text.
    VIEWSTR* v = OpenSample();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(EnterFirstFrame(v), nullptr);
    OLEOBJSTR* o = SmallSketch(v->document, data);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(objInsertOleInText(v, o), 1);
    ASSERT_TRUE(Save(v, holding));
    gxClearUndo(nullptr);
    winFreeLoadedDocument(v);
  }

  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(holding).c_str());
  ASSERT_NE(v, nullptr);
  TEXTFRAMESTR* frame = EnterFirstFrame(v);
  ASSERT_NE(frame, nullptr);
  TEXTSTORESTR* store = frame->store;
  PARAGRAPHSTR* para = store->first;
  const uint32_t length = para->length;
  ASSERT_EQ(InlineOle(v->document, para).size(), 1u);
  ASSERT_EQ(para->text[0], TC_OBJECT);
  // The first save settles what loading leaves open.
  ASSERT_TRUE(UserSave(v, dir_ + "/settled.kvd"));
  ASSERT_TRUE(UserSave(v, dir_ + "/before.kvd"));
  const std::string before = ReadAll(dir_ + "/before.kvd");

  // Copy: the object's element selected as text.
  TEXTPOSSTR from{}, to{};
  from.paragraph = to.paragraph = para;
  to.offset = TC_OBJECT_UNITS;
  ASSERT_EQ(txtSetSelection(store, v, &to, &from, 1), 1);
  winViewCommand(v, 456, 0, 0);
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_TEXT);
  // Paste at the caret just behind the object.
  ASSERT_EQ(txtSetSelection(store, v, &to, &to, 1), 1);
  winViewCommand(v, 457, 0, 0);
  EXPECT_EQ(v->document->modified, 1);
  para = store->first;
  ASSERT_GE(para->length, length + TC_OBJECT_UNITS);
  std::vector<OLEOBJSTR*> both = InlineOle(v->document, para);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NE(both[0], both[1]);
  EXPECT_NE(both[0]->oleObject, both[1]->oleObject);
  EXPECT_EQ(DataOf(both[1]), data);
  EXPECT_TRUE(both[1]->flags & OF_INLINE);
  ASSERT_TRUE(UserSave(v, dir_ + "/pasted.kvd"));
  const std::string pasted = ReadAll(dir_ + "/pasted.kvd");
  EXPECT_NE(pasted, before);

  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(store->first->length, length);
  EXPECT_EQ(InlineOle(v->document, store->first).size(), 1u);
  ASSERT_TRUE(UserSave(v, dir_ + "/undone.kvd"));
  EXPECT_TRUE(ReadAll(dir_ + "/undone.kvd") == before) << "undone to the bytes before the paste";
  ASSERT_EQ(gxUndo(nullptr), 1);  // redo
  ASSERT_TRUE(UserSave(v, dir_ + "/redone.kvd"));
  EXPECT_TRUE(ReadAll(dir_ + "/redone.kvd") == pasted) << "redone to the bytes of the paste";
  gxClearUndo(nullptr);
  txtClearClipboard(txtInternalClipboard());
  winFreeLoadedDocument(v);

  // Reopened: both objects' data as stored, byte for byte.
  std::string stored;
  kvtest::PutLe32(stored, static_cast<uint32_t>(data.size()));
  stored += data;
  EXPECT_EQ(Occurrences(pasted, stored), 2u);
  std::string error;
  kvrender::Loaded* doc = kvrender::LoadDocument(dir_ + "/pasted.kvd", false, &error);
  ASSERT_NE(doc, nullptr) << error;
  DOCUMENTSTR* d = kvrender::Document(doc);
  const OLEOBJSTR* copy = nullptr;
  for (int32_t p = 0; p < d->pageCount && !copy; ++p) {
    for (OBJECTSTR* o = d->pages[p].firstObject; o && !copy; o = o->next) {
      auto* f = o->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(o) : nullptr;
      if (!f || !f->store) continue;
      const std::vector<OLEOBJSTR*> found = InlineOle(d, f->store->first);
      if (found.size() == 2) copy = found[1];
    }
  }
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DataOf(copy), data);
  // An inline object of a frame's text stands where its line placed it,
  // from the top left of the frame's text area.
  const auto* holder = static_cast<const TEXTSTORESTR*>(copy->holdingStore);
  ASSERT_TRUE(holder && holder->layout && holder->entryCount > 0);
  const int32_t boxX = holder->layout[0].left + copy->x + copy->marginLeft + copy->insets[0];
  const int32_t boxY = holder->layout[0].top + copy->y + copy->marginTop + copy->insets[1];
  EXPECT_EQ(ColourAt(doc, boxX, boxY, copy->contentWidth, copy->contentHeight, 0.2, 0.5, copy->page), kRed);
  EXPECT_EQ(ColourAt(doc, boxX, boxY, copy->contentWidth, copy->contentHeight, 0.8, 0.5, copy->page), kBlue);
  kvrender::FreeDocument(doc);
}

// An OLE object offered on the system clipboard (by another designer) is
// not put into text: Paste with the caret in a frame's text leaves the
// text, the page's objects and the clipboard as they were.
TEST_F(PictureFormats, AnOleObjectOnTheClipboardIsNotPastedIntoText) {
  gxClearUndo(nullptr);
  gxTestResetClipboard();
  txtClearClipboard(txtInternalClipboard());
  const std::string data = SketchData();
  const std::string source = dir_ + "/sketch.kvd";
  {
    VIEWSTR* v = OpenSample();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(WriteSketchDocument(v, source, data), "");
    winFreeLoadedDocument(v);
  }
  VIEWSTR* a = winLoadDocument(kvos::ToUtf16(source).c_str());
  ASSERT_NE(a, nullptr);
  OBJECTSTR* sketch = nullptr;
  for (OBJECTSTR* o = a->document->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_OLE && DataOf(static_cast<OLEOBJSTR*>(o)) == data) sketch = o;
  ASSERT_NE(sketch, nullptr);
  a->toolMode = 5;
  a->currentPage = 0;
  sketch->state |= OS_SELECTED;
  a->selectedCount = 1;
  a->currentObject = sketch;
  ASSERT_EQ(txtCutCopyCommand(a, 0), 1);
  HandClipboardToAnotherDesigner();
  ASSERT_EQ(gxOleIsClipboardFormatAvailable(nullptr), 1);

  VIEWSTR* b = OpenSample();
  ASSERT_NE(b, nullptr);
  TEXTFRAMESTR* frame = EnterFirstFrame(b);
  ASSERT_NE(frame, nullptr);
  const std::u16string text(frame->store->first->text, frame->store->first->length);
  std::vector<std::vector<OBJECTSTR*>> objects;
  for (int32_t p = 0; p < b->document->pageCount; ++p) {
    objects.emplace_back();
    for (OBJECTSTR* o = b->document->pages[p].firstObject; o; o = o->next) objects.back().push_back(o);
  }
  EXPECT_EQ(txtPasteCommand(b, 0), 0);
  EXPECT_EQ(std::u16string(frame->store->first->text, frame->store->first->length), text);
  EXPECT_TRUE(InlineOle(b->document, frame->store->first).empty());
  for (int32_t p = 0; p < b->document->pageCount; ++p) {
    std::vector<OBJECTSTR*> now;
    for (OBJECTSTR* o = b->document->pages[p].firstObject; o; o = o->next) now.push_back(o);
    EXPECT_EQ(now, objects[static_cast<size_t>(p)]) << "page " << p;
  }
  EXPECT_EQ(b->editStore, frame->store) << "the caret stays in the frame";
  EXPECT_EQ(gxOleIsClipboardFormatAvailable(nullptr), 1);
  winFreeLoadedDocument(b);
  winFreeLoadedDocument(a);
  gxTestResetClipboard();
}

}  // namespace
