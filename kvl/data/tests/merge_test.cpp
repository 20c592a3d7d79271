// Merge sources: two-part texts, the record-selection walk, counters and
// the credentials of ODBC connection strings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/counters.h"
#include "data/merge.h"
#include "data/odbc.h"
#include "gxmemman/pool.h"
#include "doc/document.h"

namespace {

std::u16string Part(GXCSTR s) { return s ? std::u16string(s) : std::u16string(u"(none)"); }

TEST(SourceText, LengthSplitAndJoin) {
  GXSTR t = mrgJoinSourceText(nullptr, u"DSN=x", nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(mrgSourceTextLength(t), 7);  // the connection string + 2
  GXCSTR c, s;
  mrgSplitSourceText(t, &c, &s);
  EXPECT_EQ(Part(c), u"DSN=x");
  EXPECT_EQ(s, nullptr);
  GXSTR copy = mrgCloneSourceText(nullptr, t);
  vmFree(t);
  t = mrgJoinSourceText(nullptr, u"", u"SELECT 1");
  mrgSplitSourceText(t, &c, &s);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(Part(s), u"SELECT 1");
  EXPECT_EQ(mrgSourceTextLength(t), 10);
  EXPECT_EQ(mrgSourceTextLength(copy), 7);
  EXPECT_EQ(mrgSourceTextLength(nullptr), 0);
  vmFree(t);
  vmFree(copy);
}

// The records a selection visits, walked with mrgFirstSelected and
// mrgSelectedAfter.
std::vector<int32_t> Walk(MERGESRCSTR* s) {
  std::vector<int32_t> out;
  for (int32_t k = mrgFirstSelected(s); k > 0 && out.size() < 20; k = mrgSelectedAfter(s, k)) out.push_back(k);
  return out;
}

TEST(RecordSelection, ModesVisitAndCount) {
  struct Case {
    const char* what;
    int32_t onlyListed;
    std::vector<int32_t> list;  // record indexes from 0
    std::vector<int32_t> visited;
    int32_t selected;
  } cases[] = {
      {"only listed", 1, {3, 0}, {1, 4}, 2},
      {"all but listed", 0, {1, 2}, {1, 4, 5}, 3},
      {"only listed, all beyond the records", 1, {5, 9}, {}, 0},
      {"all but an empty list", 0, {}, {1, 2, 3, 4, 5}, 5},
      {"a repeated entry counts twice", 1, {2, 2}, {3}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MERGESRCSTR s = {};
    s.driver = MRG_DRIVER_TEXT;
    s.recordCount = 5;
    mrgSelectRecordList(&s, c.onlyListed, int32_t(c.list.size()), c.list.data());
    EXPECT_EQ(Walk(&s), c.visited);
    EXPECT_EQ(mrgSelectedCount(&s), c.selected);
    vmFree(s.list);
  }
}

TEST(RecordSelection, RangeIsCheckedAndClamped) {
  MERGESRCSTR s = {};
  s.driver = MRG_DRIVER_DBF;
  s.recordCount = 5;
  s.selectionMode = MRG_SELECT_ALL;
  EXPECT_EQ(mrgSelectRange(&s, 0, 2), 0);
  EXPECT_EQ(mrgSelectRange(&s, 2, 6), 0);
  EXPECT_EQ(mrgSelectRange(&s, 3, 2), 0);
  EXPECT_EQ(s.selectionMode, MRG_SELECT_ALL);
  ASSERT_EQ(mrgSelectRange(&s, 2, 4), 1);
  EXPECT_EQ(Walk(&s), (std::vector<int32_t>{2, 3, 4}));
  s.recordCount = 3;  // the source shrank
  EXPECT_EQ(mrgSelectedCount(&s), 2);
  s.currentRecord = 2;
  EXPECT_EQ(mrgNextSelected(&s), 3);
}

TEST(RecordSelection, ClearingTheDocumentsSelection) {
  DOCUMENTSTR d = {};
  d.selectOnlyListed = 1;
  d.selectionCount = 2;
  d.selectionList = static_cast<int32_t*>(vmAlloc(8, 0));
  mrgClearRecordSelection(&d);
  EXPECT_EQ(d.selectOnlyListed, 0);
  EXPECT_EQ(d.selectionCount, 0);
  EXPECT_EQ(d.selectionList, nullptr);
}

TEST(Counters, FindOrAddWithoutCase) {
  DOCUMENTSTR d = {};
  d.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  EXPECT_EQ(mrgFindOrAddCounter(&d, u"Serial", 0), -1);
  EXPECT_EQ(mrgFindOrAddCounter(&d, u"Serial", 1), 0);
  EXPECT_EQ(mrgFindOrAddCounter(&d, u"Batch", 1), 1);
  EXPECT_EQ(mrgFindOrAddCounter(&d, u"SERIAL", 0), 0);
  ASSERT_EQ(d.counterCount, 2);
  const COUNTERSTR& c = d.counters[1];
  EXPECT_EQ(std::u16string(c.name), u"Batch");
  EXPECT_EQ(c.flags, 0u);
  EXPECT_EQ(c.current, 1);
  EXPECT_EQ(c.start, 1);
  EXPECT_EQ(c.step, 1);
  EXPECT_EQ(c.working, 1);
  EXPECT_EQ(c.limit, 999999999999999999LL);
  EXPECT_EQ(std::u16string(c.format), u"#####");
  EXPECT_EQ(c.trigger[0], 0);
  vpFreePool(d.pools[0]);
}

TEST(Counters, CopiedBetweenDocumentsByName) {
  DOCUMENTSTR source = {}, target = {};
  source.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  target.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
  mrgFindOrAddCounter(&source, u"Serial", 1);
  source.counters[0].current = 5000000000LL;
  mrgFindOrAddCounter(&target, u"Other", 1);
  // Missing in the target: the source's record is copied.
  EXPECT_EQ(mrgFindOrAddCounter(&target, &source, u"serial"), 1);
  EXPECT_EQ(target.counters[1].current, 5000000000LL);
  EXPECT_EQ(std::u16string(target.counters[1].name), u"Serial");
  // Present: found, nothing added.
  EXPECT_EQ(mrgFindOrAddCounter(&target, &source, u"OTHER"), 0);
  // Missing in both: a new counter.
  EXPECT_EQ(mrgFindOrAddCounter(&target, &source, u"New"), 2);
  EXPECT_EQ(target.counters[2].current, 1);
  EXPECT_EQ(target.counterCount, 3);
  vpFreePool(source.pools[0]);
  vpFreePool(target.pools[0]);
}

std::u16string Connection(GXCSTR text) { return text ? std::u16string(text) : u"(null)"; }

TEST(Credentials, SetReplacesAddsAndDrops) {
  struct Case {
    const char16_t* connection;
    const char16_t* user;
    const char16_t* password;
    const char16_t* result;
  } cases[] = {
      {u"DSN=x", u"u", u"p", u"DSN=x;UID=u;PWD=p"},
      {u"DSN=x;UID=a;PWD=b", u"u", u"", u"DSN=x;UID=u;"},
      {u"DSN=x;pwd=b;UID=a", u"", u"q", u"DSN=x;PWD=q;"},
      {u"DSN=x;", u"u", u"", u"DSN=x;UID=u"},
      {u"", u"u", u"p", u";UID=u;PWD=p;"},
      // Values holding ';', '{' or '}' are braced, '}' doubled inside.
      {u"DSN=x", u"a;b", u"p}q{", u"DSN=x;UID={a;b};PWD={p}}q{}"},
      // A braced value of another item is kept whole.
      {u"DRIVER={My Driver};PWD={o;ld};DBQ=/d", u"", u"n", u"DRIVER={My Driver};PWD=n;DBQ=/d"},
      // "USER" and "PASSWORD", as some drivers name them, are the user name
      // and the password: replaced under the keys every reader knows.
      {u"DSN=x;USER=a;PASSWORD=b", u"u", u"p", u"DSN=x;UID=u;PWD=p"},
      {u"DSN=x;Password=b;user=a;", u"", u"p", u"DSN=x;PWD=p;"},
      {u"DSN=x;USERNAME=a;PASSWORDS=b", u"u", u"p", u"DSN=x;USERNAME=a;PASSWORDS=b;UID=u;PWD=p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.connection, c.connection + std::u16string(c.connection).size()));
    GXSTR source = mrgJoinSourceText(nullptr, c.connection, u"SELECT * FROM t");
    GXSTR out = mrgOdbcSetCredentials(nullptr, source, c.user, c.password);
    ASSERT_NE(out, nullptr);
    GXCSTR conn, stmt;
    mrgSplitSourceText(out, &conn, &stmt);
    EXPECT_EQ(Connection(conn), c.result);
    EXPECT_EQ(Connection(stmt), u"SELECT * FROM t");
    // Whatever was set reads back unchanged.
    char16_t user[64], password[64];
    mrgOdbcGetCredentials(conn, user, 64, password, 64);
    EXPECT_EQ(std::u16string(user), c.user);
    EXPECT_EQ(std::u16string(password), c.password);
    vmFree(source);
    vmFree(out);
  }
}

// Blanks around a key belong to no key: the values behind " UID =" and
// "PWD\t=" are found, and replaced when new ones are set.
TEST(Credentials, BlanksAroundKeysAreNoPartOfThem) {
  struct Case {
    const char16_t* connection;
    const char16_t* user;
    const char16_t* password;
    const char16_t* replaced;  // with user "u" and password "p"
  } cases[] = {
      {u"DSN=x; PWD=secret", u"", u"secret", u"DSN=x;PWD=p;UID=u"},
      {u"DSN=x;PWD =secret; UID\t=ann", u"ann", u"secret", u"DSN=x;PWD=p;UID=u"},
      {u" uid = ann ;\tPwd\t= s ;", u" ann ", u" s ", u"UID=u;PWD=p;"},
      {u"DSN=x;MY PWD=no", u"", u"", u"DSN=x;MY PWD=no;UID=u;PWD=p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.connection, c.connection + std::u16string(c.connection).size()));
    char16_t user[32], password[32];
    ASSERT_EQ(mrgOdbcGetCredentials(c.connection, user, 32, password, 32), 1);
    EXPECT_EQ(std::u16string(user), c.user);
    EXPECT_EQ(std::u16string(password), c.password);
    GXSTR source = mrgJoinSourceText(nullptr, c.connection, u"");
    GXSTR out = mrgOdbcSetCredentials(nullptr, source, u"u", u"p");
    ASSERT_NE(out, nullptr);
    GXCSTR conn, stmt;
    mrgSplitSourceText(out, &conn, &stmt);
    EXPECT_EQ(Connection(conn), c.replaced);
    vmFree(out);
    vmFree(source);
  }
}

// The password under either key is read; only a "PWD" value is the
// stored (scrambled) one.
TEST(Credentials, PasswordAndUserUnderTheirOtherKeys) {
  const struct {
    const char16_t* connection;
    const char16_t* user;
    const char16_t* password;
    int32_t stored;
    const char16_t* storedPassword;
  } cases[] = {
      {u"DSN=x;USER=ann;PASSWORD=s", u"ann", u"s", 0, u""},
      {u"DSN=x; user = ann ;\tpassword\t={s;t}", u" ann ", u"s;t", 0, u""},
      {u"DSN=x;UID=ann;PWD=s", u"ann", u"s", 1, u"s"},
      {u"DSN=x;PASSWORD=a;PWD=b", u"", u"b", 1, u"b"},
      {u"DSN={x;PASSWORD=a}", u"", u"", 0, u""},  // a brace left open before it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.connection, c.connection + std::u16string(c.connection).size()));
    char16_t user[16], password[16], stored[16] = u"stale";
    mrgOdbcGetCredentials(c.connection, user, 16, password, 16);
    EXPECT_EQ(std::u16string(user), c.user);
    EXPECT_EQ(std::u16string(password), c.password);
    EXPECT_EQ(mrgOdbcGetStoredPassword(c.connection, stored, 16), c.stored);
    EXPECT_EQ(std::u16string(stored), c.storedPassword);
  }
}

TEST(Credentials, GetReadsValuesAndCutsToTheBuffer) {
  char16_t user[8], password[4];
  mrgOdbcGetCredentials(u"DSN=x;Uid=someone;PWD=secret", user, 8, password, 4);
  EXPECT_EQ(std::u16string(user), u"someone");
  EXPECT_EQ(std::u16string(password), u"sec");
  mrgOdbcGetCredentials(u"DSN=x;MYPWD=no", user, 8, password, 4);
  EXPECT_EQ(user[0], 0);
  EXPECT_EQ(password[0], 0);  // only a whole "PWD" key counts
  // A plain value may hold a brace that does not start it.
  char16_t raw[16];
  EXPECT_EQ(mrgOdbcGetCredentials(u"PWD=a{b}c;UID=z", user, 8, raw, 16), 1);
  EXPECT_EQ(std::u16string(raw), u"a{b}c");
  EXPECT_EQ(std::u16string(user), u"z");
}

// Connection strings read by their grammar: braced values hold ';' and
// doubled '}'; a '{' value that nothing closes, or a braced value that
// holds a user name or password behind a ';' (a brace left open before
// them), cannot be read: both values come back empty and setting new
// ones is refused, so that no writer takes a password for another value.
TEST(Credentials, UnclosedBracesAreErrors) {
  struct Case {
    const char16_t* connection;
    int32_t ok;
    const char16_t* user;
    const char16_t* password;
  } cases[] = {
      {u"DSN={Labels};UID=ann;PWD=secret", 1, u"ann", u"secret"},
      {u"DSN={La;bels};UID={a}}n};PWD={s;e}", 1, u"a}n", u"s;e"},
      {u"DSN={Labels;UID=ann;PWD=secret", 0, u"", u""},
      {u"DSN={Labels;UID=ann;PWD={se;cret}", 0, u"", u""},
      {u"DSN={Labels; pwd =x}", 0, u"", u""},
      {u"DSN={Labels;\tpwd\t=x}", 0, u"", u""},
      {u"UID=ann;PWD={never closed", 0, u"", u""},
      {u"UID=ann;PWD={closed}}", 0, u"", u""},  // the '}' is doubled: still open
      {u"DSN={a=b;c=d};UID=ann", 1, u"ann", u""},
      // A braced value's '}' that something other than ';' follows.
      {u"PWD={a}b;UID=z", 0, u"", u""},
      {u"DSN={Labels;UID=ann;PWD=secr}t", 0, u"", u""},  // found by fuzzing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.connection, c.connection + std::u16string(c.connection).size()));
    char16_t user[32] = u"stale", password[32] = u"stale";
    EXPECT_EQ(mrgOdbcGetCredentials(c.connection, user, 32, password, 32), c.ok);
    EXPECT_EQ(std::u16string(user), c.user);
    EXPECT_EQ(std::u16string(password), c.password);
    GXSTR source = mrgJoinSourceText(nullptr, c.connection, u"");
    GXSTR out = mrgOdbcSetCredentials(nullptr, source, u"u", u"p");
    EXPECT_EQ(out != nullptr, c.ok == 1);
    vmFree(out);
    vmFree(source);
  }
}

}  // namespace
