// The status strip's text: kept once, sent only when it changes, cleared
// by none, and loaded from the program's strings by id.
#include <gtest/gtest.h>

#include <string>

#include "doc/services.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(WinSetStatusText, SendsOnlyChangesAndClearsWithNone) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winSetStatusText(static_cast<const char16_t*>(nullptr));
  const struct {
    const char16_t* text;  // null: none
    uint32_t id;           // used when not 0
    int32_t changed;
    const char16_t* kept;
  } steps[] = {
      {nullptr, 0, 0, u""},                                          // none kept: nothing to clear
      {u"", 0, 1, u""},                                              // an empty text is a text
      {u"", 0, 0, u""},
      {u"Moving", 0, 1, u"Moving"},
      {u"Moving", 0, 0, u"Moving"},                                  // the same text twice
      {nullptr, 0, 1, u""},                                          // cleared once
      {nullptr, 0, 0, u""},
      {nullptr, 2417, 1, u"Click or drag to select object(s)"},      // by string id
      {u"Click or drag to select object(s)", 0, 0, u"Click or drag to select object(s)"},
      {nullptr, 65000, 1, u""},                                      // a missing string: an empty text
  };
  for (const auto& s : steps) {
    const int32_t changed = s.id ? winSetStatusText(s.id) : winSetStatusText(s.text);
    EXPECT_EQ(changed, s.changed) << (s.text ? "text" : "none") << " " << s.id;
    EXPECT_EQ(std::u16string(winStatusText()), s.kept) << s.id;
  }
}

}  // namespace
