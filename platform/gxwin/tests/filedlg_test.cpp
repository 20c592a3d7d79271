// The file dialog run from scripts: the notifications its hook hears and
// in which order, a name the hook refuses keeping the dialog open for the
// next answer, the accepted name and file type handed back, a hook that
// ends the dialog itself, the extension template's own items, and what
// the dialog shows (title, button text, types, identity, folder).
#include "gxwin/filedlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"

namespace {

const char16_t kEmpty[] = u"";
// Extension 700: a check box (control 11) first, then the name box; the
// type list is the library's, after them. Extension 701 has a type list of
// its own (a number) at item 0 and no name box.
const GXRESDIALOGITEM kExtension[] = {
    {GXDLG_KIND_CHECK, 0, 11, 0, 0, 0, 0, 0u, 0, kEmpty},
    {GXDLG_KIND_TEXT, 0, GX_FILEDLG_NAME, 0, 0, 0, 0, 0u, 0, kEmpty},
};
const GXRESDIALOGITEM kOwnTypes[] = {{GXDLG_KIND_NUMBER, 0, GX_FILEDLG_TYPES, 0, 0, 9, 0, 0u, 0, kEmpty}};
const char16_t kTitle[] = u"Pick a File", kButton[] = u"Take";
const char16_t kText[] = u"Text (*.txt)", kData[] = u"Data (*.csv)", kAll[] = u"All (*.*)";
const char16_t* const kTypes[] = {kText, kData, kAll};
const GXRESENTRY kEntries[] = {
    {GXRES_STRING, 5, 11, kTitle},      {GXRES_STRING, 6, 4, kButton},     {GXRES_LIST, 40, 3, kTypes},
    {GXRES_DIALOG, 700, 2, kExtension}, {GXRES_DIALOG, 701, 1, kOwnTypes},
};
const GXRESTABLE kModule = {"filedlgtest", sizeof kEntries / sizeof kEntries[0], kEntries};

// What the hook heard, one entry a notification: "272", "1286 name",
// "1284 2", "1285 name", "item 0" (an extension item changed, with the
// hook's data), "press 50".
struct Heard {
  std::vector<std::string> lines;
  bool refuseBad = true;  // refuses names that contain "bad"
  GXOPENFILENAME* request = nullptr;
};
Heard* g_heard = nullptr;
constexpr intptr_t kHookData = 4242;

LRESULT Hook(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Heard& h = *g_heard;
  switch (message) {
    case WM_INITDIALOG:
      h.lines.push_back(reinterpret_cast<GXOPENFILENAME*>(lParam) == h.request ? "272" : "272 without the request");
      return 1;
    case GX_FDN_SELCHANGE: {
      const char16_t* name = gxFileDialogName(h.request);
      h.lines.push_back("1286 " + kvos::ToUtf8(name ? name : u"(none)"));
      return 1;
    }
    case GX_FDN_TYPECHANGE:
      h.lines.push_back("1284 " + std::to_string(wParam));
      return 1;
    case GX_FDN_FILEOK: {
      const auto* r = reinterpret_cast<GXOPENFILENAME*>(lParam);
      const std::string name = kvos::ToUtf8(r->file);
      h.lines.push_back("1285 " + name);
      return h.refuseBad && name.find("bad") != std::string::npos ? 1 : 0;
    }
    case GXDLG_ITEMCHANGED: {
      const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
      h.lines.push_back("item " + std::to_string(wParam) + (n && n->state == kHookData ? "" : " without the data"));
      return 1;
    }
    case WM_COMMAND:
      h.lines.push_back("press " + std::to_string(wParam & 0xFFFF) + (lParam == kHookData ? "" : " without the data"));
      if ((wParam & 0xFFFF) == 50) gxGenEndDialog(dialog, -1);  // the dialog's Browse-like button
      return 1;
    default:
      return 0;
  }
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : " | ") + l;
  return s;
}

TEST(FileDialog, TheHookHearsTheNotificationsAndMayRefuseAName) {
  HINSTANCE module = gxRegisterResources(&kModule);
  const struct {
    const char* what;
    uint32_t extension;
    std::vector<std::string> script;
    int32_t result;
    std::string file;  // the caller's buffer afterwards
    int32_t filterIndex;  // afterwards; the caller's 0 stays when nothing was accepted
    std::string heard;
  } cases[] = {
      {"a name typed and accepted", 0, {"dialog 60140: text 0 a.txt; ok"}, 1, "a.txt", 1,
       "272 | 1286 a.txt | 1285 a.txt"},
      {"another type, then a name", 0, {"dialog 60140: pick 1 2; text 0 b.csv; ok"}, 1, "b.csv", 3,
       "272 | 1284 3 | 1286 b.csv | 1285 b.csv"},
      // Refused: the dialog stays open (opened once) and takes the next
      // answer; its box still shows the refused name.
      {"refused, then another name", 0, {"dialog 60140: text 0 bad.txt; ok", "dialog 60140: text 0 good.txt; ok"}, 1,
       "good.txt", 1, "272 | 1286 bad.txt | 1285 bad.txt | 1286 good.txt | 1285 good.txt"},
      {"refused, then the box's name again", 0, {"dialog 60140: text 0 bad.txt; ok", "dialog 60140: ok"}, 0,
       "start.txt", 0, "272 | 1286 bad.txt | 1285 bad.txt | 1285 bad.txt"},
      {"refused with nobody left to answer", 0, {"dialog 60140: text 0 bad.txt; ok"}, 0, "start.txt", 0,
       "272 | 1286 bad.txt | 1285 bad.txt"},
      {"refused, then cancelled", 0, {"dialog 60140: text 0 bad.txt; ok", "dialog 60140: cancel"}, 0, "start.txt", 0,
       "272 | 1286 bad.txt | 1285 bad.txt"},
      {"cancelled", 0, {"dialog 60140: text 0 c.txt; cancel"}, 0, "start.txt", 0, "272 | 1286 c.txt"},
      {"OK with the box emptied", 0, {"dialog 60140: text 0 ; ok"}, 0, "start.txt", 0, "272 | 1286 "},
      // The extension's own items: its check box is heard as an item change
      // with the hook's data; the name box sits where the template put it,
      // the type list after the template's items.
      {"an extension item", 700, {"dialog 700: set 0 1; pick 2 1; text 1 d.csv; ok"}, 1, "d.csv", 2,
       "272 | item 0 | 1284 2 | 1286 d.csv | 1285 d.csv"},
      // A button whose hook ends the dialog: its result as it gave it, no
      // file checked.
      {"the hook ends the dialog", 700, {"dialog 700: text 1 e.txt; press 50; ok"}, -1, "start.txt", 0,
       "272 | 1286 e.txt | press 50"},
      {"a template's own type list", 701, {"dialog 701: set 0 2; text 1 f.txt; ok"}, 1, "f.txt", 3,
       "272 | 1284 3 | 1286 f.txt | 1285 f.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    for (const std::string& line : c.script) ASSERT_TRUE(gxScriptAdd(line.c_str())) << line;
    char16_t file[64] = u"start.txt";
    GXOPENFILENAME r{};
    Heard heard;
    heard.request = &r;
    g_heard = &heard;
    r.module = module;
    r.filter = 40;
    r.file = file;
    r.fileSize = 64;
    r.extension = c.extension;
    r.hook = Hook;
    r.hookData = kHookData;
    EXPECT_EQ(gxGetFileNameDialog(&r), c.result);
    EXPECT_EQ(kvos::ToUtf8(file), c.file);
    EXPECT_EQ(r.filterIndex, c.filterIndex);
    EXPECT_EQ(Joined(heard.lines), c.heard);
    EXPECT_EQ(gxScriptPending(), 0u) << "every answer was taken";
    EXPECT_EQ(gxFileDialogName(&r), nullptr) << "not running any more";
    EXPECT_EQ(r.items, nullptr);
    g_heard = nullptr;
  }
  gxScriptClear();
}

TEST(FileDialog, ShowsTheRequestsTextsTypesIdentityAndFolder) {
  HINSTANCE module = gxRegisterResources(&kModule);
  const uint8_t client[16] = {0x1F, 0x2E, 0x3D, 0x4C, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const struct {
    const char* what;
    uint32_t title, button, filter;
    int32_t filterIndex;
    const char16_t* folder;
    const char* typed;
    std::u16string title_, button_;
    int32_t types;
    std::string file;
    int32_t chosenIndex;
  } cases[] = {
      {"the request's texts; a relative name in its folder", 5, 6, 40, 2, u"/data/in", "x.csv", u"Pick a File", u"Take",
       3, "/data/in/x.csv", 2},
      {"the library's texts; an absolute name as it is", 0, 0, 40, 3, u"/data/in/", "/elsewhere/y.txt", u"Open",
       u"Open", 3, "/elsewhere/y.txt", 3},
      {"a type past the list starts on the first", 5, 0, 40, 9, u"/data", "z", u"Pick a File", u"Open", 3,
       "/data/z", 1},
      {"no type list", 0, 0, 0, 2, u"/data", "w", u"Open", u"Open", 0, "/data/w", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 60140: text 0 ") + c.typed + "; ok").c_str()));
    char16_t file[64] = {};
    GXOPENFILENAME r{};
    r.module = module;
    r.title = c.title;
    r.buttonText = c.button;
    r.filter = c.filter;
    r.filterIndex = c.filterIndex;
    r.file = file;
    r.fileSize = 64;
    r.folder = c.folder;
    std::copy(client, client + 16, r.client);
    ASSERT_EQ(gxGetFileNameDialog(&r), 1);
    EXPECT_EQ(kvos::ToUtf8(file), c.file);
    EXPECT_EQ(r.filterIndex, c.chosenIndex);
    GXFILEDLGFACE face{};
    ASSERT_TRUE(gxLastFileDialog(&face));
    EXPECT_EQ(face.dialog, GX_FILE_DIALOG);
    EXPECT_EQ(std::u16string(face.title), c.title_);
    EXPECT_EQ(std::u16string(face.button), c.button_);
    EXPECT_EQ(face.types, c.types);
    EXPECT_EQ(std::u16string(face.folder), std::u16string(c.folder));
    EXPECT_EQ(std::vector<uint8_t>(face.client, face.client + 16), std::vector<uint8_t>(client, client + 16));
  }
  gxScriptClear();
}

TEST(FileDialog, RequestsItCannotRunChooseNothing) {
  HINSTANCE module = gxRegisterResources(&kModule);
  gxScriptClear();
  char16_t file[8] = u"keep";
  GXOPENFILENAME r{};
  r.module = module;
  r.file = file;
  r.fileSize = 8;
  EXPECT_EQ(gxGetFileNameDialog(nullptr), 0);
  r.extension = 799;  // no such template
  EXPECT_EQ(gxGetFileNameDialog(&r), 0);
  r.extension = 0;
  r.fileSize = 1;  // no room for a name
  EXPECT_EQ(gxGetFileNameDialog(&r), 0);
  // A name that with its folder is longer than the caller's buffer is not
  // cut to another file.
  r.fileSize = 8;
  r.folder = u"/a/long/folder";
  ASSERT_TRUE(gxScriptAdd("dialog 60140: text 0 n.txt; ok"));
  EXPECT_EQ(gxGetFileNameDialog(&r), 0);
  EXPECT_EQ(std::u16string(file), u"keep");
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxIsLegacyCommDialog(), 0);
}

// Types made while the program runs stand where no type list is named; a
// request whose name must lie in a folder that exists keeps the dialog
// open for another name, and chooses nothing when nobody is left to give
// one.
TEST(FileDialog, TypesGivenAsTextsAndNamesInFoldersThatExist) {
  HINSTANCE module = gxRegisterResources(&kModule);
  gxScriptClear();
  const std::string dir = ::testing::TempDir();
  const char16_t* const types[] = {u"Songs (*.mp3)", u"Sounds (*.wav)", u"All (*.*)"};
  char16_t file[261] = u"";
  GXOPENFILENAME r{};
  r.module = module;
  r.file = file;
  r.fileSize = 261;
  r.filterTexts = types;
  r.filterCount = 3;
  r.filterIndex = 2;
  r.flags = GX_OFN_PATHMUSTEXIST;
  ASSERT_TRUE(gxScriptAdd("dialog 60140: text 0 /no/such/folder/a.mp3; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 60140: text 0 " + dir + "a.mp3; set 1 2; ok").c_str()));
  ASSERT_EQ(gxGetFileNameDialog(&r), 1);
  EXPECT_EQ(kvos::ToUtf8(file), dir + "a.mp3");
  EXPECT_EQ(r.filterIndex, 3);
  GXFILEDLGFACE face{};
  ASSERT_TRUE(gxLastFileDialog(&face));
  EXPECT_EQ(face.types, 3);
  EXPECT_EQ(gxScriptPending(), 0u);
  // Unanswered after the refusal: nothing chosen, the name kept.
  ASSERT_TRUE(gxScriptAdd("dialog 60140: text 0 /no/such/folder/b.mp3; ok"));
  EXPECT_EQ(gxGetFileNameDialog(&r), 0);
  EXPECT_EQ(kvos::ToUtf8(file), dir + "a.mp3");
  // Without the flag the same name is taken as it stands.
  r.flags = 0;
  ASSERT_TRUE(gxScriptAdd("dialog 60140: text 0 /no/such/folder/b.mp3; ok"));
  EXPECT_EQ(gxGetFileNameDialog(&r), 1);
  EXPECT_EQ(kvos::ToUtf8(file), "/no/such/folder/b.mp3");
  gxScriptClear();
}

}  // namespace
