// The properties dialog of a group: the place and size of its content
// box, its inner margins, how the box follows its members across and
// down, the fit width and height, the anchoring rule of each member's
// four edges, the navigation number and flags and the text-wrap mode, on
// a dialog of pages. The object properties command reaches it through
// canvas/objservices.h (dlgFrameProperties).
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct GROUPANCHORSTR;
struct OBJECTSTR;
struct VIEWSTR;

enum : uint32_t { DLG_GROUP_PROPERTIES = 2063 };
// Items of dialog 2063 (control = 10 + item).
enum : int32_t {
  GPI_X = 0, GPI_Y = 1, GPI_WIDTH = 2, GPI_HEIGHT = 3,
  GPI_MARGIN_LEFT = 4, GPI_MARGIN_RIGHT = 5, GPI_MARGIN_TOP = 6, GPI_MARGIN_BOTTOM = 7,
  GPI_MEMBER = 8, GPI_EDGE = 9, GPI_REFERENCE = 10, GPI_MODE = 11, GPI_VALUE = 12, GPI_VALUE_LABEL = 13,
  GPI_FOLLOW_ACROSS = 14, GPI_FIT_WIDTH = 15, GPI_FOLLOW_DOWN = 16, GPI_FIT_HEIGHT = 17, GPI_NAVIGATION = 18,
  GPI_ARROWS = 19, GPI_TAB = 20, GPI_EXACT_WIDTH = 21, GPI_EXACT_HEIGHT = 22, GPI_WRAP = 23, GPI_PAGE = 24,
  GPI_COUNT = 25,
};
// The dialog's pages; a page whose flag word holds 0x20 is hidden.
enum : int32_t { DLG_GROUP_PAGES = 5 };
enum : uint16_t { DLG_PAGE_HIDDEN = 0x20 };
struct DLGPAGESTR {
  uint16_t flags;
  GXGENDLGPROC proc;
  GXGENDIALOGSTR* items;
  intptr_t user;
};

// The dialog's state, handed to its procedure.
struct GROUPDLGSTR {
  int32_t memberCount;
  const char16_t* const* modeTexts;  // item 11's template entries: five for top and bottom, five for left and right
  GROUPANCHORSTR* anchors;           // the working rules, one entry per member
  int16_t pageLeft, pageTop, pageRight, pageBottom;
  int32_t originX, originY;
  GXGENDIALOGSTR* items;
  HWND owner;
};

// The dialog on a group (type 7); pagesTwo set opens it with its second
// and third pages shown. On OK the group takes the items and the rules,
// its members move with its content and it is fitted to them again: 1.
// Cancelled, refused, or when the dialog or its names or rules cannot be
// had: 0, the group as it was. The page showing is remembered either way.
int32_t dlgGroupProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* group, int32_t pagesTwo);
LRESULT dlgGroupPropertiesProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The rule of the member chosen in item 8 and the edge chosen in item 9:
// loaded into items 10 to 12 (normalised first), or stored from them.
void dlgLoadAnchorRule(GXGENDIALOGSTR* items, GROUPDLGSTR* state);
void dlgStoreAnchorRule(GXGENDIALOGSTR* items, GROUPDLGSTR* state);
// A rule (mode, reference, value) of member `member`: on its own member a
// mode above 1 becomes 1 and the value 0, the mode list offers two
// entries and the value is off; on another member five entries, the
// value on.
void dlgNormaliseAnchorRule(GXGENDIALOGSTR* items, int32_t rule[3], int32_t member);
// The member names "base 1" to "base count" as one block of fixed-size
// entries (*entryLength units each, the length of base plus 6); null when
// it cannot be made. Free it with vmFree.
char16_t* dlgNumberedNames(const char16_t* base, int32_t count, int32_t* entryLength);
// The page the dialog last showed since the program started, and the
// page records it last ran with (DLG_GROUP_PAGES of them).
int32_t dlgGroupLastPage();
const DLGPAGESTR* dlgGroupLastPages();
