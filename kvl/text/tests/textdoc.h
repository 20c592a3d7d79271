// Test support for the text engine: pinned fonts and a bare document.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "kvtest.h"
#include "printing/measuring.h"
#include "text/charfmt.h"
#include "text/objtable.h"
#include "doc/document.h"

namespace texttest {

// Only the packaged font folders are visible (a private fontconfig file,
// which also keeps the system configuration's own allocations out of the
// leak check), and the built-in test font is listed as installed.
class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    const std::string dir = kvtest::NewTempDir("fonts");
    const std::string conf = dir + "/fonts.conf";
    kvtest::WriteFile(conf,
                      "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                      "  <dir>/usr/share/fonts/truetype/liberation</dir>\n"
                      "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                      "  <cachedir>" + dir + "/cache</cachedir>\n"
                      "</fontconfig>\n");
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    kvgdiTestListTestFont(1);
    prnResetMeasuringContext();
  }
  void TearDown() override { prnResetMeasuringContext(); }
};

// A document with its own pool and nothing else.
struct Doc {
  DOCUMENTSTR d{};
  Doc() { d.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1); }
  ~Doc() {
    txtFreeFontCache(&d);
    vpFreePool(d.pools[0]);
  }
  Doc(const Doc&) = delete;
  Doc& operator=(const Doc&) = delete;
  DOCUMENTSTR* operator->() { return &d; }
  DOCUMENTSTR* get() { return &d; }
};

inline DOCFONTSTR Face(const std::u16string& face) {
  DOCFONTSTR f{};
  for (size_t i = 0; i < face.size() && i < DOCFONT_FACE_UNITS - 1; ++i) f.face[i] = face[i];
  return f;
}

inline std::u16string FaceOf(const DOCFONTSTR& f) {
  std::u16string s;
  for (int i = 0; i < DOCFONT_FACE_UNITS && f.face[i]; ++i) s += f.face[i];
  return s;
}

}  // namespace texttest
