// The text format dialogs as a user runs them on the sample project: the
// "six songs for the night drive" frame gets a second paragraph ("Side B") whose
// format differs from the first one's, both paragraphs are selected, the
// dialog is opened with its command as the design view's menu sends it,
// one control is changed and the dialog confirmed; the project is saved.
// In the saved bytes each paragraph must differ from the save made without
// the dialog only in that attribute: the character format its text is
// drawn in (18 bytes: u16 style, font, size, value, attribute word, then
// the mixed, small-capitals, colour, spacing, pitch, size-percentage,
// offset and free bytes), its paragraph format (28 bytes: u16 flags, u8
// mixed, u8 level, six i16 values, six u16 indexes), its bullet (seven
// u16) or its tab list (i16 count, u16 default distance, four bytes a
// stop), one of each built here by hand. Undo gives back the paragraphs'
// bytes and those of the records they name (and the whole file: the table
// entries the change made go with it), Cancel the whole file, and the
// project prints to PDF with its text as it was.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kvtest.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

void Put8(std::string* s, uint32_t v) { s->push_back(static_cast<char>(v & 0xFF)); }
void Put16(std::string* s, uint32_t v) {
  Put8(s, v);
  Put8(s, v >> 8);
}
uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// A character format record.
struct CharRecord {
  uint16_t size, attributes;
  uint8_t colour;
};
std::string CharBytes(const CharRecord& c) {
  std::string r;
  for (uint32_t w : {0u, 0u, uint32_t{c.size}, 0u, uint32_t{c.attributes}}) Put16(&r, w);
  for (uint32_t b : {0u, 0u, uint32_t{c.colour}, 50u, 50u, 0u, 0u, 0u}) Put8(&r, b);
  return r;
}
// A paragraph format record: flags, six values, default character format.
std::string ParaBytes(uint16_t flags, std::vector<int16_t> values, uint16_t chars) {
  std::string r;
  Put16(&r, flags);
  Put16(&r, 0);
  for (int16_t v : values) Put16(&r, static_cast<uint16_t>(v));
  for (uint32_t w : {0u, uint32_t{chars}, 0u, 0u, 0u, 0u}) Put16(&r, w);
  return r;
}

// A saved project: its bytes and what kvddump says of it.
struct Saved {
  std::string bytes, dump;

  // Entry n of a body table of fixed-size entries, by the dump's slot line
  // ("type 1 character formats length N offset O"); empty when there is
  // no such entry.
  std::string Entry(const std::string& table, size_t size, size_t n) const {
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(table) == std::string::npos || line.find("length") == std::string::npos) continue;
      std::istringstream in(line.substr(line.find("length")));
      std::string word;
      size_t count = 0, offset = 0;
      in >> word >> count >> word >> offset;
      if (n >= count || offset + (n + 1) * size > bytes.size()) return {};
      return bytes.substr(offset + n * size, size);
    }
    return {};
  }
  // Tab list n (entries differ in size: four bytes a stop).
  std::string TabList(size_t n) const {
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("tab lists") == std::string::npos || line.find("length") == std::string::npos) continue;
      std::istringstream in(line.substr(line.find("length")));
      std::string word;
      size_t count = 0, at = 0;
      in >> word >> count >> word >> at;
      for (size_t i = 0; i < count && at + 4 <= bytes.size(); ++i) {
        const int16_t stops = static_cast<int16_t>(Get16(bytes, at));
        const size_t size = 4 + 4 * static_cast<size_t>(stops > 0 ? stops : 0);
        if (i == n) return at + size <= bytes.size() ? bytes.substr(at, size) : std::string();
        at += size;
      }
    }
    return {};
  }
};

// One paragraph of the saved text: its 14-byte head and its text units.
struct Paragraph {
  size_t at = 0;
  std::string bytes;  // head and text
  std::vector<uint16_t> units;
  uint16_t format() const { return Get16(bytes, 6); }
};
// The one paragraph whose text ends in `tail` (its head's length word
// names the text that runs up to it); at = 0 when there is not exactly
// one.
Paragraph Find(const std::string& file, const std::u16string& tail) {
  std::string key;
  for (char16_t c : tail) Put16(&key, c);
  Paragraph found;
  int32_t hits = 0;
  for (size_t hit = file.find(key); hit != std::string::npos; hit = file.find(key, hit + 1)) {
    const size_t end = hit + key.size();
    for (size_t n = tail.size(); n < tail.size() + 64 && 2 * n + 14 <= end; ++n) {
      const size_t head = end - 2 * n - 14;
      if (Get16(file, head + 2) != n) continue;
      ++hits;
      found.at = head;
      found.bytes = file.substr(head, end - head);
      found.units.clear();
      for (size_t i = 0; i < n; ++i) found.units.push_back(Get16(file, head + 14 + 2 * i));
      break;
    }
  }
  return hits == 1 ? found : Paragraph{};
}

// The character formats the paragraph's characters are drawn in: the
// paragraph format's default, then the format each format element leaves.
std::vector<uint16_t> TextFormats(const Saved& s, const Paragraph& p) {
  const std::string para = s.Entry("paragraph formats", 28, p.format());
  if (para.size() != 28) return {};
  uint16_t current = Get16(para, 18);
  std::vector<uint16_t> used;
  for (size_t i = 0; i < p.units.size();) {
    if (p.units[i] == 1 && i + 4 < p.units.size()) {
      current = p.units[i + 3];
      i += 5;
      continue;
    }
    if (used.empty() || used.back() != current) used.push_back(current);
    ++i;
  }
  return used;
}

// The text of a printed PDF with every blank taken out.
std::string PrintedText(const std::string& dir, const std::string& project, const std::string& name) {
  const std::string control = dir + "/" + name + ".xml", pdf = dir + "/" + name + ".pdf";
  if (!kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                      project + "</Filename><Print><ToFile>" + pdf +
                                      "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n"))
    return {};
  const int status = std::system(("timeout 300 '" + Bin("kvl") + "' '-@:" + control + "' >/dev/null 2>&1").c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  const std::string text = kvtest::printer::Output("pdftotext '" + pdf + "' -");
  std::string packed;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\f' && c != '\t') packed += c;
  return packed;
}

// Both paragraphs made 8 points, so that the frame shows (and prints)
// both lines.
const std::string kSmall = "key ctrl+home\nkey ctrl+shift+end\nsize 8\n";

constexpr char16_t kFirst[] = u"for the night drive", kSecond[] = u"Side B";

class TextDialogsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("textdialogs");
    ASSERT_TRUE(
        kvtest::WriteFile(dir_ + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  }
  // kvedit on the sample's "six songs for the night drive" frame: the session
  // `setup`, then both paragraphs selected and `then`, the dialogs
  // answered from `answers`; saved as `name`.kvd.
  Saved Edit(const std::string& name, const std::string& setup, const std::string& then, const std::string& answers) {
    const std::string script = dir_ + "/" + name + ".txt", replies = dir_ + "/" + name + ".answers";
    const std::string saved = dir_ + "/" + name + ".kvd";
    kvtest::WriteFile(script, "key ctrl+end\nkey enter\ntype Side B\n" + setup +
                                  "key ctrl+home\nkey ctrl+shift+end\n" + then + "dump\n");
    kvtest::WriteFile(replies, answers);
    const std::string out = kvtest::printer::Output("cd '" + dir_ + "' && GX_TRACE=1 GX_SCRIPT='" + replies + "' " +
                                                    Bin("kvedit") + " summer.kvd '" + script + "' '" + saved +
                                                    "' --frame 21 2>&1");
    EXPECT_NE(out.find("saved " + saved), std::string::npos) << out;
    EXPECT_NE(out.find("six songs for the night drive|Side B||"), std::string::npos) << out;
    EXPECT_EQ(out.find("(default)"), std::string::npos) << "every dialog answered from the script\n" << out;
    return Saved{kvtest::ReadFile(saved), kvtest::printer::Output(Bin("kvddump") + " '" + saved + "'")};
  }
  // The bytes of both paragraphs of a save, each followed by its
  // paragraph format, its bullet, its tab list and the character formats
  // its text is drawn in.
  static std::string Paragraphs(const Saved& s) {
    std::string out;
    for (const char16_t* tail : {kFirst, kSecond}) {
      const Paragraph p = Find(s.bytes, tail);
      const std::string para = s.Entry("paragraph formats", 28, p.format());
      out += p.bytes + para;
      if (para.size() == 28) out += s.Entry("bullets", 14, Get16(para, 22)) + s.TabList(Get16(para, 20));
      for (uint16_t f : TextFormats(s, p)) out += s.Entry("character formats", 18, f);
    }
    return out;
  }

  std::string dir_;
};

// Italic given to a first paragraph in plain text and a second one in
// bold: each keeps its weight, size and colour.
TEST_F(TextDialogsJourney, CharacterItalicOverTwoParagraphsOfDifferentWeights) {
  // The frame's text is plain; the new paragraph is made bold. Both keep
  // the frame's size, 232 units, which the size box shows as 14 points
  // (233 units): left as shown it must come back as 232.
  const std::string bold = "key shift+home\ncommand 510\n";
  const Saved before = Edit("before", bold, "", "");
  const Paragraph first = Find(before.bytes, kFirst), second = Find(before.bytes, kSecond);
  ASSERT_NE(first.at, 0u);
  ASSERT_NE(second.at, 0u);
  const std::vector<uint16_t> was1 = TextFormats(before, first), was2 = TextFormats(before, second);
  ASSERT_EQ(was1.size(), 1u);
  ASSERT_EQ(was2.size(), 1u);
  EXPECT_EQ(Hex(before.Entry("character formats", 18, was1[0])), Hex(CharBytes({232, 0x0004, 7})));
  EXPECT_EQ(Hex(before.Entry("character formats", 18, was2[0])), Hex(CharBytes({232, 0x0007, 7})));

  const Saved italic = Edit("italic", bold, "view-command 507\n", "dialog 2022: set 6 1; ok\n");
  const std::vector<uint16_t> now1 = TextFormats(italic, Find(italic.bytes, kFirst));
  const std::vector<uint16_t> now2 = TextFormats(italic, Find(italic.bytes, kSecond));
  ASSERT_EQ(now1.size(), 1u);
  ASSERT_EQ(now2.size(), 1u);
  EXPECT_EQ(Hex(italic.Entry("character formats", 18, now1[0])), Hex(CharBytes({232, 0x0084, 7})));
  // The second one: its own record with the italic bit (byte 8) set.
  std::string expected = before.Entry("character formats", 18, was2[0]);
  expected[8] = static_cast<char>(expected[8] | 0x80);
  EXPECT_EQ(Hex(italic.Entry("character formats", 18, now2[0])), Hex(expected));

  const Saved undone = Edit("undone", bold, "view-command 507\nundo\n", "dialog 2022: set 6 1; ok\n");
  EXPECT_EQ(Hex(Paragraphs(undone)), Hex(Paragraphs(before)));
  // The whole file: the format-table entries the change made go with it.
  EXPECT_TRUE(undone.bytes == before.bytes) << undone.bytes.size() << " " << before.bytes.size();
  const Saved cancelled = Edit("cancelled", bold, "view-command 507\n", "dialog 2022: set 6 1; cancel\n");
  EXPECT_TRUE(cancelled.bytes == before.bytes);

  // At that size the second line lies below the frame and is not printed.
  const std::string printedBefore = PrintedText(dir_, dir_ + "/before.kvd", "before");
  ASSERT_NE(printedBefore.find("sixsongsforthenightdrive"), std::string::npos) << printedBefore;
  EXPECT_EQ(PrintedText(dir_, dir_ + "/italic.kvd", "italic"), printedBefore);
}

// Keep with next given to a centred and a left-aligned paragraph: each
// keeps its alignment and the rest of its paragraph format.
TEST_F(TextDialogsJourney, ParagraphKeepWithNextOverTwoParagraphsOfDifferentAlignments) {
  const std::string left = "command 515\n" + kSmall;
  const Saved before = Edit("before", left, "", "");
  const Paragraph first = Find(before.bytes, kFirst), second = Find(before.bytes, kSecond);
  ASSERT_NE(first.at, 0u);
  ASSERT_NE(second.at, 0u);
  const std::string was1 = before.Entry("paragraph formats", 28, first.format());
  const std::string was2 = before.Entry("paragraph formats", 28, second.format());
  ASSERT_EQ(was1.size(), 28u);
  ASSERT_EQ(was2.size(), 28u);
  const uint16_t chars1 = Get16(was1, 18);
  EXPECT_EQ(Hex(was1), Hex(ParaBytes(0x0002, {0, 0, 0, 0, 0, 100}, chars1)));
  EXPECT_EQ(Get16(was2, 0) & 7, 0) << "the second paragraph is left-aligned";

  const Saved kept = Edit("kept", left, "view-command 514\n", "dialog 2021: set 11 1; ok\n");
  const Paragraph now1 = Find(kept.bytes, kFirst), now2 = Find(kept.bytes, kSecond);
  EXPECT_EQ(Hex(kept.Entry("paragraph formats", 28, now1.format())),
            Hex(ParaBytes(0x0082, {0, 0, 0, 0, 0, 100}, chars1)));
  // The second one: its own record with the flag 0x80 (byte 0) set.
  std::string expected = was2;
  expected[0] = static_cast<char>(expected[0] | 0x80);
  EXPECT_EQ(Hex(kept.Entry("paragraph formats", 28, now2.format())), Hex(expected));
  // The text itself is as it was.
  EXPECT_TRUE(now1.units == first.units);
  EXPECT_TRUE(now2.units == second.units);

  const Saved undone = Edit("undone", left, "view-command 514\nundo\n", "dialog 2021: set 11 1; ok\n");
  EXPECT_EQ(Hex(Paragraphs(undone)), Hex(Paragraphs(before)));
  // The whole file: the format-table entries the change made go with it.
  EXPECT_TRUE(undone.bytes == before.bytes) << undone.bytes.size() << " " << before.bytes.size();
  const Saved cancelled = Edit("cancelled", left, "view-command 514\n", "dialog 2021: set 11 1; cancel\n");
  EXPECT_TRUE(cancelled.bytes == before.bytes);

  const std::string printedBefore = PrintedText(dir_, dir_ + "/before.kvd", "before");
  ASSERT_NE(printedBefore.find("SideB"), std::string::npos) << printedBefore;
  EXPECT_EQ(PrintedText(dir_, dir_ + "/kept.kvd", "kept"), printedBefore);
}

// A colour given to a round dot and a diamond: each keeps its kind, size,
// positions, character and character format.
TEST_F(TextDialogsJourney, BulletColourOverADotAndADiamond) {
  // The first paragraph a 4-point dot, the second a 6-point diamond, each
  // through the Bullets dialog on its own.
  const std::string bullets =
      "key ctrl+home\nkey shift+end\nview-command 520\nkey ctrl+end\nkey shift+home\nview-command 520\n";
  const std::string give = "dialog 2004: set 13 1; ok\ndialog 2004: set 20 1; ok\n";
  const Saved before = Edit("before", bullets, "", give);
  const Paragraph first = Find(before.bytes, kFirst), second = Find(before.bytes, kSecond);
  ASSERT_NE(first.at, 0u);
  ASSERT_NE(second.at, 0u);
  const std::string para1 = before.Entry("paragraph formats", 28, first.format());
  const std::string para2 = before.Entry("paragraph formats", 28, second.format());
  ASSERT_EQ(para1.size(), 28u);
  ASSERT_EQ(para2.size(), 28u);
  const std::string was1 = before.Entry("bullets", 14, Get16(para1, 22));
  const std::string was2 = before.Entry("bullets", 14, Get16(para2, 22));
  ASSERT_EQ(was1.size(), 14u);
  ASSERT_EQ(was2.size(), 14u);
  EXPECT_EQ(Get16(was1, 0), 2) << "a round dot";
  EXPECT_EQ(Get16(was1, 2), 67) << "of 4 points";
  EXPECT_EQ(Get16(was2, 0), 3) << "a diamond";
  EXPECT_EQ(Get16(was2, 2), 100) << "of 6 points";

  const Saved green = Edit("green", bullets, "view-command 520\n", give + "dialog 2004: set 5 3; ok\n");
  const Paragraph now1 = Find(green.bytes, kFirst), now2 = Find(green.bytes, kSecond);
  const std::string after1 = green.Entry("paragraph formats", 28, now1.format());
  const std::string after2 = green.Entry("paragraph formats", 28, now2.format());
  ASSERT_EQ(after1.size(), 28u);
  ASSERT_EQ(after2.size(), 28u);
  // The dot built by hand: kind 2, 67 units, the positions and character
  // the bullet had, colour 3, its character format.
  std::string dot;
  for (uint32_t w : {2u, 67u, uint32_t{Get16(was1, 4)}, uint32_t{Get16(was1, 6)}, 3u, uint32_t{Get16(was1, 10)},
                     uint32_t{Get16(was1, 12)}})
    Put16(&dot, w);
  EXPECT_EQ(Hex(green.Entry("bullets", 14, Get16(after1, 22))), Hex(dot));
  std::string diamond = was2;
  diamond[8] = 3;
  EXPECT_EQ(Hex(green.Entry("bullets", 14, Get16(after2, 22))), Hex(diamond));
  // Nothing else of the paragraph formats moved (the indent neither).
  std::string rest1 = after1, rest2 = after2, was1Rest = para1, was2Rest = para2;
  for (std::string* s : {&rest1, &rest2, &was1Rest, &was2Rest}) s->erase(22, 2);
  EXPECT_EQ(Hex(rest1), Hex(was1Rest));
  EXPECT_EQ(Hex(rest2), Hex(was2Rest));

  const Saved undone = Edit("undone", bullets, "view-command 520\nundo\n", give + "dialog 2004: set 5 3; ok\n");
  EXPECT_EQ(Hex(Paragraphs(undone)), Hex(Paragraphs(before)));
  // The whole file: the format-table entries the change made go with it.
  EXPECT_TRUE(undone.bytes == before.bytes) << undone.bytes.size() << " " << before.bytes.size();
  const Saved cancelled = Edit("cancelled", bullets, "view-command 520\n", give + "dialog 2004: set 5 3; cancel\n");
  EXPECT_TRUE(cancelled.bytes == before.bytes);
}

// A right stop at 1800 set over a paragraph with a stop at 600 and one
// without stops: each keeps its own stops and default distance.
TEST_F(TextDialogsJourney, TabStopOverAParagraphWithAStopAndOneWithout) {
  const std::string stop = "key ctrl+home\nkey shift+end\nview-command 530\n";
  const std::string give = "dialog 2007: set 0 600; press 20; ok\n";
  const Saved before = Edit("before", stop, "", give);
  const Paragraph first = Find(before.bytes, kFirst), second = Find(before.bytes, kSecond);
  ASSERT_NE(first.at, 0u);
  ASSERT_NE(second.at, 0u);
  const auto tabs = [](const Saved& s, const Paragraph& p) {
    const std::string para = s.Entry("paragraph formats", 28, p.format());
    return para.size() == 28 ? s.TabList(Get16(para, 20)) : std::string();
  };
  std::string one, none;
  Put16(&one, 1);
  Put16(&one, 600);
  for (uint32_t b : {0u, 0u}) Put8(&one, b);
  Put16(&one, 600);
  Put16(&none, 0);
  Put16(&none, 600);
  EXPECT_EQ(Hex(tabs(before, first)), Hex(one));
  EXPECT_EQ(Hex(tabs(before, second)), Hex(none));

  const Saved set =
      Edit("set", stop, "view-command 530\n", give + "dialog 2007: set 0 1800; set 2 2; set 3 2; press 20; ok\n");
  std::string two, right;
  Put16(&two, 2);
  Put16(&two, 600);
  for (uint32_t b : {0u, 0u}) Put8(&two, b);
  Put16(&two, 600);
  for (uint32_t b : {1u, 1u}) Put8(&two, b);
  Put16(&two, 1800);
  Put16(&right, 1);
  Put16(&right, 600);
  for (uint32_t b : {1u, 1u}) Put8(&right, b);
  Put16(&right, 1800);
  EXPECT_EQ(Hex(tabs(set, Find(set.bytes, kFirst))), Hex(two));
  EXPECT_EQ(Hex(tabs(set, Find(set.bytes, kSecond))), Hex(right));

  const Saved undone = Edit("undone", stop, "view-command 530\nundo\n",
                            give + "dialog 2007: set 0 1800; set 2 2; set 3 2; press 20; ok\n");
  EXPECT_EQ(Hex(Paragraphs(undone)), Hex(Paragraphs(before)));
  // The whole file: the format-table entries the change made go with it.
  EXPECT_TRUE(undone.bytes == before.bytes) << undone.bytes.size() << " " << before.bytes.size();
  const Saved cancelled = Edit("cancelled", stop, "view-command 530\n",
                               give + "dialog 2007: set 0 1800; set 2 2; press 20; cancel\n");
  EXPECT_TRUE(cancelled.bytes == before.bytes);
}


// A distance of 30 set in the Borders dialog's first distance box (item
// 13, the left distance) over two boxed paragraphs whose top distances
// differ (the default 50 and 60, item 14): each keeps its lines, shade and
// other distances; only that distance (bytes 42-43 of the 58-byte border:
// five 8-byte lines, the kept word, then the distances left, top, right,
// bottom) and the paragraph format's border index (bytes 26-27) change.
TEST_F(TextDialogsJourney, BorderTopDistanceOverTwoDifferentlyBoxedParagraphs) {
  const std::string box =
      "key ctrl+home\nkey shift+end\nview-command 514\nkey ctrl+end\nkey shift+home\nview-command 514\n";
  const std::string give =
      "dialog 2021: press 48; ok\ndialog 2026: set 5 1; ok\ndialog 2021: press 48; ok\ndialog 2026: set 5 1; set 14 60; ok\n";
  const std::string distance = "dialog 2021: press 48; ok\ndialog 2026: set 13 30; ok\n";
  const Saved before = Edit("before", box, "", give);
  const Paragraph first = Find(before.bytes, kFirst), second = Find(before.bytes, kSecond);
  ASSERT_NE(first.at, 0u);
  ASSERT_NE(second.at, 0u);
  const auto border = [](const Saved& s, const Paragraph& p, std::string* para) {
    *para = s.Entry("paragraph formats", 28, p.format());
    return para->size() == 28 ? s.Entry("paragraph borders", 58, Get16(*para, 26)) : std::string();
  };
  std::string para1, para2;
  const std::string was1 = border(before, first, &para1), was2 = border(before, second, &para2);
  ASSERT_EQ(was1.size(), 58u);
  ASSERT_EQ(was2.size(), 58u);
  EXPECT_EQ(Get16(was1, 44), 50);
  EXPECT_EQ(Get16(was2, 44), 60);

  const Saved set = Edit("set", box, "view-command 514\n", give + distance);
  std::string now1Para, now2Para;
  const std::string now1 = border(set, Find(set.bytes, kFirst), &now1Para);
  const std::string now2 = border(set, Find(set.bytes, kSecond), &now2Para);
  // The first: four single lines of 17 (widths 33 and 50 unused), no line
  // between, distances 30, 50, 50, 50, built byte by byte.
  std::string boxed;
  for (uint32_t b : {0u, 0u}) Put8(&boxed, b);
  for (uint32_t w : {17u, 33u, 50u}) Put16(&boxed, w);
  for (int side = 0; side < 4; ++side) {
    Put8(&boxed, 1);
    Put8(&boxed, static_cast<uint8_t>(was1[8 + 8 * side + 1]));
    for (uint32_t w : {17u, 33u, 50u}) Put16(&boxed, w);
  }
  Put16(&boxed, Get16(was1, 40));
  for (uint32_t d : {30u, 50u, 50u, 50u}) Put16(&boxed, d);
  boxed += was1.substr(50);
  EXPECT_EQ(Hex(now1), Hex(boxed));
  // The second: its own record with the top distance set.
  std::string other = was2;
  other[42] = 30;
  other[43] = 0;
  EXPECT_EQ(Hex(now2), Hex(other));
  // The paragraph formats differ in the border index alone.
  for (const auto& [was, now] : {std::pair{para1, now1Para}, std::pair{para2, now2Para}}) {
    ASSERT_EQ(now.size(), 28u);
    EXPECT_EQ(Hex(now.substr(0, 26)), Hex(was.substr(0, 26)));
  }

  const Saved undone = Edit("undone", box, "view-command 514\nundo\n", give + distance);
  EXPECT_EQ(Hex(Paragraphs(undone)), Hex(Paragraphs(before)));
  EXPECT_TRUE(undone.bytes == before.bytes) << undone.bytes.size() << " " << before.bytes.size();
  const Saved cancelled =
      Edit("cancelled", box, "view-command 514\n", give + "dialog 2021: press 48; cancel\ndialog 2026: set 13 30; ok\n");
  EXPECT_TRUE(cancelled.bytes == before.bytes);
}

}  // namespace
