// The set-up the object-dialog journeys share: the sample project copied
// into a folder of the test's own and opened into its board window tree,
// the design view's commands sent as its menu sends them with the dialogs
// answered from the script, the project saved over its file, objects
// drawn with a tool and selected with the pointer; and the byte helpers
// that find an object's record in a saved file and tell which of its bytes
// changed.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace objdialogs {

inline LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

inline void Put8(std::string* s, uint32_t v) { s->push_back(static_cast<char>(v & 0xFF)); }
inline void Put16(std::string* s, uint32_t v) {
  Put8(s, v);
  Put8(s, v >> 8);
}
inline void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

inline std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// The offset of an object's record in a saved file, found by its head
// (type, then after the flag word the rectangle); npos unless exactly one.
inline size_t FindRecord(const std::string& file, const OBJECTSTR* o) {
  std::string key;
  for (int32_t v : {o->x, o->y, o->width, o->height}) Put16(&key, static_cast<uint32_t>(v));
  size_t found = std::string::npos;
  for (size_t at = file.find(key); at != std::string::npos; at = file.find(key, at + 1)) {
    if (at < 4 || static_cast<uint8_t>(file[at - 4]) != o->type || file[at - 3] != 0) continue;
    if (found != std::string::npos) return std::string::npos;
    found = at - 4;
  }
  return found;
}

// The offsets at which two versions of an n-byte record differ ({9999}
// when either runs past its file).
inline std::vector<size_t> Changed(const std::string& a, size_t at, const std::string& b, size_t bt, size_t n) {
  std::vector<size_t> out;
  if (at + n > a.size() || bt + n > b.size()) return {9999};
  for (size_t i = 0; i < n; ++i)
    if (a[at + i] != b[bt + i]) out.push_back(i);
  return out;
}
// The offsets at which two files of one size differ.
inline std::vector<size_t> Changed(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return {9999};
  return Changed(a, 0, b, 0, a.size());
}

// The sample project opened into its board for each test; the folder and
// the settings file are named after the test suite.
class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
    std::string tag;
    for (char c : suite) tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    dir_ = kvtest::NewTempDir(tag);
    file_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(file_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    std::string settings = "KV";
    for (char c : suite) settings += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(kvtest::OpenShellBoard(file_, kvos::ToUtf16(settings).c_str(), &tree_));
    opened_ = true;
    view_ = tree_.view;
    gxScriptClear();
  }
  void TearDown() override {
    gxScriptClear();
    if (opened_) kvtest::CloseShellBoard(&tree_);
  }
  // Saved over the project's own file; its bytes.
  std::string Save() {
    EXPECT_EQ(docSaveFile(nullptr, view_->document, tree_.set, kvos::ToUtf16(file_).c_str(), 0, nullptr, 0), 1);
    return kvtest::ReadFile(file_);
  }
  void Command(uint32_t id) { SendMessage(tree_.window, WM_COMMAND, id, 0); }
  void Answer(const std::string& line) { ASSERT_TRUE(gxScriptAdd(line.c_str())) << line; }
  // An object drawn with a drawing tool (its command) between two points
  // of the label (percent across and down), the pointer chosen after it;
  // the new object is the page's first.
  OBJECTSTR* Draw(uint32_t tool, int32_t fx0, int32_t fy0, int32_t fx1, int32_t fy1) {
    return DrawBetween(tool, tree_.At(fx0, fy0), tree_.At(fx1, fy1));
  }
  // The same between two design points of the page.
  OBJECTSTR* DrawBetween(uint32_t tool, POINT from, POINT to) {
    const POINT a = tree_.Device(from), b = tree_.Device(to);
    Command(tool);
    SendMessage(tree_.window, WM_LBUTTONDOWN, 1, Point(a));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(tree_.window, WM_MOUSEMOVE, 1,
                  Point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
    SendMessage(tree_.window, WM_LBUTTONUP, 0, Point(b));
    Command(497);  // back to the pointer
    return view_->document->pages[tree_.page].firstObject;
  }
  // The objects selected with the pointer tool.
  void Select(const std::vector<OBJECTSTR*>& objects) {
    Command(497);
    viewSelectObject(view_, nullptr, 0);
    for (size_t i = 0; i < objects.size(); ++i) viewSelectObject(view_, objects[i], i ? 1 : 0);
    ASSERT_EQ(view_->selectedCount, static_cast<int32_t>(objects.size()));
  }

  std::string dir_, file_;
  kvtest::ShellBoard tree_{};
  bool opened_ = false;
  VIEWSTR* view_ = nullptr;
};

}  // namespace objdialogs
