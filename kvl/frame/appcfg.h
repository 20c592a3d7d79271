// The designer's program-wide settings: the numbered table of section and
// key names, the accessors every subsystem uses, the program-wide options
// read at start and written at exit, the recent-files list and the
// start-up record.
#pragma once

#include <cstdint>
#include <string>

#include "doc/frameservices.h"
#include "doc/services.h"
#include "gxwin/gxwin.h"

enum : int32_t {
  APP_CFG_COUNT = 166,       // entries 0 to 165
  APP_RECENT_MAX = 10,
  APP_PATH_CHARS = 261,
};

// Section indexes of the table.
enum : int32_t {
  CFG_STARTUPFILE = 0, CFG_COLORS = 1, CFG_TEMPLATES = 2, CFG_MAIN = 3, CFG_VIEW = 4, CFG_FILEHISTORY = 5,
  CFG_SELECT = 9, CFG_DIALOGS = 13, CFG_USERDIRECTORIES = 61, CFG_BACKGROUNDDIRS = 105, CFG_DEFAULTMF = 145,
};

// One name of the table: a string id of the designer's module (below
// 0x10000) or a literal text. Unused indexes hold null.
struct APPCFGNAME {
  uint32_t stringId;
  const char16_t* literal;
};
extern const APPCFGNAME appCfgNames[APP_CFG_COUNT + 2];

// The name of entry `index` with `suffix` appended (null: none) into
// buffer (at least 81 + suffix characters). Returns its length; 0 and an
// empty buffer for an index without a name.
int32_t appCfgName(char16_t* buffer, int32_t index, const char16_t* suffix);

int32_t appGetCfgInt(int32_t section, int32_t key, int32_t defValue);
void appWriteCfgInt(int32_t section, int32_t key, int32_t value);
int32_t appGetCfgString(int32_t section, int32_t key, const char16_t* defText, char16_t* buffer, int32_t size);
void appWriteCfgString(int32_t section, int32_t key, const char16_t* text);
int32_t appGetCfgIntEx(int32_t section, int32_t key, const char16_t* suffix, int32_t defValue);
void appWriteCfgIntEx(int32_t section, int32_t key, const char16_t* suffix, int32_t value);
int32_t appGetCfgStringEx(int32_t section, int32_t key, const char16_t* suffix, const char16_t* defText,
                          char16_t* buffer, int32_t size);
void appWriteCfgStringEx(int32_t section, int32_t key, const char16_t* suffix, const char16_t* text);
// The number's decimal text is appended to the key (a negative number
// appends nothing).
int32_t appGetCfgIntN(int32_t section, int32_t key, int32_t n, int32_t defValue);
void appWriteCfgIntN(int32_t section, int32_t key, int32_t n, int32_t value);
int32_t appGetCfgStringN(int32_t section, int32_t key, int32_t n, const char16_t* defText, char16_t* buffer,
                         int32_t size);
void appWriteCfgStringN(int32_t section, int32_t key, int32_t n, const char16_t* text);
// Twelve upper-case hex digits: the eight of `a`, the four of the low 16
// bits of `b`. Reading fails (0, outputs unchanged) for any other text.
int32_t appGetCfgHexPair(int32_t section, int32_t key, uint32_t* a, int32_t* b);
void appWriteCfgHexPair(int32_t section, int32_t key, uint32_t a, int32_t b);
// Parses a hex pair text as appGetCfgHexPair does.
int32_t appParseHexPair(const char16_t* text, uint32_t* a, int32_t* b);

// A control of a data-driven dialog kept in section Dialogs.
int32_t appLoadDialogValue(int32_t key, GXGENDIALOGSTR* control, int32_t defValue);
int32_t appSaveDialogValue(int32_t key, const GXGENDIALOGSTR* control);

// "A4" or "Letter" from the locale value of the user's registry.
int32_t appDefaultPaperName(char16_t* buffer, int32_t size);

// The start-up record: what the designer opens or does at start.
struct STARTUPFILESTR {
  uint8_t type;      // 0 nothing, 1 start-up item, 2 New after start, 3 Open after start, 4 nothing
  uint8_t fileType;  // 0-2 new document from the record, 4 open File, else nothing
  char16_t file[APP_PATH_CHARS];
  uint8_t blank;
  uint8_t user;  // also the open-as-template flag
  int32_t stock;
  char16_t defaultMF[64];
  int32_t fillDlg;
  int32_t coordinate;
};
extern STARTUPFILESTR appStartupFile;
void appLoadStartupSettings(STARTUPFILESTR* record);
void appSaveStartupSettings(const STARTUPFILESTR* record);
// Makes a document the start-up document of the next start (the record's
// type is kept, everything else replaced): a document with a path opens
// that file (User set for a template, the file added to the recent files);
// an untitled one is made again from its layout set's origin record (null:
// an empty item).
struct LAYOUTORIGINSTR;
// appUseAsStartupDocument: a seam of doc/frameservices.h.

// The recent-files list, newest first.
struct APPRECENTFILE {
  int32_t type;
  char16_t name[APP_PATH_CHARS];
};
struct APPRECENTLIST {
  APPRECENTFILE files[APP_RECENT_MAX];
  uint16_t count;
};
extern APPRECENTLIST appRecentFiles;
struct WINDESIGNDEFAULTS;
// The design choices new documents take: the DefaultMF settings, the layout
// and font being the ones the user chose last in this run when there are.
// 0 when nothing is remembered.
int32_t appRememberedDesignChoices(WINDESIGNDEFAULTS* out);
// Takes the layout and font chosen last in this run into the options.
void appTakeLastDesignChoices();
void appAddRecentFile(const char16_t* name, int32_t type);
void appRemoveRecentFile(int32_t index);
void appSaveRecentFiles();

// The program-wide options read by appLoadSettings and written by
// appSaveSettings (booleans are 0 or 1, held as they take effect: the
// inverted keys are turned round when read and written).
struct APPOPTIONS {
  int32_t warnPref, warnPrefAnswer, buttonBarText, findCase;
  int32_t createPicBrowserLists, browseShowExt, backgroundAutoApply, coordinate, blendBackground, pxAutoUpdate,
      newBackground, printBackground, print2Reverse, print2Last, print2Outside, print2Inside, clipPrint,
      showClipToDesign, viewClipped, korvalineConnect, printPreviewBorders, animatePanel, newWindow, tableGrid,
      blockFolder, trueTypeAsGraphics, defZoom, startupButtonBar, startupVariationBar;
  int32_t docBackup, unprintableRegion, previewMode, showSeqFieldMask, printCropmarks, print2Prompt,
      printCheckOverflow, printToFile, cropMarkType, frameGrid, pgfBreaks, rulers, stickyTools, showWrap;
  int32_t bkPicDefault, display, viewMode, lastUsedColor, exclusPanel;
  int32_t defaultDesignType, lastDesignType, showBackground, showBitmapBackground, noSelection;
  char16_t defaultMFLayout[64], defaultMFFont[64], tempWizMotiflex[128];
  char16_t templateDir[APP_PATH_CHARS], pictureDir[APP_PATH_CHARS], rootPaperType[64];
  char16_t backgroundDir[APP_PATH_CHARS], defaultMFBackground[APP_PATH_CHARS],
      defaultMFBlendBackground[APP_PATH_CHARS];
  uint32_t boardColors[4];  // Desktop, BoardLight, BoardMedium, BoardDark
  int32_t boardSeconds[4];
  uint32_t pageRefColor;
  int32_t pageRefSecond;
  // Folders set at start: the user template folder (always the projects
  // folder) and the online-content folders below it.
  char16_t userTemplateDir[APP_PATH_CHARS], onlineDir[APP_PATH_CHARS], onlineClipartDir[APP_PATH_CHARS],
      onlineBackgroundDir[APP_PATH_CHARS];
};
extern APPOPTIONS appOptions;
// The online-connect option turned on or off in memory (saved with the
// settings).
// appSetOnlineConnect: a seam of doc/frameservices.h.

// The background folders of section BackgroundDirs, kept for the
// background code.
struct APPBACKGROUNDDIR {
  char16_t subDir[APP_PATH_CHARS], name[128], cdName[128], fileMarker[APP_PATH_CHARS], basePath[APP_PATH_CHARS];
  int32_t mountable;
  char16_t folder[APP_PATH_CHARS];  // BasePath joined with SubDir, absolute
};
extern APPBACKGROUNDDIR* appBackgroundDirs;
extern int32_t appBackgroundDirCount;

// The user program folder ($XDG_DATA_HOME/korvaline/).
std::u16string appUserProgramFolder();

// appSaveSettings: a seam of doc/frameservices.h.

// The name of the settings store as the window library names it:
// appSettingsKey, a constant of the model (doc/services.h).
