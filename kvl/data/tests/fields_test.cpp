// Field elements laid out by the text layout: automatic numbers, page
// numbers, dates and times from a fixed clock, counters, file names and
// user information, with field codes shown and with damaged elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/strings.h"
#include "text/layout.h"
#include "text/layoutfixture.h"

namespace {

// 2026-12-13 09:30:15 UTC.
constexpr int64_t kInserted = 1797154215;
// The clock the tests read: 2027-01-02 17:04:05 UTC.
constexpr int64_t kNow = 1798909445;

void FixedClock(GXFILETIME* now) {
  const uint64_t ticks = uint64_t(kNow + 11644473600LL) * 10000000ULL;
  now->dwLowDateTime = uint32_t(ticks);
  now->dwHighDateTime = uint32_t(ticks >> 32);
}

struct Env {
  Env() {
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C", 1);
    tzset();
    mrgSetFieldClock(FixedClock);
  }
  ~Env() { mrgSetFieldClock(nullptr); }
};

// A fixture document; its field elements are listed in text order.
struct Doc {
  Env env;
  TXTFIXTURE* fx = nullptr;
  struct Field {
    PARAGRAPHSTR* paragraph;
    uint32_t offset;
  };
  explicit Doc(const std::string& text) {
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
  }
  ~Doc() { txtFixtureFree(fx); }
  DOCUMENTSTR* doc() { return txtFixtureDocument(fx); }
  TEXTSTORESTR* store() { return txtFixtureStore(fx); }
  std::vector<Field> Fields() {
    std::vector<Field> out;
    for (PARAGRAPHSTR* p = store()->first; p; p = p->next)
      for (uint32_t i = 0; p->text && i < p->length;) {
        const GXCHAR u = p->text[i];
        if (u == 3 && i + 1 < p->length) {
          out.push_back({p, i});
          i += p->text[i + 1] + 6u;
        } else {
          i += u == 1 ? 5 : u == 2 ? 6 : 1;
        }
      }
    return out;
  }
  GXCHAR* Element(size_t n) {
    auto f = Fields();
    return n < f.size() ? f[n].paragraph->text + f[n].offset : nullptr;
  }
  // Puts a built element over the nth one (the fixture made room for it).
  void Put(size_t n, const GXCHAR* element, int32_t length) {
    GXCHAR* e = Element(n);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(int32_t(e[1]) + 6, length) << "field " << n << " has room for another length";
    std::copy(element, element + length, e);
  }
  bool LayOut() {
    txtInvalidateFrom(store(), nullptr, 0x4000);
    const bool ok = txtFormatStoreFully(store(), nullptr, 0);
    txtAlignAllLines(store());
    return ok;
  }
  // The value text that the layout left in each field, by its kind's
  // buffer (the name area of dates while codes are shown).
  std::vector<std::u16string> Values() {
    std::vector<std::u16string> out;
    for (const Field& f : Fields()) {
      const GXCHAR* e = f.paragraph->text + f.offset;
      const GXCHAR* p = e + 3;
      const GXCHAR* v = nullptr;
      switch (e[2]) {
        case 1: v = p + 2; break;
        case 2: v = p + p[0]; if (!*v) v += p[1]; break;
        case 3: v = p + 32; break;
        case 4: v = p + 12; break;
        case 5: v = p + 1; break;
        case 6: v = p + 3; break;
        default: break;
      }
      out.push_back(v ? std::u16string(v) : u"(none)");
    }
    return out;
  }
};

std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> list) {
  return std::vector<std::u16string>(list.begin(), list.end());
}

TEST(AutomaticNumbers, OutlineLevels) {
  struct Case {
    const char* what;
    std::string text;
    int32_t style;
    std::vector<std::u16string> values;
  } cases[] = {
      {"levels 1 2 2 1 2",
       "pages 2400 2400 100\npara outline=1 : \\f4,52 a\npara outline=2 : \\f4,52 b\npara outline=2 : \\f4,52 c\n"
       "para outline=1 : \\f4,52 d\npara outline=2 : \\f4,52 e\n",
       0, Texts({u"1.", u"1.1.", u"1.2.", u"2.", u"2.1."})},
      {"outline markers",
       "pages 2400 2400 100\npara outline=1 : \\f4,52\npara outline=2 : \\f4,52\npara outline=2 : \\f4,52\n"
       "para outline=1 : \\f4,52\npara outline=3 : \\f4,52\n",
       1, Texts({u"I", u"A", u"B", u"II", u"1."})},
      {"body text follows the previous level",
       "pages 2400 2400 100\npara : \\f4,52 \\f4,52\npara outline=2 : \\f4,52\npara : \\f4,52\npara : \\f4,52\n",
       0, Texts({u"1.", u"2.", u"2.1.", u"2.1.1.", u"2.1.2."})},
      {"levels 2 1 3",
       "pages 2400 2400 100\npara outline=2 : \\f4,52\npara outline=1 : \\f4,52\npara outline=3 : \\f4,52\n",
       0, Texts({u"1.1.", u"2.", u"2.1.1."})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d(c.text);
    ASSERT_NE(d.fx, nullptr);
    for (size_t i = 0; i < d.Fields().size(); ++i) {
      GXCHAR e[64];
      d.Put(i, e, mrgMakeNumberElement(e, 64, c.style));
    }
    ASSERT_TRUE(d.LayOut());
    EXPECT_EQ(d.Values(), c.values);
    // Laid out again from the top: the same numbers.
    ASSERT_TRUE(d.LayOut());
    EXPECT_EQ(d.Values(), c.values);
  }
}

TEST(AutomaticNumbers, ResumedLayoutFindsThePreviousNumber) {
  Doc d("pages 2400 2400 100\nsection s 1 0 restart\npara outline=1 : \\f4,52\npara outline=2 : \\f4,52\n"
        "para outline=2 : text\npara outline=2 : \\f4,52\npara section=s outline=1 : text\n"
        "para outline=1 : \\f4,52\n");
  ASSERT_NE(d.fx, nullptr);
  ASSERT_TRUE(d.LayOut());
  // A layout from the top runs through the section start and goes on.
  const auto values = Texts({u"1.", u"1.1.", u"1.2.", u"2."});
  EXPECT_EQ(d.Values(), values);
  auto fields = d.Fields();
  // The layout loaded to resume at a paragraph (the numbering unset there),
  // and the number field of that paragraph evaluated as the line breaker
  // would.
  auto resumeAt = [&](size_t field) -> std::u16string {
    PARAGRAPHSTR* p = fields[field].paragraph;
    EXPECT_TRUE(txtFormatStore(d.store(), nullptr));  // any layout pending ends first
    TEXTPOSSTR at{};
    at.paragraph = p;
    at.sequence = p->sequence;
    if (!txtInvalidateFrom(d.store(), &at, 1)) return u"(not loaded)";
    EXPECT_EQ(txtLayoutState()->cur.numbering.depth, -1);
    uint16_t flags = 0;
    GXCHAR* v = mrgNumberFieldValue(d.store(), p->text + fields[field].offset, &flags);
    EXPECT_EQ(flags & MRG_RUN_FIELD, MRG_RUN_FIELD);
    return v;
  };
  // Resumed at the fourth paragraph: the numbering comes from the element
  // of the second (the third holds no number), whose stored levels are
  // made 5 and 7 here.
  GXCHAR* second = fields[1].paragraph->text + fields[1].offset + 3;
  second[4] = 5 << 8;  // byte 9: level 1
  second[5] = 7;       // byte 10: level 2
  EXPECT_EQ(resumeAt(2), u"5.8.");
  // Resumed after the section start that restarts the numbering and
  // before the next number: that number starts again at 1.
  EXPECT_EQ(resumeAt(3), u"1.");
  ASSERT_TRUE(txtFormatStoreFully(d.store(), nullptr, 0));
}

TEST(AutomaticNumbers, CounterWrapsAt256AndCodesShowTheName) {
  std::string text = "pages 2400 100000 100\n";
  for (int i = 0; i < 256; ++i) text += "para outline=1 : \\f4,52\n";
  Doc d(text);
  ASSERT_NE(d.fx, nullptr);
  ASSERT_TRUE(d.LayOut());
  auto v = d.Values();
  ASSERT_EQ(v.size(), 256u);
  EXPECT_EQ(v[254], u"255.");
  EXPECT_EQ(v[255], u"0.");
  d.doc()->fieldMarks |= DOCM_SHOW_CODES;
  ASSERT_TRUE(d.LayOut());
  EXPECT_EQ(d.Values()[0], u"{Auto Number}");
}

TEST(PageNumbers, ByPageStyleAndFormat) {
  struct Case {
    const char* what;
    int32_t variant, style, first, running;
    std::vector<std::u16string> values;
  } cases[] = {
      {"decimal", 0, 0, 1, 1, Texts({u"1", u"2", u"3"})},
      {"Roman", 0, 1, 1, 1, Texts({u"I", u"II", u"III"})},
      {"from 9", 0, 0, 9, 1, Texts({u"9", u"10", u"11"})},
      {"chapter", 1, 0, 1, 4, Texts({u"4", u"4", u"4"})},
      {"chapter, Roman", 1, 1, 1, 14, Texts({u"XIV", u"XIV", u"XIV"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d("pages 1200 1200 100\npara : \\f1,22\npara page : \\f1,22\npara page : \\f1,22\n");
    ASSERT_NE(d.fx, nullptr);
    for (size_t i = 0; i < 3; ++i) {
      GXCHAR e[40];
      d.Put(i, e, mrgMakePageElement(e, 40, c.variant, c.style));
    }
    ASSERT_GT(d.doc()->pageFormats.count, 0);
    d.doc()->pageFormats.entries[0].values[1] = uint16_t(c.first);
    d.doc()->pageFormats.entries[0].values[2] = uint16_t(c.running);
    ASSERT_TRUE(d.LayOut());
    EXPECT_EQ(d.Values(), c.values);
    EXPECT_NE(d.store()->flags & TS_PAGE_FIELD, 0);
    EXPECT_EQ(d.Element(2)[3], 2) << "the page index is kept in the element";
  }
}

TEST(DateTimeFields, InsertedTimeNowAndPrintTime) {
  struct Case {
    const char* what;
    const char16_t* picture;
    int32_t type;
    uint16_t marks;
    std::u16string value;
  } cases[] = {
      {"date keeps its insertion time", u"yyyy-mm-dd", MRG_DATE, 0, u"2026-12-13"},
      {"time", u"hh:MM:SS", MRG_TIME, 0, u"09:30:15"},
      {"the document shows the time now", u"yyyy-mm-dd hh:MM", MRG_DATE, DOCM_CURRENT_TIME, u"2027-01-02 17:04"},
      {"print date from the clock", u"d/m/yyyy", MRG_PRINT_DATE, 0, u"2/1/2027"},
      {"print time", u"H:MM AM", MRG_PRINT_TIME, 0, u"5:04 PM"},
      {"long date", u"autodate_long", MRG_DATE, 0, u"December 13, 2026"},
      {"codes shown", u"yyyy", MRG_PRINT_TIME, DOCM_SHOW_CODES, u"{Print Time}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXCHAR e[200];
    const int32_t n = mrgMakeDateTimeElement(e, 200, c.picture, c.type, uint32_t(kInserted));
    ASSERT_GT(n, 0);
    Doc d("pages 4800 1200 100\npara : x \\f2," + std::to_string(n - 6) + " y\n");
    ASSERT_NE(d.fx, nullptr);
    d.Put(0, e, n);
    d.doc()->fieldMarks = c.marks;
    ASSERT_TRUE(d.LayOut());
    EXPECT_EQ(d.Values(), std::vector<std::u16string>{c.value});
    if (c.type >= MRG_PRINT_DATE && !c.marks) { EXPECT_NE(d.doc()->fieldMarks & DOCM_PRINT_DATE, 0); }
  }
}

TEST(DateTimeFields, PrintTimeIsTakenOnceAndKept) {
  GXCHAR e[200];
  const int32_t n = mrgMakeDateTimeElement(e, 200, u"yyyy", MRG_PRINT_DATE, 0);
  Doc d("pages 4800 1200 100\npara : \\f2," + std::to_string(n - 6) + "\n");
  ASSERT_NE(d.fx, nullptr);
  d.Put(0, e, n);
  // A print time already taken stays what print dates show.
  const uint64_t ticks = uint64_t(1577836800LL + 11644473600LL) * 10000000ULL;  // 2020-01-01
  d.doc()->printTime.dwLowDateTime = uint32_t(ticks);
  d.doc()->printTime.dwHighDateTime = uint32_t(ticks >> 32);
  ASSERT_TRUE(d.LayOut());
  EXPECT_EQ(d.Values()[0], u"2020");
}

TEST(CounterFields, ValueCreationAndCodes) {
  Doc d("pages 4800 1200 100\npara : No. \\f3,64 and \\f3,64 and \\f3,64\n");
  ASSERT_NE(d.fx, nullptr);
  GXCHAR e[80];
  d.Put(0, e, mrgMakeCounterElement(e, 80, u"Serial"));
  d.Put(1, e, mrgMakeCounterElement(e, 80, u"SERIAL"));
  d.Put(2, e, mrgMakeCounterElement(e, 80, u"A counter name longer than thirty-one characters"));
  ASSERT_TRUE(d.LayOut());
  EXPECT_EQ(d.Values(), Texts({u"00001", u"00001", u"00001"}));
  ASSERT_EQ(d.doc()->counterCount, 2);
  EXPECT_EQ(std::u16string(d.doc()->counters[1].name), u"A counter name longer than thir");
  EXPECT_NE(d.doc()->fieldMarks2 & DOCM2_COUNTERS, 0);
  d.doc()->counters[0].working = 42;
  gxCopyString(d.doc()->counters[0].format, u"A-###", MRG_COUNTER_TEXT);
  ASSERT_TRUE(d.LayOut());
  EXPECT_EQ(d.Values(), Texts({u"A-042", u"A-042", u"00001"}));
  d.doc()->fieldMarks |= DOCM_SHOW_CODES;
  ASSERT_TRUE(d.LayOut());
  EXPECT_EQ(d.Values()[0], u"{Serial Number}");
}

TEST(FileNameFields, PathNameAndUntitled) {
  struct Case {
    const char* what;
    const char16_t* path;
    int32_t full;
    std::u16string value;
  } cases[] = {
      {"name", u"/home/u/labels/summer.kvd", 0, u"summer.kvd"},
      {"full path", u"/home/u/labels/summer.kvd", 1, u"/home/u/labels/summer.kvd"},
      {"untitled", u"", 0, u"[Untitled 3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d("pages 9600 1200 100\npara : \\f5,257\n");
    ASSERT_NE(d.fx, nullptr);
    GXCHAR e[300];
    d.Put(0, e, mrgMakeFileNameElement(e, 300, c.full));
    gxCopyString(d.doc()->path, c.path, 261);
    d.doc()->untitledNumber = 3;
    ASSERT_TRUE(d.LayOut());
    EXPECT_EQ(d.Values(), std::vector<std::u16string>{c.value});
    EXPECT_NE(d.doc()->fieldMarks & DOCM_FILE_NAME, 0);
  }
}

TEST(UserInfoFields, SettingsDerivedItemsAndCodes) {
  ASSERT_EQ(mrgUserInfoItemCount(), 14);
  Doc d("pages 9600 1200 100\npara : \\f6,83 \\f6,83 \\f6,83 \\f6,8\n");
  ASSERT_NE(d.fx, nullptr);
  GXCHAR e[100];
  d.Put(0, e, mrgMakeUserInfoElement(e, 100, 1, 80));
  d.Put(1, e, mrgMakeUserInfoElement(e, 100, 14, 80));
  d.Put(2, e, mrgMakeUserInfoElement(e, 100, 15, 80));
  d.Put(3, e, mrgMakeUserInfoElement(e, 100, 0, 5));
  // Nothing kept in the settings: each item reads as its name.
  ASSERT_TRUE(d.LayOut());
  EXPECT_EQ(d.Values(), Texts({u"Name", u"Company", u"Name", u"Comp"}));
  EXPECT_NE(d.doc()->fieldMarks & DOCM_USER_INFO, 0);
  d.doc()->fieldMarks |= DOCM_SHOW_CODES;
  ASSERT_TRUE(d.LayOut());
  EXPECT_EQ(d.Values(), Texts({u"{Name}", u"{Company Name 1}", u"{Company Name 2}", u"{Com"}));
}

// Elements as a damaged file may hold them: too short for their kind,
// offsets past the parameter area, unknown kinds, a value buffer without a
// zero. Each shows nothing or its value; the text around them lays out.
TEST(DamagedFields, LayOutAsFarAsSound) {
  struct Case {
    const char* what;
    std::string element;  // fixture escape
    std::vector<GXCHAR> params;  // first parameter units written over the zeros
  } cases[] = {
      {"page too short", "\\f1,3", {}},
      {"date too short", "\\f2,4", {}},
      {"date value past its area", "\\f2,70", {10, 60}},
      {"date value offset zero", "\\f2,70", {0, 40}},
      {"date value capacity zero", "\\f2,70", {6, 0}},
      {"date format without end", "\\f2,66", {6, 40, 0, 0, 0, 'y', 'y', 'y', 'y', 'y'}},
      {"counter too short", "\\f3,10", {'A', 'B'}},
      {"number too short", "\\f4,20", {0x0F01}},
      {"number with 200 levels", "\\f4,52", {0xC800, 0, 0, 0, 0xFF00, 0xFFFF, 0xFFFF, 0xFFFF}},
      {"file name too short", "\\f5,100", {}},
      {"user info longer than its area", "\\f6,10", {50, 2, 0}},
      {"user info item out of range", "\\f6,10", {7, 60000, 0}},
      {"user info full buffer", "\\f6,6", {3, 1, 0, 'x', 'y', 'z'}},
      {"unknown kind", "\\f9,4", {1, 2, 3, 4}},
      {"empty element", "\\f4,0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d("pages 4800 1200 100\npara outline=1 : before " + c.element + " after\npara : \\f4,52 next\n");
    ASSERT_NE(d.fx, nullptr);
    GXCHAR* e = d.Element(0);
    ASSERT_NE(e, nullptr);
    for (size_t i = 0; i < c.params.size() && i < e[1]; ++i) e[3 + i] = c.params[i];
    d.doc()->fieldMarks |= DOCM_REREAD_USER;
    ASSERT_TRUE(d.LayOut());
    // The text after the damaged field and the next paragraph are laid out.
    PARAGRAPHSTR* first = d.store()->first;
    ASSERT_GT(first->runCount, 0);
    const TEXTRUNSTR& last = first->runs[first->runCount - 1];
    EXPECT_EQ(uint32_t(last.offset) + last.length, first->length);
    ASSERT_NE(first->next, nullptr);
    EXPECT_GT(first->next->runCount, 0);
  }
}

TEST(FieldHelpers, ElementOfRunAndSplitTime) {
  Doc d("pages 4800 1200 100\npara : ab \\f1,22 cd\n");
  ASSERT_NE(d.fx, nullptr);
  ASSERT_TRUE(d.LayOut());
  PARAGRAPHSTR* p = d.store()->first;
  int32_t found = -1, length = 0;
  for (uint16_t r = 0; r < p->runCount; ++r)
    if (p->runs[r].flags & MRG_RUN_FIELD) found = mrgFieldElementOfRun(p, &p->runs[r], &length);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(length, 28);
  TEXTRUNSTR plain{};
  plain.offset = 0;
  EXPECT_EQ(mrgFieldElementOfRun(p, &plain, nullptr), -1);

  PICTIMESTR t;
  PICDATESTR date;
  mrgSplitTime(kInserted, &t, &date);
  EXPECT_EQ(date.year, 126);
  EXPECT_EQ(date.month, 12);
  EXPECT_EQ(date.day, 13);
  EXPECT_EQ(date.dayOfWeek, 0);  // a Sunday
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(t.minute, 30);
  EXPECT_EQ(t.second, 15);
  mrgSplitTime(int64_t(1) << 50, &t, &date);
  EXPECT_EQ(date.year, 80);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(t.hour, 0);
}

}  // namespace

namespace {

// A merge field element over a fixture's \f0,30: column 0, a value buffer
// of 24 units filled for `record` with `value`, and the blank-line flag.
std::vector<GXCHAR> MergeElement(int16_t record, const std::u16string& value, bool blankLine) {
  constexpr GXCHAR capacity = 24;
  std::vector<GXCHAR> e = {3, capacity + 6, 0, 6, capacity, static_cast<GXCHAR>(record),
                           static_cast<GXCHAR>(blankLine ? 1 : 0), 0, 0};
  std::vector<GXCHAR> buffer(capacity, 0);
  std::copy(value.begin(), value.end(), buffer.begin());
  e.insert(e.end(), buffer.begin(), buffer.end());
  e.insert(e.end(), {255, capacity + 6, 3});
  return e;
}

// A paragraph's lines as (ascent, height, advance), one per line.
std::vector<std::vector<int32_t>> Lines(const PARAGRAPHSTR* p) {
  std::vector<std::vector<int32_t>> out;
  for (uint16_t r = 0; r < p->runCount; ++r) {
    const TEXTRUNSTR& run = p->runs[r];
    if (!out.empty() && r > 0 && p->runs[r - 1].top == run.top) continue;
    out.push_back({run.ascent & 0x7FFF, run.height, run.advance});
  }
  return out;
}

}  // namespace

// A line that holds nothing but merge fields whose values are empty is
// dropped when the fields ask for it: it keeps no height and no space
// before or after, and the next paragraph moves up. Text on the line, a
// value, or a field without the flag keeps it.
TEST(BlankLines, EmptyFieldsDropTheirLine) {
  struct Case {
    const char* what;
    std::string text;  // the middle paragraph
    std::u16string value;
    bool blankLine;
    std::vector<bool> dropped;  // per line of the middle paragraph
  } cases[] = {
      {"an empty field alone", "\\f0,30", u"", true, {true}},
      {"an empty field and blanks after it", "\\f0,30  \\t ", u"", true, {true}},
      {"blanks before the field", "  \\f0,30", u"", true, {false}},
      {"without the blank-line flag", "\\f0,30", u"", false, {false}},
      {"a value", "\\f0,30", u"Quito", true, {false}},
      {"text before the field", "City: \\f0,30", u"", true, {false}},
      {"text after the field", "\\f0,30 Pune", u"", true, {false}},
      {"a field alone after a line break", "Name\\n\\f0,30", u"", true, {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc d("area 9000 9000\npara : Above\npara before=120 after=240 : " + c.text + "\npara : Below\n");
    ASSERT_NE(d.fx, nullptr);
    const std::vector<GXCHAR> e = MergeElement(static_cast<int16_t>(d.doc()->mergeRecord), c.value, c.blankLine);
    d.Put(0, e.data(), static_cast<int32_t>(e.size()));
    ASSERT_TRUE(d.LayOut());
    PARAGRAPHSTR* above = d.store()->first;
    PARAGRAPHSTR* middle = above->next;
    PARAGRAPHSTR* below = middle->next;
    const std::vector<std::vector<int32_t>> lines = Lines(middle);
    ASSERT_EQ(lines.size(), c.dropped.size());
    const int32_t textHeight = Lines(above)[0][1];
    int32_t advances = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
      if (c.dropped[l]) {
        EXPECT_EQ(lines[l], (std::vector<int32_t>{1, 1, 1})) << "line " << l;
      } else {
        EXPECT_EQ(lines[l][1], textHeight) << "line " << l;
      }
      advances += lines[l][2];
    }
    // The next paragraph starts where the middle one's lines end.
    EXPECT_EQ(below->runs[0].top, middle->runs[0].top + advances);
  }
}
