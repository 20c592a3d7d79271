// The picture browser: the folder's files that match the first entry of
// the filter list, by name, one picked by script; cancelled, nothing
// picked, an empty folder or no record choose nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/picbrowse.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

const char16_t kPictures[] = u"Pictures (*.png; *.JPG)", kAll[] = u"All files";
const char16_t* const kTypes[] = {kPictures, kAll};
const char16_t* const kNoPatterns[] = {kAll};
const char16_t kTitle[] = u"Browse";
// Each entry gives kind, number, count and data: the count is 6 for the letters of "Browse", and
// the number of strings for a list. The record under test names its title and filter by these
// numbers.
const GXRESENTRY kEntries[] = {
    {GXRES_STRING, 5, 6, kTitle},
    {GXRES_LIST, 2045, 2, kTypes},
    {GXRES_LIST, 2046, 1, kNoPatterns},
};
const GXRESTABLE kTable = {"picbrowse", 3, kEntries};

// Joins the chosen paths, each followed by a bar, so one file gives "path|" and no choice gives an
// empty string. The list is a run of zero-terminated names closed by an empty one; stepping by
// length + 1 passes each terminator.
std::u16string Files(const GXBROWSEPICSTR& b) {
  std::u16string out;
  for (const char16_t* f = b.files; *f; f += std::char_traits<char16_t>::length(f) + 1) out += std::u16string(f) + u"|";
  return out;
}

TEST(PictureBrowser, ListsTheFoldersPicturesByNameAndHandsBackThePickedOne) {
  HINSTANCE module = gxRegisterResources(&kTable);
  const std::string dir = kvtest::NewTempDir("picbrowse");
  for (const char* name : {"b.png", "a.jpg", "c.PNG", "notes.txt"}) ASSERT_TRUE(kvtest::WriteFile(dir + "/" + name, "x"));
  // The name matches *.png, so only its being a folder keeps the counts at 3 and, without
  // patterns, 4.
  ASSERT_TRUE(kvos::MakeFolders(dir + "/sub.png"));  // a folder is no picture
  const std::string empty = kvtest::NewTempDir("picbrowse-empty");
  const struct {
    const char* what;
    std::string folder;
    uint32_t filter;
    // The second number of a pick counts from 0 in the sorted list: of a.jpg, b.png, c.PNG, "pick
    // 0 2" takes c.PNG.
    std::string script;
    int32_t answer;
    std::string file;  // the chosen file's name
    std::string listed;
  } cases[] = {
      // Patterns match without regard to case; names come sorted.
      {"the first picture", dir, 2045, "dialog 1122: pick 0 0; ok", 1, "a.jpg", "3 pictures"},
      {"the third", dir, 2045, "dialog 1122: pick 0 2; ok", 1, "c.PNG", "3 pictures"},
      {"a list without patterns shows every file", dir, 2046, "dialog 1122: pick 0 3; ok", 1, "notes.txt",
       "4 pictures"},
      {"cancelled", dir, 2045, "dialog 1122: pick 0 1; cancel", 0, "", "3 pictures"},
      {"nothing picked", dir, 2045, "dialog 1122: ok", 0, "", "3 pictures"},
      {"an empty folder", empty, 2045, "dialog 1122: ok", 0, "", "0 pictures"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script.c_str()));
    GXBROWSEPICSTR b{};
    b.module = module;
    b.dialog = 1122;
    b.title = 5;
    b.filter = c.filter;
    const std::u16string folder = kvos::ToUtf16(c.folder);
    // The copy brings no terminator; the zeroed record supplies it.
    std::copy(folder.begin(), folder.end(), b.folder);
    gxTraceCapture(true);
    EXPECT_EQ(gxBrowseForPic(&b), c.answer);
    std::string trace;
    for (const std::string& line : gxTraceLines()) trace += line + "\n";
    gxTraceCapture(false);
    EXPECT_NE(trace.find("picture browser 1122 \"Browse\": " + c.listed), std::string::npos) << trace;
    // No step left over means the dialog ran the whole script, also where nothing is chosen.
    EXPECT_EQ(gxScriptPending(), 0u);
    // At most one file is picked, so the count equals the answer.
    EXPECT_EQ(b.count, c.answer);
    EXPECT_EQ(kvos::ToUtf8(Files(b)), c.file.empty() ? "" : c.folder + "/" + c.file + "|");
    EXPECT_EQ(kvos::ToUtf8(b.folder), c.folder);
  }
  EXPECT_EQ(gxBrowseForPic(nullptr), 0);
  gxScriptClear();
}

}  // namespace
