// Command-line items of a normal start, of a second start handed over by
// the running designer's channel and of a printing start; the XML control
// file written by the automation control.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appcfg.h"
#include "appentry.h"
#include "appframe.h"
#include "data/merge.h"
#include "data/odbc.h"
#include "data/plfile.h"
#include "doc/document.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxstatus.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/output.h"
#include "printing/printing.h"
#include "printing/printmanager.h"
#include "edit/plload.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/winerror.h"

namespace {

const size_t kItemChars = 261;
// What a control-file item without a name is told (the message naming a
// file would read with a gap where the name goes).
const char16_t kNoControlFile[] = u"-@: names no control file";

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool StartsNoCase(const char16_t* text, const char16_t* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (!*text || Lower(*text) != Lower(*prefix)) return false;
  return true;
}

// The switch letter of "-x:..." (lower case), or 0 for an item that is not
// a switch.
char16_t SwitchOf(const char16_t* item) {
  if (!item || item[0] != u'-' || !item[1] || item[2] != u':') return 0;
  return Lower(item[1]);
}

bool EqualNoCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (Lower(*a) != Lower(*b)) return false;
  return *a == *b;
}

bool IsPrintServer(const char16_t* item) { return item && StartsNoCase(item, u"-kvprnsvr:"); }

// Why an item is refused for its length (longer than the name buffers),
// in the words of the opening code's message 2096, which is shown as well;
// empty for an item that fits.
std::string TooLongItem(const std::u16string& item) {
  if (item.size() < kItemChars) return std::string();
  char16_t text[128] = {0};
  gxLoadString(gxGetAppRes(), 2096, text, 128);
  winErrorBox(mnhWndFrame, 2096);
  return kvos::ToUtf8(item.substr(0, 40)) + "...: " + kvos::ToUtf8(text) + ": the item is " +
         std::to_string(item.size()) + " characters long, more than " + std::to_string(kItemChars - 1);
}

std::u16string Fit(const char16_t* text) {
  std::u16string s = text ? text : u"";
  if (s.size() >= kItemChars) s.resize(kItemChars - 1);
  return s;
}

// A number of an element's text: optional blanks and sign, then decimal
// digits; anything after them is ignored and text without digits reads as
// 0. Fails when the number lies outside lo..hi (a huge number included).
bool ReadNumber(const char16_t* text, int64_t lo, int64_t hi, int32_t* value, const char16_t** end = nullptr) {
  const char16_t* p = text ? text : u"";
  while (*p == u' ' || *p == u'\t' || *p == u'\n' || *p == u'\r') ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  int64_t n = 0;
  bool huge = false;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    n = n * 10 + (*p - u'0');
    if (n > (int64_t(1) << 40)) huge = true, n = int64_t(1) << 40;
  }
  if (end) *end = p;
  if (negative) n = -n;
  if (huge || n < lo || n > hi) return false;
  *value = static_cast<int32_t>(n);
  return true;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Whether an element's text is a whole decimal number: optional blanks,
// an optional sign, decimal digits, optional blanks, and nothing else
// ("5e1", "12abc", "1.5", "0x10" and an empty text are not).
bool IsWholeNumber(const char16_t* text) {
  const char16_t* p = text ? text : u"";
  while (IsBlank(*p)) ++p;
  if (*p == u'+' || *p == u'-') ++p;
  if (*p < u'0' || *p > u'9') return false;
  while (*p >= u'0' && *p <= u'9') ++p;
  while (IsBlank(*p)) ++p;
  return *p == 0;
}

bool IsBlankText(const char16_t* text) {
  for (const char16_t* p = text ? text : u""; *p; ++p)
    if (!IsBlank(*p)) return false;
  return true;
}

void CopyTo(char16_t* out, size_t size, const std::u16string& s) {
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(out, s.data(), n * sizeof(char16_t));
  out[n] = 0;
}

bool FileExists(const std::u16string& path) {
  struct stat st;
  return !path.empty() && ::stat(kvos::NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The element at a backslash-separated path below the root, or null.
TiXmlElement* Find(CONTROLFILESTR* cf, const char16_t* path) {
  if (!cf || !path || kvos::U16Len(path) > 509) return nullptr;
  std::u16string p = path;
  TiXmlNode* node = cf->root.Node();
  size_t start = 0;
  for (;;) {
    size_t end = p.find(u'\\', start);
    std::u16string name = p.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    TiXmlElement* e = bcXML::Find(node, name.c_str());
    if (!e) return nullptr;
    node = reinterpret_cast<TiXmlNode*>(e);
    if (end == std::u16string::npos) return e;
    start = end + 1;
  }
}

void ControlFileMessage(const char16_t* file) {
  std::u16string text = kNoControlFile;
  if (file && file[0]) {
    char16_t format[256];
    gxLoadString(gxGetAppRes(), 64101, format, 256);
    text = format;
    size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, file);
  }
  // A run without a window (or one whose box nobody reads) says it on
  // standard error as well: a mistyped control-file name is not passed over
  // in silence.
  std::fprintf(stderr, "kvl: %s\n", kvos::ToUtf8(text).c_str());
  gxMessageBoxHelp(mnhWndFrame, text.c_str(), GXMAKEINTRESOURCE(1481), MB_OK, 0);
}

void RangeMessage(const char16_t* file, const char16_t* path) {
  char16_t format[256];
  gxLoadString(gxGetAppRes(), 64102, format, 256);
  std::u16string text = format;
  size_t at = text.find(u"%s");
  if (at != std::u16string::npos) {
    text.replace(at, 2, file);
    at = text.find(u"%s", at + kvos::U16Len(file));
    if (at != std::u16string::npos) text.replace(at, 2, path);
  }
  kvos::Trace("frame: control file value out of range: " + kvos::ToUtf8(path));
  gxMessageBoxHelp(mnhWndFrame, text.c_str(), GXMAKEINTRESOURCE(1481), MB_OK, 0);
}

// A file name the control file gives for output (print to file, the
// exported picture). The name is taken only when it is a local absolute
// path of at most 260 characters without control characters, and names no
// existing thing but a regular file (not a link, FIFO, device or folder):
// the output is written there. 1 with `out` filled; 0 when the element is
// missing or empty; -1 with a message naming the element when refused.
int32_t OutputFileName(CONTROLFILESTR* cf, const char16_t* path, char16_t* out) {
  std::vector<char16_t> text(4096, u'\0');
  if (!appControlFileGetText(cf, path, text.data(), static_cast<int32_t>(text.size())) || !text[0]) return 0;
  const std::u16string name = text.data();
  bool ok = name.size() < kItemChars && name[0] == u'/' && name.find(u"://") == std::u16string::npos;
  for (char16_t c : name) ok = ok && c >= 32 && c != 127;
  std::string why = "not a local absolute path of at most 260 characters";
  struct stat st;
  if (ok && ::lstat(kvos::NativePath(name).c_str(), &st) == 0) {
    ok = S_ISREG(st.st_mode);
    if (!ok) why = "names something that is not a regular file";
  } else if (ok) {
    // The file is made in its folder: a folder that is missing (or is no
    // folder) is said as such, not later as a printer that cannot open.
    const std::u16string folder = name.substr(0, std::max<size_t>(1, name.rfind(u'/')));
    ok = ::stat(kvos::NativePath(folder).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    if (!ok) why = "the folder " + kvos::ToUtf8(folder) + " does not exist";
  }
  if (!ok) {
    // A run without a window says why on standard error as well.
    std::fprintf(stderr, "print: %s: %s: %s\n", kvos::ToUtf8(cf->fileName).c_str(), kvos::ToUtf8(path).c_str(),
                 why.c_str());
    RangeMessage(cf->fileName, path);
    return -1;
  }
  CopyTo(out, kItemChars, name);
  return 1;
}

}  // namespace

namespace {
// Why a -@: item's control file cannot be used, or empty when it can (or
// the item is no -@: item, or nothing exists under its name: a missing
// control file is treated as absent). The file is there but is no file
// that can be read (a folder, a device or pipe, a file or folder without
// permission), or it reads but is no control file (not XML, or without the
// "Korvaline-Control" root element). Such an item cannot be ignored as if
// it were not given, since what it asked for would silently not happen.
std::string UnusableControlFile(const char16_t* item, CONTROLFILESTR** loaded = nullptr) {
  if (loaded) *loaded = nullptr;
  if (!item || SwitchOf(item) != u'@') return std::string();
  const std::u16string name = item + 3;
  if (name.empty() || name.find(u"://") != std::u16string::npos) return std::string();
  // A name longer than the name buffers would be cut to some other file.
  if (name.size() >= kItemChars)
    return kvos::ToUtf8(name.substr(0, 40)) + "...: the control file's name is longer than " +
           std::to_string(kItemChars - 1) + " characters";
  const std::string path = kvos::NativePath(name);
  struct stat st;
  std::string why;
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::string();
    why = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    why = "it is a folder";
  } else if (!S_ISREG(st.st_mode)) {
    why = "it is not a regular file";  // never opened: a pipe would wait
  } else {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) why = std::strerror(errno);
    else ::close(fd);
  }
  if (why.empty()) {
    CONTROLFILESTR* cf = new CONTROLFILESTR();
    CopyTo(cf->fileName, kItemChars, name);
    if (!cf->xml.Read(cf->fileName))
      why = "it is not well-formed XML in an encoding the program reads";
    else if (!cf->xml.FindElement(u"Korvaline-Control", cf->root))
      why = "it has no Korvaline-Control root element";
    if (why.empty() && loaded) *loaded = cf;
    else delete cf;
  }
  if (why.empty()) return std::string();
  return kvos::ToUtf8(name) + ": the control file cannot be read: " + why;
}

// Loads the control file; `quiet` leaves the message about a bad file to
// the later reading that uses it.
CONTROLFILESTR* OpenControlFile(const char16_t* item, bool quiet) {
  if (SwitchOf(item) != u'@') return nullptr;
  const std::u16string name = item + 3;
  CONTROLFILESTR* cf = nullptr;
  // The control file is a local file: an address is never fetched.
  const bool local = !name.empty() && name.find(u"://") == std::u16string::npos;
  if (local && UnusableControlFile(item, &cf).empty() && cf) return cf;
  if (!quiet) ControlFileMessage(Fit(name.c_str()).c_str());
  return nullptr;
}
}  // namespace

CONTROLFILESTR* appOpenControlFile(const char16_t* item) { return OpenControlFile(item, false); }

void appCloseControlFile(CONTROLFILESTR* cf, int32_t deleteAllowed) {
  if (!cf) return;
  // Only the control file itself is ever deleted, never a path it names.
  if (deleteAllowed && cf->root.Find(u"TempFile")) ::unlink(kvos::NativePath(cf->fileName).c_str());
  delete cf;
}

int32_t appControlFileHas(CONTROLFILESTR* cf, const char16_t* path) { return Find(cf, path) ? 1 : 0; }

int32_t appControlFileGetNumber(CONTROLFILESTR* cf, const char16_t* path, int32_t lo, int32_t hi, int32_t* value) {
  char16_t text[261];
  if (!value || !appControlFileGetText(cf, path, text, 261)) return 0;
  if (IsWholeNumber(text) && ReadNumber(text, lo, hi, value)) return 1;
  RangeMessage(cf->fileName, path);
  return 0;
}

int32_t appParseFrameSize(const char16_t* text, int32_t* width, int32_t* height) {
  if (!text || !width || !height) return 0;
  // "%d,%d": two numbers are needed for the frame to move at all.
  std::string t = kvos::ToUtf8(text);
  size_t comma = t.find(',');
  auto isNumber = [](const std::string& part) {
    size_t i = part.find_first_not_of(' ');
    if (i != std::string::npos && (part[i] == '+' || part[i] == '-')) ++i;
    return i < part.size() && part[i] >= '0' && part[i] <= '9';
  };
  if (comma == std::string::npos || !isNumber(t.substr(0, comma)) || !isNumber(t.substr(comma + 1))) return 0;
  std::u16string first = kvos::ToUtf16(t.substr(0, comma)), second = kvos::ToUtf16(t.substr(comma + 1));
  // A part that only begins with a number ("800px", "6e2") is refused as
  // one out of range is, never taken for the number it begins with.
  if (!IsWholeNumber(first.c_str()) || !IsWholeNumber(second.c_str())) return -1;
  int32_t a = 0, b = 0;
  if (!ReadNumber(first.c_str(), 1, APP_MAX_FRAME_SIZE, &a) || !ReadNumber(second.c_str(), 1, APP_MAX_FRAME_SIZE, &b))
    return -1;
  *width = a;
  *height = b;
  return 1;
}

int32_t appControlFileGetText(CONTROLFILESTR* cf, const char16_t* path, char16_t* buffer, int32_t size) {
  TiXmlElement* e = Find(cf, path);
  if (!e || !buffer || size <= 0) return 0;
  buffer[0] = 0;
  bcXML::GetText(reinterpret_cast<TiXmlNode*>(e), buffer, size);
  return 1;
}

void appInitPrintRequest(PRINTREQSTR* r) {
  *r = PRINTREQSTR{};
  r->showPrintDialog = 1;
  r->copies = 1;
}

int32_t appControlFilePrintOptions(CONTROLFILESTR* cf, PRINTREQSTR* r) {
  if (!cf || !r) return 0;
  int32_t usable = 1;
  char16_t text[261] = {0};
  // A number element: true with the number when it is there, is a whole
  // decimal number and lies within lo..hi. Any other text ("5e1",
  // "12abc", none) or a number outside them is refused: the range message
  // names it, and so does standard error for a run without a window, and
  // the print does not happen, since a number read from part of the text,
  // or a default in its place, would be a print nobody asked for.
  const auto number = [&](const char16_t* path, int32_t lo, int32_t hi, int32_t* value) {
    char16_t given[261] = {0};
    if (!appControlFileGetText(cf, path, given, 261)) return false;
    const bool whole = IsWholeNumber(given);
    if (whole && ReadNumber(given, lo, hi, value)) return true;
    const std::string range = !whole ? "is not a whole decimal number"
                              : lo == INT32_MIN && hi == INT32_MAX
                                  ? "is not a number within 32 bits"
                                  : "is not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    std::fprintf(stderr, "print: %s: %s: \"%s\" %s\n", kvos::ToUtf8(cf->fileName).c_str(), kvos::ToUtf8(path).c_str(),
                 kvos::ToUtf8(given).c_str(), range.c_str());
    RangeMessage(cf->fileName, path);
    usable = 0;
    return false;
  };
  // The files the control file names are held in buffers of 260
  // characters: a longer name would be cut to another file's (printing
  // some other document, or merging another source), so it is refused.
  for (const char16_t* path : {u"Filename", u"PlaylistFile", u"Print\\Merge\\File"}) {
    std::vector<char16_t> name(4096, u'\0');
    if (!appControlFileGetText(cf, path, name.data(), static_cast<int32_t>(name.size()))) continue;
    const size_t length = std::u16string(name.data()).size();
    if (length < kItemChars) continue;
    const std::string count = length + 1 >= name.size() ? "over " + std::to_string(length) : std::to_string(length);
    std::fprintf(stderr, "print: %s: %s: the name is %s characters long, more than %d\n",
                 kvos::ToUtf8(cf->fileName).c_str(), kvos::ToUtf8(path).c_str(), count.c_str(), int(kItemChars - 1));
    RangeMessage(cf->fileName, path);
    usable = 0;
  }
  bool hide = appControlFileHas(cf, u"Print\\HidePrintingDialog");
  r->hideProgressDialog = hide ? 1 : 0;
  r->showPrintDialog = !hide && !appControlFileHas(cf, u"Print\\NoShowPrintDialog") ? 1 : 0;
  // Only a name that was read and accepted is used: an empty ToFile leaves
  // the buffer as it was, and it must not become a file name.
  const int32_t toFile = OutputFileName(cf, u"Print\\ToFile", text);
  if (toFile < 0) usable = 0;
  else if (toFile > 0) CopyTo(r->printToFile, 261, text);
  int32_t n = 0;
  // Copies are clamped to 1..9999; a number beyond 32 bits is refused.
  if (number(u"Print\\Copies", INT32_MIN, INT32_MAX, &n))
    r->copies = n < 1 ? 1 : n > APP_MAX_COPIES ? APP_MAX_COPIES : n;
  if (appControlFileHas(cf, u"Print\\Merge")) {
    r->mergeOn = 1;
    // The element's own text, when it holds Start and End, is blanks only.
    if (appControlFileGetText(cf, u"Print\\Merge\\Record", text, 261) && !IsBlankText(text) &&
        number(u"Print\\Merge\\Record", INT32_MIN, INT32_MAX, &n)) {
      r->firstMergeRecord = r->lastMergeRecord = n;
    }
    if (number(u"Print\\Merge\\Record\\Start", INT32_MIN, INT32_MAX, &n)) {
      r->firstMergeRecord = n;
      r->lastMergeRecord = INT32_MAX;
    }
    if (number(u"Print\\Merge\\Record\\End", INT32_MIN, INT32_MAX, &n)) r->lastMergeRecord = n;
  }
  if (appControlFileHas(cf, u"Print\\Select")) {
    r->selectionOn = 1;
    if (number(u"Print\\Select\\Stock", INT32_MIN, INT32_MAX, &n)) r->stock = n;
    if (number(u"Print\\Select\\Block", INT32_MIN, INT32_MAX, &n)) r->block = n;
    if (number(u"Print\\Select\\Design", INT32_MIN, INT32_MAX, &n)) r->design = n;
  }
  if (appControlFileHas(cf, u"Print\\PreviewBmp")) {
    r->previewPicture = 1;
    r->pictureType = 22;
    if (appControlFileGetText(cf, u"Print\\PreviewBmp\\Type", text, 261)) {
      std::u16string t;
      for (char16_t* p = text; *p; ++p) t.push_back(Lower(*p));
      r->pictureType = t == u"jpg" ? 8 : t == u"png" ? 15 : 22;
      // A type the export cannot write ("gif", "jpeg", "tiff") is refused:
      // a BMP picture in its place, under the name given for the other
      // type, would not be what was asked. (An empty Type is the default.)
      if (!t.empty() && t != u"jpg" && t != u"png" && t != u"bmp") {
        std::fprintf(stderr, "print: %s: Print\\PreviewBmp\\Type: \"%s\" is not JPG, PNG or BMP\n",
                     kvos::ToUtf8(cf->fileName).c_str(), kvos::ToUtf8(text).c_str());
        RangeMessage(cf->fileName, u"Print\\PreviewBmp\\Type");
        usable = 0;
      }
    }
    r->dpi = 100;
    if (number(u"Print\\PreviewBmp\\DPI", 1, APP_MAX_PICTURE_DPI, &n)) r->dpi = n;
    r->width = r->height = -1;
    int32_t w = 0, h = 0;
    const bool hasW = appControlFileHas(cf, u"Print\\PreviewBmp\\Width") != 0;
    const bool hasH = appControlFileHas(cf, u"Print\\PreviewBmp\\Height") != 0;
    if (hasW && hasH) {
      // Both must be usable for the pixel size to replace the resolution.
      bool okW = number(u"Print\\PreviewBmp\\Width", 1, APP_MAX_PICTURE_PIXELS, &w);
      bool okH = number(u"Print\\PreviewBmp\\Height", 1, APP_MAX_PICTURE_PIXELS, &h);
      if (okW && okH) {
        r->width = w;
        r->height = h;
        r->dpi = -1;
      }
    } else if (hasW || hasH) {
      // One side alone gives no pixel size: the picture would come out at
      // the resolution, not the size asked for.
      std::fprintf(stderr, "print: %s: Print\\PreviewBmp\\%s is given without Print\\PreviewBmp\\%s: a pixel size needs both\n",
                   kvos::ToUtf8(cf->fileName).c_str(), hasW ? "Width" : "Height", hasW ? "Height" : "Width");
      RangeMessage(cf->fileName, hasW ? u"Print\\PreviewBmp\\Width" : u"Print\\PreviewBmp\\Height");
      usable = 0;
    }
    // Without a picture file the picture goes to the export folder (the
    // user's documents unless set), as "export.bmp". The run says where it
    // went; a file already there is not the user's choice to replace, so
    // the export is refused rather than writing over it.
    text[0] = 0;
    const int32_t named = OutputFileName(cf, u"Print\\PreviewBmp\\Filename", text);
    if (named < 0) usable = 0;
    if (named <= 0) {
      char16_t dir[261];
      appGetCfgString(CFG_USERDIRECTORIES, APP_DIR_EXPORT, u"", dir, 261);
      std::u16string d = dir[0] ? dir : appShellFolder(APP_SHELL_DOCUMENTS);
      if (!d.empty() && d.back() != u'/') d.push_back(u'/');
      const std::u16string picture = d + u"export.bmp";
      CopyTo(text, 261, picture);
      struct stat st;
      if (named == 0 && ::lstat(kvos::NativePath(picture).c_str(), &st) == 0) {
        std::fprintf(stderr,
                     "print: %s: Print\\PreviewBmp\\Filename names no file, and the default picture file %s is "
                     "there already: it is not replaced\n",
                     kvos::ToUtf8(cf->fileName).c_str(), kvos::ToUtf8(picture).c_str());
        RangeMessage(cf->fileName, u"Print\\PreviewBmp\\Filename");
        usable = 0;
      }
    }
    CopyTo(r->pictureFile, 261, text);
    r->drawStock = 1;
    if (number(u"Print\\PreviewBmp\\DrawStock", INT32_MIN, INT32_MAX, &n)) r->drawStock = n ? 1 : 0;
  }
  return usable;
}

int32_t appControlFileMergeSource(CONTROLFILESTR* cf, DOCUMENTSTR* d) {
  char16_t file[261];
  if (!d || !appControlFileGetText(cf, u"Print\\Merge\\File", file, 261) || !file[0]) return 0;
  // The name is kept as the document's merge source, as the user would
  // attach it; nothing is opened or run here.
  GXSTR copy = gxCloneString(winMainPool(d), file);
  if (!copy) return 0;
  vmFree(d->mergeSourceName);
  d->mergeSourceName = copy;
  char16_t text[16];
  const bool names = appControlFileGetText(cf, u"Print\\Merge\\FileHasFieldNames", text, 16) && EqualNoCase(text, u"YES");
  d->flags = static_cast<uint16_t>(names ? (d->flags | DOCF_FIELD_NAMES) : (d->flags & ~DOCF_FIELD_NAMES));
  const bool typed = appControlFileGetText(cf, u"Print\\Merge\\Type", text, 16) != 0;
  if ((typed && EqualNoCase(text, u"CSV")) || (!typed && d->mergeDriver == 0)) d->mergeDriver = APP_MERGE_DELIMITED;
  kvos::Trace("frame: merge file " + kvos::ToUtf8(file) + " (kind " + std::to_string(d->mergeDriver) + ")");
  // The field list of the old source goes: the new one is read, and every
  // merge field laid out with it.
  d->sourceMissing = 0;
  mrgLoadPreviewRecord(d, nullptr);
  return 1;
}

namespace {

// The playlist of a print run. A document read for printing has no window
// and no current design: the playlist goes to the first design of the
// layout shown. A playlist that cannot be loaded says why.
bool LoadPrintPlaylist(VIEWSTR* view, const char16_t* playlist) {
  const char* why = "";
  plPickLoadedDocumentDesign(view);
  if (plLoadPlaylistFileFor(view, playlist, &why)) return true;
  std::fprintf(stderr, "print: %s: the playlist cannot be loaded: %s\n", kvos::ToUtf8(playlist).c_str(), why);
  return false;
}

}  // namespace

int32_t appApplyControlFilePrint(LAYOUTSETSTR* /*layoutSet*/, DOCUMENTSTR* document, VIEWSTR* view,
                                 PRINTREQSTR* request, CONTROLFILESTR* cf) {
  if (!cf) return 0;
  char16_t playlist[261];
  if (appControlFileGetText(cf, u"PlaylistFile", playlist, 261) && playlist[0]) {
    // A print whose playlist cannot be read would print the wrong values:
    // nothing is printed, and the run says why.
    if (!LoadPrintPlaylist(view, playlist)) {
      appCloseControlFile(cf, 1);
      return 0;
    }
  }
  const int32_t usable = appControlFilePrintOptions(cf, request);
  appControlFileMergeSource(cf, document ? document : view ? view->document : nullptr);
  appCloseControlFile(cf, 1);
  return usable;
}

void appStripSingleQuotes(char16_t* text) {
  if (!text) return;
  char16_t* out = text;
  for (char16_t* p = text; *p; ++p)
    if (*p != u'\'') *out++ = *p;
  *out = 0;
}

int32_t appResolveExistingFile(char16_t* path) {
  if (!path || !path[0]) return 0;
  char16_t full[1024];
  gxGetFullPath(full, path);
  CopyTo(path, 261, full);
  char16_t target[1024];
  if (gxIsFileShortcut(path, target)) CopyTo(path, 261, target);
  return FileExists(path) ? 1 : 0;
}

int32_t appSplitDocPlaylist(const std::u16string& value, std::u16string* document, std::u16string* playlist) {
  if (value.size() < 2) return 0;
  size_t at = value.rfind(u';', value.size() - 2);
  if (at == std::u16string::npos) return 0;
  *document = value.substr(0, at);
  *playlist = value.substr(at + 1);
  return 1;
}

namespace {
std::u16string Absolute(const std::u16string& name) {
  if (name.empty() || name[0] == u'/') return name;
  std::vector<char16_t> full(name.size() + 4096, u'\0');
  gxGetFullPath(full.data(), name.c_str());
  return full[0] ? std::u16string(full.data()) : name;
}
}  // namespace

void appAbsoluteItem(const char16_t* item, char16_t* out, int32_t size) {
  if (!out || size <= 0) return;
  std::u16string s = item ? item : u"";
  char16_t sw = SwitchOf(s.c_str());
  std::u16string result;
  if (!sw && !s.empty() && s[0] != u'-') {
    result = Absolute(s);
  } else if (sw == u'@' || sw == u'x' || sw == u'y') {
    result = s.substr(0, 3) + Absolute(s.substr(3));
  } else if (sw == u'z') {
    std::u16string document, playlist;
    if (appSplitDocPlaylist(s.substr(3), &document, &playlist))
      result = s.substr(0, 3) + Absolute(document) + u";" + Absolute(playlist);
    else
      result = s.substr(0, 3) + Absolute(s.substr(3));
  } else {
    result = s;
  }
  CopyTo(out, static_cast<size_t>(size), result);
}

int32_t appImportPlayerPlaylist(const char16_t* application) {
  PLIMPORTREQSTR req{};
  req.keepFile = 1;
  CopyTo(req.application, 261, application ? application : u"");
  if (plImportPlaylist(mnhWndFrame, &req, 7) == 2) return 0;
  int32_t made = appNewDocument(nullptr, mnhWndFrame, req.playlistFile, 0, 0, 0);
  if (req.playlistFile[0]) ::unlink(kvos::NativePath(req.playlistFile).c_str());
  return made;
}

namespace {

// Whether the last item opened failed for its file (and has said why).
bool g_itemFailed = false;

// Why the file an item names cannot be opened, as far as that shows before
// any opening code runs: empty for a regular file this user may read.
std::string WhyNotReadable(const std::u16string& path) {
  if (path.size() > APP_MAX_PATH_CHARS)
    return "the name is longer than " + std::to_string(APP_MAX_PATH_CHARS) + " characters";
  const std::string native = kvos::NativePath(path);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? "there is no such file" : std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return std::string();
}

// Why an opening that failed did: what the file is, else what the opening
// code's last message box since `boxes` said, else that it is no label
// document the designer reads.
std::string WhyNotOpened(const std::u16string& path, uint32_t boxes) {
  std::string why = WhyNotReadable(path);
  if (!why.empty()) return why;
  char16_t said[512] = {0};
  if (gxMessageBoxCount() != boxes && gxLastMessageBoxText(said, 512) > 0 && said[0])
    return kvos::ToUtf8(said);
  return "it is not a label document the designer reads";
}

// Says on standard error (besides any message box) that the item's file
// cannot be opened and why: a run without a window does not pass a
// missing or unreadable file over in silence.
void ItemFailed(const std::u16string& file, const char* what, const std::string& why) {
  std::fprintf(stderr, "kvl: %s: the %s cannot be opened: %s\n", kvos::ToUtf8(file).c_str(), what, why.c_str());
  kvos::Trace("frame: cannot open " + kvos::ToUtf8(file) + ": " + why);
  g_itemFailed = true;
}

// Why no new document was made from a playlist file that is there: the
// start-up setting makes none, or the file, the playlist stock or the
// window could not be had (the opening code's last message box says which,
// when it showed one).
std::string WhyNoPlaylistDocument(const std::u16string& path, uint32_t boxes) {
  std::string why = WhyNotReadable(path);
  if (!why.empty()) return why;
  if (appStartupFile.type != 1)
    return "no new document is made from a playlist while the designer is set to open no document at start";
  char16_t said[512] = {0};
  if (gxMessageBoxCount() != boxes && gxLastMessageBoxText(said, 512) > 0 && said[0]) return kvos::ToUtf8(said);
  char16_t stock[261] = {0};
  appGetPlaylistStockRef(stock, 261);
  return "no new document could be made on the playlist stock " + kvos::ToUtf8(stock);
}

}  // namespace

int32_t appLastCommandLineItemFailed() { return g_itemFailed ? 1 : 0; }

int32_t appOpenCommandLineItem(const char16_t* item) {
  g_itemFailed = false;
  if (!item) return 0;
  // An item longer than the name buffers is refused with the opening
  // code's message; cut short it would name some other file.
  if (kvos::U16Len(item) >= kItemChars) {
    kvos::Trace("frame: item too long (" + std::to_string(kvos::U16Len(item)) + " characters)");
    winErrorBox(mnhWndFrame, 2096);
    const std::u16string text = item;
    ItemFailed(text.substr(0, 40) + u"...", "item",
               "it is " + std::to_string(text.size()) + " characters long, more than " + std::to_string(kItemChars - 1));
    return 0;
  }
  std::u16string copy = Fit(item);
  std::u16string document, playlist;
  char16_t sw = SwitchOf(copy.c_str());
  if (sw == u'@') {
    CONTROLFILESTR* cf = appOpenControlFile(copy.c_str());
    if (cf) {
      char16_t text[261];
      if (appControlFileHas(cf, u"Internal\\FrameWindow")) {
        if (appControlFileGetText(cf, u"Internal\\FrameWindow\\Name", text, 261)) SetWindowText(mnhWndFrame, text);
        if (appControlFileGetText(cf, u"Internal\\FrameWindow\\Size", text, 261)) {
          int32_t w = 0, h = 0;
          int32_t got = appParseFrameSize(text, &w, &h);
          if (got > 0) MoveWindow(mnhWndFrame, 0, 0, w, h, 1);
          else if (got < 0) RangeMessage(cf->fileName, u"Internal\\FrameWindow\\Size");
        }
      }
      if (appControlFileGetText(cf, u"Filename", text, 261)) document = text;
      if (appControlFileGetText(cf, u"PlaylistFile", text, 261)) playlist = text;
      appCloseControlFile(cf, 1);
    } else {
      // The item is taken (nothing more is opened for it), but its message
      // has named the control file on standard error, and the run fails.
      g_itemFailed = true;
      return 1;
    }
  } else if (sw == u'u' || sw == u'v' || sw == u'o' || sw == u'q' || sw == u'm' || sw == u'p') {
    return 0;
  } else if (sw == u'x' || sw == u'y') {
    playlist = copy.substr(3);
  } else if (sw == u'z') {
    // A value without a separator names the document alone.
    if (!appSplitDocPlaylist(copy.substr(3), &document, &playlist)) document = copy.substr(3);
  } else if (sw == u'd') {
    return 1;
  } else if (sw == u'w') {
    appImportPlayerPlaylist(copy.c_str() + 3);
    return 1;
  } else {
    document = copy;
  }

  char16_t doc[261], list[261];
  CopyTo(doc, 261, document);
  CopyTo(list, 261, playlist);
  if (doc[0] && list[0]) {
    if (!appResolveExistingFile(doc)) {
      ItemFailed(doc, "document", WhyNotReadable(doc));
      return 0;
    }
    if (!appResolveExistingFile(list)) {
      ItemFailed(list, "playlist", WhyNotReadable(list));
      return 0;
    }
    const uint32_t boxes = gxMessageBoxCount();
    HWND w = winNewDocWindow(&mnMDIRect, doc, nullptr, 0);
    kvos::Trace("frame: untitled " + kvos::ToUtf8(doc) + " with " + kvos::ToUtf8(list) +
                (w ? " -> window" : " -> no window"));
    if (!w) {
      ItemFailed(doc, "document", WhyNotOpened(doc, boxes));
      return 0;
    }
    VIEWSTR* view = winWindowView(w);
    winMakeUntitled(view);
    char16_t title[128];
    gxLoadString(gxGetAppRes(), 2076, title, 128);
    winSetDocTitle(view, title);
    if (appLoadPlaylistInto(w, view, list)) return 1;
    g_itemFailed = true;
    return 0;
  }
  if (doc[0]) {
    if (!appResolveExistingFile(doc)) {
      // A missing file shows no box; one that exists but is no regular
      // file (a FIFO, a folder, a device) gets the opening code's message.
      // Either is said on standard error and fails the run.
      struct stat st;
      if (::stat(kvos::NativePath(doc).c_str(), &st) == 0) winErrorBox(mnhWndFrame, 2096);
      ItemFailed(doc, "document", WhyNotReadable(doc));
      return 0;
    }
    const uint32_t boxes = gxMessageBoxCount();
    if (appOpenDocument(nullptr, mnhWndFrame, doc, 0, 0, nullptr, 0)) return 1;
    ItemFailed(doc, "document", WhyNotOpened(doc, boxes));
    return 0;
  }
  if (list[0]) {
    if (!appResolveExistingFile(list)) {
      ItemFailed(list, "playlist", WhyNotReadable(list));
      return 0;
    }
    const uint32_t boxes = gxMessageBoxCount();
    if (appNewDocument(nullptr, mnhWndFrame, list, 0, 0, 0)) return 1;
    ItemFailed(list, "playlist", WhyNoPlaylistDocument(list, boxes));
    return 0;
  }
  return 1;
}

int32_t appIsPrintArgument(const char16_t* item) {
  if (!item) return 0;
  switch (SwitchOf(item)) {
    case u'@': {
      // A control file that is there but cannot be read, or is no control
      // file, is taken to the printing start, which prints nothing and says
      // why (and fails): what it asked for cannot be known.
      if (!UnusableControlFile(item).empty()) return 1;
      CONTROLFILESTR* cf = OpenControlFile(item, true);
      int32_t has = appControlFileHas(cf, u"Print");
      appCloseControlFile(cf, 0);
      return has;
    }
    case u'q': case u'p': case u'o': case u'u': case u'v':
      return 1;
    default:
      return IsPrintServer(item) ? 1 : 0;
  }
}

int32_t appParsePrintOptions(const char16_t* item, PRINTREQSTR* request, std::string* why) {
  const auto refuse = [why](const std::string& text) {
    if (why) *why = text;
    return 0;
  };
  if (!item || !request || kvos::U16Len(item) < 3) return refuse("the print options are no -o: item");
  // "flags,copies,record": up to three decimal numbers, each with optional
  // blanks around it and an optional sign; an empty value changes nothing.
  // A field that is empty or holds anything else (",3", "1,abc", "2x"), or
  // a fourth field, refuses the options: printing with defaults in their
  // place would not be what was asked. So does a number outside its range:
  // the flags are two bits, copies 1 to 9999 as the print makes them, a
  // merge record counts from 1.
  static const char* const kNames[3] = {"flags", "copies", "merge record"};
  static const int64_t kLow[3] = {0, 1, 1}, kHigh[3] = {3, APP_MAX_COPIES, INT32_MAX};
  const std::u16string value = item + 3;
  int32_t values[3] = {1, 1, -1};
  int n = 0;
  const std::string notNumbers = "the print options are not up to three numbers \"flags,copies,record\"";
  if (!value.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t comma = value.find(u',', start);
      const std::u16string field = value.substr(start, comma == std::u16string::npos ? std::u16string::npos : comma - start);
      if (n >= 3) return refuse(notNumbers);
      const char16_t* p = field.c_str();
      while (*p == u' ' || *p == u'\t') ++p;
      const char16_t* digits = p + (*p == u'+' || *p == u'-' ? 1 : 0);
      if (*digits < u'0' || *digits > u'9') return refuse(notNumbers);
      const char16_t* end = nullptr;
      int32_t v = 0;
      const bool fits = ReadNumber(field.c_str(), kLow[n], kHigh[n], &v, &end);
      while (*end == u' ' || *end == u'\t') ++end;
      if (*end) return refuse(notNumbers);
      if (!fits) {
        std::u16string shown = field;
        while (!shown.empty() && (shown.front() == u' ' || shown.front() == u'\t')) shown.erase(0, 1);
        while (!shown.empty() && (shown.back() == u' ' || shown.back() == u'\t')) shown.pop_back();
        return refuse("the " + std::string(kNames[n]) + " " + kvos::ToUtf8(shown) + " is outside " +
                      std::to_string(kLow[n]) + " to " + std::to_string(kHigh[n]));
      }
      values[n++] = v;
      if (comma == std::u16string::npos) break;
      start = comma + 1;
    }
  }
  const int32_t flags = values[0];
  request->showPrintDialog = flags & 1;
  request->hideProgressDialog = (flags >> 1) & 1;
  if (n >= 2) request->copies = values[1];
  if (n >= 3) request->firstMergeRecord = request->lastMergeRecord = values[2];
  return 1;
}

int32_t appPlanCommandLinePrint(char16_t** items, std::vector<APPPRINTJOB>* jobs) {
  if (!items || !jobs) return 0;
  std::vector<std::u16string> list;
  bool lastIsOptions = false;
  for (char16_t** p = items; *p; ++p) {
    char16_t sw = SwitchOf(*p);
    bool print = IsPrintServer(*p) || (sw && std::u16string(u"q@mouvp").find(sw) != std::u16string::npos);
    lastIsOptions = sw == u'o';
    // A document named besides the print items is not opened by a printing
    // start, but no print of the run may replace it.
    if (!sw && (*p)[0]) prnProtectNamedFile(*p);
    if (!print) continue;
    list.push_back(*p);
    if (!IsPrintServer(*p)) (*p)[1] = u'd';  // a later normal start ignores it
  }
  if (lastIsOptions) {
    // Options with nothing after them to apply to: the run prints nothing.
    std::fprintf(stderr, "print: the last item is an -o: item with nothing to print after it: nothing is printed\n");
  }
  if (list.empty() || lastIsOptions) return static_cast<int32_t>(list.size());

  char16_t ext[8];
  gxLoadString(gxGetAppRes(), 1476, ext, 5);
  for (size_t i = 0; i < list.size(); ++i) {
    APPPRINTJOB job;
    appInitPrintRequest(&job.request);
    // An item longer than the name buffers is refused as the opening code
    // refuses it: cut short it would name another file or printer.
    const std::string tooLong = TooLongItem(list[i]);
    if (!tooLong.empty()) {
      job.noDocument = tooLong;
      jobs->push_back(job);
      // Options refused this way apply to nothing: their item is not
      // printed with options nobody asked for.
      if (SwitchOf(list[i].c_str()) == u'o') ++i;
      continue;
    }
    if (SwitchOf(list[i].c_str()) == u'o') {
      const std::u16string options = list[i];
      std::string why;
      if (!appParsePrintOptions(options.c_str(), &job.request, &why)) {
        job.noDocument = kvos::ToUtf8(options) + ": " + why + ": the item after them is not printed";
        jobs->push_back(job);
        ++i;
        continue;
      }
      if (++i >= list.size()) break;
      const std::string next = TooLongItem(list[i]);
      if (!next.empty()) {
        job.noDocument = next;
        jobs->push_back(job);
        continue;
      }
    }
    std::u16string item = list[i];
    char16_t sw = SwitchOf(item.c_str());
    bool hasPrinter = false, hasPlaylist = false, usedPlaylist = false;
    if (IsPrintServer(item.c_str())) {
      job.server = item.substr(10);
      if (job.server.empty()) job.noDocument = "-kvprnsvr: names no printer whose print manager jobs to print";
      jobs->push_back(job);
      continue;
    }
    if (sw == u'@') {
      const std::string unreadable = UnusableControlFile(item.c_str());
      if (!unreadable.empty()) {
        job.noDocument = unreadable;
        jobs->push_back(job);
        continue;
      }
      CONTROLFILESTR* cf = appOpenControlFile(item.c_str());
      if (!cf) {
        // Only a printing start with other print items gets here: the
        // control file is missing (or its item names no local file).
        job.noDocument = item.size() == 3 ? kvos::ToUtf8(kNoControlFile)
                                          : kvos::ToUtf8(item.substr(3)) + ": the control file is missing";
        jobs->push_back(job);
        continue;
      }
      char16_t text[512];
      if (appControlFileGetText(cf, u"Print\\ToPrinter", text, 512)) {
        std::u16string t = text;
        size_t commas = 0;
        for (char16_t c : t) commas += c == u',';
        if (commas == 0) t += u",,";
        else if (commas == 1) t += u",";
        job.printer = t.substr(0, t.find(u','));
        job.commandLinePrinter = 1;
      }
      char16_t name[261] = {0};
      job.controlFile = item.substr(3);
      if (appControlFileGetText(cf, u"Filename", name, 261) && name[0]) {
        const std::u16string named = name;
        if (appResolveExistingFile(name)) job.document = name;
        else job.noDocument = kvos::ToUtf8(named) + ": the file is missing or cannot be read";
      } else {
        job.noDocument = kvos::ToUtf8(job.controlFile) + ": the control file names no document to print";
      }
      // An output name that was refused leaves the job with nothing to do:
      // printing to the printer instead would not be what was asked (the
      // refusal has said why).
      if (!appControlFilePrintOptions(cf, &job.request)) {
        job.document.clear();
        job.noDocument.clear();
      }
      char16_t picture[261] = {0};
      job.defaultPicture = job.request.previewPicture &&
                           !(appControlFileGetText(cf, u"Print\\PreviewBmp\\Filename", picture, 261) && picture[0]);
      appCloseControlFile(cf, 0);
    } else {
      hasPrinter = sw == u'q' || sw == u'v';
      job.commandLinePrinter = hasPrinter ? 1 : 0;
      job.mergeOn = sw == u'm';
      if (job.mergeOn) job.request.mergeOn = 1;
      hasPlaylist = sw == u'u' || sw == u'v';
    }
    if (hasPrinter) {
      // The last colon that is not inside single quotes, from the end; the
      // switch's own colon does not count.
      bool quoted = false;
      size_t at = std::u16string::npos;
      for (size_t k = item.size(); k-- > 3;) {
        if (item[k] == u'\'') quoted = !quoted;
        else if (item[k] == u':' && !quoted) {
          at = k;
          break;
        }
      }
      if (at != std::u16string::npos) {
        std::u16string printer = item.substr(at + 1);
        char16_t buf[261];
        CopyTo(buf, 261, printer);
        appStripSingleQuotes(buf);
        job.printer = buf;
        item.resize(at);
      }
    }
    if (hasPlaylist && item.size() > 4) {
      size_t at = item.rfind(u';', item.size() - 2);
      if (at != std::u16string::npos && at >= 3) {
        char16_t d[261], l[261];
        CopyTo(d, 261, item.substr(3, at - 3));
        CopyTo(l, 261, item.substr(at + 1));
        if (appResolveExistingFile(d) && appResolveExistingFile(l)) {
          job.document = d;
          job.playlist = l;
          usedPlaylist = true;
        }
      }
    }
    if (sw != u'@' && !usedPlaylist) job.document = item.substr(3);
    if (sw != u'@' && job.document.empty())
      job.noDocument = "-" + kvos::ToUtf8(std::u16string(1, sw)) + ": names no document to print";
    if (job.document.empty()) {
      jobs->push_back(job);
      continue;
    }
    if (job.document.find(u'.') == std::u16string::npos) job.document += ext;
    char16_t full[261];
    CopyTo(full, 261, job.document);
    appResolveExistingFile(full);
    job.document = full;
    jobs->push_back(job);
  }
  return static_cast<int32_t>(list.size());
}

std::u16string appFileNamedAfter(const std::u16string& document, const std::u16string& extension) {
  const size_t slash = document.rfind(u'/');
  const size_t dot = document.rfind(u'.');
  const size_t base = slash == std::u16string::npos ? 0 : slash + 1;
  // A name that is only an extension (".kvd") keeps it: the file is then
  // ".kvd.pdf", never a hidden ".pdf".
  const size_t cut = dot != std::u16string::npos && dot > base ? dot : document.size();
  if (base >= document.size()) return std::u16string();
  return document.substr(0, cut) + extension;
}

int32_t appPrintDocumentFile(HWND /*window*/, const char16_t* document, const char16_t* playlist,
                             PRINTREQSTR* request, void* job, CONTROLFILESTR* cf) {
  VIEWSTR* view = winLoadDocument(document);
  if (!view) {
    // A run without a window says why nothing was printed.
    std::fprintf(stderr, "print: %s: the document cannot be read (it is damaged or not a label document)\n",
                 kvos::ToUtf8(document ? document : u"").c_str());
    appCloseControlFile(cf, 1);
    return 0;
  }
  if (cf) {
    if (!appApplyControlFilePrint(nullptr, nullptr, view, request, cf)) {
      winFreeLoadedDocument(view);
      return 0;
    }
  } else if (playlist && playlist[0]) {
    if (!LoadPrintPlaylist(view, playlist)) {
      winFreeLoadedDocument(view);
      return 0;
    }
  }
  std::string why;
  // A print with a selection prints the layout it names (counted from 0);
  // without one, the layout the document was saved showing.
  int32_t layout = -1;
  if (!request->previewPicture && request->selectionOn) {
    const LAYOUTSETSTR* set = view->document->layoutSet;
    if (request->stock < 0 || !set || request->stock >= set->layoutCount) {
      std::fprintf(stderr, "print: %s: Print\\Select\\Stock names layout %d: the document has %d layouts\n",
                   kvos::ToUtf8(document).c_str(), request->stock, set ? set->layoutCount : 0);
      winFreeLoadedDocument(view);
      return 0;
    }
    layout = request->stock;
  }
  int32_t done = request->previewPicture
                     ? winExportDesignImage(view, request, &why)
                     : prnPrintDocument(nullptr, view->document, view, layout, 0, request, nullptr, job);
  // A run without a window says why the picture was not written.
  if (!done && request->previewPicture)
    std::fprintf(stderr, "print: %s: the picture %s is not written: %s\n", kvos::ToUtf8(document).c_str(),
                 kvos::ToUtf8(request->pictureFile).c_str(), why.c_str());
  winFreeLoadedDocument(view);
  return done;
}

namespace {
bool g_printRunStarted = false;
// The print items of the last run that printed nothing (each has said why).
int32_t g_printItemsFailed = 0;

// Ctrl-C, a kill or the session ending while a command-line run prints:
// the signal is noted and the print stops at its next abort check, so its
// printer job is cancelled and a file being written is removed, never left
// half written under its name or as a temporary file beside it. The run
// then ends by the same signal, as it would have without the handler.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t g_stopSignal = 0;

extern "C" void OnStopSignal(int sig) {
  g_stopSignal = sig;
  prnInterruptPrinting(1);
}

class StopSignals {
 public:
  StopSignals() {
    g_stopSignal = 0;
    struct sigaction a {};
    a.sa_handler = OnStopSignal;
    sigemptyset(&a.sa_mask);
    // A second signal ends the run at once.
    a.sa_flags = SA_RESETHAND;
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
      // A signal the caller ignores (nohup) stays ignored.
      struct sigaction old {};
      sigaction(kStopSignals[i], nullptr, &old);
      ignored_[i] = old.sa_handler == SIG_IGN;
      if (!ignored_[i]) sigaction(kStopSignals[i], &a, &saved_[i]);
    }
  }
  ~StopSignals() {
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
      if (!ignored_[i]) sigaction(kStopSignals[i], &saved_[i], nullptr);
    prnInterruptPrinting(0);
    const int sig = g_stopSignal;
    g_stopSignal = 0;
    if (sig) {
      // The output is cleaned up: end as the signal ends a program.
      signal(sig, SIG_DFL);
      raise(sig);
    }
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  static bool Stopped() { return g_stopSignal != 0; }

 private:
  struct sigaction saved_[std::size(kStopSignals)] {};
  bool ignored_[std::size(kStopSignals)] {};
};
}  // namespace

int32_t appRunCommandLinePrint(HINSTANCE instance, HINSTANCE /*previous*/, int32_t /*show*/, char16_t** items,
                               int32_t initialise, void* job, int32_t* printed) {
  if (printed) *printed = 0;
  std::vector<APPPRINTJOB> jobs;
  int32_t found = appPlanCommandLinePrint(items, &jobs);
  if (found == 0 || jobs.empty()) return found ? 1 : 0;
  if (g_printRunStarted && initialise) return 1;
  g_printRunStarted = true;
  g_printItemsFailed = 0;
  // Documents printed from the command line read their ODBC sources too.
  mrgOdbcInit();
  // The printer current before the run (empty: the system default) is the
  // current one again afterwards, whatever the items chose.
  // The default is not looked up for that: a run that prints only to the
  // file printers then never asks the printer system.
  char16_t remembered[512] = {0};
  if (!gxIsUsingDefaultPrinter(nullptr, 0)) gxGetCurrentPrinter(remembered, 512);
  bool switched = false;
  StopSignals stopSignals;
  for (APPPRINTJOB& j : jobs) {
    if (StopSignals::Stopped()) break;
    if (!j.server.empty()) {
      // Serving the print manager is the print code's; when it cannot, the
      // user learns that the printer's jobs were not printed.
      if (!prnServePrintManagerJobs(j.server.c_str())) {
        kvos::Trace("frame: print manager jobs for " + kvos::ToUtf8(j.server) + " -> not served");
        char16_t format[256];
        gxLoadString(gxGetAppRes(), 64103, format, 256);
        std::u16string text = format;
        size_t at = text.find(u"%s");
        if (at != std::u16string::npos) text.replace(at, 2, j.server);
        // A run without a window says it on standard error as well.
        std::fprintf(stderr, "print: %s\n", kvos::ToUtf8(text).c_str());
        gxMessageBoxHelp(mnhWndFrame, text.c_str(), GXMAKEINTRESOURCE(1481), MB_OK, 0);
        ++g_printItemsFailed;
      } else if (printed) {
        // Served: each job's own outcome went to the print manager.
        ++*printed;
      }
      continue;
    }
    if (j.document.empty()) {
      // A run without a window says why nothing was printed.
      if (!j.noDocument.empty()) std::fprintf(stderr, "print: %s\n", j.noDocument.c_str());
      ++g_printItemsFailed;
      continue;
    }
    if (!j.printer.empty()) {
      gxSetCurrentPrinter(j.printer.c_str());
      prnResetInfoContext(j.printer.c_str());
      switched = true;
    }
    int32_t kind = appFileKind(j.document.c_str());
    if (kind != APP_KIND_DOCUMENT) {
      kvos::Trace("frame: print " + kvos::ToUtf8(j.document) + " skipped (kind " + std::to_string(kind) + ")");
      // A run without a window says why nothing was printed.
      std::fprintf(stderr, "print: %s: %s\n", kvos::ToUtf8(j.document).c_str(),
                   kind < 0 ? "the file is missing or cannot be read" : "not a label document");
      ++g_printItemsFailed;
      continue;
    }
    std::u16string namedAfter;
    // The file printers write a file: asked by name without one, they write
    // it beside the document, named after it.
    if (!j.request.printToFile[0] && (j.printer == GX_PDF_PRINTER || j.printer == GX_PNG_PRINTER)) {
      std::u16string out = appFileNamedAfter(j.document, j.printer == GX_PDF_PRINTER ? u".pdf" : u".png");
      if (out.empty() || out.size() > 260) {
        std::fprintf(stderr, "print: %s: no file name can be made from the document's name for %s\n",
                     kvos::ToUtf8(j.document).c_str(), kvos::ToUtf8(j.printer).c_str());
        ++g_printItemsFailed;
        continue;
      }
      CopyTo(j.request.printToFile, 261, out);
      namedAfter = out;
    }
    CONTROLFILESTR* cf = nullptr;
    if (!j.controlFile.empty()) cf = appOpenControlFile((u"-@:" + j.controlFile).c_str());
    int32_t ok = appPrintDocumentFile(HWND(), j.document.c_str(), j.playlist.c_str(), &j.request, job, cf);
    // Where the file printer wrote, or the picture went, once it has, when
    // the run chose the name.
    // The file as written: the Print dialog may have sent the print
    // elsewhere (Export to PDF into a file of the user's choice).
    if (ok && !namedAfter.empty()) {
      const std::u16string written = prnLastWrittenFile();
      std::printf("print: %s -> %s\n", kvos::ToUtf8(j.document).c_str(),
                  kvos::ToUtf8(written.empty() ? namedAfter : written).c_str());
    }
    if (ok && j.defaultPicture)
      std::printf("print: %s -> %s\n", kvos::ToUtf8(j.document).c_str(), kvos::ToUtf8(j.request.pictureFile).c_str());
    kvos::Trace("frame: print " + kvos::ToUtf8(j.document) + (ok ? " -> printed" : " -> not printed"));
    if (ok && printed) ++*printed;
    if (!ok) ++g_printItemsFailed;
  }
  if (switched) {
    gxSetCurrentPrinter(remembered[0] ? remembered : nullptr);
    // Text is measured on the current printer again. A printing start ends
    // with its run and measures nothing more, so it does not make that
    // context (which for the system default would ask the printer system).
    if (!initialise) prnResetInfoContext(nullptr);
  }
  g_printRunStarted = false;
  return 1;
}

// A print-manager job's argument list: command-line printing for the job
// inside the run that serves it. The serving run's own state (its start and
// the items that failed so far) is kept aside meanwhile, so the job's items
// count for the job alone.
int32_t appRunJobArguments(char16_t** items, void* job) {
  const bool outerStarted = g_printRunStarted;
  const int32_t outerFailed = g_printItemsFailed;
  g_printRunStarted = false;
  int32_t printed = 0;
  const int32_t found = appRunCommandLinePrint(HINSTANCE(), HINSTANCE(), 0, items, 0, job, &printed);
  const bool ok = found && printed > 0 && g_printItemsFailed == 0;
  g_printRunStarted = outerStarted;
  g_printItemsFailed = outerFailed;
  return ok ? 1 : 0;
}

// The print slot of the start-up record: the frame reads the print items
// and prints each document through the print code; the run succeeds only
// when a document was printed and no print item failed (one that failed
// has said why; a script must not take the run for a whole success).
int32_t prnCommandLinePrintCallback(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items) {
  int32_t printed = 0;
  appRunCommandLinePrint(instance, previous, show, items, 1, nullptr, &printed);
  // A job handed to the print manager has printed only once it has ended
  // there: the run waits for it and says why one did not print.
  const int32_t lost = prnWaitForSubmittedJobs();
  return printed > 0 && g_printItemsFailed == 0 && lost == 0 ? 1 : 0;
}
