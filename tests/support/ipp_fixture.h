// The test printer as a test fixture, and the mark the printer tests draw
// on a page so that each page they print has ink a reader can find.
#pragma once

#include <gtest/gtest.h>

#include "gxwin/gdi.h"
#include "gxwin/print.h"
#include "ipp_printer.h"

namespace kvtest::printer {

class Ipp : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(printer_.Ok()) << printer_.StartLog(); }
  IppPrinter printer_;
};

// A black square an inch in from the corner, one inch lower per page
// (units of 1200 per inch).
inline void DrawPageMark(HDC dc, int page) {
  HBRUSH black = gxCreateSolidBrush(0);
  RECT r{1200, 1200 + page * 1200, 2400, 2400 + page * 1200};
  gxFillRect(dc, &r, black);
  gxDeleteBrush(black);
}

}  // namespace kvtest::printer
