// Field codes in plain strings: the scanner in both forms, named and
// English codes turned into short codes, codes expanded for display and
// for editing, and short codes turned into field elements.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "data/counters.h"
#include "data/fieldcodes.h"
#include "data/fields.h"
#include "data/mergefields.h"
#include "data/playlist.h"
#include "doc/document.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"

namespace {

// A short code: 1, kind + 32, parameter, 1.
std::u16string Short(int32_t kind, const std::u16string& parameter = u"") {
  return std::u16string(1, u'\1') + char16_t(kind + 32) + parameter + u'\1';
}
std::u16string Index(int32_t i) { return std::u16string(1, char16_t(i + 32)); }

std::u16string Take(GXSTR text) {
  std::u16string s = text ? std::u16string(text) : u"<null>";
  vmFree(text);
  return s;
}

struct Doc {
  DOCUMENTSTR doc{};
  std::vector<char16_t*> names;
  Doc() { doc.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1); }
  ~Doc() { vpFreePool(doc.pools[0]); }
  // Column names of the merge field list (a plain array: the document only
  // reads them here).
  void Columns(std::vector<std::u16string>& list) {
    for (auto& n : list) names.push_back(n.data());
    doc.fieldNames = names.data();
    doc.fieldCount = int32_t(names.size());
  }
};

struct Found {
  int32_t kind;
  std::u16string parameter;
  bool hasParameter;
};

std::vector<Found> Scan(const std::u16string& text, bool named, int32_t* lineBreaks = nullptr) {
  static const GXCHAR* const kKeys[] = {u"Date", u"Merge Field", u"Serial Number"};
  static const int32_t kMap[] = {1, 5, 10};
  FIELDCODESCANSTR scan;
  std::vector<Found> out;
  EXPECT_EQ(mrgCodeScanBegin(&scan, nullptr, nullptr, text.c_str(), named ? kKeys : nullptr, 3, kMap, 3), 1);
  while (mrgCodeScanNext(&scan)) out.push_back({scan.kind, scan.parameter, scan.paramStart >= 0});
  if (lineBreaks) *lineBreaks = scan.lineBreaks;
  vmFree(mrgCodeScanEnd(&scan, nullptr));
  return out;
}

TEST(FieldCodeScanner, FindsCodesInBothForms) {
  const std::u16string longName(127, u'x');
  struct Case {
    const char* what;
    std::u16string text;
    bool named;
    std::vector<Found> found;
  } cases[] = {
      {"named without a parameter", u"a {date} b", true, {{1, u"", false}}},
      {"named with a parameter, mapped kind", u"{Merge Field?City}", true, {{5, u"City", true}}},
      {"empty parameter", u"{serial number?}", true, {{10, u"", true}}},
      {"unknown name", u"{Nothing?x}{Date}", true, {{-1, u"x", true}, {1, u"", false}}},
      {"name longer than 126 characters", u"{" + longName + u"}", true, {{-1, u"", false}}},
      {"an opening brace without a closing one ends the scan", u"{Date} and {Date", true, {{1, u"", false}}},
      {"short codes", Short(5, Index(2)) + u"x" + Short(10, u"Counter1"), false,
       {{5, Index(2), true}, {10, u"Counter1", true}}},
      {"a short kind unit below 32 names no kind", std::u16string(u"\1\5\1"), false, {{-1, u"", true}}},
      {"an unclosed short code", std::u16string(u"\1") + char16_t(37), false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Found> got = Scan(c.text, c.named);
    ASSERT_EQ(got.size(), c.found.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].kind, c.found[i].kind);
      EXPECT_EQ(got[i].parameter, c.found[i].parameter);
      EXPECT_EQ(got[i].hasParameter, c.found[i].hasParameter);
    }
  }
  int32_t breaks = 0;
  Scan(u"a\nb\5c{Date}\nd", true, &breaks);
  EXPECT_EQ(breaks, 3);  // the search for a further code passes the last line feed too
  Scan(u"a\nb{Date}c\5", true, &breaks);
  EXPECT_EQ(breaks, 2);
  const std::u16string text = u"a\nb\5c\n";
  EXPECT_EQ(mrgCountLineBreaks(text.c_str(), nullptr), 3);
  EXPECT_EQ(mrgCountLineBreaks(text.c_str(), text.c_str() + 1), 1);
}

TEST(FieldCodeScanner, ReplaceGrowsAndShrinksInPlace) {
  const GXCHAR* const keys[] = {u"Auto Number", u"Date"};
  FIELDCODESCANSTR scan;
  const std::u16string text = u"<{Date?dd}><{Auto Number}><{Other}>";
  ASSERT_EQ(mrgCodeScanBegin(&scan, nullptr, nullptr, text.c_str(), keys, 2, nullptr, 0), 1);
  ASSERT_EQ(mrgCodeScanNext(&scan), 1);
  EXPECT_EQ(mrgCodeScanReplace(&scan, 0, nullptr, nullptr, 0), 1);  // short form, own parameter
  ASSERT_EQ(mrgCodeScanNext(&scan), 1);
  EXPECT_EQ(mrgCodeScanReplace(&scan, 0, nullptr, u"1.2.3", 3), 1);  // first three units only
  ASSERT_EQ(mrgCodeScanNext(&scan), 1);
  EXPECT_EQ(mrgCodeScanReplace(&scan, 0, nullptr, u"x", 0), 0);  // unknown: left alone
  EXPECT_EQ(mrgCodeScanNext(&scan), 0);
  int32_t n = 0;
  const std::u16string out = Take(mrgCodeScanEnd(&scan, &n));
  EXPECT_EQ(out, u"<" + Short(1, u"dd") + u"><1.2><{Other}>");
  EXPECT_EQ(n, int32_t(out.size()));

  GXCHAR code[5];
  EXPECT_EQ(mrgShortFieldCode(code, 5, 3), 4);
  EXPECT_EQ(std::u16string(code), std::u16string(u"\1+") + Index(3) + u"\1");
  EXPECT_EQ(mrgShortFieldCode(code, 4, 3), 0);
}

TEST(FieldCodeConversions, NamedAndEnglishToShort) {
  Doc d;
  const std::u16string named = u"{Merge Field?#2} {User Information?email address} {Serial Number?Counter1} {Date} {Merge Field?City} {Nope}";
  EXPECT_EQ(Take(mrgNamedToShortCodes(&d.doc, nullptr, nullptr, named.c_str())),
            Short(5, Index(2)) + u" " + Short(4, Index(13)) + u" " + Short(10, u"Counter1") + u" " + Short(1) + u" " +
                Short(5, u"City") + u" {Nope}");
  const GXCHAR* const names[] = {u"Title", u"Artist"};
  const int32_t numbers[] = {4, 9};
  const std::u16string english = u"{PLAYLIST?artist} {Merge Field?City} {User Information?Company Name 2} {Playlist?Genre}";
  EXPECT_EQ(Take(mrgEnglishCodesToShort(&d.doc, nullptr, nullptr, english.c_str(), names, 2, numbers, 2)),
            Short(11, Index(9)) + u" " + Short(5, u"City") + u" " + Short(4, Index(15)) + u" " + Short(11, u"Genre"));
  EXPECT_EQ(mrgFieldKeywordIndex(u"serial NUMBER"), 10);
  EXPECT_EQ(mrgFieldKeywordIndex(u"Serial"), -1);
}

// What an object dialog's OK stores: a text whose shown fields turn back
// into codes is given as a new block; one with nothing to turn back gives
// null, and the dialog keeps the text as typed.
TEST(FieldCodeConversions, SubstitutionGivesNothingWhenNoFieldTurnsBack) {
  Doc d;
  const struct {
    const char16_t* shown;
    bool converted;
    std::u16string want;
  } cases[] = {
      {u"Lot {Merge Field?#2}", true, u"Lot " + Short(5, Index(2))},
      {u"{Date} and {Nope}", true, Short(1) + u" and {Nope}"},
      {u"plain words", false, u""},
      {u"{Nope} is no field", false, u""},
      {u"", false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::u16string(c.shown).size());
    GXSTR out = mrgSubstituteFields(&d.doc, nullptr, nullptr, c.shown);
    EXPECT_EQ(out != nullptr, c.converted);
    if (out) {
      EXPECT_EQ(Take(out), c.want);
    }
  }
  EXPECT_EQ(mrgSubstituteFields(&d.doc, nullptr, nullptr, nullptr), nullptr);
}

TEST(FieldCodeConversions, FormattingForDisplayAndEditing) {
  Doc d;
  std::vector<std::u16string> columns = {u"Name", u"Street", u"City"};
  d.Columns(columns);
  const std::u16string text = u"[" + Short(5, Index(2)) + u"][" + Short(10, u"Counter1") + u"][" + Short(1, u"dd") + u"][" +
                              Short(4, Index(1)) + u"]";
  // Editing: merge codes carry their column by number and name; other codes
  // are written in the named form, the date's picture kept.
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, text.c_str(), nullptr, nullptr, 0, 1)),
            u"[{Merge Field?#2=City}][{Serial Number?Counter1}][{Date?dd}][{User Information?Name}]");
  EXPECT_NE(d.doc.fieldMarks2 & DOCM2_TEXT_MERGE, 0);
  // Display without a merge source: the column's name in braces; the
  // counter shows its value, created when missing; a date stays a code.
  EXPECT_EQ(d.doc.counterCount, 0);
  const std::u16string shown = Take(mrgFormatFieldText(&d.doc, nullptr, text.c_str(), nullptr, nullptr, 0, 0));
  EXPECT_EQ(shown.substr(0, 27), u"[{City}][00001][{Date?dd}][");
  EXPECT_EQ(d.doc.counterCount, 1);
  EXPECT_NE(d.doc.fieldMarks2 & DOCM2_COUNTERS, 0);
  // A displayed merge record writes names without braces.
  d.doc.flags |= MRG_FLAG_SHOW_VALUES;
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, Short(5, Index(0)).c_str(), nullptr, nullptr, 0, 0)), u"Name");
  d.doc.flags = 0;
  // Editing back: the named merge code becomes its one-unit column again.
  EXPECT_EQ(Take(mrgNamedToShortCodes(&d.doc, nullptr, nullptr, u"{Merge Field?#2}")), Short(5, Index(2)));
  // A replacement text stands for every code; a report describes the first.
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, text.c_str(), u"*", nullptr, 0, 0)), u"[*][*][*][*]");
  MRGCODEREPORT report;
  EXPECT_EQ(mrgFormatFieldText(&d.doc, nullptr, (u"x" + Short(10, u"Lot")).c_str(), nullptr, &report, 0, 0), nullptr);
  EXPECT_EQ(report.kind, 10);
  EXPECT_EQ(std::u16string(report.parameter), u"Lot");
}

// With Display Merge Record on, the field list's first half holds the
// shown record's values and its second half the field names: a merge code
// shows the record's value without braces, and the form for editing names
// its column by the column's name.
TEST(FieldCodeConversions, MergeCodesFollowTheDisplayedRecord) {
  Doc d;
  std::vector<std::u16string> values = {u"Ann", u"Main St", u"Oslo"};
  d.Columns(values);
  std::vector<std::u16string> names = {u"Name", u"Street", u"City"};
  std::vector<char16_t*> titles;
  for (auto& n : names) titles.push_back(n.data());
  d.doc.fieldTitles = titles.data();
  d.doc.flags |= MRG_FLAG_SHOW_VALUES;
  const std::u16string code = u"[" + Short(5, Index(2)) + u"]";
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, code.c_str(), nullptr, nullptr, 0, 0)), u"[Oslo]");
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, code.c_str(), nullptr, nullptr, 0, 1)),
            u"[{Merge Field?#2=City}]");
  // Turned off again, the names stand in braces.
  d.doc.flags &= static_cast<uint16_t>(~MRG_FLAG_SHOW_VALUES);
  values = names;
  d.names.clear();
  d.Columns(values);
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, code.c_str(), nullptr, nullptr, 0, 0)), u"[{City}]");
  d.doc.fieldTitles = nullptr;
}

TEST(FieldCodeConversions, ShortCodesBecomeFieldElements) {
  Doc d;
  const std::u16string text = u"A" + Short(5, Index(3)) + u"B" + Short(1, u"dd") + u"C" + Short(11, Index(7)) + u"D";
  PARAGRAPHSTR* p = mrgCodesToFields(&d.doc, text.c_str());
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->length, 4 + 2 * 92);  // A B C D and two elements of 86 + 6 units
  const GXCHAR* t = p->text;
  EXPECT_EQ(t[0], u'A');
  struct Element {
    uint32_t at;
    GXCHAR kind, index;
  } elements[] = {{1, MRG_FIELD_MERGE, 3}, {1 + 92 + 2, MRG_FIELD_PLAYLIST, 7}};
  for (const Element& e : elements) {
    const GXCHAR* f = t + e.at;
    EXPECT_EQ(f[0], TC_FIELD);
    EXPECT_EQ(f[1], 86);
    EXPECT_EQ(f[2], e.kind);
    EXPECT_EQ(f[3], 6);
    EXPECT_EQ(f[4], 80);
    EXPECT_EQ(f[5], 0x8001);
    EXPECT_EQ(f[6], 0);
    EXPECT_EQ(f[7], e.index);
    EXPECT_EQ(f[89], 255);
    EXPECT_EQ(f[90], 86);
    EXPECT_EQ(f[91], TC_FIELD);
  }
  EXPECT_EQ(t[93], u'B');
  EXPECT_EQ(t[94], u'C');  // the date code is gone
  EXPECT_EQ(t[1 + 92 + 2 + 92], u'D');
}

// The clock print dates read: 2027-01-02 17:04:05 UTC.
void FixedClock(GXFILETIME* now) {
  const uint64_t ticks = uint64_t(1798909445LL + 11644473600LL) * 10000000ULL;
  now->dwLowDateTime = uint32_t(ticks);
  now->dwHighDateTime = uint32_t(ticks >> 32);
}

struct UtcClock {
  UtcClock() {
    setenv("TZ", "UTC", 1);
    tzset();
    mrgSetFieldClock(FixedClock);
  }
  ~UtcClock() { mrgSetFieldClock(nullptr); }
};

// Print date and print time codes show the document's print time through
// their pictures; the time is taken once and kept; codes view keeps them
// as codes.
TEST(FieldCodeConversions, PrintDateAndTimeShowTheDocumentsPrintTime) {
  UtcClock clock;
  Doc d;
  const std::u16string text = u"<" + Short(8, u"dd.mm.yyyy") + u"|" + Short(9, u"H:MM PM") + u">";
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, text.c_str(), nullptr, nullptr, 0, 0)), u"<02.01.2027|5:04 PM>");
  EXPECT_NE(d.doc.fieldMarks & DOCM_PRINT_DATE, 0);
  // A print time already set stays: 1 January 2027, 00:00:00 UTC.
  const uint64_t ticks = uint64_t(1798761600LL + 11644473600LL) * 10000000ULL;
  d.doc.printTime.dwLowDateTime = uint32_t(ticks);
  d.doc.printTime.dwHighDateTime = uint32_t(ticks >> 32);
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, text.c_str(), nullptr, nullptr, 0, 0)), u"<01.01.2027|12:00 AM>");
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, text.c_str(), nullptr, nullptr, 0, 1)),
            u"<{Print Date?dd.mm.yyyy}|{Print Time?H:MM PM}>");
}

// A paragraph's field elements as short codes: merge, playlist and
// user-information fields become codes (merge and playlist only with a
// document); any other field writes the text it shows; format codes,
// objects and optional hyphens are dropped.
TEST(FieldCodeConversions, FieldElementsBecomeShortCodes) {
  UtcClock clock;
  Doc d;
  TEXTSTORESTR store{};
  store.document = &d.doc;
  auto merge = [](GXCHAR kind, GXCHAR index) {
    std::u16string e = {TC_FIELD, 10, kind, 6, 4, 0x8001, 1, index, 0, u'v', 0, 0, 0, 255, 10, TC_FIELD};
    return e;
  };
  GXCHAR info[32], date[128];
  const int32_t infoLength = mrgMakeUserInfoElement(info, 32, 3, 8);
  // 13 December 2026, 09:30:15 UTC.
  const int32_t dateLength = mrgMakeDateTimeElement(date, 128, u"dd.mm.yyyy", MRG_DATE, 1797154215u);
  ASSERT_GT(infoLength, 0);
  ASSERT_GT(dateLength, 0);
  const std::u16string format = {TC_FORMAT, 0, 1, 0, TC_FORMAT};
  const std::u16string object = {TC_OBJECT, 0, 7, 0, 0, TC_OBJECT};
  const std::u16string text = format + u"a" + merge(MRG_FIELD_MERGE, 2) + u"b" + std::u16string(info, size_t(infoLength)) +
                              u"c" + merge(MRG_FIELD_PLAYLIST, 5) + object + u"d" + char16_t(TC_HYPHEN) + u"e" +
                              std::u16string(date, size_t(dateLength)) + u"!";
  std::u16string units = text;
  PARAGRAPHSTR para{};
  para.text = units.data();
  para.length = uint16_t(units.size());
  struct Case {
    const char* what;
    DOCUMENTSTR* document;
    std::u16string codes;
  } cases[] = {
      {"with a document", &d.doc,
       u"a" + Short(5, Index(2)) + u"b" + Short(4, Index(3)) + u"c" + Short(11, Index(5)) + u"de13.12.2026!"},
      {"without a document merge and playlist fields are dropped", nullptr,
       u"a" + std::u16string(u"b") + Short(4, Index(3)) + u"cde13.12.2026!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t need = mrgFieldsToCodes(c.document, &store, &para, nullptr);
    ASSERT_EQ(need, int32_t(c.codes.size()) + 1);
    std::u16string out(size_t(need), u'#');
    EXPECT_EQ(mrgFieldsToCodes(c.document, &store, &para, out.data()), need);
    EXPECT_EQ(out, c.codes + u'\0');
  }
  // A cut element ends the text; a zero unit ends it too.
  std::u16string cut = u"xy" + merge(MRG_FIELD_MERGE, 2);
  cut.resize(cut.size() - 3);
  PARAGRAPHSTR short1{};
  short1.text = cut.data();
  short1.length = uint16_t(cut.size());
  std::u16string out(8, u'#');
  EXPECT_EQ(mrgFieldsToCodes(&d.doc, &store, &short1, out.data()), 3);
  EXPECT_EQ(out.substr(0, 3), std::u16string(u"xy") + u'\0');
  // Merge and playlist codes travel through elements and back; other codes
  // stay behind as text or go.
  const std::u16string codes = u"A" + Short(5, Index(3)) + u"B" + Short(1, u"dd") + u"C" + Short(11, Index(7));
  PARAGRAPHSTR* p = mrgCodesToFields(&d.doc, codes.c_str());
  ASSERT_NE(p, nullptr);
  std::u16string back(size_t(mrgFieldsToCodes(&d.doc, &store, p, nullptr)), u'#');
  mrgFieldsToCodes(&d.doc, &store, p, back.data());
  EXPECT_EQ(back, u"A" + Short(5, Index(3)) + u"BC" + Short(11, Index(7)) + u'\0');
}

// The section the first playlist code refers to.
TEST(FieldCodeConversions, FirstPlaylistCodeFindsItsSection) {
  char16_t s3[] = u"3", s256[] = u"256", s4[] = u"4", c9[] = u"9", c10[] = u"10";
  char16_t* columns[] = {c9, c10};
  PLSECTIONSTR sections[3]{};
  sections[0].name = s3;
  sections[1].name = s256;
  sections[1].columnCount = 2;
  sections[1].columns = columns;
  sections[2].name = s4;
  const std::u16string before = u"ab\ncd\x05";
  struct Case {
    const char* what;
    std::u16string code;
    int32_t rowNumbers;
    int32_t result, column;
  } cases[] = {
      {"a header field: its section", Short(11, Index(4)), 0, 2, -1},
      {"a row field: the table, with its column", Short(11, Index(10)), 0, 1, 1},
      {"a row field without a column", Short(11, Index(12)), 0, 1, -1},
      {"field 0 without a column under the row-number rule", Short(11, Index(0)), 1, INT32_MAX, -1},
      {"field 0 without a column and without the rule", Short(11, Index(0)), 0, 1, -1},
      {"a header field without a section", Short(11, Index(7)), 0, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A playlist code whose unit is below 32 and another kind of code come
    // first and are passed over.
    const std::u16string lead = Short(11, std::u16string(1, u'\x05')) + Short(5, Index(1));
    const std::u16string text = before + lead + c.code + u"\n" + Short(11, Index(3));
    GXCSTR at = text.c_str();
    int32_t length = -1, lines = 10, column = 99;
    EXPECT_EQ(mrgFindPlaylistCode(nullptr, &at, sections, 3, &length, &lines, &column, c.rowNumbers), c.result);
    EXPECT_EQ(at - text.c_str(), int32_t(before.size() + lead.size()));
    EXPECT_EQ(length, int32_t(c.code.size()));
    EXPECT_EQ(lines, 12);  // the LF and the unit 5 before the code
    EXPECT_EQ(column, c.column);
  }
  // No playlist code: the position stays and every line break is counted.
  const std::u16string none = u"a\nb" + Short(5, Index(1)) + u"\n";
  GXCSTR at = none.c_str();
  int32_t lines = 0, column = 5, length = 7;
  EXPECT_EQ(mrgFindPlaylistCode(nullptr, &at, sections, 3, &length, &lines, &column, 1), -1);
  EXPECT_EQ(at, none.c_str());
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(column, -1);
}

}  // namespace
