// Hosted pages of the frame: the page commands, the start page and its
// web-window class, the refresh pass that writes command states into a
// page, the command state of menus and pages, the left panel and the
// announcement boards.
#pragma once

#include <cstdint>
#include <string>

#include "doc/frameservices.h"
#include "gxwin/gxwin.h"
#include "gxwin/webbrowser.h"

struct VIEWSTR;
struct DOCWINSTR;
struct LAYOUTSETSTR;
struct BLOCKSTR;
struct LABELDESIGNSTR;
struct DOCUMENTSTR;
struct GXPANELDLG;

// ---------------------------------------------------------------------------
// Frame commands (appframecmd.cpp).
// appOpenWebLink: a seam of doc/frameservices.h.
// appShowHelpContents: a seam of doc/frameservices.h.
int32_t appDeleteMenuItemAt(GXMENUOBJ* menu, uint32_t command, int32_t position);
int32_t appPrepareMenuItem(GXMENUOBJ* menu, uint32_t command, int32_t position);
void appPrepareMenuItems(GXMENUOBJ* menu);
// The frame's messages beyond the second start's items: 1 with *result
// when the message ends here, 0 when it goes on to the default procedure.
int32_t appFrameMessageHook(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
// Whether a web browser can be started: a launcher set by a test, or one
// the window library finds.
int32_t appBrowserAvailable();

// ---------------------------------------------------------------------------
// Page commands (apppages.cpp).

// The page lists bound to the links of the pages: element ids (1042), their
// commands (1028), default texts (1032), heading ids (1045) and texts
// (1046). Loaded on first use and kept.
struct APPPAGELISTS {
  const char16_t* const* linkIds = nullptr;
  int32_t linkIdCount = 0;
  const uint16_t* commands = nullptr;
  int32_t commandCount = 0;
  const char16_t* const* texts = nullptr;
  int32_t textCount = 0;
  const char16_t* const* headingIds = nullptr;
  int32_t headingIdCount = 0;
  const char16_t* const* headings = nullptr;
  int32_t headingCount = 0;
};
const APPPAGELISTS& appPageLists();
// Lets the lists go (their counts 0); the next appPageLists loads them again.
void appReleasePageLists();

// The program-wide command set, registered once with the window library.
void appRegisterPageCommands();
// Releases the program-wide set's preview files (at the end of the run).
void appReleasePageCommands();
// The set itself (for tests and the page-command fuzz target).
GXWebBrowser_Invoke* appProgramPageCommands();
// Attaches a one-command ("LoadStrings") dispatcher to a browser control.
void appAttachBrowserDispatch(HWND browser, DOCWINSTR* documentWindow, HWND owner);
// A link clicked on a page (GXWB_LINKCLICKED): the page's request for it,
// DoCommand with the link's id, runs as a page script's would (the link
// lists turn the id into its command for the frame).
void appFollowPageLink(HWND browser);
// Script calls on a browser control's page: 1 when the function ran.
int32_t appCallScriptInt(HWND browser, const char* name, int32_t value);
int32_t appCallScriptText(HWND browser, const char* name, const char16_t* text);
int32_t appCallPageScriptText(HWND browser, const char* name, const char16_t* text);
int32_t appCallScriptTexts(HWND browser, const char* name, const char16_t* a, const char16_t* b);
// The online content dialog.
// appTarnwellDialog: a seam of doc/frameservices.h.
// A path a page may name: absolute, inside the user's home or the
// temporary folder, no ".." step, where symbolic links lead too, and, when
// something of that name exists, a regular file. 1 when allowed.
int32_t appPagePathAllowed(const char16_t* path);

// ---------------------------------------------------------------------------
// Start page and web windows (appstartpage.cpp).
struct WEBWINDOWSTR {
  int32_t centred;
  intptr_t themeControl;
  DOCWINSTR* documentWindow;
  HWND parent;
  HWND host;
  HWND browser;
  int32_t references;
  uint8_t mdiChild;
  uint8_t firstPageShown;
  uint8_t pageLoadedNotice;
};
int32_t appRegisterWebWindowClass(HINSTANCE instance);
HWND appCreateStartPage(HWND mdiClient, const char16_t* caption, HINSTANCE instance, intptr_t themeControl);
HWND appCreateWebWindow(HWND parent, DOCWINSTR* documentWindow, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t centred, intptr_t themeControl, HINSTANCE instance);
void appShowWebWindow(WEBWINDOWSTR* record);
void appReshowWebWindow(HWND window);
// appShowStartPage: a seam of doc/frameservices.h.
// appRefreshStartPage: a seam of doc/frameservices.h.
void appRefreshWebWindow(HWND window);
void appSetPageLoadedNotice(HWND window, int32_t on);
int32_t appCallPageFunction(HWND window, const char* name, const char16_t* text);
// appCallStartPageScript: a seam of doc/frameservices.h.
int32_t appRefreshPageStates(HWND browser, DOCWINSTR* documentWindow);
// The refresh pass on a browser control's page; 1 when the page was
// processed.
int32_t appApplyPageStates(VIEWSTR* view, HWND browser);
// The browser control of a web window (null: none).
HWND appWebWindowBrowser(HWND window);
// appMarkWindowClosing is a seam of doc/services.h.
int32_t appIsWindowClosing(HWND window);
int32_t appIsViewWindowClosing(HWND window);
// Class words of a page element's class text (capacity in characters).
int32_t appClassHasWord(const std::u16string& text, const char16_t* word);
int32_t appClassAddWord(std::u16string* text, const char16_t* word, size_t capacity);
int32_t appClassRemoveWord(std::u16string* text, const char16_t* word);
// The pages the frame authors, for the theme parts they stand for.
const char* appStartPageHtml();
// The left panel's page of a panel kind (0-6), else null.
const char* appPanelPageHtml(int32_t kind);

// ---------------------------------------------------------------------------
// Command state (appcmdstate.cpp).
struct APPMENUSTATE {
  int32_t mainFlow;
  int32_t textMode;     // tool modes 1-4
  int32_t objectMode;   // tool mode 5
  int32_t group;
  int32_t toolMode;
  int32_t selectionState;
  DOCUMENTSTR* document;
  VIEWSTR* view;
};
struct MENUPASSSTR;
struct COMMANDCTXSTR {
  DOCWINSTR* documentWindow;
  LAYOUTSETSTR* layoutSet;
  BLOCKSTR* block;
  LABELDESIGNSTR* designRow;
  int32_t designIndex;
  int32_t sheetMode;
  int32_t zoom, zoomIn, zoomOut;
  char16_t text[128];
  APPMENUSTATE menuState;
  // The view's rules for the items the frame's rules leave, read once for
  // the whole menu (null: gathered for each item).
  MENUPASSSTR* viewPass;
};
void appBuildCommandContext(VIEWSTR* view, COMMANDCTXSTR* context);
// appPrepareMenu: a seam of doc/frameservices.h.
int32_t appMenuItemState(GXMENUOBJ* menu, uint32_t command, int32_t position, COMMANDCTXSTR* context);
int32_t appPageCommandState(COMMANDCTXSTR* context, uint32_t command, char16_t* text, int32_t capacity,
                            int32_t* hidden, int32_t* disabled);
int32_t appCanUseTransparencyTool(VIEWSTR* view);
int32_t appHasWheelPicture(COMMANDCTXSTR* context);
int32_t appFillDesignList(GXMENUOBJ* menu, uint32_t firstId, int32_t position, COMMANDCTXSTR* context);

// ---------------------------------------------------------------------------
// The left panel of a document window (apppanel.cpp).
enum : int32_t {
  APP_PANEL_TABS = 9,        // tab positions 0-8
  APP_ID_TAB_HOST = 3844,    // the tab host's control id on the board
  APP_ID_FIRST_TAB = 3845,   // tab i has the control id 3845 + i
  APP_LIST_PANEL_KINDS = 1040,
  APP_LIST_PANEL_HEIGHTS = 1030,
  APP_LIST_PANEL_CAPTIONS = 1023,
};
// The settings section of tab position i ("LeftPanel\Window<i>", key
// "Open").
std::u16string appPanelTabSection(int32_t position);
// Creates the tab host when missing, lays the panel out and creates every
// missing tab. 1.
// appCreateLeftPanel: a seam of doc/frameservices.h.
// Places the tab host at the panel's place on the board.
// appLayoutPanelHost: a seam of doc/frameservices.h.
// The refresh pass on every tab's page.
// appRefreshPanelTabs: a seam of doc/frameservices.h.
// A tab's notification (103 fit and refresh, 105 refresh, 107 fit).
// appPanelTabCommand: a seam of doc/frameservices.h.
void appInvalidatePanelTabs(DOCWINSTR* documentWindow);
void appInvalidateAllPanelTabs();
// Hands the tab's browser control the theme control of theme part
// `themeIndex` (its panel page).
void appSetPanelTabTheme(HWND tab, int32_t themeIndex);
// Gives the tab {minimum, larger of minimum and height}; 0 when the tab or
// the tab host is missing.
int32_t appSetPanelTabHeight(DOCWINSTR* documentWindow, HWND tab, int32_t minimum, int32_t height);
// The tab host's procedure once the frame took it over: right clicks go to
// the board at the same point, the rest to the host's own procedure.
LRESULT appPanelHostProc(HWND host, uint32_t message, WPARAM wParam, LPARAM lParam);

// Writes a tab position's open state (the board does when the tab host
// reports a tab opened or closed).
// appSavePanelTabOpen: a seam of doc/frameservices.h.
// The tab at a position was opened: a tab made closed gets its page now
// (the kind's page, fitted, with the window's states), as it would have
// had from the start. Nothing for a tab that has its page.
// appPanelTabShown: a seam of doc/frameservices.h.

// ---------------------------------------------------------------------------
// The design panel and the tool strips (appdesignpanel.cpp).

// Sends a message to a control of the design panel of the layout set's
// document window; WM_ENABLE only when the control's enabled state
// changes. The control's answer, or 0 (no panel, no such control, nothing
// sent).
// appDesignPanelMessage: a seam of doc/frameservices.h.
// Brings the design panel up to date: the block list when refillBlocks is
// set and the cell changed, the design bar, the property and navigation
// buttons and the "%d of %d" counter. 0.
// appUpdateDesignPanel: a seam of doc/frameservices.h.
// Unlocks the design panel and forgets it.
// appFreePanelDialog: a seam of doc/frameservices.h.
// Makes the design panel of a document window with a layout set when it has
// none (appCreateLeftPanel does): a panel on the board with the design
// navigation buttons (256-259) around the "%d of %d" counter (235), the
// design and view buttons (264, 263, 254, 255, 261, 262, 236) and the
// design property buttons (237, 289, 238-242, disabled until their
// property offers a choice). 1 when the window has its panel.
int32_t appCreatePanelDialog(DOCWINSTR* documentWindow);
// Places the design panel's controls in three rows in a band along the
// bottom of the left panel's column (board coordinates); the tab host
// takes the column above it.
void appLayoutPanelDialog(DOCWINSTR* documentWindow, const RECT& column);
// The band's height in pixels.
int32_t appDesignPanelHeight();
// Asked of a design panel control for the text of an item (wParam the item
// id): answers a pointer to the item's zero-terminated text, 0 for none.
constexpr uint32_t kMsgPanelItemText = 1213;
// Paints one item of a design panel control drawn by its owner: its text
// in the panel's font, 12 pixels in and centred in height, highlighted when
// selected and underlined by a one-pixel line in stock brush 39 when not;
// a focus rectangle while the item has the focus.
struct DRAWITEMSTRUCT;
void appDrawPanelLabel(LAYOUTSETSTR* set, const DRAWITEMSTRUCT* item);
// Draws a design panel control its owner is asked to draw (message 1289):
// the counter (235) as its text centred in a sunken field; every button as
// the library's push button, down while pressed or while its state is on
// (1243), lighter under the mouse, with its glyph: bars and arrows for
// first, previous, next and last, two pages with a plus or a minus for add
// and delete, a ring with a plus or a minus for the zoom buttons, a ruler,
// braces for the merge field, a triangle for the design options (pointing
// down while they show) and the first letter of the last word of its name
// for each design property; grey while disabled. 1 when the item is one of the panel's
// controls, else 0 (nothing drawn).
// appDrawPanelButton: a seam of doc/frameservices.h.
// Repaints one control of a panel with erasing (its window, else its
// rectangle in the panel's window).
void appInvalidateDialogControl(GXPANELDLG* panel, int32_t controlId);
// The document window's side window (shown while display flag 1 is set)
// in `window`'s client coordinates: 0 when converted, 1 when there is none.
int32_t appControlRectIn(DOCWINSTR* documentWindow, HWND window, RECT* out);
// A counter text from a format whose first "%d" is the number and second
// the count (at most 32 characters).
std::u16string appFormatCounter(const char16_t* format, int32_t number, int32_t count);
// The three tool strips as the control strips make them (null: none).
void appSetToolStrip(int32_t index, HWND strip);
// The pressed button of each tool strip (0 none) for a tool mode, and in
// a text tool mode.
void appToolStripButtons(int32_t toolMode, int32_t textMode, int32_t pressed[3]);
// Presses the tool strips' buttons for a view's tool mode, enables design
// panel control 262 for the text tool and marks the tool state changed.
// appUpdateToolStrip: a seam of doc/frameservices.h.

// ---------------------------------------------------------------------------
// Announcement boards (appannounce.cpp).
// appShowBoard: a seam of doc/frameservices.h.
int32_t appSetProgressPage(HWND browser);
HWND appProgressPage();
