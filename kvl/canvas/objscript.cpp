/*
 * Drives the canvas without a mouse, from a text script or from raw bytes, and reports its state
 * as text. The script runner executes canvas commands line by line and collects other lines for
 * the text engine, handing them over before the next canvas command so that the order is kept. The
 * dump functions print objects and guides as plain lines. The event runner turns byte pairs into
 * pointer, selection, guide and insert actions and checks the view's invariants after each pair.
 * Current page, tool, edit store and selection live in the view, so a command depends on those run
 * before it.
 */
#include "canvas/objscript.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <vector>

#include "canvas/circtext.h"
#include "canvas/groups.h"
#include "canvas/guides.h"
#include "canvas/objinline.h"
#include "canvas/objects.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/rottool.h"
#include "canvas/textfx.h"
#include "doc/objtypes.h"
#include "doc/document.h"
#include "doc/objnames.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/editscript.h"
#include "text/objlines.h"
#include "text/textstore.h"
#include "text/framedlg.h"

namespace {

constexpr int32_t kUndoMoveObjects = 29;
// Compared with the view's toolMode, which the script's "tool 18" sets; from then on Down, Move
// and Up go to the rotation tool's functions.
constexpr int8_t kToolRotate = 18;

// The press, move and release of the view's tool: the rotation tool's own,
// the pointer tools' otherwise.
void Down(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t keys) {
  // The tool is looked up again in Down, Move and Up, so a press and its release reach the same
  // functions only while toolMode stays unchanged between them.
  if (view->toolMode == kToolRotate) rotToolDownAt(view, x, y, page, keys);
  else viewPointerDownAt(view, x, y, page, keys);
}
void Move(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (view->toolMode == kToolRotate) rotToolMoveAt(view, x, y, keys);
  else viewPointerMoveAt(view, x, y, keys);
}
void Up(VIEWSTR* view, int32_t x, int32_t y, int32_t keys) {
  if (view->toolMode == kToolRotate) rotToolUpAt(view, x, y, keys);
  else viewPointerUpAt(view, x, y, keys);
}
// Compared with the raw line before its command word is read, so it also bounds lines meant for
// the text engine. A line of exactly 4096 characters still passes.
constexpr int32_t kMaxLine = 4096;

// Coordinates of a script: plain decimal numbers within 32 bits.
bool ReadInts(std::istringstream& in, int32_t* values, int32_t n) {
  // Values are stored one at a time, so a failure part way leaves the earlier ones written.
  // Callers stop on failure, reset an optional value themselves, or leave the values unused.
  for (int32_t i = 0; i < n; ++i) {
    long long v = 0;
    // Read into 64 bits first: 3000000000 is read whole and then refused by the range test.
    if (!(in >> v) || v < INT32_MIN || v > INT32_MAX) return false;
    values[i] = static_cast<int32_t>(v);
  }
  return true;
}

// Trailing words "shift" and "ctrl".
bool ReadKeys(std::istringstream& in, int32_t* keys) {
  *keys = 0;
  std::string w;
  // Reads to the end of the line, so it must come after the numbers. A surplus number is caught
  // here as an unknown word: "obj-click 10 20 30" is refused.
  while (in >> w) {
    if (w == "shift") *keys |= TRACK_KEY_SHIFT;
    else if (w == "ctrl") *keys |= TRACK_KEY_CTRL;
    else return false;
  }
  return true;
}

// The position in the current page's list, the same number objDumpObjects prints after "obj"; -1
// for an object that is not in that list.
int32_t IndexOf(VIEWSTR* view, const OBJECTSTR* target) {
  PAGESTR* p = objPageRecord(view->document, view->currentPage);
  int32_t i = 0;
  // The bound ends the walk even when the list's links form a loop.
  for (OBJECTSTR* o = p ? p->firstObject : nullptr; o && i < 1000000; o = o->next, ++i)
    if (o == target) return i;
  return -1;
}

void DumpGuides(std::string* out, const char* name, const int16_t* list) {
  *out += name;
  for (int32_t i = 0; i < guideCount(list); ++i) *out += " " + std::to_string(guideAt(list, i));
  *out += "\n";
}

}  // namespace

// One line per inline object of the edit store, named by paragraph number and unit offset, such as
// "inline 2:15". An element whose object cannot be found gives no line but is still stepped over.
std::string objDumpInlineObjects(VIEWSTR* view) {
  std::string out;
  if (!view || !view->document || !view->editStore) return out;
  DOCUMENTSTR* d = view->document;
  int32_t para = 0;
  for (PARAGRAPHSTR* p = view->editStore->first; p && para < 1000000; p = p->next, ++para) {
    // An object element needs all its units inside the paragraph, so the walk stops once fewer are
    // left: with six units and a length of 10, offset 4 is the last one tried.
    for (uint32_t i = 0; p->text && i + TC_OBJECT_UNITS <= p->length;) {
      if (p->text[i] != TC_OBJECT) {
        const uint32_t n = txtElementLength(p->text, i, p->length);
        // Steps over the whole element, so that units inside it are not taken for the start of an
        // object. A length of 0 becomes 1, otherwise the loop would stand still.
        i += n ? n : 1;
        continue;
      }
      if (const OBJECTSTR* o = objInlineObject(d, p->text + i)) {
        out += "inline " + std::to_string(para) + ":" + std::to_string(i) + " " + objTypeName(o->type) + " " +
               std::to_string(o->x) + " " + std::to_string(o->y) + " " + std::to_string(o->width) + " " +
               std::to_string(o->height) + " page " + std::to_string(o->page) + " line " +
               std::to_string(o->holdingLine) + "\n";
      }
      i += TC_OBJECT_UNITS;
    }
  }
  return out;
}

std::string objDumpObjects(VIEWSTR* view) {
  std::string out;
  if (!view || !view->document) return out;
  PAGESTR* p = objPageRecord(view->document, view->currentPage);
  int32_t i = 0;
  for (OBJECTSTR* o = p ? p->firstObject : nullptr; o && i < 1000000; o = o->next, ++i) {
    out += "obj " + std::to_string(i) + " " + objTypeName(o->type) + " " + std::to_string(o->x) + " " +
           std::to_string(o->y) + " " + std::to_string(o->width) + " " + std::to_string(o->height);
    if (o->state & OS_SELECTED) out += " sel";
    out += "\n";
  }
  // Always written for a view with a document, even for an empty page. "current" is -1 both
  // without a current object and for one outside the page's list, such as an inline object.
  out += "selection: " + std::to_string(view->selectedCount) + " current " +
         std::to_string(view->currentObject ? IndexOf(view, view->currentObject) : -1) + "\n";
  return out;
}

// Gives 1 when the whole script ran and 0 at the first bad line or failed text block; what ran
// before stays applied. A command that is only refused writes a line to the output and the script
// goes on.
int32_t objRunEditScript(VIEWSTR* view, const std::string& script, std::string* out) {
  std::string sink;
  if (!out) out = &sink;
  if (!view || !view->document) {
    *out += "error: no view\n";
    return 0;
  }
  DOCUMENTSTR* d = view->document;
  std::istringstream lines(script);
  std::string line, textBlock;
  int32_t number = 0;
  // Lines of the text engine's script run together, in order with ours.
  auto flushText = [&]() -> bool {
    // An empty block counts as success, so canvas commands in a row do not call the text engine.
    if (textBlock.empty()) return true;
    const int32_t ok = txtRunEditScript(view, textBlock, out);
    textBlock.clear();
    return ok != 0;
  };
  while (std::getline(lines, line)) {
    // Blank and comment lines are counted too, so the number in an error message is the line's
    // place in the script.
    ++number;
    auto bad = [&](const std::string& why) {
      *out += "error: line " + std::to_string(number) + ": " + why + "\n";
      return 0;
    };
    // Refused before the collected text is flushed: text lines still waiting at this point are not
    // run.
    if (line.size() > kMaxLine) return bad("line too long");
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') {
      continue;
    }
    int32_t v[4] = {};
    int32_t keys = 0;
    // Taken before the command runs, so an obj-page line takes effect from the next line on.
    const int32_t page = view->currentPage;
    // A new command needs its name here as well as a branch below; without it the line goes to the
    // text engine. The prefixes claim whole families, so a misspelt "obj-" word ends in "unknown
    // command". "guides" is listed by itself because the prefix "guide-" does not match it.
    const bool ours = word.rfind("obj-", 0) == 0 || word == "tool" || word == "select-all" ||
                      word == "deselect-all" || word == "group" || word == "align" || word == "order" || word == "move-by" ||
                      word == "grid" || word == "snap" || word == "guide-snap" || word == "snap-distance" || word == "design" ||
                      word.rfind("guide-", 0) == 0 || word == "objects" || word == "guides" || word == "guides-dialog" ||
                      word.rfind("inline", 0) == 0 || word == "shadow" || word == "frame-dialog" ||
                      word == "circ-add" || word == "line-colour" || word == "line-width" || word == "line-style" ||
                      word == "fill";
    if (!ours) {
      textBlock += line + "\n";
      continue;
    }
    if (!flushText()) return 0;
    if (word == "obj-page") {
      if (!ReadInts(in, v, 1) || v[0] < 0 || v[0] > 0xFFFF) return bad("bad page");
      view->currentPage = v[0];
    } else if (word == "tool") {
      if (!ReadInts(in, v, 1) || v[0] < 0 || v[0] > 30) return bad("bad tool");
      // The limit of 30 keeps the value within the field's 8 bits.
      view->toolMode = static_cast<int8_t>(v[0]);
    } else if (word == "obj-click" || word == "obj-press") {
      if (!ReadInts(in, v, 2) || !ReadKeys(in, &keys)) return bad("usage: " + word + " X Y [shift] [ctrl]");
      Down(view, v[0], v[1], page, keys);
      // "obj-press" leaves the tracking open for obj-move lines, until obj-release or
      // obj-lose-capture.
      if (word == "obj-click") Up(view, v[0], v[1], keys);
    } else if (word == "obj-move" || word == "obj-release") {
      if (!ReadInts(in, v, 2) || !ReadKeys(in, &keys)) return bad("usage: " + word + " X Y");
      if (word == "obj-move") Move(view, v[0], v[1], keys);
      else Up(view, v[0], v[1], keys);
    } else if (word == "obj-drag") {
      if (!ReadInts(in, v, 4) || !ReadKeys(in, &keys)) return bad("usage: obj-drag X1 Y1 X2 Y2 [shift] [ctrl]");
      Down(view, v[0], v[1], page, keys);
      Move(view, v[2], v[3], keys);
      Up(view, v[2], v[3], keys);
    } else if (word == "obj-create") {
      // A new object's rectangle drawn with a tool: press, one move, end.
      int32_t tool = 0;
      if (!ReadInts(in, &tool, 1) || !ReadInts(in, v, 4) || !ReadKeys(in, &keys) || tool < 1 || tool > 30)
        return bad("usage: obj-create TOOL X1 Y1 X2 Y2 [shift]");
      RECT r{};
      int32_t where = 0;
      // The tool goes in as an argument and toolMode is left alone. The end call below is made
      // even when the start was refused, and its answer decides which line is written.
      if (viewCreateDragStartAt(view, v[0], v[1], page, tool)) viewCreateDragMoveAt(view, v[2], v[3], keys, tool);
      if (viewCreateDragEnd(view, &r, &where))
        *out += "drag rect " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) +
                " " + std::to_string(r.bottom) + " page " + std::to_string(where) + "\n";
      else
        *out += "drag refused\n";
    } else if (word == "obj-lose-capture") {
      viewCancelTracking(view);
    } else if (word == "group") {
      // The Group command: groups several selected objects, ungroups one
      // selected group.
      viewGroupCommand(view);
    } else if (word == "select-all" || word == "deselect-all") {
      viewSelectAll(view, word == "select-all" ? 1 : 0);
    } else if (word == "align") {
      // The index in this table is the number viewAlignSelection receives, so the order must not
      // change: "top" gives 4.
      static const char* const kinds[] = {"left", "hcenter", "hdesign", "right",
                                          "top", "vcenter", "vdesign", "bottom"};
      std::string k;
      in >> k;
      int32_t kind = -1;
      for (int32_t i = 0; i < 8; ++i)
        if (k == kinds[i]) kind = i;
      if (kind < 0) return bad("bad alignment " + k);
      viewAlignSelection(view, kind);
    } else if (word == "order") {
      std::string k;
      in >> k;
      if (k != "front" && k != "back") return bad("usage: order front|back");
      viewOrderSelection(view, k == "front" ? 1 : 0);
    } else if (word == "move-by") {
      if (!ReadInts(in, v, 2)) return bad("usage: move-by DX DY");
      objMoveSelectionBy(view, v[0], v[1], kUndoMoveObjects);
    } else if (word == "grid") {
      std::string k;
      in >> k;
      if (k == "off") {
        d->gridSnap = 0;
      } else {
        std::istringstream n(k);
        long long step = 0;
        // A missing word leaves k empty and fails here, as zero and negative steps do.
        if (!(n >> step) || step <= 0 || step > 0x7FFF) return bad("bad grid step");
        d->gridSnap = 1;
        // The step is stored with 16 fraction bits: "grid 10" stores 655360. The limit 0x7FFF is
        // the largest whole step that fits 32 bits after the shift.
        d->gridStepX = d->gridStepY = static_cast<int32_t>(step << 16);
      }
    } else if (word == "guide-snap") {
      std::string k;
      in >> k;
      // Bit 0 turns snapping on and bit 1 adds the centres; the other flags are kept. With flags
      // 0x0013, "on" gives 0x0011, "off" 0x0010 and "centres" leaves 0x0013.
      if (k == "off") d->viewFlags &= static_cast<uint16_t>(~0x0003);
      else if (k == "on") d->viewFlags = static_cast<uint16_t>((d->viewFlags & ~0x0003) | 0x0001);
      else if (k == "centres") d->viewFlags |= 0x0003;
      else return bad("usage: guide-snap off|on|centres");
    } else if (word == "snap-distance") {
      if (!ReadInts(in, v, 1) || v[0] < 0 || v[0] > 255) return bad("bad snap distance");
      d->gridDistance = static_cast<uint8_t>(v[0]);
    } else if (word == "design") {
      if (!ReadInts(in, v, 4) || v[2] <= 0 || v[3] <= 0) return bad("usage: design X Y W H [ALLOWANCE]");
      int32_t allowance = 0;
      // The allowance is optional; a missing or unreadable one counts as 0.
      if (!ReadInts(in, &allowance, 1)) allowance = 0;
      if (allowance < 0 || allowance > 0x1000000) return bad("bad allowance");
      // The design's minimum lies the allowance before its corner; its
      // extent is the size plus twice the allowance.
      d->cellOrigin[0] = v[0];
      d->cellOrigin[1] = v[1];
      // Worked out in 64 bits and held at the 32-bit limits. "design 1000 1000 5000 7000 100"
      // keeps the corner at 1000, puts the minimum at 900 and makes the extent 5200 by 7200.
      d->cellOriginLessOffset[0] = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{v[0]} - allowance));
      d->cellOriginLessOffset[1] = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, int64_t{v[1]} - allowance));
      d->cellExtent[0] = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{v[2]} + 2 * int64_t{allowance}));
      d->cellExtent[1] = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, int64_t{v[3]} + 2 * int64_t{allowance}));
    } else if (word == "snap") {
      std::string axis;
      in >> axis;
      if ((axis != "x" && axis != "y") || !ReadInts(in, v, 1)) return bad("usage: snap x|y VALUE [SIZE]");
      if (!ReadInts(in, v + 1, 1)) v[1] = 0;
      if (v[1] < 0) return bad("bad size");
      const int32_t r = axis == "x" ? snapX(view->dc, d, page, v[0], v[1]) : snapY(view->dc, d, page, v[0], v[1]);
      *out += "snap " + std::to_string(r) + "\n";
    } else if (word == "guide-add" || word == "guide-drag") {
      std::string axis;
      in >> axis;
      if (axis != "h" && axis != "v") return bad("usage: " + word + " h|v ...");
      const bool horizontal = axis == "h";
      if (word == "guide-add") {
        if (!ReadInts(in, v, 1)) return bad("usage: guide-add h|v POS");
        if (horizontal) viewAddHorzGuide(d, view, page, v[0]);
        else viewAddVertGuide(d, view, page, v[0]);
      } else {
        if (!ReadInts(in, v, 2)) return bad("usage: guide-drag h|v FROM TO");
        // Pressed on the guide at the middle of the design cell's other axis.
        const int32_t across = horizontal ? d->cellOrigin[0] + d->cellExtent[0] / 2
                                          : d->cellOrigin[1] + d->cellExtent[1] / 2;
        // With a cell starting at x 0 and 6000 wide, "guide-drag h 500 800" presses at (3000, 500)
        // and releases at (3000, 800).
        const int32_t x0 = horizontal ? across : v[0], y0 = horizontal ? v[0] : across;
        const int32_t x1 = horizontal ? across : v[1], y1 = horizontal ? v[1] : across;
        // Calls the pointer functions directly rather than Down, Move and Up, so the guide is
        // dragged the same way when the rotation tool is set.
        viewPointerDownAt(view, x0, y0, page, 0);
        viewPointerMoveAt(view, x1, y1, 0);
        viewPointerUpAt(view, x1, y1, 0);
      }
    } else if (word == "guides-dialog") {
      // The guides dialog on the page's horizontal or vertical guides, a
      // guide chosen first (0 when not given), answered from the window
      // library's script.
      std::string axis;
      in >> axis;
      if (axis != "h" && axis != "v") return bad("usage: guides-dialog h|v [GUIDE]");
      int32_t guide = 0;
      if (!(in >> guide)) guide = 0;
      if (!dlgEditGuides(view, page, guide, axis == "h" ? 1 : 0)) *out += "guides-dialog refused\n";
    } else if (word == "inline-object") {
      // A picture put into the text at the caret, as an inline object with
      // the given options (placement in bits 0-3, floating rules 4-6).
      if (!ReadInts(in, v, 3) || v[0] < 0 || v[1] < 0 || v[2] < 0 || v[2] > 0x7F)
        return bad("usage: inline-object W H OPTIONS");
      OBJECTSTR* o = objAllocate(d, OBJ_PICTURE);
      if (!o) return bad("no memory");
      o->width = v[0];
      o->height = v[1];
      // Read by objPlaceInline: 47 (0x2F) is placement 15, floating, with side 2, so the picture
      // goes to the left of the line's free stretch and below the line. Adding 0x40 keeps it from
      // being moved below.
      o->options = static_cast<uint32_t>(v[2]);
      // No page yet; objPlaceInline sets it once the line is laid out. Design, block and layout
      // are replaced there only when the text belongs to an owner object, so in the main flow the
      // view's values stay.
      o->page = -1;
      o->design = view->design;
      o->block = view->block;
      o->layout = view->layout;
      if (!objInsertInline(view, o, 1)) {
        // A refused object is named by no text element, so it is freed here; after success the
        // text refers to it and it must live on.
        objFree(d, o);
        *out += "inline-object refused\n";
      }
    } else if (word == "inline") {
      *out += objDumpInlineObjects(view);
    } else if (word == "shadow" || word == "frame-dialog") {
      // The text frame being edited: the shadow command on it (selected
      // as a click of the pointer tool would) or its properties dialog,
      // answered from the window library's script.
      TEXTSTORESTR* st = view->editStore;
      // The store's kind is tested before the owner is cast, and the object's type once more
      // below, because the commands need a text frame.
      OBJECTSTR* owner = st && (st->flags & TS_KIND) == TS_KIND_FRAME ? static_cast<OBJECTSTR*>(st->owner) : nullptr;
      if (!owner || owner->type != OBJ_TEXTFRAME) return bad("no text frame");
      if (word == "shadow") {
        std::string k;
        in >> k;
        if (k != "on" && k != "off") return bad("shadow on or off");
        // objToggleShadow takes no object, only the view, so the frame has to be selected first.
        viewSelectObject(view, owner, 0);
        objToggleShadow(view, k == "on" ? 1 : 0);
      } else {
        txtFrameProperties(d, view, owner, 1);
      }
    } else if (word == "line-colour" || word == "line-width" || word == "line-style" || word == "fill") {
      // The format strip's object controls on the selected objects.
      if (!ReadInts(in, v, 1)) return bad("usage: " + word + " N");
      const int32_t done = word == "line-colour"  ? txtLineColorCommand(view, v[0])
                           : word == "line-width" ? txtLineWidthCommand(view, v[0])
                           : word == "line-style" ? txtLineStyleCommand(view, v[0])
                                                  : txtFillColorCommand(view, v[0]);
      if (!done) *out += word + " refused\n";
    } else if (word == "circ-add") {
      // A circular text over the rectangle, on the front of the page and
      // selected; the start angle and flag word follow when given.
      if (!ReadInts(in, v, 4) || v[2] <= 0 || v[3] <= 0) return bad("usage: circ-add X Y W H [START FLAGS]");
      int32_t more[2] = {0, 0};
      // Both numbers are needed: a start angle without a flag word counts as neither given, and
      // the new object keeps its own values.
      const bool angles = ReadInts(in, more, 2);
      if (angles && (more[0] < 0 || more[0] >= 36000 || more[1] < 0 || more[1] > 0xF))
        return bad("circ-add: start 0 to 35999, flags 0 to 15");
      const RECT r{v[0], v[1], v[0] + v[2], v[1] + v[3]};
      CIRCTEXTSTR* c = objCreateCircText(view, &r, page);
      if (!c) return bad("circ-add: no memory");
      if (angles) {
        CIRCFIELDS f;
        // The fields are read, two are changed and all are written back, so the others keep what
        // the new object had.
        objGetCircFields(c, &f);
        f.startAngle = more[0];
        f.flags = static_cast<uint32_t>(more[1]);
        objSetCircFields(c, &f);
      }
      if (!objInsertCircText(view, c, page)) {
        objFree(d, c);
        *out += "circ-add refused\n";
      }
      if (d) d->modified = 1;
    } else if (word == "objects") {
      *out += objDumpObjects(view);
    } else if (word == "guides") {
      PAGESTR* own = objPageRecord(d, page);
      // The master page is looked up only when the page itself has a record. All four guide lines
      // are written either way, so the output keeps its shape.
      PAGESTR* master = own ? winGetPageRecord(d, page, 0) : nullptr;
      DumpGuides(out, "guides h", own ? own->horizontalGuides : nullptr);
      DumpGuides(out, "guides v", own ? own->verticalGuides : nullptr);
      DumpGuides(out, "master guides h", master ? master->horizontalGuides : nullptr);
      DumpGuides(out, "master guides v", master ? master->verticalGuides : nullptr);
    } else {
      return bad("unknown command " + word);
    }
  }
  // Runs the text lines that followed the last canvas command; their failure fails the script.
  return flushText() ? 1 : 0;
}

// Gives 1 when the rules hold or there is nothing to check, and 0 with the first broken rule in
// why. Object numbers count from 0, as in objDumpObjects.
int32_t objCheckInvariants(VIEWSTR* view, std::string* why) {
  std::string sink;
  if (!why) why = &sink;
  if (!view || !view->document) return 1;
  PAGESTR* p = objPageRecord(view->document, view->currentPage);
  if (!p) return 1;
  int32_t selected = 0, n = 0;
  OBJECTSTR* previous = nullptr;
  for (OBJECTSTR* o = p->firstObject; o; previous = o, o = o->next) {
    if (++n > 1000000) {
      *why = "the page list loops";
      return 0;
    }
    // Each object must point back to the one the walk came from, and the first must have no
    // previous.
    if (o->previous != previous) {
      *why = "object " + std::to_string(n - 1) + " has a wrong previous link";
      return 0;
    }
    if (o->page != view->currentPage) {
      *why = "object " + std::to_string(n - 1) + " names page " + std::to_string(o->page);
      return 0;
    }
    if (o->width < 0 || o->height < 0) {
      *why = "object " + std::to_string(n - 1) + " has a negative size";
      return 0;
    }
    // Counts the page list only; members inside a group are not walked.
    if (o->state & OS_SELECTED) ++selected;
  }
  // One inline object may be the selection instead: it is in no page list.
  const OBJECTSTR* current = view->currentObject;
  if (current && (current->flags & OF_INLINE) && (current->state & OS_SELECTED)) ++selected;
  if (selected != view->selectedCount) {
    *why = "selection count " + std::to_string(view->selectedCount) + " for " + std::to_string(selected) +
           " selected objects";
    return 0;
  }
  return 1;
}

// Two bytes make one event, and an odd last byte is ignored: 5 bytes give 2 events. Stops with 0
// and the event's number at the first broken invariant.
int32_t objRunEventBytes(VIEWSTR* view, const uint8_t* data, size_t size, std::string* why) {
  std::string sink;
  if (!why) why = &sink;
  if (!view || !view->document || (!data && size)) return 1;
  DOCUMENTSTR* d = view->document;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t a = data[i], b = data[i + 1];
    const std::string at = "event " + std::to_string(i / 2) + ": ";
    // With the top bit clear the pair belongs to the text engine. Otherwise bits 4 to 6 choose the
    // action, bits 0 and 1 are the keys, and bits 2 and 3 choose variants of actions 6 and 7.
    if (!(a & 0x80)) {
      if (!txtRunEventBytes(view, data + i, 2, why)) return 0;
    } else {
      const int32_t keys = ((a & 1) ? TRACK_KEY_SHIFT : 0) | ((a & 2) ? TRACK_KEY_CTRL : 0);
      // Each half of the second byte gives a coordinate from -800 to 5200 in steps of 400. The
      // pair 0x91 0x35 is a move with shift to x 1200, y 400.
      const int32_t x = (b & 0x0F) * 400 - 800, y = (b >> 4) * 400 - 800;
      const int32_t page = view->currentPage;
      switch ((a >> 4) & 7) {
        case 0: viewPointerDownAt(view, x, y, page, keys); break;
        case 1: viewPointerMoveAt(view, x, y, keys); break;
        case 2: viewPointerUpAt(view, x, y, keys); break;
        case 3: viewCancelTracking(view); break;
        case 4: viewSelectAll(view, b & 1); break;
        case 5: viewAlignSelection(view, b & 7); break;
        case 6:
          // Bit 3 is tested before bit 2, so guides are added only when bit 3 is clear.
          if (a & 8) {
            // A new object's rectangle drawn with one of the drawing tools
            // (9 zoom to 16) from the point to a point below and right.
            const int32_t tool = 9 + (b & 7);
            if (viewCreateDragStartAt(view, x, y, page, tool))
              viewCreateDragMoveAt(view, x + 977, y + 613, keys, tool);
            RECT r{};
            int32_t where = 0;
            // Called whether or not the start was accepted, with the answer unused; only the
            // checks after the event count.
            viewCreateDragEnd(view, &r, &where);
          } else if (a & 4) {
            viewAddHorzGuide(d, view, page, y);
          } else {
            viewAddVertGuide(d, view, page, x);
          }
          break;
        default:
          if (a & 8) {
            // A picture put into the text at the caret, with the placement
            // and floating rules of the second byte.
            OBJECTSTR* o = objAllocate(d, OBJ_PICTURE);
            if (o) {
              // Size and options share the second byte: 0x35 gives 300 by 150 with placement 5.
              // Widths run from 100 to 700, heights from 60 to 510.
              o->width = 100 + (b & 0x0F) * 40;
              o->height = 60 + (b >> 4) * 30;
              o->options = static_cast<uint32_t>(b & 0x7F);
              o->page = -1;
              o->design = o->block = -1;
              if (!objInsertInline(view, o, 1)) objFree(d, o);
            }
          } else if ((a & 4) && view->currentObject) {
            // A drag started on a handle of the current object: the part
            // from the second byte (moves and releases follow as events).
            static const int32_t parts[] = {2, 3, 6, 9, 11, 15, 18, 21};
            OBJECTSTR* o = view->currentObject;
            DRAGSTATESTR* g = viewDragState();
            g->view = view;
            g->page = o->page;
            // Parts use the hit-test numbers: 2, 3, 6 and 9 are resize handles, 11, 15 and 18
            // wrap-margin handles, 21 the rotation. A second byte of 0x0A picks index 2, part 6.
            g->part = parts[b & 7];
            // Starts the drag without a hit test, from the object's bottom right corner whichever
            // part was picked.
            dragStart(view, o, o->page, o->x + o->width, o->y + o->height, g->part, keys);
          } else {
            // Also reached when bit 2 is set but there is no current object. The moves run from
            // -200 to 1300 in steps of 100.
            objMoveSelectionBy(view, x / 4, y / 4, kUndoMoveObjects);
          }
          break;
      }
      std::string broken;
      // Canvas events can change the text too, as the inline picture does, so the text's own rules
      // are checked after them.
      if (!txtCheckEditInvariants(view, &broken)) {
        *why = at + broken;
        return 0;
      }
    }
    std::string broken;
    // Runs after text events as well as canvas events.
    if (!objCheckInvariants(view, &broken)) {
      *why = at + broken;
      return 0;
    }
  }
  return 1;
}
