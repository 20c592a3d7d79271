// A new document asked to make its stocks the quick-start defaults: every
// block of its first layout that has an adaptive-design type records the
// layout set's stock under that type's quick-start section, so that the
// next quick start offers the same stock.
#include <gtest/gtest.h>

#include <string>

#include "designs/designs.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "newdocfixture.h"
#include "stocks/layoutgeom.h"

namespace {

class NewDocDefaults : public NewDocWindowTest {
 protected:
  NewDocDefaults() : NewDocWindowTest(u"KVNEWDOCDEFAULTSTEST", u"#2001,0") {}
};

TEST_F(NewDocDefaults, ChosenStocksBecomeTheQuickStartDefaultsOfTheirTypes) {
  char16_t* section = mfQuickStartKey(record_->layoutSet, 0, 0);
  ASSERT_NE(section, nullptr) << "the disc blocks have an adaptive-design type";
  gxWriteCfgInt(section, u"DefaultSet", 0);
  gxWriteCfgString(section, u"ID", u"");

  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  HWND w = winNewDocWindow(nullptr, nullptr, &request, WIN_NEW_QUICK_DEFAULTS);
  ASSERT_TRUE(w);
  DOCWINSTR* r = winGetDocWin(w);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->layoutSet, nullptr);

  EXPECT_EQ(gxGetCfgInt(section, u"DefaultSet", 0), 1);
  char16_t id[128] = {};
  gxGetCfgString(section, u"ID", u"", id, 128);
  EXPECT_FALSE(std::u16string(id).empty()) << "no stock recorded for the type";
  EXPECT_EQ(std::u16string(id), std::u16string(r->layoutSet->layouts[0].stockRef));
  vmFree(section);
  SendMessage(w, WM_CLOSE, 0, 0);
}

}  // namespace
