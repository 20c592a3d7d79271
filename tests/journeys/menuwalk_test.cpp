// Journey: every item of the frame's menus does what it says. The menus are
// read off the frame's bar as a user walks it (File by its letter, then the
// Right arrow over every title, round to File again), with the sample
// project open and with no document; then every item the menu offers is
// picked on a designer of its own and has to reach a handler: the command
// routing names a command no one took, and kvedit stops on it ("reached no
// handler"). With a document the bar is the main menu's ten titles, with
// Printer Setup the document window's command; without one it is the short
// menu's four, with the frame's own Print Setup.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct EditRun {
  int status = -1;
  std::string out, err;
};

// kvedit in `dir` (settings of its own there, so no start-up document of
// another run comes up) on a copy of the sample project, or with no
// document when `withDocument` is false.
EditRun Edit(const std::string& dir, bool withDocument, const std::string& script) {
  kvtest::WriteFile(dir + "/script.txt", script);
  std::string operands = "--no-document script.txt";
  if (withDocument) {
    kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
    operands = "summer.kvd script.txt --frame 21";
  }
  const std::string command = "cd '" + dir + "' && mkdir -p cfg && XDG_CONFIG_HOME='" + dir +
                              "/cfg' timeout 300 " + Bin("kvedit") + " " + operands + " >out.txt 2>err.txt";
  EditRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = kvtest::ReadFile(dir + "/out.txt");
  r.err = kvtest::ReadFile(dir + "/err.txt");
  return r;
}

struct Item {
  unsigned id = 0;
  bool greyed = false;
  std::string text;
};
struct Menu {
  int hot = -1;
  std::vector<Item> items;
};

// The menus of a run's "menu-state" lines, in order.
std::vector<Menu> Menus(const std::string& out) {
  std::vector<Menu> menus;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string menu, what;
    words >> menu >> what;
    if (menu != "menu") continue;
    if (what == "hot") {
      menus.emplace_back();
      words >> menus.back().hot;
    } else if (what == "item" && !menus.empty()) {
      int position = 0;
      Item item;
      words >> position >> item.id;
      std::string word;
      while (words >> word && (word == "greyed" || word == "checked" || word == "selected"))
        if (word == "greyed") item.greyed = true;
      std::getline(words, item.text);
      item.text = word + item.text;
      menus.back().items.push_back(item);
    }
  }
  return menus;
}

// The bar walked: File by its letter, then Right over every title and one
// more (which comes round to File).
std::vector<Menu> WalkBar(const std::string& dir, bool withDocument, int titles) {
  std::string script = "menu-key F alt\nmenu-state\n";
  for (int i = 0; i < titles; ++i) script += "menu-key 39\nmenu-state\n";
  const EditRun r = Edit(dir, withDocument, script);
  EXPECT_EQ(r.status, 0) << r.err;
  return Menus(r.out);
}

const Item* Find(const Menu& menu, unsigned id) {
  for (const Item& item : menu.items)
    if (item.id == id) return &item;
  return nullptr;
}

TEST(MenuWalkJourney, TheBarShowsTheMainMenuWithADocumentAndTheShortMenuWithout) {
  const std::string dir = kvtest::NewTempDir("menuwalk-bar");
  struct Case {
    bool withDocument;
    int titles;
    unsigned printerSetup, notThere;
    const char* printerText;
    std::vector<unsigned> file;  // File items the case needs
  } cases[] = {
      {true, 10, 450, 354, "P&rinter Setup...", {353, 352, 356, 441, 443, 448, 122, 132, 121, 355}},
      {false, 4, 354, 450, "Print Set&up...", {353, 352, 127, 468, 470, 355}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withDocument ? "with the sample open" : "with no document");
    const std::string at = dir + (c.withDocument ? "/document" : "/none");
    std::filesystem::create_directories(at);
    const std::vector<Menu> menus = WalkBar(at, c.withDocument, c.titles);
    ASSERT_EQ(menus.size(), static_cast<size_t>(c.titles) + 1);
    for (int i = 0; i < c.titles; ++i) {
      EXPECT_EQ(menus[i].hot, i);
      EXPECT_FALSE(menus[i].items.empty()) << "menu " << i;
    }
    EXPECT_EQ(menus[c.titles].hot, 0) << "Right after the last title comes back to File, not to another title";
    const Item* setup = Find(menus[0], c.printerSetup);
    ASSERT_NE(setup, nullptr) << "no printer setup in File";
    EXPECT_EQ(setup->text, c.printerText);
    EXPECT_EQ(Find(menus[0], c.notThere), nullptr) << "the other printer setup command is in File";
    for (unsigned id : c.file) EXPECT_NE(Find(menus[0], id), nullptr) << "File lacks command " << id;
  }
}

TEST(MenuWalkJourney, EveryItemTheMenusOfferReachesAHandler) {
  const std::string dir = kvtest::NewTempDir("menuwalk-items");
  struct Mode {
    bool withDocument;
    int titles;
    const char* name;
  } modes[] = {{true, 10, "document"}, {false, 4, "none"}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    const std::string at = dir + "/" + mode.name;
    std::filesystem::create_directories(at + "/bar");
    std::set<unsigned> offered;
    for (const Menu& menu : WalkBar(at + "/bar", mode.withDocument, mode.titles))
      for (const Item& item : menu.items)
        if (item.id && !item.greyed) offered.insert(item.id);
    ASSERT_FALSE(offered.empty());
    // Each item picked on a designer of its own, three at a time.
    const std::vector<unsigned> ids(offered.begin(), offered.end());
    for (size_t first = 0; first < ids.size(); first += 3) {
      std::vector<std::future<EditRun>> runs;
      for (size_t i = first; i < ids.size() && i < first + 3; ++i) {
        const std::string one = at + "/" + std::to_string(ids[i]);
        std::filesystem::create_directories(one);
        runs.push_back(std::async(std::launch::async, [one, mode, id = ids[i]] {
          return Edit(one, mode.withDocument, "view-command " + std::to_string(id) + "\n");
        }));
      }
      for (size_t i = first; i < ids.size() && i < first + 3; ++i) {
        const EditRun r = runs[i - first].get();
        SCOPED_TRACE("command " + std::to_string(ids[i]));
        EXPECT_FALSE(Has(r.err, "reached no handler")) << r.err;
        // Done, or the command closed what it is meant to close: Close and
        // Close All the document's window.
        const bool closed = r.status == 1 && (Has(r.err, "closed the document window") || Has(r.err, "frame closed"));
        EXPECT_TRUE(r.status == 0 || closed) << "status " << r.status << ": " << r.err;
        if (mode.withDocument && (ids[i] == 356 || ids[i] == 365)) EXPECT_TRUE(closed) << r.err;
      }
    }
  }
}

// What the routing says of a command no one takes, at the document's end
// of the route and at the frame's: kvedit stops there, saving nothing.
TEST(MenuWalkJourney, ACommandNoOneTakesStopsTheScript) {
  const std::string dir = kvtest::NewTempDir("menuwalk-dropped");
  struct Case {
    bool withDocument;
    const char* name;
    unsigned command;
  } cases[] = {
      {true, "document", 354},  // the frame's printer setup, while a document is active
      {false, "none", 456},     // Copy, with no window to take it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string at = dir + "/" + c.name;
    std::filesystem::create_directories(at);
    const EditRun r = Edit(at, c.withDocument, "view-command " + std::to_string(c.command) + "\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(Has(r.err, "script.txt: line 1: command " + std::to_string(c.command) + " reached no handler"))
        << r.err;
  }
}

}  // namespace
