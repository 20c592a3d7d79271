// Field codes in plain strings: the scanner in both forms, named and
// English codes turned into short codes, codes expanded for display and
// for editing, and short codes turned into field elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/counters.h"
#include "data/fieldcodes.h"
#include "data/fields.h"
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
  d.doc.fieldMarks |= DOCM_MERGE_RECORD;
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, Short(5, Index(0)).c_str(), nullptr, nullptr, 0, 0)), u"Name");
  d.doc.fieldMarks = 0;
  // Editing back: the named merge code becomes its one-unit column again.
  EXPECT_EQ(Take(mrgNamedToShortCodes(&d.doc, nullptr, nullptr, u"{Merge Field?#2}")), Short(5, Index(2)));
  // A replacement text stands for every code; a report describes the first.
  EXPECT_EQ(Take(mrgFormatFieldText(&d.doc, nullptr, text.c_str(), u"*", nullptr, 0, 0)), u"[*][*][*][*]");
  MRGCODEREPORT report;
  EXPECT_EQ(mrgFormatFieldText(&d.doc, nullptr, (u"x" + Short(10, u"Lot")).c_str(), nullptr, &report, 0, 0), nullptr);
  EXPECT_EQ(report.kind, 10);
  EXPECT_EQ(std::u16string(report.parameter), u"Lot");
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

}  // namespace
