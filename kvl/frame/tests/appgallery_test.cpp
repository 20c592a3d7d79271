// The gallery monitor: the kind and folder of a package by its name, the
// interfaces it answers, presence, and what an install does with the file
// when the item is taken and when it is not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "frame/appcfg.h"
#include "frame/appgallery.h"
#include "frametest.h"
#include "gxmemman/findfile.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

void SetFolders(const std::string& root) {
  const std::u16string r = kvos::ToUtf16(root);
  const auto set = [](char16_t* out, const std::u16string& v) {
    std::char_traits<char16_t>::copy(out, v.c_str(), v.size() + 1);
  };
  set(appOptions.onlineDir, r + u"/Tarnwell/");
  set(appOptions.onlineClipartDir, r + u"/Tarnwell/ClipArt/");
  set(appOptions.onlineBackgroundDir, r + u"/Tarnwell/Backgrounds/");
}

bool Exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The frame stand-in: takes content items or not, and records them.
LRESULT TakerProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == 4054) {
    const auto* item = reinterpret_cast<const int32_t*>(lParam);
    SetProp(w, u"kind", item[0] + 1);
    return GetProp(w, u"answer");
  }
  return DefWindowProc(w, message, wParam, lParam);
}

}  // namespace

TEST(GalleryMonitor, KindsByExtension) {
  struct Case {
    const char16_t* name;
    int32_t kind;
  };
  const Case cases[] = {
      {u"sea.bcb", 1},    {u"SEA.BCB", 1},   {u"sun.jpg", 2},      {u"SUN.JPG", 2},    {u"a.png", 2},
      {u"b.svg", 2},      {u"c.Svg", 2},     {u"label.kvt", 0},    {u"LABEL.KVT", 0},  {u"notes.txt", -1},
      {u"noextension", -1}, {u"", -1},       {u"dir/a.png", -1},   {u"..\\a.png", -1}, {u"a.png.exe", -1},
      {u"a.jpeg", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(appGalleryContentKind(c.name), c.kind) << kvos::ToUtf8(c.name);
  EXPECT_EQ(appGalleryContentKind(nullptr), -1);
}

TEST(GalleryMonitor, AnswersItsInterfacesOnly) {
  auto* m = new kvGalleryMonitor(nullptr, nullptr, u"tarnwell-template");
  void* out = reinterpret_cast<void*>(1);
  const GUID unknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  EXPECT_EQ(m->QueryInterface(unknown, &out), 0);
  EXPECT_EQ(out, static_cast<bcIGalleryMonitor*>(m));
  EXPECT_EQ(m->QueryInterface(IID_bcIGalleryMonitor, &out), 0);
  const GUID other{0x12345678, 0, 0, {0}};
  EXPECT_EQ(m->QueryInterface(other, &out), static_cast<HRESULT>(0x80004002u));
  EXPECT_EQ(out, nullptr);
  // Two references given out, plus the creator's.
  EXPECT_EQ(m->Release(), 2u);
  EXPECT_EQ(m->Release(), 1u);
  // No dialog open: closing does nothing.
  EXPECT_EQ(m->CloseGallery(), 0);
  EXPECT_EQ(m->PageNote(u"a", u"b"), 0);
  EXPECT_EQ(m->Release(), 0u);
}

TEST(GalleryMonitor, InstallsIntoTheKindsFolderAndDeletesWhatIsNotTaken) {
  const std::string root = kvtest::NewTempDir("gallerymonitor");
  SetFolders(root);
  GXWNDCLASS cls{0, TakerProc, 0, nullptr, u"GalleryTaker"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 10, 10};
  HWND frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  HWND saved = mnhWndFrame;
  mnhWndFrame = frame;
  auto* m = new kvGalleryMonitor(nullptr, nullptr, u"tarnwell-template");

  int32_t present = -1;
  EXPECT_EQ(m->IsPackagePresent(u"sun.png", &present), 0);
  EXPECT_EQ(present, 0);
  // The folder is made for the question.
  EXPECT_TRUE(Exists(root + "/Tarnwell/ClipArt"));

  // Taken (answer 0): the file stays in the clip-art folder.
  SetProp(frame, u"answer", 0);
  const std::string download = root + "/bctw1";
  std::ofstream(download) << "picture";
  EXPECT_EQ(m->PackageInstalled(u"sun.png", kvos::ToUtf16(download).c_str()), 0);
  EXPECT_EQ(GetProp(frame, u"kind"), 3);
  EXPECT_FALSE(Exists(download));
  EXPECT_TRUE(Exists(root + "/Tarnwell/ClipArt/sun.png"));
  EXPECT_EQ(m->IsPackagePresent(u"sun.png", &present), 0);
  EXPECT_EQ(present, 1);

  // Not taken: the moved file is deleted again.
  SetProp(frame, u"answer", 1);
  std::ofstream(download) << "background";
  EXPECT_EQ(m->PackageInstalled(u"sea.bcb", kvos::ToUtf16(download).c_str()), 0);
  EXPECT_EQ(GetProp(frame, u"kind"), 2);
  EXPECT_FALSE(Exists(root + "/Tarnwell/Backgrounds/sea.bcb"));

  // A name the monitor refuses: nothing is sent and the download stays.
  SetProp(frame, u"kind", 0);
  std::ofstream(download) << "text";
  EXPECT_EQ(m->PackageInstalled(u"../escape.png", kvos::ToUtf16(download).c_str()), 0);
  EXPECT_EQ(m->PackageInstalled(u"notes.txt", kvos::ToUtf16(download).c_str()), 0);
  EXPECT_EQ(GetProp(frame, u"kind"), 0);
  EXPECT_TRUE(Exists(download));
  EXPECT_FALSE(Exists(root + "/escape.png"));

  // Opening a present package that is not taken deletes it.
  EXPECT_EQ(m->OpenPackage(u"sun.png"), 0);
  EXPECT_EQ(GetProp(frame, u"kind"), 3);
  EXPECT_FALSE(Exists(root + "/Tarnwell/ClipArt/sun.png"));

  // With nobody to take it, an item is never taken.
  mnhWndFrame = HWND();
  std::ofstream(root + "/Tarnwell/label.kvt") << "template";
  EXPECT_EQ(m->OpenPackage(u"label.kvt"), 0);
  EXPECT_FALSE(Exists(root + "/Tarnwell/label.kvt"));

  mnhWndFrame = saved;
  m->Release();
  DestroyWindow(frame);
}
