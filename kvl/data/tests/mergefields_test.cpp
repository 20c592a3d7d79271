// Merge and playlist field elements (what they show, growing, caching) and
// the Select Merge Records choice, on real merge sources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/merge.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/view.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

std::u16string Wide(const std::string& s) { return kvos::ToUtf16(s); }

std::string WriteFixture(const std::string& name, const std::string& bytes) {
  static const std::string dir = kvtest::NewTempDir("fields");
  const std::string path = dir + "/" + name;
  EXPECT_TRUE(kvtest::WriteFile(path, bytes));
  return path;
}

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  }
  void TearDown() override {
    if (para_) docFreeParagraph(&doc_, para_, 0);
    if (doc_.fieldNames) gxFreeStringList(doc_.fieldNames, doc_.fieldCount);
    if (doc_.fieldTitles) gxFreeStringList(doc_.fieldTitles, doc_.fieldCount);
    if (source_) mrgCloseSource(source_);
    for (auto& p : doc_.pools) vpFreePool(p);
  }

  // A paragraph "A" + a field element of the kind + "Z".
  void MakeParagraph(GXCHAR kind, GXCHAR column, GXCHAR capacity, GXCHAR blankLine = 1) {
    std::u16string t = u"A";
    const GXCHAR length = GXCHAR(capacity + 6);
    t += {3, length, kind, 6, capacity, 0x8001, blankLine, column, 0};
    t += std::u16string(capacity, u'\0');
    t += {255, length, 3};
    t += u"Z";
    para_ = docNewParagraph(&doc_, uint32_t(t.size()), 1);
    ASSERT_NE(para_, nullptr);
    std::copy(t.begin(), t.end(), para_->text);
  }

  void SetFieldList(const std::vector<std::u16string>& shown, const std::vector<std::u16string>& names) {
    for (const auto& s : shown) gxAddStringToList(s.c_str(), nullptr, &doc_.fieldNames, &doc_.fieldCount);
    int32_t n = 0;
    for (const auto& s : names) gxAddStringToList(s.c_str(), nullptr, &doc_.fieldTitles, &n);
  }

  // The text the layout gets for the element, and the run flags.
  std::u16string Value(uint16_t* flags = nullptr) {
    uint16_t f = 0;
    GXCHAR* v = mrgIndexedFieldValue(&doc_, nullptr, para_, para_->text + 1, nullptr, &f);
    if (flags) *flags = f;
    if (!v) return u"(null)";
    const GXCHAR* trailerEnd = para_->text + 1 + para_->text[2] + 6;
    if (v == trailerEnd) return u"(after the element)";
    return v;
  }

  DOCUMENTSTR doc_{};
  PARAGRAPHSTR* para_ = nullptr;
  MERGESRCSTR* source_ = nullptr;
};

TEST_F(FieldTest, MergeFieldShowsNamesOrValues) {
  SetFieldList({u"Name", u"Town"}, {u"Name", u"Town"});
  MakeParagraph(0, 1, 24);
  uint16_t flags = 0;
  EXPECT_EQ(doc_.fieldMarks2 & DOCM2_TEXT_MERGE, 0);
  EXPECT_EQ(Value(&flags), u"{Town}");
  EXPECT_NE(doc_.fieldMarks2 & DOCM2_TEXT_MERGE, 0);  // the document now shows merge codes
  EXPECT_EQ(flags & 0x6000, 0x6000);
  EXPECT_EQ(para_->text[1 + 3 + 2], 0);  // filled for record 0
  // The field list showing a record's values: unbraced.
  doc_.flags = MRG_FLAG_SHOW_VALUES;
  doc_.mergeRecord = -1;
  gxFreeStringList(doc_.fieldNames, doc_.fieldCount);
  doc_.fieldNames = nullptr;
  doc_.fieldCount = 0;
  for (const char16_t* s : {u"Ann", u"Oslo"}) gxAddStringToList(s, nullptr, &doc_.fieldNames, &doc_.fieldCount);
  EXPECT_EQ(Value(), u"Oslo");
  // A print run's record: the open source's current value.
  const std::string csv = WriteFixture("people.csv", "Name,Town\nAnn,Oslo\nBo,Bergen\n");
  source_ = mrgOpenSource(nullptr, Wide(csv).c_str(), MRG_DRIVER_TEXT);
  ASSERT_NE(source_, nullptr);
  doc_.mergeSource = source_;
  ASSERT_EQ(mrgSelectRange(source_, 3, 3), 1);
  ASSERT_EQ(mrgFirstRecord(source_, -1), 1);
  doc_.mergeRecord = 3;
  EXPECT_EQ(Value(), u"Bergen");
  // The same record again keeps the buffer without asking the source.
  doc_.mergeSource = nullptr;
  EXPECT_EQ(Value(), u"Bergen");
  // Record -1 refills from the field list.
  doc_.mergeRecord = -1;
  EXPECT_EQ(Value(), u"Oslo");
  EXPECT_EQ(para_->text[para_->length - 1], u'Z');
}

// A value filled for a record past what the element's one-unit stamp holds
// is never taken for another record whose number matches it in 16 bits.
TEST_F(FieldTest, RecordsPastTheStampAreFilledAgain) {
  SetFieldList({u"Name", u"Town"}, {u"Name", u"Town"});
  MakeParagraph(0, 1, 24);
  const std::string csv = WriteFixture("towns.csv", "Name,Town\nAnn,Oslo\nBo,Bergen\n");
  source_ = mrgOpenSource(nullptr, Wide(csv).c_str(), MRG_DRIVER_TEXT);
  ASSERT_NE(source_, nullptr);
  doc_.mergeSource = source_;
  struct Step {
    int32_t sourceRecord, printRecord;
    const char16_t* value;
  } steps[] = {
      {3, 65539, u"Bergen"},  // 65,539 = 3 + 65,536
      {2, 3, u"Oslo"},
      {3, 32768, u"Bergen"},
      {2, 32768, u"Oslo"},    // the same large number from another record: filled again
      {2, 2, u"Oslo"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.printRecord);
    ASSERT_EQ(mrgSelectRange(source_, s.sourceRecord, s.sourceRecord), 1);
    ASSERT_EQ(mrgFirstRecord(source_, -1), 1);
    doc_.mergeRecord = s.printRecord;
    EXPECT_EQ(Value(), s.value);
  }
  doc_.mergeSource = nullptr;
}

// The field list read from the source: the shown half from the preview
// record (counted after the names record when the first record holds the
// names), the names half from the names record or made from a number; a
// source that does not open leaves the default list.
TEST_F(FieldTest, FieldListComesFromTheSource) {
  const std::string csv = WriteFixture("list.csv", "Name,Town\nAnn,Oslo\nBo,Bergen\n");
  std::u16string path = Wide(csv), missing = Wide(csv + ".gone");
  // String list 2017, in both halves.
  const std::vector<std::u16string> kDefaults = {u"Title",   u"First Name", u"Last Name", u"Company", u"Address",
                                                 u"City",    u"State",      u"ZIP Code",  u"Country", u"Phone"};
  struct Case {
    const char* name;
    bool names;
    int32_t preview;
    const std::u16string* source;
    std::vector<std::u16string> shown, titles;
    int32_t previewAfter;
  };
  const Case cases[] = {
      {"names shown", true, 0, &path, {u"Name", u"Town"}, {u"Name", u"Town"}, 0},
      {"second data record", true, 2, &path, {u"Bo", u"Bergen"}, {u"Name", u"Town"}, 2},
      {"a preview past the records becomes the last", true, 9, &path, {u"Bo", u"Bergen"}, {u"Name", u"Town"}, 3},
      {"without the names flag the names are numbered", false, 1, &path, {u"Name", u"Town"},
       {u"FIELD 1", u"FIELD 2"}, 1},
      {"a source that does not open gives the default list", true, 0, &missing, kDefaults, kDefaults, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc_.flags = c.names ? MRG_FLAG_FIRST_NAMES : 0;
    doc_.previewRecord = c.preview;
    doc_.mergeSourceName = const_cast<char16_t*>(c.source->c_str());
    doc_.mergeDriver = MRG_DRIVER_TEXT;
    EXPECT_EQ(mrgLoadPreviewRecord(&doc_, nullptr), c.source == &path ? 1 : 0);
    std::vector<std::u16string> shown, titles;
    for (int32_t i = 0; i < doc_.fieldCount; ++i) {
      shown.push_back(doc_.fieldNames[i]);
      titles.push_back(doc_.fieldTitles[i]);
    }
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(doc_.previewRecord, c.previewAfter);
    EXPECT_EQ(doc_.mergeRecord, 0);
    EXPECT_EQ(doc_.mergeSource, nullptr);
  }
  doc_.mergeSourceName = nullptr;
}

TEST_F(FieldTest, ElementGrowsForALongValueAndKeepsTheTextAround) {
  const std::u16string longName(100, u'n');
  SetFieldList({longName}, {longName});
  MakeParagraph(0, 5, 80);  // a column past the list shows the last field
  EXPECT_EQ(Value(), u"{" + longName + u"}");
  EXPECT_EQ(para_->text[2], 103 + 6);           // L
  EXPECT_EQ(para_->text[1 + 3 + 1], 103);       // capacity
  const uint32_t trailer = 1 + 3 + 103 + 6;
  EXPECT_EQ(para_->text[trailer], 255);
  EXPECT_EQ(para_->text[trailer + 1], 103 + 6);
  EXPECT_EQ(para_->text[trailer + 2], 3);
  EXPECT_EQ(para_->text[trailer + 3], u'Z');
  EXPECT_EQ(para_->length, trailer + 4);
}

TEST_F(FieldTest, EmptyOrUnsoundFieldsShowNothing) {
  MakeParagraph(0, 0, 24);  // no field list at all
  uint16_t flags = 0;
  EXPECT_EQ(Value(&flags), u"(after the element)");
  EXPECT_EQ(flags, 0);
  // A capacity larger than the element, or a broken trailer: nothing, and
  // nothing written.
  para_->text[1 + 3 + 1] = 200;
  EXPECT_EQ(Value(), u"");
  para_->text[1 + 3 + 1] = 24;
  para_->text[1 + 3 + 30 + 1] = 7;
  EXPECT_EQ(Value(), u"");
  EXPECT_EQ(para_->text[para_->length - 1], u'Z');
}

TEST_F(FieldTest, PlaylistFieldsShowTheirBracedName) {
  struct Case {
    GXCHAR number;
    std::u16string shown;
  } cases[] = {
      {0, u"{Track number:No.}"},
      {3, u"{Playlist title:Title}"},
      {20, u"{Playlist21}"},  // past the 16 audio names
      {GXCHAR(0xFFFF), u"{#}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.number));
    if (para_) docFreeParagraph(&doc_, para_, 0);
    MakeParagraph(12, c.number, 8);
    EXPECT_EQ(Value(), c.shown);
  }
  // Unless forced a filled buffer stays.
  int32_t count = 0;
  const GXCSTR* names = plFieldNames(&doc_, &count, 2);
  ASSERT_EQ(count, 16);
  para_->text[1 + 3 + 4] = 1;
  EXPECT_EQ(std::u16string(plColumnFieldText(&doc_, para_, 1, names, count, 0)), u"{#}");
  EXPECT_EQ(std::u16string(plColumnFieldText(&doc_, para_, 1, names, count, 1)), u"{Kind}");
  EXPECT_EQ(plFieldNames(&doc_, &count, 3), nullptr);
}

// ---- Select Merge Records ----

class SelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    path_ = Wide(WriteFixture("select.csv", "Name\nr1\nr2\nr3\nr4\n"));
    doc_.mergeSourceName = path_.data();
    doc_.mergeDriver = MRG_DRIVER_TEXT;
    view_.document = &doc_;
    gxScriptClear();
  }
  void TearDown() override {
    vmFree(doc_.selectionList);
    for (auto& p : doc_.pools) vpFreePool(p);
    gxScriptClear();
  }
  std::vector<int32_t> Stored() const {
    return std::vector<int32_t>(doc_.selectionList, doc_.selectionList + doc_.selectionCount);
  }
  std::vector<int32_t> Ticks(const MRGSELECTSTR& s) const {
    return std::vector<int32_t>(s.ticked, s.ticked + s.rowCount);
  }
  DOCUMENTSTR doc_{};
  VIEWSTR view_{};
  std::u16string path_;
};

TEST_F(SelectTest, RowsTicksAndTheStoredList) {
  struct Case {
    const char* what;
    bool names;
    uint16_t onlyListed;
    std::vector<int32_t> stored;
    std::vector<int32_t> ticks;      // as the dialog opens
    std::vector<int32_t> collected;  // OK without changes
  } cases[] = {
      {"leave out listed, with names", true, 0, {2}, {1, 0, 1, 1}, {0, 2}},
      {"leave out nothing, with names: only the header is listed", true, 0, {}, {1, 1, 1, 1}, {0}},
      {"only listed, without names", false, 1, {3, 1, 3}, {0, 1, 0, 1, 0}, {1, 3}},
      {"leave out listed, without names", false, 0, {0}, {0, 1, 1, 1, 1}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc_.flags = c.names ? uint16_t(MRG_FLAG_FIRST_NAMES) : uint16_t(0);
    doc_.selectOnlyListed = c.onlyListed;
    vmFree(doc_.selectionList);
    doc_.selectionList = nullptr;
    doc_.selectionCount = int32_t(c.stored.size());
    if (!c.stored.empty()) {
      doc_.selectionList = static_cast<int32_t*>(vmAlloc(uint32_t(c.stored.size() * 4), 0));
      std::copy(c.stored.begin(), c.stored.end(), doc_.selectionList);
    }
    MERGESRCSTR* source = mrgOpenDocumentSource(&doc_);
    ASSERT_NE(source, nullptr);
    MRGSELECTSTR s;
    ASSERT_EQ(mrgSelectBegin(&s, &doc_, source), 1);
    EXPECT_EQ(s.rowCount, c.names ? 4 : 5);
    EXPECT_EQ(std::u16string(s.rows[0][1]), c.names ? u"r1" : u"Name");
    EXPECT_EQ(Ticks(s), c.ticks);
    ASSERT_EQ(mrgSelectCollect(&s), 1);
    EXPECT_EQ(std::vector<int32_t>(s.list, s.list + s.listCount), c.collected);
    mrgSelectEnd(&s);
    mrgCloseSource(source);
  }
}

TEST_F(SelectTest, AllNoneAndOk) {
  doc_.flags = MRG_FLAG_FIRST_NAMES;
  MERGESRCSTR* source = mrgOpenDocumentSource(&doc_);
  ASSERT_NE(source, nullptr);
  MRGSELECTSTR s;
  ASSERT_EQ(mrgSelectBegin(&s, &doc_, source), 1);
  mrgSelectNone(&s);
  EXPECT_EQ(Ticks(s), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(mrgSelectOkEnabled(&s), 0);  // nothing ticked: OK is disabled
  s.ticked[2] = 1;
  EXPECT_EQ(mrgSelectOkEnabled(&s), 1);
  ASSERT_EQ(mrgSelectCollect(&s), 1);
  EXPECT_EQ(std::vector<int32_t>(s.list, s.list + s.listCount), (std::vector<int32_t>{3}));
  mrgSelectAll(&s);
  EXPECT_EQ(Ticks(s), (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(s.mode, 0);
  mrgSelectEnd(&s);
  mrgCloseSource(source);
}

TEST_F(SelectTest, DialogStoresTheScriptedChoice) {
  doc_.flags = MRG_FLAG_FIRST_NAMES;
  // Rows 1 and 3 unticked: leave out records 2 and 4 and the header.
  ASSERT_TRUE(gxScriptAdd("dialog 2215: set 1 0; set 3 0; ok"));
  EXPECT_EQ(mrgSelectRecordsDialog(&view_, HWND()), 1);
  EXPECT_EQ(doc_.selectOnlyListed, 0);
  EXPECT_EQ(Stored(), (std::vector<int32_t>{0, 2, 4}));
  EXPECT_EQ(doc_.modified, 1);
  // A print run applies it: records 2 and 4 of the source.
  MERGESRCSTR* source = mrgOpenDocumentSource(&doc_);
  ASSERT_NE(source, nullptr);
  mrgSelectRecordList(source, doc_.selectOnlyListed, doc_.selectionCount, doc_.selectionList);
  std::vector<std::u16string> printed;
  for (int32_t ok = mrgFirstRecord(source, -1); ok; ok = mrgNextRecord(source)) {
    GXCHAR buf[8];
    mrgFieldText(source, mrgFieldByIndex(0), buf, 8);
    printed.push_back(buf);
  }
  EXPECT_EQ(printed, (std::vector<std::u16string>{u"r1", u"r3"}));
  mrgCloseSource(source);
  // Every row unticked cannot be confirmed; cancel stores nothing either.
  ASSERT_TRUE(gxScriptAdd("dialog 2215: set 0 0; set 1 0; set 2 0; set 3 0; ok"));
  EXPECT_EQ(mrgSelectRecordsDialog(&view_, HWND()), 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2215: set 0 0; cancel"));
  EXPECT_EQ(mrgSelectRecordsDialog(&view_, HWND()), 0);
  EXPECT_EQ(Stored(), (std::vector<int32_t>{0, 2, 4}));
  // Without a source there is no dialog.
  doc_.sourceMissing = 1;
  EXPECT_EQ(mrgSelectRecordsDialog(&view_, HWND()), 0);
}

// Display Merge Record: the box turns record values on or off, the record
// number picks the preview record (counted after the names record), and a
// record outside the source is refused with nothing changed.
TEST_F(SelectTest, DisplayMergeRecordSetsTheFlagAndPreviewRecord) {
  struct Case {
    const char* what;
    bool on;              // the flag before
    int32_t preview;      // the preview record before
    const char* script;   // null: unscripted (OK with the values shown)
    int32_t result;
    bool onAfter;
    int32_t previewAfter;
    std::u16string shown;  // the first field's display entry afterwards ("" no list built)
  } cases[] = {
      {"turning the box on shows record 1", false, 0, "dialog 2169: set 0 1; ok", 1, true, 1, u"r1"},
      {"the box on with record 3", false, 0, "dialog 2169: set 0 1; set 1 3; ok", 1, true, 3, u"r3"},
      {"another record while on", true, 1, "dialog 2169: set 1 4; ok", 1, true, 4, u"r4"},
      {"turning the box off shows the names", true, 2, "dialog 2169: set 0 0; ok", 1, false, 0, u"Name"},
      {"a record past the source is refused", true, 2, "dialog 2169: set 1 5; ok", 0, true, 2, u""},
      {"record 0 while on is refused", true, 2, "dialog 2169: set 1 0; ok", 0, true, 2, u""},
      {"cancel changes nothing", false, 0, "dialog 2169: set 0 1; cancel", 0, false, 0, u""},
      {"confirming without changes only repaints", true, 2, nullptr, 1, true, 2, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    if (c.script) { ASSERT_TRUE(gxScriptAdd(c.script)); }
    ASSERT_TRUE(gxScriptAdd("box * -> 1"));
    doc_.flags = uint16_t(MRG_FLAG_FIRST_NAMES | (c.on ? MRG_FLAG_SHOW_VALUES : 0));
    doc_.previewRecord = c.preview;
    mrgFreeStringList(doc_.fieldNames, doc_.fieldCount);
    mrgFreeStringList(doc_.fieldTitles, doc_.fieldCount);
    doc_.fieldNames = doc_.fieldTitles = nullptr;
    doc_.fieldCount = 0;
    EXPECT_EQ(mrgDisplayRecordDialog(HWND(), &doc_, nullptr), c.result);
    EXPECT_EQ((doc_.flags & MRG_FLAG_SHOW_VALUES) != 0, c.onAfter);
    EXPECT_EQ(doc_.previewRecord, c.previewAfter);
    if (c.shown.empty()) {
      EXPECT_EQ(doc_.fieldCount, 0);
    } else {
      ASSERT_EQ(doc_.fieldCount, 1);
      EXPECT_EQ(std::u16string(doc_.fieldNames[0]), c.shown);
    }
  }
  mrgFreeStringList(doc_.fieldNames, doc_.fieldCount);
  mrgFreeStringList(doc_.fieldTitles, doc_.fieldCount);
  doc_.fieldNames = doc_.fieldTitles = nullptr;
  doc_.fieldCount = 0;
}

TEST_F(SelectTest, AtMost4096Rows) {
  std::string bytes = "Name,No\n";
  for (int i = 1; i <= 5000; ++i) bytes += "r" + std::to_string(i) + "," + std::to_string(i) + "\n";
  path_ = Wide(WriteFixture("many.csv", bytes));
  doc_.mergeSourceName = path_.data();
  doc_.flags = MRG_FLAG_FIRST_NAMES;
  MERGESRCSTR* source = mrgOpenDocumentSource(&doc_);
  ASSERT_NE(source, nullptr);
  MRGSELECTSTR s;
  ASSERT_EQ(mrgSelectBegin(&s, &doc_, source), 1);
  EXPECT_EQ(s.rowCount, MRG_SELECT_MAX_ROWS);
  EXPECT_EQ(std::u16string(s.rows[4095][1]), u"r4096");
  mrgSelectEnd(&s);
  mrgCloseSource(source);
}

}  // namespace
