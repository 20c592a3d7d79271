// The printing designer's side of a print manager job, with a job object of
// the test's own: what a job whose data is not a print job, names a
// document copy that has gone, or was removed meanwhile reports as its
// result, and that the print pump's cancel check follows the job only while
// it runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "canvas/pageappend.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/printdata.h"
#include "printing/printing.h"
#include "printing/printmanager.h"

namespace {

struct FakeJob : pm::IKVPrintSvrJob {
  pm::PMVARIANT data;
  pm::HRESULT getData = pm::PM_S_OK;
  int cancelChecks = 0;
  pm::HRESULT Completed(pm::HRESULT) override { return 0; }
  pm::HRESULT Stalled(const std::u16string&) override { return 0; }
  pm::HRESULT Resume(const std::u16string&) override { return 0; }
  pm::HRESULT CheckCancel(int32_t) override { return ++cancelChecks, pm::PM_S_FALSE; }
  pm::HRESULT SetStatus(const std::u16string&) override { return 0; }
  pm::HRESULT GetData(pm::PMVARIANT* out) override {
    *out = data;
    return getData;
  }
  pm::HRESULT SetProgress(int32_t, int32_t) override { return 0; }
  pm::HRESULT SetWindow(uint32_t) override { return 0; }
  pm::HRESULT SetDeviceName(const std::u16string&) override { return 0; }
};

pm::PMVARIANT Bytes(const std::vector<uint8_t>& b) {
  pm::PMVARIANT v;
  pm::pmBlockToVariant(b.data(), static_cast<uint32_t>(b.size()), &v);
  return v;
}

std::vector<uint8_t> JobNaming(const std::u16string& copy) {
  auto s = std::make_unique<PRINTSETSTR>();
  *s = PRINTSETSTR{};
  s->quantity = s->requestedCopies = 1;
  std::vector<uint8_t> block;
  prnWritePrintData(s.get(), 0, 0, copy.c_str(), nullptr, 0, &block);
  return block;
}

TEST(PrintManagerJobs, ResultsOfJobsThatCannotPrint) {
  struct Case {
    const char* name;
    pm::PMVARIANT data;
    pm::HRESULT getData, result;
  };
  pm::PMVARIANT ints;
  const int32_t v[] = {1};
  pm::pmIntsToVariant(v, 1, &ints);
  std::vector<uint8_t> arguments;
  prnWriteArgumentData({u"-q:a.kvd:Lab"}, &arguments);
  const std::string gone = kvtest::NewTempDir("gone") + "/copy.kvd";
  const Case cases[] = {
      {"not a print job", Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}), pm::PM_S_OK, pm::PM_E_FAIL},
      {"not bytes", ints, pm::PM_S_OK, pm::PM_E_INVALIDARG},
      {"removed meanwhile", pm::PMVARIANT{}, pm::PM_E_NOINTERFACE, pm::PM_E_NOINTERFACE},
      {"an argument list", Bytes(arguments), pm::PM_S_OK, pm::PM_E_FAIL},
      {"its document copy has gone", Bytes(JobNaming(kvos::ToUtf16(gone))), pm::PM_S_OK, pm::PM_E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeJob job;
    job.data = c.data;
    job.getData = c.getData;
    EXPECT_EQ(prnRunJobData(&job, 0, u"KV Lab"), c.result);
    // The cancel check went with the job.
    int32_t stop = 0;
    EXPECT_EQ(viewRunPrintPumpHook(0, &stop), 0);
  }
}

// An argument-list job goes to the frame's command-line printing whole,
// ending with null, for the job; its answer is the job's result.
TEST(PrintManagerJobs, ArgumentListsRunAsCommandLinesForTheJob) {
  static std::vector<std::u16string> seen;
  static void* seenJob = nullptr;
  static int32_t answer = 0;
  const PRNJOBDOCHOOKS saved = prnJobDocumentHooks;
  prnJobDocumentHooks.runArguments = [](char16_t** items, void* job) -> int32_t {
    seen.clear();
    for (char16_t** i = items; *i; ++i) seen.push_back(*i);
    seenJob = job;
    return answer;
  };
  std::vector<uint8_t> arguments;
  prnWriteArgumentData({u"-o:2", u"-q:a b.kvd:Lab", u""}, &arguments);
  for (int32_t a : {1, 0}) {
    answer = a;
    FakeJob job;
    job.data = Bytes(arguments);
    EXPECT_EQ(prnRunJobData(&job, 0, u"KV Lab"), a ? pm::PM_S_OK : pm::PM_E_FAIL);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"-o:2", u"-q:a b.kvd:Lab", u""}));
    EXPECT_EQ(seenJob, static_cast<pm::IKVPrintSvrJob*>(&job));
  }
  prnJobDocumentHooks = saved;
}

TEST(PrintManagerJobs, NoPrintManagerServesNothing) {
  // No session bus in the tests' environment.
  EXPECT_EQ(prnServePrintManagerJobs(u"KV Lab"), 0);
  prnResetPrintManagerConnection();
  EXPECT_EQ(prnConnectPrintManager(), 0);
  EXPECT_EQ(prnPrintNotifierState(), -1);
}

// The settings copy handed to the print manager with a job: the store's
// bytes as they are, an empty copy without a store, and no copy (instead of
// an empty one, or a wait for a writer) when the store is no regular file;
// the copy is never written through a link.
TEST(PrintManagerJobs, SettingsCopyTakesTheStoreOnlyFromARegularFile) {
  const std::string dir = kvtest::NewTempDir("pmcfg");
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string configBefore = before ? before : "";
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  ASSERT_EQ(mkdir((dir + "/korvaline").c_str(), 0700), 0);
  const std::string store = dir + "/korvaline/PmCopyTest.cfg";
  const std::string bytes = "[Main]\nUnits=2\n";
  enum Store { kFile, kNone, kFifo, kFolder };
  struct Case {
    const char* what;
    Store store;
    bool toLink;
    int32_t result;
    const char* copy;  // the copy's bytes afterwards
  } const cases[] = {
      {"a settings file", kFile, false, 1, "[Main]\nUnits=2\n"},
      {"no settings file", kNone, false, 1, ""},
      {"a FIFO in its place", kFifo, false, 0, "old"},
      {"a folder in its place", kFolder, false, 0, "old"},
      {"a copy that is a link", kFile, true, 0, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(store.c_str());
    rmdir(store.c_str());
    ASSERT_TRUE(gxCfgOpen(u"PmCopyTest"));
    if (c.store == kFile) {
      ASSERT_TRUE(kvtest::WriteFile(store, bytes));
    }
    if (c.store == kFifo) {
      ASSERT_EQ(mkfifo(store.c_str(), 0600), 0);
    }
    if (c.store == kFolder) {
      ASSERT_EQ(mkdir(store.c_str(), 0700), 0);
    }
    const std::string copy = dir + "/copy.cfg", target = dir + "/target.cfg";
    std::remove(copy.c_str());
    ASSERT_TRUE(kvtest::WriteFile(c.toLink ? target : copy, "old"));
    if (c.toLink) {
      ASSERT_EQ(symlink(target.c_str(), copy.c_str()), 0);
    }
    EXPECT_EQ(prnWriteSettingsCopy(kvos::ToUtf16(copy).c_str()), c.result);
    EXPECT_EQ(kvtest::ReadFile(c.toLink ? target : copy), c.copy);
    gxCfgClose(0);
  }
  setenv("XDG_CONFIG_HOME", configBefore.c_str(), 1);
  if (!before) unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
