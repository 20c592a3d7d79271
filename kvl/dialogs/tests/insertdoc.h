// A one-paragraph text being edited, for the insert dialogs' tests: the
// document, its store and a view in the text tool with the caret at the
// paragraph's start. The answer script and the undo store start empty.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/layoutfixture.h"

extern const GXRESTABLE gxres_kvl;

namespace insertdoc {

struct Doc {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TEXTSTORESTR* s = nullptr;
  VIEWSTR view{};
  LAYOUTSETSTR set{};
  explicit Doc(const char* text = "Hello") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxClearUndo(nullptr);
    std::string error;
    fx = txtFixtureLoad(std::string("area 4000 4000\npara : ") + text + "\n", &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    d = txtFixtureDocument(fx);
    s = txtFixtureStore(fx);
    // An empty layout set: the serial-number dialog needs one.
    d->layoutSet = &set;
    view.document = d;
    view.editStore = s;
    view.toolMode = 1;
    view.selEnds[SELEND_CARET].position.paragraph = s->first;
    view.selEnds[SELEND_ANCHOR].position.paragraph = s->first;
  }
  ~Doc() {
    gxClearUndo(nullptr);
    gxScriptClear();
    if (fx) {
      d->layoutSet = nullptr;
      txtFixtureFree(fx);
    }
  }
  std::u16string Text() const { return std::u16string(s->first->text, s->first->length); }
  // The kinds of the field elements in the paragraph, in order.
  std::vector<int32_t> FieldKinds() const {
    std::vector<int32_t> kinds;
    const GXCHAR* t = s->first->text;
    for (uint32_t i = 0; i + 2 < s->first->length;) {
      if (t[i] == TC_FIELD) {
        kinds.push_back(t[i + 2]);
        i += t[i + 1] + 6u;
      } else {
        i += t[i] == TC_FORMAT ? 5 : t[i] == TC_OBJECT ? 6 : 1;
      }
    }
    return kinds;
  }
  // The first field element of the paragraph (its unit 3), or null.
  const GXCHAR* FirstField() const {
    const GXCHAR* t = s->first->text;
    for (uint32_t i = 0; i < s->first->length;) {
      if (t[i] == TC_FIELD) return t + i;
      i += t[i] == TC_FORMAT ? 5 : t[i] == TC_OBJECT ? 6 : 1;
    }
    return nullptr;
  }
};

// The message boxes shown since the trace was turned on.
inline std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const std::string& l : gxTraceLines())
    if (l.rfind("box ", 0) == 0) out.push_back(l);
  return out;
}

}  // namespace insertdoc
