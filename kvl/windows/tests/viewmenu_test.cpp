// Menu state of a design window: the rule of each command id against the
// view's state (a table of states and the items each rule settles), the
// selection's object types through groups, and a real menu prepared for a
// view in the pointer tool with nothing selected.
#include "windows/viewmenu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "windows/viewroute.h"

// Checks how a view's state becomes the text, enabled state and check mark of menu items. Most
// tests fill a MENUFACTSSTR by hand, pass it to a rule function and compare the resulting items
// with an expected map, so they need neither a window nor a document. The others start further
// back: a VIEWSTR goes through winMenuState and winMenuFacts, or a message and a loaded menu go
// through winViewMessage. On that longer path the order matters, since the facts are drawn from
// the state and the rules read the facts. The structures are locals linked by plain pointers, and
// only the last test sets application resources.
extern const GXRESTABLE gxres_kvl;

namespace {

// What a rule did to one item: its text (a string id, 1 for a text of its
// own, 0 none), enabled and checked (-1 untouched).
using Item = std::tuple<uint32_t, int32_t, int32_t>;
using Items = std::map<uint32_t, Item>;

// Runs the rule of one command and turns its output into a map, so that a comparison ignores the
// order in which the rule put out its items. The map holds everything the rule settled: a missing
// item and an extra one both fail the comparison, and a command without a rule gives an empty map.
Items Rules(uint32_t command, const MENUFACTSSTR& f) {
  std::vector<MENUITEMSETSTR> out;
  winMenuRules(command, f, &out);
  Items items;
  for (const MENUITEMSETSTR& i : out) {
    // The map keeps one entry per id, so a second setting of the same item would silently replace
    // the first. Counting before the assignment is what makes such a repeat visible.
    EXPECT_EQ(items.count(i.command), 0u) << "item " << i.command << " settled twice";
    // A literal text is reduced to the mark 1, so the cases check that the item has its own text
    // but not its wording. The undo case with u"&Undo Move" therefore expects {1, 1, -1}: own
    // text, enabled, check untouched.
    items[i.command] = Item{i.literal ? 1u : i.textId, i.enabled, i.checked};
  }
  return items;
}

// The pointer tool with nothing selected in a document without extras.
MENUFACTSSTR Base() {
  // Value initialisation clears every fact, so a case names only what differs from this state. The
  // fields set below are those whose neutral value is not 0.
  MENUFACTSSTR f{};
  f.pointerMode = 1;
  f.toolMode = 5;
  // -1 stands for no frame and, in the next field, for no single alignment. Zero would not do
  // here: frame mode 0 enables items 695 to 697, while -1 leaves them disabled.
  f.frameMode = -1;
  f.alignment = -1;
  // All bits set allows every tool. Cases clear bits to restrict it: 0x00FF disables the paragraph
  // item 514, and 0xFFF7, which lacks only bit 3, disables the four style items 510 to 513.
  f.toolPermission = 0xFFFF;
  // Zoom runs against the percentage: 1200 is 100 %, and 1600 is 1200 / 1600 = 75 %.
  f.zoom = 1200;
  return f;
}
// Switches the facts to the text tool. The pointer flag has to be cleared along with it, because
// Base() sets it and the two modes exclude each other. In the cases, selection 0 is a bare caret,
// 1 selected text, 2 table cells and 3 objects. Object facts are left alone, so it combines with
// Objects() in either order.
void Text(MENUFACTSSTR& f, int32_t selection) {
  f.pointerMode = 0;
  f.textMode = 1;
  f.toolMode = 1;
  f.selectionMode = selection;
}
// Describes a selection of count objects with one type for all of them. It does not set typeMask,
// which is the field the border rules go by, so the border cases fill that mask themselves.
void Objects(MENUFACTSSTR& f, int32_t count, int32_t type) {
  f.hasObject = 1;
  f.selectedCount = count;
  f.objectType = type;
}

struct Case {
  const char* what;
  // Changes the facts that Base() has prepared. The lambdas chain their steps with the comma
  // operator, which runs them from left to right.
  std::function<void(MENUFACTSSTR&)> state;
  // The command whose rule is run. It need not be among the expected items: command 209 settles
  // 608 and 211, and 455 settles the whole clipboard set 455, 456, 457, 136 and 458.
  uint32_t command;
  // The complete set of items the rule may settle, not a sample. {} demands that nothing is
  // touched, as for 4018 and the unknown id 9999.
  Items expected;
};

// Each row isolates one decision by changing a few facts from the base state. When a rule gains an
// item, every row that runs a command of that rule needs the item too, since whole maps are
// compared.
TEST(MenuRules, ItemsByViewState) {
  const auto none = [](MENUFACTSSTR&) {};
  // Neighbouring rows show which fact wins. Fit the page keeps zoom at 1200, yet 481 is checked
  // and 480 is not, so the zoom mode goes before the zoom value. Cells on the private clipboard
  // enable Paste with text 2147 for a caret in a table, with 2266 in the main flow, and leave it
  // disabled with 2145 when cells are selected. In the italic row, charAttributes 0x80 | 0x10 | 7
  // would check 510, 511 and 512, but charMixed 1 marks the weight as mixed, so 510 stays
  // unchecked.
  const Case cases[] = {
      // Undo, clipboard, find.
      {"no undo step", none, 336, {{336, {2077, 0, -1}}}},
      {"an undo step", [](MENUFACTSSTR& f) { f.undo = 1, f.undoText = u"&Undo Move"; }, 336, {{336, {1, 1, -1}}}},
      {"nothing selected", none, 455,
       {{455, {2138, 0, -1}}, {456, {2137, 0, -1}}, {457, {2145, 0, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"one object", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_RECTANGLE); }, 455,
       {{455, {2144, 1, -1}}, {456, {2143, 1, -1}}, {457, {2145, 0, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"two objects", [](MENUFACTSSTR& f) { Objects(f, 2, OBJ_RECTANGLE); }, 455,
       {{455, {2151, 1, -1}}, {456, {2150, 1, -1}}, {457, {2145, 0, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"text; our cells in the main flow",
       [](MENUFACTSSTR& f) { Text(f, 1), f.mainFlow = 1, f.privateKind = 5; }, 455,
       {{455, {2140, 1, -1}}, {456, {2139, 1, -1}}, {457, {2266, 1, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"text in a cell; our cells", [](MENUFACTSSTR& f) { Text(f, 0), f.inTable = 1, f.privateKind = 5; }, 455,
       {{455, {2138, 0, -1}}, {456, {2137, 0, -1}}, {457, {2147, 1, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"cells selected; our cells", [](MENUFACTSSTR& f) { Text(f, 2), f.inTable = 1, f.privateKind = 5; }, 455,
       {{455, {2142, 1, -1}}, {456, {2141, 1, -1}}, {457, {2145, 0, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"text; our text with objects", [](MENUFACTSSTR& f) { Text(f, 1), f.privateKind = 2, f.privateHasObjects = 1; },
       455, {{455, {2140, 1, -1}}, {456, {2139, 1, -1}}, {457, {2148, 1, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"text; a bitmap on the system clipboard", [](MENUFACTSSTR& f) { Text(f, 1), f.systemPicture = 1; }, 455,
       {{455, {2140, 1, -1}}, {456, {2139, 1, -1}}, {457, {2148, 1, -1}}, {136, {0, 1, -1}}, {458, {0, 0, -1}}}},
      {"cells; a bitmap on the system clipboard", [](MENUFACTSSTR& f) { Text(f, 2), f.systemPicture = 1; }, 455,
       {{455, {2142, 1, -1}}, {456, {2141, 1, -1}}, {457, {2148, 1, -1}}, {136, {0, 1, -1}}, {458, {0, 1, -1}}}},
      {"cells; system text and OLE", [](MENUFACTSSTR& f) { Text(f, 2), f.systemText = 1, f.systemOle = 1; }, 455,
       {{455, {2142, 1, -1}}, {456, {2141, 1, -1}}, {457, {2148, 1, -1}}, {136, {0, 0, -1}}, {458, {0, 1, -1}}}},
      {"text; system text", [](MENUFACTSSTR& f) { Text(f, 1), f.systemText = 1; }, 455,
       {{455, {2140, 1, -1}}, {456, {2139, 1, -1}}, {457, {2146, 1, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"objects in text mode", [](MENUFACTSSTR& f) { Text(f, 3), Objects(f, 2, OBJ_PICTURE); }, 455,
       {{455, {2151, 1, -1}}, {456, {2150, 1, -1}}, {457, {2145, 0, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"our picture", [](MENUFACTSSTR& f) { f.privateKind = 3, f.privateIsPicture = 1; }, 455,
       {{455, {2138, 0, -1}}, {456, {2137, 0, -1}}, {457, {2148, 1, -1}}, {136, {0, 1, -1}}, {458, {0, 0, -1}}}},
      {"our objects", [](MENUFACTSSTR& f) { f.privateKind = 4; }, 455,
       {{455, {2138, 0, -1}}, {456, {2137, 0, -1}}, {457, {2149, 1, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"our plain text", [](MENUFACTSSTR& f) { f.privateKind = 2; }, 455,
       {{455, {2138, 0, -1}}, {456, {2137, 0, -1}}, {457, {2145, 0, -1}}, {136, {0, 0, -1}}, {458, {0, 0, -1}}}},
      {"system OLE object", [](MENUFACTSSTR& f) { f.systemOle = 1; }, 455,
       {{455, {2138, 0, -1}}, {456, {2137, 0, -1}}, {457, {2148, 1, -1}}, {136, {0, 0, -1}}, {458, {0, 1, -1}}}},
      {"before any search", none, 462, {{462, {2079, 0, -1}}}},
      {"after a find", [](MENUFACTSSTR& f) { f.findMode = 1; }, 462, {{462, {2079, 1, -1}}}},
      {"after a replace", [](MENUFACTSSTR& f) { f.findMode = 2; }, 462, {{462, {2078, 1, -1}}}},
      {"arrange, nothing selected", none, 464, {{464, {0, 0, -1}}, {465, {0, 0, -1}}}},
      {"arrange one object", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_ELLIPSE); }, 464,
       {{464, {0, 1, -1}}, {465, {0, 1, -1}}}},
      {"arrange an inline object", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_PICTURE), f.objectFlags = 0x4000; }, 464,
       {{464, {0, 0, -1}}, {465, {0, 0, -1}}}},
      {"arrange in the rotation tool", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_LINE), f.pointerMode = 0, f.toolMode = 18; },
       464, {{464, {0, 1, -1}}, {465, {0, 1, -1}}}},
      {"arrange in the text tool", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_LINE), Text(f, 1); }, 464,
       {{464, {0, 0, -1}}, {465, {0, 0, -1}}}},
      {"one field element", [](MENUFACTSSTR& f) { f.fieldElement = 1; }, 570, {{570, {2570, 1, -1}}}},
      {"no field element", none, 570, {{570, {2571, 1, -1}}}},
      {"symbols outside text", none, 586, {{586, {0, 0, -1}}}},
      {"find", none, 460, {{460, {0, 1, -1}}}},
      // View and display.
      {"100 %", none, 480, {{480, {0, -1, 1}}, {481, {0, -1, 0}}, {486, {0, -1, 0}}}},
      {"75 %", [](MENUFACTSSTR& f) { f.zoom = 1600; }, 480, {{480, {0, -1, 0}}, {481, {0, -1, 0}}, {486, {0, -1, 1}}}},
      {"fit the page", [](MENUFACTSSTR& f) { f.zoomMode = 1; }, 480,
       {{480, {0, -1, 0}}, {481, {0, -1, 1}}, {486, {0, -1, 0}}}},
      {"zoom mode 3", [](MENUFACTSSTR& f) { f.zoomMode = 3; }, 480,
       {{480, {0, -1, 0}}, {481, {0, -1, 0}}, {486, {0, -1, 1}}}},
      {"rulers", [](MENUFACTSSTR& f) { f.viewOptions = 0x10; }, 488, {{488, {0, -1, 1}}}},
      {"no rulers", none, 488, {{488, {0, -1, 0}}}},
      {"guides shown", none, 503, {{503, {0, -1, 1}}}},
      {"guides hidden", [](MENUFACTSSTR& f) { f.viewOptions = 0x80; }, 503, {{503, {0, -1, 0}}}},
      {"frame bounds", [](MENUFACTSSTR& f) { f.viewOptions = 0x02; }, 502, {{502, {0, -1, 1}}}},
      {"pictures hidden", [](MENUFACTSSTR& f) { f.documentFlags = 0x0008; }, 492, {{492, {0, -1, 0}}}},
      {"field codes", [](MENUFACTSSTR& f) { f.documentFlags = 0x0080; }, 500, {{500, {0, -1, 1}}}},
      {"edit text in the pointer tool", none, 496, {{496, {0, -1, 0}}}},
      {"pointer tool", none, 497, {{497, {0, -1, 1}}}},
      {"snap to grid", [](MENUFACTSSTR& f) { f.snapToGrid = 1; }, 559, {{559, {0, -1, 1}}}},
      {"snap to guides", [](MENUFACTSSTR& f) { f.documentViewFlags = 3; }, 560, {{560, {0, -1, 1}}}},
      {"control strip", [](MENUFACTSSTR& f) { f.controlStrip = 1; }, 349, {{349, {0, -1, 1}}}},
      {"no status strip", none, 350, {{350, {0, -1, 0}}}},
      // Format.
      {"character, every tool allowed", none, 507, {{507, {0, 1, -1}}}},
      {"paragraph, tools restricted", [](MENUFACTSSTR& f) { f.toolPermission = 0x00FF; }, 514, {{514, {0, 0, -1}}}},
      {"tabs in text", [](MENUFACTSSTR& f) { Text(f, 0); }, 530, {{530, {0, 1, -1}}}},
      {"italic, mixed weight",
       [](MENUFACTSSTR& f) { Text(f, 1), f.charAttributes = 0x80 | 0x10 | 7, f.charMixed = 1; }, 511,
       {{511, {0, 1, 1}}, {512, {0, 1, 1}}, {513, {0, 1, 0}}, {510, {0, 1, 0}}}},
      {"bold, word underline, no style buttons",
       [](MENUFACTSSTR& f) { Text(f, 1), f.charAttributes = 0x20 | 7, f.toolPermission = 0xFFF7; }, 511,
       {{511, {0, 0, 0}}, {512, {0, 0, 0}}, {513, {0, 0, 1}}, {510, {0, 0, 1}}}},
      {"mixed underline", [](MENUFACTSSTR& f) { Text(f, 1), f.charAttributes = 0x10, f.charMixed = 2; }, 511,
       {{511, {0, 1, 0}}, {512, {0, 1, 0}}, {513, {0, 1, 0}}, {510, {0, 1, 0}}}},
      {"centred", [](MENUFACTSSTR& f) { f.alignment = 2; }, 515,
       {{515, {0, -1, 0}}, {516, {0, -1, 0}}, {517, {0, -1, 1}}, {518, {0, -1, 0}}}},
      {"mixed alignment", none, 515, {{515, {0, -1, 0}}, {516, {0, -1, 0}}, {517, {0, -1, 0}}, {518, {0, -1, 0}}}},
      {"alignment out of range", [](MENUFACTSSTR& f) { f.alignment = 5; }, 515,
       {{515, {0, -1, 0}}, {516, {0, -1, 0}}, {517, {0, -1, 0}}, {518, {0, -1, 0}}}},
      {"borders in text", [](MENUFACTSSTR& f) { Text(f, 1); }, 522,
       {{521, {0, 1, -1}}, {523, {0, 1, -1}}, {700, {0, 1, -1}}, {522, {0, 0, -1}}}},
      {"borders of a line", [](MENUFACTSSTR& f) { f.typeMask = 1u << OBJ_LINE; }, 522,
       {{521, {0, 0, -1}}, {523, {0, 0, -1}}, {700, {0, 0, -1}}, {522, {0, 1, -1}}}},
      {"borders of a frame", [](MENUFACTSSTR& f) { f.typeMask = 1u << OBJ_TEXTFRAME; }, 522,
       {{521, {0, 1, -1}}, {523, {0, 1, -1}}, {700, {0, 1, -1}}, {522, {0, 0, -1}}}},
      {"borders of a picture", [](MENUFACTSSTR& f) { f.typeMask = 1u << OBJ_PICTURE; }, 522,
       {{521, {0, 1, -1}}, {523, {0, 0, -1}}, {700, {0, 0, -1}}, {522, {0, 0, -1}}}},
      {"borders of circular text", [](MENUFACTSSTR& f) { f.typeMask = 1u << OBJ_CIRCTEXT; }, 522,
       {{521, {0, 0, -1}}, {523, {0, 1, -1}}, {700, {0, 1, -1}}, {522, {0, 0, -1}}}},
      {"plain flow", [](MENUFACTSSTR& f) { Text(f, 0), f.plainFlow = 1; }, 531, {{531, {0, 1, -1}}}},
      {"columns in a table", [](MENUFACTSSTR& f) { Text(f, 0), f.inTable = 1; }, 571, {{571, {0, 0, -1}}}},
      {"page break in a frame", [](MENUFACTSSTR& f) { Text(f, 0); }, 573, {{573, {2264, 0, -1}}}},
      {"page break in a frame of pages", [](MENUFACTSSTR& f) { Text(f, 0), f.manyPages = 1; }, 573,
       {{573, {2264, 1, -1}}}},
      {"page break in the main flow", [](MENUFACTSSTR& f) { Text(f, 0), f.mainFlow = 1; }, 573, {{573, {2264, 1, -1}}}},
      {"page outside text", none, 573, {{573, {2265, 1, -1}}}},
      {"object items outside text", none, 583, {{583, {0, 1, -1}}}},
      {"object items in text", [](MENUFACTSSTR& f) { Text(f, 0); }, 583, {{583, {0, 0, -1}}}},
      // Objects and tables.
      // The links item (566) follows the OLE container's links, and only
      // a document with a container settles it at all.
      {"properties of one object", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_PICTURE); }, 548, {{548, {0, 1, -1}}}},
      {"properties of one object, container without links",
       [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_PICTURE), f.oleContainer = 1; }, 548,
       {{548, {0, 1, -1}}, {566, {0, 0, -1}}}},
      {"links of the document's objects",
       [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_PICTURE), f.oleContainer = 1, f.oleLinks = 1; }, 548,
       {{548, {0, 1, -1}}, {566, {0, 1, -1}}}},
      {"links with no object to show", [](MENUFACTSSTR& f) { f.oleContainer = 1, f.oleLinks = 1; }, 652,
       {{652, {0, 0, -1}}, {566, {0, 1, -1}}}},
      {"properties of two", [](MENUFACTSSTR& f) { Objects(f, 2, OBJ_PICTURE); }, 652, {{652, {0, 0, -1}}}},
      {"properties of two, container without links",
       [](MENUFACTSSTR& f) { Objects(f, 2, OBJ_PICTURE), f.oleContainer = 1; }, 652,
       {{652, {0, 0, -1}}, {566, {0, 0, -1}}}},
      {"group, nothing selected", none, 549, {{549, {2302, 0, -1}}}},
      {"group two objects", [](MENUFACTSSTR& f) { Objects(f, 2, OBJ_LINE); }, 549, {{549, {2302, 1, -1}}}},
      {"ungroup a group", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_GROUP); }, 549, {{549, {2303, 1, -1}}}},
      {"one other object", [](MENUFACTSSTR& f) { Objects(f, 1, OBJ_LINE); }, 549, {{549, {2302, 0, -1}}}},
      {"group in tool mode 17", [](MENUFACTSSTR& f) { Objects(f, 2, OBJ_LINE), f.toolMode = 17; }, 549,
       {{549, {2302, 0, -1}}}},
      {"rows in a table", [](MENUFACTSSTR& f) { Text(f, 1), f.hasTable = 1; }, 611, {{611, {0, 1, -1}}}},
      {"rows without a table", [](MENUFACTSSTR& f) { Text(f, 1); }, 617, {{617, {0, 0, -1}}}},
      {"delete cells", [](MENUFACTSSTR& f) { Text(f, 2), f.hasTable = 1; }, 613, {{613, {0, 1, -1}}}},
      {"delete cells, text selected", [](MENUFACTSSTR& f) { Text(f, 1), f.hasTable = 1; }, 613, {{613, {0, 0, -1}}}},
      {"frame mode 8", [](MENUFACTSSTR& f) { f.frameMode = 8; }, 697,
       {{695, {0, 1, 0}}, {696, {0, 1, 1}}, {697, {0, 1, 0}}}},
      {"frame mode 0", [](MENUFACTSSTR& f) { f.frameMode = 0; }, 695,
       {{695, {0, 1, 0}}, {696, {0, 1, 0}}, {697, {0, 1, 0}}}},
      {"no frame", none, 696, {{695, {0, 0, 0}}, {696, {0, 0, 0}}, {697, {0, 0, 0}}}},
      // Files, printing, playlists and merge data.
      {"no printer", none, 448, {{448, {0, 0, -1}}}},
      {"a printer", [](MENUFACTSSTR& f) { f.printer = 1; }, 448, {{448, {0, 1, -1}}}},
      {"no mail", none, 451, {{451, {0, 0, -1}}}},
      {"a playlist without rows", [](MENUFACTSSTR& f) { f.playlistIndex = 1; }, 209,
       {{608, {0, 1, -1}}, {211, {1671, 0, -1}}}},
      {"playlist values shown", [](MENUFACTSSTR& f) { f.playlistIndex = 1, f.playlistRows = 3, f.playlistShown = 1; },
       209, {{608, {0, 1, -1}}, {211, {1670, 1, -1}}}},
      {"no playlist", [](MENUFACTSSTR& f) { f.playlistRows = 3; }, 209, {{608, {0, 0, -1}}, {211, {1671, 0, -1}}}},
      {"merge record, no source", none, 504, {{504, {0, 0, -1}}}},
      {"merge record", [](MENUFACTSSTR& f) { f.mergeSource = 1; }, 4070, {{4070, {0, 1, -1}}}},
      {"attach file, no source", none, 622, {{622, {0, 1, -1}}}},
      {"attach file, ODBC source", [](MENUFACTSSTR& f) { f.mergeSource = 1, f.odbc = 1; }, 4067, {{4067, {0, 0, -1}}}},
      {"attach ODBC, file source", [](MENUFACTSSTR& f) { f.mergeSource = 1; }, 4065, {{4065, {0, 0, -1}}}},
      {"attach ODBC, ODBC source", [](MENUFACTSSTR& f) { f.mergeSource = 1, f.odbc = 1; }, 4068, {{4068, {0, 1, -1}}}},
      {"detach, no source", none, 4066, {{4066, {2653, 0, -1}}}},
      {"detach ODBC", [](MENUFACTSSTR& f) { f.mergeSource = 1, f.odbc = 1; }, 4069, {{4069, {2654, 1, -1}}}},
      {"select records", [](MENUFACTSSTR& f) { f.mergeSource = 1; }, 4017, {{4017, {0, 1, -1}}}},
      {"address block", [](MENUFACTSSTR& f) { f.mergeSource = 1; }, 4018, {}},
      {"no rule", none, 9999, {}},
  };
  for (const Case& c : cases) {
    // Fresh facts for every row keep the changes of one case from reaching the next.
    MENUFACTSSTR f = Base();
    c.state(f);
    // A failed EXPECT does not end the loop, so the message has to name the row; several rows
    // share the same command, and the number alone would not identify it.
    EXPECT_EQ(Rules(c.command, f), c.expected) << c.what << " (" << c.command << ")";
  }
}

// Borders, Shades, Drop Shadows and Lines by the object types of the
// selection outside the text tools: each type opens the dialogs that have
// something to edit on it.
TEST(MenuRules, BorderItemsFollowTheSelectedTypes) {
  // The bits of the mask add up their dialogs. In the last row the picture gives Borders and the
  // line gives Lines, while neither gives Shades or Shadows, so the result is 1, 1, 0, 0. The
  // group bit contributes nothing of its own, as the row with a group alone shows.
  const struct {
    const char* what;
    uint32_t mask;
    int32_t borders, lines, shades, shadows;  // 521, 522, 523, 700
  } cases[] = {
      {"nothing", 0, 0, 0, 0, 0},
      {"text frame", 1u << OBJ_TEXTFRAME, 1, 0, 1, 1},
      {"table", 1u << OBJ_TABLE, 1, 0, 1, 0},
      {"picture", 1u << OBJ_PICTURE, 1, 0, 0, 0},
      {"line", 1u << OBJ_LINE, 0, 1, 0, 0},
      {"rectangle", 1u << OBJ_RECTANGLE, 0, 1, 1, 0},
      {"ellipse", 1u << OBJ_ELLIPSE, 0, 1, 1, 0},
      {"text effect", 1u << OBJ_TEXTEFFECT, 0, 0, 1, 1},
      {"OLE object", 1u << OBJ_OLE, 1, 0, 1, 0},
      {"barcode", 1u << OBJ_BARCODE, 0, 0, 1, 0},
      {"circular text", 1u << OBJ_CIRCTEXT, 0, 0, 1, 1},
      {"a group alone", 1u << OBJ_GROUP, 0, 0, 0, 0},
      {"a group of a line and a picture", (1u << OBJ_GROUP) | (1u << OBJ_LINE) | (1u << OBJ_PICTURE), 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    MENUFACTSSTR f = Base();
    f.typeMask = c.mask;
    std::vector<MENUITEMSETSTR> out;
    // The border function is called directly, without a command id, so a failure here points to
    // the type mapping and not to the choice of a rule.
    winBorderMenuItems(f, &out);
    Items items;
    for (const MENUITEMSETSTR& i : out) items[i.command] = Item{i.textId, i.enabled, i.checked};
    // Text 0 and check -1 in all four entries also require that the function changes nothing but
    // the enabled state. Disabled items must still be put out, since a missing one would keep its
    // earlier state in the menu.
    const Items expected{{521, {0, c.borders, -1}}, {522, {0, c.lines, -1}}, {523, {0, c.shades, -1}},
                         {700, {0, c.shadows, -1}}};
    EXPECT_EQ(items, expected) << c.what;
    // The text tools offer Borders, Shades and Shadows whatever is selected.
    Text(f, 2);
    // Both containers are emptied so that items of the pointer tool cannot stand in for ones the
    // second call leaves out.
    out.clear();
    winBorderMenuItems(f, &out);
    items.clear();
    for (const MENUITEMSETSTR& i : out) items[i.command] = Item{i.textId, i.enabled, i.checked};
    // The type mask is still set from the first half, so this shows that the text tool overrides
    // it. The line row goes from 0, 1, 0, 0 to Borders, Shades and Shadows enabled and Lines
    // disabled.
    EXPECT_EQ(items, (Items{{521, {0, 1, -1}}, {522, {0, 0, -1}}, {523, {0, 1, -1}}, {700, {0, 1, -1}}})) << c.what;
  }
}

// The style checks stand alone: Bold needs weight 7 exactly, and nothing
// is checked where the selection mixes the attribute.
TEST(MenuRules, StyleChecksNeedOneValueOverTheSelection) {
  // The low bits hold the weight, 0x80 is italic, 0x10 underline and 0x20 word underline. In
  // mixed, 1 covers the weight, 2 both underlines and 4 italic. The underline bits are judged as a
  // pair: 0x30 has both set and checks neither item. The last row, 0x20 | 0x80 | 7 with mixed 2,
  // checks bold and italic but drops word underline, because its attribute is mixed.
  const struct {
    uint32_t attributes, mixed;
    int32_t bold, italic, underline, word;
  } cases[] = {
      {7, 0, 1, 0, 0, 0},       {6, 0, 0, 0, 0, 0},      {7, 1, 0, 0, 0, 0},
      {0x80, 0, 0, 1, 0, 0},    {0x80, 4, 0, 0, 0, 0},   {0x10, 0, 0, 0, 1, 0},
      {0x20, 0, 0, 0, 0, 1},    {0x30, 0, 0, 0, 0, 0},   {0x20 | 0x80 | 7, 2, 1, 1, 0, 0},
  };
  for (const auto& c : cases) {
    MENUFACTSSTR f = Base();
    // Selected text puts the facts in the mode where character attributes apply; the selection's
    // attributes are then set on top.
    Text(f, 1);
    f.charAttributes = c.attributes;
    f.charMixed = c.mixed;
    std::vector<MENUITEMSETSTR> out;
    winTextStyleMenuChecks(f, &out);
    std::map<uint32_t, int32_t> checked;
    // Only the check marks are gathered. Whether the items are enabled depends on the tool
    // permission and is covered by the table of view states.
    for (const MENUITEMSETSTR& i : out) checked[i.command] = i.checked;
    // Comparing the whole map also demands exactly the items 510 to 513. The hex output makes the
    // attribute bits of a failing row readable.
    EXPECT_EQ(checked, (std::map<uint32_t, int32_t>{{510, c.bold}, {511, c.italic}, {512, c.underline}, {513, c.word}}))
        << std::hex << c.attributes << " mixed " << c.mixed;
  }
}

// A selected group adds its members' types at any depth; unselected
// objects add nothing unless all are asked for.
TEST(MenuRules, SelectionTypesReachIntoGroups) {
  // Builds a chain of two top-level objects, the group outer and the frame after it. Outer holds
  // line and inner, and inner holds picture, so the picture lies two levels down. The links are
  // raw pointers to locals, which all live until the end of the test.
  OBJECTSTR line{};
  line.type = OBJ_LINE;
  OBJECTSTR picture{};
  picture.type = OBJ_PICTURE;
  GROUPSTR inner{};
  inner.type = OBJ_GROUP;
  inner.memberCount = 1;
  inner.firstMember = &picture;
  line.next = &inner;
  GROUPSTR outer{};
  outer.type = OBJ_GROUP;
  outer.memberCount = 2;
  outer.firstMember = &line;
  // Only the outer group is marked as selected. Its members carry no mark of their own, so finding
  // their types proves that the group's selection extends to them.
  outer.state = OS_SELECTED;
  OBJECTSTR frame{};
  frame.type = OBJ_TEXTFRAME;
  outer.next = &frame;
  // The group bit itself belongs to the result, next to the bits of the line and the nested
  // picture.
  const uint32_t groupTypes = (1u << OBJ_GROUP) | (1u << OBJ_LINE) | (1u << OBJ_PICTURE);
  // The arguments are the first object, the number of objects to visit in the chain, and whether
  // unselected objects count too. With 0 the frame is visited but adds nothing.
  EXPECT_EQ(winObjectTypeMask(&outer, 2, 0), groupTypes);
  EXPECT_EQ(winObjectTypeMask(&outer, 2, 1), groupTypes | (1u << OBJ_TEXTFRAME));
  // The count bounds the walk even though outer.next leads on: with 1 the frame is not reached,
  // although unselected objects are asked for.
  EXPECT_EQ(winObjectTypeMask(&outer, 1, 1), groupTypes);
  EXPECT_EQ(winObjectTypeMask(&frame, 1, 0), 0u);
  // A null start gives an empty mask whatever the count says.
  EXPECT_EQ(winObjectTypeMask(nullptr, 5, 1), 0u);
  // A member count larger than the chain stops at its end.
  inner.memberCount = 50;
  EXPECT_EQ(winObjectTypeMask(&outer, 1, 0), groupTypes);
  EXPECT_EQ(winSelectionTypeMask(nullptr), 0u);
}

TEST(MenuRules, StateOfAViewAndOfNone) {
  MENUSTATESTR s;
  // Filling the structure with a nonzero pattern shows whether the call really writes the fields
  // checked below; a zeroed structure would pass even if it wrote nothing. This works only while
  // MENUSTATESTR can be overwritten as plain bytes.
  std::memset(&s, 0x5A, sizeof s);
  winMenuState(nullptr, &s);
  EXPECT_EQ(s.view, nullptr);
  EXPECT_EQ(s.document, nullptr);
  // These flags are 0 or 1, so a sum of 0 means that all four are clear.
  EXPECT_EQ(s.textMode + s.pointerMode + s.mainFlow + s.inTable, 0);
  TEXTSTORESTR cell{};
  cell.flags = TS_KIND_CELL;
  VIEWSTR view{};
  // Tool mode 3 counts as text, like the mode 1 that Text() uses. The view has no document, which
  // winMenuState has to accept.
  view.toolMode = 3;
  view.editStore = &cell;
  winMenuState(&view, &s);
  EXPECT_EQ(s.view, &view);
  EXPECT_EQ(s.textMode, 1);
  EXPECT_EQ(s.pointerMode, 0);
  EXPECT_EQ(s.inTable, 1);
  EXPECT_EQ(s.mainFlow, 0);
  // The same structure is filled again without a reset, so flags of the cell case must be cleared
  // and not only set. The main flow is recognised by the kind of the store, even though the
  // pointer tool is active.
  view.toolMode = 5;
  cell.flags = TS_KIND_MAIN;
  winMenuState(&view, &s);
  EXPECT_EQ(s.textMode, 0);
  EXPECT_EQ(s.pointerMode, 1);
  EXPECT_EQ(s.mainFlow, 1);
}

// The facts of the story being edited: a frame's or a cell's story of
// more than one layout area takes a page break like the main flow; one of
// a single area does not.
TEST(MenuRules, PageBreakGoesByTheStorysPages) {
  DOCUMENTSTR document{};
  // Three pages in every case, so that the page count of the document cannot explain the differing
  // results; only the store's own entry count varies.
  document.pageCount = 3;
  // manyPages is 1 from two areas up. The item is enabled for the main flow or for many pages:
  // main with 1 area gives 0 and 1, a frame with 2 gives 1 and 1, a frame with 1 gives 0 and 0. A
  // cell's story without any area counts as a single one.
  const struct {
    int32_t kind;
    uint16_t entries;
    int32_t manyPages, enabled;
  } cases[] = {
      {TS_KIND_MAIN, 3, 1, 1}, {TS_KIND_MAIN, 1, 0, 1}, {TS_KIND_FRAME, 2, 1, 1},
      {TS_KIND_FRAME, 1, 0, 0}, {TS_KIND_CELL, 2, 1, 1},  {TS_KIND_CELL, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Neither check below carries a message of its own, so this trace tells which row failed.
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.entries << " areas");
    TEXTSTORESTR store{};
    store.flags = c.kind;
    store.entryCount = c.entries;
    VIEWSTR view{};
    view.document = &document;
    view.editStore = &store;
    view.toolMode = 1;
    view.zoom = 1200;
    MENUSTATESTR s;
    winMenuState(&view, &s);
    MENUFACTSSTR f;
    // The facts start out uninitialised here, unlike in Base(), so this call must fill every field
    // the rule reads. It is given the same command id that is then passed to Rules().
    winMenuFacts(&s, &f, 573);
    EXPECT_EQ(f.manyPages, c.manyPages);
    // Text 2264 is the page break; outside text the same command shows 2265. The expected text
    // thus also confirms that tool mode 1 was taken as text editing.
    EXPECT_EQ(Rules(573, f), (Items{{573, {2264, c.enabled, -1}}}));
  }
}

// The edit menu of a view in the pointer tool with nothing selected, as the
// view's message handler prepares it before it opens: the texts come from
// the designer's strings.
TEST(MenuRules, AMenuPreparedForAView) {
  // The resources must be registered and made current first, because both the menu loaded next and
  // the item texts come from them.
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  GXMENUOBJ* bar = gxLoadMenu(gxGetAppRes(), 2000);
  ASSERT_NE(bar, nullptr);
  // Positions count from 0, so this is the second popup of the bar. It remains part of the bar and
  // is not released separately.
  GXMENUOBJ* menu = GetSubMenu(bar, 1);
  ASSERT_NE(menu, nullptr);
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  // The emptied popup is refilled with known ids in a fixed order, which gives the positions read
  // below: 336 is 0, 457 is 3, 549 is 8 and 4018 is 10. The placeholder text makes any text set by
  // the handler recognisable.
  for (uint32_t id : {336u, 455u, 456u, 457u, 136u, 458u, 464u, 465u, 549u, 497u, 4018u})
    AppendMenu(menu, MF_STRING, id, u"item");
  // 4018 has no rule. Graying it beforehand shows that preparing the menu leaves its state alone
  // and does not enable unknown items.
  EnableMenuItem(menu, 4018, MF_GRAYED);
  DOCUMENTSTR document{};
  VIEWSTR view{};
  view.document = &document;
  view.toolMode = 5;
  view.zoom = 1200;
  // WM_INITMENUPOPUP carries the popup in wParam, and 0 is the answer for a handled message.
  // Everything read from the menu afterwards depends on this call.
  EXPECT_EQ(winViewMessage(&document, &view, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0), 0u);
  // Reads a text by position. The buffer takes 80 characters and the closing zero, and starts out
  // zeroed, so it is a valid empty string before anything is copied.
  auto text = [&](int32_t position) {
    char16_t buffer[81] = {};
    gxGetMenuString(menu, position, buffer, 81);
    return std::u16string(buffer);
  };
  // Looks the item up by command id, so the state checks do not depend on the order of the items.
  auto grayed = [&](uint32_t id) { return (GetMenuState(menu, id, MF_BYCOMMAND) & MF_GRAYED) != 0; };
  // The document has no undo step, so 336 gets string 2077, as in the table of view states. The
  // part after the tab is the shortcut, which belongs to the string and must be matched as well.
  EXPECT_EQ(text(0), u"Can't &Undo\tCtrl+Z");
  EXPECT_EQ(text(1), u"Cu&t\tCtrl+X");
  EXPECT_EQ(text(2), u"&Copy\tCtrl+C");
  EXPECT_EQ(text(3), u"&Paste\tCtrl+V");
  EXPECT_EQ(text(8), u"&Group");
  // Paste is grayed only while the clipboard offers nothing the pointer tool accepts; a system OLE
  // object, for one, would enable 457 and 458.
  for (uint32_t id : {336u, 455u, 456u, 457u, 136u, 458u, 464u, 465u, 549u}) EXPECT_TRUE(grayed(id)) << id;
  // Tool mode 5 is the pointer tool, whose item 497 carries the check mark.
  EXPECT_TRUE(GetMenuState(menu, 497, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(text(10), u"item");  // no rule: left as it was
  EXPECT_TRUE(grayed(4018));
  // Destroying the bar takes its popups with it, so the menu pointer must not be used after this.
  DestroyMenu(bar);
}

}  // namespace
