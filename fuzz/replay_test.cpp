// Replays every saved input of every fuzz target through the target's own
// function in the sanitizer build: the seed corpus (each must read without
// a fault) and the inputs that once crashed, hung or leaked a reader
// (fuzz/regressions/<target>/), so that each fault found stays fixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzztarget.h"
#include "kvtest.h"

namespace fs = std::filesystem;

namespace {

// Lists the regular files directly inside fuzz/<kind>/<target> of the source tree, leaving out
// names that begin with a dot. Subfolders are not entered.
std::vector<fs::path> Inputs(const std::string& kind, const std::string& target) {
  std::vector<fs::path> files;
  const fs::path dir = fs::path(KV_SOURCE_DIR) / "fuzz" / kind / target;
  std::error_code ec;
  // With the error code passed in, a folder that cannot be opened yields an empty range instead of
  // an exception, so a target without a regressions folder simply adds nothing.
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
  // Directory order is unspecified; sorting keeps the replay order the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<const char*> {
 protected:
  // Runs before each target's test, but the set-up does its work once per process, so all tests
  // run in one process share the same private folders.
  void SetUp() override { kvfuzz::PrepareProcess(); }
};

TEST_P(FuzzReplay, SeedsAndRegressionsReadWithoutFault) {
  const std::string target = GetParam();
  const auto it = kvfuzz::Targets().find(target);
  // Must stop the test here, since the iterator is dereferenced below.
  ASSERT_NE(it, kvfuzz::Targets().end()) << "no fuzz target " << target;
  const std::vector<fs::path> seeds = Inputs("corpus", target);
  // Not fatal: the regressions are still replayed when the seeds are missing.
  EXPECT_FALSE(seeds.empty()) << "the seed corpus of " << target << " is empty";
  std::vector<fs::path> all = seeds;
  for (const fs::path& p : Inputs("regressions", target)) all.push_back(p);
  for (const fs::path& p : all) {
    SCOPED_TRACE(p.string());
    const std::string bytes = kvtest::ReadFile(p.string());
    // Zero does not mean the bytes were accepted: targets such as registry return it for refused
    // input too. A failed round trip aborts inside this call and ends the process.
    EXPECT_EQ(it->second(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

// Each name must equal the one given to KV_FUZZ_TARGET, and a new target is replayed only once it
// is listed here. The name also becomes the test's suffix, as in ".../rows", so it must stay
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::Values("document", "stockfile", "compress", "fvb", "json", "xml", "picture",
                                           "imagedecode", "olerecord", "settings", "registry", "datafile", "rows", "controlfile", "ini", "bgini",
                                           "handover", "designfile", "compatfile", "printattr",
                                           "artwork", "fields", "catindex", "editscript", "mergetext", "mergedbf",
                                           "fieldcodes", "pagecmd", "effectfile", "barcode", "odbcconn", "clipdesc", "devmode", "gxres",
                                           "bundle", "stocktemplate", "playlisttext", "playlistdb",
                                           "thumbnail", "docinfo", "exchangefile", "packagemanifest", "packageupdate", "gallerylisting", "mp3tags",
                                           "cddbreply", "cdplayerini", "cdtext", "m4atags", "itunesplist", "rptable",
                                           "calibration", "llsanswers", "llsbitmap", "printdata", "setupdb", "picedit",
                                           "userprofiles", "ctlscript", "installini", "itunessonglist", "playlistfiles", "mmplaylistfile",
                                           "updaterreply", "pmmessages"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
