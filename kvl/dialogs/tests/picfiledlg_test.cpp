// The picture file dialog run from scripts: a file that loads as a picture
// is handed back with the Save with Document choice and its format; a
// wildcard or a folder is refused and the dialog asked again, a file that
// is no picture is refused with the load notice (2168); Cancel, or OK
// without a name, chose nothing. The merge switch leads to the field
// chooser (2090), whose way back leads to the file dialog again; Always
// Preview shows each file picked, fitted into the box without enlarging.
#include "dialogs/picfiledlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/services.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/filedlg.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "insertdoc.h"
#include "kvos/utf.h"
#include "kvtest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A PNG of one colour.
std::string Png(const std::string& dir, const std::string& name, int32_t w, int32_t h, COLORREF colour) {
  const std::string path = dir + "/" + name;
  HDC dc = gxGetDIBDC(w, h);
  EXPECT_TRUE(dc);
  if (!dc) return path;
  gxSetMapMode(dc, GX_MM_TEXT);
  HBRUSH brush = gxCreateSolidBrush(colour);
  const RECT all{0, 0, w, h};
  gxFillRect(dc, &all, brush);
  gxDeleteBrush(brush);
  EXPECT_TRUE(gxSaveDCToPng(dc, path.c_str()));
  gxDeleteDC(dc);
  return path;
}

void Put(const std::u16string& text, char16_t (&path)[261]) {
  const size_t n = std::min<size_t>(text.size(), 260);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), path);
  path[n] = 0;
}

void Script(const std::vector<std::string>& lines) {
  gxScriptClear();
  for (const std::string& line : lines) ASSERT_TRUE(gxScriptAdd(line.c_str())) << line;
}

TEST(PictureFileDialog, HandsBackOnlyAFileThatLoadsAsAPicture) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("picfiledlg");
  const std::string picture = Png(dir, "dot.png", 4, 4, 0xFFFFFF);
  const std::string text = dir + "/notes.txt";
  ASSERT_TRUE(kvtest::WriteFile(text, "not a picture"));
  const struct {
    const char* what;
    std::vector<std::string> script;
    int32_t chosen;
    int32_t embed;
  } cases[] = {
      // A load notice (2168) is scripted where one is due: every scripted
      // step must run.
      {"a picture, saved with the document", {"dialog 2117: text 0 " + picture + "; set 1 1; ok"}, 1, 1},
      {"a picture, linked", {"dialog 2117: text 0 " + picture + "; set 1 0; ok"}, 1, 0},
      {"a folder, then the picture", {"dialog 2117: text 0 " + dir + "; ok", "dialog 2117: text 0 " + picture + "; ok"}, 1, 0},
      {"a wildcard, then cancel", {"dialog 2117: text 0 " + dir + "/*.png; ok", "dialog 2117: cancel"}, 0, 0},
      {"no picture, then cancel",
       {"dialog 2117: text 0 " + text + "; ok", "dialog 2168: ok", "dialog 2117: cancel"}, 0, 0},
      {"a missing file, then the picture",
       {"dialog 2117: text 0 " + dir + "/gone.png; ok", "dialog 2168: ok", "dialog 2117: text 0 " + picture + "; ok"},
       1, 0},
      {"OK without a name", {"dialog 2117: ok"}, 0, 0},
      // Browse: the picture browser (1122) on the folder of the name in
      // the box lists the folder's pictures (not the text file); the one
      // picked is handed back as a confirmed one is.
      {"Browse, a picture picked",
       {"dialog 2117: text 0 " + picture + "; set 1 1; press 31; ok", "dialog 1122: pick 0 0; ok"}, 1, 1},
      {"Browse from the folder itself", {"dialog 2117: text 0 " + dir + "; press 31; ok", "dialog 1122: pick 0 0; ok"},
       1, 0},
      {"Browse, cancelled", {"dialog 2117: text 0 " + picture + "; press 31; ok", "dialog 1122: cancel"}, 0, 0},
      {"Browse, nothing picked", {"dialog 2117: text 0 " + picture + "; press 31; ok", "dialog 1122: ok"}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Script(c.script);
    char16_t path[261] = u"left over";
    int32_t embed = 0, format = 7;
    EXPECT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, &embed, &format, 1, -1, 0, nullptr), c.chosen);
    EXPECT_EQ(gxScriptPending(), 0u) << "every scripted dialog ran";
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(format, c.chosen ? 1 : -1);
    if (c.chosen) {
      EXPECT_EQ(kvos::ToUtf8(path), picture);
      EXPECT_EQ(embed, c.embed);
    }
  }
  gxScriptClear();
}

// The dialog is the window library's file dialog with the picture
// dialog's extension: its title, button text, the picture types and an
// identity of its own.
TEST(PictureFileDialog, RunsAsTheWindowLibrarysFileDialog) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  Script({"dialog 2117: cancel"});
  char16_t path[261] = {};
  EXPECT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, nullptr, 1, 0, 0, nullptr), 0);
  GXFILEDLGFACE face{};
  ASSERT_TRUE(gxLastFileDialog(&face));
  EXPECT_EQ(face.dialog, DLG_PICTURE_FILE);
  EXPECT_EQ(std::u16string(face.title), u"New Picture");
  EXPECT_EQ(std::u16string(face.button), u"Open");
  EXPECT_EQ(face.types, 3);
  EXPECT_NE(std::count(face.client, face.client + 16, 0), 16) << "the dialog has an identity";
  EXPECT_EQ(gxScriptPending(), 0u);
  gxScriptClear();
}

TEST(PictureFileDialog, TitleFollowsTheCallAndAnUnchangedNameIsNotLoadedAgain) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("picfiletitle");
  const std::string picture = Png(dir, "a.png", 4, 4, 0);
  const struct {
    int32_t newPicture, titleId;
    const char16_t* title;
  } cases[] = {{1, 0, u"New Picture"}, {0, 0, u"Picture File Name"}, {0, 2124, u"The picture file '%s'"}};
  for (const auto& c : cases) {
    Script({"dialog 2117: ok"});
    char16_t path[261] = {};
    Put(kvos::ToUtf16(picture), path);
    int32_t format = 7;
    // Handed the same name back, the dialog accepts it as it is.
    EXPECT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, &format, c.newPicture, 0, c.titleId,
                                   nullptr),
              c.newPicture ? 0 : 1);
    EXPECT_EQ(std::u16string(dlgPictureFileFace()->title), c.title);
    EXPECT_EQ(format, -1);
  }
  gxScriptClear();
}

// A document whose merge source has the fields City, Photo and Logo.
struct MergeDoc : insertdoc::Doc {
  std::vector<std::u16string> names{u"City", u"Photo", u"Logo"};
  std::vector<char16_t*> list;
  MergeDoc() {
    for (auto& n : names) list.push_back(n.data());
    if (d) {
      d->fieldNames = list.data();
      d->fieldCount = static_cast<int32_t>(list.size());
    }
  }
  ~MergeDoc() {
    if (d) {
      d->fieldNames = nullptr;
      d->fieldCount = 0;
    }
  }
};

TEST(PictureFileDialog, MergeSwitchChoosesAFieldAndTheChooserLeadsBack) {
  const std::string dir = kvtest::NewTempDir("picfilemerge");
  const std::string picture = Png(dir, "b.png", 4, 4, 0);
  const struct {
    const char* what;
    const char16_t* handed;
    std::vector<std::string> script;
    int32_t chosen;
    std::u16string path;
    int32_t embed, option;
  } cases[] = {
      {"the switch, then a field with the option",
       u"",
       {"dialog 2117: set 1 1; press 19; ok", "dialog 2090: set 0 1; set 1 1; ok"},
       1,
       u"{Photo}",
       0,
       1},
      {"a field handed in opens the chooser on it",
       u"{Logo}",
       {"dialog 2090: ok"},
       1,
       u"{Logo}",
       0,
       0},
      {"the chooser's way back, then a file",
       u"{Logo}",
       {"dialog 2090: press 13; ok", "dialog 2117: text 0 " + picture + "; set 1 1; ok"},
       1,
       kvos::ToUtf16(picture),
       1,
       0},
      {"the chooser cancelled cancels the call", u"", {"dialog 2117: press 19; ok", "dialog 2090: cancel"}, 0, u"", 0, 0},
      {"back to the file dialog, then cancelled",
       u"{City}",
       {"dialog 2090: press 13; cancel", "dialog 2117: cancel"},
       0,
       u"",
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MergeDoc doc;
    Script(c.script);
    char16_t path[261] = {};
    Put(c.handed, path);
    int32_t embed = 0, option = 0, format = 0;
    EXPECT_EQ(dlgOpenPictureDialog(HWND(), doc.d, &doc.view, path, &embed, &format, 0, 0, 0, &option), c.chosen);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    if (!c.chosen) continue;
    EXPECT_EQ(std::u16string(path), c.path);
    EXPECT_EQ(embed, c.embed);
    EXPECT_EQ(option, c.option);
  }
}

TEST(PictureFileDialog, MergeSwitchWithoutFieldNamesCancels) {
  insertdoc::Doc doc;
  Script({"dialog 2117: press 19; ok"});
  char16_t path[261] = {};
  EXPECT_EQ(dlgOpenPictureDialog(HWND(), doc.d, &doc.view, path, nullptr, nullptr, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
}

TEST(PictureFileDialog, PreviewIsFittedWithoutEnlarging) {
  const struct {
    int32_t w, h;
    RECT box, expect;
  } cases[] = {
      {100, 50, {0, 0, 80, 80}, {0, 20, 80, 60}},
      {100, 50, {0, 0, 200, 200}, {50, 75, 150, 125}},
      {50, 100, {0, 0, 80, 80}, {20, 0, 60, 80}},
      {300, 100, {10, 10, 40, 20}, {10, 10, 40, 20}},
      {0, 50, {0, 0, 80, 80}, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const RECT r = dlgFitPicturePreview(c.w, c.h, c.box);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.expect.left, c.expect.top, c.expect.right, c.expect.bottom}))
        << c.w << " x " << c.h;
  }
}

struct Drawn {
  COLORREF centre = 0, corner = 0;
  int32_t count = 0;
};
void OnDrawn(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != DLG_PICTURE_FILE || item != PFI_PREVIEW_BOX) return;
  auto* d = static_cast<Drawn*>(user);
  d->centre = gxGetPixel(dc, 60, 60);
  d->corner = gxGetPixel(dc, 1, 1);
  ++d->count;
}

TEST(PictureFileDialog, AlwaysPreviewShowsEachFilePicked) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_TRUE(gxCfgOpen(u"KvlPicFilePreviewTest"));
  gxWriteCfgInt(appSettingsKey, u"PicPreview", 0);
  const std::string dir = kvtest::NewTempDir("picfilepreview");
  const std::string red = Png(dir, "red.png", 100, 50, 0x0000FF);
  const std::string text = dir + "/notes.txt";
  ASSERT_TRUE(kvtest::WriteFile(text, "not a picture"));
  Drawn drawn;
  gxTestSetDrawnItemHook(OnDrawn, &drawn);
  // Always Preview on, a picture: previewed 120 wide (never enlarged: 100
  // x 50 centred).
  Script({"dialog 2117: set 2 1; text 0 " + red + "; cancel"});
  char16_t path[261] = {};
  EXPECT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, nullptr, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(kvos::ToUtf8(dlgPictureFileFace()->previewName), red);
  const RECT r = dlgPictureFileFace()->previewRect;
  EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}), (std::vector<int32_t>{10, 35, 110, 85}));
  EXPECT_EQ(drawn.centre, 0x0000FFu);
  EXPECT_EQ(drawn.corner, 0xC0C0C0u);
  // The switch is remembered: the next dialog previews at once; a file that
  // is no picture shows the load notice and blanks the preview.
  EXPECT_EQ(gxGetCfgInt(appSettingsKey, u"PicPreview", 0), 1);
  Script({"dialog 2117: text 0 " + red + "; text 0 " + text + "; cancel", "dialog 2168: ok"});
  EXPECT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, nullptr, 1, 0, 0, nullptr), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(dlgPictureFileFace()->previewName[0], 0);
  EXPECT_EQ(drawn.centre, 0xC0C0C0u);
  // Off: nothing previewed; Preview shows the file once asked.
  Script({"dialog 2117: set 2 0; text 0 " + red + "; cancel"});
  dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, nullptr, 1, 0, 0, nullptr);
  EXPECT_EQ(dlgPictureFileFace()->previewName[0], 0);
  Script({"dialog 2117: text 0 " + red + "; press 14; cancel"});
  dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, nullptr, 1, 0, 0, nullptr);
  EXPECT_EQ(kvos::ToUtf8(dlgPictureFileFace()->previewName), red);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  gxCfgClose(0);
  gxScriptClear();
}

TEST(PictureFileDialog, FileTypeOfANewPictureIsOfferedAgain) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_TRUE(gxCfgOpen(u"KvlPicFileTypeTest"));
  gxWriteCfgInt(appSettingsKey, u"PicType", -1);
  const std::string dir = kvtest::NewTempDir("picfiletype");
  const std::string picture = Png(dir, "c.png", 4, 4, 0);
  char16_t path[261] = {};
  Script({"dialog 2117: set 5 2; text 0 " + picture + "; ok"});
  ASSERT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, nullptr, 1, 0, 0, nullptr), 1);
  EXPECT_EQ(gxGetCfgInt(appSettingsKey, u"PicType", -1), 2);
  // A change of picture (not new) neither starts from it nor changes it.
  Script({"dialog 2117: set 5 1; text 0 " + picture + "; ok"});
  ASSERT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, nullptr, nullptr, 0, 0, 0, nullptr), 1);
  EXPECT_EQ(gxGetCfgInt(appSettingsKey, u"PicType", -1), 2);
  gxCfgClose(0);
  gxScriptClear();
}

}  // namespace
