// Menu state of a design window: before a menu opens, each item is
// enabled or grayed, checked or not, and for some items given a text that
// names what the command acts on, from the state of the active view.
//
// The rules are a pure function of a summary of that state (MENUFACTSSTR),
// so a menu's items can be told from the summary alone; winInitMenuPopup
// gathers the summary from the view and applies the rules.
#pragma once

#include <cstdint>
#include <vector>

#include "gxmemman/gxbase.h"

struct DOCUMENTSTR;
struct GXMENUOBJ;
struct OBJECTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// What a view's menus are prepared from: ten 32-bit words. With no view
// every field is 0.
struct MENUSTATESTR {
  int32_t mainFlow;     // the current text store is the document's main flow
  int32_t textMode;     // tool mode 1-4
  int32_t pointerMode;  // tool mode 5
  int32_t inTable;      // the current text store is a table cell's story
  int32_t reserved[3];
  DOCUMENTSTR* document;
  TEXTSTORESTR* store;
  VIEWSTR* view;
};

// The state the rules read (ours): the record's flags and what the view,
// its document, the clipboards and the frame hold.
struct MENUFACTSSTR {
  int32_t textMode, pointerMode, mainFlow, inTable;
  int32_t toolMode;
  int32_t selectionMode;  // 0 none, 1 text, 2 table cells, 3 objects
  int32_t selectedCount;
  int32_t hasObject;      // the view has a current object
  uint32_t objectFlags;   // its flag word
  int32_t objectType;     // its type (0 none)
  int32_t frameMode;      // a current text frame's mode bits (flags & 0xC); -1 no frame
  uint32_t typeMask;      // winSelectionTypeMask
  int32_t hasTable;       // the view edits a table
  int32_t undo;           // there is an undo step
  const char16_t* undoText;  // its menu text
  int32_t findMode;       // 0 no search yet, 1 find, 2 replace
  int32_t fieldElement;   // the text selection is exactly one field element
  // The designer's private clipboard: its kind (0 empty, 2 text, 3 one
  // object, 4 several objects, 5 cells), whether its text holds objects
  // and whether its one object is a picture.
  int32_t privateKind, privateHasObjects, privateIsPicture;
  // The system clipboard offers text, a picture (bitmap, metafile or DIB),
  // the designer's OLE object format.
  int32_t systemText, systemPicture, systemOle;
  int32_t speedTools, controlStrip, statusStrip;  // the frame shows them
  int32_t zoomMode, zoom;  // zoom 1200 = 100 %
  uint32_t viewOptions;    // the view's option flags
  uint32_t documentFlags, documentViewFlags, documentState;
  int32_t snapToGrid;
  uint32_t toolPermission;  // the view's tool permission mask
  // The insertion format: attribute bits (CF_*) and mixed marks (CFM_*).
  uint32_t charAttributes, charMixed;
  int32_t alignment;  // the paragraph alignment, -1 mixed or none
  int32_t plainFlow;  // the store is the main flow or an unlocked frame's story
  int32_t manyPages;  // the store holds more than one page
  int32_t printer;    // a printer is available
  int32_t mail;       // the system offers mail
  int32_t playlistIndex, playlistRows, playlistShown;
  int32_t mergeSource, odbc;
  int32_t oleContainer;  // the document has an OLE container
  int32_t oleLinks;      // and that container has links
};

// One item's new state: the text (a string id, or a text of its own when
// literal is set), enabled and checked; -1 (and text 0) leave it as it is.
struct MENUITEMSETSTR {
  uint32_t command;
  uint32_t textId;
  const char16_t* literal;
  int32_t enabled;
  int32_t checked;
};

void winMenuState(VIEWSTR* view, MENUSTATESTR* state);
// The facts of a state; with a command, only what that command's rule
// reads is looked up beyond the cheap fields (0: everything).
void winMenuFacts(const MENUSTATESTR* state, MENUFACTSSTR* facts, uint32_t command = 0);
// The items a command's rule settles (its own and, for some rules, more
// items of the same menu); empty for a command no rule names.
void winMenuRules(uint32_t command, const MENUFACTSSTR& facts, std::vector<MENUITEMSETSTR>* out);
// The rules that settle a group of items at once: Cut, Copy, Paste, Paste
// Background and Paste Special (455, 456, 457, 136, 458); the style checks
// of Bold, Italic, Underline and Word Underline (510-513); Borders, Lines,
// Shades and Drop Shadows (521, 522, 523, 700).
void winClipboardMenuItems(const MENUFACTSSTR& facts, std::vector<MENUITEMSETSTR>* out);
void winTextStyleMenuChecks(const MENUFACTSSTR& facts, std::vector<MENUITEMSETSTR>* out);
void winBorderMenuItems(const MENUFACTSSTR& facts, std::vector<MENUITEMSETSTR>* out);
// The verbs of the selected OLE object added after the Object Properties
// item at a position (verb ids 632-636, Convert 631), when the document
// has an OLE container; the answer of the window library (0 when it added
// nothing).
int32_t winAddOleVerbMenu(GXMENUOBJ* menu, int32_t position, const MENUSTATESTR* state);
// Settles the item of a command at a position of a menu by its rule.
void winInitMenuPopup(GXMENUOBJ* menu, uint32_t command, int32_t position, const MENUSTATESTR* state);
// A pass over the items of a menu as it opens: the view's state taken at
// the start and its facts gathered once, when the first item needs them
// (the selection's object types and formats when the first rule that reads
// them comes). Each item is settled at its position; the other items a
// rule names are found by their command.
struct MENUPASSSTR {
  MENUSTATESTR state{};
  MENUFACTSSTR facts{};
  int32_t ready = 0, typesRead = 0, formatsRead = 0;
  std::vector<MENUITEMSETSTR> items;
};
void winBeginMenuPass(VIEWSTR* view, MENUPASSSTR* pass);
void winMenuPassItem(MENUPASSSTR* pass, GXMENUOBJ* menu, uint32_t command, int32_t position);
// The view's own menu preparation: every item, from the last to the first.
void winViewInitMenuPopup(VIEWSTR* view, GXMENUOBJ* menu);
void winSetMenuText(GXMENUOBJ* menu, uint32_t stringId, uint32_t command);
void winEnableMenuItem(GXMENUOBJ* menu, uint32_t command, int32_t enable);
void winCheckMenuItem(GXMENUOBJ* menu, uint32_t command, int32_t check);
// Object types among the selected objects (bit 1 << type; a selected
// group adds its members' types at any depth), 0 when none is selected;
// winObjectTypeMask walks at most n objects of a list, each when all is
// set or it is selected.
uint32_t winSelectionTypeMask(VIEWSTR* view);
uint32_t winObjectTypeMask(OBJECTSTR* list, int32_t n, int32_t all);
// The copy item's text: 2137 without a current object, 2143 with fewer than
// two objects selected, else 2150.
uint32_t winCopyTextId(const MENUFACTSSTR& facts);
