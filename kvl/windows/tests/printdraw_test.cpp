// The document windows' side of a new measuring context: every open
// document that keeps no context of its own measures on the new one (the
// old one is deleted by the reset), and a document with its own keeps it.
#include <gtest/gtest.h>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "printing/measuring.h"
#include "printing/printing.h"
#include "windows/docio.h"
#include "windows/docservices.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(PrintViewsReset, OpenDocumentsFollowANewMeasuringContext) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallDocServices();
  VIEWSTR* shared = winLoadDocument(nullptr);
  VIEWSTR* second = winLoadDocument(nullptr);  // a second document
  VIEWSTR* own = winLoadDocument(nullptr);
  ASSERT_TRUE(shared && second && own);
  // What the documents held is not looked at (the old context is deleted
  // by the reset): they start with none, and must end with the new one.
  ASSERT_NE(prnMeasuringContext(), nullptr);
  shared->document->infoContext = nullptr;
  second->document->infoContext = nullptr;
  HDC ownContext = gxGetDIBDC(1, 1);
  own->document->infoContext = ownContext;
  own->document->state |= DOCS_OWN_IC;

  // No printer in the tests: the substitute context, made anew.
  EXPECT_EQ(prnResetInfoContext(nullptr), 0);
  HDC after = prnMeasuringContext();
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(shared->document->infoContext, after);
  EXPECT_EQ(second->document->infoContext, after);
  EXPECT_EQ(own->document->infoContext, ownContext);
  // Text still measures on what the documents hold.
  EXPECT_EQ(gxGetDeviceCaps(shared->document->infoContext, GX_LOGPIXELSY), 300);

  own->document->state &= static_cast<uint16_t>(~DOCS_OWN_IC);
  own->document->infoContext = nullptr;
  gxDeleteDC(ownContext);
  for (VIEWSTR* v : {shared, second, own}) winFreeLoadedDocument(v);
}

}  // namespace
