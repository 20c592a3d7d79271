// The resource compiler: what it accepts, what it refuses, and the order of
// the table it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxrescomp.h"

namespace {

bool CompileTexts(const std::vector<std::string>& texts, std::string* cpp, std::string* error) {
  std::vector<gxres::Source> src;
  for (size_t i = 0; i < texts.size(); ++i) src.push_back({"f" + std::to_string(i) + ".gxr", texts[i]});
  return gxres::Compile(src, "mod", cpp, error);
}

TEST(Gxres, RefusesBadInputNamingFileAndLine) {
  struct Case {
    std::vector<std::string> texts;
    const char* message;
  } cases[] = {
      {{"string 5 \"a\"\nstring 5 \"b\"\n"}, "f0.gxr:2: duplicate id 5"},
      {{"string 5 \"a\"\n", "\n\nstring 5 \"b\"\n"}, "f1.gxr:3: duplicate id 5"},
      {{"string 1 \"bad \\q escape\"\n"}, "f0.gxr:1: bad escape \\q"},
      {{"string 1 \"\\u12G4\"\n"}, "f0.gxr:1: bad escape \\u"},
      {{"list 1\n \"a\\u0000b\"\nend\n"}, "f0.gxr:2: bad escape \\u0000"},
      {{"string 1 \"open\n\""}, "f0.gxr:1: text not closed"},
      {{"string 1 \"\xC3\x28\"\n"}, "f0.gxr:1: bad UTF-8"},
      {{"icon 1 \"x.png\"\n"}, "f0.gxr:1: unknown resource kind 'icon'"},
      {{"string 70000 \"x\"\n"}, "f0.gxr:1: expected an id"},
      {{"string x \"x\"\n"}, "f0.gxr:1: expected an id"},
      {{"list 3\n  \"a\"\n"}, "f0.gxr:1: list without 'end'"},
      {{"words 3 { 1 2 65536 }\n"}, "f0.gxr:1: expected a number"},
      {{"words 3 1 2\n"}, "f0.gxr:1: expected '{'"},
      {{"menu 2\n  popup \"&File\"\n    item 1 \"&New\"\n  end\n"}, "f0.gxr:1: menu without 'end'"},
      {{"menu 2\n  item 70000 \"x\"\nend\n"}, "f0.gxr:2: expected a command"},
      {{"menu 2\n  item 5\nend\n"}, "f0.gxr:2: expected the item's text"},
      {{"menu 2\n  popup\nend\n"}, "f0.gxr:2: expected the pop-up's text"},
      {{"menu 2\n  entry 5 \"x\"\nend\n"}, "f0.gxr:2: expected 'item'"},
  };
  for (const Case& c : cases) {
    std::string cpp, error;
    EXPECT_FALSE(CompileTexts(c.texts, &cpp, &error)) << c.message;
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST(Gxres, KindsHaveTheirOwnIdsAndTheTableIsSorted) {
  std::string cpp, error;
  ASSERT_TRUE(CompileTexts({"# texts\nwords 7 { 8 9 10 }\nstring 9 \"Nine\"  # comment\n",
                   "list 7\n  \"a \\\"q\\\"\"\n  \"\\u00e9\\t\"\nend\nstring 7 \"Seven\"\n"},
                  &cpp, &error))
      << error;
  size_t s7 = cpp.find("{1, 7, 5,"), s9 = cpp.find("{1, 9, 4,"), l7 = cpp.find("{2, 7, 2,"),
         w7 = cpp.find("{3, 7, 3,");
  ASSERT_NE(s7, std::string::npos);
  ASSERT_NE(s9, std::string::npos);
  ASSERT_NE(l7, std::string::npos);
  ASSERT_NE(w7, std::string::npos);
  EXPECT_LT(s7, s9);
  EXPECT_LT(s9, l7);
  EXPECT_LT(l7, w7);
  EXPECT_NE(cpp.find("{0xe9,0x9,0}"), std::string::npos);               // \u00e9 and \t
  EXPECT_NE(cpp.find("{0x61,0x20,0x22,0x71,0x22,0}"), std::string::npos);  // a "q"
  EXPECT_NE(cpp.find("const GXRESTABLE gxres_mod = {\"mod\", 4, entries};"), std::string::npos);
}

TEST(Gxres, TextsBeyondTheBasicPlaneBecomeSurrogatePairs) {
  std::string cpp, error;
  ASSERT_TRUE(CompileTexts({"string 1 \"\xF0\x9F\x98\x80\"\n"}, &cpp, &error)) << error;
  EXPECT_NE(cpp.find("{0xd83d,0xde00,0}"), std::string::npos);
  EXPECT_NE(cpp.find("{1, 1, 2,"), std::string::npos);
}

}  // namespace

namespace {

// Pop-ups nest between their start and end records; items keep their
// commands and texts in source order.
TEST(Gxres, MenusKeepTheirRecordsInOrder) {
  std::string cpp, error;
  ASSERT_TRUE(CompileTexts({"menu 9\n  popup \"F\"\n    item 353 \"N\"\n    separator\n"
                            "    popup \"R\"\n      item 357 \"1\"\n    end\n  end\n  item 216 \"H\"\nend\n"},
                           &cpp, &error))
      << error;
  EXPECT_NE(cpp.find("{4, 9, 8,"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("{2, 0, r0_0}, {1, 353, r0_1}, {4, 0, r0_2}, {2, 0, r0_3}, {1, 357, r0_4}, {3, 0, r0_5}, "
                     "{3, 0, r0_6}, {1, 216, r0_7}, {0, 0, nullptr}"),
            std::string::npos)
      << cpp;
}

}  // namespace
