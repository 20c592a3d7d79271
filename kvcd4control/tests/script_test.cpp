// The script host's statements read into their parts.
#include <gtest/gtest.h>

#include <string>

#include "kvcd4control/script.h"

namespace {

using kvc::ScriptStatement;
using kvc::ScriptValue;

// Gives single lines to ParseScriptStatement and checks either the statement it fills in or the
// reason it refuses. Accepted lines are compared by kind, names, flags and argument count, and a
// separate test looks into the argument values. Parsing needs no live objects, so variables such
// as app and list are just names here.
TEST(ScriptStatement, LinesReadIntoTheirParts) {
  struct Case {
    const char* line;
    ScriptStatement::Kind kind;
    const char* variable;
    const char* what;  // the class or the member
    // The flags are independent: list.TrackTitle(1) = "Song" sets both call, for its parentheses,
    // and put, and counts two arguments, the index and the assigned value.
    bool print, call, put;
    size_t arguments;
  } cases[] = {
      {"", ScriptStatement::kNothing, "", "", false, false, false, 0},
      {"   # app.Print()", ScriptStatement::kNothing, "", "", false, false, false, 0},
      {"app = new KVCD5Control.App", ScriptStatement::kCreate, "app", "KVCD5Control.App", false, false, false, 0},
      {"o = new {12345678-ABCD-0000-0000-000000000000}", ScriptStatement::kCreate, "o",
       "{12345678-ABCD-0000-0000-000000000000}", false, false, false, 0},
      {"app.nCopies = 3", ScriptStatement::kMember, "app", "nCopies", false, false, true, 1},
      {"list.TrackTitle(1) = \"Song\"", ScriptStatement::kMember, "list", "TrackTitle", false, true, true, 2},
      {"app.Print()", ScriptStatement::kMember, "app", "Print", false, true, false, 0},
      {"print app.Installed", ScriptStatement::kMember, "app", "Installed", true, false, false, 0},
      {"app.Open(\"a \"\"b\"\"\", -2147483648, null, list)\r", ScriptStatement::kMember, "app", "Open", false, true,
       false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptStatement st;
    std::string why;
    ASSERT_TRUE(kvc::ParseScriptStatement(c.line, &st, &why)) << why;
    EXPECT_EQ(st.kind, c.kind);
    EXPECT_EQ(st.variable, c.variable);
    // One column serves two fields, picked by kind; for an empty line or a comment the member must
    // be empty.
    EXPECT_EQ(st.kind == ScriptStatement::kCreate ? st.progId : st.member, c.what);
    EXPECT_EQ(st.print, c.print);
    EXPECT_EQ(st.call, c.call);
    EXPECT_EQ(st.put, c.put);
    EXPECT_EQ(st.arguments.size(), c.arguments);
  }
}

TEST(ScriptStatement, ValuesKeepWhatWasWritten) {
  ScriptStatement st;
  std::string why;
  // The text is given as UTF-8 bytes and must come back as UTF-16, with each doubled quote made
  // single.
  ASSERT_TRUE(kvc::ParseScriptStatement("x.F(\"caf\xC3\xA9 \"\"q\"\"\", -7, null, other)", &st, &why)) << why;
  ASSERT_EQ(st.arguments.size(), 4u);
  EXPECT_EQ(st.arguments[0].kind, ScriptValue::kText);
  EXPECT_EQ(st.arguments[0].text, u"caf\u00e9 \"q\"");
  EXPECT_EQ(st.arguments[1].kind, ScriptValue::kNumber);
  EXPECT_EQ(st.arguments[1].number, -7);
  EXPECT_EQ(st.arguments[2].kind, ScriptValue::kNull);
  EXPECT_EQ(st.arguments[3].kind, ScriptValue::kObject);
  // Only the name is kept; the tool looks up the object when the statement runs.
  EXPECT_EQ(st.arguments[3].object, "other");
}

TEST(ScriptStatement, LinesThatAreNoStatementSayWhy) {
  struct Case {
    const char* line;
    // Compared in full, as the tool prints this text to the user. The number rows sit one past
    // each end of the 32-bit range, and the 21-digit row is refused although its value is 1, so
    // leading zeros count towards a length limit.
    const char* why;
  } cases[] = {
      {"app", "expected OBJECT.MEMBER: app"},
      {"print", "expected OBJECT.MEMBER: "},
      {".Print()", "expected OBJECT.MEMBER: .Print"},
      {"app = old X", "expected: app = new PROGID"},
      {"app = new", "expected: app = new PROGID"},
      {"app = new X Y", "unexpected text after X"},
      {"app.F(1", "expected , or ) in the arguments of F"},
      {"app.F(", "a value is missing"},
      {"app.P = ", "a value is missing"},
      {"app.P = \"open", "a text is not closed"},
      {"app.P = \"\xC3\"", "a text is not UTF-8"},
      {"app.P = 2147483648", "not a 32-bit number: 2147483648"},
      {"app.P = -2147483649", "not a 32-bit number: -2147483649"},
      {"app.P = 000000000000000000001", "not a 32-bit number: 000000000000000000001"},
      {"app.P = -", "not a 32-bit number: -"},
      {"app.P = ;", "no object named ;"},
      {"app.P = 3 4", "unexpected text: 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptStatement st;
    std::string why;
    EXPECT_FALSE(kvc::ParseScriptStatement(c.line, &st, &why));
    EXPECT_EQ(why, c.why);
  }
}

}  // namespace
