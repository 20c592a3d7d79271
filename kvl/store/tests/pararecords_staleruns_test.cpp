// A paragraph whose text shrank after its last layout still has line
// records behind its new end until layout runs again. A save at that
// moment must still give a file the reader takes: the sample project with
// a frame paragraph cut short, saved before any layout, opens again with
// the shortened text and is laid out anew as it opens.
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
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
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
  // Where the paragraph stands: its frame among page 0's objects and its
  // place in the frame's text.
  int32_t frameIndex = 0, paraIndex = 0;
  for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next, ++frameIndex) {
    if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
    paraIndex = 0;
    PARAGRAPHSTR* r = static_cast<TEXTFRAMESTR*>(o)->store->first;
    while (r && r != p) r = r->next, ++paraIndex;
    if (r) break;
  }
  const std::string saved = dir + "/saved.kvd";
  ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  winFreeLoadedDocument(view);

  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(back, nullptr) << "the saved file is read back";
  // Opening lays the document out: the emptied paragraph comes back empty
  // and broken into lines again, none of them reaching past its end.
  OBJECTSTR* o = back->document->pages[0].firstObject;
  for (int32_t i = 0; o && i < frameIndex; ++i) o = o->next;
  ASSERT_TRUE(o && o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store);
  PARAGRAPHSTR* q = static_cast<TEXTFRAMESTR*>(o)->store->first;
  for (int32_t i = 0; q && i < paraIndex; ++i) q = q->next;
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->length, 0u) << "the emptied paragraph comes back empty";
  EXPECT_GT(q->runCount, 0) << "and laid out again";
  for (uint32_t i = 0; i < q->runCount; ++i) EXPECT_LE(q->runs[i].offset + q->runs[i].length, q->length) << i;
  EXPECT_EQ(txtReformatDocument(back->document, back), 1);
  winFreeLoadedDocument(back);
}

}  // namespace
