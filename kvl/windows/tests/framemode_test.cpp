// The text frame mode commands through the view's dispatcher: each command
// sets its mode, the mode in force switches off, the frame's other flags
// stay, and nothing but a selected text frame is touched.
#include "windows/framemode.h"

#include <gtest/gtest.h>

#include <memory>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "windows/viewcommand.h"

namespace {

TEST(FrameModeCommands, EachSetsItsModeAndTheModeInForceSwitchesOff) {
  auto d = std::make_unique<DOCUMENTSTR>();
  VIEWSTR v{};
  v.document = d.get();
  TEXTFRAMESTR f{};
  f.type = OBJ_TEXTFRAME;
  f.state = OS_SELECTED;
  f.flags = 0x1003;  // wrap mode 3 and a type flag, which stay
  v.currentObject = &f;
  v.selectedCount = 1;
  struct Step {
    uint32_t command, mode;
  } steps[] = {{696, 8}, {696, 0}, {695, 4}, {697, 12}, {695, 4}, {695, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(winViewCommand(&v, s.command, 0, 0), 0);
    EXPECT_EQ(f.flags & 0xCu, s.mode) << s.command;
    EXPECT_EQ(f.flags & ~0xCu, 0x1003u) << s.command;
  }
  EXPECT_EQ(d->modified, 1);
}

TEST(FrameModeCommands, OnlyASelectedTextFrameIsTouched) {
  VIEWSTR v{};
  TEXTFRAMESTR f{};
  f.type = OBJ_TEXTFRAME;
  SHAPEOBJSTR r{};
  r.type = OBJ_RECTANGLE;
  r.state = OS_SELECTED;
  // An unselected frame, a rectangle, no current object, another command.
  v.currentObject = &f;
  EXPECT_EQ(winSetFrameModeBits(&v, 696), 0);
  v.currentObject = &r;
  EXPECT_EQ(winSetFrameModeBits(&v, 696), 0);
  v.currentObject = nullptr;
  EXPECT_EQ(winSetFrameModeBits(&v, 696), 0);
  f.state = OS_SELECTED;
  v.currentObject = &f;
  EXPECT_EQ(winSetFrameModeBits(&v, 698), 0);
  EXPECT_EQ(winSetFrameModeBits(nullptr, 696), 0);
  EXPECT_EQ(f.flags, 0u);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(winSetFrameModeBits(&v, 697), 1);
  EXPECT_EQ(f.flags, 12u);
}

}  // namespace
