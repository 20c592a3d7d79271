// Text frames on the page of a small editing fixture, for the frame and
// strip tests: frames made from rectangles and linked into page 0, typed
// into through the editing script.
#pragma once

#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "edittest.h"
#include "text/framefit.h"
#include "text/framestore.h"
#include "text/textenter.h"

// The test face at size 100: every character 50 wide, every line 100 high.
inline const char* const kFramePage = "pages 6000 6000 0\nsize 100\n";

struct FrameDoc {
  EditSession s{std::string(kFramePage) + "para : main\n"};
  DOCUMENTSTR* d() { return s.v.document; }
  // A frame from the rectangle, linked at the end of page 0's list.
  TEXTFRAMESTR* Make(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t fitting = 0) {
    const RECT r{left, top, right, bottom};
    const int16_t none[4] = {0, 0, 0, 0};
    TEXTFRAMESTR* f = txtCreateFrameObject(d(), &s.v, &r, none, none, 0, 0, fitting);
    if (!f) return nullptr;
    OBJECTSTR** link = &d()->pages[0].firstObject;
    OBJECTSTR* prev = nullptr;
    while (*link) {
      prev = *link;
      link = &(*link)->next;
    }
    *link = f;
    f->previous = prev;
    frames.push_back(f);
    return f;
  }
  // Types text into a frame and lets layout finish.
  void Type(TEXTFRAMESTR* f, const std::string& text) {
    txtFrameEnterText(&s.v, f, 0);
    s.Run("type " + text + "\nlayout");
  }
  std::vector<TEXTFRAMESTR*> frames;
  ~FrameDoc() {
    s.v.editStore = nullptr;
    d()->pages[0].firstObject = nullptr;
    for (TEXTFRAMESTR* f : frames) txtFreeStore(f->store);
  }
};

