// The browser control "BCWebBrowserClass" of the headless window library.
//
// A control holds one HTML page as a document tree (parsed with libxml2's
// HTML parser) and draws it with its own page view: the body's text in the
// UI font on the window colour, from 8 pixels in, words wrapped at the
// right margin; "h1" to "h3" in bold at 16, 14 and 13 pixels; block
// elements (div, p, ul, ol, li, h1-h6, table, tr, form, center) on lines of
// their own, "br" breaking the line, list items with a bullet, each list
// 14 pixels further in; elements whose class has the word "hidden",
// scripts, styles, the head, images and form fields left out. A link ("a")
// with an "href" and without the class word "disabled" is blue and
// underlined, and a click on it tells the parent (GXWB_LINKCLICKED;
// gxWebClickedLink names it); any other link is grey and takes no click.
// No script runs: a page's script functions are the names its <script>
// elements declare ("function name("), and a call of one is recorded for
// callers and tests. Pages
// drive the program through page commands: a request names a command of
// the command set attached to the control or of the program-wide set, with
// up to two text arguments, and gets an answer text back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/json.h"
#include "gxwin/gxwin.h"

// Messages of the control.
enum : uint32_t {
  GXWB_NAVIGATE = 1369,     // lParam: address text (a local page file)
  GXWB_GETBROWSER = 1370,   // the control itself (the page's owner) as the browser object
  GXWB_SETINVOKE = 1371,    // lParam: GXWebBrowser_Invoke*, attached with a reference of the control's
  GXWB_GETSCRIPT = 1372,    // the control when its page has a script, else 0
  GXWB_PAGEHEIGHT = 1374,   // the page's content height in pixels (0: no page)
  GXWB_PAGEWIDTH = 1419,    // the page's content width in pixels (0: no page)
  GXWB_SETTHEME = 1465,     // lParam: theme control; loads the page kept for it
  GXWB_COMMANDRAN = 1471,   // sent to the invoking window after a command ran
};
// Notification codes sent to the parent as WM_COMMAND (control id in the
// low word): a load begins (101), the page changes (102), the page is
// complete (103), the page asks for a refresh (105), its size changed (107),
// the user clicked a link (109).
enum : uint16_t {
  GXWB_BEGIN = 101, GXWB_CHANGING = 102, GXWB_COMPLETE = 103, GXWB_REFRESH = 105, GXWB_RESIZED = 107,
  GXWB_LINKCLICKED = 109,
};

// Limits of what a control accepts: the bytes of one page, the nesting of
// its elements, the bytes of one page request and of one of its texts.
enum : uint32_t {
  GXWB_MAX_PAGE_BYTES = 1u << 20,
  GXWB_MAX_DEPTH = 128,
  GXWB_MAX_REQUEST_BYTES = 64u * 1024u,
  GXWB_MAX_ARGUMENT_CHARS = 4096,
};

// A command set of a page. Operations in slot order.
class GXWebBrowser_Invoke {
 public:
  // Only IUnknown is answered (0, the object with a new reference in
  // *out); any other id gives E_NOTIMPL (0x80004001).
  virtual int32_t QueryInterface(const GUID& id, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;
  // The command names, ended by a null entry; a name's position is its
  // index.
  virtual const char16_t* const* GetInvokeStrings() = 0;
  // Runs command `index`; true when the index is one of the set's.
  virtual BOOL InvokeProc(HWND window, int32_t index, GXJsonString* argument1, GXJsonString* argument2,
                          GXJsonString* answer) = 0;

 protected:
  ~GXWebBrowser_Invoke() = default;
};

// The interface id of IUnknown.
GXAPI const GUID& gxIID_IUnknown();
GXAPI BOOL gxSameGuid(const GUID& a, const GUID& b);

// Registers the control's class (once; later calls answer 1).
GXAPI BOOL gxRegisterWebBrowserClass();
// Browser hosting for a module that shows pages: registers the control's
// class (1 when it is there). Each call is matched by one
// gxWebBrowserCleanup; after the last one the trees read from theme pages
// are let go (their texts are kept and read again when next needed).
GXAPI BOOL gxWebBrowserInit(HINSTANCE module);
GXAPI void gxWebBrowserCleanup();
// The program-wide command set every page may call (a reference is kept;
// null removes it).
GXAPI BOOL gxWebBrowserRegisterInvokeCommands(GXWebBrowser_Invoke* commands);
// The page a theme control stands for: a control handed that theme control
// (GXWB_SETTHEME) loads it. A copy is kept; null or empty forgets it.
GXAPI void gxWebSetThemePage(intptr_t themeControl, const char* html, size_t length);
// Loads a page from its text into a control, as a completed navigation
// does (the parent is told GXWB_COMPLETE by a posted notification). 0 when
// the text is refused: too long, not HTML, nested deeper than the limit, or
// reported malformed by the parser; the control then keeps the page it had.
GXAPI BOOL gxWebLoadPage(HWND browser, const char* html, size_t length);

// The page's elements, in document order, for callers that write command
// states into it.
struct GXWEBNODE;
// Elements with the tag (case-insensitive; "*" every element) in document
// order.
GXAPI std::vector<GXWEBNODE*> gxWebElements(HWND browser, const char* tag);
// An attribute's value: 1 and the value, or 0 when it is missing.
GXAPI BOOL gxWebGetAttribute(GXWEBNODE* node, const char* name, std::u16string* value);
// Sets an attribute (null removes it).
GXAPI BOOL gxWebSetAttribute(GXWEBNODE* node, const char* name, const char16_t* value);
// The element's content becomes the text (taken as text, never as markup).
GXAPI BOOL gxWebSetText(GXWEBNODE* node, const char16_t* text);
GXAPI std::u16string gxWebGetText(GXWEBNODE* node);
// The tag name of the element's parent element (lower case), empty for
// none.
GXAPI std::string gxWebParentTag(GXWEBNODE* node);
GXAPI GXWEBNODE* gxWebParent(GXWEBNODE* node);
// The page as HTML text; empty when there is none.
GXAPI std::string gxWebDumpPage(HWND browser);

// The document of the page a control shows: 1 and a handle (freed with
// gxReleaseHTMLDocument) when the window is a browser control with a page,
// else 0 and null. The handle stands for that one page: once the control
// shows another page or is destroyed, searches in it fail.
struct GXHTMLDOCUMENT;
GXAPI BOOL gxGetHTMLDocument(HWND browser, GXHTMLDOCUMENT** document);
GXAPI void gxReleaseHTMLDocument(GXHTMLDOCUMENT* document);
// Searches the document for the first element whose id is `id` (case
// counts): 1 when the search ran, with the element or null in *element;
// 0 when it could not run (no document, the page is gone, no id). The
// element belongs to the page.
GXAPI BOOL gxFindHTMLElement(GXHTMLDOCUMENT* document, const char16_t* id, GXWEBNODE** element);

// Script calls. 1 when the page declares the function (the call is
// recorded), 0 when there is no page or no such function.
GXAPI int32_t gxWebCallFunction(HWND browser, const char* name, const std::vector<std::u16string>& arguments);
// The same with one 32-bit integer argument, handed over as a number.
GXAPI int32_t gxWebCallFunctionInt(HWND browser, const char* name, int32_t value);
// The calls recorded since the control was made, the latest
// GXWEB_SCRIPT_CALLS_KEPT of them, oldest first, each as
// name(argument,argument) with texts as JSON strings and numbers as
// decimal numbers.
enum : size_t { GXWEB_SCRIPT_CALLS_KEPT = 256 };
GXAPI std::vector<std::string> gxWebScriptCalls(HWND browser);

// One page request: the command name and its two texts.
struct GXWEBREQUEST {
  std::u16string command;
  std::u16string argument1;
  std::u16string argument2;
};
// Reads a request: a JSON array of one to three strings, the command name
// and its arguments (["GetInfo","version"]). 0 for anything else: another
// value, a number or nested value, an empty or over-long name, a text
// beyond GXWB_MAX_ARGUMENT_CHARS, more than GXWB_MAX_REQUEST_BYTES bytes,
// a bad escape or trailing bytes.
GXAPI BOOL gxWebParseRequest(const char* text, size_t length, GXWEBREQUEST* out);
// Runs a request from the control's page: the command is looked up in the
// control's own set, then in the program-wide set (names compare without
// case) and run with the control as the invoking window. 1 and the answer
// when a command ran; 0 for a request that cannot be read or names no
// command (nothing is run).
GXAPI BOOL gxWebPageRequest(HWND browser, const char* text, size_t length, std::u16string* answer);

// The page's links as the control lays them out for its present size, in
// document order (hidden ones left out): the link's id, the rectangle
// round its words in the control's client coordinates and whether it
// takes a click.
struct GXWEBLINK {
  std::u16string id;
  RECT rect;
  BOOL enabled;
};
GXAPI std::vector<GXWEBLINK> gxWebLinks(HWND browser);
// The id of the link clicked last on the control's page (empty: none, or
// a link without an id).
GXAPI std::u16string gxWebClickedLink(HWND browser);
