// The label geometry a print job answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "designs/designs.h"
#include "gxwin/gxwin.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "stktest.h"
#include "stocks/layoutgeom.h"
#include "doc/document.h"
#include "doc/view.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A job that prints onto the layout's own stock answers the defaults.
TEST(JobGeometry, WithoutAnOwnStockTheDefaultsApply) {
  PRINTJOBSTR* job = nullptr;
  EXPECT_EQ(stkJobSheetsPerStock(job), 1);
  EXPECT_EQ(stkJobBlockLabelCount(job, 0), 1);
  EXPECT_EQ(stkJobSides(job), 1);
  EXPECT_EQ(stkJobLandscape(job), 0);
  EXPECT_EQ(stkJobGetAttribute(job, u"quickstart", u"no"), nullptr);
  RECT r{1, 2, 3, 4};
  EXPECT_EQ(stkJobLabelRect(job, 0, 0, 1, 0, &r, nullptr), 0);
  EXPECT_EQ(r.right, 0);
  int32_t hole = 77, bleed = 5;
  stkJobCentreHole(job, 0, &hole, &bleed);
  EXPECT_EQ(hole, 77);  // left as it was
  EXPECT_EQ(stkJobBlockHidden(job, 0), 0);
  EXPECT_EQ(stkJobClipType(job), 0);
}

}  // namespace
