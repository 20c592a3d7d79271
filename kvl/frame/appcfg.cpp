// Program-wide settings: the names table, its accessors, the options read
// at start and written at exit, the recent files and the start-up record.
#include "appcfg.h"
#include "frame/frameservices.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <string>

#include "appentry.h"
#include "appframe.h"
#include "apppages.h"
#include "doc/layoutset.h"
#include "gxmemman/path.h"
#include "kvos/utf.h"
#include "printing/printing.h"
#include "stocks/board.h"
#include "stocks/catalogues.h"
#include "win32/registry.h"
#include "windows/docwindow.h"
#include "windows/designdefaults.h"
#include "designs/bgfolders.h"
#include "designs/designs.h"
#include "designs/propchange.h"
#include "gxwin/frameui.h"
#include "gxwin/userfolder.h"

// Filled at the end of appLoadSettings and rebuilt by app::UseAsStartupDocument. Both save paths
// write it out, but before the options are read it is written only when its mark in
// g_setBeforeRead is set.
STARTUPFILESTR appStartupFile;
// A calloc'd array owned by this module. LoadBackgroundDirs frees and rebuilds it, so a pointer to
// an entry must not be kept across a reload. It is null whenever the count below is 0.
APPBACKGROUNDDIR* appBackgroundDirs = nullptr;
int32_t appBackgroundDirCount = 0;
// Newest first: files[0] is the last one added, and the entries in use are files[0] to files[count
// - 1].
APPRECENTLIST appRecentFiles;
// Holds default values until appLoadSettings has run. After that, some switches live elsewhere
// while the program runs (the board's display word, the print flags, the design settings) and are
// copied back here by app::SaveSettings.
APPOPTIONS appOptions;

namespace {
// Whether the options were read from the settings file in this run.
bool g_optionsLoaded = false;
// Until they are, the options hold nothing of the user's: a save then
// writes back only what this run set on purpose (these marks), and the
// file keeps every other option as it has it.
enum : uint32_t { kSetPropertyPanel = 1, kSetOnlineConnect = 2, kSetStartupFile = 4 };
// The marks are set by app::UseAsStartupDocument, app::SetOnlineConnect and
// app::RememberPropertyPanel and read by WriteSetBeforeRead. Another option that may be set before
// the options are read needs its own bit here and its own line there.
uint32_t g_setBeforeRead = 0;
}  // namespace

#define L(text) {0, u##text}
// The position in this table is the number the rest of the file passes as section or key, so an
// entry inserted or removed in the middle shifts the meaning of all later numbers. A slot with
// neither id nor literal has an empty name: reads then give the default and writes do nothing.
// Texts may repeat, as "File" does at 19, 38 and 128, because the section or a suffix tells the
// keys apart.
const APPCFGNAME appCfgNames[APP_CFG_COUNT + 2] = {
    L("StartupFile"), L("Colors"), L("Templates"), L("BCPlumerix"), L("View"), L("FileHistory"), L("BCBtnBar"),
    L("BCDSBtnBar"), L("BCDBBtnBar"), L("Select"), L("UserStock"), L("Calibrate"), L("Database"), L("Dialogs"),
    L("Type"), L("FileType"), L("Blank"), L("User"), L("Stock"), L("File"),
    /*20*/ L("Desktop"), L("BoardLight"), L("BoardMedium"), L("BoardDark"), L("Directory"), L("CtrlStrip"),
    L("StatusStrip"), L("DocBackup"), L("NewWindow"), L("DefZoom"),
    /*30*/ L("Mode"), L("TableGrid"), L("FrameGrid"), L("HRuler"), L("VRuler"), L("Display"), L("PgfBreaks"),
    L("nFiles"), L("File"), L("Type"),
    /*40*/ L("UserDefined"), L("nItems"), L("Stock"), L("Category"), L("PathSpec"), L("Page"), L("Search"),
    L("Position"), L("Description"), L("Font"),
    /*50*/ L("3DForms"), L("Delete"), L("Close"), L("UserPath"), L("DatabasePath"), L("Preferences"),
    L("DefaultDesignType"), L("LastDesignType"), L("ShowBackground"), L("ShowWrap"),
    /*60*/ L("StickyTools"), L("UserDirectories"), L("DesignDir"), L("DBDir"), L("PrintCheckOverflow"),
    L("PictureDir"), L("ShowBitmapBackground"), L("CData"), L("PageRef"), L("NoSelection"),
    /*70*/ {0, nullptr}, L("Version"), L("OldRulerStyle"), L("StartupButtonBar"), L("StartupVariationBar"),
    L("NewBackground"), L("PrintBackground"), L("PrintCropmarks"), L("Print2Reverse"), L("Print2Prompt"),
    /*80*/ L("Print2Last"), L("Print2Inside"), L("Print2Outside"), L("ClipPrint"), L("StockName"), L("CDPicDir"),
    L("LocalPicDir"), L("BlockFolder"), L("TexturedBackground"), L("BackgroundDir"),
    /*90*/ L("CustomBackgroundDir"), L("SoundEnabled"), L("ShowClipToDesign"), L("RootPaperType"), {0, nullptr},
    {0, nullptr}, L("ViewClipped"), L("TrueTypeAsGraphics"), L("NotFirstTimeRun"), L("ClipartSelectDir"),
    /*100*/ {0, nullptr}, {0, nullptr}, {0, nullptr}, L("BackgroundExt"), L("BrowseShowExt"),
    L("BackgroundDirs"), L("Number"), L("CreatePicBrowserLists"), L("LanguageCode"), L("BackgroundAutoApply"),
    /*110*/ L("NumberCalibrations"), L("UserTemplatesNew"), L("Name"), L("CDName"), L("FileMarker"),
    L("BasePath"), L("Mountable"), L("SubDir"), L("TempWizMotiflex"), L("TempWizCategory"),
    /*120*/ L("FillDlg"), L("Background"), L("Layout"), L("PrintToFile"), L("AudioLaunch"), L("UseFolder"),
    L("StartupFolder"), L("ImportWizard"), L("File"), L("TracklumeInfo"),
    /*130*/ L("PlaylistMap"), L("PlaylistLaunchType"), L("SynchSequences"), L("ExportDirectory"),
    L("BkPicDefault"), L("ExclusPanel"), L("AnimatePanel"), L("ImportPlaylistOption"), L("ImportAppItem"),
    L("ImportMP3CD"),
    /*140*/ L("KorvalineConnect"), L("UserPrintManager"), L("coordinate"), L("CustomTempDir"),
    L("ImportPlaylistDirectTemp"), L("DefaultMF"), L("LastUsedColor"), L("CropMarkType"), L("Export"), L("DPI"),
    /*150*/ L("BlendBackground"), L("DesignWallpaperPath"), L("UnprintableRegion"), L("ShowSeqFieldMask"),
    L("DefaultToPrintPages"), L("PXAutoUpdate"), L("PreviewMode"), L("Buffered"), L("QuickPaint"),
    L("ExportPDFDirectory"),
    /*160*/ L("PDFDPI"), L("UserPictureDir"), L("MusicFileDir"), L("PrintPreviewBorders"), {0, nullptr},
    L("White"),
    /*166*/ {0, nullptr}, {0, nullptr},
};
#undef L

namespace {

// Main-section keys named by string id.
enum : uint32_t { kWarnPref = 2613, kWarnPrefAnswer = 2620, kButtonBarText = 1713, kFindCase = 2562 };

// A literal wins over a string id. The bound is APP_CFG_COUNT, not the table's length, so the two
// extra entries at the end cannot be reached from here. An index out of range gives an empty name,
// which the callers take as "no such key".
std::u16string Name(int32_t index, const char16_t* suffix) {
  std::u16string s;
  if (index < 0 || index >= APP_CFG_COUNT) return s;
  const APPCFGNAME& n = appCfgNames[index];
  if (n.literal) {
    s = n.literal;
  } else if (n.stringId) {
    char16_t buf[81];
    gxLoadString(gxGetAppRes(), n.stringId, buf, 81);
    s = buf;
  }
  // The suffix is added only to a name that exists; otherwise an empty slot with suffix "3" would
  // turn into a real key called "3".
  if (!s.empty() && suffix) s += suffix;
  return s;
}

// Plain decimal without padding, so key 38 with number 3 becomes "File3". A negative number gives
// no suffix and therefore addresses the bare key.
std::u16string NumberSuffix(int32_t n) {
  if (n < 0) return u"";
  return kvos::ToUtf16(std::to_string(n));
}

// Cuts the text to size - 1 characters and always ends it with a zero. Callers may pass text taken
// from the output buffer itself, because the string already holds its own copy by the time the
// buffer is written.
void Copy(char16_t* out, int32_t size, const std::u16string& s) {
  if (!out || size <= 0) return;
  size_t n = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, s.data(), n * sizeof(char16_t));
  out[n] = 0;
}

// The section is named without the suffix; only the key takes it. Without a usable section or key
// name the store is not asked and the default comes back.
int32_t GetInt(int32_t section, int32_t key, const char16_t* suffix, int32_t def) {
  std::u16string s = Name(section, nullptr), k = Name(key, suffix);
  if (s.empty() || k.empty()) return def;
  return gxGetCfgInt(s.c_str(), k.c_str(), def);
}
void PutInt(int32_t section, int32_t key, const char16_t* suffix, int32_t value) {
  std::u16string s = Name(section, nullptr), k = Name(key, suffix);
  if (!s.empty() && !k.empty()) gxWriteCfgInt(s.c_str(), k.c_str(), value);
}
// When a name is missing, the default is copied into the buffer, cut to fit, but the returned
// length is that of the whole default.
int32_t GetStr(int32_t section, int32_t key, const char16_t* suffix, const char16_t* def, char16_t* buf,
               int32_t size) {
  std::u16string s = Name(section, nullptr), k = Name(key, suffix);
  if (s.empty() || k.empty()) {
    Copy(buf, size, def ? def : u"");
    return static_cast<int32_t>(kvos::U16Len(def));
  }
  return gxGetCfgString(s.c_str(), k.c_str(), def ? def : u"", buf, size);
}
void PutStr(int32_t section, int32_t key, const char16_t* suffix, const char16_t* text) {
  std::u16string s = Name(section, nullptr), k = Name(key, suffix);
  if (!s.empty() && !k.empty()) gxWriteCfgString(s.c_str(), k.c_str(), text);
}

// Reduces a number to 0 or 1, so that a stored 5 or a masked flag bit such as 0x40 compares and
// saves like a plain 1.
int32_t Bool(int32_t v) { return v ? 1 : 0; }

// Folds only the ASCII letters A to Z; accented and other letters must match exactly. The zero at
// the end takes part in the comparison, so a text never equals a longer one that begins with it.
bool EqualNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = (*a >= u'A' && *a <= u'Z') ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = (*b >= u'A' && *b <= u'Z') ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

// The boolean options with a fixed default: where they live and whether
// the key holds the inverse of the option.
struct BoolOption {
  // def is the default of the option, not of the key. For an inverted row the key's default is the
  // opposite: coordinate has def 1, so a missing key counts as 0 and the option becomes 1.
  int32_t section, key, def;
  bool inverted;
  int32_t APPOPTIONS::*field;
};
// appLoadSettings and app::SaveSettings both walk this table, so one row is enough to have an
// option read and written. The section matters as much as the key: 142 under CFG_MAIN is this
// switch, while 142 under CFG_STARTUPFILE belongs to the start-up record.
const BoolOption kBoolOptions[] = {
    {CFG_MAIN, 107, 1, false, &APPOPTIONS::createPicBrowserLists},
    {CFG_MAIN, 104, 1, false, &APPOPTIONS::browseShowExt},
    {CFG_MAIN, 109, 1, false, &APPOPTIONS::backgroundAutoApply},
    {CFG_MAIN, 142, 1, true, &APPOPTIONS::coordinate},
    {CFG_MAIN, 150, 1, false, &APPOPTIONS::blendBackground},
    {CFG_MAIN, 155, 1, false, &APPOPTIONS::pxAutoUpdate},
    {CFG_MAIN, 75, 1, false, &APPOPTIONS::newBackground},
    {CFG_MAIN, 76, 1, false, &APPOPTIONS::printBackground},
    {CFG_MAIN, 78, 1, false, &APPOPTIONS::print2Reverse},
    {CFG_MAIN, 80, 1, false, &APPOPTIONS::print2Last},
    {CFG_MAIN, 82, 1, false, &APPOPTIONS::print2Outside},
    {CFG_MAIN, 81, 1, false, &APPOPTIONS::print2Inside},
    {CFG_MAIN, 83, 1, false, &APPOPTIONS::clipPrint},
    {CFG_MAIN, 92, 1, true, &APPOPTIONS::showClipToDesign},
    {CFG_MAIN, 96, 1, false, &APPOPTIONS::viewClipped},
    {CFG_MAIN, 163, 1, false, &APPOPTIONS::printPreviewBorders},
    {CFG_MAIN, 136, 1, false, &APPOPTIONS::animatePanel},
    {CFG_MAIN, 28, 1, false, &APPOPTIONS::newWindow},
    {CFG_MAIN, 31, 1, false, &APPOPTIONS::tableGrid},
    {CFG_VIEW, 87, 1, false, &APPOPTIONS::blockFolder},
    {CFG_VIEW, 97, 1, false, &APPOPTIONS::trueTypeAsGraphics},
    {CFG_VIEW, 29, 1, false, &APPOPTIONS::defZoom},
    {CFG_VIEW, 73, 1, false, &APPOPTIONS::startupButtonBar},
    {CFG_VIEW, 74, 1, false, &APPOPTIONS::startupVariationBar},
    // Off until the user asks for online content: no contact with the
    // online service unless the settings say so.
    {CFG_MAIN, 140, 0, false, &APPOPTIONS::korvalineConnect},
    {CFG_MAIN, 27, 0, false, &APPOPTIONS::docBackup},
    {CFG_MAIN, 152, 0, false, &APPOPTIONS::unprintableRegion},
    {CFG_MAIN, 156, 0, false, &APPOPTIONS::previewMode},
    {CFG_MAIN, 153, 0, false, &APPOPTIONS::showSeqFieldMask},
    {CFG_MAIN, 77, 0, false, &APPOPTIONS::printCropmarks},
    {CFG_MAIN, 79, 0, false, &APPOPTIONS::print2Prompt},
    {CFG_MAIN, 64, 0, false, &APPOPTIONS::printCheckOverflow},
    {CFG_MAIN, 123, 0, false, &APPOPTIONS::printToFile},
    {CFG_MAIN, 147, 0, false, &APPOPTIONS::cropMarkType},
    {CFG_MAIN, 32, 0, false, &APPOPTIONS::frameGrid},
    {CFG_MAIN, 36, 0, false, &APPOPTIONS::pgfBreaks},
    {CFG_MAIN, 60, 0, false, &APPOPTIONS::stickyTools},
    {CFG_MAIN, 59, 0, true, &APPOPTIONS::showWrap},
};
// In the order of boardColors and boardSeconds: element i of both arrays is stored under key i of
// this list in the colours section.
const int32_t kBoardColorKeys[4] = {20, 21, 22, 23};

// A leading '/' marks an absolute path. An empty path stays empty, so a folder that is not set
// does not turn into the program folder. No separator is put in, so gxProgPath has to end with
// one.
std::u16string Absolute(const std::u16string& path) {
  if (path.empty() || path[0] == u'/') return path;
  return std::u16string(gxProgPath()) + path;
}

// The user's copy of the template folder starts as the program's "dsx"
// folder.
void SeedUserTemplates(const std::u16string& templateDir) {
  namespace fs = std::filesystem;
  // Passing ec makes the file system calls report errors through it instead of throwing, so a
  // folder that cannot be read or copied does not stop the settings from loading.
  std::error_code ec;
  fs::path user = kvos::NativePath(appUserProgramFolder() + templateDir);
  fs::path dsx = kvos::NativePath(Absolute(templateDir) + u"dsx");
  // An existing user folder is left as it is, so the copy is made once and later changes by the
  // user are not overwritten. Without a "dsx" folder there is nothing to copy.
  if (fs::exists(user, ec) || !fs::is_directory(dsx, ec)) return;
  fs::create_directories(user, ec);
  fs::copy(dsx, user, fs::copy_options::recursive, ec);
}

// Can be called again: the old array is freed and the count set to 0 first, so each early return
// leaves a consistent empty list.
void LoadBackgroundDirs() {
  std::free(appBackgroundDirs);
  appBackgroundDirs = nullptr;
  appBackgroundDirCount = 0;
  int32_t n = GetInt(CFG_BACKGROUNDDIRS, 106, nullptr, 0);
  // The count comes from the settings file and sets the size of the allocation, so a value outside
  // 1 to 1000 is treated as no folders at all.
  if (n <= 0 || n > 1000) return;
  appBackgroundDirs = static_cast<APPBACKGROUNDDIR*>(std::calloc(static_cast<size_t>(n), sizeof(APPBACKGROUNDDIR)));
  if (!appBackgroundDirs) return;
  for (int32_t i = 1; i <= n; ++i) {
    APPBACKGROUNDDIR& d = appBackgroundDirs[i - 1];
    // Keys are numbered from 1 and slots from 0: the keys ending in "1" fill appBackgroundDirs[0].
    std::u16string k = NumberSuffix(i);
    GetStr(CFG_BACKGROUNDDIRS, 117, k.c_str(), u"", d.subDir, APP_PATH_CHARS);
    GetStr(CFG_BACKGROUNDDIRS, 112, k.c_str(), u"", d.name, 128);
    GetStr(CFG_BACKGROUNDDIRS, 113, k.c_str(), u"", d.cdName, 128);
    GetStr(CFG_BACKGROUNDDIRS, 114, k.c_str(), u"", d.fileMarker, APP_PATH_CHARS);
    GetStr(CFG_BACKGROUNDDIRS, 115, k.c_str(), u"", d.basePath, APP_PATH_CHARS);
    d.mountable = GetInt(CFG_BACKGROUNDDIRS, 116, k.c_str(), 1);
    // The base is taken before d.basePath is made absolute below, and gets a '/' so that the
    // subfolder can be appended. For example "Art" and "Wood" give "Art/Wood" under the program
    // folder. An empty base stays empty, and the subfolder is then resolved by itself.
    std::u16string base = d.basePath;
    if (!base.empty() && base.back() != u'/') base.push_back(u'/');
    Copy(d.basePath, APP_PATH_CHARS, Absolute(d.basePath));
    Copy(d.folder, APP_PATH_CHARS, Absolute(base + d.subDir));
  }
  // Set last, so the count never covers entries that have not been filled.
  appBackgroundDirCount = n;
}

}  // namespace

std::u16string appUserProgramFolder() {
  // The window library's per-user program folder, with a '/' after it
  // (empty when the user has no home folder).
  char16_t folder[4096] = {};
  if (!gxGetUserProgPath(folder, 4096)) return std::u16string();
  return std::u16string(folder) + u"/";
}

// With a null buffer it only measures. The result leaves out the closing zero and no size is
// passed in, so the buffer must hold at least one character more than the returned length.
int32_t appCfgName(char16_t* buffer, int32_t index, const char16_t* suffix) {
  std::u16string s = Name(index, suffix);
  if (buffer) {
    std::memcpy(buffer, s.c_str(), (s.size() + 1) * sizeof(char16_t));
  }
  return static_cast<int32_t>(s.size());
}

// The functions from here to appWriteCfgStringN open the file-local readers and writers to the
// rest of the program. Sections and keys are positions in appCfgNames; the plain forms use the
// bare key, the Ex forms append a text and the N forms a number.
int32_t appGetCfgInt(int32_t section, int32_t key, int32_t defValue) { return GetInt(section, key, nullptr, defValue); }
void appWriteCfgInt(int32_t section, int32_t key, int32_t value) { PutInt(section, key, nullptr, value); }
int32_t appGetCfgString(int32_t section, int32_t key, const char16_t* defText, char16_t* buffer, int32_t size) {
  return GetStr(section, key, nullptr, defText, buffer, size);
}
void appWriteCfgString(int32_t section, int32_t key, const char16_t* text) { PutStr(section, key, nullptr, text); }
int32_t appGetCfgIntEx(int32_t section, int32_t key, const char16_t* suffix, int32_t defValue) {
  return GetInt(section, key, suffix, defValue);
}
void appWriteCfgIntEx(int32_t section, int32_t key, const char16_t* suffix, int32_t value) {
  PutInt(section, key, suffix, value);
}
int32_t appGetCfgStringEx(int32_t section, int32_t key, const char16_t* suffix, const char16_t* defText,
                          char16_t* buffer, int32_t size) {
  return GetStr(section, key, suffix, defText, buffer, size);
}
void appWriteCfgStringEx(int32_t section, int32_t key, const char16_t* suffix, const char16_t* text) {
  PutStr(section, key, suffix, text);
}
// A negative n adds nothing to the key, so the call then reads the same key as appGetCfgInt.
int32_t appGetCfgIntN(int32_t section, int32_t key, int32_t n, int32_t defValue) {
  return GetInt(section, key, NumberSuffix(n).c_str(), defValue);
}
void appWriteCfgIntN(int32_t section, int32_t key, int32_t n, int32_t value) {
  PutInt(section, key, NumberSuffix(n).c_str(), value);
}
int32_t appGetCfgStringN(int32_t section, int32_t key, int32_t n, const char16_t* defText, char16_t* buffer,
                         int32_t size) {
  return GetStr(section, key, NumberSuffix(n).c_str(), defText, buffer, size);
}
void appWriteCfgStringN(int32_t section, int32_t key, int32_t n, const char16_t* text) {
  PutStr(section, key, NumberSuffix(n).c_str(), text);
}

// Accepts exactly twelve hex digits, eight for a and four for b: "00FF00FF0007" gives a =
// 0x00FF00FF and b = 7. On failure it returns 0 and leaves a and b untouched, so callers can put
// their defaults there beforehand.
int32_t appParseHexPair(const char16_t* text, uint32_t* a, int32_t* b) {
  if (!text) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 12; ++i) {
    char16_t c = text[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    int d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return 0;  // also the end of a text shorter than twelve
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  // A thirteenth character makes the whole text invalid; it is not cut down to twelve.
  if (text[12] != 0) return 0;
  if (a) *a = static_cast<uint32_t>(v >> 16);
  // The low 16 bits come back as 0 to 65535, so a b of -1 that was written as FFFF is read as
  // 65535.
  if (b) *b = static_cast<int32_t>(v & 0xFFFF);
  return 1;
}

int32_t appGetCfgHexPair(int32_t section, int32_t key, uint32_t* a, int32_t* b) {
  // Much longer than the twelve digits needed, so that a text which is too long still looks too
  // long to the parser and is rejected. A missing key gives an empty text, which fails as well.
  char16_t text[33];
  GetStr(section, key, nullptr, u"", text, 33);
  return appParseHexPair(text, a, b);
}

void appWriteCfgHexPair(int32_t section, int32_t key, uint32_t a, int32_t b) {
  char text[16];
  // %04X sets only a minimum width. Without the mask a negative b would print eight digits, and
  // the result would no longer be the twelve that appParseHexPair demands. For example a =
  // 0xFFFFFF and b = 1 give "00FFFFFF0001".
  std::snprintf(text, sizeof text, "%08X%04X", a, static_cast<uint32_t>(b) & 0xFFFFu);
  PutStr(section, key, nullptr, kvos::ToUtf16(text).c_str());
}

// Fits the stored number to the control, since the list may have shrunk since it was saved. With
// entryCount 5 and a stored 9, kind 4 falls back to 0 and kind 28 to its last index, 4. A kind not
// listed returns 0 and leaves the control unchanged.
int32_t appLoadDialogValue(int32_t key, GXGENDIALOGSTR* control, int32_t defValue) {
  if (!control) return 0;
  int32_t v = GetInt(CFG_DIALOGS, key, nullptr, defValue);
  switch (control->kind) {
    case 3: case 13: v = v ? 1 : 0; break;
    // Here entryCount itself is still a valid value, unlike kind 28, where the highest is
    // entryCount - 1.
    case 4: if (v > control->entryCount) v = 0; break;
    case 28: if (v > control->entryCount - 1) v = control->entryCount - 1; break;
    case 11: case 12: break;
    default: return 0;
  }
  control->value = v;
  control->flags |= GXDLG_CHANGED;
  return 1;
}

int32_t appSaveDialogValue(int32_t key, const GXGENDIALOGSTR* control) {
  if (!control) return 0;
  // The same kinds that appLoadDialogValue accepts. A kind added to one switch has to be added to
  // the other, or its value is saved and not restored, or the reverse.
  switch (control->kind) {
    case 3: case 4: case 11: case 12: case 13: case 28:
      PutInt(CFG_DIALOGS, key, nullptr, static_cast<int32_t>(control->value));
      return 1;
    default:
      return 0;
  }
}

// Picks one of two resource texts by the user's Windows locale. The registry value has the form
// "00000409", and its last four digits are the language id.
int32_t appDefaultPaperName(char16_t* buffer, int32_t size) {
  char16_t locale[128] = {0};
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Control Panel\\International", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    // One character is held back because a registry string may be stored without a closing zero;
    // the buffer starts zeroed, so the text stays terminated.
    DWORD type = 0, bytes = sizeof(locale) - sizeof(char16_t);
    if (RegQueryValueExW(key, u"Locale", nullptr, &type, reinterpret_cast<BYTE*>(locale), &bytes) != ERROR_SUCCESS ||
        type != REG_SZ)
      locale[0] = 0;
    locale[127] = 0;
    RegCloseKey(key);
  }
  bool a4 = false;
  // If the locale is missing, unreadable or too short, a4 stays false and text 1887 is used, as
  // for the four locales below: English and French for Canada, English for the United States and
  // Spanish for Mexico.
  if (kvos::U16Len(locale) > 4) {
    const char16_t* tail = locale + 4;
    a4 = !(EqualNoCase(tail, u"0409") || EqualNoCase(tail, u"1009") || EqualNoCase(tail, u"080A") ||
           EqualNoCase(tail, u"0C0C"));
  }
  return gxLoadString(gxGetAppRes(), a4 ? 1888 : 1887, buffer, size);
}

void appLoadStartupSettings(STARTUPFILESTR* r) {
  if (!r) return;
  *r = STARTUPFILESTR{};
  // Kept as a signed 32-bit number until the range check at the end. Stored in the byte at once,
  // 257 would become 1 and pass for a valid type.
  int32_t type = GetInt(CFG_STARTUPFILE, 14, nullptr, 1);
  // A missing key gives -1, which becomes 255 in the byte, the same "nothing" value that the
  // out-of-range branch below sets.
  r->fileType = static_cast<uint8_t>(GetInt(CFG_STARTUPFILE, 15, nullptr, -1));
  r->blank = static_cast<uint8_t>(GetInt(CFG_STARTUPFILE, 16, nullptr, 0));
  r->user = static_cast<uint8_t>(GetInt(CFG_STARTUPFILE, 17, nullptr, 0));
  r->stock = GetInt(CFG_STARTUPFILE, 18, nullptr, 0);
  GetStr(CFG_STARTUPFILE, 19, nullptr, u"", r->file, APP_PATH_CHARS);
  GetStr(CFG_STARTUPFILE, 145, nullptr, u"", r->defaultMF, 64);
  r->fillDlg = GetInt(CFG_STARTUPFILE, 120, nullptr, 0);
  r->coordinate = GetInt(CFG_STARTUPFILE, 142, nullptr, 0);
  // The stored type is an unsigned byte: anything above 4 (a negative
  // number too) starts the designer with an empty start-up item.
  if (type < 0 || type > 4) {
    r->type = 1;
    r->fileType = 255;
    r->file[0] = 0;
  } else {
    r->type = static_cast<uint8_t>(type);
  }
}

// Writes the same nine keys that appLoadStartupSettings reads, so a field added to one needs its
// line in the other.
void appSaveStartupSettings(const STARTUPFILESTR* r) {
  if (!r) return;
  PutInt(CFG_STARTUPFILE, 14, nullptr, r->type);
  PutInt(CFG_STARTUPFILE, 15, nullptr, r->fileType);
  PutInt(CFG_STARTUPFILE, 16, nullptr, r->blank);
  PutInt(CFG_STARTUPFILE, 17, nullptr, r->user);
  PutInt(CFG_STARTUPFILE, 18, nullptr, r->stock);
  PutStr(CFG_STARTUPFILE, 19, nullptr, r->file);
  PutStr(CFG_STARTUPFILE, 145, nullptr, r->defaultMF);
  PutInt(CFG_STARTUPFILE, 120, nullptr, r->fillDlg);
  PutInt(CFG_STARTUPFILE, 142, nullptr, r->coordinate);
}

void app::UseAsStartupDocument(const char16_t* path, int32_t saveFileType, const LAYOUTORIGINSTR* origin) {
  STARTUPFILESTR& r = appStartupFile;
  // Marks the record as set on purpose, so that a save made before the options were read still
  // writes it.
  g_setBeforeRead |= kSetStartupFile;
  // The other fields describe one particular document and are cleared so that nothing of the
  // previous one remains. The type is carried over the reset, and with neither a path nor an
  // origin it is all that is kept.
  const uint8_t type = r.type;
  r = STARTUPFILESTR{};
  r.type = type;
  if (path && path[0]) {
    // The saved file opens at the next start (as a template when it is one).
    r.fileType = 4;
    Copy(r.file, APP_PATH_CHARS, path);
    // Any nonzero file type counts as a template.
    r.user = saveFileType != 0 ? 1 : 0;
    appAddRecentFile(path, saveFileType);
  } else if (origin) {
    // An untitled document is made again the way it was made.
    r.fileType = origin->kind;
    // The two structures name the same things differently: plainStock goes to blank, forceTemplate
    // to user, paperChoice to stock, playlistStep to fillDlg and quickStart to coordinate.
    Copy(r.file, APP_PATH_CHARS, origin->path);
    r.blank = origin->plainStock;
    r.user = origin->forceTemplate;
    r.stock = origin->paperChoice;
    Copy(r.defaultMF, 64, origin->category);
    r.fillDlg = origin->playlistStep;
    r.coordinate = origin->quickStart;
  }
}

// Moves the name to the front, adding it if it is new; names that differ only in ASCII case count
// as the same file. The name must not point into the list itself, because entries are shifted
// before it is copied. Only memory changes here; appSaveRecentFiles writes the list out.
void appAddRecentFile(const char16_t* name, int32_t type) {
  if (!name || !name[0]) return;
  APPRECENTLIST& l = appRecentFiles;
  int32_t at = -1;
  for (int32_t i = 0; i < l.count; ++i)
    if (EqualNoCase(l.files[i].name, name)) at = i;
  if (at < 0) {
    // With 3 entries, all 3 move down one place and the count becomes 4. In a full list only
    // APP_RECENT_MAX - 1 entries move, so the oldest is overwritten and the count stays at the
    // maximum.
    int32_t moved = l.count < APP_RECENT_MAX - 1 ? l.count : APP_RECENT_MAX - 1;
    // Runs from the end towards the front, so that each entry is copied before it is overwritten.
    for (int32_t i = moved; i > 0; --i) l.files[i] = l.files[i - 1];
    l.count = static_cast<uint16_t>(moved + 1);
  } else {
    // Only the entries ahead of the match move. A file found at index 2 pushes 0 and 1 to 1 and 2,
    // which closes its old place, and the count does not change.
    for (int32_t i = at; i > 0; --i) l.files[i] = l.files[i - 1];
  }
  l.files[0].type = type;
  Copy(l.files[0].name, APP_PATH_CHARS, name);
  gxAddToDocList(name);
}

void appRemoveRecentFile(int32_t index) {
  APPRECENTLIST& l = appRecentFiles;
  if (index < 0 || index >= l.count) return;
  for (int32_t i = index; i + 1 < l.count; ++i) l.files[i] = l.files[i + 1];
  l.count--;
  // After the shift the last entry would still be there twice, so the freed slot is cleared. An
  // index outside the list has already returned without any change.
  l.files[l.count] = APPRECENTFILE{};
  // The start page lists the recent projects.
  appRefreshStartPage();
}

void appSaveRecentFiles() {
  APPRECENTLIST& l = appRecentFiles;
  // The count limits what the next load reads, so numbered keys left over from a longer list do no
  // harm. The keys run from 1, as in "File1" and "Type1".
  PutInt(CFG_FILEHISTORY, 37, nullptr, l.count);
  for (int32_t n = 1; n <= l.count; ++n) {
    PutStr(CFG_FILEHISTORY, 38, NumberSuffix(n).c_str(), l.files[n - 1].name);
    PutInt(CFG_FILEHISTORY, 39, NumberSuffix(n).c_str(), l.files[n - 1].type);
  }
}

// Reads every program-wide setting (the store is already open with the
// record's application key).
void appApplyPrintFlags() {
  // Translates the options into the two program-wide print flag words. app::SaveSettings makes the
  // opposite translation, so a flag added here needs its line there too, or a change made in the
  // Print dialog is not saved.
  const APPOPTIONS& o = appOptions;
  uint16_t flags = 0;
  uint32_t flags2 = 0;
  if (o.printBackground) flags |= PRN_FLAG_BACKGROUND;
  if (o.printCropmarks) flags |= PRN_FLAG_LABEL_MARKS;
  if (o.print2Reverse) flags |= PRN_FLAG_2_REVERSE;
  if (o.print2Prompt) flags |= PRN_FLAG_2_PROMPT;
  if (o.print2Last) flags |= PRN_FLAG_2_LAST;
  if (o.print2Inside) flags |= PRN_FLAG_2_INSIDE;
  if (o.print2Outside) flags |= PRN_FLAG_2_OUTSIDE;
  if (o.clipPrint) flags2 |= PRN_FLAG2_CLIP;
  // The flag has the opposite sense to the option: it is set when showClipToDesign is off.
  if (!o.showClipToDesign) flags2 |= PRN_FLAG2_HIDE_CLIP;
  if (o.printToFile) flags2 |= PRN_FLAG2_TO_FILE;
  if (o.printCheckOverflow) flags2 |= PRN_FLAG2_CHECK_OVERFLOW;
  if (o.cropMarkType) flags2 |= PRN_FLAG2_CROP_MARKS;
  prnSetProgramPrintFlags(flags, flags2);
}

// The order matters. The folders are worked out before the parts that are given them, the boolean
// options are read before the print flags, design settings and display word made from them, and
// g_optionsLoaded is set last.
void appLoadSettings() {
  char path[GX_MAX_PATH * 3];
  // The store is opened only when no settings file path is available yet, so one opened earlier
  // stays in use.
  if (!gxCfgFilePath(path, sizeof path)) gxCfgOpen(appSettingsKey);
  // The control strips start switched on.
  mnSwitchCtrlStrip(1);
  APPOPTIONS& o = appOptions;
  // Drops whatever appOptions held before. A value set earlier in this run comes back only if it
  // was saved before this call.
  o = APPOPTIONS{};
  // These keys are named by resource id rather than through appCfgNames, so they bypass GetInt and
  // call the library directly.
  o.warnPref = gxGetCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kWarnPref), 1);
  o.warnPrefAnswer = gxGetCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kWarnPrefAnswer), 0);
  o.buttonBarText = gxGetCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kButtonBarText), 1);

  int32_t count = GetInt(CFG_FILEHISTORY, 37, nullptr, 0);
  // The count drives the loop that fills the fixed array further down, so an impossible one is
  // taken as an empty list.
  if (count > APP_RECENT_MAX || count < 0) count = 0;

  // The default ends in '/' because file and folder names are appended to this path directly, as
  // SeedUserTemplates does with "dsx".
  GetStr(CFG_TEMPLATES, 24, nullptr, u"TEMPLATE/", o.templateDir, APP_PATH_CHARS);
  GetStr(CFG_TEMPLATES, 65, nullptr, u"Graphics/", o.pictureDir, APP_PATH_CHARS);
  GetStr(CFG_MAIN, 93, nullptr, u"", o.rootPaperType, 64);
  // The locale decides only while no paper type is stored. app::SaveSettings writes the name out,
  // and later starts use that one even if the locale changes.
  if (!o.rootPaperType[0]) appDefaultPaperName(o.rootPaperType, 64);
  GetStr(CFG_TEMPLATES, 89, nullptr, u"Backgrnd", o.backgroundDir, APP_PATH_CHARS);
  GetStr(CFG_DEFAULTMF, 121, nullptr, u"", o.defaultMFBackground, APP_PATH_CHARS);
  GetStr(CFG_DEFAULTMF, 150, nullptr, u"", o.defaultMFBlendBackground, APP_PATH_CHARS);
  // The user template folder is always the projects folder.
  appGetProjectsFolder(o.userTemplateDir, APP_PATH_CHARS);
  // Has to come before the catalogues are defined below, since the folder it fills is also the one
  // they are given for their index files.
  SeedUserTemplates(o.templateDir);
  char16_t part[64];
  gxLoadString(gxGetAppRes(), 1942, part, 64);
  // The clip-art and background folders below are built on onlineDir, so this one must be complete
  // first.
  Copy(o.onlineDir, APP_PATH_CHARS, std::u16string(o.userTemplateDir) + part);
  gxLoadString(gxGetAppRes(), 1943, part, 64);
  Copy(o.onlineClipartDir, APP_PATH_CHARS, std::u16string(o.onlineDir) + part);
  gxLoadString(gxGetAppRes(), 1944, part, 64);
  Copy(o.onlineBackgroundDir, APP_PATH_CHARS, std::u16string(o.onlineDir) + part);
  // Folders given relative are taken in the program folder; the clip-art
  // folder is written back absolute.
  for (char16_t* dir : {o.backgroundDir, o.pictureDir, o.defaultMFBackground}) Copy(dir, APP_PATH_CHARS, Absolute(dir));
  char16_t clipart[APP_PATH_CHARS];
  GetStr(CFG_USERDIRECTORIES, 99, nullptr, u"", clipart, APP_PATH_CHARS);
  if (clipart[0] && clipart[0] != u'/') PutStr(CFG_USERDIRECTORIES, 99, nullptr, Absolute(clipart).c_str());
  LoadBackgroundDirs();
  // The background and clip-art folders of the adaptive designs.
  mfSetArtFolders(o.backgroundDir, appUserProgramFolder().c_str(), o.onlineBackgroundDir,
                  Absolute(u"clipart").c_str());
  mfSetOnlineClipartFolder(o.onlineClipartDir);
  // The catalogues: stock files and adaptive designs in the program's
  // template folder, user and online templates in the projects folder, the
  // index files in the user's copy of the template folder.
  {
    const std::u16string programTemplates = Absolute(o.templateDir);
    const std::u16string indexFolder = appUserProgramFolder() + o.templateDir;
    catSetFolders(programTemplates.c_str(), o.userTemplateDir, o.onlineDir, indexFolder.c_str());
    catDefineAll();
  }

  appRecentFiles = APPRECENTLIST{};
  for (int32_t n = 1; n <= count; ++n) {
    APPRECENTFILE& f = appRecentFiles.files[n - 1];
    GetStr(CFG_FILEHISTORY, 38, NumberSuffix(n).c_str(), u"", f.name, APP_PATH_CHARS);
    f.type = GetInt(CFG_FILEHISTORY, 39, NumberSuffix(n).c_str(), 0);
  }
  // The count was checked before the loop and is set only now, after the entries are filled.
  appRecentFiles.count = static_cast<uint16_t>(count);

  for (const BoolOption& b : kBoolOptions) {
    // The default is turned into the key's own sense before reading and the result is turned back
    // on the next line. For coordinate (def 1, inverted) a missing key reads 0 and gives 1, while
    // a stored 5 is reduced to 1 and gives 0.
    int32_t v = Bool(GetInt(b.section, b.key, nullptr, b.inverted ? !b.def : b.def));
    o.*b.field = b.inverted ? !v : v;
  }
  appApplyPrintFlags();
  // One option serves both rulers: either key switches it on, and saving writes the same value to
  // both.
  o.rulers = Bool(GetInt(CFG_MAIN, 33, nullptr, 0)) | Bool(GetInt(CFG_MAIN, 34, nullptr, 0));
  o.bkPicDefault = GetInt(CFG_MAIN, 134, nullptr, 4);
  // The designs read the safe-margins switch and the plain background's
  // placement from their own settings record.
  mfSettings()->safeMargins = o.unprintableRegion;
  mfSettings()->backgroundPlacement = o.bkPicDefault;
  o.display = GetInt(CFG_MAIN, 35, nullptr, 2);
  o.viewMode = GetInt(CFG_VIEW, 30, nullptr, 2);
  o.lastUsedColor = GetInt(CFG_MAIN, 146, nullptr, 7);
  // ExclusPanel has no fixed default: without the key the panel is
  // exclusive only on a screen lower than 640 pixels.
  int32_t excl = GetInt(CFG_MAIN, 135, nullptr, INT32_MIN);
  o.exclusPanel = excl == INT32_MIN ? 0 : Bool(excl);
  GetStr(CFG_DEFAULTMF, 122, nullptr, u"", o.defaultMFLayout, 64);
  GetStr(CFG_DEFAULTMF, 49, nullptr, u"", o.defaultMFFont, 64);
  GetStr(CFG_MAIN, 118, nullptr, u"", o.tempWizMotiflex, 128);

  o.findCase = gxGetCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kFindCase), 1);

  for (int i = 0; i < 4; ++i) {
    // White is put in first because appGetCfgHexPair leaves its outputs alone when the key is
    // missing or malformed.
    o.boardColors[i] = 0xFFFFFF;
    appGetCfgHexPair(CFG_COLORS, kBoardColorKeys[i], &o.boardColors[i], &o.boardSeconds[i]);
  }
  o.pageRefColor = 0xFFFFFF;
  o.pageRefSecond = 0;
  appGetCfgHexPair(CFG_COLORS, 68, &o.pageRefColor, &o.pageRefSecond);

  // The display word the board draws with and the view commands toggle.
  uint32_t display = stkBoardDisplayFlags &
                     ~(BOARD_CLIP_TO_LABEL | BOARD_BLEND_BACKGROUND | BOARD_PREVIEW_MODE | BOARD_PREVIEW_BORDERS);
  // These four bits were masked out above, so an option that is off really clears its bit, while
  // the other bits of the display word keep their state.
  if (o.viewClipped) display |= BOARD_CLIP_TO_LABEL;
  if (o.blendBackground) display |= BOARD_BLEND_BACKGROUND;
  if (o.previewMode) display |= BOARD_PREVIEW_MODE;
  if (o.printPreviewBorders) display |= BOARD_PREVIEW_BORDERS;
  stkBoardDisplayFlags = display;

  o.defaultDesignType = GetInt(CFG_MAIN, 56, nullptr, 1);
  o.lastDesignType = GetInt(CFG_MAIN, 57, nullptr, 1);
  o.showBackground = GetInt(CFG_MAIN, 58, nullptr, 1);
  o.showBitmapBackground = GetInt(CFG_MAIN, 66, nullptr, 1);
  // NoSelection is honoured for one run only.
  o.noSelection = Bool(GetInt(CFG_MAIN, 69, nullptr, 0));
  // Cleared in the store at once rather than at the next save, so the following start is normal
  // even if this run ends without saving.
  if (o.noSelection) PutInt(CFG_MAIN, 69, nullptr, 0);
  // The next new document window starts without a selection.
  winSetNoSelectionOnce(o.noSelection);
  // New documents made from a stock take the remembered design choices.
  winSetDesignDefaultsSource(appRememberedDesignChoices);

  appLoadStartupSettings(&appStartupFile);
  // Only now does appOptions reflect the file. Set any earlier, a save during loading would write
  // half-read options over the user's settings.
  g_optionsLoaded = true;
}

void app::SetOnlineConnect(int32_t on) {
  // Changes memory and sets the mark, but writes nothing; a save has to follow for the choice to
  // last.
  appOptions.korvalineConnect = on ? 1 : 0;
  g_setBeforeRead |= kSetOnlineConnect;
}

void appTakeLastDesignChoices() {
  // The layout and font the user chose last in this run become the
  // remembered ones (kept when nothing was chosen).
  auto take = [](char16_t* out, const char16_t* last) {
    // Nothing chosen in this run means the remembered name stays, instead of being replaced by an
    // empty one.
    if (!last || !last[0]) return;
    int32_t n = 0;
    // Stops at 63 characters to leave room for the closing zero; the layout and font names are
    // also read from the settings with a size of 64.
    for (; n < 63 && last[n]; ++n) out[n] = last[n];
    out[n] = 0;
  };
  take(appOptions.defaultMFLayout, mfLastLayoutName());
  take(appOptions.defaultMFFont, mfLastFontName());
}

int32_t appRememberedDesignChoices(WINDESIGNDEFAULTS* out) {
  if (!out) return 0;
  // Brings in choices made earlier in this run, so a new document follows the latest layout and
  // font and not only what was stored at start.
  appTakeLastDesignChoices();
  const APPOPTIONS& o = appOptions;
  *out = WINDESIGNDEFAULTS{o.defaultMFBackground, o.defaultMFBlendBackground, o.defaultMFLayout, o.defaultMFFont};
  // A blend background alone does not count as a remembered choice; a background, a layout or a
  // font does.
  return o.defaultMFBackground[0] || o.defaultMFLayout[0] || o.defaultMFFont[0] ? 1 : 0;
}

void app::RememberPropertyPanel(int32_t shown) {
  appOptions.startupVariationBar = shown ? 1 : 0;
  // Must come before the save, because WriteSetBeforeRead writes only what is marked.
  g_setBeforeRead |= kSetPropertyPanel;
  appSaveSettings(0, 1);
}

namespace {

// A save before the options were read: what this run set on purpose, and
// nothing else.
void WriteSetBeforeRead() {
  const APPOPTIONS& o = appOptions;
  // The section and key repeat the rows for these options in kBoolOptions and must stay equal to
  // them. Neither row is inverted, so the values are written as they are.
  if (g_setBeforeRead & kSetPropertyPanel) PutInt(CFG_VIEW, 74, nullptr, Bool(o.startupVariationBar));
  if (g_setBeforeRead & kSetOnlineConnect) PutInt(CFG_MAIN, 140, nullptr, Bool(o.korvalineConnect));
  if (g_setBeforeRead & kSetStartupFile) appSaveStartupSettings(&appStartupFile);
}

void NotifyStartPage() {
  // The online-connect setting may have changed: the page hears it and
  // its links are filled again.
  appCallStartPageScript(appStartPage(), "korvalineconnect_changed");
  appRefreshStartPage();
}

}  // namespace

// Works in two steps: first the switches that live elsewhere are copied into appOptions, then the
// options are written. Until the options have been read, only the marked ones go out, because the
// rest of appOptions is not the user's.
void app::SaveSettings(int32_t /*recreateBrushes*/, int32_t notifyStartPage) {
  if (!g_optionsLoaded) {
    WriteSetBeforeRead();
    winApplyPanelStyle();
    if (notifyStartPage) NotifyStartPage();
    return;
  }
  // The display switches the view commands toggle live in the display
  // word (and the serial-field mask in its setting): the options take
  // their current state, so saving does not put back the start-up values.
  appOptions.viewClipped = Bool(stkBoardDisplayFlags & BOARD_CLIP_TO_LABEL);
  appOptions.blendBackground = Bool(stkBoardDisplayFlags & BOARD_BLEND_BACKGROUND);
  appOptions.previewMode = Bool(stkBoardDisplayFlags & BOARD_PREVIEW_MODE);
  appOptions.printPreviewBorders = Bool(stkBoardDisplayFlags & BOARD_PREVIEW_BORDERS);
  // This switch changes directly in the store, so it is read back first; the option's own value
  // serves only when the key is missing.
  appOptions.showSeqFieldMask = Bool(GetInt(CFG_MAIN, 153, nullptr, appOptions.showSeqFieldMask));
  appOptions.unprintableRegion = Bool(mfSettings()->safeMargins);
  // The print choices the Print dialog and its options keep live in the
  // program-wide print flags: the options take them likewise.
  {
    uint16_t flags = 0;
    uint32_t flags2 = 0;
    prnProgramPrintFlags(&flags, &flags2);
    APPOPTIONS& p = appOptions;
    // The reverse of the translation in appApplyPrintFlags. Each line has to test the same bit
    // that is set there for the option.
    p.printBackground = Bool(flags & PRN_FLAG_BACKGROUND);
    p.printCropmarks = Bool(flags & PRN_FLAG_LABEL_MARKS);
    p.print2Reverse = Bool(flags & PRN_FLAG_2_REVERSE);
    p.print2Prompt = Bool(flags & PRN_FLAG_2_PROMPT);
    p.print2Last = Bool(flags & PRN_FLAG_2_LAST);
    p.print2Inside = Bool(flags & PRN_FLAG_2_INSIDE);
    p.print2Outside = Bool(flags & PRN_FLAG_2_OUTSIDE);
    p.clipPrint = Bool(flags2 & PRN_FLAG2_CLIP);
    p.printToFile = Bool(flags2 & PRN_FLAG2_TO_FILE);
    p.printCheckOverflow = Bool(flags2 & PRN_FLAG2_CHECK_OVERFLOW);
    p.cropMarkType = Bool(flags2 & PRN_FLAG2_CROP_MARKS);
  }
  const APPOPTIONS& o = appOptions;
  PutStr(CFG_MAIN, 93, nullptr, o.rootPaperType);
  PutStr(CFG_TEMPLATES, 24, nullptr, o.templateDir);
  PutStr(CFG_MAIN, 118, nullptr, o.tempWizMotiflex);
  PutInt(CFG_MAIN, 134, nullptr, o.bkPicDefault);
  PutInt(CFG_MAIN, 135, nullptr, Bool(o.exclusPanel));
  PutInt(CFG_MAIN, 71, nullptr, 100);
  for (int i = 0; i < 4; ++i) appWriteCfgHexPair(CFG_COLORS, kBoardColorKeys[i], o.boardColors[i], o.boardSeconds[i]);
  appWriteCfgHexPair(CFG_COLORS, 68, o.pageRefColor, o.pageRefSecond);
  PutInt(CFG_MAIN, 33, nullptr, Bool(o.rulers));
  PutInt(CFG_MAIN, 34, nullptr, Bool(o.rulers));
  PutInt(CFG_MAIN, 35, nullptr, o.display);
  // Stores only 1 or 2; any other mode is saved as 2, which is also the default on load.
  PutInt(CFG_VIEW, 30, nullptr, o.viewMode == 1 ? 1 : 2);
  PutInt(CFG_MAIN, 56, nullptr, o.defaultDesignType);
  PutInt(CFG_MAIN, 57, nullptr, o.lastDesignType);
  PutInt(CFG_MAIN, 58, nullptr, o.showBackground);
  PutInt(CFG_MAIN, 66, nullptr, o.showBitmapBackground);
  // Written as 0 whatever this run used, so a request for no selection does not carry over to the
  // next start.
  PutInt(CFG_MAIN, 69, nullptr, 0);
  for (const BoolOption& b : kBoolOptions) {
    // Mirrors the loop in appLoadSettings: an inverted option that is on is stored as 0, and a
    // normal one as 1.
    int32_t v = Bool(o.*b.field);
    PutInt(b.section, b.key, nullptr, b.inverted ? !v : v);
  }
  // The open document windows' left panels take the panel style saved.
  winApplyPanelStyle();
  appSaveStartupSettings(&appStartupFile);
  PutInt(CFG_MAIN, 91, nullptr, 0);
  gxWriteCfgInt(appSettingsKey, GXMAKEINTRESOURCE(kButtonBarText), Bool(o.buttonBarText));
  // Has to run before the layout and font are written below, so that the user's last choices in
  // this run are the ones stored.
  appTakeLastDesignChoices();
  PutStr(CFG_DEFAULTMF, 121, nullptr, o.defaultMFBackground);
  PutStr(CFG_DEFAULTMF, 150, nullptr, o.defaultMFBlendBackground);
  PutStr(CFG_DEFAULTMF, 122, nullptr, o.defaultMFLayout);
  PutStr(CFG_DEFAULTMF, 49, nullptr, o.defaultMFFont);
  PutInt(CFG_MAIN, 146, nullptr, o.lastUsedColor);
  // Comes last, so the start page is told once the new settings are already in the store.
  if (notifyStartPage) NotifyStartPage();
}

// Recent files, then every option.
void appSaveState() {
  // A separate step, because app::SaveSettings does not write the recent files.
  appSaveRecentFiles();
  appSaveSettings(0, 0);
}
