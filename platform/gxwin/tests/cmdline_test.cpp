// Quoting arguments into one command line and splitting it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gxwin.h"

namespace {

// Copies the items before the array is freed, so the result does not depend on the library's
// memory.
std::vector<std::u16string> Split(const char16_t* text) {
  int32_t n = 0;
  char16_t** items = gxSplitCommandLine(text, &n);
  std::vector<std::u16string> r;
  for (int32_t i = 0; i < n; ++i) r.push_back(items[i]);
  // The array ends in a null entry even when there are no items, so items[0] is null for an empty
  // line.
  EXPECT_EQ(items[n], nullptr);
  gxFreeCommandLine(items);
  return r;
}

TEST(CommandLine, QuotedArgumentsSplitBackExactly) {
  const std::vector<std::vector<std::u16string>> argvs = {
      {u"plain"},
      {u"with blank", u"tab\there"},
      {u"", u"  ", u"x"},
      {u"say \"hi\"", u"\"", u"\\\""},
      {u"C:\\Program Files\\", u"dir\\", u"\\\\server\\share"},
      {u"-p:doc one.kvd", u"-cfg:/tmp/a b.cfg", u"-kvprnsvr:Printer \"2\""},
      {u"ends with backslash\\", u"a\\\\b", u"\u00e9t\u00e9 \u65e5\u672c"},
  };
  for (const auto& argv : argvs) {
    std::u16string line;
    for (const auto& a : argv) {
      char16_t buf[1024];
      gxQuoteArgument(a.c_str(), buf, 1024);
      // A leading empty argument still gets its separator, because quoting turns it into two quote
      // marks and the line is no longer empty.
      if (!line.empty()) line += u' ';
      line += buf;
    }
    EXPECT_EQ(Split(line.c_str()), argv);
  }
}

TEST(CommandLine, SplitRules) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> items;
  } cases[] = {
      {u"", {}},
      {u"   \t ", {}},
      {u"a  b\tc", {u"a", u"b", u"c"}},
      {u"\"a b\"c d", {u"a bc", u"d"}},
      {u"a\\\\b", {u"a\\\\b"}},              // backslashes not before a quote stay
      {u"\"a\\\\\" b", {u"a\\", u"b"}},      // 2n backslashes + quote: n, and the quote closes
      {u"a\\\"b", {u"a\"b"}},                // 2n+1: n and a literal quote
      {u"\"\"", {u""}},                      // an empty quoted item
      {u"\"unterminated x", {u"unterminated x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.text), c.items);
}

TEST(CommandLine, QuoteLeavesPlainArgumentsAlone) {
  char16_t buf[64];
  // Backslashes that no quote follows need no doubling, and without blanks no quotes are added.
  gxQuoteArgument(u"C:\\x\\y", buf, 64);
  EXPECT_EQ(std::u16string(buf), u"C:\\x\\y");
  // The blank forces quotes, which puts the last backslash before the closing one. It is doubled,
  // since a single backslash there would make that quote literal and leave the item open.
  gxQuoteArgument(u"a b\\", buf, 64);
  EXPECT_EQ(std::u16string(buf), u"\"a b\\\\\"");
}

}  // namespace
