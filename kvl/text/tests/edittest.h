// A scripted editing session for the text tests: a fixture's story laid
// out in full, a view of its document editing it with the caret at the
// story's start, and the undo store emptied before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "laidtext.h"
#include "text/editscript.h"
#include "text/layoutfixture.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

struct EditSession {
  Laid l;
  VIEWSTR v{};
  explicit EditSession(const std::string& fixture) : l(fixture) {
    gxClearUndo(nullptr);
    txtSetOverwriteMode(0);
    DOCUMENTSTR* d = txtFixtureDocument(l.fx);
    v.document = d;
    v.zoom = 1200;
    v.caretAllowed = 1;
    v.focus = 1;
    v.toolMode = 1;
    v.textValues[TXTV_INSERT_FORMAT] = -1;
    v.nextOfDocument = d->firstView;
    d->firstView = &v;
    txtActivateStore(l.s, &v);
    txtLocateEndInLine(l.s, &v, SELEND_CARET);
    v.selEnds[SELEND_ANCHOR] = v.selEnds[SELEND_CARET];
  }
  ~EditSession() {
    gxClearUndo(nullptr);
    txtSetOverwriteMode(0);
    txtFixtureDocument(l.fx)->firstView = v.nextOfDocument;
  }
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  // Runs a script; the dumps it asked for.
  std::string Run(const std::string& script) {
    std::string out;
    EXPECT_TRUE(txtRunEditScript(&v, script, &out)) << out;
    return out;
  }
  // The story's text alone, as the dump shows it.
  std::string Text() {
    const std::string d = txtDumpEditState(&v);
    return d.substr(0, d.find('\n'));
  }
};
