// The hosted panel pages of the touch-up and effects tools: the editor as
// the page's command set (its interface ids, names and reference count),
// the browser made on the first panel tool, the page of each tool with its
// captions filled in, its place under the picture, the page's commands
// choosing effects and lighting the kind in force, and the owner window
// kept from input while an effect is applied.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gxtest.h"
#include "gxwin/webbrowser.h"
#include "kvos/utf.h"

namespace {

using namespace pictool;

std::vector<int32_t> g_enables;
LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_ENABLE) g_enables.push_back(static_cast<int32_t>(wp));
  return DefWindowProc(w, m, wp, lp);
}

std::u16string Text(HWND browser, const char16_t* id) {
  for (GXWEBNODE* n : gxWebElements(browser, "*")) {
    std::u16string v;
    if (gxWebGetAttribute(n, "id", &v) && v == id) return gxWebGetText(n);
  }
  return u"<missing>";
}

class Panel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    if (!gxClassExists(u"PanelTestHost")) {
      GXWNDCLASS c{};
      c.proc = HostProc;
      c.className = u"PanelTestHost";
      gxRegisterClass(&c);
    }
    const RECT r{0, 0, 800, 520};
    host_ = gxCreateWindow(u"PanelTestHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, host_, 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    g_enables.clear();
  }
  void TearDown() override { DestroyWindow(host_); }
  void Load(const std::u16string& path) {
    GXPICEDITPIC r{};
    std::u16string p = path;
    r.picturePath = p.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
  }
  BOOL Request(const char* text) {
    std::u16string answer;
    return gxWebPageRequest(e_->browser_, text, std::strlen(text), &answer);
  }

  HWND host_{}, window_{};
  bcPictureEditor* e_ = nullptr;
};

TEST_F(Panel, TheEditorIsThePagesCommandSet) {
  const GUID dispatch{0x00020400, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const GUID other{0x00020401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  const int32_t before = e_->references_.load();
  void* out = nullptr;
  EXPECT_EQ(e_->QueryInterface(gxIID_IUnknown(), &out), 0);
  EXPECT_EQ(out, static_cast<GXWebBrowser_Invoke*>(e_));
  out = nullptr;
  EXPECT_EQ(e_->QueryInterface(dispatch, &out), 0);
  EXPECT_EQ(out, static_cast<GXWebBrowser_Invoke*>(e_));
  EXPECT_EQ(e_->references_.load(), before + 2);
  // Any other interface: "not implemented", and the out value untouched.
  void* untouched = &out;
  EXPECT_EQ(e_->QueryInterface(other, &untouched), int32_t(0x80004001u));
  EXPECT_EQ(untouched, static_cast<void*>(&out));
  // Release answers the count it found.
  EXPECT_EQ(e_->Release(), uint32_t(before + 2));
  EXPECT_EQ(e_->Release(), uint32_t(before + 1));
  EXPECT_EQ(e_->references_.load(), before);

  const char16_t* const* names = e_->GetInvokeStrings();
  std::vector<std::u16string> listed;
  for (; *names; ++names) listed.push_back(*names);
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"SetCurrentEffect", u"InitializeEffects", u"InitializeTouchup"}));
  EXPECT_EQ(e_->InvokeProc(window_, 3, nullptr, nullptr, nullptr), 0);
}

TEST_F(Panel, ThePanelToolsShowTheirPageTranslatedAndPlacedUnderThePicture) {
  Load(bctest::WritePicture("pp_page.png", 40, 30, [](int32_t x, int32_t) { return uint32_t(x) * 0x060402u; }));
  EXPECT_EQ(e_->browser_, HWND());
  SendMessage(window_, kMsgCommand, 0, 10);  // the effects tool, Colorize
  gxPump();  // the page tells the editor it is complete
  HWND browser = e_->browser_;
  ASSERT_TRUE(browser);
  EXPECT_EQ(GetParent(browser), window_);
  EXPECT_EQ(gxGetWindowId(browser), 133);
  EXPECT_TRUE(IsWindowVisible(browser));
  // The page's captions are this program's texts.
  const struct {
    const char16_t* id;
    const char16_t* text;
  } effects[] = {{u"a1", u"Colorize"}, {u"a2", u"Emboss"}, {u"a3", u"Mosaic"}, {u"a4", u"Oilify"},
                 {u"a5", u"Posterize"}, {u"a6", u"Sepia"}, {u"a7", u"Solarize"}};
  for (const auto& e : effects) EXPECT_EQ(Text(browser, e.id), e.text) << kvos::ToUtf8(e.id);
  // Centred under the picture at its table's width, in the taller bar.
  RECT client{}, at{};
  GetClientRect(window_, &client);
  GetWindowRect(browser, &at);
  const int32_t width = static_cast<int32_t>(SendMessage(browser, GXWB_PAGEWIDTH, 0, 0));
  ASSERT_GT(width, 0);
  EXPECT_EQ(e_->bottomBar_, 66);
  EXPECT_EQ(at.left, (client.right - width) / 2);
  EXPECT_EQ(at.top, client.bottom - 66 + 9);
  EXPECT_EQ(at.right - at.left, width);
  EXPECT_EQ(at.bottom - at.top, 16);

  // The touch-up tool shows its own page in the same browser.
  SendMessage(window_, kMsgCommand, 0, 6);
  EXPECT_EQ(e_->browser_, browser);
  const struct {
    const char16_t* id;
    const char16_t* text;
  } touchup[] = {{u"tua1", u"Exposure"}, {u"tua2", u"Brightness/Contrast"}, {u"tua3", u"Contrast"},
                 {u"tua4", u"Sharpness"}};
  for (const auto& e : touchup) EXPECT_EQ(Text(browser, e.id), e.text) << kvos::ToUtf8(e.id);
  EXPECT_EQ(Text(browser, u"a1"), u"<missing>");

  // The hand tool hides the page and the bar is low again; the browser
  // stays for the next panel tool.
  SendMessage(window_, kMsgCommand, 0, 1);
  EXPECT_FALSE(IsWindowVisible(browser));
  EXPECT_EQ(e_->bottomBar_, 40);
  SendMessage(window_, kMsgCommand, 0, 15);
  EXPECT_EQ(e_->browser_, browser);
  EXPECT_TRUE(IsWindowVisible(browser));
}

TEST_F(Panel, EveryElementOfTheTableIsTranslatedWhateverItsCase) {
  // A page of every element the editor translates, ids in mixed case, with
  // texts of its own; the apply button is a field whose value is its text.
  const char page[] =
      "<html><body>"
      "<p id='TRANSCROPOPTIONS'>x</p><p id='updateconstraint'>x</p><p id='transDimensions'>x</p>"
      "<p id='transCropActions'>x</p><p id='clearCrop'>x</p><p id='recrop'>x</p>"
      "<input id='transApplyButton' type='button' value='x'>"
      "<p id='a1'>x</p><p id='a2'>x</p><p id='a3'>x</p><p id='a4'>x</p><p id='a5'>x</p><p id='a6'>x</p>"
      "<p id='a7'>x</p><p id='transRedEyeSize'>x</p><p id='transLarge'>x</p><p id='transMedium'>x</p>"
      "<p id='transSmall'>x</p><p id='tua1'>x</p><p id='tua2'>x</p><p id='tua3'>x</p><p id='tua4'>x</p>"
      "<p id='a8'>keep</p>"
      "</body></html>";
  e_->CreatePanelBrowser();
  ASSERT_TRUE(e_->browser_);
  ASSERT_TRUE(gxWebLoadPage(e_->browser_, page, sizeof page - 1));
  e_->TranslatePanelPage(e_->browser_);
  const char16_t* texts[] = {u"Crop Options", u"Square", u"Dimensions", u"Crop Actions", u"Clear Cropping",
                             u"Recrop", u"Apply", u"Colorize", u"Emboss", u"Mosaic", u"Oilify", u"Posterize",
                             u"Sepia", u"Solarize", u"Red Eye Size", u"Large", u"Medium", u"Small", u"Exposure",
                             u"Brightness/Contrast", u"Contrast", u"Sharpness"};
  const char* const* ids = PanelElementIds();
  std::vector<GXWEBNODE*> nodes = gxWebElements(e_->browser_, "*");
  int32_t i = 0;
  for (; ids[i]; ++i) {
    GXWEBNODE* found = nullptr;
    for (GXWEBNODE* n : nodes) {
      std::u16string v;
      if (!gxWebGetAttribute(n, "id", &v)) continue;
      std::string a = kvos::ToUtf8(v), b = ids[i];
      for (auto* s : {&a, &b})
        for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (a == b) found = n;
    }
    ASSERT_NE(found, nullptr) << ids[i];
    std::u16string got;
    if (i == 6) gxWebGetAttribute(found, "value", &got);
    else got = gxWebGetText(found);
    EXPECT_EQ(got, texts[i]) << ids[i];
  }
  EXPECT_EQ(i, 22);
  EXPECT_EQ(Text(e_->browser_, u"a8"), u"keep");
  // A page without a table width is placed across the whole client.
  SendMessage(window_, kMsgCommand, 0, 10);
  ASSERT_TRUE(gxWebLoadPage(e_->browser_, page, sizeof page - 1));
  e_->PlacePanelPage();
  RECT client{}, at{};
  GetClientRect(window_, &client);
  GetWindowRect(e_->browser_, &at);
  EXPECT_EQ(at.left, 0);
  EXPECT_EQ(at.right - at.left, client.right);
}

TEST_F(Panel, PageCommandsChooseTheEffectAndLightTheKindInForce) {
  Load(bctest::WritePicture("pp_cmd.png", 40, 30, [](int32_t, int32_t y) { return uint32_t(y) * 0x050301u; }));
  SendMessage(window_, kMsgCommand, 0, 10);
  ASSERT_TRUE(e_->browser_);
  EXPECT_EQ(e_->effect_, 3);
  EXPECT_TRUE(Request("[\"SetCurrentEffect\",\"5\"]"));
  EXPECT_EQ(e_->effect_, 5);
  EXPECT_EQ(e_->command_, 15);
  EXPECT_EQ(e_->levelMin_, -3);
  EXPECT_EQ(e_->levelMax_, 6);
  EXPECT_TRUE(Request("[\"InitializeEffects\"]"));
  SendMessage(window_, kMsgCommand, 0, 7);  // touch-up, Sharpness
  EXPECT_TRUE(Request("[\"InitializeTouchup\"]"));
  const std::vector<std::string> calls = gxWebScriptCalls(e_->browser_);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "HighlightTool(5)");
  EXPECT_EQ(calls.back(), "HighlightTool(2)");
  // Not a number: kind 0, for which no effect is made.
  EXPECT_TRUE(Request("[\"SetCurrentEffect\",\"sepia\"]"));
  EXPECT_EQ(e_->effect_, 0);
  EXPECT_FALSE(Request("[\"NoSuchCommand\"]"));
  // Without a page script nothing is called.
  const char bare[] = "<html><body><p>no script</p></body></html>";
  ASSERT_TRUE(gxWebLoadPage(e_->browser_, bare, sizeof bare - 1));
  EXPECT_EQ(e_->HighlightTool(), 0);
}

TEST_F(Panel, TheHostIsDisabledWhileAnEffectIsApplied) {
  Load(bctest::WritePicture("pp_apply.png", 24, 16, [](int32_t, int32_t) { return 0x806040u; }));
  SendMessage(window_, kMsgCommand, 0, 15);  // sepia
  e_->SelectVariant(3);
  g_enables.clear();
  SendMessage(window_, WM_COMMAND, 102 | (5u << 16), 0);
  EXPECT_EQ(g_enables, (std::vector<int32_t>{0, 1}));
  EXPECT_TRUE(IsWindowEnabled(host_));
  // A host disabled already stays disabled.
  EnableWindow(host_, 0);
  g_enables.clear();
  SendMessage(window_, kMsgCommand, 0, 10);
  e_->SelectVariant(2);
  SendMessage(window_, WM_COMMAND, 102 | (5u << 16), 0);
  EXPECT_FALSE(IsWindowEnabled(host_));
  EXPECT_TRUE(g_enables.empty());
}

}  // namespace
