// Journey: the states of the menus' items (greyed, checked) in three
// selection states of the sample project, read off the frame's bar as a
// user walks it (Alt+F, then Right over every title), against a model of
// the command-state rules written here from the rules' own words (not
// from the designer's code): nothing selected in the pointer tool, a text
// frame being edited with a selection, and a picture selected. Each state
// gives the model its facts: text mode or not, what is selected, the
// view's option flags and its design (the sample's block has two designs).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvpictures.h"
#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

enum class Selected { kNothing, kText, kPicture };

struct Facts {
  bool textMode = false;
  Selected selected = Selected::kNothing;
  unsigned viewFlags = 0;
  int design = 0;
  int designs = 2;
};

// What the rules say of one item: -1 where they say nothing for the state.
struct Want {
  int enabled = -1, checked = -1;
};

std::map<unsigned, Want> Model(const Facts& f) {
  std::map<unsigned, Want> m;
  auto enabled = [&](unsigned id, bool on) { m[id].enabled = on ? 1 : 0; };
  auto checked = [&](unsigned id, bool on) { m[id].checked = on ? 1 : 0; };
  const bool text = f.textMode, picture = f.selected == Selected::kPicture;
  const bool object = picture;  // a current object outside the text tools
  // Cut and Copy: greyed only while there is nothing to copy (no current
  // object outside the text tools, no text selected in them). Paste and
  // its kin: the clipboards are empty.
  enabled(455, text ? f.selected == Selected::kText : object);
  enabled(456, text ? f.selected == Selected::kText : object);
  for (unsigned id : {457u, 458u, 136u}) enabled(id, false);
  // Find and Replace always; Find Next once a search was made (none was).
  enabled(460, true);
  enabled(461, true);
  enabled(462, false);
  // Bring to Front and Send to Back: something selected in the pointer
  // tool (or objects selected in a text tool).
  enabled(464, !text && object);
  enabled(465, !text && object);
  // The text tools' own items.
  for (unsigned id : {463u, 586u, 508u, 509u, 520u, 526u, 530u, 533u, 534u, 590u, 630u}) enabled(id, text);
  for (unsigned id : {582u, 583u, 584u}) enabled(id, !text);
  enabled(570, true);
  enabled(587, true);
  enabled(4071, true);
  checked(496, text);
  checked(497, !text);
  // Borders, Lines, Shades, Drop Shadows: in a text tool all but Lines;
  // else by the selection's object types (a picture takes borders only).
  enabled(521, text || picture);
  enabled(523, text);
  enabled(700, text);
  enabled(522, false);
  // Object Properties: a current object, at most one selected; Group: one
  // object that is no group is not grouped.
  if (!text) {
    enabled(548, object);
    enabled(652, object);
    enabled(549, false);
  }
  // Table items: in a text tool with a table (the states have none);
  // Delete Cells with table cells selected.
  if (!text)
    for (unsigned id : {609u, 610u, 611u, 612u, 614u, 615u, 616u, 617u}) enabled(id, false);
  enabled(613, false);
  // Frame modes: for a current text frame only.
  if (!text)
    for (unsigned id : {695u, 696u, 697u}) {
      enabled(id, false);
      checked(id, false);
    }
  // The strips are shown; the view's option flags.
  checked(349, true);
  checked(350, true);
  checked(488, f.viewFlags & 0x10);
  checked(494, f.viewFlags & 0x20);
  checked(499, f.viewFlags & 0x01);
  checked(501, f.viewFlags & 0x08);
  checked(502, f.viewFlags & 0x02);
  checked(503, !(f.viewFlags & 0x80));
  checked(505, f.viewFlags & 0x800);
  // The designs of the block.
  enabled(171, f.design > 0);
  enabled(172, f.design > 0);
  enabled(173, true);
  enabled(174, f.design + 1 < f.designs);
  enabled(166, f.designs > 1);
  enabled(167, f.designs < 80);
  return m;
}

struct Item {
  unsigned id = 0;
  bool greyed = false, checked = false;
};

struct WalkRun {
  int status = -1;
  std::string out, err;
  Facts facts;
  std::vector<Item> items;
  size_t menus = 0;
};

// The bar walked after the state's steps: File by its letter, Right over
// the other nine titles.
WalkRun Walk(const std::string& dir, const std::string& steps, int frame) {
  std::string script = steps + "view-state\nmenu-key F alt\nmenu-state\n";
  for (int i = 0; i < 9; ++i) script += "menu-key 39\nmenu-state\n";
  script += "menu-key 27\nmenu-key 27\n";
  kvtest::WriteFile(dir + "/script.txt", script);
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/red.png", kvtest::MakePng(40, 20, [](uint32_t, uint32_t) { return 0xFFFF0000u; }));
  kvtest::WriteFile(dir + "/answers.txt", "dialog 2117: text 0 " + dir + "/red.png; ok\n");
  const std::string command = "cd '" + dir + "' && mkdir -p cfg && XDG_CONFIG_HOME='" + dir +
                              "/cfg' GX_SCRIPT=answers.txt timeout 300 " + Bin("kvedit") +
                              " summer.kvd script.txt --frame " + std::to_string(frame) + " >out.txt 2>err.txt";
  WalkRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = kvtest::ReadFile(dir + "/out.txt");
  r.err = kvtest::ReadFile(dir + "/err.txt");
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first, second;
    words >> first >> second;
    if (first == "view" && second == "tool") {
      int tool = 0;
      std::string word;
      words >> tool >> word >> std::hex >> r.facts.viewFlags >> std::dec >> word >> r.facts.design;
      r.facts.textMode = tool >= 1 && tool <= 4;  // the text tools
    } else if (first == "menu" && second == "hot") {
      ++r.menus;
    } else if (first == "menu" && second == "item") {
      int position = 0;
      Item item;
      words >> position >> item.id;
      for (std::string word; words >> word && (word == "greyed" || word == "checked" || word == "selected");) {
        item.greyed = item.greyed || word == "greyed";
        item.checked = item.checked || word == "checked";
      }
      if (item.id) r.items.push_back(item);
    }
  }
  return r;
}

TEST(MenuStateJourney, TheItemsFollowTheCommandStateRulesInEachSelectionState) {
  const std::string root = kvtest::NewTempDir("menustate");
  struct State {
    const char* name;
    std::string steps;
    int frame;
    Selected selected;
    bool textMode;
  } states[] = {
      {"nothing selected", "view-command 497\nview-click 1000 1000\n", 21, Selected::kNothing, false},
      {"a text frame edited with a selection", "key shift+end\n", 21, Selected::kText, true},
      {"a picture selected",
       "view-command 546\nview-drag 8400 11400 9600 12000\nview-command 497\nview-click 9000 11700\n", 21,
       Selected::kPicture, false},
  };
  for (const State& s : states) {
    SCOPED_TRACE(s.name);
    const std::string dir = root + "/" + std::to_string(&s - states);
    std::filesystem::create_directories(dir);
    WalkRun r = Walk(dir, s.steps, s.frame);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.menus, 10u) << r.out;
    ASSERT_EQ(r.facts.textMode, s.textMode) << "the steps did not reach the state: " << r.out;
    r.facts.selected = s.selected;
    const std::map<unsigned, Want> model = Model(r.facts);
    size_t compared = 0;
    for (const Item& item : r.items) {
      const auto rule = model.find(item.id);
      if (rule == model.end()) continue;
      ++compared;
      if (rule->second.enabled >= 0)
        EXPECT_EQ(!item.greyed, rule->second.enabled == 1) << "command " << item.id << " enabled";
      if (rule->second.checked >= 0)
        EXPECT_EQ(item.checked, rule->second.checked == 1) << "command " << item.id << " checked";
    }
    // The items the rules name in every menu of the bar are there to compare.
    for (unsigned id : {455u, 456u, 464u, 521u, 522u, 700u, 548u, 171u, 174u, 349u, 503u})
      EXPECT_TRUE(std::any_of(r.items.begin(), r.items.end(), [&](const Item& i) { return i.id == id; }))
          << "command " << id << " is in no menu";
    // A walk that missed the menus would compare next to nothing.
    EXPECT_GE(compared, 20u);
  }
}

}  // namespace

namespace {

// The zoom a run's "view-state" lines give, in order.
std::vector<int> Zooms(const std::string& out) {
  std::vector<int> zooms;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(" zoom ");
    if (line.rfind("view tool ", 0) == 0 && at != std::string::npos) zooms.push_back(std::atoi(line.c_str() + at + 6));
  }
  return zooms;
}

}  // namespace

// The shortcut View shows beside Fit to Window (F9) fits the view again
// after a zoom, as the menu's item does.
TEST(MenuStateJourney, F9FitsTheViewAsFitToWindowDoes) {
  const std::string root = kvtest::NewTempDir("menustate-f9");
  const WalkRun r = Walk(root, "view-command 145\nview-state\nmenu-key 120\nview-state\n", 21);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<int> zooms = Zooms(r.out);
  ASSERT_EQ(zooms.size(), 3u) << r.out;  // zoomed in, after F9, before the walk
  EXPECT_NE(zooms[0], zooms[1]) << "F9 did not change the zoom";
  const std::string dir = root + "/menu";
  std::filesystem::create_directories(dir);
  const WalkRun byMenu = Walk(dir, "view-command 145\nview-command 143\nview-state\n", 21);
  ASSERT_EQ(byMenu.status, 0) << byMenu.err;
  const std::vector<int> fitted = Zooms(byMenu.out);
  ASSERT_EQ(fitted.size(), 2u) << byMenu.out;
  EXPECT_EQ(zooms[1], fitted[0]) << "F9 gave another zoom than Fit to Window";
}
