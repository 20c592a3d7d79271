// The music-database server list as the list service sends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/appdbserver.h"

namespace {

// Feeds server-list replies to appParseServerList and checks which name and server pairs come
// back, and in what order. Parse turns each pair into "name|server" by its pointers and lengths,
// so a wrong length shows as a wrong string. Its array has 16 places, so a test must not ask for a
// maximum above 16.
std::vector<std::string> Parse(const std::string& reply, int32_t maximum = 10) {
  APPDBSERVER pairs[16];
  const int32_t n = appParseServerList(reply.data(), static_cast<int32_t>(reply.size()), pairs, maximum);
  std::vector<std::string> out;
  for (int32_t i = 0; i < n; ++i)
    out.push_back(std::string(pairs[i].name, pairs[i].nameLength) + "|" +
                  std::string(pairs[i].server, pairs[i].serverLength));
  return out;
}

TEST(ServerList, RepliesAsSent) {
  // Two lines more than Parse's default maximum of 10, so n11 and n12 must be dropped.
  std::string twelve = "BCDBSERVERS\n";
  for (int i = 1; i <= 12; ++i) twelve += "n" + std::to_string(i) + ",s" + std::to_string(i) + "\n";
  const struct {
    const char* what;
    std::string reply;
    std::vector<std::string> want;
  } cases[] = {
      {"CR LF", "BCDBSERVERS v2\r\nA,a.org:8880\r\nB,b.org\r\n", {"A|a.org:8880", "B|b.org"}},
      {"LF and blank lines", "BCDBSERVERS\n\n\nA,a.org:8880\n\nB,b.org", {"A|a.org:8880", "B|b.org"}},
      {"CR", "BCDBSERVERS\rA,a.org:8880\rB,b.org\r", {"A|a.org:8880", "B|b.org"}},
      {"only whole pairs count", "BCDBSERVERS\nName,srv\nalone\n,srv only\nname only,\n", {"Name|srv"}},
      {"the server keeps later commas", "BCDBSERVERS\nA,b,c\n", {"A|b,c"}},
      {"another marker", "BCDBSERVER\nA,a\n", {}},
      {"the marker alone", "BCDBSERVERS", {}},
      {"empty", "", {}},
      {"twelve lines offer the first ten", twelve,
       {"n1|s1", "n2|s2", "n3|s3", "n4|s4", "n5|s5", "n6|s6", "n7|s7", "n8|s8", "n9|s9", "n10|s10"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.reply), c.want) << c.what;
  // A maximum below the number of valid lines keeps the first pair and leaves out B.
  EXPECT_EQ(Parse("BCDBSERVERS\nA,a\nB,b\n", 1), (std::vector<std::string>{"A|a"}));
  // A null reply gives 0 even with a length of 5.
  EXPECT_EQ(appParseServerList(nullptr, 5, nullptr, 10), 0);
}

}  // namespace
