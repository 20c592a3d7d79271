// The print manager as its clients reach it: started on demand on a private
// session bus, a queue served over the bus in order, each sink hearing its
// own job's calls in order, job files gone once the jobs end, and messages
// that are malformed, of the wrong types or from the wrong peer refused
// while the print manager goes on serving.
#include <gtest/gtest.h>
#include <systemd/sd-bus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/pmbus.h"
#include "kvos/utf.h"
#include "kvprnsvr/pmclient.h"
#include "kvtest.h"
#include "session_bus.h"

namespace pm {
namespace {

const std::string kServer = std::string(KV_BIN_DIR) + "/kvprnsvr";

struct Recorder : IKVPrintJobNotify {
  std::mutex mutex;
  std::vector<std::string> calls;
  void Add(const std::string& c) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(c);
  }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex);
    return calls;
  }
  HRESULT Completed(HRESULT r) override { return Add("Completed " + std::to_string(r)), 0; }
  HRESULT Stalled(const std::u16string& s) override { return Add("Stalled " + kvos::ToUtf8(s)), 0; }
  HRESULT Resume(const std::u16string& s) override { return Add("Resume " + kvos::ToUtf8(s)), 0; }
  HRESULT CheckCancel(int32_t r) override { return Add("CheckCancel " + std::to_string(r)), 0; }
  HRESULT SetStatus(const std::u16string& s) override { return Add("SetStatus " + kvos::ToUtf8(s)), 0; }
  HRESULT GetData(PMVARIANT*) override { return Add("GetData"), 0; }
  HRESULT SetProgress(int32_t p, int32_t m) override {
    return Add("SetProgress " + std::to_string(p) + " " + std::to_string(m)), 0;
  }
  HRESULT SetWindow(uint32_t w) override { return Add("SetWindow " + std::to_string(w)), 0; }
  HRESULT SetDeviceName(const std::u16string& s) override { return Add("SetDeviceName " + kvos::ToUtf8(s)), 0; }
};

bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

class PrintManagerBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus_.Ok()) << "dbus-daemon did not start";
    spool_ = pmSpoolFolder();
    ASSERT_FALSE(spool_.empty());
  }
  // A job file in the print manager's folder.
  std::u16string SpoolFile(const std::string& name) {
    kvtest::WriteFile(spool_ + "/" + name, name);
    return kvos::ToUtf16(spool_ + "/" + name);
  }
  PMVARIANT Data(const std::string& text) {
    PMVARIANT v;
    pmBlockToVariant(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &v);
    return v;
  }
  PMVARIANT Files(std::vector<std::u16string> files) {
    PMVARIANT v;
    pmStringListToVariant(files.data(), static_cast<int32_t>(files.size()), &v);
    return v;
  }
  kvtest::SessionBus bus_;
  std::string spool_;
  // The printing program the jobs name: one of the installation's programs
  // (it only lists the queue when the print manager starts it).
  const std::u16string program_ = kvos::ToUtf16(kServer);
  const std::u16string args_ = u"--jobs";
};

TEST_F(PrintManagerBus, ServesJobsInOrderAndNotifiesEachSubmitter) {
  EXPECT_FALSE(pmPrintManagerRunning());
  EXPECT_EQ(pmCreatePrintSvr(false), nullptr);  // not started unless asked
  std::unique_ptr<IKVPrintSvr2> svr = pmCreatePrintSvr(true, kServer);
  ASSERT_NE(svr, nullptr);
  EXPECT_TRUE(pmPrintManagerRunning());
  // No queue yet: no window, so no job either.
  IKVPrintSvrJob* none = nullptr;
  EXPECT_EQ(svr->GetNextJob(program_, u"Lab", &none), PM_E_NOINTERFACE);

  Recorder first, second;
  const std::u16string doc1 = SpoolFile("doc1"), cfg1 = SpoolFile("cfg1"), doc2 = SpoolFile("doc2"),
                       doc3 = SpoolFile("doc3");
  ASSERT_EQ(svr->StartPrintJobNotify(u"Korvaline", u"one", u"Lab", program_, args_, Data("data one"),
                                     Files({doc1, cfg1}), 0, &first),
            PM_S_OK);
  ASSERT_EQ(svr->StartPrintJobNotify(u"Korvaline", u"two", u"LAB", program_, args_, Data("data two"),
                                     Files({doc2}), 0, &second),
            PM_S_OK);
  ASSERT_EQ(svr->StartPrintJobNotify(u"Korvaline", u"three", u"Lab", program_, args_, Data("data three"),
                                     Files({doc3}), 1, &first),
            PM_S_OK);
  // The printing program's side: one job at a time, in queue order.
  std::vector<std::string> served;
  for (int n = 0; n < 3; ++n) {
    IKVPrintSvrJob* job = nullptr;
    ASSERT_EQ(svr->GetNextJob(program_, u"lab", &job), PM_S_OK) << n;
    IKVPrintSvrJob* early = nullptr;
    EXPECT_EQ(svr->GetNextJob(program_, u"Lab", &early), PM_E_NOJOB);
    PMVARIANT data;
    ASSERT_EQ(job->GetData(&data), PM_S_OK);
    ASSERT_EQ(data.vt, PM_VT_ARRAY | PM_VT_UI1);
    served.emplace_back(data.bytes.begin(), data.bytes.end());
    EXPECT_EQ(job->SetStatus(u"Printing page\n1"), PM_S_OK);
    EXPECT_EQ(job->SetProgress(n + 1, 10), PM_S_OK);
    EXPECT_EQ(job->SetDeviceName(u"Lab printer"), PM_S_OK);
    EXPECT_EQ(job->CheckCancel(0), PM_S_FALSE);
    EXPECT_EQ(job->Completed(n == 1 ? PM_E_FAIL : PM_S_OK), PM_S_OK);
    // A call on a removed job is refused; its submitter still hears of it
    // (the job's calls are passed on before they are answered).
    EXPECT_EQ(job->SetStatus(u"late"), PM_E_NOINTERFACE);
    delete job;
  }
  EXPECT_EQ(served, (std::vector<std::string>{"data one", "data two", "data three"}));
  IKVPrintSvrJob* job = nullptr;
  EXPECT_EQ(svr->GetNextJob(program_, u"Lab", &job), PM_E_NOJOB);
  const std::vector<std::string> one = {"SetStatus Printing page\n1", "SetProgress 1 10", "CheckCancel 0",
                                        "Completed 0", "SetStatus late", "SetStatus Printing page\n1",
                                        "SetProgress 3 10", "CheckCancel 0", "Completed 0", "SetStatus late"};
  const std::vector<std::string> two = {"SetStatus Printing page\n1", "SetProgress 2 10", "CheckCancel 0",
                                        "Completed " + std::to_string(PM_E_FAIL), "SetStatus late"};
  EXPECT_TRUE(WaitFor([&] { return first.Calls().size() >= one.size() && second.Calls().size() >= two.size(); }));
  EXPECT_EQ(first.Calls(), one);
  EXPECT_EQ(second.Calls(), two);
  // The job files went with the jobs.
  EXPECT_TRUE(WaitFor([&] {
    for (const char* f : {"doc1", "cfg1", "doc2", "doc3"})
      if (access((spool_ + "/" + f).c_str(), F_OK) == 0) return false;
    return true;
  }));
  svr->UnregisterJobNotify(&first);
  svr->UnregisterJobNotify(&second);
}

// Raw messages: a peer of its own connection that sends what the client
// library never would.
class RawPeer {
 public:
  RawPeer() { sd_bus_open_user(&bus_); }
  ~RawPeer() { sd_bus_flush_close_unref(bus_); }
  sd_bus* bus_ = nullptr;
  // The HRESULT of a method whose reply starts with one, or the error name.
  std::string Call(const char* path, const char* iface, const char* member, const char* types, ...) {
    sd_bus_message* m = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    std::string out;
    sd_bus_message_new_method_call(bus_, &m, kPmBusName, path, iface, member);
    va_list ap;
    va_start(ap, types);
    int r = types ? sd_bus_message_appendv(m, types, ap) : 0;
    va_end(ap);
    if (r >= 0) r = sd_bus_call(bus_, m, 10ull * 1000 * 1000, &error, &reply);
    int32_t hr = 0;
    if (r < 0) out = error.name ? error.name : "failed";
    else if (sd_bus_message_read(reply, "i", &hr) > 0) out = std::to_string(hr);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(m);
    return out;
  }
};

TEST_F(PrintManagerBus, RefusesBadMessagesAndKeepsServing) {
  std::unique_ptr<IKVPrintSvr2> svr = pmCreatePrintSvr(true, kServer);
  ASSERT_NE(svr, nullptr);
  const std::string denied = std::to_string(PM_E_ACCESSDENIED), invalid = std::to_string(PM_E_INVALIDARG);
  // Values of the wrong types are refused before anything is queued.
  PMVARIANT ints;
  const int32_t v[] = {1, 2};
  pmIntsToVariant(v, 2, &ints);
  EXPECT_EQ(svr->StartPrintJob(u"Korvaline", u"x", u"Lab", program_, args_, ints, PMVARIANT{}, 0), PM_E_INVALIDARG);
  EXPECT_EQ(svr->StartPrintJob(u"Korvaline", u"x", u"Lab", program_, args_, Data("d"), ints, 0), PM_E_INVALIDARG);
  // A program that is not one of the installation's is never started.
  EXPECT_EQ(svr->StartPrintJob(u"Korvaline", u"x", u"Lab", u"/bin/sh", u"-c true", Data("d"), PMVARIANT{}, 0),
            PM_E_ACCESSDENIED);
  EXPECT_EQ(svr->StartPrintJob(u"Korvaline", u"x", u"Lab", program_ + u"/../../../bin/sh", u"", Data("d"),
                               PMVARIANT{}, 0),
            PM_E_ACCESSDENIED);
  RawPeer raw;
  // Wrong signatures and unknown members: errors, not answers.
  for (const char* member : {"StartPrintJob", "GetNextJob", "StartPrintJobNotify"})
    EXPECT_EQ(raw.Call(kPmServerPath, kPmServerIface, member, "i", 5), "org.freedesktop.DBus.Error.InvalidArgs")
        << member;
  EXPECT_EQ(raw.Call(kPmServerPath, kPmServerIface, "Nothing", nullptr), "org.freedesktop.DBus.Error.UnknownMethod");
  // A text that is not UTF-8 cannot be sent at all; one that is too long
  // is refused.
  const std::string huge(kPmMaxText + 1, 'x');
  EXPECT_NE(raw.Call(kPmServerPath, kPmServerIface, "GetNextJob", "ss", huge.c_str(), "Lab"), "0");
  EXPECT_EQ(raw.Call("/kvprnsvr/job/99", kPmJobIface, "Completed", "i", 0), "org.freedesktop.DBus.Error.UnknownObject");

  // A job fetched by one program is answered to that program only.
  ASSERT_EQ(svr->StartPrintJob(u"Korvaline", u"mine", u"Lab", program_, args_, Data("d"), PMVARIANT{}, 0), PM_S_OK);
  IKVPrintSvrJob* job = nullptr;
  ASSERT_EQ(svr->GetNextJob(program_, u"Lab", &job), PM_S_OK);
  EXPECT_EQ(raw.Call("/kvprnsvr/job/1", kPmJobIface, "Completed", "i", 0), denied);
  EXPECT_EQ(raw.Call("/kvprnsvr/job/1", kPmJobIface, "CheckCancel", "i", 1), denied);
  EXPECT_EQ(job->CheckCancel(0), PM_S_FALSE);
  // The window's button pressed on it (through the program's own door):
  // the job is cancelled and the printing program hears of it.
  ASSERT_EQ(std::system((kServer + " --press 0 >/dev/null").c_str()), 0);
  EXPECT_EQ(job->CheckCancel(0), PM_S_OK);
  EXPECT_EQ(job->Completed(PM_E_FAIL), PM_S_OK);
  delete job;
  EXPECT_NE(std::system((kServer + " --press 0 2>/dev/null").c_str()), 0);  // no such line now
}

// Job file lists and job calls a submitter or printing program should never
// send: only regular files directly in the print manager's folder are
// deleted (not a link there, not its target, nothing outside or reached
// through ".."), a file that has already gone is passed over, lists and
// calls out of bounds are refused, and the print manager goes on serving.
TEST_F(PrintManagerBus, OddJobFilesAndCallsLeaveOtherFilesAndTheServerAlone) {
  std::unique_ptr<IKVPrintSvr2> svr = pmCreatePrintSvr(true, kServer);
  ASSERT_NE(svr, nullptr);
  const std::string outside = kvtest::NewTempDir("outside");
  kvtest::WriteFile(outside + "/victim", "victim");
  kvtest::WriteFile(outside + "/target", "target");
  kvtest::WriteFile(spool_ + "/../kept", "kept");
  ASSERT_EQ(symlink((outside + "/target").c_str(), (spool_ + "/link").c_str()), 0);
  const std::u16string own = SpoolFile("own");
  const std::vector<std::u16string> files = {
      kvos::ToUtf16(outside + "/victim"),    // outside the folder
      kvos::ToUtf16(spool_ + "/link"),       // a link in the folder
      kvos::ToUtf16(spool_ + "/../kept"),    // out of the folder by ".."
      kvos::ToUtf16(spool_ + "/gone"),       // never there
      kvos::ToUtf16(spool_ + "/"),           // the folder itself
      u"relative",
      u"",
      own};
  Recorder sink;
  ASSERT_EQ(svr->StartPrintJobNotify(u"Korvaline", u"odd", u"Lab", program_, args_, Data("d"), Files(files), 0, &sink),
            PM_S_OK);
  // A list longer than the print manager takes is refused as a whole.
  std::vector<std::u16string> many(kPmMaxListTexts + 1, own);
  EXPECT_NE(svr->StartPrintJob(u"Korvaline", u"many", u"Lab", program_, args_, Data("d"), Files(many), 0), PM_S_OK);
  IKVPrintSvrJob* job = nullptr;
  ASSERT_EQ(svr->GetNextJob(program_, u"Lab", &job), PM_S_OK);
  // Progress out of range, a status text over the status's length and a
  // window that does not exist are taken as they come.
  EXPECT_EQ(job->SetProgress(-5, 0), PM_S_OK);
  EXPECT_EQ(job->SetProgress(INT32_MAX, -1), PM_S_OK);
  EXPECT_EQ(job->SetStatus(std::u16string(kPmMaxText, u'\n')), PM_S_OK);
  EXPECT_EQ(job->SetWindow(0xFFFFFFFFu), PM_S_OK);
  EXPECT_EQ(std::system((kServer + " --jobs >/dev/null").c_str()), 0);
  RawPeer raw;
  // A job call with the wrong signature is an error, not an answer, even
  // from the program holding the job.
  EXPECT_EQ(raw.Call("/kvprnsvr/job/1", kPmJobIface, "Completed", "s", "x"), "org.freedesktop.DBus.Error.InvalidArgs");
  EXPECT_EQ(raw.Call(kPmServerPath, kPmWindowIface, "Press", "i", -1), std::to_string(PM_E_INVALIDARG));
  EXPECT_EQ(raw.Call(kPmServerPath, kPmWindowIface, "Press", "i", INT32_MAX), std::to_string(PM_E_INVALIDARG));
  EXPECT_EQ(job->Completed(PM_E_FAIL), PM_S_OK);
  delete job;
  // The submitter heard the failure; only the job's own file went.
  EXPECT_TRUE(WaitFor([&] {
    const std::vector<std::string> calls = sink.Calls();
    return !calls.empty() && calls.back() == "Completed " + std::to_string(PM_E_FAIL);
  }));
  EXPECT_TRUE(WaitFor([&] { return access(kvos::ToUtf8(own).c_str(), F_OK) != 0; }));
  EXPECT_EQ(kvtest::ReadFile(outside + "/victim"), "victim");
  EXPECT_EQ(kvtest::ReadFile(outside + "/target"), "target");
  EXPECT_EQ(kvtest::ReadFile(spool_ + "/../kept"), "kept");
  struct stat st {};
  EXPECT_EQ(lstat((spool_ + "/link").c_str(), &st), 0);
  // And it goes on serving.
  ASSERT_EQ(svr->StartPrintJob(u"Korvaline", u"next", u"Lab", program_, args_, Data("next"), PMVARIANT{}, 0), PM_S_OK);
  ASSERT_EQ(svr->GetNextJob(program_, u"Lab", &job), PM_S_OK);
  PMVARIANT data;
  ASSERT_EQ(job->GetData(&data), PM_S_OK);
  EXPECT_EQ(std::string(data.bytes.begin(), data.bytes.end()), "next");
  EXPECT_EQ(job->Completed(PM_S_OK), PM_S_OK);
  delete job;
  svr->UnregisterJobNotify(&sink);
}

}  // namespace
}  // namespace pm
