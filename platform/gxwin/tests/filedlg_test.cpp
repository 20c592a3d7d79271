// The file dialog run from scripts: the notifications its hook hears and
// in which order, a name the hook refuses keeping the dialog open for the
// next answer, the accepted name and file type handed back, a hook that
// ends the dialog itself, the extension template's own items, and what
// the dialog shows (title, button text, types, identity, folder); and on
// the desktop, the window its user operates: the folder's files of the
// chosen type, folders entered and left, a name typed or clicked, OK,
// Cancel and the preview drawn by the hook.
#include "gxwin/filedlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/edit.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "gxwin/listbox.h"
#include "gxwin/windialog.h"
#include "kvos/utf.h"
#include "../driver.h"
#include "dialogprobe.h"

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
// Extension 702: an owner-drawn preview 40 x 30 pixels (control 20).
const GXRESDIALOGITEM kPreviewed[] = {{GXDLG_OWNERDRAWN, 0, 20, 0, 40, 30, 0, 0u, 0, kEmpty}};
const char16_t kTitle[] = u"Pick a File", kButton[] = u"Take";
const char16_t kText[] = u"Text (*.txt)", kData[] = u"Data (*.csv)", kAll[] = u"All (*.*)";
const char16_t* const kTypes[] = {kText, kData, kAll};
const GXRESENTRY kEntries[] = {
    {GXRES_STRING, 5, 11, kTitle},      {GXRES_STRING, 6, 4, kButton},     {GXRES_LIST, 40, 3, kTypes},
    {GXRES_DIALOG, 700, 2, kExtension}, {GXRES_DIALOG, 701, 1, kOwnTypes}, {GXRES_DIALOG, 702, 1, kPreviewed},
};
const GXRESTABLE kModule = {"filedlgtest", sizeof kEntries / sizeof kEntries[0], kEntries};
// The same with labels: extension 700's check box reads "&Keep"; dialog
// 703 is a data-driven dialog holding the file dialog's area (item 0), a
// check box (control 15), the type (a choice without a control) and a
// button (control 30).
const GXRESITEMLOOK kKeepLooks[] = {{u"&Keep", u"", 0, 0, 0, 0, 0}, {u"", u"", 0, 0, 0, 0, 0}};
const GXRESDIALOGLOOK kKeepLook = {u"", 0, 0, 0, kKeepLooks};
const GXRESDIALOGITEM kAreaItems[] = {
    {GXDLG_KIND_TEXT, 0, GX_FILEDLG_AREA, 0, 0, 0, 0, 0u, 261, kEmpty},
    {GXDLG_KIND_CHECK, 0, 15, 0, 0, 1, 0, 0u, 0, kEmpty},
    {GXDLG_KIND_CHOICE, 0, 0, 0, 0, 1, 0, 0u, 0, kEmpty},
    {GXDLG_KIND_NONE, 0, 30, 0, 0, 0, 0, 0u, 0, kEmpty},
};
const GXRESITEMLOOK kAreaLooks[] = {{u"", u"", 0, 0, 0, 0, 0},
                                    {u"&New Window", u"", 0, 0, 0, 0, 0},
                                    {u"", u"", 0, 0, 0, 0, 0},
                                    {u"&Details", u"", 0, 0, 0, 0, 0}};
const GXRESDIALOGLOOK kAreaLook = {u"Open a Design", 0, 0, 0, kAreaLooks};
const GXRESENTRY kLabelledEntries[] = {
    {GXRES_LIST, 40, 3, kTypes},
    {GXRES_DIALOG, 700, 2, kExtension},
    {GXRES_DIALOG, 703, 4, kAreaItems},
    {GXRES_DIALOGLOOK, 700, 2, &kKeepLook},
    {GXRES_DIALOGLOOK, 703, 4, &kAreaLook},
};  // sorted by kind, then id
const GXRESTABLE kLabelled = {"filedlglabelled", sizeof kLabelledEntries / sizeof kLabelledEntries[0],
                              kLabelledEntries};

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

// ---- on the desktop ----

struct Display : gxw::Driver {
  bool HasDisplay() const override { return true; }
};

// What the user does, posted as the window opens: a message to one of its
// controls (0: the dialog itself).
struct Act {
  int32_t control;
  uint32_t message;
  WPARAM wParam;
  LPARAM lParam;
};
enum : int32_t { kUp = 1122, kFiles = 1123 };
Act Type(const char* text, std::vector<Act>* acts) {
  acts->push_back({GX_FILEDLG_NAME, GX_EM_SETSEL, 0, -1});
  for (const char* c = text; *c; ++c) acts->push_back({GX_FILEDLG_NAME, WM_CHAR, static_cast<WPARAM>(*c), 0});
  return {GX_FILEDLG_NAME, WM_KEYDOWN, GX_VK_RETURN, 0};
}
LPARAM Row(int32_t row) { return MAKELPARAM(20, 2 + row * GX_LIST_ROW_HEIGHT + GX_LIST_ROW_HEIGHT / 2); }

struct DeskUser {
  std::vector<Act> acts;
  int32_t endOnItem = -1;  // the item whose change makes the hook end the dialog with 5
  std::vector<std::string> lines;
  GXOPENFILENAME* request = nullptr;
  bool drawn = false;  // the preview was drawn by the hook
  RECT drawnRect{};
  bool paintAtOk = false;  // the window is painted when OK is pressed
  int32_t inkShown = 0;    // pixels of the hook's ink in that paint
};
constexpr COLORREF kPreviewInk = 0x00A000;
DeskUser* g_user = nullptr;

std::string Listed(HWND dialog) {
  HWND list = dialogprobe::ChildWithId(dialog, kFiles);
  std::string out;
  const auto n = static_cast<int32_t>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int32_t i = 0; i < n; ++i) {
    char16_t text[128] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out += (out.empty() ? "" : ",") + kvos::ToUtf8(text);
  }
  return out;
}

LRESULT DeskHook(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  DeskUser& u = *g_user;
  switch (message) {
    case WM_INITDIALOG:
      u.lines.push_back(dialog ? "272 " + Listed(dialog) : "272");
      for (const Act& a : u.acts) {
        HWND to = a.control ? dialogprobe::ChildWithId(dialog, a.control) : dialog;
        EXPECT_TRUE(to) << a.control;
        PostMessage(to, a.message, a.wParam, a.lParam);
      }
      return 1;
    case GX_FDN_SELCHANGE: {
      const char16_t* name = gxFileDialogName(u.request);
      u.lines.push_back("1286 " + kvos::ToUtf8(name ? name : u"(none)"));
      return 1;
    }
    case GX_FDN_TYPECHANGE:
      u.lines.push_back("1284 " + std::to_string(wParam) + " " + Listed(dialog));
      return 1;
    case GX_FDN_FILEOK: {
      const std::string name = kvos::ToUtf8(reinterpret_cast<GXOPENFILENAME*>(lParam)->file);
      const std::string leaf = name.substr(name.find_last_of('/') + 1);
      u.lines.push_back("1285 " + leaf);
      if (u.paintAtOk && dialog) {
        RECT r{};
        GetClientRect(dialog, &r);
        HDC dc = gxGetDIBDC(r.right, r.bottom);
        gxTestPaintInto(dialog, dc);
        u.inkShown = dialogprobe::PixelsOf(dc, r, kPreviewInk);
        gxDeleteDC(dc);
      }
      return leaf.find("bad") != std::string::npos ? 1 : 0;
    }
    case GXDLG_ITEMCHANGED: {
      const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
      u.lines.push_back("item " + std::to_string(wParam) + " " + std::to_string(n ? n->items[wParam].value : -1));
      if (static_cast<int32_t>(wParam) == u.endOnItem) gxGenEndDialog(dialog, 5);
      return 1;
    }
    case WM_DRAWITEM: {
      const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
      if (n && n->dc && n->control == 20 && dialog) {
        u.drawn = true;
        u.drawnRect = n->rect;
        if (HBRUSH ink = gxCreateSolidBrush(kPreviewInk)) {
          gxFillRect(n->dc, &n->rect, ink);
          gxDeleteBrush(ink);
        }
      }
      return 1;
    }
    default:
      return 0;
  }
}

// A folder of files of two types, a hidden one and a sub-folder.
class DesktopFileDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    gxw::UseDriverForTests(&display_);
    char pattern[] = "/tmp/kvfiledlgXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root_ = pattern;
    for (const char* name : {"a.txt", "b.csv", "notes.TXT", ".hidden.txt", "sub/d.csv", "sub/e.txt"}) {
      std::filesystem::create_directories(std::filesystem::path(root_ + "/" + name).parent_path());
      std::ofstream(root_ + "/" + name) << "x";
    }
  }
  void TearDown() override {
    gxw::UseDriverForTests(nullptr);
    std::filesystem::remove_all(root_);
  }
  Display display_;
  std::string root_;
};

TEST_F(DesktopFileDialog, TheUserChoosesAFileInAWindowOfItsOwn) {
  HINSTANCE module = gxRegisterResources(&kModule);
  struct Case {
    const char* what;
    const char* start;  // the folder shown first, under the fixture's
    std::vector<Act> acts;
    int32_t result;
    std::string file;  // afterwards, under the fixture's folder ("start.txt": unchanged)
    int32_t filterIndex;
    std::string heard;
  };
  std::vector<Case> cases;
  {
    Case c{"a file clicked and Enter", "", {}, 1, "a.txt", 1, ""};
    c.acts = {{kFiles, WM_LBUTTONDOWN, 1, Row(1)}, {kFiles, WM_LBUTTONUP, 0, Row(1)},
              {kFiles, WM_KEYDOWN, GX_VK_RETURN, 0}};
    c.heard = "272 [sub],a.txt,notes.TXT | 1286 a.txt | 1285 a.txt";
    cases.push_back(c);
  }
  {
    Case c{"a name typed", "", {}, 1, "z", 1, "272 [sub],a.txt,notes.TXT | 1286 z | 1285 z"};
    c.acts.push_back(Type("z", &c.acts));
    cases.push_back(c);
  }
  {
    // The type list by its keys; the folder entered by a double click.
    Case c{"another type and a folder", "", {}, 1, "sub/d.csv", 2, ""};
    c.acts = {{GX_FILEDLG_TYPES, WM_KEYDOWN, GX_VK_DOWN, 0}, {kFiles, WM_LBUTTONDBLCLK, 1, Row(0)},
              {kFiles, WM_LBUTTONUP, 0, Row(0)},         {kFiles, WM_LBUTTONDOWN, 1, Row(0)},
              {kFiles, WM_LBUTTONUP, 0, Row(0)},         {0, WM_COMMAND, IDOK, 0}};
    c.heard = "272 [sub],a.txt,notes.TXT | 1284 2 [sub],b.csv | 1286 d.csv | 1285 d.csv";
    cases.push_back(c);
  }
  {
    Case c{"Enter on a folder of the list opens it", "", {}, 1, "sub/e.txt", 1, ""};
    c.acts = {{kFiles, WM_LBUTTONDOWN, 1, Row(0)}, {kFiles, WM_LBUTTONUP, 0, Row(0)},
              {kFiles, WM_KEYDOWN, GX_VK_RETURN, 0}, {kFiles, WM_LBUTTONDOWN, 1, Row(0)},
              {kFiles, WM_LBUTTONUP, 0, Row(0)},     {kFiles, WM_KEYDOWN, GX_VK_RETURN, 0}};
    c.heard = "272 [sub],a.txt,notes.TXT | 1286 e.txt | 1285 e.txt";
    cases.push_back(c);
  }
  {
    Case c{"Up to the parent", "sub", {{kUp, BM_CLICK, 0, 0}}, 1, "a.txt", 1, ""};
    c.acts.push_back(Type("a.txt", &c.acts));
    c.heard = "272 e.txt | 1286 a | 1286 a. | 1286 a.t | 1286 a.tx | 1286 a.txt | 1285 a.txt";
    cases.push_back(c);
  }
  {
    // A folder's name typed opens it and empties the box.
    Case c{"a folder's name typed", "", {}, 1, "sub/e.txt", 1, ""};
    c.acts.push_back(Type("sub", &c.acts));
    c.acts.push_back({kFiles, WM_LBUTTONDOWN, 1, Row(0)});
    c.acts.push_back({kFiles, WM_LBUTTONUP, 0, Row(0)});
    c.acts.push_back({0, WM_COMMAND, IDOK, 0});
    c.heard = "272 [sub],a.txt,notes.TXT | 1286 s | 1286 su | 1286 sub | 1286  | 1286 e.txt | 1285 e.txt";
    cases.push_back(c);
  }
  {
    Case c{"refused, then another name", "", {}, 1, "ok", 1, ""};
    c.acts.push_back(Type("bad", &c.acts));
    c.acts.push_back(Type("ok", &c.acts));
    c.heard =
        "272 [sub],a.txt,notes.TXT | 1286 b | 1286 ba | 1286 bad | 1285 bad | 1286 o | 1286 ok | 1285 ok";
    cases.push_back(c);
  }
  cases.push_back({"Escape cancels", "", {{GX_FILEDLG_NAME, WM_KEYDOWN, GX_VK_ESCAPE, 0}}, 0, "start.txt", 0,
                   "272 [sub],a.txt,notes.TXT"});
  cases.push_back({"nobody left to answer", "", {}, 0, "start.txt", 0, "272 [sub],a.txt,notes.TXT"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string folder = kvos::ToUtf16(root_ + (c.start[0] ? "/" : "") + c.start);
    char16_t file[261] = u"start.txt";
    GXOPENFILENAME r{};
    DeskUser user;
    user.acts = c.acts;
    user.request = &r;
    g_user = &user;
    r.module = module;
    r.filter = 40;
    r.file = file;
    r.fileSize = 261;
    r.folder = folder.c_str();
    r.hook = DeskHook;
    EXPECT_EQ(gxGetFileNameDialog(&r), c.result);
    EXPECT_EQ(kvos::ToUtf8(file), c.file == "start.txt" ? c.file : root_ + "/" + c.file);
    EXPECT_EQ(r.filterIndex, c.filterIndex);
    EXPECT_EQ(Joined(user.lines), c.heard);
    g_user = nullptr;
  }
}

// The extension's owner-drawn item shows beside the list, drawn by the
// hook on the window's context; a script step for the dialog still
// answers it on the desktop, with no window.
TEST_F(DesktopFileDialog, ThePreviewIsDrawnByTheHookAndAScriptStillAnswers) {
  HINSTANCE module = gxRegisterResources(&kModule);
  const std::u16string folder = kvos::ToUtf16(root_);
  char16_t file[261] = u"";
  GXOPENFILENAME r{};
  DeskUser user;
  user.request = &r;
  user.acts.push_back(Type("a.txt", &user.acts));
  user.paintAtOk = true;
  g_user = &user;
  r.module = module;
  r.filter = 40;
  r.file = file;
  r.fileSize = 261;
  r.folder = folder.c_str();
  r.extension = 702;
  r.hook = DeskHook;
  EXPECT_EQ(gxGetFileNameDialog(&r), 1);
  EXPECT_TRUE(user.drawn);
  EXPECT_GT(user.drawnRect.right, 40);
  EXPECT_GT(user.drawnRect.bottom, 30);
  // What the hook drew shows in the window, the preview's whole size.
  EXPECT_EQ(user.inkShown, user.drawnRect.right * user.drawnRect.bottom);
  user = DeskUser{};
  user.request = &r;
  ASSERT_TRUE(gxScriptAdd("dialog 702: text 1 s.txt; ok"));
  EXPECT_EQ(gxGetFileNameDialog(&r), 1);
  EXPECT_EQ(kvos::ToUtf8(file), root_ + "/s.txt");
  EXPECT_EQ(Joined(user.lines), "272 | 1286 s.txt | 1285 s.txt");
  g_user = nullptr;
  gxScriptClear();
}

// An extension's check box shows with its template's label and its click
// reaches the hook as the item's change; a hook that ends the dialog with
// gxGenEndDialog on the window's handle ends it with that result.
TEST_F(DesktopFileDialog, TheExtensionsItemsShowAndTheHookMayEndTheWindow) {
  HINSTANCE module = gxRegisterResources(&kLabelled);
  const struct {
    const char* what;
    int32_t endOnItem;
    int32_t result;
    int64_t ticked;
    std::string heard;
  } cases[] = {
      {"ticked, then a name", -1, 1, 1, "272 [sub],a.txt,notes.TXT | item 0 1 | 1286 a | 1285 a"},
      {"the hook ends it", 0, 5, 1, "272 [sub],a.txt,notes.TXT | item 0 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string folder = kvos::ToUtf16(root_);
    char16_t file[261] = u"";
    GXOPENFILENAME r{};
    DeskUser user;
    user.request = &r;
    user.endOnItem = c.endOnItem;
    user.acts = {{11, BM_CLICK, 0, 0}};
    user.acts.push_back(Type("a", &user.acts));
    g_user = &user;
    r.module = module;
    r.filter = 40;
    r.file = file;
    r.fileSize = 261;
    r.folder = folder.c_str();
    r.extension = 700;
    r.hook = DeskHook;
    EXPECT_EQ(gxGetFileNameDialog(&r), c.result);
    EXPECT_EQ(Joined(user.lines), c.heard);
    g_user = nullptr;
  }
}

// A data-driven dialog that holds the file dialog's area is answered on
// the desktop in the file dialog's window: the name typed comes back in the
// area's item, the check box and the button of the template show and reach
// the procedure as a data-driven dialog's, which may end it.
struct AreaUser {
  std::vector<Act> acts;
  std::vector<std::string> heard;
  std::u16string title, newWindow, details;
  int32_t endOnItem = -1;
};
AreaUser* g_area = nullptr;
constexpr uint32_t kActNow = 0x8001;

LRESULT AreaOwner(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m != kActNow || !g_area) return DefWindowProc(w, m, wp, lp);
  HWND focus = GetFocus();
  HWND dialog = focus ? GetParent(focus) : HWND();
  if (!dialog) return 0;
  char16_t text[64] = {};
  GetWindowText(dialog, text, 64);
  g_area->title = text;
  GetWindowText(dialogprobe::ChildWithId(dialog, 15), text, 64);
  g_area->newWindow = text;
  GetWindowText(dialogprobe::ChildWithId(dialog, 30), text, 64);
  g_area->details = text;
  for (const Act& a : g_area->acts)
    PostMessage(a.control ? dialogprobe::ChildWithId(dialog, a.control) : dialog, a.message, a.wParam, a.lParam);
  return 0;
}

LRESULT AreaProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    g_area->heard.push_back("changed " + std::to_string(wParam) + (n && n->state == 42 ? "" : " without the state"));
    if (static_cast<int32_t>(wParam) == g_area->endOnItem) gxGenEndDialog(HWND(), 7);
  }
  if (message == WM_COMMAND && (wParam & 0xFFFF) == 30)
    g_area->heard.push_back(std::string("press 30") + (lParam == 42 ? "" : " without the state"));
  return 0;
}

TEST_F(DesktopFileDialog, ADataDrivenDialogWithTheFileAreaIsTheFileDialogsWindow) {
  HINSTANCE module = gxRegisterResources(&kLabelled);
  GXWNDCLASS cls{};
  cls.proc = AreaOwner;
  cls.className = u"FileAreaOwner";
  gxRegisterClass(&cls);
  const RECT place{0, 0, 900, 700};
  HWND owner = gxCreateWindow(u"FileAreaOwner", u"owner", WS_VISIBLE, &place, HWND(), 0, module, nullptr);
  ASSERT_TRUE(owner);
  const std::string folder = root_;
  ASSERT_EQ(chdir(folder.c_str()), 0);
  struct Case {
    const char* what;
    std::vector<Act> acts;
    int32_t endOnItem;
    int32_t result;
    std::string name;  // the area's text afterwards
    int64_t ticked;
    std::string heard;
  };
  std::vector<Case> cases;
  {
    Case c{"ticked, pressed, a name typed", {{15, BM_CLICK, 0, 0}, {30, BM_CLICK, 0, 0}}, -1, 1, root_ + "/b.csv", 1,
           "changed 1 | press 30 | changed 0 | changed 0 | changed 0 | changed 0 | changed 0"};
    c.acts.push_back(Type("b.csv", &c.acts));
    cases.push_back(c);
  }
  cases.push_back({"the procedure ends it", {{15, BM_CLICK, 0, 0}}, 1, 7, "start", 1, "changed 1"});
  cases.push_back({"Escape", {{GX_FILEDLG_NAME, WM_KEYDOWN, GX_VK_ESCAPE, 0}}, -1, 0, "start", 0, ""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AreaUser user;
    user.acts = c.acts;
    user.endOnItem = c.endOnItem;
    g_area = &user;
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, 703, &count);
    ASSERT_TRUE(items);
    ASSERT_EQ(count, 4);
    std::copy_n(u"start", 6, items[0].text);
    PostMessage(owner, kActNow, 0, 0);
    EXPECT_EQ(gxGenDialogBox(module, 703, owner, AreaProc, items, count, 42), c.result);
    EXPECT_EQ(user.title, u"Open a Design");
    EXPECT_EQ(user.newWindow, u"&New Window");
    EXPECT_EQ(user.details, u"&Details");
    EXPECT_EQ(kvos::ToUtf8(items[0].text), c.name);
    EXPECT_EQ(items[1].value, c.ticked);
    EXPECT_EQ(Joined(user.heard), c.heard);
    gxFreeDialogData(items, count);
    g_area = nullptr;
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
  }
  // A script step still answers it without a window.
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(module, 703, &count);
  ASSERT_TRUE(items);
  ASSERT_TRUE(gxScriptAdd("dialog 703: text 0 s.txt; ok"));
  AreaUser user;
  g_area = &user;
  EXPECT_EQ(gxGenDialogBox(module, 703, owner, AreaProc, items, count, 42), 1);
  EXPECT_EQ(kvos::ToUtf8(items[0].text), "s.txt");
  EXPECT_EQ(user.title, u"");  // no window was shown
  gxFreeDialogData(items, count);
  g_area = nullptr;
  gxScriptClear();
  DestroyWindow(owner);
}

}  // namespace
