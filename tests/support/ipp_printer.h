// A real IPP printer for a test: ippeveprinter on loopback, started by
// tools/ipp_printer.sh (with its own avahi-daemon on a private bus) and
// stopped when the object goes. It is listed to the printer family under
// `name` through KV_IPP_PRINTERS.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kvtest.h"
#include "printer_tools.h"

namespace kvtest::printer {

// The source tree, whose tools/ipp_printer.sh starts the printer.
inline std::string IppSourceDir() {
#ifdef KV_SOURCE_DIR
  return KV_SOURCE_DIR;
#else
  return kvtest::SourceDir();
#endif
}

class IppPrinter {
 public:
  explicit IppPrinter(const std::string& name = "KV Lab") : name_(name) {
    dir_ = kvtest::NewTempDir("ipp");
    const std::string script = IppSourceDir() + "/tools/ipp_printer.sh";
    status_ = Run("bash '" + script + "' start '" + dir_ + "' >'" + dir_ + "/start.log' 2>&1");
    uri_ = kvtest::ReadFile(dir_ + "/uri");
    while (!uri_.empty() && (uri_.back() == '\n' || uri_.back() == ' ')) uri_.pop_back();
    if (Ok()) setenv("KV_IPP_PRINTERS", (name_ + "=" + uri_).c_str(), 1);
  }
  ~IppPrinter() {
    unsetenv("KV_IPP_PRINTERS");
    Run("bash '" + IppSourceDir() + "/tools/ipp_printer.sh' stop '" + dir_ + "' >/dev/null 2>&1");
  }
  IppPrinter(const IppPrinter&) = delete;
  IppPrinter& operator=(const IppPrinter&) = delete;

  bool Ok() const { return status_ == 0 && !uri_.empty(); }
  // Why it did not start.
  std::string StartLog() const { return kvtest::ReadFile(dir_ + "/start.log"); }
  const std::string& Name() const { return name_; }
  std::u16string Name16() const { return std::u16string(name_.begin(), name_.end()); }
  const std::string& Uri() const { return uri_; }
  std::string Spool() const { return dir_ + "/spool"; }

  // The attributes of a job as ipptool prints them ("name (type) = value"
  // lines).
  std::string JobAttributes(int32_t job) const {
    const std::string test = dir_ + "/job.test";
    kvtest::WriteFile(test,
                      "{\n NAME \"job\"\n OPERATION Get-Job-Attributes\n GROUP operation-attributes-tag\n"
                      " ATTR charset attributes-charset utf-8\n ATTR naturalLanguage attributes-natural-language en\n"
                      " ATTR uri printer-uri $uri\n ATTR integer job-id $job_id\n"
                      " ATTR name requesting-user-name $user\n"
                      " ATTR keyword requested-attributes all\n STATUS successful-ok\n}\n");
    return Output("ipptool -tv -d job_id=" + std::to_string(job) + " '" + uri_ + "' '" + test + "'");
  }
  // Waits (up to 30 s) until the job's state is one of the final ones
  // (7 canceled, 8 aborted, 9 completed) and returns it; 0 on time-out.
  int WaitForJobEnd(int32_t job) const {
    for (int i = 0; i < 300; ++i) {
      const std::string a = JobAttributes(job);
      const struct {
        const char* text;
        int state;
      } ends[] = {{"job-state (enum) = canceled", 7}, {"job-state (enum) = aborted", 8},
                  {"job-state (enum) = completed", 9}};
      for (const auto& e : ends)
        if (a.find(e.text) != std::string::npos) return e.state;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
  }
  // The documents the printer kept for a job (its spool files).
  std::vector<std::string> JobFiles(int32_t job) const {
    std::vector<std::string> out;
    const std::string prefix = std::to_string(job) + "-";
    for (const std::string& f : FileNames(Spool()))
      if (f.rfind(prefix, 0) == 0) out.push_back(Spool() + "/" + f);
    return out;
  }

 private:
  std::string name_, dir_, uri_;
  int status_ = -1;
};

}  // namespace kvtest::printer
