// The clipboard shared with the desktop, through a desktop clipboard of the
// test's own standing for the desktop driver's: new content claims the
// desktop once, each format rendered only when another program asks for
// it; what another program offers is fetched when first read, once; an
// offer that comes while a window has the clipboard open waits for the
// close.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../desktopshare.h"
#include "gxwin/clipboard.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"

namespace {

struct FakeDesktop : gxw::DesktopClipboard {
  std::vector<std::vector<uint32_t>> claims;
  std::map<uint32_t, std::vector<uint8_t>> offered;  // what the other program gives
  std::vector<uint32_t> fetched;
  void Claim(const std::vector<uint32_t>& formats) override { claims.push_back(formats); }
  bool Fetch(uint32_t format, std::vector<uint8_t>* bytes) override {
    fetched.push_back(format);
    auto it = offered.find(format);
    if (it == offered.end()) return false;
    *bytes = it->second;
    return true;
  }
};

int g_renders = 0;
const std::u16string kText = u"Grüße ✓";

LRESULT Owner(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == GXWM_RENDERFORMAT && wp == GXCF_TEXT) {
    ++g_renders;
    const BOOL opened = gxOpenClipboard(w);
    gxCreateClipboardFormat(GXCF_TEXT);
    gxWriteClipboardChars(kText.data(), static_cast<uint32_t>(kText.size()));
    gxCloseClipboardFormat();
    if (opened) gxCloseClipboard();
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

HWND Make() {
  GXWNDCLASS cls{0, Owner, 0, nullptr, u"DesktopClipTestWindow"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 10, 10};
  return gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class DesktopClip : public ::testing::Test {
 protected:
  void SetUp() override {
    gxTestResetClipboard();
    g_renders = 0;
    gxw::SetDesktopClipboard(&desktop);
  }
  void TearDown() override {
    gxw::SetDesktopClipboard(nullptr);
    gxTestResetClipboard();
  }
  FakeDesktop desktop;
};

TEST_F(DesktopClip, NewContentClaimsTheDesktopAndIsRenderedOnlyWhenAsked) {
  const uint32_t mine = gxRegisterClipboardFormat(u"BCDXLDOC");
  EXPECT_EQ(gxw::RegisteredClipboardFormatName(mine), gxw::RegisteredClipboardFormatName(
                                                          gxRegisterClipboardFormat(u"bcdxldoc")));
  EXPECT_FALSE(gxw::RegisteredClipboardFormatName(mine).empty());
  EXPECT_TRUE(gxw::RegisteredClipboardFormatName(0xFFF0).empty());
  EXPECT_EQ(gxw::FindClipboardFormat(u"bcdxldoc"), mine);
  EXPECT_EQ(gxw::FindClipboardFormat(u"Another program's own"), 0u);
  EXPECT_EQ(gxw::FindClipboardFormat(u"Another program's own"), 0u);  // finding registers nothing
  HWND owner = Make();
  ASSERT_TRUE(gxOpenClipboard(owner));
  ASSERT_TRUE(gxEmptyClipboard());
  ASSERT_TRUE(gxSetClipboardFormat(GXCF_TEXT));
  ASSERT_TRUE(gxSetClipboardData(mine, "KVCB", 4));
  EXPECT_TRUE(desktop.claims.empty());  // not before the content is whole
  ASSERT_TRUE(gxCloseClipboard());
  ASSERT_EQ(desktop.claims.size(), 1u);
  EXPECT_EQ(desktop.claims[0], (std::vector<uint32_t>{GXCF_TEXT, mine}));
  EXPECT_EQ(g_renders, 0);  // copying costs nothing until someone pastes

  // Opening and closing without new content claims nothing again.
  ASSERT_TRUE(gxOpenClipboard(owner));
  ASSERT_TRUE(gxCloseClipboard());
  EXPECT_EQ(desktop.claims.size(), 1u);

  // Another program pastes: the text is rendered once, given as UTF-8.
  std::vector<uint8_t> bytes;
  for (uint32_t format : std::vector<uint32_t>{GXCF_UNICODETEXT, GXCF_TEXT}) {
    ASSERT_TRUE(gxw::ClipboardBytesForDesktop(format, &bytes));
    EXPECT_EQ(bytes, Bytes(kvos::ToUtf8(kText)));
  }
  EXPECT_EQ(g_renders, 1);
  ASSERT_TRUE(gxw::ClipboardBytesForDesktop(mine, &bytes));
  EXPECT_EQ(bytes, Bytes("KVCB"));
  EXPECT_FALSE(gxw::ClipboardBytesForDesktop(GXCF_DIB, &bytes));
  EXPECT_TRUE(bytes.empty());
  DestroyWindow(owner);
}

TEST_F(DesktopClip, WhatAnotherProgramOffersIsFetchedWhenFirstRead) {
  HWND window = Make();
  const uint32_t mine = gxRegisterClipboardFormat(u"BCDXLDOC");
  ASSERT_TRUE(gxOpenClipboard(window));
  ASSERT_TRUE(gxEmptyClipboard());
  ASSERT_TRUE(gxSetClipboardData(GXCF_DIB, "old", 3));
  ASSERT_TRUE(gxCloseClipboard());
  const std::string utf8 = kvos::ToUtf8(kText);
  desktop.offered[GXCF_TEXT] = Bytes(utf8 + std::string(1, '\0'));
  desktop.offered[GXCF_DIB] = Bytes("\x89PNG picture");
  gxw::ClipboardOfferedByDesktop({GXCF_TEXT, GXCF_DIB, mine});
  EXPECT_EQ(gxGetClipboardOwner(), HWND());  // the content is not the program's
  for (uint32_t format : std::vector<uint32_t>{GXCF_TEXT, GXCF_UNICODETEXT, GXCF_DIB, GXCF_BITMAP, mine})
    EXPECT_TRUE(gxIsClipboardFormatAvailable(format)) << format;
  EXPECT_TRUE(desktop.fetched.empty());  // asking whether it is there fetches nothing

  ASSERT_TRUE(gxOpenClipboard(window));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(gxOpenClipboardFormat(GXCF_UNICODETEXT));
    std::u16string read;
    for (int32_t c = gxReadClipboardChar(); c > 0; c = gxReadClipboardChar()) read.push_back(static_cast<char16_t>(c));
    EXPECT_EQ(read, kText);
  }
  uint32_t size = 0;
  const uint8_t* picture = gxGetClipboardData(GXCF_BITMAP, &size);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(picture), size), "\x89PNG picture");
  // A format that does not come when asked for is no longer there.
  EXPECT_EQ(gxGetClipboardData(mine, &size), nullptr);
  EXPECT_FALSE(gxIsClipboardFormatAvailable(mine));
  ASSERT_TRUE(gxCloseClipboard());
  EXPECT_EQ(desktop.fetched, (std::vector<uint32_t>{GXCF_TEXT, GXCF_DIB, mine}));  // each once
  EXPECT_EQ(desktop.claims.size(), 1u);  // reading claims nothing
  DestroyWindow(window);
}

TEST_F(DesktopClip, AnOfferWhileTheClipboardIsOpenWaitsForItsClose) {
  HWND window = Make(), reader = Make();
  auto put = [&](const char* text) {
    ASSERT_TRUE(gxOpenClipboard(window));
    ASSERT_TRUE(gxEmptyClipboard());
    ASSERT_TRUE(gxSetClipboardData(GXCF_DIB, text, static_cast<uint32_t>(std::strlen(text))));
  };
  auto shown = [&]() {
    uint32_t size = 0;
    EXPECT_TRUE(gxOpenClipboard(reader));
    const uint8_t* bytes = gxGetClipboardData(GXCF_DIB, &size);
    std::string s = bytes ? std::string(reinterpret_cast<const char*>(bytes), size) : "(none)";
    gxCloseClipboard();
    return s;
  };
  put("mine");
  ASSERT_TRUE(gxCloseClipboard());
  desktop.offered[GXCF_DIB] = Bytes("theirs");

  // A reader that has it open keeps what it found until it closes.
  ASSERT_TRUE(gxOpenClipboard(reader));
  uint32_t size = 0;
  const uint8_t* held = gxGetClipboardData(GXCF_DIB, &size);
  ASSERT_NE(held, nullptr);
  gxw::ClipboardOfferedByDesktop({GXCF_DIB});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(held), size), "mine");
  EXPECT_EQ(gxGetClipboardOwner(), window);
  ASSERT_TRUE(gxCloseClipboard());
  EXPECT_EQ(gxGetClipboardOwner(), HWND());
  EXPECT_EQ(shown(), "theirs");

  // Content put while the offer came is claimed at the close, after it:
  // the program's is the newer and stays.
  put("newer");
  gxw::ClipboardOfferedByDesktop({GXCF_DIB});
  ASSERT_TRUE(gxCloseClipboard());
  EXPECT_EQ(desktop.claims.size(), 2u);
  EXPECT_EQ(gxGetClipboardOwner(), window);
  EXPECT_EQ(shown(), "newer");
  DestroyWindow(window);
  DestroyWindow(reader);
}

}  // namespace
