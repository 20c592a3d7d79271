// Opening a project whose linked pictures' files are gone, as a user does:
// the designer asks about the first missing picture (dialog 2041). Going on
// and asking no more (button 11) reads the rest of the project without
// another question; going on (button 10) asks again for the next picture;
// stopping (button 13) opens nothing; choosing another file (button 12)
// shows that file instead and marks the project changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "canvas/objects.h"
#include "canvas/picturecreate.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string Png(const std::string& path, int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  EXPECT_TRUE(dc);
  if (dc) {
    EXPECT_TRUE(gxSaveDCToPng(dc, path.c_str()));
    gxDeleteDC(dc);
  }
  return path;
}

// A linked picture of a file put on the first disc design, in front of the
// page's other objects.
bool AddLinkedPicture(DOCUMENTSTR* d, const std::string& file, int32_t x, int32_t y) {
  GXPICSTR record{};
  gxSetPictureName(&record, kvos::ToUtf16(file).c_str(), 0, 0, 0);
  if (gxLoadPicture(nullptr, &record) != 0) return false;
  int32_t rect[4] = {x, y, x + 1200, y + 1200};
  PICTURESTR* p = objCreatePictureObject(d, nullptr, &record, rect, 0, 0, OBJ_PICFIT_PROPORTIONS);
  if (!p) return false;
  p->layout = 0;
  p->design = 0;
  p->block = 0;
  return objLinkToPage(d, p, nullptr, 0, 0) == 1;
}

class MissingPictureJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("missingpicture");
    project_ = dir_ + "/pictures.kvd";
    first_ = Png(dir_ + "/first.png", 40, 40);
    second_ = Png(dir_ + "/second.png", 40, 20);
    replacement_ = Png(dir_ + "/replacement.png", 30, 60);
    const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    const bool added = AddLinkedPicture(d, first_, 7700, 9000) && AddLinkedPicture(d, second_, 9200, 9000);
    const int32_t saved =
        added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project_).c_str(), 0, nullptr, 0) : 0;
    winFreeLoadedDocument(v);
    ASSERT_TRUE(added);
    ASSERT_EQ(saved, 1);
    std::remove(first_.c_str());
    std::remove(second_.c_str());
  }
  void TearDown() override { gxScriptClear(); }

  // The project opened with the answers given; the prompts shown.
  VIEWSTR* Open(const std::vector<std::string>& answers, int32_t* prompts) {
    gxScriptClear();
    for (const std::string& a : answers) EXPECT_TRUE(gxScriptAdd(a.c_str())) << a;
    gxTraceCapture(true);
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(project_).c_str());
    *prompts = 0;
    for (const std::string& line : gxTraceLines())
      if (line.rfind("dialog 2041 ->", 0) == 0) ++*prompts;
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    return v;
  }
  // The file names of the document's pictures that the test added.
  static std::vector<std::string> Names(DOCUMENTSTR* d) {
    std::vector<std::string> out;
    for (PICTURESTR* p = d->pictures; p; p = p->nextPicture)
      if (p->picture) out.push_back(kvos::ToUtf8(p->picture->fileName));
    return out;
  }

  std::string dir_, project_, first_, second_, replacement_;
};

TEST_F(MissingPictureJourney, GoOnAndAskNoMoreReadsTheRestWithoutAsking) {
  int32_t prompts = 0;
  VIEWSTR* v = Open({"dialog 2041: press 11; ok"}, &prompts);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(v->document->missingPicturePrompt, 1);
  winFreeLoadedDocument(v);
}

TEST_F(MissingPictureJourney, GoOnAsksForEachPicture) {
  int32_t prompts = 0;
  VIEWSTR* v = Open({"dialog 2041: press 10; ok", "dialog 2041: press 10; ok"}, &prompts);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(v->document->modified, 0);
  winFreeLoadedDocument(v);
}

TEST_F(MissingPictureJourney, StoppingOpensNothing) {
  int32_t prompts = 0;
  VIEWSTR* v = Open({"dialog 2041: press 13; ok"}, &prompts);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(prompts, 1);
  if (v) winFreeLoadedDocument(v);
}

TEST_F(MissingPictureJourney, AnotherFileIsShownInstead) {
  int32_t prompts = 0;
  VIEWSTR* v = Open({"dialog 2041: press 12; ok", "dialog 2117: text 0 " + replacement_ + "; ok",
                     "dialog 2041: press 10; ok"},
                    &prompts);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(prompts, 2);
  const std::vector<std::string> names = Names(v->document);
  int32_t replaced = 0;
  for (const std::string& n : names) replaced += n == replacement_ ? 1 : 0;
  EXPECT_EQ(replaced, 1);
  EXPECT_EQ(v->document->modified, 1);
  winFreeLoadedDocument(v);
}

}  // namespace
