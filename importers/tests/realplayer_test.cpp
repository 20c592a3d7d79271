// The RealPlayer importer: library tables written by python3-dbf
// (rplibrary.py) read through the table layer, the library tree, its
// playlists and the disc matcher; python3-dbfread cross-reads what the
// table layer reads.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fakenotify.h"
#include "kvos/utf.h"
#include "realplayer.h"

namespace {

using namespace realplayer;

std::string U8(const std::u16string& s) { return kvos::ToUtf8(s); }
std::u16string U16(const std::string& s) { return kvos::ToUtf16(s); }

// Each test gets a temporary data folder of its own and starts without tables. A test first writes
// tables with Py, then calls App(), because the application is made on first use and is expected
// to find a library at that moment. The tree is owned here, while the data its items carry is
// handed back to the application.
class RealPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X characters, so this has to be a writable
    // array and not a pointer to a literal.
    char dir[] = "/tmp/rplibXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    data_ = dir;
    db_ = data_ + "/Real/RealPlayer/db";
    // Set before an application is made: db_ lies under this folder, and a test below expects the
    // application's Folder() to be exactly db_. The folder db_ itself is not created here.
    setenv("XDG_DATA_HOME", data_.c_str(), 1);
    tree_ = gxInitHList(0);
  }
  // The order matters: the application frees what the tree items hold while the items still exist,
  // then it is released, and the list goes last. A test that worked on tables alone has no
  // application, and its tree was not filled.
  void TearDown() override {
    if (application_) {
      application_->FreeTree(tree_);
      application_->Release();
    }
    gxFreeHList(tree_);
    ASSERT_EQ(std::system(("rm -rf '" + data_ + "'").c_str()), 0);
  }
  // Runs python code with the helpers of rplibrary.py; F is the library
  // folder. What it prints is the result.
  std::string Py(const std::string& code) {
    // The code goes through a script file, so its quotes and line breaks need no shell escaping.
    // Script and output are overwritten by each call, and what an earlier call printed lives on
    // only in the string it returned.
    const std::string script = data_ + "/make.py";
    // The stream is a temporary that closes at the end of this statement, which puts the whole
    // script on disk before python3 starts.
    std::ofstream(script) << "import sys\nsys.path.insert(0, '" KV_SOURCE_DIR "/importers/tests')\n"
                          << "from rplibrary import *\nF = '" << db_ << "'\n"
                          << code << "\n";
    const std::string out = data_ + "/out.txt";
    // The encoding is fixed so that printed characters beyond ASCII do not depend on the machine's
    // locale. A failing script is reported with its code, but the call still returns whatever was
    // printed, so callers that rely on the result check it themselves.
    EXPECT_EQ(std::system(("PYTHONIOENCODING=utf-8 /usr/bin/python3 '" + script + "' > '" + out + "'").c_str()), 0) << code;
    std::ifstream in(out);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Makes the application on the first call and returns the same one afterwards, so lists it has
  // loaded persist across calls within a test. The first call needs a tracks table in place, or
  // the check for availability fails.
  IApplication* App() {
    if (!application_) {
      application_ = new IApplication(&notify_);
      EXPECT_TRUE(application_->IsAvailable());
    }
    return application_;
  }
  // The children of an item (the top items for null) as "text" lines.
  std::vector<std::string> Children(GXHLISTITEM* item) {
    std::vector<std::string> out;
    for (GXHLISTITEM* i = item ? item->firstChild : gxGetHListRoot(tree_); i; i = i->nextSibling)
      out.push_back(U8(i->text));
    return out;
  }
  // Compares the text exactly, so "Abba" and "abba" are told apart, and gives the first match or
  // null. A null item means the top level, so in a nested call a failed inner lookup makes the
  // outer one search the top items.
  GXHLISTITEM* Child(GXHLISTITEM* item, const std::string& text) {
    for (GXHLISTITEM* i = item ? item->firstChild : gxGetHListRoot(tree_); i; i = i->nextSibling)
      if (U8(i->text) == text) return i;
    return nullptr;
  }
  // The tracks of a tree item's playlist: "title|artist|album|type|time|file".
  std::vector<std::string> Tracks(GXHLISTITEM* item, std::string* title = nullptr) {
    // An empty result can mean no item, no playlist or a playlist without tracks. The title is
    // written only once a playlist was obtained, so a caller's string stays as it was in the first
    // two cases.
    std::vector<std::string> out;
    IBcdMM5Playlist* p = nullptr;
    if (!item || !App()->GetPlaylist(item->data, &p, true, -1) || !p) return out;
    // One buffer serves the title and every field; each value is copied into a string before the
    // next GetField overwrites it.
    char16_t text[256];
    if (title) *title = p->GetField(MM5_FIELD_TITLE, text, 256) ? U8(text) : "(none)";
    int32_t n = 0;
    p->GetCount(&n);
    for (int32_t i = 0; i < n; ++i) {
      IBcdMM5MediaItem* m = nullptr;
      if (!p->GetItem(i, &m)) continue;
      std::string row;
      bool first = true;
      for (const char16_t* f : {MM5_FIELD_TITLE, MM5_FIELD_ARTIST, MM5_FIELD_ALBUM, MM5_FIELD_TYPE, MM5_FIELD_PLAYTIME,
                                MM5_FIELD_FILENAME}) {
        // A field the item does not give shows as "-", which keeps it apart from a field that is
        // there but empty.
        row += (first ? "" : "|") + (m->GetField(f, text, 256) ? U8(text) : std::string("-"));
        first = false;
      }
      out.push_back(row);
      // GetItem and GetPlaylist hand out references that the caller gives back, here one per item
      // and one for the playlist at the end.
      m->Release();
    }
    p->Release();
    return out;
  }
  std::string data_, db_;
  FakeNotify notify_;
  GXHLIST* tree_ = nullptr;
  IApplication* application_ = nullptr;
};

// ---------------------------------------------------------------------------
// The table layer.

TEST_F(RealPlayerTest, ColumnsReadAsTextAndNumberByType) {
  // The two byte strings given to patch are both eight long, the width of TXT, so the rows after
  // it keep their offsets. The patched value has blanks in front of the digits, which a trimmed
  // read must keep and a number read must skip.
  Py("import datetime\n"
     "make(F, 'odd.dbf', 'TXT C(8); NUM N(6,0); FLT F(8,2); DAY D; OK L', dbf_type='vfp', rows=["
     "('  42abc', 7, 1.5, datetime.date(2009, 1, 2), True),"
     "('', 0, 0, None, False),"
     "('-17x', -12, -3.25, None, False)])\n"
     "patch(F + '/odd.dbf', b'42abc   ', b'  42abc ')");
  RpTable t;
  ASSERT_TRUE(t.Open(U16(db_ + "/odd.dbf")));
  // Column names are found whatever their case: the table calls this one TXT. The column pointers
  // are fetched once and then read whichever row is current.
  const RpColumn* txt = t.FindColumn(u"txt");
  const RpColumn* num = t.FindColumn(u"NUM");
  const RpColumn* flt = t.FindColumn(u"FLT");
  const RpColumn* day = t.FindColumn(u"DAY");
  const RpColumn* ok = t.FindColumn(u"OK");
  ASSERT_TRUE(txt && num && flt && day && ok);
  EXPECT_EQ(t.FindColumn(u"MISSING"), nullptr);
  EXPECT_EQ(flt->type, 'N');  // float columns count as numeric
  // The flags text and number are what ReadText and ReadNumber should return. Trimming takes
  // blanks from the end only. A number is read from the leading digits and cut toward zero: "
  // 42abc" gives 42, "-3.25" gives -3, and a field of blanks gives 0 and still succeeds. A date
  // reads as empty text but gives no number; a logical column gives neither.
  struct Case {
    const RpColumn* column;
    int row;
    bool text;
    const char* trimmed;
    const char* stored;
    bool number;
    int32_t value;
  } const cases[] = {
      {txt, 0, true, "  42abc", "  42abc ", true, 42},
      {txt, 1, true, "", "        ", true, 0},
      {txt, 2, true, "-17x", "-17x    ", true, -17},
      {num, 0, true, "     7", "     7", true, 7},
      {num, 2, true, "   -12", "   -12", true, -12},
      {flt, 0, true, "    1.50", "    1.50", true, 1},
      {flt, 2, true, "   -3.25", "   -3.25", true, -3},
      {day, 0, true, "", "", false, 0},
      {ok, 0, false, "", "", false, 0},
  };
  for (const Case& c : cases) {
    // Every case starts over from the first row and steps forward, so the cases do not depend on
    // their order in the table.
    ASSERT_TRUE(t.First());
    for (int r = 0; r < c.row; ++r) ASSERT_TRUE(t.Next());
    std::u16string text;
    EXPECT_EQ(c.column->ReadText(&text, false), c.text) << U8(c.column->name) << " row " << c.row;
    if (c.text) {
      EXPECT_EQ(U8(text), c.trimmed) << U8(c.column->name) << " row " << c.row;
      c.column->ReadText(&text, true);
      EXPECT_EQ(U8(text), c.stored) << U8(c.column->name) << " row " << c.row;
    }
    // No case expects -99, so a read that reports success without storing a value is noticed.
    int32_t value = -99;
    EXPECT_EQ(c.column->ReadNumber(&value), c.number) << U8(c.column->name) << " row " << c.row;
    if (c.number) {
      EXPECT_EQ(value, c.value) << U8(c.column->name) << " row " << c.row;
    }
  }
  // Three rows were written, so two steps reach the last one and the third must fail.
  ASSERT_TRUE(t.First());
  ASSERT_TRUE(t.Next());
  ASSERT_TRUE(t.Next());
  EXPECT_FALSE(t.Next());
}

TEST_F(RealPlayerTest, EveryRowAndColumnReadsAsDbfreadReadsIt) {
  Py("make(F, 'tracks.dbf', TRACKS, ["
     "('T00001', 'Caf\\xe9 Band', 'N\\xfcmmer', 'Ol\\xe9', 'Latin', 185000, '/m/1.mp3'),"
     "('T00002', '', '', 'Gap', '', 0, ''),"
     "('T00003', 'Tab\\tIn', 'A', 'Deleted', 'X', 1, '/m/3.mp3'),"
     "('T00004', 'Last', 'B', 'End', 'Y', 999999999, '/m/4.mp3')], deleted=[2])");
  // dbfread's bytes of every row, with the deleted ones marked.
  const std::string dump = Py(
      "for deleted, row in raw(F + '/tracks.dbf'):\n"
      "    print(('*' if deleted else ' ') + '|'.join(v.decode('latin-1') for v in row.values()))");
  std::vector<std::string> expected;
  std::istringstream lines(dump);
  // The first character is the mark the script printed, so it exists even for a row of empty
  // values. Of the four rows the one at index 2 is deleted, which leaves the three checked below.
  for (std::string l; std::getline(lines, l);)
    if (l[0] != '*') expected.push_back(l.substr(1));
  // Stops here if the dump was cut short or its marks were missing, since comparing two empty
  // lists would pass without proving anything.
  ASSERT_EQ(expected.size(), 3u);
  RpTable t;
  ASSERT_TRUE(t.Open(U16(db_ + "/tracks.dbf")));
  std::vector<std::string> read;
  for (bool row = t.First(); row; row = t.Next()) {
    std::string line;
    // The names have to stand in the table's own column order, because the dump joins each row's
    // values in that order. Blanks are kept when reading, so the text after ID is not empty and
    // the separator is placed correctly even before empty fields.
    for (const char16_t* name : {u"ID", u"ARTIST", u"ALBUMTITLE", u"TITLE", u"GENRE", u"LENGTH", u"FILENAME"}) {
      // Each stored byte widens to the character of the same value, as
      // dbfread's Latin-1 reading gives it.
      std::u16string text;
      EXPECT_TRUE(t.FindColumn(name)->ReadText(&text, true));
      line += (line.empty() ? "" : "|") + U8(text);
    }
    read.push_back(line);
  }
  EXPECT_EQ(read, expected);
}

TEST_F(RealPlayerTest, KeyedIterationFollowsTheTagAndStopsAtAnotherKey) {
  // Record order is not key order; deleted rows sit where seeks land.
  Py("make(F, 'playtrax.dbf', PLAYTRAX, ["
     "('P00002', 'T1', 1), ('P00001', 'T2', 2), ('P00002', 'T3', 3), ('P00001', 'T4', 4),"
     "('P00003', 'T5', 5), ('P00003', 'T6', 6), ('P00004', 'T7', 7), ('P00005', 'T8', 8),"
     "('P1    ', 'T9', 9)], deleted=[2, 4, 6])\n"
     "make(F, 'narrow.dbf', 'GROUP C(4); NAME C(8)', [('', 'empty')])\n"
     "make(F, 'wide.dbf', 'GROUP C(6); NAME C(8)', [('', 'blank'), ('1', 'auto')])");
  // Runs one complete keyed iteration on a freshly opened table. The result of SelectTag is
  // ignored and the key column may be null, so a bad tag or column shows as an empty list, while a
  // table that does not open gives a marker of its own.
  auto keyed = [&](const std::string& table, const char16_t* tag, const char16_t* keyColumn, const char16_t* value,
                   const std::u16string& key) {
    RpTable t;
    std::vector<std::string> out;
    if (!t.Open(U16(db_ + "/" + table))) return std::vector<std::string>{"(not opened)"};
    if (tag) t.SelectTag(tag);
    t.SetKeyColumn(t.FindColumn(keyColumn));
    std::u16string text;
    while (t.NextWithKey(key)) {
      t.FindColumn(value)->ReadText(&text, false);
      out.push_back(U8(text));
    }
    return out;
  };
  using V = std::vector<std::string>;
  // The deleted indexes count from zero: 2, 4 and 6 are T3, T5 and T7. The two small tables test
  // key length: GROUP in narrow.dbf stores four blanks, so a key of six blanks does not equal it,
  // while wide.dbf stores six and matches.
  struct Case {
    const char* table;
    const char16_t* tag;
    const char16_t* keyColumn;
    const char16_t* value;
    std::u16string key;
    V expected;
  } const cases[] = {
      {"playtrax.dbf", u"LIST_TAG", u"PLAYID", u"TRACKID", u"P00001", V{"T2", "T4"}},
      {"playtrax.dbf", u"list_tag", u"PLAYID", u"TRACKID", u"P00002", V{"T1"}},  // T3 deleted
      // The seek compares the stored bytes.
      {"playtrax.dbf", u"LIST_TAG", u"PLAYID", u"TRACKID", u"p00002", V{}},
      {"playtrax.dbf", u"LIST_TAG", u"PLAYID", u"TRACKID", u"P00003", V{"T6"}},  // the seek lands on T5, deleted
      {"playtrax.dbf", u"LIST_TAG", u"PLAYID", u"TRACKID", u"P00004", V{}},      // T7 deleted, T8 another key
      {"playtrax.dbf", u"LIST_TAG", u"PLAYID", u"TRACKID", u"P00009", V{}},
      // A key taken without its trailing blanks finds no padded value.
      {"playtrax.dbf", u"LIST_TAG", u"PLAYID", u"TRACKID", u"P1", V{}},
      {"playtrax.dbf", u"LIST_TAG", u"PLAYID", u"TRACKID", u"P1    ", V{"T9"}},
      {"playtrax.dbf", nullptr, u"PLAYID", u"TRACKID", u"P00001", V{}},     // no tag selected
      {"playtrax.dbf", u"NO_TAG", u"PLAYID", u"TRACKID", u"P00001", V{}},   // unknown tag
      {"playtrax.dbf", u"LIST_TAG", u"NOCOLUMN", u"TRACKID", u"P00001", V{}},
      {"wide.dbf", u"GROUP_TAG", u"GROUP", u"NAME", u"      ", V{"blank"}},
      {"wide.dbf", u"GROUP_TAG", u"GROUP", u"NAME", u"1     ", V{"auto"}},
      {"narrow.dbf", u"GROUP_TAG", u"GROUP", u"NAME", u"      ", V{}},
      {"missing.dbf", u"GROUP_TAG", u"GROUP", u"NAME", u"      ", V{"(not opened)"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyed(c.table, c.tag, c.keyColumn, c.value, c.key), c.expected) << c.table << " " << U8(c.key);
  RpTable t;
  ASSERT_TRUE(t.Open(U16(db_ + "/playtrax.dbf")));
  EXPECT_FALSE(t.SelectTag(u"NO_TAG"));
  EXPECT_FALSE(t.OpenIndex(U16(db_ + "/tracks2.cdx")));  // not there
}

// Each operation of the table layer against tables python3-dbf writes; what
// each should give is worked out by python3-dbfread from the same files
// (the stored bytes, the deleted marks, the tag's order as the stored key
// bytes with rows of equal keys in record order).
TEST_F(RealPlayerTest, EachTableOperationAgainstTheFile) {
  // The expected values are worked out by a second route. Python's sort is stable, so equal keys
  // keep record order. T5 and T6 are deleted, so record order gives T1,T2,T3,T4,T7,T8 and tag
  // order T2,T4,T8,T1,T3,T7. Key P00003 passes over T6 and gives T7; key P00000 lands on the
  // deleted T5, meets P00001 next and gives nothing.
  const std::string facts = Py(
      "make(F, 'playtrax.dbf', PLAYTRAX, [('P00002', 'T1', 3), ('P00001', 'T2', 2), ('P00002', 'T3', 1),"
      "('P00001', 'T4', 4), ('P00000', 'T5', 5), ('P00003', 'T6', 6), ('P00003', 'T7', 7), ('P00001', 'T8', 8)],"
      " deleted=[4, 5])\n"
      "make(F, 'tail.dbf', PLAYTRAX, [('P1', 'A', 1), ('P1', 'B', 2), ('P1', 'C', 3), ('P1', 'D', 4)],"
      " deleted=[0, 2, 3])\n"
      "make(F, 'empty.dbf', PLAYTRAX, [])\n"
      "make(F, 'tracks.dbf', TRACKS, [('T00001', 'A', 'B', 'C', 'D', 1000, '/m/1.mp3')])\n"
      "open(F + '/tracks2.cdx', 'wb').close()\n"
      "def text(v): return v.decode('latin-1')\n"
      "def ids(rows): return ','.join(text(r['TRACKID']).rstrip() for d, r in rows if not d)\n"
      "rows = raw(F + '/playtrax.dbf')\n"
      "tag = sorted(rows, key=lambda x: x[1]['PLAYID'])\n"
      "def keyed(k):\n"
      "    at = [n for n, (d, r) in enumerate(tag) if text(r['PLAYID']).startswith(k)]\n"
      "    out = []\n"
      "    for d, r in (tag[at[0]:] if at else []):\n"
      "        if d: continue\n"
      "        if text(r['PLAYID']).lower() != k.lower(): break\n"
      "        out.append(text(r['TRACKID']).rstrip())\n"
      "    return ','.join(out)\n"
      "print('fields=' + ','.join(f.name + ':' + f.type for f in dbfread.DBF(F + '/playtrax.dbf').fields))\n"
      "print('record=' + ids(rows))\n"
      "print('tag=' + ids(tag))\n"
      "print('tail=' + ids(raw(F + '/tail.dbf')))\n"
      "for k in ['P00001', 'P00002', 'P00003', 'P00000', 'p00001', 'P9']: print('key ' + k + '=' + keyed(k))\n"
      "first = [r for d, r in rows if not d][0]\n"
      "print('order=' + text(first['ORDER']))\n"
      "print('trackid=' + text(first['TRACKID']))\n");
  std::map<std::string, std::string> fact;
  std::istringstream lines(facts);
  // Each line splits at its first equals sign and the value keeps its blanks, which the ORDER
  // comparison needs because numbers are stored padded in front.
  for (std::string l; std::getline(lines, l);) fact[l.substr(0, l.find('='))] = l.substr(l.find('=') + 1);
  // Looking up a missing name in the map would insert an empty string, and several rows below
  // would then compare against nothing. This stops the test with the script's output instead.
  ASSERT_EQ(fact.count("fields"), 1u) << facts;

  const std::u16string playtrax = U16(db_ + "/playtrax.dbf");
  auto yes = [](bool b) { return std::string(b ? "true" : "false"); };
  // The rows from the current one on, by TRACKID.
  auto rest = [](RpTable& t, bool current) {
    // The caller passes the result of First, so the table already stands on its first live row
    // when the loop begins; false gives an empty string at once.
    std::string out;
    std::u16string v;
    for (bool row = current; row; row = t.Next()) {
      t.FindColumn(u"TRACKID")->ReadText(&v, false);
      out += (out.empty() ? "" : ",") + U8(v);
    }
    return out;
  };
  // Continues whatever keyed iteration the table is in. The caller sets the key column beforehand,
  // since that is what makes the next call seek.
  auto keyed = [](RpTable& t, const std::u16string& key) {
    std::string out;
    std::u16string v;
    while (t.NextWithKey(key)) {
      t.FindColumn(u"TRACKID")->ReadText(&v, false);
      out += (out.empty() ? "" : ",") + U8(v);
    }
    return out;
  };
  // Opens the table anew for each use, so no position or key carries over between operations. A
  // null tag leaves it in record order.
  auto tagged = [&](const char16_t* tag) {
    auto t = std::make_unique<RpTable>();
    t->Open(playtrax);
    if (tag) t->SelectTag(tag);
    return t;
  };
  // The expected strings are computed while the array is built, but the operations run later, one
  // after another. Their order counts at the end: the last row removes the index file and the
  // tracks table, which earlier rows and the application need.
  struct Row {
    const char* operation;
    std::function<std::string()> run;
    std::string expected;
  };
  // ORDER is padded in front, so cutting trailing blanks normally changes nothing; a value of
  // nothing but blanks would become empty, because npos plus one wraps to 0.
  const std::string trimmedOrder = fact["order"].substr(0, fact["order"].find_last_not_of(' ') + 1);
  const Row rows[] = {
      {"Open: the column directory", [&] {
         RpTable t;
         const std::string opened = yes(t.Open(playtrax));
         std::string columns;
         for (const char16_t* name : {u"PLAYID", u"TRACKID", u"ORDER"})
           if (const RpColumn* c = t.FindColumn(name))
             columns += (columns.empty() ? "" : ",") + U8(c->name) + ":" + char(c->type);
         return opened + "=" + columns;
       }, "true=" + fact["fields"]},
      {"Open: a missing file, after an open table", [&] {
         // A failed Open does not leave the previous table in use: afterwards the object is closed
         // and has no first row.
         RpTable t;
         t.Open(playtrax);
         const std::string opened = yes(t.Open(U16(db_ + "/missing.dbf")));
         const std::string still = yes(t.IsOpen());
         return opened + " " + still + " " + yes(t.First());
       }, "false false false"},
      {"OpenIndex", [&] {
         // An index needs an open table, so the first call fails although the file exists. The
         // second fails because its file is missing. The last succeeds with a file of zero bytes,
         // so its content is not required.
         RpTable t;
         std::string out = yes(t.OpenIndex(U16(db_ + "/tracks2.cdx")));
         t.Open(playtrax);
         out += " " + yes(t.OpenIndex(U16(db_ + "/none.cdx")));
         return out + " " + yes(t.OpenIndex(U16(db_ + "/tracks2.cdx")));
       }, "false false true"},
      {"SelectTag", [&] {
         RpTable t;
         // The four calls fail for want of a table, for a null name and for an unknown name, then
         // succeed with the tag's name in another case.
         std::string out = yes(t.SelectTag(u"LIST_TAG"));
         t.Open(playtrax);
         out += " " + yes(t.SelectTag(nullptr));
         out += " " + yes(t.SelectTag(u"NO_TAG"));
         return out + " " + yes(t.SelectTag(u"list_tag"));
       }, "false false false true"},
      {"Close", [&] {
         RpTable t;
         t.Open(playtrax);
         t.Close();
         std::string out = yes(t.IsOpen());
         out += " " + yes(t.First());
         return out + " " + yes(t.FindColumn(u"TRACKID") != nullptr);
       }, "false false false"},
      {"FindColumn", [&] {
         RpTable t;
         t.Open(playtrax);
         const RpColumn* c = t.FindColumn(u"trackid");
         // The name must match in full: TRACK is the beginning of TRACKID and is not found.
         return (c ? U8(c->name) : "none") + " " + (t.FindColumn(u"TRACK") ? "found" : "none");
       }, "TRACKID none"},
      {"First: record order", [&] { auto t = tagged(nullptr); return rest(*t, t->First()).substr(0, 2); },
       fact["record"].substr(0, 2)},
      {"First: the tag's order, a deleted first row passed", [&] {
         // T5 has the lowest key, P00000, but is deleted, so the first row must be T2. Every
         // TRACKID here has two characters, so the first two of the joined text are the first row.
         auto t = tagged(u"LIST_TAG");
         return rest(*t, t->First()).substr(0, 2);
       }, fact["tag"].substr(0, 2)},
      {"First: an empty table", [&] {
         RpTable t;
         t.Open(U16(db_ + "/empty.dbf"));
         return yes(t.First());
       }, "false"},
      {"Next: record order", [&] { auto t = tagged(nullptr); return rest(*t, t->First()); }, fact["record"]},
      {"Next: the tag's order", [&] { auto t = tagged(u"LIST_TAG"); return rest(*t, t->First()); }, fact["tag"]},
      {"SkipDeleted: deleted rows first and last", [&] {
         // Of the four rows only the second is live, so First has to pass over A, and Next over C
         // and D to the end. Once there, SkipDeleted has no row to settle on and returns false.
         RpTable t;
         t.Open(U16(db_ + "/tail.dbf"));
         const std::string live = rest(t, t.First());
         return live + " " + yes(t.SkipDeleted());
       }, fact["tail"] + " false"},
      {"SetKeyColumn: seeks again", [&] {
         // The first run goes on until no row is left. Setting the same column again drops that
         // position, so the second run seeks afresh and gives the same rows.
         auto t = tagged(u"LIST_TAG");
         t->SetKeyColumn(t->FindColumn(u"PLAYID"));
         const std::string once = keyed(*t, u"P00001");
         t->SetKeyColumn(t->FindColumn(u"PLAYID"));
         return once + " " + keyed(*t, u"P00001");
       }, fact["key P00001"] + " " + fact["key P00001"]},
      {"NextWithKey", [&] {
         std::string out;
         // These keys must stand in the same order as the bracketed parts of the expected text.
         // The brackets show an empty result in its place.
         for (const char16_t* key : {u"P00001", u"P00002", u"P00003", u"P00000", u"p00001", u"P9"}) {
           auto t = tagged(u"LIST_TAG");
           t->SetKeyColumn(t->FindColumn(u"PLAYID"));
           out += "[" + keyed(*t, key) + "]";
         }
         return out;
       }, "[" + fact["key P00001"] + "][" + fact["key P00002"] + "][" + fact["key P00003"] + "][" +
              fact["key P00000"] + "][" + fact["key p00001"] + "][" + fact["key P9"] + "]"},
      {"NextWithKey: no key column, no tag", [&] {
         // A keyed read needs both parts: the first table has a tag but no key column, the second
         // a key column but no tag, and each gives no row.
         auto t = tagged(u"LIST_TAG");
         const std::string none = yes(t->NextWithKey(u"P00001"));
         auto untagged = tagged(nullptr);
         untagged->SetKeyColumn(untagged->FindColumn(u"PLAYID"));
         return none + " " + yes(untagged->NextWithKey(u"P00001"));
       }, "false false"},
      {"ReadText", [&] {
         auto t = tagged(nullptr);
         t->First();
         std::u16string trimmed, kept, id;
         t->FindColumn(u"ORDER")->ReadText(&trimmed, false);
         t->FindColumn(u"ORDER")->ReadText(&kept, true);
         t->FindColumn(u"TRACKID")->ReadText(&id, true);
         return "[" + U8(trimmed) + "][" + U8(kept) + "][" + U8(id) + "]";
       }, "[" + trimmedOrder + "][" + fact["order"] + "][" + fact["trackid"] + "]"},
      {"ReadNumber", [&] {
         auto t = tagged(nullptr);
         t->First();
         // Both start at -1, a value neither read should give. The first record is T1 with ORDER
         // 3; text that does not begin with a digit still counts as read and gives 0, as atol
         // does.
         int32_t order = -1, id = -1;
         const bool a = t->FindColumn(u"ORDER")->ReadNumber(&order), b = t->FindColumn(u"TRACKID")->ReadNumber(&id);
         return yes(a) + " " + std::to_string(order) + " " + yes(b) + " " + std::to_string(id);
       }, "true " + std::to_string(std::atol(fact["order"].c_str())) + " true " +
              std::to_string(std::atol(fact["trackid"].c_str()))},
      {"OpenLibraryTable", [&] {
         // File names match in any case. An unknown tag does not make the opening fail, it leaves
         // the rows in record order. No playlist.dbf was written for this test, so the last call
         // returns false.
         RpTable a, b, c;
         std::string out = yes(App()->OpenLibraryTable(&a, u"playtrax.dbf", u"LIST_TAG"));
         out += " " + rest(a, a.First());
         out += " " + yes(App()->OpenLibraryTable(&b, u"PLAYTRAX.DBF", u"NO_TAG"));
         out += " " + rest(b, b.First());
         return out + " " + yes(App()->OpenLibraryTable(&c, u"playlist.dbf", nullptr));
       }, "true " + fact["tag"] + " true " + fact["record"] + " false"},
      {"OpenTracks", [&] {
         // The index file is optional: with it removed the table still opens and has a first row.
         // Without tracks.dbf the call fails. The files are gone afterwards, so this row has to
         // stay last.
         RpTable a, b;
         std::string out = yes(App()->OpenTracks(&a));
         std::remove((db_ + "/tracks2.cdx").c_str());
         out += " " + yes(App()->OpenTracks(&b));
         out += " " + yes(b.First());
         std::remove((db_ + "/tracks.dbf").c_str());
         RpTable c;
         return out + " " + yes(App()->OpenTracks(&c));
       }, "true true true false"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.run(), row.expected) << row.operation;
}

// ---------------------------------------------------------------------------
// The tree.

// A library whose artists differ in case, one album title by two artists,
// nested groups and a group whose key is padded.
const char* kLibrary =
    "make(F, 'tracks.dbf', TRACKS, ["
    "('T00001', 'Abba', 'Gold', 'Dancing Queen', 'Pop', 231000, '/m/1.mp3'),"
    "('T00002', 'abba', 'Arrival', 'Money', 'Pop', 185000, '/m/2.mp3'),"
    "('T00003', 'Abba', 'Visitors', 'One of Us', 'Pop', 59999, '/m/3.mp3'),"
    "('T00004', 'Queen', 'Gold', 'Bicycle', 'Rock', 181000, '/m/4.mp3'),"
    "('T00005', 'Abba', 'Gold', 'SOS', 'Pop', 200000, '/m/5.mp3'),"
    "('T00006', 'Zed', 'Zzz', 'Gone', 'Rock', 1000, '/m/6.mp3')], deleted=[5])\n"
    "make(F, 'playgrps.dbf', PLAYGRPS, [('Mine', 'G00001', ''), ('Short', 'G2', ''), ('Deep', 'G00003', 'G00001')])\n"
    "make(F, 'playlist.dbf', PLAYLIST, [('Party', 'P00001', ''), ('Top Rated', 'A00001', '1'),"
    "('Inner', 'P00002', 'G00001'), ('Lost', 'P00003', 'G2'), ('Deepest', 'P00004', 'G00003')])\n"
    "make(F, 'playtrax.dbf', PLAYTRAX, [('P00001', 'T00003', 3), ('P00001', 'T00001', 1), ('P00002', 'T00004', 1),"
    "('P00001', 'T00004', 2), ('P00001', 'T00009', 4), ('P00001', 'T00001', 5), ('P00001', 'T00002', 2),"
    "('A00001', 'T00005', 1)])\n";

TEST_F(RealPlayerTest, TheTreeShowsTheLibraryBranchesAndOpensThemOnDemand) {
  Py(kLibrary);
  ASSERT_TRUE(App()->FillTree(tree_));
  ASSERT_EQ(Children(nullptr), std::vector<std::string>{"My Library"});
  GXHLISTITEM* root = gxGetHListRoot(tree_);
  EXPECT_TRUE(root->flags & 1);  // marked: filled at once
  EXPECT_EQ(Children(root), (std::vector<std::string>{"All Music", "Artists", "Albums", "Artist/Albums",
                                                      "Auto Playlists", "My Playlists"}));
  // Only the root is filled.
  for (GXHLISTITEM* i = root->firstChild; i; i = i->nextSibling) EXPECT_EQ(i->firstChild, nullptr);
  // A path is followed from the root, and a parent has to be opened by an earlier case before its
  // children can be found, so the order of the cases matters. Zed and Zzz appear nowhere because
  // their one track is deleted.
  struct Case {
    std::vector<std::string> path;
    bool opened;
    std::vector<std::string> children;
  } const cases[] = {
      // Case twins are two artists; an album title by two artists is one.
      {{"Artists"}, true, {"Abba", "abba", "Queen"}},
      {{"Albums"}, true, {"Arrival", "Gold", "Visitors"}},
      {{"Artist/Albums"}, true, {"Abba", "abba", "Queen"}},
      // Each case twin lists the albums of both, most recently found first.
      {{"Artist/Albums", "Abba"}, true, {"Visitors", "Gold", "Arrival"}},
      {{"Artist/Albums", "abba"}, true, {"Visitors", "Gold", "Arrival"}},
      {{"Auto Playlists"}, true, {"Top Rated"}},
      {{"My Playlists"}, true, {"Mine", "Short", "Party"}},
      {{"My Playlists", "Mine"}, true, {"Deep", "Inner"}},
      {{"My Playlists", "Mine", "Deep"}, true, {"Deepest"}},
      // Its children store "G2" padded to "G2    ", as the group's own
      // key is stored: they are found.
      {{"My Playlists", "Short"}, true, {"Lost"}},
  };
  for (const Case& c : cases) {
    GXHLISTITEM* item = root;
    for (const std::string& name : c.path) {
      GXHLISTITEM* next = Child(item, name);
      ASSERT_NE(next, nullptr) << name;
      // Only the last step of a path is opened, and only if it is still unfilled. The addresses
      // are compared, not the texts, so a name that occurs twice in a path would still count as
      // last only at its end.
      if (!next->firstChild && (next->flags & GX_HLIST_HASCHILDREN) && &name == &c.path.back()) {
        EXPECT_EQ(App()->OpenItem(tree_, next), c.opened) << name;
      }
      item = next;
    }
    EXPECT_EQ(Children(item), c.children) << c.path.back();
  }
  // An item without children cannot be opened, and a folder gives no playlist and leaves the
  // caller's pointer null.
  EXPECT_FALSE(App()->OpenItem(tree_, Child(root, "All Music")));
  IBcdMM5Playlist* none = nullptr;
  EXPECT_FALSE(App()->GetPlaylist(Child(root, "Artists")->data, &none, true, -1));
  EXPECT_EQ(none, nullptr);
}

// Each kind of node: its icon (0 folder, 1 playlist), whether it has
// children, and whether it gives a playlist.
TEST_F(RealPlayerTest, EachKindOfNodeHasItsIconChildrenAndPlaylist) {
  Py(kLibrary);
  ASSERT_TRUE(App()->FillTree(tree_));
  GXHLISTITEM* root = gxGetHListRoot(tree_);
  // Items below a branch exist only once the branch was opened, so everything the paths below name
  // is opened first, outer levels before inner ones.
  for (const char* branch : {"Artists", "Albums", "Artist/Albums", "Auto Playlists", "My Playlists"})
    App()->OpenItem(tree_, Child(root, branch));
  App()->OpenItem(tree_, Child(Child(root, "Artist/Albums"), "Queen"));
  App()->OpenItem(tree_, Child(Child(root, "My Playlists"), "Mine"));
  struct Case {
    std::vector<std::string> path;  // below "My Library"; empty: the root
    int32_t icon;
    bool children, playlist;
  } const cases[] = {
      {{}, MM5_ICON_FOLDER, true, false},
      {{"All Music"}, MM5_ICON_PLAYLIST, false, true},
      {{"Artists"}, MM5_ICON_FOLDER, true, false},
      {{"Albums"}, MM5_ICON_FOLDER, true, false},
      {{"Artist/Albums"}, MM5_ICON_FOLDER, true, false},
      {{"Auto Playlists"}, MM5_ICON_FOLDER, true, false},
      {{"My Playlists"}, MM5_ICON_FOLDER, true, false},
      {{"Artists", "Queen"}, MM5_ICON_PLAYLIST, false, true},
      {{"Albums", "Gold"}, MM5_ICON_PLAYLIST, false, true},
      {{"Artist/Albums", "Queen"}, MM5_ICON_FOLDER, true, false},
      {{"Artist/Albums", "Queen", "Gold"}, MM5_ICON_PLAYLIST, false, true},
      {{"Auto Playlists", "Top Rated"}, MM5_ICON_PLAYLIST, false, true},
      {{"My Playlists", "Mine"}, MM5_ICON_FOLDER, true, false},
      {{"My Playlists", "Party"}, MM5_ICON_PLAYLIST, false, true},
  };
  for (const Case& c : cases) {
    GXHLISTITEM* item = root;
    for (const std::string& name : c.path) item = Child(item, name);
    const std::string what = c.path.empty() ? "My Library" : c.path.back();
    ASSERT_NE(item, nullptr) << what;
    EXPECT_EQ(item->icon, c.icon) << what;
    EXPECT_EQ((item->flags & GX_HLIST_HASCHILDREN) != 0, c.children) << what;
    IBcdMM5Playlist* p = nullptr;
    // The return value and the pointer have to agree: a playlist exactly where the call says so,
    // otherwise a null pointer.
    EXPECT_EQ(App()->GetPlaylist(item->data, &p, true, -1), c.playlist) << what;
    EXPECT_EQ(p != nullptr, c.playlist) << what;
    if (p) p->Release();
  }
}

TEST_F(RealPlayerTest, PlaylistsCollectTheirTracksInOrderWithTheirFields) {
  Py(kLibrary);
  ASSERT_TRUE(App()->FillTree(tree_));
  GXHLISTITEM* root = gxGetHListRoot(tree_);
  for (const char* branch : {"Artists", "Albums", "Artist/Albums", "Auto Playlists", "My Playlists"})
    App()->OpenItem(tree_, Child(root, branch));
  App()->OpenItem(tree_, Child(Child(root, "Artist/Albums"), "Queen"));
  App()->OpenItem(tree_, Child(Child(root, "My Playlists"), "Mine"));
  // The fields follow the order Tracks joins them in. The playing time is whole seconds, cut and
  // not rounded: 231000 ms is 231 s, or 3:51, and 59999 ms gives 0:59.
  const std::string abba1 = "Dancing Queen|Abba|Gold|Pop|3:51|/m/1.mp3";
  const std::string abba2 = "Money|abba|Arrival|Pop|3:05|/m/2.mp3";
  const std::string abba3 = "One of Us|Abba|Visitors|Pop|0:59|/m/3.mp3";
  const std::string queen = "Bicycle|Queen|Gold|Rock|3:01|/m/4.mp3";
  const std::string abba5 = "SOS|Abba|Gold|Pop|3:20|/m/5.mp3";
  struct Case {
    std::vector<std::string> path;
    const char* title;
    std::vector<std::string> tracks;
  } const cases[] = {
      {{"All Music"}, "All Music", {abba1, abba2, abba3, queen, abba5}},
      // The artist's filter ignores case; its title is left empty.
      {{"Artists", "Abba"}, "", {abba1, abba2, abba3, abba5}},
      {{"Albums", "Gold"}, "Gold", {abba1, queen, abba5}},
      {{"Artist/Albums", "Queen", "Gold"}, "Gold", {queen}},
      // ORDER 1, 2, 2, 3, 5 (a track missing from the library at 4):
      // equal orders as the index gives them, a track twice gives two items.
      {{"My Playlists", "Party"}, "Party", {abba1, queen, abba2, abba3, abba1}},
      {{"My Playlists", "Mine", "Inner"}, "Inner", {queen}},
      {{"Auto Playlists", "Top Rated"}, "Top Rated", {abba5}},
  };
  for (const Case& c : cases) {
    GXHLISTITEM* item = root;
    for (const std::string& name : c.path) item = Child(item, name);
    ASSERT_NE(item, nullptr) << c.path.back();
    std::string title;
    EXPECT_EQ(Tracks(item, &title), c.tracks) << c.path.back();
    EXPECT_EQ(title, c.title) << c.path.back();
  }
}

// Keys shorter than their columns are stored left-justified and padded
// with blanks (python3-dbf writes them so); every key a row names is found
// as stored: a group's playlists, a playlist's entries, an entry's track.
TEST_F(RealPlayerTest, ShortKeysStoredPaddedFindTheirRows) {
  // All keys have two characters and their columns are wider. The entries of P1 name T2 with ORDER
  // 1 and T1 with ORDER 2, so the playlist must give Two before One, against the record order of
  // the tracks.
  Py("make(F, 'tracks.dbf', TRACKS, [('T1', 'Band', 'First', 'One', 'Rock', 61000, '/m/1.mp3'),"
     "('T2', 'Band', 'First', 'Two', 'Rock', 62000, '/m/2.mp3')])\n"
     "make(F, 'playgrps.dbf', PLAYGRPS, [('Mine', 'G1', '')])\n"
     "make(F, 'playlist.dbf', PLAYLIST, [('Short', 'P1', 'G1'), ('Top', 'P2', '')])\n"
     "make(F, 'playtrax.dbf', PLAYTRAX, [('P1', 'T2', 1), ('P1', 'T1', 2), ('P2', 'T1', 1)])\n");
  ASSERT_TRUE(App()->FillTree(tree_));
  GXHLISTITEM* root = gxGetHListRoot(tree_);
  GXHLISTITEM* mine = Child(root, "My Playlists");
  ASSERT_NE(mine, nullptr);
  App()->OpenItem(tree_, mine);
  EXPECT_EQ(Children(mine), (std::vector<std::string>{"Mine", "Top"}));
  App()->OpenItem(tree_, Child(mine, "Mine"));
  EXPECT_EQ(Children(Child(mine, "Mine")), (std::vector<std::string>{"Short"}));
  const std::string one = "One|Band|First|Rock|1:01|/m/1.mp3", two = "Two|Band|First|Rock|1:02|/m/2.mp3";
  std::string title;
  EXPECT_EQ(Tracks(Child(Child(mine, "Mine"), "Short"), &title), (std::vector<std::string>{two, one}));
  EXPECT_EQ(Tracks(Child(mine, "Top"), &title), (std::vector<std::string>{one}));
}

TEST_F(RealPlayerTest, ArtistListsStayAsFirstLoadedWhilePlaylistsReadTheTablesAnew) {
  Py(kLibrary);
  ASSERT_TRUE(App()->FillTree(tree_));
  GXHLISTITEM* root = gxGetHListRoot(tree_);
  App()->OpenItem(tree_, Child(root, "Artists"));
  // Replaces the tracks table while the application lives on. The tree is then freed and built
  // anew, so the old artists seen afterwards come from the application and not from leftover
  // items.
  Py("make(F, 'tracks.dbf', TRACKS, [('T00001', 'Newcomer', 'Fresh', 'Hello', 'Pop', 1000, '/m/n.mp3')])");
  App()->FreeTree(tree_);
  gxFreeHList(tree_);
  // The member must point to the new list, because TearDown frees whatever it holds.
  tree_ = gxInitHList(0);
  ASSERT_TRUE(App()->FillTree(tree_));
  root = gxGetHListRoot(tree_);
  App()->OpenItem(tree_, Child(root, "Artists"));
  EXPECT_EQ(Children(Child(root, "Artists")), (std::vector<std::string>{"Abba", "abba", "Queen"}));
  EXPECT_EQ(Tracks(Child(root, "All Music")), std::vector<std::string>{"Hello|Newcomer|Fresh|Pop|0:01|/m/n.mp3"});
}

TEST_F(RealPlayerTest, TheLibraryIsThereOnlyWithItsTracksTable) {
  // Without any table written yet the folder has to be made by hand; this shows that the folder
  // alone does not make a library.
  ASSERT_EQ(std::system(("mkdir -p '" + db_ + "'").c_str()), 0);
  {
    IApplication a(&notify_);
    EXPECT_FALSE(a.IsAvailable());
  }
  // Any case of the file name will do.
  Py("make(F, 'TRACKS.DBF', TRACKS, [])");
  // Called only now, after the tracks table was written, because App() expects the library to be
  // available.
  IApplication* a = App();
  EXPECT_EQ(U8(a->Folder()), db_);
  // A missing table leaves its branch empty.
  ASSERT_TRUE(a->FillTree(tree_));
  GXHLISTITEM* root = gxGetHListRoot(tree_);
  // Both playlist branches fail to open since their tables are missing. The Artists branch opens
  // although it has nothing to show, because its table exists and merely has no rows.
  EXPECT_FALSE(a->OpenItem(tree_, Child(root, "My Playlists")));
  EXPECT_FALSE(a->OpenItem(tree_, Child(root, "Auto Playlists")));
  EXPECT_TRUE(a->OpenItem(tree_, Child(root, "Artists")));
  EXPECT_TRUE(Tracks(Child(root, "All Music")).empty());
}

// ---------------------------------------------------------------------------
// Disc lookups.

TEST_F(RealPlayerTest, TopLevelPlaylistsWhoseLengthsFitTheDiscAreOffered) {
  // Each playlist but Fits and TwoOnly misses the first disc in one respect: LastOff by 3000 ms on
  // its last track, FirstLong by an offset of 7000, MiddleOff by 2200 once the offset of 2000 is
  // added. Nested belongs to a group and so is not at the top level.
  Py("lengths = {'Fits': [198000, 178200, 239700], 'LastOff': [198000, 178200, 237000],"
     "          'FirstLong': [193000, 173000, 233000], 'MiddleOff': [198000, 180200, 239700],"
     "          'TwoOnly': [198000, 178200], 'Empty': []}\n"
     "tracks, lists, entries, n = [], [], [], 0\n"
     "for p, name in enumerate(lengths):\n"
     "    lists.append((name, 'P%05d' % p, ''))\n"
     "    for k, ms in enumerate(lengths[name]):\n"
     "        n += 1\n"
     "        tracks.append(('T%05d' % n, 'A', 'B', 'S%d' % n, 'G', ms, ''))\n"
     "        entries.append(('P%05d' % p, 'T%05d' % n, k))\n"
     "lists.append(('Nested', 'P00099', 'G00001'))\n"
     "make(F, 'tracks.dbf', TRACKS, tracks)\n"
     "make(F, 'playlist.dbf', PLAYLIST, lists)\n"
     "make(F, 'playgrps.dbf', PLAYGRPS, [('Group', 'G00001', '')])\n"
     "make(F, 'playtrax.dbf', PLAYTRAX, entries)");
  ICDDVD* disc = new ICDDVD(&notify_, App());
  // Takes the times by value because it appends to them. The count is taken before that, so it
  // covers the tracks and not the added entry.
  auto names = [&](std::vector<int32_t> times) {
    std::vector<std::string> out;
    const int32_t count = int32_t(times.size());
    times.push_back(0);  // the first track's start
    IBcdMM5PlaylistList* list = disc->GetPlaylists(u"/dev/cdrom", times.data(), count, nullptr);
    for (int i = 0; list && i < list->GetCount(); ++i) {
      IBcdMM5Playlist* p = list->GetPlaylist(i);
      char16_t title[256] = {};
      p->GetField(MM5_FIELD_TITLE, title, 256);
      out.push_back(U8(title));
      p->Release();
    }
    if (list) list->Release();
    return out;
  };
  using V = std::vector<std::string>;
  // Offset 2000 on the first track; the middle one 200 ms inside it, the
  // last one 300 ms off its own length.
  EXPECT_EQ(names({200000, 180000, 240000}), V{"Fits"});
  // Measured against FirstLong the first two tracks are both 7000 ms longer and the last is equal,
  // so the offset alone rules it out; the next test puts that limit at 6000.
  EXPECT_EQ(names({193000 + 7000, 173000 + 7000, 233000}), V{});
  // In a disc of two tracks the second is the last, so it is compared with its own length and not
  // shifted by the offset: 178700 is 500 ms from 178200, just within bounds. Playlists of three
  // tracks are ruled out by their count.
  EXPECT_EQ(names({200000, 178700}), V{"TwoOnly"});
  // The group is offered, not its playlists; it has no tracks of its own.
  EXPECT_EQ(names({}), (V{"Group", "Empty"}));
  disc->Release();
}

TEST_F(RealPlayerTest, DiscMatchingBoundsAsATable) {
  // One playlist of three tracks (198000, 178200, 239700 ms) against discs
  // that move one track across each bound.
  Py("make(F, 'tracks.dbf', TRACKS, [('T00001', 'A', 'B', 'x', 'G', 198000, ''),"
     "('T00002', 'A', 'B', 'y', 'G', 178200, ''), ('T00003', 'A', 'B', 'z', 'G', 239700, '')])\n"
     "make(F, 'playlist.dbf', PLAYLIST, [('Three', 'P00001', '')])\n"
     "make(F, 'playtrax.dbf', PLAYTRAX, [('P00001', 'T00001', 1), ('P00001', 'T00002', 2), ('P00001', 'T00003', 3)])");
  struct Case {
    // The first track's difference is the offset, accepted from -500 to 6000. A middle track is
    // compared after adding it: with 200000 the offset is 2000, so the middle must lie within 500
    // of 180200. The last track is compared without it, within 500 of 239700. The rows ending in
    // 501 or 6001 are the first values outside.
    int32_t a, b, c;
    bool match;
  } const cases[] = {
      {200000, 180000, 240000, true},   {204000, 180000, 240000, false},  // middle 1800 off the offset
      {198000 + 6000, 178200 + 6000, 239700 + 500, true}, {198000 + 6001, 178200 + 6001, 239700, false},
      {198000 - 500, 178200 - 500, 239700 - 500, true},   {198000 - 501, 178200 - 501, 239700, false},
      {200000, 178200 + 2000 + 500, 239700, true},        {200000, 178200 + 2000 + 501, 239700, false},
      {200000, 178200 + 2000 - 500, 239700 + 501, false}, {200000, 180000, 239700 - 500, true},
  };
  ICDDVD* disc = new ICDDVD(&notify_, App());
  for (const Case& c : cases) {
    const int32_t times[4] = {c.a, c.b, c.c, 0};
    IBcdMM5PlaylistList* list = disc->GetPlaylists(u"/dev/cdrom", times, 3, nullptr);
    // A disc that matches nothing still gets a list, an empty one, so the count can be read in
    // every case.
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetCount(), c.match ? 1 : 0) << c.a << " " << c.b << " " << c.c;
    list->Release();
  }
  disc->Release();
}

// ---------------------------------------------------------------------------
// Damaged tables.

TEST_F(RealPlayerTest, HeaderCountsThatLieAreHeldToTheRowsPresent) {
  Py("make(F, 'tracks.dbf', TRACKS, [('T%05d' % i, 'A', 'B', 'S%d' % i, 'G', 1000 * i, '') for i in range(1, 6)])");
  const std::string path = db_ + "/tracks.dbf";
  // Overwrites the row count in the table's header, four bytes from offset 4, lowest byte first.
  // Opening for both reading and writing keeps the rest of the file, which opening for writing
  // alone would empty.
  auto setCount = [&](uint32_t n) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const char bytes[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    f.seekp(4);
    f.write(bytes, 4);
  };
  auto rows = [&]() {
    RpTable t;
    int n = 0;
    if (t.Open(U16(path)))
      for (bool r = t.First(); r; r = t.Next()) ++n;
    return n;
  };
  struct Case {
    // The smaller of the stated and the present count holds: 3 stated gives 3 of the 5 rows, while
    // 6 or the largest 32-bit value gives the 5 that are there.
    uint32_t stated;
    int rows;
  } const cases[] = {{5, 5}, {3, 3}, {0, 0}, {6, 5}, {0xFFFFFFFFu, 5}};
  for (const Case& c : cases) {
    setCount(c.stated);
    EXPECT_EQ(rows(), c.rows) << c.stated;
  }
  // A file cut inside its last row holds one row fewer.
  setCount(5);
  // The count says five again, so the shortened file is what limits the reading. Ten bytes are
  // fewer than a row takes, so the cut reaches into the last row and leaves the other four whole.
  ASSERT_EQ(truncate(path.c_str(), off_t(std::ifstream(path, std::ios::ate | std::ios::binary).tellg()) - 10), 0);
  EXPECT_EQ(rows(), 4);
}

// Damages one table at a time and walks the whole library with it. No result is compared, since
// damaged data may read as anything; the test passes if each walk comes to its end without a
// crash.
TEST_F(RealPlayerTest, ShakenTablesAreReadAsFarAsTheyGo) {
  Py(kLibrary);
  std::vector<std::vector<char>> seeds;
  for (const char* name : {"tracks.dbf", "playlist.dbf", "playgrps.dbf", "playtrax.dbf"}) {
    std::ifstream in(db_ + "/" + name, std::ios::binary);
    seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The same order as the list the seeds were read from, because one index picks both the bytes
  // and the file they belong to.
  const char* names[] = {"tracks.dbf", "playlist.dbf", "playgrps.dbf", "playtrax.dbf"};
  // Two seeds are fixed and one changes from run to run. Each is printed, so that a failing
  // sequence of changes can be repeated.
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {5u, 6u, fresh}) {
    std::printf("realplayer tables seed %u\n", seed);
    std::mt19937 rng(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    // At least 30 rounds run on a slow machine; a faster one goes on until 400 ms have passed.
    for (int round = 0; round < 30 || std::chrono::steady_clock::now() < end; ++round) {
      const size_t which = rng() % seeds.size();
      std::vector<char> b = seeds[which];
      // One to six changes are made. Cutting at position 0 empties the bytes, and the loop then
      // stops, because a remainder by a size of zero is undefined.
      for (int s = 1 + int(rng() % 6); s > 0 && !b.empty(); --s) {
        const size_t at = rng() % b.size();
        switch (rng() % 4) {
          case 0: b[at] = char(b[at] ^ (1 << (rng() % 8))); break;
          // The star is the mark of a deleted row when it lands on a row's first byte; the other
          // value sets every bit, which makes counts and lengths very large.
          case 1: b[at] = char(rng() % 2 ? 0xFF : '*'); break;
          case 2: b.resize(at); break;
          // An added byte shifts everything behind it, so header fields and rows no longer stand
          // where they are expected.
          default: b.insert(b.begin() + long(at), char(rng())); break;
        }
      }
      std::ofstream(db_ + "/" + names[which], std::ios::binary | std::ios::trunc).write(b.data(), long(b.size()));
      // A new application each round, so that lists loaded from an earlier round's tables are not
      // reused. App() would not do, since it expects the library to be available, which a damaged
      // tracks table may prevent.
      auto* a = new IApplication(&notify_);
      a->IsAvailable();
      GXHLIST* tree = gxInitHList(0);
      a->FillTree(tree);
      GXHLISTITEM* root = gxGetHListRoot(tree);
      // The root is checked because filling the tree may have given nothing.
      for (GXHLISTITEM* i = root ? root->firstChild : nullptr; i; i = i->nextSibling) {
        a->OpenItem(tree, i);
        for (GXHLISTITEM* j = i->firstChild; j; j = j->nextSibling) {
          IBcdMM5Playlist* p = nullptr;
          if (a->GetPlaylist(j->data, &p, true, -1) && p) p->Release();
        }
      }
      auto* disc = new ICDDVD(&notify_, a);
      // With no tracks stated there are no times to pass, so this walks the playlists for those
      // that are empty too.
      if (IBcdMM5PlaylistList* list = disc->GetPlaylists(u"", nullptr, 0, nullptr)) list->Release();
      disc->Release();
      a->FreeTree(tree);
      gxFreeHList(tree);
      a->Release();
      // Puts the intact bytes back, so the next round starts from a whole library and its damage
      // is confined to the table it picks.
      std::ofstream(db_ + "/" + names[which], std::ios::binary | std::ios::trunc)
          .write(seeds[which].data(), long(seeds[which].size()));
    }
  }
}

}  // namespace
