// The resource compiler: what it accepts, what it refuses, and the order of
// the table it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxrescomp.h"

namespace {

// Feeds small resource texts to gxres::Compile and searches the generated C++ for the expected
// pieces, or compares the start of the error message. The tests share no state: each compiles its
// own texts through CompileTexts under the module name "mod". Table entries are looked up by their
// opening numbers, which are kind, id and count, so a change to the spacing or field order of the
// generated source breaks these searches even when the data is right.
bool CompileTexts(const std::vector<std::string>& texts, std::string* cpp, std::string* error) {
  std::vector<gxres::Source> src;
  // The names follow the position in the vector, f0.gxr, f1.gxr and so on, and the expected
  // messages rely on them to tell which source is blamed.
  for (size_t i = 0; i < texts.size(); ++i) src.push_back({"f" + std::to_string(i) + ".gxr", texts[i]});
  return gxres::Compile(src, "mod", cpp, error);
}

TEST(Gxres, RefusesBadInputNamingFileAndLine) {
  // Line numbers in the messages count from 1. A block that is never closed is blamed on the line
  // that opens it, as in "f0.gxr:1: list without 'end'", while a bad row, item or key is blamed on
  // its own line.
  struct Case {
    // More than one text shows that ids are checked across files: with id 5 in f0.gxr and again
    // after two blank lines in f1.gxr, the later one is reported, at f1.gxr:3.
    std::vector<std::string> texts;
    // Pixel cases turn on single bits. An icon row has its leftmost pixel in bit 15, so width 4
    // covers bits 15 to 12, and 2048 (bit 11) is a fifth pixel. In a bitmap 8 wide, 65408 is
    // 0xFF80, whose bit 7 is a ninth pixel. A picture pixel takes four bits: 4096 is 0x1000 and
    // names colour 1 where the palette holds only colour 0.
    const char* message;
  } cases[] = {
      {{"string 5 \"a\"\nstring 5 \"b\"\n"}, "f0.gxr:2: duplicate id 5"},
      {{"string 5 \"a\"\n", "\n\nstring 5 \"b\"\n"}, "f1.gxr:3: duplicate id 5"},
      {{"string 1 \"bad \\q escape\"\n"}, "f0.gxr:1: bad escape \\q"},
      {{"string 1 \"\\u12G4\"\n"}, "f0.gxr:1: bad escape \\u"},
      {{"list 1\n \"a\\u0000b\"\nend\n"}, "f0.gxr:2: bad escape \\u0000"},
      {{"string 1 \"open\n\""}, "f0.gxr:1: text not closed"},
      {{"string 1 \"\xC3\x28\"\n"}, "f0.gxr:1: bad UTF-8"},
      {{"cursor 1 \"x.cur\"\n"}, "f0.gxr:1: expected 'hotspot'"},
      {{"cursor 1 hotspot 0\n\"#\"\nend\n"}, "f0.gxr:1: expected 'hotspot'"},
      {{"cursor 1 hotspot 0 32\n\"#\"\nend\n"}, "f0.gxr:1: expected 'hotspot'"},
      {{"cursor 1 hotspot 0 0\n\"#\"\n"}, "f0.gxr:1: cursor without 'end'"},
      {{"cursor 1 hotspot 0 0\nend\n"}, "f0.gxr:1: a cursor has at least one row"},
      {{"cursor 1 hotspot 0 0\n\"##\"\n\"#\"\nend\n"}, "f0.gxr:3: a cursor's rows are 1 to 32 pixels"},
      {{"cursor 1 hotspot 0 0\n\"" + std::string(33, '#') + "\"\nend\n"}, "f0.gxr:2: a cursor's rows are 1 to 32"},
      {{"cursor 1 hotspot 0 0\n\"#x\"\nend\n"}, "f0.gxr:2: a cursor row holds only"},
      {{"cursor 1 hotspot 0 0\n\"#\" 5\nend\n"}, "f0.gxr:2: expected a row in quotes or 'end'"},
      {{"cursor 1 hotspot 2 0\n\"##\"\nend\n"}, "f0.gxr:1: the hot spot lies outside the cursor"},
      {{"cursor 1 hotspot 0 0\n" + [] {
          std::string rows;
          for (int i = 0; i < 33; ++i) rows += "\"#\"\n";
          return rows;
        }() + "end\n"},
       "f0.gxr:34: a cursor has at most 32 rows"},
      {{"icon 1 \"x.png\"\n"}, "f0.gxr:1: expected '{'"},
      {{"icon 1 { 4 }\n"}, "f0.gxr:1: an icon is its width and height"},
      {{"icon 1 { 17 1 0 }\n"}, "f0.gxr:1: an icon is its width and height"},
      {{"icon 1 { 4 0 }\n"}, "f0.gxr:1: an icon is its width and height"},
      {{"icon 1 { 4 2 0 }\n"}, "f0.gxr:1: an icon is its width and height"},
      {{"icon 1 { 4 2 0 0 0 }\n"}, "f0.gxr:1: an icon is its width and height"},
      {{"icon 1 { 4 1 2048 }\n"}, "f0.gxr:1: an icon row sets a pixel right of its width"},
      {{"bitmap 1 \"x.bmp\"\n"}, "f0.gxr:1: expected '{'"},
      {{"bitmap 1 { 8 }\n"}, "f0.gxr:1: a bitmap is its width and height"},
      {{"bitmap 1 { 0 1 0 }\n"}, "f0.gxr:1: a bitmap is its width and height"},
      {{"bitmap 1 { 8 17 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 }\n"}, "f0.gxr:1: a bitmap is its width and height"},
      {{"bitmap 1 { 8 2 65280 }\n"}, "f0.gxr:1: a bitmap is its width and height"},
      {{"bitmap 1 { 8 1 65280 65280 }\n"}, "f0.gxr:1: a bitmap is its width and height"},
      {{"bitmap 1 { 8 1 65408 }\n"}, "f0.gxr:1: a bitmap row sets a pixel right of its width"},
      {{"picture 1 { }\n"}, "f0.gxr:1: a picture starts with its count of images"},
      {{"picture 1 { 9 }\n"}, "f0.gxr:1: a picture starts with its count of images"},
      {{"picture 1 { 1 4 }\n"}, "f0.gxr:1: a picture image lacks its width"},
      {{"picture 1 { 1 65 1 1 0 0 }\n"}, "f0.gxr:1: a picture image's width and height are 1 to 64"},
      {{"picture 1 { 1 4 1 0 }\n"}, "f0.gxr:1: a picture image's palette has 1 to 16"},
      {{"picture 1 { 1 4 2 1 65535 65535 0 }\n"}, "f0.gxr:1: a picture image has fewer rows"},
      {{"picture 1 { 1 4 1 1 65535 65535 4096 }\n"}, "f0.gxr:1: a picture pixel names a colour its palette lacks"},
      {{"picture 1 { 1 3 1 2 0 0 65535 65535 4097 }\n"}, "f0.gxr:1: a picture row sets a pixel right of its width"},
      {{"picture 1 { 1 4 1 1 65535 65535 0 7 }\n"}, "f0.gxr:1: a picture has words after its last image"},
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
      {{"accel 1 \"Ctrl+Z\" 336\n"}, "f0.gxr:1: expected '{'"},
      {{"accel 1 {\n  \"Ctrl+Z\" 336\n"}, "f0.gxr:1: accel without '}'"},
      {{"accel 1 {\n  Ctrl+Z 336\n}\n"}, "f0.gxr:2: expected a key in quotes"},
      {{"accel 1 {\n  \"Ctrl+\" 336\n}\n"}, "f0.gxr:2: expected a key in quotes"},
      {{"accel 1 {\n  \"Ctrl+Ctrl+Z\" 336\n}\n"}, "f0.gxr:2: expected a key in quotes"},
      {{"accel 1 {\n  \"F25\" 336\n}\n"}, "f0.gxr:2: expected a key in quotes"},
      {{"accel 1 {\n  \"z\" 336\n}\n"}, "f0.gxr:2: expected a key in quotes"},
      {{"accel 1 {\n  \"Ctrl+Z\" 0\n}\n"}, "f0.gxr:2: expected a command"},
      {{"accel 1 {\n  \"Ctrl+Z\"\n}\n"}, "f0.gxr:2: expected a command"},
      {{"accel 1 {\n  \"Ctrl+Z\" 1\n  \"Ctrl+Z\" 2\n}\n"}, "f0.gxr:3: the key is given twice"},
  };
  for (const Case& c : cases) {
    // Fresh strings for each case keep a message left by an earlier one from satisfying the check
    // below.
    std::string cpp, error;
    EXPECT_FALSE(CompileTexts(c.texts, &cpp, &error)) << c.message;
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The table may therefore give just the beginning of a long message, but file and line
    // must be exact.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST(Gxres, KindsHaveTheirOwnIdsAndTheTableIsSorted) {
  std::string cpp, error;
  // The entries come in neither kind nor id order and are spread over two files, so the order
  // found below can only come from sorting. Id 7 is used by three kinds at once without counting
  // as a duplicate.
  ASSERT_TRUE(CompileTexts({"# texts\nwords 7 { 8 9 10 }\nstring 9 \"Nine\"  # comment\n",
                   "list 7\n  \"a \\\"q\\\"\"\n  \"\\u00e9\\t\"\nend\nstring 7 \"Seven\"\n"},
                  &cpp, &error))
      << error;
  // The third number counts what the entry holds: 5 and 4 letters for "Seven" and "Nine", 2 texts
  // for the list, 3 numbers for the words.
  size_t s7 = cpp.find("{1, 7, 5,"), s9 = cpp.find("{1, 9, 4,"), l7 = cpp.find("{2, 7, 2,"),
         w7 = cpp.find("{3, 7, 3,");
  // These must stop the test before the comparisons: npos is the largest size_t, so a missing
  // words entry would still pass as coming last.
  ASSERT_NE(s7, std::string::npos);
  ASSERT_NE(s9, std::string::npos);
  ASSERT_NE(l7, std::string::npos);
  ASSERT_NE(w7, std::string::npos);
  EXPECT_LT(s7, s9);
  EXPECT_LT(s9, l7);
  EXPECT_LT(l7, w7);
  // Escapes are resolved by the compiler and the text is written as numeric UTF-16 units, closed
  // by a zero.
  EXPECT_NE(cpp.find("{0xe9,0x9,0}"), std::string::npos);               // \u00e9 and \t
  EXPECT_NE(cpp.find("{0x61,0x20,0x22,0x71,0x22,0}"), std::string::npos);  // a "q"
  // The 4 is the number of table entries from both files together, not of the sources.
  EXPECT_NE(cpp.find("const GXRESTABLE gxres_mod = {\"mod\", 4, entries};"), std::string::npos);
}

TEST(Gxres, AnIconAndABitmapOfTheSameIdAreTwoEntries) {
  // An 8 x 8 bitmap's rows sit in the high byte of each word.
  std::string cpp, error;
  // The bitmap is given first although its kind sorts after the icon's. Its rows are 65280 =
  // 0xFF00, all eight pixels set, and 32768 = 0x8000, only the leftmost one. The icon's 49152 =
  // 0xC000 sets both pixels of its width of 2.
  ASSERT_TRUE(CompileTexts({"bitmap 5 { 8 2 65280 32768 }\nicon 5 { 2 1 49152 }\n"}, &cpp, &error)) << error;
  // The counts include the width and height words: 2 + 1 row for the icon, 2 + 2 rows for the
  // bitmap.
  const size_t icon = cpp.find("{6, 5, 3,"), bitmap = cpp.find("{7, 5, 4,");
  ASSERT_NE(icon, std::string::npos);
  ASSERT_NE(bitmap, std::string::npos);
  EXPECT_LT(icon, bitmap);
  // The closing 0 is added to the array but is not part of the entry's count of 4.
  EXPECT_NE(cpp.find("{8, 2, 65280, 32768, 0}"), std::string::npos);
}

// A picture of two images (a 3 x 1 one in two colours, a 1 x 1 one) keeps
// its words as they are, under kind 11.
TEST(Gxres, APictureKeepsItsImages) {
  std::string cpp, error;
  // After the count of images, each image is width, height, number of colours, two words a colour,
  // then its rows at four pixels a word. Row 4352 is 0x1100: pixels 1, 1, 0 and an unused fourth
  // position that must stay 0.
  ASSERT_TRUE(CompileTexts({"picture 21033 { 2  3 1 2 0 0 65280 255 4352  1 1 1 65535 65535 0 }\n"}, &cpp, &error))
      << error;
  EXPECT_NE(cpp.find("{2, 3, 1, 2, 0, 0, 65280, 255, 4352, 1, 1, 1, 65535, 65535, 0, 0}"), std::string::npos) << cpp;
  // 15 words: 1 for the count of images, 3 + 4 + 1 for the first image and 3 + 2 + 1 for the
  // second.
  EXPECT_NE(cpp.find("{11, 21033, 15,"), std::string::npos) << cpp;
}

// A cursor's rows become two bits a pixel, eight pixels a word from the
// high bits, after its size and hot spot.
TEST(Gxres, ACursorKeepsItsPixelsAndHotSpot) {
  std::string cpp, error;
  // Nine pixels are one more than a word holds, so each row takes two words. '#' becomes 01 and
  // 'o' becomes 10, while '.' and a space both become 00. The last row is therefore 0x8000 = 32768
  // and then 0.
  ASSERT_TRUE(CompileTexts({"cursor 9 hotspot 1 2\n  \"#o. #o.o#\"\n  \"........#\"\n  \"o       .\"\nend\n"},
                           &cpp, &error))
      << error;
  // Row 0: # o . _ # o . o | #  ->  01 10 00 00 01 10 00 10 = 0x6062, then 01 00... = 0x4000.
  EXPECT_NE(cpp.find("{9, 3, 1, 2, 24674, 16384, 0, 16384, 32768, 0, 0}"), std::string::npos) << cpp;
  // The count of 10 is the four words of size and hot spot plus three rows of two words.
  EXPECT_NE(cpp.find("{10, 9, 10,"), std::string::npos);
}

// Data resources are bytes: a text as its UTF-8, numbers as 16-bit
// little-endian words; a data entry and a words entry of one id are two.
TEST(Gxres, DataResourcesHoldTheirBytes) {
  struct Case {
    const char* source;
    const char* entry;  // kind, id and byte count
    // The arrays end in a 0 that the byte count leaves out, so the empty text has count 0 and the
    // array {0}. Low bytes come first: 258 is 0x0102 and gives 2, 1. With utf16 a text is stored
    // as UTF-16 units in the same byte order, and the surrogate pair 0xD83D 0xDE00 gives 61, 216,
    // 0, 222.
    const char* bytes;
  };
  const Case cases[] = {
      {"data 1039 \"A\xC3\xA9\\n\"\n", "{8, 1039, 4,", "{65, 195, 169, 10, 0}"},
      {"data 2000 { 2 258 65535 }\n", "{8, 2000, 6,", "{2, 0, 2, 1, 255, 255, 0}"},
      {"data 5 \"\"\n", "{8, 5, 0,", "{0}"},
      {"data 9 \"\xF0\x9F\x98\x80\"\n", "{8, 9, 4,", "{240, 159, 152, 128, 0}"},
      {"data 11 utf16 \"A\xC3\xA9\\n\"\n", "{8, 11, 6,", "{65, 0, 233, 0, 10, 0, 0}"},
      {"data 12 utf16 \"\xF0\x9F\x98\x80\"\n", "{8, 12, 4,", "{61, 216, 0, 222, 0}"},
  };
  for (const Case& c : cases) {
    std::string cpp, error;
    // An ASSERT leaves the whole test, so the first source that fails to compile also ends the
    // cases after it.
    ASSERT_TRUE(CompileTexts({c.source}, &cpp, &error)) << c.source << error;
    EXPECT_NE(cpp.find(c.entry), std::string::npos) << c.source << cpp;
    EXPECT_NE(cpp.find(c.bytes), std::string::npos) << c.source << cpp;
  }
  std::string cpp, error;
  ASSERT_TRUE(CompileTexts({"data 7 { 1 }\nwords 7 { 1 }\n"}, &cpp, &error)) << error;
  // The words entry, kind 3, precedes the data entry, kind 8, though the source gives them the
  // other way round. The same single number counts as 1 word there and as 2 bytes here.
  EXPECT_LT(cpp.find("{3, 7, 1,"), cpp.find("{8, 7, 2,"));
  // The numeric and the quoted form of data are one kind, so they cannot share an id.
  EXPECT_FALSE(CompileTexts({"data 7 { 1 }\ndata 7 \"x\"\n"}, &cpp, &error));
  // Numbers in data must fit 16 bits, so 70000 is refused.
  EXPECT_FALSE(CompileTexts({"data 7 { 70000 }\n"}, &cpp, &error));
  // The utf16 word goes with a quoted text only and is refused before a list of numbers.
  EXPECT_FALSE(CompileTexts({"data 7 utf16 { 1 }\n"}, &cpp, &error));
}

TEST(Gxres, TextsBeyondTheBasicPlaneBecomeSurrogatePairs) {
  std::string cpp, error;
  ASSERT_TRUE(CompileTexts({"string 1 \"\xF0\x9F\x98\x80\"\n"}, &cpp, &error)) << error;
  EXPECT_NE(cpp.find("{0xd83d,0xde00,0}"), std::string::npos);
  // A string's count is in UTF-16 units, not characters: this single character counts as 2.
  EXPECT_NE(cpp.find("{1, 1, 2,"), std::string::npos);
}

}  // namespace

namespace {

// Pop-ups nest between their start and end records; items keep their
// commands and texts in source order.
// Shortcut keys become three words each: the modifier bits (0x100 Shift,
// 0x200 Ctrl, 0x400 Alt, in any order in the text), the virtual key and the
// command.
TEST(Gxres, ShortcutKeysBecomeModifierKeyAndCommandWords) {
  std::string cpp, error;
  // Alt+Shift and Shift+Ctrl check that modifiers are added up whatever their order: 0x400 + 0x100
  // = 1280 and 0x100 + 0x200 = 768. Plus and NumMinus are names, needed because '+' already
  // separates the parts of a key.
  ASSERT_TRUE(CompileTexts({"accel 1000 {\n  \"Ctrl+Z\" 336\n  \"F3\" 462\n  \"Alt+Shift+F12\" 7\n"
                            "  \"Ctrl+Plus\" 145\n  \"Ctrl+NumMinus\" 146\n  \"Shift+Ctrl+7\" 8\n}\n"},
                           &cpp, &error))
      << error;
  // Six keys of three words each make 18, the closing 0 not counted.
  EXPECT_NE(cpp.find("{9, 1000, 18,"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("{512, 90, 336, 0, 114, 462, 1280, 123, 7, 512, 187, 145, 512, 109, 146, 768, 55, 8, 0}"),
            std::string::npos)
      << cpp;
}

TEST(Gxres, MenusKeepTheirRecordsInOrder) {
  std::string cpp, error;
  // A nested pop-up checks that each 'end' closes the innermost one. The last 'end' closes the
  // menu itself and leaves no record.
  ASSERT_TRUE(CompileTexts({"menu 9\n  popup \"F\"\n    item 353 \"N\"\n    separator\n"
                            "    popup \"R\"\n      item 357 \"1\"\n    end\n  end\n  item 216 \"H\"\nend\n"},
                           &cpp, &error))
      << error;
  // Eight records: two pop-ups, three items, a separator and the two ends of the pop-ups. The
  // final {0, 0, nullptr} is a terminator outside the count.
  EXPECT_NE(cpp.find("{4, 9, 8,"), std::string::npos) << cpp;
  // The first number is the record's type: 1 an item, 2 the start of a pop-up, 3 its end, 4 a
  // separator. The text names carry the table position and the record number, so r0_4 is record 4
  // of entry 0.
  EXPECT_NE(cpp.find("{2, 0, r0_0}, {1, 353, r0_1}, {4, 0, r0_2}, {2, 0, r0_3}, {1, 357, r0_4}, {3, 0, r0_5}, "
                     "{3, 0, r0_6}, {1, 216, r0_7}, {0, 0, nullptr}"),
            std::string::npos)
      << cpp;
}

}  // namespace

namespace {

// Dialog templates: items in order with their fields, lists they name
// checked against the module, and a damaged template refused with its
// file and line.
TEST(Gxres, DialogTemplatesKeepTheirItems) {
  std::string cpp, error;
  // Item 4's value needs more than 32 bits, so values must stay 64-bit. Item 6 has min above max,
  // which is accepted because an owner-drawn item uses the two as width and height.
  ASSERT_TRUE(CompileTexts({"list 40\n \"a\"\nend\n",
                            "dialog 2006\n"
                            "  item 0 control 10 kind list entries 40 value -1\n"
                            "  item 1 control 13\n"
                            "  item 2 control 19 kind text text \"Hi\" size 8 flags 1048576\n"
                            "  item 3 control 20 kind choice min 1 max 2 value 2 unit 1200\n"
                            "  item 4 kind number min -5 max 70000 value 9000000000\n"
                            "  item 5 kind check text \"\\u00e9\"\n"
                            "  item 6 control 12 kind ownerdrawn min 160 max 120\n"
                            "end\n"},
                           &cpp, &error))
      << error;
  // The dialog is r1 because list 40, of the lower kind 2, sorts first and takes position 0.
  EXPECT_NE(cpp.find("{5, 2006, 7, r1}"), std::string::npos) << cpp;
  // The fields are kind, flags, control, value, min, max, unit, list id, text size and text.
  // Fields left out become 0. Item 5 gives a text but no size and gets 2, its one letter plus the
  // closing zero.
  for (const char* item : {"{5, 0u, 10, INT64_C(-1), 0, 0, 0, 40u, 0, r1_0}",
                           "{0, 0u, 13, INT64_C(0), 0, 0, 0, 0u, 0, r1_1}",
                           "{1, 1048576u, 19, INT64_C(0), 0, 0, 0, 0u, 8, r1_2}",
                           "{4, 0u, 20, INT64_C(2), 1, 2, 1200, 0u, 0, r1_3}",
                           "{2, 0u, 0, INT64_C(9000000000), -5, 70000, 0, 0u, 0, r1_4}",
                           "{3, 0u, 0, INT64_C(0), 0, 0, 0, 0u, 2, r1_5}",
                           "{64, 0u, 12, INT64_C(0), 160, 120, 0, 0u, 0, r1_6}"})
    EXPECT_NE(cpp.find(item), std::string::npos) << item << "\n" << cpp;
  EXPECT_NE(cpp.find("r1_2[] = {0x48,0x69,0}"), std::string::npos);
  EXPECT_NE(cpp.find("r1_5[] = {0xe9,0}"), std::string::npos);
}

// A dialog's look goes with it under its own kind: the title, its buttons,
// a size of its own, and each item's label, group caption, place and hints.
TEST(Gxres, DialogLooksKeepTitlesLabelsPlacesAndHints) {
  std::string cpp, error;
  // The string comes last in the source but first in the table, so the dialog stands at position
  // 1, and that number appears in the names of its look (rD1, rT1, rL1).
  ASSERT_TRUE(CompileTexts({"dialog 7\n"
                            "  title \"Find\" buttons close form 200 90\n"
                            "  item 0 control 10 kind check label \"&Whole\" group \"Options\"\n"
                            "  item 1 control 11 kind text at 4 5 60 12 endgroup column\n"
                            "end\n"
                            "string 3 \"x\"\n"},
                           &cpp, &error))
      << error;
  EXPECT_NE(cpp.find("{12, 7, 2, &rD1}"), std::string::npos) << cpp;
  // Label and group caption come first, then x, y, width and height, then the hints. An item
  // without a place has zeros there.
  EXPECT_NE(cpp.find("{rL1_0, rG1_0, 0, 0, 0, 0, 0u}"), std::string::npos) << cpp;
  // Item 1 has neither label nor caption and still names its own arrays for them. Its two hints,
  // endgroup and column, combine to 3.
  EXPECT_NE(cpp.find("{rL1_1, rG1_1, 4, 5, 60, 12, 3u}"), std::string::npos) << cpp;
  // The look holds the title, the button choice (2 for close), the form's width and height, and
  // the array of item looks.
  EXPECT_NE(cpp.find("rD1 = {rT1, 2u, 200, 90, rL1}"), std::string::npos) << cpp;
  EXPECT_NE(cpp.find("rT1[] = {0x46,0x69,0x6e,0x64,0}"), std::string::npos) << cpp;
  // Two entries of the sources and one look.
  EXPECT_NE(cpp.find("{\"mod\", 3, entries}"), std::string::npos) << cpp;
}

TEST(Gxres, DamagedDialogTemplatesAreRefused) {
  struct Case {
    // Some limits here follow from others: "abc" with size 3 fails because the size must also hold
    // the closing zero, so 4 is the least. An owner-drawn item with only max given fails because
    // min stays 0 and is its width. Words 41 does not satisfy "entries 41", since only a list of
    // that id counts.
    std::string text;
    // A list that the module lacks is reported at the line that opens the dialog, not at the item
    // naming it, unlike the other errors in an item's fields.
    const char* message;
  } cases[] = {
      {"dialog 5\n  item 0 kind list\n", "f0.gxr:1: dialog without 'end'"},
      {"dialog 5\nend\n", "f0.gxr:1: dialog without items"},
      {"dialog 5\n  control 3\nend\n", "f0.gxr:2: expected 'item' first"},
      {"dialog 5\n  item 1 control 3\nend\n", "f0.gxr:2: item 1 out of order: expected item 0"},
      {"dialog 5\n  item 0\n  item 0\nend\n", "f0.gxr:3: item 0 out of order: expected item 1"},
      {"dialog 5\n  item 0\n  item 2\nend\n", "f0.gxr:3: item 2 out of order"},
      {"dialog 5\n  item x\nend\n", "f0.gxr:2: expected an item number"},
      {"dialog 5\n  item 0 kind slider\nend\n", "f0.gxr:2: unknown item kind 'slider'"},
      {"dialog 5\n  item 0 colour 3\nend\n", "f0.gxr:2: unknown item field 'colour'"},
      {"dialog 5\n  item 0 control 65536\nend\n", "f0.gxr:2: expected a control"},
      {"dialog 5\n  item 0 control -1\nend\n", "f0.gxr:2: expected a control"},
      {"dialog 5\n  item 0 min 2147483648\nend\n", "f0.gxr:2: expected a 32-bit number"},
      {"dialog 5\n  item 0 value 9223372036854775808\nend\n", "f0.gxr:2: expected a 64-bit value"},
      {"dialog 5\n  item 0 value --1\nend\n", "f0.gxr:2: expected a 64-bit value"},
      {"dialog 5\n  item 0 flags 4294967296\nend\n", "f0.gxr:2: expected flags"},
      {"dialog 5\n  item 0 min 3 max 2\nend\n", "f0.gxr:2: minimum above maximum"},
      {"dialog 5\n  item 0 kind ownerdrawn max 20\nend\n", "f0.gxr:2: an owner-drawn item needs a width and a height"},
      {"dialog 5\n  item 0 kind ownerdrawn min 20 max -1\nend\n", "f0.gxr:2: an owner-drawn item needs a width"},
      {"dialog 5\n  item 0 text 3\nend\n", "f0.gxr:2: expected the item's text"},
      {"dialog 5\n  item 0 value \"3\"\nend\n", "f0.gxr:2: expected a number for 'value'"},
      {"dialog 5\n  item 0 size 0\nend\n", "f0.gxr:2: expected a text size"},
      {"dialog 5\n  item 0 size 32769\nend\n", "f0.gxr:2: expected a text size"},
      {"dialog 5\n  item 0 text \"abc\" size 3\nend\n", "f0.gxr:2: text longer than its size"},
      {"dialog 5\n  item 0 entries 0\nend\n", "f0.gxr:2: expected a list id"},
      {"dialog 5\n  item 0 kind list entries 41\nend\n", "f0.gxr:1: dialog 5 names list 41, which the module"},
      {"dialog 5\n  item 0 kind\n", "f0.gxr:2: expected a value for 'kind'"},
      {"words 41 { 1 }\ndialog 5\n  item 0 entries 41\nend\n", "f0.gxr:2: dialog 5 names list 41"},
      {"dialog 5\n  item 0\nend\ndialog 5\n  item 0\nend\n", "f0.gxr:4: duplicate id 5"},
      {"dialog 5\n  title 3\n  item 0\nend\n", "f0.gxr:2: expected the dialog's title in quotes"},
      {"dialog 5\n  buttons yes\n  item 0\nend\n", "f0.gxr:2: expected okcancel, ok, close"},
      {"dialog 5\n  form 700 100\n  item 0\nend\n", "f0.gxr:2: expected a width from 20 to 680"},
      {"dialog 5\n  item 0 label 3\nend\n", "f0.gxr:2: expected the item's label in quotes"},
      {"dialog 5\n  item 0 at 1 2 3\nend\n", "f0.gxr:2: expected x, y, width and height"},
      {"dialog 5\n  item 0 at 1 2 0 4\nend\n", "f0.gxr:2: expected x, y, width and height"},
      {"dialog 5\n  item 0 at 1 431 4 4\nend\n", "f0.gxr:2: expected x, y, width and height"},
  };
  for (const Case& c : cases) {
    std::string cpp, error;
    EXPECT_FALSE(CompileTexts({c.text}, &cpp, &error)) << c.message;
    // Only the start of the message is compared, and both texts are printed on failure so that the
    // case can be told from the table.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.message << " / " << error;
  }
  // Items up to the bound are taken; one more is refused.
  std::string many = "dialog 5\n";
  for (int i = 0; i < 1024; ++i) many += "  item " + std::to_string(i) + "\n";
  std::string cpp, error;
  EXPECT_TRUE(CompileTexts({many + "end\n"}, &cpp, &error)) << error;
  EXPECT_FALSE(CompileTexts({many + "  item 1024\nend\n"}, &cpp, &error));
  EXPECT_EQ(error.rfind("f0.gxr:1026: too many items", 0), 0u) << error;
}

}  // namespace
