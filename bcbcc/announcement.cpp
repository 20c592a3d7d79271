// Announcements: choosing a page of the content packages, the first copy of
// the default pages and the daily update.
#include "bcbcc/announcement.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "bcbcc/bcsystem.h"
#include "bcbcc/package.h"
#include "gxmemman/fileops.h"
#include "gxmemman/http.h"
#include "gxmemman/xml.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"

// Passed to posix_spawn, so the updater sees the same HOME and XDG variables as this process.
extern char** environ;

namespace {

constexpr GXCSTR kSection = u"Webboard";

// Empty until SetUpdaterProgram is called; Update then takes bcUpdater from the program folder.
std::u16string g_updater;

// Asks the loader which module holds this very function and cuts its path after the last slash:
// "/opt/app/lib.so" gives "/opt/app/". A path without a slash gives an empty text.
std::u16string LibraryFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname) {
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) return kvos::ToUtf16(path.substr(0, slash + 1));
  }
  return u"";
}

// The program folder, ending with a separator.
std::u16string ProgramFolder() {
  const char16_t* prog = gxProgPath();
  return prog && *prog ? std::u16string(prog) : LibraryFolder();
}

bool Exists(const std::u16string& path) { return bcSystem::CheckFile(path.c_str()) != 0; }

// Copies the whole text or nothing: size counts the end, so 5 characters need a size of 6. A text
// that does not fit is refused and not cut, since a shortened path would name another file.
bool Put(const std::u16string& text, GXSTR buffer, int32_t size) {
  if (!buffer || size <= 0 || text.size() >= size_t(size)) return false;
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return true;
}

// Exact in case, and neither side may be null.
bool Same(GXCSTR a, GXCSTR b) { return std::u16string_view(a) == std::u16string_view(b); }

// Folds the letters A to Z only; any other character must be equal as it is.
bool SameNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'A' && x <= u'Z') x = char16_t(x + 32);
    if (y >= u'A' && y <= u'Z') y = char16_t(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::u16string Number(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// The local date as month-day-year without leading zeros. It is only compared for equality, so a
// change of this form makes a stored date look like another day.
std::u16string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return Number(tm.tm_mon + 1) + u"-" + Number(tm.tm_mday) + u"-" + Number(tm.tm_year + 1900);
}

// The buffer is zeroed and one character longer than the size passed on, so the text always has an
// end.
std::u16string CfgString(GXCSTR key, int32_t size) {
  std::vector<char16_t> buffer(size_t(size) + 1, 0);
  gxGetCfgString(kSection, key, u"", buffer.data(), size);
  return buffer.data();
}

}  // namespace

// A relative XDG_DATA_HOME is ignored in favour of HOME. With neither set the result is empty,
// which callers must test before they append to it, or the path would start at the root.
std::u16string bcAnnouncement::UserFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (data && data[0] == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME")) {
    base = std::string(home) + "/.local/share";
  } else {
    return u"";
  }
  return kvos::ToUtf16(base + "/korvaline");
}

void bcAnnouncement::SetUpdaterProgram(const std::u16string& path) { g_updater = path; }

int32_t bcAnnouncement::GetIniFile(GXSTR buffer, int32_t size) {
  const std::u16string user = UserFolder();
  return !user.empty() && Put(user + u"/webboard/webboard.ini", buffer, size) ? 1 : 0;
}

// Without force an existing board folder is enough. Otherwise the same defaults go into program, a
// and b, so that whichever folder the switch names has pages before the first update. Returns 0
// when the defaults or the board folder are missing.
int32_t bcAnnouncement::CopyDefaultFiles(int32_t force) {
  const std::u16string user = UserFolder();
  if (user.empty()) return 0;
  const std::u16string board = user + u"/webboard";
  if (!force && Exists(board)) return 1;
  const std::u16string defaults = ProgramFolder() + u"webboard";
  if (!Exists(defaults)) return 0;
  if (!Exists(board)) {
    bcSystem::CreateEachDirectory((board + u"/").c_str());
    if (!bcSystem::CheckDirectory(board.c_str(), 1)) return 0;
  }
  for (GXCSTR sub : {u"program", u"a", u"b"}) {
    const std::u16string folder = board + u"/" + sub;
    bcSystem::CheckDirectory(folder.c_str(), 1);
    gxCopyDir(defaults.c_str(), folder.c_str(), 1);
  }
  return 1;
}

// A stored version that differs from the given one, or is absent, forces the default pages to be
// copied again. The update then runs at most once a day; when Update returns 0 the date is not
// written, so the next start tries again.
int32_t bcAnnouncement::Initialize(GXCSTR url, BOOL update, GXCSTR version) {
  GXCHAR ini[GX_MAX_PATH];
  bool current = false;
  if (GetIniFile(ini, GX_MAX_PATH)) {
    GXCHAR stored[513] = {};
    current = bcSystem::GetProfileStringW(u"SoftwareVersion", stored, 513, ini) && version && Same(stored, version);
  }
  CopyDefaultFiles(current ? 0 : 1);
  if (!current && version && GetIniFile(ini, GX_MAX_PATH)) {
    // CopyDefaultFiles may have returned before making the folder (no defaults to copy), and the
    // ini file needs it.
    bcSystem::CreateEachDirectory((UserFolder() + u"/webboard/").c_str());
    bcSystem::WriteProfileStringW(u"SoftwareVersion", version, ini);
  }
  if (!update || !url || !url[0]) return 1;
  const std::u16string today = TodayText();
  if (CfgString(u"LastUpdate", 15) == today) return 1;
  const int32_t result = Update(url, 1, 1);
  if (result) gxWriteCfgString(kSection, u"LastUpdate", today.c_str());
  return result;
}

// Returns 0 when the command is too long or the program cannot be started. A missing connection
// counts as 1, and so does a finished updater whatever its exit code was.
int32_t bcAnnouncement::Update(GXCSTR url, int32_t wait, int32_t checkConnection) {
  if (checkConnection) {
    BOOL enabled = 0, connected = 0;
    if (bcHttpConnection::CheckEnableAutodial(&enabled) != 0) return 1;
    if (enabled && (bcHttpConnection::RasConnected(&connected) != 0 || !connected)) return 1;
  }
  const std::u16string program = g_updater.empty() ? ProgramFolder() + u"bcUpdater" : g_updater;
  // With the name "webboard" the updater works on webboard/webboard.ini in the user folder, the
  // file GetIniFile names; the two must stay the same.
  const std::u16string folder = UserFolder() + u"/webboard";
  // The arguments go to the program as they are: no shell reads them.
  std::vector<std::string> args = {kvos::ToUtf8(program), "-safe", kvos::ToUtf8(url ? url : u""),
                                   kvos::ToUtf8(folder), "webboard"};
  // Each argument counts with one character for its separator or end, and the sum may reach 1023.
  size_t length = 0;
  for (const std::string& a : args) length += a.size() + 1;
  if (length > 1023) return 0;
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change until the program is
  // started.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return 0;
  if (wait) {
    int status = 0;
    // A signal can interrupt the wait; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  return 1;
}

int32_t bcAnnouncement::BuildAnnouncementPath(const BCANNOUNCEMENTQUERY* query, GXCSTR file, GXSTR buffer,
                                              int32_t size) {
  if (!query || !file) return 0;
  const std::u16string user = UserFolder();
  // An early bound: "/webboard/" is 10 characters, "a/" 2 and the end 1, together 13. The longer
  // "program/" is not counted here; Put makes the exact check.
  if (user.empty() || user.size() + 13 + kvos::U16Len(file) >= size_t(size)) return 0;
  std::u16string path = user + u"/webboard/";
  const std::u16string_view type(query->type);
  // These types come from the program folder, which the switch between a and b does not affect.
  if (SameNoCase(type, u"ABOUT") || SameNoCase(type, u"ADVANCED") || SameNoCase(type, u"STARTUP")) {
    path += u"program/";
  } else {
    GXCHAR ini[GX_MAX_PATH];
    if (!GetIniFile(ini, GX_MAX_PATH)) return 0;
    path += bcSystem::GetCurrentSwitch(ini) ? u"b/" : u"a/";
  }
  return Put(path + file, buffer, size) ? 1 : 0;
}

// Only STARTUP and ABOUT, in capitals, have a default page. When the page is not on disk the
// defaults are copied again by force and the file is looked for once more.
int32_t bcAnnouncement::GetDefaultAnnouncement(const BCANNOUNCEMENTQUERY* query, GXSTR buffer, int32_t size) {
  if (!query) return 0;
  GXCSTR file = nullptr;
  if (Same(query->type, u"STARTUP"))
    file = u"splash.html";
  else if (Same(query->type, u"ABOUT"))
    file = u"about.html";
  if (!file || !BuildAnnouncementPath(query, file, buffer, size)) return 0;
  if (bcSystem::CheckFile(buffer)) return 1;
  CopyDefaultFiles(1);
  return bcSystem::CheckFile(buffer);
}

// Null means that the manifest lacks the elements or memory ran out; a list without items means
// that nothing matched. The caller deletes the list.
bcLinkedList* bcAnnouncement::GetPackageItems(const BCANNOUNCEMENTQUERY* query, bcXML& manifest) {
  bcXMLElement package, items;
  if (!manifest.FindElement(u"PACKAGE", package) || !package.Find(u"PACKAGEITEMS", items)) return nullptr;
  bcLinkedList* list = bcPackageItem::NewList();
  if (!list) return nullptr;
  items.ResetChildren();
  bcXMLElement child;
  while (items.GetNextChild(child)) {
    auto* item = new (std::nothrow) bcPackageItem;
    if (!item) break;
    item->SetData(child);
    // An item the list took is kept by the continue; one that did not match or could not be added
    // is deleted below.
    if (item->Match(query) && list->Add(item)) continue;
    delete item;
  }
  return list;
}

int32_t bcAnnouncement::HasSubTypeMatch(bcLinkedList* items, GXCSTR subtype) {
  const int32_t n = items ? items->GetSize() : 0;
  for (int32_t i = 0; i < n; ++i)
    if (static_cast<bcPackageItem*>(items->Get(i))->MatchSubType(subtype)) return 1;
  return 0;
}

int32_t bcAnnouncement::HasTimeMatch(bcLinkedList* items, const SYSTEMTIME* now) {
  const int32_t n = items ? items->GetSize() : 0;
  for (int32_t i = 0; i < n; ++i)
    if (static_cast<bcPackageItem*>(items->Get(i))->MatchTime(now)) return 1;
  return 0;
}

// Searches once around the list from start: with 5 items and start 3 the order is 3, 4, 0, 1, 2.
// When nothing matches, position keeps its value. The sum is made in 64 bits so that a large start
// cannot wrap.
int32_t bcAnnouncement::HasExclusiveMatch(bcLinkedList* items, int32_t mode, const BCANNOUNCEMENTQUERY* query,
                                          const SYSTEMTIME* now, uint32_t start, uint32_t* position) {
  const uint32_t n = items ? uint32_t(items->GetSize()) : 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = uint32_t((uint64_t(start) + i) % n);
    if (static_cast<bcPackageItem*>(items->Get(int32_t(at)))->ExclusiveMatch(mode, query, now)) {
      if (position) *position = at;
      return 1;
    }
  }
  return 0;
}

int32_t bcAnnouncement::GetAnnouncement(BCANNOUNCEMENTQUERY* query, GXSTR path, int32_t size) {
  if (!query || !path || size <= 0) return 0;
  path[0] = 0;
  const uint32_t uses = uint32_t(gxGetCfgInt(kSection, u"CurrentUse", 0));
  // The count starts again at 0 after 100001; a negative stored value turns into a huge one here
  // and also gives 0.
  uint32_t newUses = uses <= 100000 ? uses + 1 : 0;
  // This and the rotation key are taken before the type may be rewritten to ALT_STARTUP below, so
  // an alternative page still counts as a start.
  const bool startup = Same(query->type, u"STARTUP");
  const bool showOnce = query->showAgain == 0 && Same(query->type, u"ANNOUNCEMENT");
  const std::u16string rotationKey = u"Announcement" + std::u16string(query->type);
  uint32_t r = uint32_t(gxGetCfgInt(kSection, rotationKey.c_str(), 0));
  uint32_t package = uint32_t(gxGetCfgInt(kSection, u"CurrentPackage", 0));
  bool found = false;

  GXCHAR manifestPath[GX_MAX_PATH];
  bcXML manifest;
  if (BuildAnnouncementPath(query, u"manifest.xml", manifestPath, GX_MAX_PATH) &&
      bcSystem::CheckFile(manifestPath) && manifest.Read(manifestPath)) {
    bool fresh = false;
    bcXMLElement packageElement;
    uint32_t id = 0;
    if (manifest.FindElement(u"PACKAGE", packageElement) && bcManifestUInt(packageElement, u"ID", &id)) {
      // Another package ID restarts the rotation, as the old position belongs to another list.
      fresh = id != package;
      package = id;
    }
    bcLinkedList* list = GetPackageItems(query, manifest);
    bcLinkedList* altList = nullptr;
    if (list) {
      const uint32_t n = uint32_t(list->GetSize());
      bcPackageItem* chosen = nullptr;
      if (n > 0) {
        if (fresh || r >= n) r = 0;
        SYSTEMTIME now;
        bcSystem::GetSystemTimeUTC(&now);
        // A subtype match goes before a time match. With neither, mode is 0 and the plain rotation
        // position r stands.
        const int32_t mode = HasSubTypeMatch(list, query->subtype) ? 1 : HasTimeMatch(list, &now) ? 2 : 0;
        if (mode) HasExclusiveMatch(list, mode, query, &now, r, &r);
        chosen = static_cast<bcPackageItem*>(list->Get(int32_t(r)));
        // Stored as the next position. It may equal n: with 3 items, 3 is stored after the last
        // one and the check above turns it to 0 next time.
        ++r;
      }
      // With an interval of 5, counts 1 to 4 keep the ordinary page and 5 asks for an alternative.
      // Zero is tested first because it cannot divide.
      if (chosen && startup && uses && chosen->GetAltInterval() && uses % chosen->GetAltInterval() == 0) {
        const std::u16string alt = u"ALT_STARTUP";
        std::copy(alt.begin(), alt.end(), query->type);
        query->type[alt.size()] = 0;
        altList = GetPackageItems(query, manifest);
        if (altList && altList->GetSize() > 0) {
          // The remainder keeps an old position inside a list that has become shorter: 4 stored
          // with 3 items gives 1.
          const int32_t at = int32_t(uint32_t(gxGetCfgInt(kSection, u"CurrentAlt", 0)) % uint32_t(altList->GetSize()));
          chosen = static_cast<bcPackageItem*>(altList->Get(at));
          gxWriteCfgInt(kSection, u"CurrentAlt", at + 1);
        }
        // The count restarts even when no alternative exists and the ordinary page stays chosen.
        newUses = 0;
      }
      const std::u16string shownKey = chosen ? u"Announcement" + Number(chosen->GetID()) : u"";
      // A page shown once is remembered under its ID, 42 as "Announcement42". ID 0 is not offered
      // this way.
      if (chosen && showOnce && (chosen->GetID() == 0 || gxGetCfgInt(kSection, shownKey.c_str(), 0) != 0))
        chosen = nullptr;
      // Rotation, package, use count and the shown mark are written only once the page is known to
      // be on disk, so a missing file does not use up a turn.
      if (chosen && BuildAnnouncementPath(query, chosen->GetFileName(), path, size) && bcSystem::CheckFile(path)) {
        query->hasClose = chosen->GetHasClose();
        query->width = chosen->GetWidth();
        query->height = chosen->GetHeight();
        gxWriteCfgInt(kSection, rotationKey.c_str(), int32_t(r));
        gxWriteCfgInt(kSection, u"CurrentPackage", int32_t(package));
        if (startup) gxWriteCfgInt(kSection, u"CurrentUse", int32_t(newUses));
        if (showOnce) gxWriteCfgInt(kSection, shownKey.c_str(), 1);
        found = true;
      } else {
        path[0] = 0;
      }
    }
    // The chosen item belongs to one of these lists, so they go only after its last use.
    delete list;
    delete altList;
  }
  if (found) return bcSystem::CheckFile(path) ? 1 : 0;
  return GetDefaultAnnouncement(query, path, size);
}

// With update at 0 or an empty link only the local pages are prepared, and the result is 1.
int32_t bcInitializeAnnouncements(GXCSTR link, BOOL update, GXCSTR version) {
  return bcAnnouncement::Initialize(link, update, version);
}

// The query is also an output: hasClose, width and height are filled from the chosen item, and its
// type may change.
BOOL bcGetAnnouncement(BCANNOUNCEMENTQUERY* query, GXSTR path, int32_t size) {
  return bcAnnouncement::GetAnnouncement(query, path, size);
}

extern "C" {
// The library's start and end: nothing to do.
BCAPI int32_t bcBCCInit() { return 1; }
BCAPI int32_t bcBCCCleanup() { return 1; }
}
