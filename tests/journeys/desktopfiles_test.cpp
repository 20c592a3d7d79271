// What the desktop sees of the project's files: the document type its MIME
// description gives (read back by the desktop's own MIME database and
// lookup, shared-mime-info and gio), and the thumbnail of the shipped
// sample project.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kvtest.h"

namespace fs = std::filesystem;

namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The type the desktop gives a file by its bytes alone (no name to go by),
// with the project's MIME description the only one installed.
TEST(DesktopFiles, TheDocumentTypeClaimsDocumentsAndNoOtherFileOfTheContainer) {
  const std::string dir = kvtest::NewTempDir("mime");
  const std::string data = dir + "/data";
  fs::create_directories(data + "/mime/packages");
  fs::copy_file(std::string(KV_SOURCE_DIR) + "/kvshellex/korvaline-mime.xml", data + "/mime/packages/korvaline.xml");
  ASSERT_EQ(Shell("update-mime-database '" + data + "/mime' >/dev/null 2>&1"), 0);
  struct Case {
    const char* sample;
    bool claimed;
  } const cases[] = {
      {"samples/summer.kvd", true},   // a label document
      {"samples/mailing.kvd", true},
      {"samples/summer.dst", false},  // an adaptive design: the same container, another kind
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    const std::string nameless = dir + "/file";
    fs::remove(nameless);
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/" + c.sample, nameless);
    const std::string type = Output("XDG_DATA_HOME='" + data + "' XDG_DATA_DIRS='" + dir +
                                    "/none' gio info -a standard::content-type '" + nameless + "' 2>&1");
    ASSERT_NE(type.find("standard::content-type:"), std::string::npos) << type;
    EXPECT_EQ(type.find("application/x-korvaline-project") != std::string::npos, c.claimed) << type;
  }
  // A template is the same container: its name tells it from a document.
  const struct {
    const char* name;
    const char* type;
  } named[] = {{"cover.kvt", "application/x-korvaline-template"}, {"cover.kvd", "application/x-korvaline-project"}};
  for (const auto& n : named) {
    const std::string file = dir + "/" + n.name;
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd", file, fs::copy_options::overwrite_existing);
    const std::string type = Output("XDG_DATA_HOME='" + data + "' XDG_DATA_DIRS='" + dir +
                                    "/none' gio info -a standard::content-type '" + file + "' 2>&1");
    EXPECT_NE(type.find(std::string("standard::content-type: ") + n.type + "\n"), std::string::npos)
        << n.name << ": " << type;
  }
}

// The shipped sample projects carry the picture a save gives them, so the
// thumbnailer the desktop runs has one to show.
TEST(DesktopFiles, TheSamplesCarryAThumbnail) {
  const std::string dir = kvtest::NewTempDir("samplethumb");
  for (const char* sample : {"summer.kvd", "mailing.kvd"}) {
    SCOPED_TRACE(sample);
    const std::string png = dir + "/" + sample + ".png";
    EXPECT_EQ(Shell("'" + std::string(KV_BIN_DIR) + "/kvthumbnail' -s 128 '" + std::string(KV_SOURCE_DIR) +
                    "/samples/" + sample + "' '" + png + "' 2>/dev/null"),
              0);
    const std::string bytes = kvtest::ReadFile(png);
    ASSERT_GE(bytes.size(), 24u);
    EXPECT_EQ(bytes.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
  }
}

}  // namespace
