// The picture file dialog run from scripts: a file that loads as a picture
// is handed back with the Save with Document choice; a wildcard or a folder
// is refused and the dialog asked again, a file that is no picture is
// refused with the load notice (2168); Cancel, or OK without a name, chose
// nothing.
#include "dialogs/picfiledlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(PictureFileDialog, HandsBackOnlyAFileThatLoadsAsAPicture) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("picfiledlg");
  const std::string picture = dir + "/dot.png", text = dir + "/notes.txt";
  HDC dc = gxGetDIBDC(4, 4);
  ASSERT_TRUE(dc);
  ASSERT_TRUE(gxSaveDCToPng(dc, picture.c_str()));
  gxDeleteDC(dc);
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    for (const std::string& line : c.script) ASSERT_TRUE(gxScriptAdd(line.c_str()));
    char16_t path[261] = u"left over";
    int32_t embed = 0, format = 7;
    EXPECT_EQ(dlgOpenPictureDialog(HWND(), nullptr, nullptr, path, &embed, &format, 1, -1, 0, nullptr), c.chosen);
    EXPECT_EQ(gxScriptPending(), 0u) << "every scripted dialog ran";
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(format, -1);
    if (c.chosen) {
      EXPECT_EQ(kvos::ToUtf8(path), picture);
      EXPECT_EQ(embed, c.embed);
    }
  }
  gxScriptClear();
}

}  // namespace
