/*
 * Checks that text survives the trip from UTF-16 to UTF-8 and back, that malformed input turns
 * into U+FFFD, and that path conversion turns backslashes into slashes.
 */
#include "kvos/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf, RoundTripsTable) {
  const std::u16string cases[] = {
      u"", u"plain ascii", u"\u00e9t\u00e9", u"\u20ac 100", u"\U0001F600 smile", u"a\\b/c"};
  for (const auto& s : cases) EXPECT_EQ(kvos::ToUtf16(kvos::ToUtf8(s)), s);
}

TEST(Utf, BadInputBecomesReplacement) {
  EXPECT_EQ(kvos::ToUtf16("\xC3"), u"\xFFFD");           // truncated sequence
  EXPECT_EQ(kvos::ToUtf16("\xC0\xAF"), u"\xFFFD\xFFFD");  // overlong form
  // Decoding resumes one byte after a rejected lead, hence three replacements.
  EXPECT_EQ(kvos::ToUtf16("\xED\xA0\x80"), u"\xFFFD\xFFFD\xFFFD");  // encoded surrogate
  EXPECT_EQ(kvos::ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

TEST(Utf, NativePathTurnsBackslashes) {
  EXPECT_EQ(kvos::NativePath(u"dir\\sub/file.kvd"), "dir/sub/file.kvd");
}

}  // namespace
