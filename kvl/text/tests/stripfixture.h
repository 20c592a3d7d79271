// The designer's font and object strips made from its resources on a
// window of their own, for the tests that read what the strips show; the
// strips go with the fixture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "gxwin/ctlstrip.h"
#include "gxwin/gxres.h"
#include "text/fmtstrip.h"

extern const GXRESTABLE gxres_kvl;

struct StripFixture {
  HWND owner;
  HWND font, object;
  StripFixture() {
    HINSTANCE module = gxRegisterResources(&gxres_kvl);
    GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"TextStripOwner"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1000, 100};
    owner = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    font = gxCreateCtlStrip(module, owner, 1000, 0);
    object = gxCreateCtlStrip(module, owner, 1001, 0);
    EXPECT_TRUE(font);
    EXPECT_TRUE(object);
    // The transparency boxes as the frame sets them up.
    txtSetupAlphaDropdown(font, 21065);
    txtSetupAlphaDropdown(object, 21066);
  }
  ~StripFixture() { DestroyWindow(owner); }
  StripFixture(const StripFixture&) = delete;
  StripFixture& operator=(const StripFixture&) = delete;
  // The part as the first strip holding it shows it.
  static GXCTLPART Part(int32_t item) {
    GXCTLPART p{};
    EXPECT_TRUE(gxGetCtlStripPart(gxEnumCtlStripsForItem(item, HWND()), item, &p)) << item;
    return p;
  }
  static int32_t State(int32_t item) { return Part(item).state; }
  static std::string Text(int32_t item) {
    const GXCTLPART p = Part(item);
    std::string out;
    for (const char16_t* u = p.text; *u; ++u) out += static_cast<char>(*u);
    return out;
  }
  // The entries of a list part, blank-separated.
  static std::string Entries(int32_t item) {
    HWND strip = gxEnumCtlStripsForItem(item, HWND());
    std::string out;
    for (int32_t i = 0; i < Part(item).count; ++i) {
      char16_t text[GXCTL_TEXT_UNITS] = {};
      gxSendCtlStrip(strip, item, GXCTL_GETITEMTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      if (i) out += ' ';
      for (const char16_t* u = text; *u; ++u) out += static_cast<char>(*u);
    }
    return out;
  }
};
