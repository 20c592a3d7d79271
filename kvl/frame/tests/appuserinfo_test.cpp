// The user profiles: the records file byte for byte, damaged files read as
// far as they hold, and the User Profiles dialog driven by its scripted
// answers (add, edit, delete, OK and Cancel).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frame/appuserinfo.h"
#include "frametest.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// Checks how the user profiles are kept and changed, at two levels. The record tests build files
// as raw bytes from their own layout table and compare them with what the record functions write
// and read, so a slip in those functions cannot hide in the expected values. The dialog tests need
// a settings file and a records path with nothing left over, queue their answers before the dialog
// opens, and then look at the records file, the settings and the captured trace. A last test hooks
// the opening dialog to copy out its list.
const bool kResources = (UseDesignerResources(), true);

// The record layout as the file format gives it: each field's offset in
// the 1,348-byte record and its characters with the terminator.
struct FieldSpec {
  // The offset counts bytes but the length counts two-byte characters, so a field takes 2 * chars
  // bytes.
  int32_t offset, chars;
};
// The fields lie end to end: field 1 starts at 0 + 2 * 81 = 162, and the last one ends at 1266 + 2
// * 41 = 1348, the record size. Changing one length moves every offset after it.
const FieldSpec kFields[APP_USERINFO_FIELDS] = {{0, 81},   {162, 81},  {324, 81},  {486, 41},  {568, 61},
                                                {690, 61}, {812, 41},  {894, 41},  {976, 21},  {1018, 61},
                                                {1140, 21}, {1182, 21}, {1224, 21}, {1266, 41}};

// Low byte first whatever the host's byte order: 7 gives 07 00 00 00, and -3, cast by the caller,
// gives FD FF FF FF.
std::string Le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// A record built from the layout table: field f holds texts[f].
std::string RecordBytes(const std::vector<std::string>& texts) {
  // Starting from zeros supplies the terminators, the high byte of each character and the fields
  // that have no text.
  std::string r(APP_USERINFO_RECORD_BYTES, '\0');
  // Only the low byte of each character is written, so the texts must be plain ASCII. Lengths are
  // not checked against the field: the damaged-file test uses this to fill a field to its very
  // end.
  for (size_t f = 0; f < texts.size(); ++f)
    for (size_t i = 0; i < texts[f].size(); ++i) r[kFields[f].offset + 2 * i] = texts[f][i];
  return r;
}

// The count is written as given, not taken from the records, so a test can make a header that
// disagrees with what follows its 12 bytes.
std::string FileBytes(int32_t count, int32_t current, const std::vector<std::string>& records) {
  std::string b = "PUVK" + Le32(static_cast<uint32_t>(count)) + Le32(static_cast<uint32_t>(current));
  for (const std::string& r : records) b += r;
  return b;
}

std::string Path() { return kvos::ToUtf8(appUserInfoPath()); }

struct Profiles : ::testing::Test {
  void SetUp() override {
    gxCfgClose(0);
    gxCfgOpen(u"FrameUserInfoTest");
    char path[1024];
    // Values stored by an earlier test would break the checks that expect "(none)", so the file is
    // deleted and the settings are then closed and opened afresh.
    if (gxCfgFilePath(path, sizeof path)) std::remove(path);
    gxCfgClose(0);
    gxCfgOpen(u"FrameUserInfoTest");
    std::remove(Path().c_str());
    // Some tests write the records file themselves before any dialog has run, so its folder has to
    // exist by now.
    kvos::MakeFolders(Path().substr(0, Path().rfind('/')));
    gxScriptClear();
    gxTraceCapture(true);
  }
  void TearDown() override {
    gxTraceCapture(false);
    gxScriptClear();
    gxCfgClose(0);
  }
  static bool Traced(const std::string& part) {
    for (const std::string& l : gxTraceLines())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The fallback "(none)" lets a test tell a key that was never written from one holding an empty
  // text.
  static std::u16string Setting(const char16_t* key) {
    char16_t buf[128];
    gxGetCfgString(u"UserInfo", key, u"(none)", buf, 128);
    return buf;
  }
};

TEST(UserInfoRecords, EveryFieldAtItsPlaceInTheFile) {
  APPUSERINFOS* r = appUserInfoDefault();
  ASSERT_NE(r, nullptr);
  std::vector<std::string> texts;
  for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f) {
    texts.push_back("F" + std::to_string(f));
    appUserInfoSetField(&r->records[0], f, kvos::ToUtf16(texts.back()));
  }
  EXPECT_EQ(appUserInfoBytes(r), FileBytes(1, 0, {RecordBytes(texts)}));
  // A text longer than its field is cut to the field (the web address
  // holds 40 characters).
  appUserInfoSetField(&r->records[0], 3, std::u16string(50, u'w'));
  // The field has 41 characters with its terminator, which leaves 40 of the 50.
  EXPECT_EQ(appUserInfoFieldText(&r->records[0], 3), std::u16string(40, u'w'));
  appUserInfoFree(r);
}

TEST(UserInfoRecords, TheDefaultProfile) {
  APPUSERINFOS* r = appUserInfoDefault();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 1);
  EXPECT_EQ(r->current, 0);
  const std::vector<std::string> want = {"Company", "Contact Name", "Title",   "",        "Address 1",
                                         "Address 2", "City",       "State",   "Zip",     "Country",
                                         "Phone 1",  "Phone 2",     "Fax",     "Email"};
  // Field 3 has a default text too, but its wording is not fixed here: its empty entry in the list
  // only keeps the indexes in step, and the check below asks that it is not empty.
  for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f)
    if (f != 3) {
      EXPECT_EQ(kvos::ToUtf8(appUserInfoFieldText(&r->records[0], f)), want[f]) << f;
    }
  EXPECT_FALSE(appUserInfoFieldText(&r->records[0], 3).empty());
  appUserInfoFree(r);
}

TEST(UserInfoRecords, DamagedFilesReadAsFarAsTheyHold) {
  const std::string a = RecordBytes({"Acme", "Ann"}), b = RecordBytes({"Bolt", "Bob"});
  // 81 characters take bytes 0 to 161, the whole of field 0, so the next field begins where a
  // terminator should have been.
  std::string unterminated = RecordBytes({std::string(81, 'x')});
  // A wrong current index is mended to 0, and a surplus record is ignored, but fewer records than
  // counted refuse the whole file. The huge count times 1,348 is far beyond 32 bits, so a size
  // check done in 32 bits would wrap.
  const struct {
    const char* what;
    std::string bytes;
    int32_t count, current;  // count -1: refused
  } cases[] = {
      {"two records", FileBytes(2, 1, {a, b}), 2, 1},
      {"one record more than counted", FileBytes(1, 0, {a, b}), 1, 0},
      {"a current index past the records", FileBytes(2, 7, {a, b}), 2, 0},
      {"a negative current index", FileBytes(2, -3, {a, b}), 2, 0},
      {"a record missing", FileBytes(2, 0, {a}), -1, 0},
      {"half a record", FileBytes(1, 0, {a.substr(0, 100)}), -1, 0},
      {"no records", FileBytes(0, 0, {}), -1, 0},
      {"a negative count", FileBytes(-1, 0, {a}), -1, 0},
      {"a huge count", FileBytes(0x7FFFFFFF, 0, {a}), -1, 0},
      {"another magic", "PUVL" + FileBytes(1, 0, {a}).substr(4), -1, 0},
      {"the header cut", FileBytes(1, 0, {}).substr(0, 10), -1, 0},
      {"empty", "", -1, 0},
      {"a field without its terminator", FileBytes(1, 0, {unterminated}), 1, 0},
  };
  for (const auto& c : cases) {
    APPUSERINFOS* r = appUserInfoParse(c.bytes);
    if (c.count < 0) {
      EXPECT_EQ(r, nullptr) << c.what;
      // Reached with null when the check holds; after a failed check it releases the records that
      // were wrongly accepted.
      appUserInfoFree(r);
      continue;
    }
    ASSERT_NE(r, nullptr) << c.what;
    EXPECT_EQ(r->count, c.count) << c.what;
    EXPECT_EQ(r->current, c.current) << c.what;
    for (int32_t i = 0; i < r->count; ++i)
      for (int32_t f = 0; f < APP_USERINFO_FIELDS; ++f)
        EXPECT_LT(appUserInfoFieldText(&r->records[i], f).size(), size_t(kFields[f].chars)) << c.what;
    appUserInfoFree(r);
  }
}

TEST_F(Profiles, CancelWritesTheRecordsBackUnchanged) {
  const std::string three =
      FileBytes(3, 1, {RecordBytes({"A", "Ann"}), RecordBytes({"B", "Bob"}), RecordBytes({"C", "Cy"})});
  kvtest::WriteFile(Path(), three);
  gxScriptAdd("dialog 1188: cancel");
  appUserInfoDialog(HWND());
  EXPECT_EQ(kvtest::ReadFile(Path()), three);
  // Cancel must leave the settings alone as well as the file.
  EXPECT_EQ(Setting(u"Name"), u"(none)");
}

TEST_F(Profiles, ANewProfileBecomesCurrentAndGoesToTheSettingsOnOk) {
  // No file yet: the default profile, then a second one added.
  gxScriptAdd("dialog 1188: press 11; ok");
  // The item numbers of the edit dialog are the record's field numbers: 0 the company, 1 the
  // contact name, 3 the web address, given 50 characters to see it cut.
  const std::string edit = "dialog 1189: text 0 Harbour Ltd; text 1 Ada Byron; text 3 " + std::string(50, 'w') + "; ok";
  gxScriptAdd(edit.c_str());
  appUserInfoDialog(HWND());
  // The trace counts profiles from 1, while the stored index counts from 0, so "current 2" is
  // index 1 below.
  EXPECT_TRUE(Traced("frame: user profiles: 2 profile(s), current 2"));
  APPUSERINFOS* r = appUserInfoRead();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 2);
  EXPECT_EQ(r->current, 1);
  EXPECT_EQ(appUserInfoFieldText(&r->records[0], 1), u"Contact Name");
  EXPECT_EQ(appUserInfoFieldText(&r->records[1], 0), u"Harbour Ltd");
  EXPECT_EQ(appUserInfoFieldText(&r->records[1], 3), std::u16string(40, u'w'));
  appUserInfoFree(r);
  EXPECT_EQ(Setting(u"Name"), u"Ada Byron");
  EXPECT_EQ(Setting(u"Company"), u"Harbour Ltd");
}

TEST_F(Profiles, EditAndDeleteKeepTheirChangesEvenWhenCancelled) {
  kvtest::WriteFile(Path(), FileBytes(3, 0, {RecordBytes({"A", "Ann"}), RecordBytes({"B", "Bob"}),
                                             RecordBytes({"C", "Cy"})}));
  // The second profile edited, then the last one deleted: the current
  // index moves to the new last record.
  gxScriptAdd("dialog 1188: set 10 1; press 12; set 10 2; press 13; cancel");
  gxScriptAdd("dialog 1189: text 1 Bea; ok");
  appUserInfoDialog(HWND());
  APPUSERINFOS* r = appUserInfoRead();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 2);
  // Row 2 was selected when it was deleted; with two records left the highest index is 1.
  EXPECT_EQ(r->current, 1);
  EXPECT_EQ(appUserInfoFieldText(&r->records[1], 1), u"Bea");
  EXPECT_EQ(appUserInfoFieldText(&r->records[1], 0), u"B");
  appUserInfoFree(r);
  // The file took the edit and the deletion at once, but the settings are written only on OK.
  EXPECT_EQ(Setting(u"Name"), u"(none)");
}

TEST_F(Profiles, TheLastProfileCannotBeDeleted) {
  // Answers the message that refuses the deletion, whatever its number.
  gxScriptAdd("box * -> 1");
  gxScriptAdd("dialog 1188: press 13; ok");
  appUserInfoDialog(HWND());
  EXPECT_TRUE(Traced("You must have at least one valid user profile."));
  APPUSERINFOS* r = appUserInfoRead();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 1);
  appUserInfoFree(r);
  // OK after the refusal still hands the remaining default profile to the settings.
  EXPECT_EQ(Setting(u"Company"), u"Company");
}

TEST_F(Profiles, ADamagedFileGivesTheDefaultProfile) {
  // Five bytes: the right magic, but a header cut short of its 12 bytes.
  kvtest::WriteFile(Path(), "PUVK\x02");
  gxScriptAdd("dialog 1188: ok");
  appUserInfoDialog(HWND());
  EXPECT_EQ(Setting(u"Name"), u"Contact Name");
  APPUSERINFOS* r = appUserInfoRead();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 1);
  appUserInfoFree(r);
}

// The profile list as the dialog shows it: its columns with the widths the
// window library lays out, its 12-point font, and every row's cells under
// the heading of the field they come from.
struct ShownList {
  std::vector<std::string> headings;
  std::vector<int32_t> widths;
  GXFONTSPEC font{};
  bool hasFont = false;
  std::vector<std::string> rows;
  // Stays -1 if the hook never ran, which no row index can match.
  int64_t selected = -1;
};

void ReadShownList(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void* user) {
  // The hook sees other dialogs too, and the list is item 10, so at least 11 items are needed
  // before it is read.
  if (dialog != APP_USERINFO_DIALOG || count <= 10) return;
  auto* out = static_cast<ShownList*>(user);
  const GXGENDIALOGSTR& list = items[10];
  const char16_t* const* headings = nullptr;
  const int32_t* widths = nullptr;
  const int32_t n = gxListViewGetColumns(&list, &headings, &widths);
  for (int32_t c = 0; c < n; ++c) {
    out->headings.push_back(kvos::ToUtf8(headings[c]));
    out->widths.push_back(widths[c]);
  }
  out->hasFont = gxGetFontSpec(gxDlgGetItemFont(&list), &out->font);
  for (int32_t r = 0; r < list.entryCount; ++r) out->rows.push_back(kvos::ToUtf8(list.entries[r]));
  out->selected = list.value;
}

// Splits at tabs and keeps empty cells, so columns stay aligned: "a", tab, tab, "b" gives three
// cells, the middle one empty. The text after the last tab is added separately, and an empty row
// gives one empty cell.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> out;
  size_t at = 0;
  for (size_t tab; (tab = row.find('\t', at)) != std::string::npos; at = tab + 1) out.push_back(row.substr(at, tab - at));
  out.push_back(row.substr(at));
  return out;
}

TEST_F(Profiles, TheListShowsItsColumnsInItsFont) {
  // Every field of each profile holds its own text: field letter and
  // profile number.
  const char* letters = "abcdefghijklmn";
  std::vector<std::string> records;
  for (int p = 1; p <= 2; ++p) {
    std::vector<std::string> fields;
    // Field 4 of profile 2 holds "e2", so a cell taken from the wrong field or the wrong profile
    // shows at once.
    for (int f = 0; f < APP_USERINFO_FIELDS; ++f) fields.push_back(std::string(1, letters[f]) + std::to_string(p));
    records.push_back(RecordBytes(fields));
  }
  kvtest::WriteFile(Path(), FileBytes(2, 1, records));
  ShownList shown;
  gxTestSetDialogShownHook(ReadShownList, &shown);
  gxScriptAdd("dialog 1188: cancel");
  appUserInfoDialog(HWND());
  // The hook holds a pointer to a local variable, so it must be removed before the test returns.
  gxTestSetDialogShownHook(nullptr, nullptr);

  const std::vector<std::string> headings = {"#", "Name", "Company", "Address1", "Address2",
                                             "City", "State", "Zip", "Country"};
  EXPECT_EQ(shown.headings, headings);
  EXPECT_EQ(shown.widths, (std::vector<int32_t>{-4, -25, -25, -25, -25, 60, 160, 100, 100}));
  EXPECT_TRUE(Traced("dialog 1188: item 10 columns \"#\" -4 \"Name\" -25"));
  ASSERT_TRUE(shown.hasFont);
  // 12 * 96 / 72 is 16 pixels.
  EXPECT_EQ(shown.font.height, 12 * 96 / 72) << "12 points on a 96-pixels-per-inch screen";
  EXPECT_EQ(shown.font.style, 0x4000);
  // The field under each heading (by the record layout's field order).
  const std::map<std::string, int> field = {{"Name", 1},     {"Company", 0}, {"Address1", 4},
                                            {"Address2", 5}, {"City", 6},    {"State", 7},
                                            {"Zip", 8},      {"Country", 9}};
  ASSERT_EQ(shown.rows.size(), 2u);
  for (int p = 1; p <= 2; ++p) {
    const std::vector<std::string> cells = Cells(shown.rows[p - 1]);
    ASSERT_EQ(cells.size(), headings.size()) << shown.rows[p - 1];
    EXPECT_EQ(cells[0], std::to_string(p));
    // Starts at 1 because "#" is a row number with no field behind it; looking it up in the map
    // would throw.
    for (size_t c = 1; c < headings.size(); ++c)
      EXPECT_EQ(cells[c], std::string(1, letters[field.at(headings[c])]) + std::to_string(p)) << headings[c];
  }
  EXPECT_EQ(shown.selected, 1) << "the current profile";
}

}  // namespace
