// The README's tour, run as written: every ```sh block of README.md, in
// order, in a copy of the samples folder, with the README's program folder
// (build/default/bin) taken to this build's. What each step makes is then
// read back with poppler's tools and libpng, never with our own readers.
// The tour writes only into its folder "out": the copy of the tree is the
// same afterwards everywhere else. Every program it runs is one that
// tools/run.sh (the README's main command) builds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace fs = std::filesystem;

namespace {

// The shell blocks of a Markdown text, in order.
std::vector<std::string> ShellBlocks(const std::string& markdown) {
  std::vector<std::string> blocks;
  std::istringstream in(markdown);
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!inside && line == "```sh") {
      inside = true;
      block.clear();
    } else if (inside && line == "```") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      block += line + "\n";
    }
  }
  return blocks;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

int PdfPages(const std::string& pdf) {
  const std::string info = Output("pdfinfo '" + pdf + "' 2>/dev/null");
  const size_t at = info.find("Pages:");
  return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

// The width and height a PNG file's header gives, or 0 x 0.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  const std::string bytes = kvtest::ReadFile(path);
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  auto be = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
           uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
  };
  return {be(16), be(20)};
}

// The text of a file as UTF-8: a UTF-16 little-endian file (with its
// byte-order mark) decoded by hand, any other file as it stands.
std::string Utf8Text(const std::string& bytes) {
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return bytes;
  std::string out;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    uint32_t c = uint8_t(bytes[i]) | uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const uint32_t low = uint8_t(bytes[i + 2]) | uint32_t(uint8_t(bytes[i + 3])) << 8;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | c >> 18);
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The records of a CSV file with field names and no quoted commas.
std::vector<std::vector<std::string>> CsvRecords(const std::string& path) {
  std::vector<std::vector<std::string>> records;
  std::istringstream in(Utf8Text(kvtest::ReadFile(path)));
  std::string line;
  bool names = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (names) {
      names = false;
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream l(line);
    std::string f;
    while (std::getline(l, f, ',')) {
      if (f.size() >= 2 && f.front() == '"' && f.back() == '"') f = f.substr(1, f.size() - 2);
      fields.push_back(f);
    }
    records.push_back(fields);
  }
  return records;
}

// Every file under `root` but those under `root`/out, with its bytes.
std::map<std::string, std::string> TreeOutsideOut(const std::string& root) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    if (relative == "out") {
      it.disable_recursion_pending();
      continue;
    }
    if (!it->is_directory()) files[relative] = kvtest::ReadFile(it->path().string());
  }
  return files;
}

// The programs tools/run.sh builds: the names of its "targets=(...)" line.
std::set<std::string> RunShTargets() {
  const std::string run = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tools/run.sh");
  std::set<std::string> names;
  const size_t at = run.find("\ntargets=(");
  if (at == std::string::npos) return names;
  std::istringstream in(run.substr(at + 10, run.find(')', at) - at - 10));
  std::string name;
  while (in >> name) names.insert(name);
  return names;
}

TEST(ReadmeTour, RunsAsWritten) {
  const std::string readme = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/README.md");
  const std::vector<std::string> blocks = ShellBlocks(readme);
  ASSERT_GE(blocks.size(), 4u) << "the README's tour has lost its steps";
  // After the main command the programs are there: run.sh builds each one
  // a block runs.
  const std::set<std::string> built = RunShTargets();
  ASSERT_FALSE(built.empty()) << "tools/run.sh names no targets";
  for (const std::string& block : blocks)
    for (size_t at = block.find("build/default/bin/"); at != std::string::npos;
         at = block.find("build/default/bin/", at + 1)) {
      const size_t from = at + 18;
      size_t end = from;
      while (end < block.size() && (std::isalnum(static_cast<unsigned char>(block[end])) || block[end] == '_')) ++end;
      const std::string program = block.substr(from, end - from);
      EXPECT_TRUE(built.count(program)) << program << " is run by the README but not built by tools/run.sh";
    }
  const std::string dir = kvtest::NewTempDir("tour");
  std::error_code ec;
  fs::copy(std::string(KV_SOURCE_DIR) + "/samples", dir + "/samples", fs::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string scripts = kvtest::NewTempDir("tourscripts");
  const std::map<std::string, std::string> before = TreeOutsideOut(dir);
  for (size_t i = 0; i < blocks.size(); ++i) {
    const std::string script = scripts + "/step" + std::to_string(i) + ".sh";
    ASSERT_TRUE(kvtest::WriteFile(script, Replaced(blocks[i], "build/default/bin/", std::string(KV_BIN_DIR) + "/")));
    const std::string log = scripts + "/step" + std::to_string(i) + ".log";
    EXPECT_EQ(Shell("cd '" + dir + "' && bash -euo pipefail '" + script + "' >'" + log + "' 2>&1"), 0)
        << blocks[i] << kvtest::ReadFile(log);
  }
  // Nothing outside "out" was written, changed or removed.
  const std::map<std::string, std::string> after = TreeOutsideOut(dir);
  for (const auto& [name, bytes] : after) {
    const auto was = before.find(name);
    EXPECT_TRUE(was != before.end()) << name << " was written outside out/";
    if (was != before.end()) EXPECT_TRUE(was->second == bytes) << name << " was changed";
  }
  for (const auto& [name, bytes] : before) EXPECT_TRUE(after.count(name)) << name << " was removed";

  // The sample printed to a PDF file: its two layouts' sheets.
  EXPECT_GE(PdfPages(dir + "/out/summer.pdf"), 1);
  // The straight print to the PDF file printer, beside the copy it prints.
  EXPECT_GE(PdfPages(dir + "/out/straight.pdf"), 1);
  // The print the automation script asked for.
  EXPECT_GE(PdfPages(dir + "/out/automation.pdf"), 1);
  // The thumbnail the sample carries, at most 256 pixels a side.
  const auto thumbnail = PngSize(dir + "/out/summer-thumbnail.png");
  EXPECT_GT(thumbnail.first, 0u);
  EXPECT_LE(std::max(thumbnail.first, thumbnail.second), 256u);

  // The merge: every record of the CSV on a label of its own, each label
  // different.
  const auto records = CsvRecords(dir + "/samples/mailing.csv");
  ASSERT_GE(records.size(), 2u);
  const std::string text = Output("pdftotext -layout '" + dir + "/out/mailing.pdf' - 2>/dev/null");
  for (const auto& r : records) {
    ASSERT_FALSE(r.empty());
    EXPECT_NE(text.find(r[0]), std::string::npos) << "record " << r[0] << " is not printed";
  }

  // The disc design at 200 dpi: a square picture as large as the disc.
  const auto disc = PngSize(dir + "/out/disc.png");
  EXPECT_GT(disc.first, 800u);
  EXPECT_EQ(disc.first, disc.second);
  // The sheets as the screen shows them.
  EXPECT_GT(PngSize(dir + "/out/sheets.png").first, 0u);
  // The automation script's playlist, in the UTF-16 exchange form.
  EXPECT_EQ(kvtest::ReadFile(dir + "/out/mix.txt").substr(0, 4), std::string("\xFF\xFE[\0", 4));
}


// Members the prose of README.md and docs/*.md gives an automation object:
// in a paragraph, a call in backticks (`app.Open()`, `PrintFile(FILE)`)
// after the object's ProgID in backticks (`KVCD5Control.App`). Each is
// called as named, every argument a text, by kvcd4ctl with no designer
// registered (no member then starts one): the object must answer it.
TEST(ReadmeTour, EveryMemberTheTextGivesAnObjectIsOneItAnswers) {
  std::vector<std::string> files = {std::string(KV_SOURCE_DIR) + "/README.md"};
  for (const auto& e : fs::directory_iterator(std::string(KV_SOURCE_DIR) + "/docs"))
    if (e.path().extension() == ".md") files.push_back(e.path().string());
  struct Claim {
    std::string where, object, call;
  };
  std::vector<Claim> claims;
  for (const std::string& file : files) {
    std::istringstream in(kvtest::ReadFile(file));
    std::string line, object;
    bool fenced = false;
    while (std::getline(in, line)) {
      if (line.rfind("```", 0) == 0) fenced = !fenced;
      if (fenced || line.empty()) {
        object.clear();
        continue;
      }
      for (size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1)) {
        const size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string code = line.substr(open + 1, close - open - 1);
        open = close;
        if (code.rfind("KVCD", 0) == 0 && code.find("Control.") != std::string::npos &&
            code.find_first_of(" (") == std::string::npos) {
          object = code;
          continue;
        }
        const size_t paren = code.find('(');
        if (object.empty() || paren == std::string::npos || code.back() != ')') continue;
        std::string member = code.substr(0, paren);
        if (member.find('.') != std::string::npos) member = member.substr(member.rfind('.') + 1);
        if (member.empty() || !std::all_of(member.begin(), member.end(), [](char c) {
              return std::isalnum(static_cast<unsigned char>(c)) != 0;
            }))
          continue;
        const std::string args = code.substr(paren + 1, code.size() - paren - 2);
        std::string call = "x." + member + "(";
        if (args.find_first_not_of(' ') != std::string::npos) {
          const size_t count = 1 + static_cast<size_t>(std::count(args.begin(), args.end(), ','));
          for (size_t i = 0; i < count; ++i) call += std::string(i ? ", " : "") + "\"x\"";
        }
        claims.push_back(Claim{fs::path(file).filename().string(), object, call + ")"});
      }
    }
  }
  ASSERT_FALSE(claims.empty()) << "the README names no member of an automation object";
  const std::string home = kvtest::NewTempDir("memberhome");
  for (const Claim& c : claims) {
    SCOPED_TRACE(c.where + ": " + c.object + " " + c.call);
    const std::string log = home + "/kvcd4ctl.log";
    EXPECT_EQ(Shell("cd '" + home + "' && HOME='" + home + "' XDG_CONFIG_HOME='" + home + "/config' '" +
                    std::string(KV_BIN_DIR) + "/kvcd4ctl' -e 'x = new " + c.object + "' '" + c.call + "' >'" + log +
                    "' 2>&1"),
              0)
        << kvtest::ReadFile(log);
  }
}

// The control-file example `kvl --help` shows, run as written from the
// folder of its document (its output folder, /tmp/, taken to the test's
// own): it prints.
TEST(KvlHelp, ItsExampleRunsAsWritten) {
  const std::string help = Output("'" + std::string(KV_BIN_DIR) + "/kvl' --help");
  const size_t from = help.find("Example:\n");
  ASSERT_NE(from, std::string::npos) << help;
  std::istringstream lines(help.substr(from + 9));
  std::string line, example;
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) example += line.substr(2) + "\n";
  ASSERT_NE(example.find("<Korvaline-Control>"), std::string::npos) << example;
  const std::string dir = kvtest::NewTempDir("helpexample");
  std::error_code ec;
  fs::copy_file(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd", dir + "/disc.kvd", ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(kvtest::WriteFile(dir + "/example.xml", Replaced(example, ">/tmp/", ">" + dir + "/")));
  const std::string log = dir + "/kvl.log";
  EXPECT_EQ(Shell("cd '" + dir + "' && '" + std::string(KV_BIN_DIR) + "/kvl' -@:example.xml >'" + log + "' 2>&1"), 0)
      << example << kvtest::ReadFile(log);
  EXPECT_GE(PdfPages(dir + "/disc.pdf"), 1) << example;
}


// The file printers `kvl --help` names take a straight print as named.
TEST(KvlHelp, TheFilePrintersItNamesPrint) {
  const std::string help = Output("'" + std::string(KV_BIN_DIR) + "/kvl' --help");
  std::vector<std::string> printers;
  for (size_t at = help.find("\"Korvaline "); at != std::string::npos; at = help.find("\"Korvaline ", at + 1)) {
    const size_t end = help.find('"', at + 1);
    ASSERT_NE(end, std::string::npos);
    printers.push_back(help.substr(at + 1, end - at - 1));
  }
  ASSERT_EQ(printers.size(), 2u) << help;
  for (const std::string& printer : printers) {
    SCOPED_TRACE(printer);
    const std::string dir = kvtest::NewTempDir("helpprinter");
    std::error_code ec;
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd", dir + "/disc.kvd", ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string log = dir + "/kvl.log";
    EXPECT_EQ(Shell("cd '" + dir + "' && '" + std::string(KV_BIN_DIR) + "/kvl' '-q:" + dir + "/disc.kvd:" + printer +
                    "' >'" + log + "' 2>&1"),
              0)
        << kvtest::ReadFile(log);
    EXPECT_TRUE(fs::exists(dir + "/disc.pdf") || fs::exists(dir + "/disc.png")) << kvtest::ReadFile(log);
  }
}

}  // namespace
