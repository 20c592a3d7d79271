// The grid dialog run from scripts on a new document's grid settings:
// shown and stored again untouched, changed, brought into the items'
// bounds, and cancelled.
#include "dialogs/griddlg.h"

#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/tests/edittest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(GridDialog, TheSpacingTheSnapDistanceAndTheCentreBox) {
  const struct {
    const char* what;
    std::string script;
    int32_t ok, stepX, stepY, distance;
    uint16_t flags;
  } cases[] = {
      {"a new document's values confirmed", "dialog 2032: ok", 1, 300, 300, 5, 3},
      {"all four changed", "dialog 2032: set 0 600; set 1 150; set 2 9; set 3 0; ok", 1, 600, 150, 9, 1},
      {"values beyond the bounds", "dialog 2032: set 0 0; set 1 99999; set 2 300; ok", 1, 1, 32767, 255, 3},
      {"cancelled", "dialog 2032: set 0 600; set 3 0; cancel", 0, 300, 300, 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditSession s("pages 3000 4000 0\npara : x\n");
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    DOCUMENTSTR* d = s.v.document;
    // A new document's grid: 300 units each way (16.16), 5 pixels, both
    // snapping flags.
    d->gridStepX = d->gridStepY = 300 << 16;
    d->gridDistance = 5;
    d->viewFlags = 3;
    d->modified = 0;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script.c_str()));
    EXPECT_EQ(dlgGridDialog(d, &s.v), c.ok);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(d->gridStepX, c.stepX << 16);
    EXPECT_EQ(d->gridStepY, c.stepY << 16);
    EXPECT_EQ(d->gridDistance, c.distance);
    EXPECT_EQ(d->viewFlags, c.flags);
    EXPECT_EQ(d->modified, c.ok);
  }
}

}  // namespace
