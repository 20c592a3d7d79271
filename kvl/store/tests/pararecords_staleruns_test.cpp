// A paragraph whose text shrank after its last layout still has line
// records behind its new end until layout runs again. A save at that
// moment must still give a file the reader takes: the sample project with
// a frame paragraph cut short, saved before any layout, opens again with
// the shortened text and is laid out anew.
#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "text/layout.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// The first frame paragraph of page 0 with line records and at least two
// units of text.
PARAGRAPHSTR* LaidOutFrameParagraph(DOCUMENTSTR* d) {
  for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next) {
    if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
    for (PARAGRAPHSTR* p = static_cast<TEXTFRAMESTR*>(o)->store->first; p; p = p->next)
      if (p->runCount > 0 && p->length >= 2) return p;
  }
  return nullptr;
}

TEST(StaleLineRecords, ASaveBeforeLayoutOpensAgain) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("staleruns");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(view, nullptr);
  DOCUMENTSTR* d = view->document;
  ASSERT_EQ(txtReformatDocument(d, view), 1);
  PARAGRAPHSTR* p = LaidOutFrameParagraph(d);
  ASSERT_NE(p, nullptr);
  // Only the text changes: its runs still cover the old length.
  ASSERT_TRUE(docSetParaLength(p, 0));
  bool stale = false;
  for (uint32_t i = 0; i < p->runCount; ++i) stale = stale || p->runs[i].offset + p->runs[i].length > p->length;
  ASSERT_TRUE(stale) << "the fixture needs a run behind the new end";
  const std::string saved = dir + "/saved.kvd";
  ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  winFreeLoadedDocument(view);

  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(back, nullptr) << "the saved file is read back";
  PARAGRAPHSTR* q = nullptr;
  for (OBJECTSTR* o = back->document->pages[0].firstObject; o && !q; o = o->next)
    if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store)
      for (PARAGRAPHSTR* r = static_cast<TEXTFRAMESTR*>(o)->store->first; r && !q; r = r->next)
        if (r->length == 0 && (r->flags & PF_REBREAK)) q = r;
  EXPECT_NE(q, nullptr) << "the emptied paragraph comes back empty, to be broken into lines again";
  EXPECT_EQ(txtReformatDocument(back->document, back), 1);
  winFreeLoadedDocument(back);
}

}  // namespace
