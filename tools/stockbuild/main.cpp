// stockbuild <description.txt> <output.dbx>: writes the stock file that the
// text description describes (format in stockbuild.h).
// stockbuild --products <first id> <output folder> <stamp> <table.tsv>...:
// writes one stock file per maker of the product tables, then the stamp.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "kvos/cliargs.h"
#include "stockbuild.h"

namespace {

// Returns false after a message on stderr, with the temporary file removed, so callers only have
// to pass the failure on. Empty bytes give an empty file, which is how the stamp is made.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Written beside the target first, so that a failed run leaves no
  // half-written stock file behind.
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "stockbuild: cannot write %s\n", temp.c_str());
      std::remove(temp.c_str());
      return false;
    }
  }
  // The stream's block has ended by now, so its buffer is flushed and the file closed before the
  // rename puts it in place.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "stockbuild: cannot write %s\n", path.c_str());
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool ReadText(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "stockbuild: cannot read %s\n", path);
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  *out = text.str();
  return true;
}

// Arguments from argv[5] on are tables. All of them are parsed before the first file is written,
// so a bad table leaves the existing stock files and the stamp as they were. The makers list is
// shared, so a maker found in two tables still gets one file.
int Products(int argc, char** argv) {
  const uint32_t firstId = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  std::vector<stockbuild::Maker> makers;
  uint32_t id = firstId;
  for (int i = 5; i < argc; ++i) {
    std::string text, error;
    if (!ReadText(argv[i], &text)) return 1;
    // Ids continue across tables.
    size_t before = 0;
    for (const auto& m : makers) before += m.description.stocks.size();
    if (!stockbuild::ParseProducts(text, id, &makers, &error)) {
      std::fprintf(stderr, "stockbuild: %s: %s\n", argv[i], error.c_str());
      return 1;
    }
    size_t after = 0;
    for (const auto& m : makers) after += m.description.stocks.size();
    // ParseProducts takes the id by value, so the ids it used are counted from the stocks it
    // added. A row that adds a label to a listed part uses none: from id 100, five rows with two
    // naming the same new part add four stocks, and the next table starts at 104.
    id += static_cast<uint32_t>(after - before);
  }
  for (const auto& m : makers) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!stockbuild::Write(m.description, &bytes, &error)) {
      std::fprintf(stderr, "stockbuild: %s: %s\n", m.name.c_str(), error.c_str());
      return 1;
    }
    if (!WriteFile(std::string(argv[3]) + "/" + stockbuild::MakerFileName(m.name) + ".dbx", bytes)) return 1;
  }
  // The stamp comes last, so a run that fails on any maker does not renew it.
  return WriteFile(argv[4], {}) ? 0 : 1;
}

const kvcli::Tool kTool = {
    "stockbuild",
    "usage: stockbuild <description.txt> <output.dbx>\n"
    "       stockbuild --products <first id> <folder> <stamp> <table.tsv>...\n"
    "Writes the stock file a text description describes, or one stock file per maker of the\n"
    "product tables and then the stamp file.\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {{"--products", 3}}};

}  // namespace

int main(int argc, char** argv) {
  // A negative status means carry on; anything else is the exit code.
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc >= 6 && std::string(argv[1]) == "--products") return Products(argc, argv);
  if (argc != 3) return kvcli::Refuse(kTool, "bad arguments", nullptr);
  std::string text, error;
  if (!ReadText(argv[1], &text)) return 1;
  stockbuild::Description d;
  std::vector<uint8_t> bytes;
  // Write runs only once Parse has succeeded, so the error text belongs to the step that failed.
  if (!stockbuild::Parse(text, &d, &error) || !stockbuild::Write(d, &bytes, &error)) {
    std::fprintf(stderr, "stockbuild: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return WriteFile(argv[2], bytes) ? 0 : 1;
}
