// Journey: the two sample projects written as one document bundle by the
// project tool (kvproject bundle, a program of its own), the bundle's bytes
// read by the table of the format in this test, every document taken out
// again by the opener's extraction byte for byte, and the bundle opened
// through the designer's File Open with the sample on show: each project
// comes back in a window of its own, as it was. Damaged bundles are refused
// by the same door without a window, a hang or a temporary file left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "gxmemman/path.h"
#include "gxmemman/stream.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/stocks.h"
#include "toolrun.h"
#include "windows/bundle.h"
#include "windows/docio.h"
#include "windows/docwindow.h"
#include "windows/tests/shellboard.h"

namespace {

uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<uint8_t>(b[at + k]);
  return v;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// What a project holds, as a user sees it: per layout its stock and per
// block its design count; the page count and every page's object count.
std::string Shape(VIEWSTR* v) {
  if (!v || !v->document || !v->document->layoutSet) return "none";
  LAYOUTSETSTR* set = v->document->layoutSet;
  std::string out;
  for (int32_t n = 0; n < set->layoutCount; ++n) {
    out += "layout " + kvos::ToUtf8(set->layouts[n].stockRef) + ":";
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      const BLOCKSTR* block = mfBlock(set, n, b);
      out += " " + std::to_string(block ? block->designCount : -1);
    }
    out += "; ";
  }
  DOCUMENTSTR* d = v->document;
  out += std::to_string(d->pageCount) + " pages:";
  for (int32_t p = 0; p < d->pageCount; ++p) {
    int32_t objects = 0;
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) ++objects;
    out += " " + std::to_string(objects);
  }
  return out;
}

// The names of the temporary files in the folder where the opener makes
// its own.
std::vector<std::string> Temporaries() {
  char16_t probe[261] = {0};
  if (!gxGetTempFileName(nullptr, 261, probe)) return {};
  std::remove(kvos::ToUtf8(probe).c_str());
  const std::string p = kvos::ToUtf8(probe);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(p.substr(0, p.rfind('/'))))
    if (e.path().extension() == ".tmp") names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class BundleJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("bundlejourney");
    inputs_ = {dir_ + "/summer.kvd", dir_ + "/mailing.kvd"};
    const std::string source = KV_SOURCE_DIR;
    ASSERT_TRUE(kvtest::WriteFile(inputs_[0], kvtest::ReadFile(source + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::WriteFile(inputs_[1], kvtest::ReadFile(source + "/samples/mailing.kvd")));
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/mailing.csv", kvtest::ReadFile(source + "/samples/mailing.csv")));
    std::filesystem::current_path(dir_);
    ASSERT_TRUE(kvtest::OpenShellBoard(inputs_[0], u"KVBUNDLEJOURNEY", &tree_));
    open_ = true;
  }
  void TearDown() override {
    gxScriptClear();
    if (open_) kvtest::CloseShellBoard(&tree_);
    std::filesystem::current_path(was_);
  }
  // The project windows on show, each by what it holds.
  std::vector<std::string> Windows() {
    std::vector<std::string> out;
    for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r)) out.push_back(Shape(r->view));
    std::sort(out.begin(), out.end());
    return out;
  }
  // What the project of a file holds, read on its own.
  std::string Read(const std::string& path) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(path).c_str());
    const std::string s = Shape(v);
    if (v) winFreeLoadedDocument(v);
    return s;
  }

  kvtest::ShellBoard tree_;
  bool open_ = false;
  std::string dir_;
  std::vector<std::string> inputs_;
  std::filesystem::path was_ = std::filesystem::current_path();
};

TEST_F(BundleJourney, TheSampleProjectsWrittenAsABundleComeBackAsTheyWere) {
  const std::string bundle = dir_ + "/samples.kvb";
  const ToolRun made = RunTool("kvproject", "bundle '" + bundle + "' '" + inputs_[0] + "' '" + inputs_[1] + "'");
  ASSERT_EQ(made.status, 0);
  // The bundle by its table: version (at most 2), 12 bytes, the count, the
  // directory of offsets and lengths, each document where it says.
  const std::string bytes = kvtest::ReadFile(bundle);
  ASSERT_GE(bytes.size(), 32u);
  EXPECT_LE(U16(bytes, 0), 2);
  ASSERT_EQ(U16(bytes, 14), 2);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(inputs_[i]);
    const std::string want = kvtest::ReadFile(inputs_[i]);
    const uint32_t at = U32(bytes, 16 + 8 * i), length = U32(bytes, 20 + 8 * i);
    ASSERT_EQ(length, want.size());
    ASSERT_LE(uint64_t(at) + length, bytes.size());
    EXPECT_TRUE(bytes.compare(at, length, want) == 0) << "the document as it was put in";
    EXPECT_EQ(U32(bytes, at), 0xFF004342u);
  }
  // The tool never writes over one of its inputs.
  const std::string summer = kvtest::ReadFile(inputs_[0]);
  EXPECT_NE(RunTool("kvproject", "bundle '" + inputs_[0] + "' '" + inputs_[0] + "' '" + inputs_[1] + "'").status, 0);
  EXPECT_TRUE(kvtest::ReadFile(inputs_[0]) == summer);

  // The opener's extraction gives every file back byte for byte.
  GXFILE in = gxOpen(kvos::ToUtf16(bundle).c_str(), "rb");
  ASSERT_TRUE(in);
  EXPECT_EQ(winBundleCount(in), 2);
  for (int32_t i = 0; i < 2; ++i) {
    char16_t out[GX_MAX_PATH] = {0};
    ASSERT_EQ(winExtractBundleItem(in, i, out), 1);
    EXPECT_TRUE(kvtest::ReadFile(kvos::ToUtf8(out)) == kvtest::ReadFile(inputs_[i])) << i;
    std::remove(kvos::ToUtf8(out).c_str());
  }
  gxClose(in);

  // File Open of the bundle with the sample on show: its window gives way
  // to the bundle's projects, each in a window of its own (no part of the
  // common stock serves them), each holding what its file holds.
  const std::vector<std::string> expect = [&] {
    std::vector<std::string> e{Read(inputs_[0]), Read(inputs_[1])};
    std::sort(e.begin(), e.end());
    return e;
  }();
  ASSERT_NE(expect[0], "none");
  ASSERT_NE(expect[1], "none");
  gxScriptAdd("box * -> 1");  // a merge source that is not found may be reported
  EXPECT_EQ(appOpenDocument(nullptr, HWND(), kvos::ToUtf16(bundle).c_str(), 0, 0, nullptr, 0), 1);
  gxPump();
  EXPECT_EQ(Windows(), expect);
  EXPECT_TRUE(kvtest::ReadFile(bundle) == bytes) << "the bundle is only read";
}

TEST_F(BundleJourney, DamagedBundlesAreRefusedWithoutAWindow) {
  const std::string bundle = dir_ + "/samples.kvb";
  ASSERT_EQ(RunTool("kvproject", "bundle '" + bundle + "' '" + inputs_[0] + "' '" + inputs_[1] + "'").status, 0);
  const std::string good = kvtest::ReadFile(bundle);
  const uint32_t second = U32(good, 24);
  const auto with32 = [&](size_t at, uint32_t v) {
    std::string b = good;
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
    return b;
  };
  std::string many = good;
  many[14] = many[15] = static_cast<char>(0xFF);
  std::string version = good;
  version[0] = 3;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut inside the second project", good.substr(0, second + 100)},
      {"second project said to run past the end", with32(28, 0x7FFFFFF0u)},
      {"second project said to start past the end", with32(24, 0xFFFFFF00u)},
      {"more projects counted than listed", many},
      {"a version the opener does not know", version},
      {"the second project's head damaged", with32(second, 0x12345678u)},
  };
  const std::vector<std::string> left = Temporaries();
  const std::vector<std::string> before = Windows();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir_ + "/damaged.kvb";
    ASSERT_TRUE(kvtest::WriteFile(path, c.bytes));
    gxScriptAdd("box * -> 1");
    testing::internal::CaptureStderr();
    EXPECT_EQ(appOpenDocument(nullptr, HWND(), kvos::ToUtf16(path).c_str(), 0, 0, nullptr, 0), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    gxPump();
    gxScriptClear();
    EXPECT_EQ(Windows(), before) << said;
    EXPECT_EQ(Temporaries(), left);
    EXPECT_TRUE(kvtest::ReadFile(path) == c.bytes);
  }
}

}  // namespace
