// Journey: the designer's menu bar used with the keys and the mouse on the
// sample project (kvedit opens it as kvl does, under the frame). File opens
// by its letter and by a click, listing the project among its recent files
// above Exit, the arrows walk to Edit, View and Format,
// a click elsewhere closes the menu; View's Fit to Window is checked while
// the view fits and not once it is zoomed out, as its rule says; and Set
// Grid chosen from the menu with the keys saves the same project bytes as
// the command given directly (and other bytes than without it).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "kvtest.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

struct EditRun {
  int status = -1;
  std::string out, err;
};

// kvedit on a copy of the sample project with `script`, the grid dialog
// answered, the project saved as `saved`.
EditRun Edit(const std::string& dir, const std::string& name, const std::string& script, const std::string& saved) {
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd"));
  kvtest::WriteFile(dir + "/" + name + ".txt", script);
  kvtest::WriteFile(dir + "/answers.txt", "dialog 2032: set 0 600; set 1 450; ok\n");
  const std::string command = "cd '" + dir + "' && GX_SCRIPT=answers.txt timeout 300 " + Bin("kvedit") +
                              " summer.kvd " + name + ".txt " + saved + " --frame 21 >" + name + ".out 2>" + name +
                              ".err";
  EditRun r;
  const int status = std::system(command.c_str());
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = kvtest::ReadFile(dir + "/" + name + ".out");
  r.err = kvtest::ReadFile(dir + "/" + name + ".err");
  return r;
}

// The "menu ..." lines of a run, split at each "menu hot" line: one block
// per menu-state.
std::vector<std::vector<std::string>> States(const std::string& out) {
  std::vector<std::vector<std::string>> states;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("menu hot ", 0) == 0) states.emplace_back();
    if (line.rfind("menu ", 0) == 0 && !states.empty()) states.back().push_back(line);
  }
  return states;
}

TEST(MenuBarJourney, MenusOpenedByKeysAndClicksAndACommandChosen) {
  const std::string dir = kvtest::NewTempDir("menubar");
  // A title's text starts 7 pixels into its cell, so x 3 of the bar (20
  // high) is on the first title whatever the face.
  const std::string menus =
      "menu-key F alt\n"  // File by its letter
      "menu-state\n"
      "menu-key 27\n"
      "menu-key 27\n"
      "menu-click 3 10\n"  // File by a click
      "menu-key 39\n"      // Right: Edit
      "menu-state\n"
      "menu-key 39\n"  // View
      "menu-state\n"
      "menu-key 39\n"  // Format
      "menu-state\n"
      "menu-click 300 500\n"  // on the MDI area: closes
      "menu-state\n"
      "view-command 146\n"  // zoomed out
      "menu-key V alt\n"
      "menu-state\n"
      "menu-key G\n"  // Set Grid by its letter: chosen
      "menu-state\n";
  const EditRun viaMenu = Edit(dir, "menus", menus, "menus.kvd");
  ASSERT_EQ(viaMenu.status, 0) << viaMenu.err;
  const auto states = States(viaMenu.out);
  ASSERT_EQ(states.size(), 7u) << viaMenu.out;
  const std::vector<std::vector<std::string>> want = {
      // File, opened by its letter: its first item selected.
      // The project opened is the first recent file, listed above Exit.
      // Printer Setup is the document window's command (450), not the
      // frame's without documents (354).
      {"menu hot 0 depth 1", "menu item 0 353 selected &New...\tCtrl+N", "menu item 1 352 &Open...\tCtrl+O",
       "menu item 2 127 Open &Template...", "menu item 3 356 &Close", "menu item 4 0 ", "menu item 5 441 &Save",
       "menu item 6 443 Save &As...", "menu item 7 128 Expor&t Design...", "menu item 8 0 ",
       "menu item 9 448 &Print...\tCtrl+P", "menu item 10 122 Print Pre&view...", "menu item 11 132 Pa&ge Setup...",
       "menu item 12 450 P&rinter Setup...", "menu item 13 121 Ca&librate Printer...", "menu item 14 0 ",
       "menu item 15 123 &Select Twain Source...", "menu item 16 124 Acquire &Image...",
       "menu item 17 125 Acquire Image as &Background...", "menu item 18 0 ", "menu item 19 468 Program &Options...",
       "menu item 20 470 Edit &User Profile...", "menu item 21 0 ", "menu item 22 357 &1 summer.kvd",
       "menu item 23 355 E&xit"},
      // Nothing selected, nothing done: Edit's clipboard and undo items greyed,
      // and Select None while the text tool has the caret.
      // Nothing to paste, find again or restack; Select All and Find stay.
      {"menu hot 1 depth 1", "menu item 0 336 greyed selected Can't &Undo\tCtrl+Z", "menu item 1 0 ",
       "menu item 2 455 greyed Cu&t\tCtrl+X", "menu item 3 456 greyed &Copy\tCtrl+C",
       "menu item 4 457 greyed &Paste\tCtrl+V", "menu item 5 458 greyed Paste Spec&ial...",
       "menu item 6 136 greyed Paste &Background", "menu item 7 0 ", "menu item 8 459 Select &All",
       "menu item 9 219 greyed Select &None", "menu item 10 0 ", "menu item 11 460 &Find...",
       "menu item 12 461 R&eplace...", "menu item 13 462 greyed Find &Next\tF3", "menu item 14 0 ",
       "menu item 15 464 greyed Bring To &Front", "menu item 16 465 greyed Send To &Back",
       "menu item 17 549 greyed &Group", "menu item 18 548 Object Prop&erties..."},
      // The strips are shown; the view fits its window, and the zoom items
      // name the steps from the fitted zoom.
      {"menu hot 2 depth 1", "menu item 0 349 checked selected Show Control &Strip",
       "menu item 1 350 checked Show Stat&us Strip", "menu item 2 0 ", "menu item 3 143 checked Fit to &Window\tF9",
       "menu item 4 145 &+ Zoom In (200%)\tCtrl +", "menu item 5 146 &- Zoom Out (150%)\tCtrl -",
       "menu item 6 480 Actual Si&ze (100%)", "menu item 7 486 C&ustom zoom", "menu item 8 483 Zoom to 200%",
       "menu item 9 484 Zoom to 75%", "menu item 10 485 Zoom to 50%", "menu item 11 0 ",
       "menu item 12 488 Show &Rulers", "menu item 13 502 Show Fr&ame Bounds",
       "menu item 14 503 checked &Show Guides", "menu item 15 492 checked Show &Pictures",
       "menu item 16 500 Show &Field Codes", "menu item 17 152 checked &Clip to Label",
       "menu item 18 4019 greyed Preview Mode", "menu item 19 4026 SkinView Mode", "menu item 20 0 ",
       "menu item 21 559 Snap to G&rid", "menu item 22 560 checked Snap to G&uides",
       "menu item 23 561 Set &Grid...", "menu item 24 562 Edit &Horz. Guides...",
       "menu item 25 563 Edit &Vert. Guides..."},
      {"menu hot 3 depth 1", "menu item 0 240 greyed selected &Font", "menu item 1 507 Ch&aracter...",
       "menu item 2 514 &Paragraph...", "menu item 3 530 &Tabs...", "menu item 4 0 ", "menu item 5 521 B&orders...",
       "menu item 6 522 greyed Li&nes...", "menu item 7 523 S&hades...", "menu item 8 0 ",
       "menu item 9 134 checked W&rap to Label Bounds", "menu item 10 135 S&et wrap margins..."},
      {"menu hot -1 depth 0"},
      // Zoomed out, the view no longer fits.
      {"menu hot 2 depth 1", "menu item 0 349 checked selected Show Control &Strip",
       "menu item 1 350 checked Show Stat&us Strip", "menu item 2 0 ", "menu item 3 143 Fit to &Window\tF9",
       "menu item 4 145 &+ Zoom In (200%)\tCtrl +", "menu item 5 146 &- Zoom Out (100%)\tCtrl -",
       "menu item 6 480 Actual Si&ze (100%)", "menu item 7 486 C&ustom zoom", "menu item 8 483 Zoom to 200%",
       "menu item 9 484 Zoom to 75%", "menu item 10 485 Zoom to 50%", "menu item 11 0 ",
       "menu item 12 488 Show &Rulers", "menu item 13 502 Show Fr&ame Bounds",
       "menu item 14 503 checked &Show Guides", "menu item 15 492 checked Show &Pictures",
       "menu item 16 500 Show &Field Codes", "menu item 17 152 checked &Clip to Label",
       "menu item 18 4019 greyed Preview Mode", "menu item 19 4026 SkinView Mode", "menu item 20 0 ",
       "menu item 21 559 Snap to G&rid", "menu item 22 560 checked Snap to G&uides",
       "menu item 23 561 Set &Grid...", "menu item 24 562 Edit &Horz. Guides...",
       "menu item 25 563 Edit &Vert. Guides..."},
      // The letter chose the command and closed the menu.
      {"menu hot -1 depth 0"},
  };
  for (size_t i = 0; i < want.size() && i < states.size(); ++i) EXPECT_EQ(states[i], want[i]) << "state " << i;

  const EditRun direct = Edit(dir, "direct", "view-command 146\nview-command 561\n", "direct.kvd");
  ASSERT_EQ(direct.status, 0) << direct.err;
  const EditRun without = Edit(dir, "without", "view-command 146\n", "without.kvd");
  ASSERT_EQ(without.status, 0) << without.err;
  const std::string a = kvtest::ReadFile(dir + "/menus.kvd"), b = kvtest::ReadFile(dir + "/direct.kvd");
  ASSERT_FALSE(a.empty());
  EXPECT_TRUE(a == b) << "the menu's Set Grid saved other bytes than the command given directly";
  EXPECT_FALSE(a == kvtest::ReadFile(dir + "/without.kvd")) << "Set Grid changed nothing that is saved";
}

// A shortcut of the designer's table and the Edit menu's item go the same
// way as the command given directly: Cut, Copy then Paste, and Cut then
// Undo, on a rectangle dragged out and selected, save the same bytes each
// way (and Cut and the paste other bytes than nothing done, Undo the same).
TEST(MenuBarJourney, ShortcutsAndMenuItemsActAsTheirCommands) {
  const std::string dir = kvtest::NewTempDir("menubar-keys");
  const std::string rectangle =
      "view-command 553\nview-drag 8400 11400 9600 12000\nview-command 497\nview-click 9000 11700\n";
  auto saved = [&](const std::string& name, const std::string& script) {
    const EditRun r = Edit(dir, name, rectangle + script, name + ".kvd");
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    return kvtest::ReadFile(dir + "/" + name + ".kvd");
  };
  const std::string nothing = saved("nothing", "");
  ASSERT_FALSE(nothing.empty());
  struct Case {
    const char* name;
    std::string direct, shortcut, menu;
    bool changes;
  } cases[] = {
      {"cut", "view-command 455\n", "menu-key X ctrl\n", "menu-key E alt\nmenu-key T\n", true},
      {"copy-paste", "view-command 456\nview-command 457\n", "menu-key C ctrl\nmenu-key V ctrl\n",
       "menu-key E alt\nmenu-key C\nmenu-key E alt\nmenu-key P\n", true},
      {"cut-undo", "view-command 455\nview-command 336\n", "menu-key X ctrl\nmenu-key Z ctrl\n",
       "menu-key E alt\nmenu-key T\nmenu-key E alt\nmenu-key U\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string direct = saved(std::string(c.name) + "-direct", c.direct);
    EXPECT_EQ(direct != nothing, c.changes);
    EXPECT_TRUE(saved(std::string(c.name) + "-shortcut", c.shortcut) == direct) << "by its shortcut";
    EXPECT_TRUE(saved(std::string(c.name) + "-menu", c.menu) == direct) << "from the Edit menu";
  }
}

}  // namespace
