// Saving the edited picture (message 1026) while an exposure is being
// edited, and the saves that must not happen: over the files the picture
// is read from, through a link, into a read-only file or a missing folder.
// A refused or failed save leaves the file at the destination as it was
// and the edit as it stood.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"

namespace {

using namespace pictool;

LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

std::string Bytes(const std::u16string& path) {
  std::ifstream in(kvos::ToUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Colour(int32_t x) { return uint32_t(x * 30) << 16 | uint32_t(200 - x * 20) << 8 | 0x30; }

class SavePicture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    ASSERT_TRUE(gxCfgOpen(u"KVPICSAVETEST"));
    if (!gxClassExists(u"SaveTestHost")) {
      GXWNDCLASS c{};
      c.proc = HostProc;
      c.className = u"SaveTestHost";
      gxRegisterClass(&c);
    }
    const RECT r{0, 0, 800, 520};
    host_ = gxCreateWindow(u"SaveTestHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, host_, 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    original_ = bctest::WritePicture("sv_original.png", 8, 4, [](int32_t x, int32_t) { return Colour(x); });
    // The designer's processed copy, with the effects in it: a colour the
    // original never becomes, so a file rebuilt from the original shows.
    processed_ = bctest::WritePicture("sv_processed.png", 8, 4, [](int32_t, int32_t) { return 0x806040u; });
    ASSERT_FALSE(original_.empty() || processed_.empty());
  }
  void TearDown() override {
    if (host_) DestroyWindow(host_);
    gxCfgClose(0);
  }
  // The processed copy of the original, mirrored and then exposed.
  void LoadWithExposureOnTop() {
    static GXEXPOSURE plain{200, 255, 255, 255, 40, 0, 0, 0};
    std::vector<GXPICEFFECT> effects = {{GX_EFFECT_MIRROR_H, nullptr}, {GX_EFFECT_EXPOSURE, &plain}};
    GXPICEDITPIC r{};
    std::u16string p = processed_, o = original_;
    r.picturePath = p.data();
    r.originalPath = o.data();
    r.effectCount = 2;
    r.effectIndex = 2;
    r.effects = effects.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
    ASSERT_TRUE(e_->HasBitmap());
  }
  // The exposure on top unlocked for editing ("Edit Exposure"): the backup
  // holds the picture below it; the sliders preview a new one.
  void EditTheExposure() {
    SendMessage(window_, kMsgCommand, 0, 6);  // touch-up
    SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(138 | (5 << 16)), 0);
    ASSERT_NE(e_->backup_, nullptr);
    SendMessage(e_->sliders_[0], 1029, 1, 90);
    SendMessage(e_->sliders_[1], 1029, 1, 150);
    e_->ExposureFromSliders();
    ASSERT_TRUE(e_->previewPending_);
  }
  int32_t Save(const std::u16string& path) {
    GXPICEDITPIC save{};
    std::u16string p = path;
    save.picturePath = p.data();
    save.quality = 5;
    return static_cast<int32_t>(SendMessage(window_, kMsgSave, 0, reinterpret_cast<LPARAM>(&save)));
  }
  int32_t TopEffect() {
    bcLinkedList* list = e_->picture_->GetEffects();
    auto* top = static_cast<bcBitmapEffect*>(list->Get(e_->picture_->GetEffectIndex() - 1));
    return top ? static_cast<int32_t>(top->GetType()) : -1;
  }

  HWND host_{}, window_{};
  bcPictureEditor* e_ = nullptr;
  std::u16string original_, processed_;
};

// The file holds the picture as committed: the exposure on top kept, not
// the picture below it and not the preview; the save ends the exposure's
// edit (its backup goes), the exposure stays in the stack.
TEST_F(SavePicture, AnExposureBeingEditedKeepsTheCommittedOneInTheFile) {
  LoadWithExposureOnTop();
  EditTheExposure();
  ASSERT_NE(e_->backup_, nullptr);
  const std::u16string out = bctest::TempPath("sv_out.png");
  unlink(kvos::ToUtf8(out).c_str());
  ASSERT_EQ(Save(out), 1);
  bcBitmap saved;
  ASSERT_NE(saved.LoadBitmapW(out.c_str()), 0);
  for (int32_t x : {0, 3, 7}) EXPECT_EQ(bctest::Pixel(saved.GetHandle(), x, 1), 0x806040u) << x;
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 2);
  EXPECT_EQ(e_->picture_->GetEffects()->GetSize(), 2);
  EXPECT_EQ(TopEffect(), GX_EFFECT_EXPOSURE);
  EXPECT_EQ(e_->backup_, nullptr);
  EXPECT_FALSE(e_->modified_);
  // Saved again over its own output: a plain overwrite.
  EXPECT_EQ(Save(out), 1);
}

TEST_F(SavePicture, RefusedAndFailedSavesLeaveTheDestinationAndTheEdit) {
  const std::string dir = kvos::ToUtf8(bctest::TempPath("sv_targets"));
  mkdir(dir.c_str(), 0700);
  const auto at = [&](const std::string& name) {
    const std::string p = dir + "/" + name;
    return std::u16string(p.begin(), p.end());
  };
  const auto write = [&](const std::u16string& path, const std::string& bytes) {
    std::ofstream(kvos::ToUtf8(path), std::ios::binary | std::ios::trunc) << bytes;
  };
  struct Case {
    const char* name;
    // Makes the destination (and what it leads to); answers the file whose
    // bytes must stay as they were.
    std::function<std::u16string(std::u16string* destination)> make;
  };
  const Case cases[] = {
      {"over the picture being edited",
       [&](std::u16string* d) { return *d = processed_; }},
      {"over its original", [&](std::u16string* d) { return *d = original_; }},
      {"over the picture by another name",
       [&](std::u16string* d) {
         const std::string name = kvos::ToUtf8(processed_);
         const std::string other = name.substr(0, name.rfind('/')) + "/./" + name.substr(name.rfind('/') + 1);
         *d = std::u16string(other.begin(), other.end());
         return processed_;
       }},
      {"through a link",
       [&](std::u16string* d) {
         const std::u16string target = at("linked.png");
         write(target, "somebody else's file");
         *d = at("link.png");
         unlink(kvos::ToUtf8(*d).c_str());
         EXPECT_EQ(symlink(kvos::ToUtf8(target).c_str(), kvos::ToUtf8(*d).c_str()), 0);
         return target;
       }},
      {"into a read-only file",
       [&](std::u16string* d) {
         *d = at("readonly.png");
         chmod(kvos::ToUtf8(*d).c_str(), 0600);
         write(*d, "kept as it was");
         chmod(kvos::ToUtf8(*d).c_str(), 0444);
         return *d;
       }},
      {"into a missing folder",
       [&](std::u16string* d) {
         *d = at("missing/out.png");
         return at("missing/out.png");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadWithExposureOnTop();
    EditTheExposure();
    bcBitmap* working = e_->working_;
    bcBitmap* backup = e_->backup_;
    e_->modified_ = true;
    std::u16string destination;
    const std::u16string kept = c.make(&destination);
    const std::string before = Bytes(kept);
    EXPECT_EQ(Save(destination), 0);
    EXPECT_EQ(Bytes(kept), before);
    // The edit stands as it was.
    EXPECT_EQ(e_->working_, working);
    EXPECT_EQ(e_->backup_, backup);
    EXPECT_TRUE(e_->modified_);
    EXPECT_TRUE(e_->previewPending_);
    EXPECT_EQ(e_->picture_->GetEffectIndex(), 2);
    EXPECT_EQ(TopEffect(), GX_EFFECT_EXPOSURE);
  }
  struct stat link {};
  ASSERT_EQ(lstat((dir + "/link.png").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
}

}  // namespace
