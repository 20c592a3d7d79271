// The application frame's services: command-line items and the control
// file, opening and creating documents, user folders and file dialogs, the
// new-document dialog, the optional OEM module, web links, the control
// strips and the window-selection list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doc/frameservices.h"
#include "doc/newdocreq.h"
#include "doc/services.h"
#include "gxmemman/xml.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "printing/printing.h"

struct VIEWSTR;
struct DOCUMENTSTR;
struct LAYOUTSETSTR;

// ---------------------------------------------------------------------------
// Command line and control file.

// One open control file: its name, the parsed document and its root
// element "Korvaline-Control".
struct CONTROLFILESTR {
  char16_t fileName[261];
  bcXML xml;
  bcXMLElement root;
};

// For an item "-@:file": the loaded control file, or null (also for any
// other item, and for a file that cannot be read or has no root element:
// the user is told once what was wrong with it).
CONTROLFILESTR* appOpenControlFile(const char16_t* item);
// Deletes the file when allowed and the root has "TempFile"; frees it.
void appCloseControlFile(CONTROLFILESTR* cf, int32_t deleteAllowed);
int32_t appControlFileHas(CONTROLFILESTR* cf, const char16_t* path);
int32_t appControlFileGetText(CONTROLFILESTR* cf, const char16_t* path, char16_t* buffer, int32_t size);
// The Print elements into a request (printer, merge file and playlist are
// not part of it). 0 when an output file name ("Print\ToFile",
// "Print\PreviewBmp\Filename") was refused with a message: it is not an
// absolute local name of at most 260 characters, or names an existing
// thing that is not a regular file. Then nothing is to be printed.
int32_t appControlFilePrintOptions(CONTROLFILESTR* cf, PRINTREQSTR* request);
// The merge source kind of delimited text (CSV).
const int16_t APP_MERGE_DELIMITED = 3;
// "Print\Merge\File": the file becomes the document's merge source (the
// old name freed), "FileHasFieldNames" YES (any case) marks its first
// record as the field names (else not), and the kind becomes delimited
// text when "Type" is CSV or, without a type, when the document had no
// kind. 1 when a file was given.
int32_t appControlFileMergeSource(CONTROLFILESTR* cf, DOCUMENTSTR* document);
// Applies the control file's playlist and Print elements to a loaded
// document and request, then closes the control file with deletion allowed.
// 0 when an output file name was refused (see above) or the playlist file
// cannot be loaded (said on standard error).
int32_t appApplyControlFilePrint(LAYOUTSETSTR* layoutSet, DOCUMENTSTR* document, VIEWSTR* view, PRINTREQSTR* request,
                                 CONTROLFILESTR* cf);

int32_t appOpenCommandLineItem(const char16_t* item);
// 1 when the last appOpenCommandLineItem failed for the file its item
// names (missing, unreadable, no document the designer reads, a control
// file that cannot be read): it has said why on standard error as well as
// in any message box.
int32_t appLastCommandLineItemFailed();
int32_t appImportPlayerPlaylist(const char16_t* application);
// The -o: item "flags,copies,record" into the request: 1 when taken, 0
// (request unchanged) when it is not up to three numbers or a number is
// outside its range (flags 0 to 3, copies 1 to 9999, record 1 and up);
// `why` (when given) then says which.
int32_t appParsePrintOptions(const char16_t* item, PRINTREQSTR* request, std::string* why = nullptr);
void appStripSingleQuotes(char16_t* text);
// Makes the path absolute in place (261 characters), resolves a shortcut and
// tells whether the file exists.
int32_t appResolveExistingFile(char16_t* path);
// A fresh request: print dialog shown, one copy, everything else 0.
void appInitPrintRequest(PRINTREQSTR* request);

// The -z: value split at its last semicolon (a semicolon in the last
// character does not count): 1 with both parts, 0 without a separator.
int32_t appSplitDocPlaylist(const std::u16string& value, std::u16string* document, std::u16string* playlist);
// Limits of numbers read from a control file: the picture's resolution and
// pixel size, the frame's width and height.
const int32_t APP_MAX_PICTURE_DPI = 4800;
// Copies of one print job, from the control file or an -o: item.
const int32_t APP_MAX_COPIES = 9999;
const int32_t APP_MAX_PICTURE_PIXELS = 20000;
const int32_t APP_MAX_FRAME_SIZE = 16384;
// The number of the element at `path`: 1 and `value` when it is there and
// lies in lo..hi (text without digits reads as 0); 0 when it is missing;
// 0 with a message naming the element when it is out of range.
int32_t appControlFileGetNumber(CONTROLFILESTR* cf, const char16_t* path, int32_t lo, int32_t hi, int32_t* value);
// "Internal\FrameWindow\Size" as "w,h": 1 with both numbers in
// 1..APP_MAX_FRAME_SIZE, 0 when the text is not two numbers, -1 when a
// number is out of range.
int32_t appParseFrameSize(const char16_t* text, int32_t* width, int32_t* height);
// A second start's item as it is handed to the running designer: a file
// item and the names in the values of -@:, -x:, -y: and -z: made absolute
// against this process's folder; other items unchanged. Writes `out`
// (`size` units, terminated).
void appAbsoluteItem(const char16_t* item, char16_t* out, int32_t size);

// One print of a printing start, as read from the items.
struct APPPRINTJOB {
  std::u16string document;   // the document file (absolute, extension added)
  std::u16string playlist;   // a playlist file to load first, or empty
  std::u16string printer;    // the printer to print on, or empty
  std::u16string server;     // "-kvprnsvr:": the print manager's printer
  std::u16string controlFile;
  // Why a control file's job has no document (its Filename is missing or
  // names no file), said when the run reaches it; empty when there is no
  // more to say.
  std::string noDocument;
  int32_t commandLinePrinter = 0;
  int32_t mergeOn = 0;
  // The control file's picture export names no file: the picture goes to
  // the default one, and the run says where.
  bool defaultPicture = false;
  PRINTREQSTR request{};
};
// Reads the print items of the array (replacing each one's letter by "d"
// so that a later normal start ignores it) into jobs. Returns the number of
// print items found; 0 jobs when the last item is an -o: item.
int32_t appPlanCommandLinePrint(char16_t** items, std::vector<APPPRINTJOB>* jobs);
// Prints every print item; 1 when at least one print item was found.
// *printed (when given) counts the documents printed.
int32_t appRunCommandLinePrint(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items,
                               int32_t initialise, void* job, int32_t* printed = nullptr);
// Command-line printing of a print-manager job's argument list for the job;
// 1 when it printed and no item failed.
int32_t appRunJobArguments(char16_t** items, void* job);
int32_t appPrintDocumentFile(HWND window, const char16_t* document, const char16_t* playlist, PRINTREQSTR* request,
                             void* job, CONTROLFILESTR* cf);
// The document's path with its extension replaced by `extension` (".pdf"):
// the file a file printer named without an output file writes. Empty for a
// path that names no file.
std::u16string appFileNamedAfter(const std::u16string& document, const std::u16string& extension);

// ---------------------------------------------------------------------------
// Opening and creating documents.
enum : int32_t { APP_KIND_DOCUMENT = 18, APP_KIND_SECTIONED = 20, APP_KIND_BUNDLE = 35 };
// The longest file name the frame opens, in characters (its buffers hold
// one more for the terminating zero). A longer name is refused with 2096.
enum : size_t { APP_MAX_PATH_CHARS = 260 };
// The kind of a file from its head; -1 (after message 2096) when it is not
// a regular file that can be opened, or its name is too long.
int32_t appFileKind(const char16_t* file);
// Opens a regular file for reading without ever waiting (a FIFO or device
// is refused, judged on the opened descriptor); the descriptor or -1.
int32_t appOpenRegularFile(const char16_t* file);
// Takes the lock that makes this designer the document's only one; 0 after
// message 2096 when another designer has it open. Locks of documents no
// longer shown are let go first.
int32_t appLockDocumentFile(const char16_t* file);
void appReleaseClosedDocumentLocks();
int32_t appIsTemplateFile(const char16_t* file);
// appOpenDocument: a seam of doc/frameservices.h.
int32_t appNewDocument(VIEWSTR* view, HWND owner, const char16_t* playlist, int32_t kind, int32_t optionA,
                       int32_t optionB);

// ---------------------------------------------------------------------------
// User folders and file dialogs.
enum : int32_t {
  APP_DIR_DESIGN = 62, APP_DIR_DB = 63, APP_DIR_CUSTOMBACKGROUND = 90, APP_DIR_CLIPART = 99,
  APP_DIR_EXPORT = 133, APP_DIR_EXPORTPDF = 159, APP_DIR_USERPICTURE = 161, APP_DIR_MUSIC = 162,
};
// The user's shell folders: Documents, Pictures, Music (XDG user folders,
// created when missing). Ends in '/'; empty when unknown.
enum AppShellFolder { APP_SHELL_DOCUMENTS, APP_SHELL_PICTURES, APP_SHELL_MUSIC };
std::u16string appShellFolder(AppShellFolder which);
int32_t appGetProjectsFolder(char16_t* buffer, int32_t size);
void appInitUserFolders();
int32_t appEnterUserFolder(int32_t key);
int32_t appLeaveUserFolder(int32_t key, const char16_t* file);
int32_t appRememberFolder(int32_t key, const char16_t* folder);
const char16_t* appFindRemovableFolder(int32_t key);
// appEnterUserFolderCallback: a seam of doc/frameservices.h.
// appLeaveUserFolderCallback: a seam of doc/frameservices.h.
// Forgets the folders remembered for removable media (a new run).
void appClearRemovableFolders();
int32_t appOpenFileDialog(HWND owner, char16_t* name, int32_t* newWindow, int32_t* filterIndex,
                          int32_t* useDefaultStocks);
int32_t appSaveFileDialog(VIEWSTR* view, char16_t* name, int32_t* filterIndex, DOCUMENTSTR* document);
int32_t appRefuseOpenTarget(HWND dialog, const char16_t* file);

// ---------------------------------------------------------------------------
// New-document dialog.
// appMarkWindowClosing (doc/services.h): marks a document window that is
// being closed or replaced (property "bcdWindowClosing" = 1); nothing for a
// null window.
// Applies every block's quick-start defaults, asking first (question 1852)
// when a block with designs is on a customised stock; 0 when the user says
// no or there is no layout set.
int32_t appApplyDefaultStocks(VIEWSTR* view, DOCUMENTSTR* document);
// Loads a playlist file into a document window's view (plLoadPlaylistFile);
// when it cannot be loaded, a message box (owner, else the frame) and a
// line on standard error say which file and why, and the document is left
// as it was. 1 when loaded.
int32_t appLoadPlaylistInto(HWND owner, VIEWSTR* view, const char16_t* file);
// Carries out a new-document choice (NEWDOC_* of the request): creates
// the document from the request or opens the request's file, loading the
// playlist file into it when given. 1 when something was made or opened.
int32_t appCarryOutNewDocChoice(HWND owner, int32_t choice, const NEWDOCREQSTR* request, const char16_t* playlist);
// The request for the document made at start from the start-up record:
// the file (none for FileType 1) and the record's choices.
struct STARTUPFILESTR;
void appFillStartupRequest(const STARTUPFILESTR* record, NEWDOCREQSTR* request);
// Opens the start-up item (the start loop's, atStart 1, closes the
// start-up board first and shows the opening code's messages; command 4042
// passes 0): 1 when a document window was made, else 0 after saying on
// standard error why the item opens nothing.
int32_t appOpenStartupItem(int32_t atStart);
int32_t stkChooserDialog(intptr_t callerValue, NEWDOCREQSTR* request, int32_t* sizeFlag, int32_t advancedRequest,
                         int32_t forcePage);
int32_t appPlaylistDocRequest(intptr_t callerValue, NEWDOCREQSTR* request, int32_t* sizeFlag,
                              int32_t initialChoice, const char16_t* playlist, int32_t kind);
int32_t appGetPlaylistStockRef(char16_t* buffer, int32_t size);

// ---------------------------------------------------------------------------
// Window classes at start and the frame's resources at the end.
// Registers the document windows' classes, loads the main menu (2000, its
// Window sub-menu found), the database-window menu (1003), the short menu
// (900, shown until a document is active) and the optional module, and
// makes the small font; 1, or 0 when the program cannot go on.
int32_t appRegisterClasses(HINSTANCE instance, HINSTANCE previous, int32_t show);
// The sub-menu of `menu` that holds Close All (command 365), else the ninth
// sub-menu; null when there is neither.
GXMENUOBJ* appFindWindowMenu(GXMENUOBJ* menu);
// The menus loaded at start (null before and after the run).
GXMENUOBJ* appMainMenu();
GXMENUOBJ* appWindowMenu();
GXMENUOBJ* appDatabaseMenu();
// The short menu (900: File, Tools, Window, Help), the frame's menu while no
// document is active (none, a minimised one or the start page); shown by
// appShowShortMenu.
GXMENUOBJ* appShortMenu();
// appShowShortMenu: a seam of doc/frameservices.h.
// The frame's small font ("Small Fonts", 27/288 inch), made at start.
HFONT appSmallFont();
// The frame-owned part of the shutdown: the board brushes, the small font,
// the picture-edit pool, the media manager, the optional module and the
// word table of resource 1028.
void appFreeFrameResources();
// The main menu and the database window's menu, freed with the design
// shell's menus at the end.
void appFreeMenus();
// The program's own text cursor (32513), loaded with the classes.
HCURSOR appTextCursor();

// ---------------------------------------------------------------------------
// Optional OEM module.
int32_t appLoadOemModule();
int32_t appUnloadOemModule();
int32_t appOemCommand(int32_t n);
int32_t appOemCommandAvail(int32_t n);
int32_t appOemPurchaseHint(char16_t* buffer);
int32_t appOemLabelHint(char16_t* buffer);
// The module's file name (empty: no module). Tests name one of their own.
void appSetOemModuleName(const char16_t* name);

// ---------------------------------------------------------------------------
// Web links.
int32_t appBuildWebLink(const char16_t* key, char16_t* out, int32_t capacity, const char16_t* extra);
int32_t appGetLinkParameter(int32_t kind, const char16_t* key, std::u16string* name, std::u16string* value,
                            const char16_t* extra);
int32_t appOpenLinkText(const char16_t* text);
// Opens an http or https address in the user's browser; anything else is
// refused (0). The launcher can be replaced (tests record instead).
typedef int32_t (*APPBROWSERPROC)(const std::string& url);
// appLaunchBrowser: a seam of doc/frameservices.h.
void appSetBrowserLauncher(APPBROWSERPROC proc);
// The user's country (two letters of the locale), empty when unknown.
// The user's country for web links: the three-letter abbreviation of the
// address locale, empty when there is none. The source can be replaced (a
// null source restores the locale's).
std::u16string appUserCountry();
void appSetCountrySource(const char* (*source)());
// Percent-encoding of a link parameter's value (UTF-8 bytes; letters,
// digits and "-_.~" stay).
std::u16string appUrlEncode(const std::u16string& text);

// ---------------------------------------------------------------------------
// Control strips.
enum : int32_t { APP_STRIPS = 7 };
// What the layout needs of one strip: its theme margins and measured size.
struct APPSTRIPMEASURE {
  RECT inner;  // inner margins (left, top, right, bottom)
  RECT outer;  // outer margins
  SIZE size;   // measured with the inner margins
};
struct APPSTRIPLAYOUT {
  RECT place[APP_STRIPS];
  RECT inner[APP_STRIPS];  // inner margins after the rows were evened out
  int32_t stripTop;        // top of the strip area
  int32_t topRowBottom;    // bottom of the top strip row
};
// Lays the strips out inside rect and shrinks rect to what is left for the
// MDI client. present[i] false for a missing strip: nothing is laid out and
// rect is unchanged (0 returned). `remeasure` gives a strip's size for new
// inner margins (null: the size grows by the margins added).
typedef SIZE (*APPSTRIPMEASUREPROC)(int32_t slot, const RECT& inner, const SIZE& before, const RECT& innerBefore);
int32_t appLayoutControlStrips(const APPSTRIPMEASURE* strips, const bool* present, int32_t separator, RECT* rect,
                               APPSTRIPLAYOUT* out, APPSTRIPMEASUREPROC remeasure);
// appShowControlStrips: a seam of doc/frameservices.h.
// Show Control Strip (349) and Show Status Strip (350): the user's switches
// of the seven control strips and of the status strip. While a switch is
// off its strips stay hidden whatever document is active; switching lays
// the frame out again.
enum : uint32_t { APP_CMD_SHOW_CONTROL_STRIP = 349, APP_CMD_SHOW_STATUS_STRIP = 350 };
void appSwitchControlStrips(int32_t on);
void appSwitchStatusStrip(int32_t on);
// The strip of a slot (0 font, 1 object, 2 utilities, 3 zoom, 4 tool, 5
// align, 6 notification); null while it is not made.
HWND appControlStrip(int32_t slot);
// The frame's status strip (strip 1007: the help text, the page field
// 21077 and the typing mode 21078), made with the control strips; null
// before and after. It is the frame's status strip while the strips are
// shown (appShowControlStrips) and none while they are hidden.
enum : int32_t { APP_STATUS_STRIP = 1007 };
HWND appStatusStrip();
// Destroys the strips (the frame is closing, or a test is done with them).
void appDestroyControlStrips();
// The strips' customising callback: nothing to customise (0).
int32_t appStripCustomize(HWND strip, int32_t request);
// The notification part (4050) of the notification strip: its icon and the
// handler called with the part's window and the value when it is clicked.
typedef void (*APPSTRIPNOTIFYPROC)(HWND window, intptr_t value);
void appSetStripNotifier(int32_t icon, APPSTRIPNOTIFYPROC handler, intptr_t value);
// appInvokeStripNotifier: a seam of doc/frameservices.h.
int32_t appStripNotifierIcon();
// The print notifier shown as the jobs handed to the print manager stand
// (printing, a job waiting for the user, or none), with its click.
void appShowPrintNotifier();
// appControlStripsHidden (doc/services.h): whether the strips are hidden
// (by the documents or switched off).
// The top of the strip area and the bottom of the top strip row, as the
// last layout of the strips set them (the frame's client background
// themes that band).
void appStripBand(int32_t* top, int32_t* topRowBottom);

// ---------------------------------------------------------------------------
// Window-selection list.
struct APPWINSELENTRY {
  char16_t* title;
  char16_t* text;
  HWND window;
};
// appWinSelAdd, appWinSelActivate and appWinSelRemove are the seams of
// doc/services.h, which the document windows call too.
// appWinSelUpdate: a seam of doc/frameservices.h.
int32_t appWinSelRefresh();
int32_t appPrintHook();
int32_t appWinSelCount();
int32_t appWinSelCurrent();
const APPWINSELENTRY* appWinSelEntry(int32_t index);
void appWinSelSetStrip(HWND strip);
// The row's rectangle in a strip client rectangle.
RECT appWinSelRowRect(const RECT& client, int32_t row);

// ---------------------------------------------------------------------------
// Start and stop.
int32_t appDispatchPending();
void appWriteCleanExitValue();
// The file the frame keeps beside its settings ($XDG_CONFIG_HOME/korvaline).
std::string appConfigFilePath(const char* name);
int32_t appQueryCloseProc(HWND window, int32_t ask);

// ---------------------------------------------------------------------------
// Background defaults: the background a template was last given, kept per
// template file name and chooser key in INI files (the user's, the
// program's read-only one, and a scratch file for the running dialog).
struct BGDEFAULTSSTR {
  char16_t* userFile;
  char16_t* programFile;
  char16_t* scratchFile;
  char16_t* section;  // pending entry
  char16_t* key;
  char16_t* value;
};
void appBgDefaultsInit(BGDEFAULTSSTR* store);
void appBgDefaultsFree(BGDEFAULTSSTR* store);
// 0 scratch, 1 user, 2 program file holds the template's entry; -1 none.
int32_t appBgDefaultsFind(BGDEFAULTSSTR* store, const char16_t* templatePath, const char16_t* key, char16_t* outPath);
int32_t appBgDefaultsRemember(BGDEFAULTSSTR* store, const char16_t* templatePath, const char16_t* key,
                              const char16_t* backgroundPath);
void appBgDefaultsCommit(BGDEFAULTSSTR* store);
int32_t appBgDefaultsResolve(BGDEFAULTSSTR* store, char16_t* outPath, const char16_t* storedPath);
// The INI files: sections and keys compare without case, the first match
// wins; writing replaces the key in place or appends it, keeping every
// other line. A write whose section, key or value would not stay on its one
// line (a line end, "]" in the section, "=" in the key) is refused with 0.
int32_t appIniRead(const char16_t* file, const char16_t* section, const char16_t* key, const char16_t* defText,
                   char16_t* out, int32_t size);
int32_t appIniWrite(const char16_t* file, const char16_t* section, const char16_t* key, const char16_t* value);

// ---------------------------------------------------------------------------
// Initialisation and shutdown.
// One board request: the frame (owner), the kind ("STARTUP",
// "ANNOUNCEMENT" or "ABOUT"), the dialog of a modeless run, and what the
// announcement service answered (close control, page size and file).
struct BOARDSTR {
  char16_t kind[16];
  HWND owner;
  HWND window;  // the board dialog of a modeless run
  const char16_t* subKind;
  int32_t hasClose;
  int32_t width, height;
  char16_t page[261];
  uint32_t startTick;
  int32_t displayTime;
  uint32_t timer;
  int32_t loaded;
  int32_t modal;
  int32_t repeat;
  int32_t autoClose;
  const char16_t* queryText;
};
// The start-up board record (null until appShowStartupBoard made it).
BOARDSTR* appStartupBoard();
// The start page inside the MDI client (null: none).
// appStartPage: a seam of doc/frameservices.h.
// Pop-up menu sets loaded at start: 1002 (control-strip pop-ups) and 2001
// (context pop-ups); null when not loaded.
// appPopupSet: a seam of doc/frameservices.h.
// Loads both sets from the module when not loaded yet (a set the module
// lacks stays null); the start does this once.
void appLoadPopupSets(HINSTANCE instance);
// The frame's accelerator table (null before the start and after the end).
struct GXACCEL;
GXACCEL* appAccelerators();

// Releases the gallery monitor still current, if any (at shutdown).
void appReleaseGalleryMonitor();
// The picture-edit bridge.
// Frees the picture-edit pool with every edit entry and its files; 1.
int32_t appPicEditCleanup();
// Copies the picture data of a file (the whole file, or length bytes at
// offset, unpacked when compressed) into a new temporary file named in out
// (261 units); 1, also when the source cannot be read (the file is then
// empty); 0 when no temporary file can be made.
// The edit record kept for the edited picture file at path (the file an
// accepted edit wrote); null when none.
struct GXPICEDITPIC;
const GXPICEDITPIC* appPicEditRecord(GXCSTR path);
int32_t appCopyFilePartToTemp(GXCSTR source, uint32_t offset, uint32_t length, int32_t compressed, GXSTR out);

// Announcement boards at start: the announcement service set up with the
// link and version (the update flag allows its daily update), the
// start-up board run modeless (its dialog, null when none is shown) and
// the wait until the user closed it.
int32_t appInitAnnouncements(int32_t updateFlag);
int32_t appRunBoard(BOARDSTR* board, int32_t modeless, int32_t displayTime);
int32_t appWaitForBoard(BOARDSTR* board);
// What the announcement service answers for a kind: 1 with the page file,
// its size and close control when it names a page.
int32_t appAskAnnouncement(const char16_t* kind, const char16_t* subKind, char16_t* page, int32_t capacity,
                           int32_t* width, int32_t* height, int32_t* hasClose, const char16_t* queryText,
                           int32_t repeat);
// The announcement service the boards ask (null: the core classes'); tests
// give their own.
struct BCANNOUNCEMENTQUERY;
typedef int32_t (*APPANNOUNCEPROC)(BCANNOUNCEMENTQUERY* query, char16_t* page, int32_t size);
void appSetAnnouncementSource(APPANNOUNCEPROC source);

#include "apppages.h"
