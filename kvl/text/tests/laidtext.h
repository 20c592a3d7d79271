// A text fixture laid out in full, with its paragraphs and positions by
// number, for the tests of positions and moves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "text/layout.h"
#include "text/layoutfixture.h"

struct Laid {
  TXTFIXTURE* fx = nullptr;
  TEXTSTORESTR* s = nullptr;
  explicit Laid(const std::string& text) {
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
    s = txtFixtureStore(fx);
    EXPECT_TRUE(txtFormatStoreFully(s, nullptr, 0));
  }
  ~Laid() { txtFixtureFree(fx); }
  Laid(const Laid&) = delete;
  Laid& operator=(const Laid&) = delete;
  PARAGRAPHSTR* Para(int n) {
    PARAGRAPHSTR* p = s->first;
    while (n-- > 0) p = p->next;
    return p;
  }
  // The position of a unit offset in paragraph para, located in its line.
  TEXTPOSSTR At(int para, uint16_t offset) {
    TEXTPOSSTR pos{};
    pos.paragraph = Para(para);
    pos.sequence = pos.paragraph->sequence;
    pos.offset = offset;
    txtPosLocateFromOffset(&pos);
    return pos;
  }
};
