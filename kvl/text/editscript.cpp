// Keys of the text engine and scripted editing sessions. See editscript.h.
#include "text/editscript.h"

#include "text/celldlg.h"
#include "text/charsel.h"
#include "text/framefit.h"
#include "text/parasel.h"

#include <cstdio>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objnames.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/find.h"
#include "text/layout.h"
#include "text/tableinsert.h"
#include "text/tablestruct.h"
#include "text/textcaret.h"
#include "text/textedit.h"

namespace {

// Tool modes in which keys and characters edit text: the text tool and
// its sub-mode 4, which is handled as the tool itself (the table-border
// modes 2 and 3 only follow the mouse), and no tool at all.
constexpr int8_t kToolText = 1, kToolTextSub = 4;

// The gate in front of the key, character and composition handlers: it asks for a current store, a
// caret that names a paragraph, and one of the tool modes above. The view itself is tested first,
// so the handlers may be called with none.
bool EditsText(const VIEWSTR* view) {
  return view && view->editStore && view->selEnds[SELEND_CARET].position.paragraph &&
         (view->toolMode == kToolText || view->toolMode == kToolTextSub || view->toolMode == 0);
}

// A key or character as the design view receives it: the current text
// frame's handler first (Tab and the arrows between frames), then the text
// engine. 1 when taken.
constexpr uint32_t kMsgKey = 1125;

TEXTFRAMESTR* CurrentFrame(VIEWSTR* view) {
  // The type is tested before the cast, because the current object can be of another kind. Null
  // tells the callers to go straight to the text engine.
  OBJECTSTR* o = view ? view->currentObject : nullptr;
  return o && o->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(o) : nullptr;
}

int32_t ViewKey(VIEWSTR* view, int32_t key, int32_t shift, int32_t ctrl) {
  if (TEXTFRAMESTR* f = CurrentFrame(view)) {
    // The key sits in the low byte, Shift in bit 8 and Ctrl in bit 9, and the word then moves to
    // the upper half of the parameter. Ctrl+Left is 0x25 with 0x200, so 0x225, and is passed as
    // 0x02250000.
    const uint32_t word = static_cast<uint32_t>(key & 0xFF) | (shift ? 0x100u : 0u) | (ctrl ? 0x200u : 0u);
    // Only a result above 0xFFFF counts as taken by the frame; with a smaller one the key goes on
    // to the text engine.
    if (txtFrameKeyHook(view->document, view, f, kMsgKey, 0, static_cast<LPARAM>(word << 16)) > 0xFFFF) return 1;
  }
  return txtHandleKey(view, key, shift, ctrl);
}

// Keeps the order of ViewKey, but the character travels in the parameter that ViewKey leaves 0.
int32_t ViewChar(VIEWSTR* view, GXCHAR character) {
  if (TEXTFRAMESTR* f = CurrentFrame(view))
    if (txtFrameKeyHook(view->document, view, f, WM_CHAR, character, 0) > 0xFFFF) return 1;
  return txtHandleChar(view, character);
}

}  // namespace

int32_t txtHandleChar(VIEWSTR* view, GXCHAR character) {
  // Selection modes 2 and 3 take no typed characters; the same two modes stop Backspace, Delete
  // and Return in txtHandleKey.
  if (!EditsText(view) || view->selectionMode == 2 || view->selectionMode == 3) return 0;
  if (view->textValues[TXTV_TEXT_DRAG]) return 0;  // characters are ignored while a drag is tracked
  // Codes 8 and 13, which Windows sends as characters for Backspace and Return, end here. Their
  // editing is done by txtHandleKey, and letting them through would type a control unit as well.
  if (character < 32 && character != TXTVK_TAB) return 0;
  txtTypeChar(view->editStore, view, character);
  return 1;
}

int32_t txtStartComposition(VIEWSTR* view) {
  // Only mode 1, a range of text, has something to delete; with a bare caret the call answers 0
  // and changes nothing.
  if (!EditsText(view) || view->selectionMode != 1) return 0;
  TEXTSTORESTR* s = view->editStore;
  // When the deletion answers 0 the call ends before any layout is done.
  if (!txtDeleteAtCaret(s, view, nullptr, 0)) return 0;
  txtFormatUntilCaret(s, view);
  return 1;
}

int32_t txtCaretMoveKey(VIEWSTR* view, int32_t key, int32_t shift, int32_t ctrl) {
  if (!EditsText(view)) return 0;
  // Left unset on purpose of the switch: each key case assigns it, and an unknown key returns
  // before it is read.
  TXTMOVEKIND kind;
  switch (key) {
    case TXTVK_LEFT: kind = ctrl ? TXTM_PREV_WORD : TXTM_LEFT; break;
    case TXTVK_RIGHT: kind = ctrl ? TXTM_NEXT_WORD : TXTM_RIGHT; break;
    case TXTVK_UP: kind = ctrl ? TXTM_PREV_PARAGRAPH : TXTM_UP; break;
    case TXTVK_DOWN: kind = ctrl ? TXTM_NEXT_PARAGRAPH : TXTM_DOWN; break;
    case TXTVK_HOME: kind = ctrl ? TXTM_STORY_START : TXTM_HOME; break;
    case TXTVK_END: kind = ctrl ? TXTM_STORY_END : TXTM_END; break;
    case TXTVK_NEXT: kind = ctrl ? TXTM_WINDOW_BOTTOM : TXTM_PAGE_DOWN; break;
    case TXTVK_PRIOR: kind = ctrl ? TXTM_WINDOW_TOP : TXTM_PAGE_UP; break;
    default: return 0;
  }
  return txtMoveCommand(view, kind, shift) ? 1 : 0;
}

int32_t txtHandleKey(VIEWSTR* view, int32_t key, int32_t shift, int32_t ctrl) {
  // An answer of 1 means that the key is used up, not that it changed something: a caret move
  // blocked at the edge of the text still gives 1. An answer of 0 lets the caller deliver the key
  // as a character, as ViewKey's callers do for Space and Tab.
  if (!EditsText(view)) return 0;
  TEXTSTORESTR* s = view->editStore;
  // Page breaks belong to the document's main text; in another store Ctrl+Enter makes a paragraph
  // break instead.
  const bool mainStory = view->document && view->document->mainText == s;
  // In a table cell Tab and Shift+Tab move between cells (Ctrl+Tab types
  // a tab).
  if (key == TXTVK_TAB && !ctrl && (s->flags & TS_KIND) == TS_KIND_CELL) return txtTableTabKey(view, shift);
  switch (key) {
    case TXTVK_LEFT: case TXTVK_RIGHT: case TXTVK_UP: case TXTVK_DOWN:
    case TXTVK_HOME: case TXTVK_END: case TXTVK_NEXT: case TXTVK_PRIOR:
      txtCaretMoveKey(view, key, shift, ctrl);
      return 1;
    case TXTVK_BACK:
      if (view->selectionMode == 2 || view->selectionMode == 3) return 0;
      txtBackspace(s, view);
      return 1;
    case TXTVK_DELETE:
      if (view->selectionMode == 2 || view->selectionMode == 3) return 0;
      txtDeleteAtCaret(s, view, nullptr, 0);
      return 1;
    case TXTVK_RETURN:
      if (view->selectionMode == 2 || view->selectionMode == 3) return 0;
      // Shift alone types a line-break unit and Shift with Ctrl a column break. Without Shift,
      // Ctrl and the kind of store decide between a page and a paragraph break.
      if (shift && !ctrl) txtTypeChar(s, view, TC_LINEBREAK);
      else if (shift && ctrl) txtInsertBreak(s, view, TXTBREAK_COLUMN);
      else txtInsertBreak(s, view, ctrl && mainStory ? TXTBREAK_PAGE : TXTBREAK_PARAGRAPH);
      return 1;
    case TXTVK_SPACE:
      // A plain space arrives as a character; Ctrl+Space types a no-break space.
      if (!ctrl) return 0;
      // Sent through txtHandleChar so that its tests for a tracked drag and for the selection mode
      // hold here too. The key counts as taken even when the character is refused.
      txtHandleChar(view, 0xA0);
      return 1;
    case TXTVK_TAB:
      if (!ctrl) return 0;  // the tab character arrives for the key
      txtTypeChar(s, view, TC_TAB);
      return 1;
    case TXTVK_INSERT: txtSetOverwriteMode(!txtOverwriteMode()); return 1;
    case TXTVK_MINUS:
    case TXTVK_SUBTRACT:
      // Without Ctrl the minus is an ordinary character and is left to arrive as one.
      if (!ctrl) return 0;
      txtTypeChar(s, view, TC_HYPHEN);
      return 1;
    default: return 0;
  }
}

// ---------------------------------------------------------------------------
// Dumps

namespace {

// Walks the chain from its start and counts from 0. A null paragraph, or one of another store,
// gives -1, which the dump prints as it stands.
int32_t ParaNumber(const TEXTSTORESTR* store, const PARAGRAPHSTR* p) {
  int32_t n = 0;
  for (const PARAGRAPHSTR* q = store ? store->first : nullptr; q; q = q->next, ++n)
    if (q == p) return n;
  return -1;
}

void AppendUnit(std::string* s, GXCHAR u) {
  if (u == '\\') {
    *s += "\\\\";
  } else if (u == '|') {
    *s += "\\|";
  } else if (u >= 32 && u < 127) {
    *s += static_cast<char>(u);
  } else {
    char b[12];
    std::snprintf(b, sizeof b, "\\u%04X", static_cast<unsigned>(u));
    *s += b;
  }
}

}  // namespace

std::string txtDumpEditState(VIEWSTR* view) {
  std::string out = "text: |";
  TEXTSTORESTR* store = view ? view->editStore : nullptr;
  for (const PARAGRAPHSTR* p = store ? store->first : nullptr; p; p = p->next) {
    // Steps by whole elements, so that the units inside a format, object or field element are not
    // printed as text.
    for (uint32_t i = 0; i < p->length; i += txtElementLength(p->text, i, p->length)) {
      const GXCHAR u = p->text[i];
      switch (u) {
        case TC_FORMAT: out += "{f}"; break;
        case TC_OBJECT: out += "{o}"; break;
        case TC_FIELD: out += "{F}"; break;
        case TC_HYPHEN: out += "{-}"; break;
        case TC_TAB: out += "\\t"; break;
        case TC_LINEBREAK: out += "\\n"; break;
        default: AppendUnit(&out, u); break;
      }
    }
    out += "|";
  }
  out += "\n";
  if (!view) return out;
  const SELENDSTR& c = view->selEnds[SELEND_CARET];
  const SELENDSTR& a = view->selEnds[SELEND_ANCHOR];
  char b[160];
  std::snprintf(b, sizeof b, "sel: mode %d caret %d:%u anchor %d:%u\n", view->selectionMode,
                ParaNumber(store, c.position.paragraph), unsigned{c.position.offset},
                ParaNumber(store, a.position.paragraph), unsigned{a.position.offset});
  out += b;
  // The coordinates mean something only while the end is located, which a nonzero state tells.
  if (c.state) {
    std::snprintf(b, sizeof b, "caret: x %d y %d\n", c.x, c.y);
    out += b;
  } else {
    out += "caret: not located\n";
  }
  // A search's hit in a text effect's or circular text's text.
  if (const TXTOBJECTHIT* hit = txtObjectHit(view)) {
    std::snprintf(b, sizeof b, "hit: %s text %d at %u-%u\n", objTypeName(hit->object->type), hit->slot,
                  unsigned{hit->start}, unsigned{hit->end});
    out += b;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Scripts

namespace {

struct KeyName {
  const char* name;
  int32_t key;
};
// Names match exactly, in lower case. The numeric pad's minus has no name, so a script reaches
// TXTVK_MINUS but not TXTVK_SUBTRACT.
constexpr KeyName kKeys[] = {
    {"left", TXTVK_LEFT},   {"right", TXTVK_RIGHT}, {"up", TXTVK_UP},         {"down", TXTVK_DOWN},
    {"home", TXTVK_HOME},   {"end", TXTVK_END},     {"pgup", TXTVK_PRIOR},    {"pgdn", TXTVK_NEXT},
    {"back", TXTVK_BACK},   {"del", TXTVK_DELETE},  {"enter", TXTVK_RETURN},  {"tab", TXTVK_TAB},
    {"space", TXTVK_SPACE}, {"insert", TXTVK_INSERT}, {"minus", TXTVK_MINUS},
};

}  // namespace

int32_t txtScriptKey(const std::string& name) {
  for (const KeyName& k : kKeys)
    if (name == k.name) return k.key;
  return -1;
}

namespace {

// UTF-8 with the escapes of the type command into UTF-16 units; false on
// malformed input.
bool DecodeText(const std::string& s, std::vector<GXCHAR>* out) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // A backslash that is the last byte starts no escape and is kept as a character; before any
    // other byte it must form a known escape.
    if (c == '\\' && i + 1 < s.size()) {
      const char e = s[i + 1];
      if (e == 't') { out->push_back(TC_TAB); i += 2; continue; }
      if (e == 'n') { out->push_back(TC_LINEBREAK); i += 2; continue; }
      if (e == '\\') { out->push_back('\\'); i += 2; continue; }
      // The escape takes six bytes, the backslash, the u and four digits. With fewer left it falls
      // through to the failure below.
      if (e == 'u' && i + 6 <= s.size()) {
        unsigned v = 0;
        for (size_t k = i + 2; k < i + 6; ++k) {
          const char h = s[k];
          v <<= 4;
          if (h >= '0' && h <= '9') v |= static_cast<unsigned>(h - '0');
          else if (h >= 'a' && h <= 'f') v |= static_cast<unsigned>(h - 'a' + 10);
          else if (h >= 'A' && h <= 'F') v |= static_cast<unsigned>(h - 'A' + 10);
          else return false;
        }
        out->push_back(static_cast<GXCHAR>(v));
        i += 6;
        continue;
      }
      return false;
    }
    // The lead byte gives the length and the first bits, and each following byte adds six more.
    // For E2 82 AC the value goes from 0x02 to 0x82 and then to 0x20AC.
    uint32_t cp = 0;
    size_t n = 0;
    if (c < 0x80) { cp = c; n = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 4; }
    else return false;
    // Tested before the following bytes are read, so a sequence cut off by the end of the text is
    // malformed.
    if (i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Values beyond 16 bits become a surrogate pair. 0x1F600 less 0x10000 is 0xF600; its upper
    // part 0x3D gives 0xD83D and its lower ten bits 0x200 give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out->push_back(static_cast<GXCHAR>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<GXCHAR>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<GXCHAR>(cp));
    }
    i += n;
  }
  return true;
}

}  // namespace

int32_t txtRunEditScript(VIEWSTR* view, const std::string& script, std::string* out) {
  // The commands before a bad line have already run and are not taken back, so a 0 can leave the
  // document changed.
  if (!view || !out) return 0;
  std::istringstream in(script);
  std::string line;
  int32_t number = 0;
  // Stays in force from one page command to the next; points of the main story are taken on this
  // page.
  int32_t page = 0;
  auto bad = [&](const std::string& why) {
    *out += "script line " + std::to_string(number) + ": " + why + "\n";
    return 0;
  };
  while (std::getline(in, line)) {
    ++number;
    // A '#' is part of the text in type and compose lines, so they are not cut there.
    const size_t hash = line.find('#');
    if (hash != std::string::npos && line.compare(0, 4, "type") != 0 && line.compare(0, 7, "compose") != 0)
      line.resize(hash);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) continue;
    line = line.substr(start);
    std::string word = line.substr(0, line.find(' '));
    // One space parts the command from its text and further ones belong to the text, so two spaces
    // after type begin the text with a space.
    std::string rest = line.size() > word.size() ? line.substr(word.size() + 1) : std::string();
    if (word == "type" || word == "compose") {
      std::vector<GXCHAR> units;
      // The whole text is decoded before the first unit is typed, so a malformed line leaves the
      // story alone.
      if (!DecodeText(rest, &units)) return bad("bad text");
      if (word == "compose") txtStartComposition(view);
      for (GXCHAR u : units) {
        // A line break is sent as Shift+Enter, the key that types this unit, and so passes the
        // frame's handler as a key.
        if (u == TC_LINEBREAK) ViewKey(view, TXTVK_RETURN, 1, 0);
        else ViewChar(view, u);
      }
    } else if (word == "key") {
      std::istringstream ks(rest);
      std::string spec;
      int32_t times = 1;
      ks >> spec;
      if (ks >> times) {
        if (times < 1 || times > 100000) return bad("bad count");
      } else {
        // The failed read may have overwritten the count, so it is set again.
        times = 1;
      }
      int32_t shift = 0, ctrl = 0;
      // Prefixes are peeled off the front in either order: ctrl+shift+end leaves end with both
      // flags set.
      for (;;) {
        if (spec.rfind("shift+", 0) == 0) { shift = 1; spec = spec.substr(6); }
        else if (spec.rfind("ctrl+", 0) == 0) { ctrl = 1; spec = spec.substr(5); }
        else break;
      }
      const int32_t key = txtScriptKey(spec);
      if (key < 0) return bad("unknown key " + spec);
      // The key state is set to agree with the arguments and cleared after the last repeat, so
      // that later commands do not run with a modifier held.
      gxSetKeyState(GX_VK_SHIFT, shift);
      gxSetKeyState(GX_VK_CONTROL, ctrl);
      for (int32_t i = 0; i < times; ++i) {
        // Only Space and Tab are followed by a character when the key is not taken; other untaken
        // keys have no effect and are no script error.
        if (!ViewKey(view, key, shift, ctrl)) {
          // Keys that arrive as characters.
          if (key == TXTVK_SPACE) ViewChar(view, u' ');
          else if (key == TXTVK_TAB) ViewChar(view, TC_TAB);
        }
      }
      gxSetKeyState(GX_VK_SHIFT, 0);
      gxSetKeyState(GX_VK_CONTROL, 0);
    } else if (word == "press" || word == "move" || word == "click" || word == "shift-click" || word == "dblclick" ||
               word == "hover" || word == "lines") {
      std::istringstream ps(rest);
      int32_t x = 0, y = 0;
      // The limits leave ample room for adding the area's origin below without overflow.
      if (!(ps >> x >> y) || x < -1000000 || x > 1000000 || y < -1000000 || y > 1000000) return bad("bad point");
      TEXTSTORESTR* s = view->editStore;
      if (!s) return bad("no story");
      // Points are relative to the area the story is hit-tested in.
      const int32_t entry = (s->flags & TS_KIND) == TS_KIND_MAIN ? page
                            : (view->selEnds[SELEND_CARET].entry >= 0 && view->selEnds[SELEND_CARET].entry < s->entryCount)
                                ? view->selEnds[SELEND_CARET].entry
                                : 0;
      // The main story uses the page number as its entry index, other stores the caret's entry, or
      // 0 when that is out of range. If the table has no such entry the point stays as given.
      if (s->layout && entry >= 0 && entry < s->entryCount) {
        x += s->layout[entry].left;
        y += s->layout[entry].top;
      }
      if (word == "press") {
        // Leaves the button down, so that move lines can drag until a release line.
        txtMouseDownInText(view, x, y, page, 0);
      } else if (word == "move") {
        txtMouseMoveInText(s, view, x, y, page, 1);
      } else if (word == "hover") {
        // Clearing the drag value first keeps the move from being taken as part of a drag.
        view->textValues[TXTV_TEXT_DRAG] = 0;
        txtMouseMoveInText(s, view, x, y, page, 1);
      } else if (word == "lines") {
        txtSelectLineAtPoint(s, view, x, y, page);
      } else {
        // The value 4 is the Shift bit of the mouse message flags.
        txtMouseDownInText(view, x, y, page, word == "shift-click" ? 4 : 0);
        txtMouseUpInText(s, view);
        if (word == "dblclick" && view->toolMode != 5) txtSelectWord(view);
      }
    } else if (word == "command") {
      // The handlers are tried in turn until one takes the command. The caret's comes last and its
      // answer is not looked at, so an unknown number is no script error.
      std::istringstream cs(rest);
      int32_t id = 0;
      if (!(cs >> id)) return bad("bad command");
      // Table commands (Borders on a cell range as the view routes it),
      // formatting commands; the rest are the caret's.
      if (id == TBL_CMD_BORDERS && view->selectionMode == 2) txtCellBordersCommand(view);
      else if (!txtTableCommand(view, id) && !txtCharCommand(view, id) && !txtParaCommand(view, id))
        txtCaretCommand(view, id);
    } else if (word == "size" || word == "font") {
      // The format strip's size and font-name boxes committed with a text.
      std::string value = rest;
      while (!value.empty() && value.front() == ' ') value.erase(value.begin());
      std::u16string units;
      for (char ch : value) units += static_cast<char16_t>(static_cast<unsigned char>(ch));
      if (word == "size") txtApplySizeText(view->editStore, view, reinterpret_cast<const GXCHAR*>(units.c_str()));
      else txtApplyFontName(view->editStore, view, reinterpret_cast<const GXCHAR*>(units.c_str()));
    } else if (word == "release") {
      if (view->editStore) txtMouseUpInText(view->editStore, view);
    } else if (word == "page") {
      std::istringstream ps(rest);
      if (!(ps >> page) || page < 0 || page > 0xFFFF) return bad("bad page");
    } else if (word == "undo" || word == "redo") {
      gxUndo(nullptr);
    } else if (word == "layout") {
      if (view->editStore) txtFormatStoreFully(view->editStore, view, 0);
    } else if (word == "dump") {
      // What the idle layout would have done by the time the user looks.
      if (TEXTSTORESTR* s = view->editStore) {
        // States above 2, among them the queued state 4 of a new store, still need layout, and the
        // coordinates of the selection ends depend on it.
        if (s->formatState > 2) txtFormatStoreFully(s, view, 0);
        if (!view->selEnds[SELEND_CARET].state) txtLocateEndInLine(s, view, SELEND_CARET);
        // Without a selection the anchor is made equal to the caret, so the dump shows no leftover
        // position.
        if (view->selectionMode == 0) view->selEnds[SELEND_ANCHOR] = view->selEnds[SELEND_CARET];
        else if (!view->selEnds[SELEND_ANCHOR].state) txtLocateEndInLine(s, view, SELEND_ANCHOR);
      }
      *out += txtDumpEditState(view);
    } else {
      return bad("unknown command " + word);
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Invariants

int32_t txtCheckEditInvariants(VIEWSTR* view, std::string* why) {
  // Keeps the message of the first broken rule and gives the 0 to return; why may be null.
  auto fail = [&](const std::string& s) {
    if (why) *why = s;
    return 0;
  };
  if (!view || !view->editStore) return fail("no store");
  TEXTSTORESTR* store = view->editStore;
  if (!store->first) return fail("empty chain");
  if (store->first->previous) return fail("first paragraph has a predecessor");
  int32_t n = 0;
  bool caretFound = false, anchorFound = false;
  for (const PARAGRAPHSTR* p = store->first; p; p = p->next, ++n) {
    const std::string at = "paragraph " + std::to_string(n) + ": ";
    // A backstop that reports an over-long chain instead of walking on.
    if (n > 1000000) return fail("chain does not end");
    if (p->next && p->next->previous != p) return fail(at + "next does not point back");
    if (p->length && !p->text) return fail(at + "text missing");
    // The terminator stands one unit past the length, so the buffer must hold length + 1 units.
    if (p->text && p->text[p->length] != 0) return fail(at + "text not terminated");
    for (uint32_t i = 0; i < p->length;) {
      const GXCHAR u = p->text[i];
      // A field's second unit carries its count, to which TC_FIELD_EXTRA is added; a field code in
      // the last place counts as one unit. txtElementLength is used only further down, after this
      // loop has shown that the elements fit.
      uint32_t len = 1;
      if (u == TC_FORMAT) len = TC_FORMAT_UNITS;
      else if (u == TC_OBJECT) len = TC_OBJECT_UNITS;
      else if (u == TC_FIELD) len = i + 1 < p->length ? p->text[i + 1] + uint32_t{TC_FIELD_EXTRA} : 1;
      // Must come before the next test, which reads ahead inside the element.
      if (i + len > p->length) return fail(at + "element at " + std::to_string(i) + " runs past the end");
      if (u == TC_FORMAT && p->text[i + 4] != TC_FORMAT) return fail(at + "format element broken at " + std::to_string(i));
      i += len;
    }
    for (uint32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      // A length of 0xFFFF is exempt. Other records may end exactly at the paragraph's length:
      // offset 3 with length 2 is right in a text of 5 units.
      if (r.length != 0xFFFF && uint32_t{r.offset} + r.length > p->length) return fail(at + "line record past the text");
    }
    // End 0 is reported as the caret and end 1 as the anchor, so the loop depends on the selection
    // end constants having these values.
    for (int k = 0; k < 2; ++k) {
      const TEXTPOSSTR& pos = view->selEnds[k].position;
      if (pos.paragraph != p) continue;
      // An offset equal to the length is allowed: it is the position after the last unit.
      if (pos.offset > p->length) return fail(at + (k ? "anchor" : "caret") + " past the text");
      // An end inside an element would have the next insert cut it.
      uint32_t i = 0;
      while (i < pos.offset) i += txtElementLength(p->text, i, p->length);
      // The walk stops at the first boundary at or past the offset. With a five-unit element at 2,
      // an offset of 4 takes i from 2 to 7, and the mismatch is reported.
      if (i != pos.offset)
        return fail(at + (k ? "anchor" : "caret") + " inside the element before " + std::to_string(i));
      (k ? anchorFound : caretFound) = true;
    }
  }
  // Entries name paragraphs of the chain, which count them.
  std::unordered_map<const PARAGRAPHSTR*, uint32_t> named;
  // Entries without a paragraph are passed over. A store without a layout table leaves the map
  // empty, and the walk below is skipped.
  for (int32_t k = 0; store->layout && k < store->entryCount; ++k)
    if (const PARAGRAPHSTR* p = store->layout[k].paragraph) ++named[p];
  for (const PARAGRAPHSTR* p = store->first; p && !named.empty(); p = p->next) {
    const auto it = named.find(p);
    if (it == named.end()) continue;
    // Counting more than the entries found is accepted, counting fewer is not: a count of 1 with
    // two entries naming the paragraph fails.
    if (p->entryNames < it->second)
      return fail("a paragraph counts " + std::to_string(p->entryNames) + " of the " + std::to_string(it->second) +
                  " layout entries naming it");
    // Each paragraph met leaves the map, so what remains after the walk is named by an entry but
    // absent from the chain.
    named.erase(it);
  }
  if (!named.empty()) return fail("a layout entry names a paragraph not in the store");
  if (!caretFound) return fail("caret not in the store");
  // The anchor has to be in the chain only while a range is selected; in other modes it may name a
  // paragraph outside it.
  if (view->selectionMode == 1 && !anchorFound) return fail("anchor not in the store");
  return 1;
}

// ---------------------------------------------------------------------------
// Event bytes

namespace {
// The position in the list is what an event byte selects, so reordering or adding keys changes
// what existing byte sequences replay. The same holds for the characters below.
constexpr int32_t kEventKeys[] = {TXTVK_LEFT, TXTVK_RIGHT, TXTVK_UP,     TXTVK_DOWN,   TXTVK_HOME,  TXTVK_END,
                                  TXTVK_BACK, TXTVK_DELETE, TXTVK_RETURN, TXTVK_INSERT, TXTVK_SPACE, TXTVK_TAB,
                                  TXTVK_MINUS};
constexpr GXCHAR kEventChars[] = {u'a', u'b', u' ', u'.', TC_TAB, TC_LINEBREAK, TC_HYPHEN, 0xA0, u'Z', u'1'};
}  // namespace

int32_t txtRunEventBytes(VIEWSTR* view, const uint8_t* data, size_t size, std::string* why) {
  if (!view || !view->editStore || (size && !data)) return 0;
  std::vector<GXCHAR> paste;
  for (size_t i = 0; i + 1 < size; i += 2) {
    // Read anew for each event, as a key may move the view to another store; the check after the
    // previous event has made sure there is one.
    TEXTSTORESTR* store = view->editStore;
    const uint8_t kind = data[i] % 8, arg = data[i + 1];
    switch (kind) {
      case 0:
      case 1:
      case 2: {
        // One byte picks the key and its modifiers together: 0x33 is 51, which mod 13 is 12, the
        // minus key, and its bits 4 and 5 add Shift and Ctrl.
        const int32_t key = kEventKeys[arg % std::size(kEventKeys)];
        const int32_t shift = (arg >> 4) & 1, ctrl = (arg >> 5) & 1;
        if (!ViewKey(view, key, shift, ctrl)) {
          if (key == TXTVK_SPACE) ViewChar(view, u' ');
          else if (key == TXTVK_TAB) ViewChar(view, TC_TAB);
        }
        break;
      }
      case 3:
      case 4: ViewChar(view, kEventChars[arg % std::size(kEventChars)]); break;
      case 5:
        // The byte sets both length and letter: 2 pastes 501 units of c, 0 still pastes one a, and
        // 255 gives the longest paste, 63751 units.
        paste.assign(static_cast<size_t>(arg) * 250 + 1, static_cast<GXCHAR>(u'a' + arg % 26));
        txtInsertText(store, view, paste.data(), static_cast<uint32_t>(paste.size()), -1, 1);
        break;
      case 6: gxUndo(nullptr); break;
      default: txtFormatStoreFully(store, view, 0); break;
    }
    std::string broken;
    // Checking after each event ties a broken rule to the event that broke it. Events count from
    // 0, so the pair at byte 6 is event 3.
    if (!txtCheckEditInvariants(view, &broken)) {
      if (why) *why = "after event " + std::to_string(i / 2) + ": " + broken;
      return 0;
    }
  }
  return 1;
}
