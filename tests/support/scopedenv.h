// Environment variables set for one test and put back as they were (or
// removed again) when it ends, so that the next test in the same process
// does not run under them.
#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->was) setenv(it->name.c_str(), it->value.c_str(), 1);
      else unsetenv(it->name.c_str());
    }
  }
  void Set(const std::string& name, const std::string& value) {
    const char* was = std::getenv(name.c_str());
    saved_.push_back(Saved{name, was != nullptr, was ? was : ""});
    setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  struct Saved {
    std::string name;
    bool was;
    std::string value;
  };
  std::vector<Saved> saved_;
};

}  // namespace kvtest
