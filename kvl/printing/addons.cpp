// Print add-ons: finding and loading their engine modules, the engine
// cache, attaching an add-on to print settings, the add-on's settings per
// device setup and the engines' callback object.
#include "printing/addons.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvprnsvr/pm.h"
#include "printing/devices.h"
#include "printing/docservices.h"
#include "printing/engine.h"
#include "printing/printing.h"
#include "printing/progress.h"
#include "stocks/layoutgeom.h"
#include "gxwin/userfolder.h"

namespace {

// The ending a file name must have for prnListAddOns to try it as an add-on.
constexpr const char* kSuffix = "cdprint.so";

// Folds the letters A to Z only; other characters compare as they are, so the result does not
// depend on a locale.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return s;
}

// Cuts the text to capacity - 1 characters and always terminates it: a field of 32 takes at most
// 31 characters. A null or zero-sized target is left alone, so callers may pass an output they do
// not want.
void CopyOut(GXCHAR* out, int32_t capacity, const std::u16string& text) {
  if (!out || capacity <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.c_str(), n, out);
  out[n] = 0;
}

std::u16string Text(const GXCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

std::string ProgramFolder() {
  // readlink writes no terminator, so one byte of the buffer is kept back for the zero set below.
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  path[n] = 0;
  std::string p(path);
  const size_t slash = p.rfind('/');
  // The slash stays on the end, so callers append a name directly. An empty result means the
  // folder is unknown.
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// An add-on's name is a plain file name: nothing from a stock can point the
// loader at another folder.
bool PlainName(const std::u16string& name) {
  if (name.empty() || name.size() > 200) return false;
  // Dots and slashes are outside the set, so "../x" is refused, and so is a name that already
  // carries its ".so".
  for (char16_t c : name)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
          c == u'-'))
      return false;
  return true;
}

// The part of a reference before its first backslash: "etchcdprint\Studio" gives "etchcdprint".
// Without a backslash, find gives npos and the whole text is the name.
std::u16string NameOfRef(const GXCHAR* reference) {
  std::u16string r = Text(reference);
  return r.substr(0, r.find(u'\\'));
}

// Keeps the slash; a path without one gives an empty folder, because npos + 1 wraps to 0.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The user's program folder, as the frame names it ($XDG_DATA_HOME/korvaline/):
// the add-ons keep the user's own data there.
std::u16string UserFolder() {
  // The window library's per-user program folder, with a '/' after it
  // (empty when the user has no home folder).
  char16_t folder[4096] = {};
  if (!gxGetUserProgPath(folder, 4096)) return std::u16string();
  return std::u16string(folder) + u"/";
}

// Loads a module quietly (no message on failure); null when it does not
// load. A module that loads stays loaded.
void* LoadQuiet(const std::string& path) {
  struct stat st {};
  // The empty path that prnEngineDllPath gives for a refused name ends here, as do missing files
  // and folders, before dlopen is asked.
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  // RTLD_NOW makes a module with unresolved functions fail here and not in the middle of a print.
  // RTLD_LOCAL keeps the modules' symbols apart, since they export entry points of the same names.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// Asks the module's entry point for an engine, giving it the module's own folder and the user's
// folder. Null when the module has no such entry point. The two strings live only until init
// returns, so an engine that needs them later has to copy them.
KorvalineBitmapPrintEngine* MakeEngine(void* module, const std::string& path) {
  auto init = reinterpret_cast<InitBitmapPrintEngineUnicodeProc>(dlsym(module, "InitBitmapPrintEngineUnicode"));
  if (!init) return nullptr;
  const std::u16string folder = kvos::ToUtf16(FolderOf(path)), user = UserFolder();
  return init(folder.c_str(), user.c_str());
}

// One engine of the cache under the path it was loaded from. The entry owns the reference the
// engine was created with, and prnReleaseEngineCache gives it back.
struct CacheEntry {
  std::string path;
  KorvalineBitmapPrintEngine* engine;
};
std::vector<CacheEntry> g_cache;
// The references prnAddOnUsable found usable, in capitals and without duplicates, in the order
// found. Releasing the engine cache does not empty it.
std::vector<std::u16string> g_usable;

// The sections of an add-on's settings: its own, and with a setup name the
// setup's.
std::u16string AddOnSection(const PRINTSETSTR* s, bool setup) {
  std::u16string section = u"Print\\Addon\\" + Text(s->addOnName);
  if (setup) section += u"\\" + Text(s->deviceSetupName);
  return section;
}

}  // namespace

// An unknown program folder stays empty instead of becoming the relative path "printaddon/", which
// would be looked up in the current folder.
std::string prnAddOnFolder() {
  const std::string folder = ProgramFolder();
  return folder.empty() ? folder : folder + "printaddon/";
}

// The module file for a reference: "etchcdprint\Studio" gives "etchcdprint.so" in the add-on
// folder. Only the name part is checked, as the setup part never enters the path. Empty for a
// refused name or an unknown folder, which callers treat as no module.
std::string prnEngineDllPath(const GXCHAR* reference) {
  const std::u16string name = NameOfRef(reference);
  if (!PlainName(name) || prnAddOnFolder().empty()) return std::string();
  return prnAddOnFolder() + kvos::ToUtf8(name) + ".so";
}

// Copies the name part to out and returns the setup part as a pointer into reference itself, so it
// lasts only as long as that text does. Null means there is no backslash; a reference ending in
// one returns a pointer to an empty string instead.
const GXCHAR* prnDllNameOfRef(const GXCHAR* reference, GXCHAR* out, int32_t capacity) {
  CopyOut(out, capacity, NameOfRef(reference));
  if (!reference) return nullptr;
  for (const GXCHAR* p = reference; *p; ++p)
    if (*p == u'\\') return p + 1;
  return nullptr;
}

void prnSetupNameOfRef(const GXCHAR* reference, GXCHAR* out, int32_t capacity) {
  const std::u16string r = Text(reference);
  // Only the first backslash divides: "a\b\c" has the setup name "b\c".
  const size_t at = r.find(u'\\');
  CopyOut(out, capacity, at == std::u16string::npos ? std::u16string() : r.substr(at + 1));
}

// Makes a new engine outside the cache. The caller owns its reference and gives it back with
// Release. The module stays loaded, as the engine's code lives in it.
KorvalineBitmapPrintEngine* prnCreateEngine(const GXCHAR* reference) {
  const std::string path = prnEngineDllPath(reference);
  void* module = LoadQuiet(path);
  return module ? MakeEngine(module, path) : nullptr;
}

// Asks the module whether it can be used without making an engine. menuText, when given, must hold
// 128 characters, because the whole buffer is copied; it is emptied first, so the early returns
// leave an empty text.
int32_t prnEngineAvailable(const GXCHAR* reference, GXCHAR* menuText) {
  if (menuText) menuText[0] = 0;
  const std::string path = prnEngineDllPath(reference);
  void* module = LoadQuiet(path);
  if (!module) return 0;
  auto available = reinterpret_cast<PrintEngineAvailableUnicodeProc>(dlsym(module, "PrintEngineAvailableUnicode"));
  if (!available) return 0;
  const std::u16string folder = kvos::ToUtf16(FolderOf(path)), user = UserFolder();
  char16_t text[128] = {0};
  const int32_t answer = available(text, folder.c_str(), user.c_str());
  // The last place is ended here whatever the module wrote, so the copy handed on is terminated.
  text[127] = 0;
  if (menuText) std::copy_n(text, 128, menuText);
  return answer ? 1 : 0;
}

// Returns an engine with a reference of the caller's own, to be given back with Release; the cache
// keeps the one from creation. Paths are compared without regard to the case of A to Z.
KorvalineBitmapPrintEngine* prnGetCachedEngine(const std::string& path) {
  for (const CacheEntry& e : g_cache) {
    if (SameText(kvos::ToUtf16(e.path), kvos::ToUtf16(path))) {
      e.engine->ops->AddRef(e.engine);
      return e.engine;
    }
  }
  void* module = LoadQuiet(path);
  if (!module) return nullptr;
  KorvalineBitmapPrintEngine* engine = MakeEngine(module, path);
  // A module that makes no engine is not kept loaded for the cache.
  if (!engine) {
    dlclose(module);
    return nullptr;
  }
  g_cache.push_back(CacheEntry{path, engine});
  // The second reference, for the caller. Without it the caller's Release would give up the one
  // the cache entry relies on.
  engine->ops->AddRef(engine);
  return engine;
}

void prnReleaseEngineCache() {
  // Only the cache's own reference is given back: an engine still held elsewhere lives until its
  // holder releases it. The modules are therefore not closed here.
  for (CacheEntry& e : g_cache) e.engine->ops->Release(e.engine);
  g_cache.clear();
}

int32_t prnEngineCacheSize() { return static_cast<int32_t>(g_cache.size()); }

// Takes two zero-terminated strings in a row, the reference and a setup name; the second
// terminator must be there even when the setup name is empty. With a setup name the cached engine
// is asked, without one it is enough that the module file exists.
int32_t prnAddOnUsable(const GXCHAR* doubleString) {
  if (!doubleString) return 0;
  const std::u16string reference(doubleString);
  const std::u16string setup(doubleString + reference.size() + 1);
  int32_t usable = 0;
  if (!setup.empty()) {
    if (KorvalineBitmapPrintEngine* engine = prnGetCachedEngine(prnEngineDllPath(reference.c_str()))) {
      const size_t at = reference.find(u'\\');
      const std::u16string part = at == std::u16string::npos ? std::u16string() : reference.substr(at + 1);
      // The engine gets the part of the reference after the backslash, or null when the reference
      // has none.
      usable = engine->ops->IsAvailable(engine, at == std::u16string::npos ? nullptr : part.c_str()) ? 1 : 0;
      engine->ops->Release(engine);
    }
  } else {
    struct stat st {};
    const std::string path = prnEngineDllPath(reference.c_str());
    usable = !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
  }
  if (usable) {
    // Capitals make "EtchCdPrint" and "etchcdprint" one entry. Only references found usable are
    // noted, cut to 128 characters.
    const std::u16string key = Upper(reference.substr(0, 128));
    if (std::find(g_usable.begin(), g_usable.end(), key) == g_usable.end()) g_usable.push_back(key);
  }
  return usable;
}

const std::vector<std::u16string>& prnUsableAddOns() { return g_usable; }

int32_t prnEngineNeedsItsStocks(KorvalineBitmapPrintEngine* engine) {
  // GetCategory may be null in an engine's operations, so it is tested before it is called.
  if (!engine || !engine->ops->GetCategory) return 0;
  char16_t category[129] = {0};
  if (!engine->ops->GetCategory(engine, category)) return 0;
  category[128] = 0;
  return SameText(category, u"Lightscribe") ? 1 : 0;
}

// Tries the matching files of the add-on folder by making an engine from each, and lists those
// that are available and have a display name. The engines are released again; the list holds names
// only. Null with a count of 0 when there are none; otherwise the caller frees it with
// prnFreeAddOnList.
ADDONENTRYSTR* prnListAddOns(int32_t* count) {
  if (count) *count = 0;
  const std::string folder = prnAddOnFolder();
  std::vector<std::string> files;
  if (DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str())) {
    while (dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      const size_t n = std::char_traits<char>::length(kSuffix);
      // The name must be longer than the ending, so a file called just "cdprint.so" is not listed.
      if (name.size() > n && name.compare(name.size() - n, n, kSuffix) == 0) files.push_back(name);
    }
    closedir(dir);
  }
  // The folder's order, made the same on every system.
  std::sort(files.begin(), files.end());
  std::vector<ADDONENTRYSTR> found;
  for (const std::string& file : files) {
    // Takes off ".so", so "etchcdprint.so" becomes "etchcdprint". The name then passes the same
    // check as any reference: "my.cdprint.so" is skipped for its inner dot.
    const std::u16string name = kvos::ToUtf16(file.substr(0, file.size() - 3));
    KorvalineBitmapPrintEngine* engine = prnCreateEngine(name.c_str());
    if (!engine) continue;
    char16_t display[256] = {0};
    if (engine->ops->IsAvailable(engine, nullptr) && engine->ops->GetString(engine, 0, 8, display, 255) &&
        display[0]) {
      // Starts with all members cleared, so the setup pointers prnFreeAddOnList deletes are null
      // unless someone fills them.
      ADDONENTRYSTR entry{};
      CopyOut(entry.displayName, 256, display);
      CopyOut(entry.name, 261, name);
      found.push_back(entry);
    }
    engine->ops->Release(engine);
  }
  if (found.empty()) return nullptr;
  auto* list = new ADDONENTRYSTR[found.size()];
  std::copy(found.begin(), found.end(), list);
  if (count) *count = static_cast<int32_t>(found.size());
  return list;
}

// The count must be the one prnListAddOns gave with this list. A null list is accepted.
void prnFreeAddOnList(ADDONENTRYSTR* list, int32_t count) {
  for (int32_t i = 0; list && i < count; ++i) {
    delete list[i].setupNames;
    delete list[i].setupUsed;
  }
  delete[] list;
}

// Answers 0 only when no engine could be made; an engine without setups gives 1 and an empty list.
int32_t prnListSetupNames(const GXCHAR* reference, std::vector<std::u16string>* names) {
  if (names) names->clear();
  KorvalineBitmapPrintEngine* engine = prnCreateEngine(reference);
  if (!engine) return 0;
  // An engine that answers every index with an empty name ends the list.
  for (int32_t i = 0; i < 4096; ++i) {
    char16_t name[512] = {0};
    if (!engine->ops->GetDeviceSetupName(engine, i, name, 512) || !name[0]) break;
    name[511] = 0;
    if (names) names->push_back(name);
  }
  // After sorting, a name's place in the list is no longer the index the engine knows it by.
  // prnFindDeviceBySetup gets the index back from a name.
  if (names) std::sort(names->begin(), names->end());
  engine->ops->Release(engine);
  return 1;
}

// Attaches the add-on a reference names to the settings, or detaches the current one when the
// reference is null. The settings own the engine's reference. A new engine is stored only once it
// says it is available; otherwise it is released and the answer is 0.
int32_t prnSelectAddOn(PRINTSETSTR* s, PRINTDLGSTR* devices, const GXCHAR* reference) {
  if (!s) return 0;
  const std::u16string name = NameOfRef(reference).substr(0, 260);
  GXCHAR setup[261] = {0};
  prnSetupNameOfRef(reference, setup, 261);
  // Only the name part decides. Going from "etchcdprint\A" to "etchcdprint\B" is no change: the
  // engine stays, and the setup name is read from it below for the current device index.
  const bool change = (!reference && s->engine) ||
                      (reference && (!s->engine || !SameText(name, Text(s->addOnName))));
  if (change) {
    if (s->engine) s->engine->ops->Release(s->engine);
    s->engine = nullptr;
    if (reference) {
      KorvalineBitmapPrintEngine* engine = prnCreateEngine(reference);
      if (!engine) return 0;
      if (!engine->ops->IsAvailable(engine, nullptr)) {
        engine->ops->Release(engine);
        return 0;
      }
      // Must be in place before the settings are loaded, since that makes the engine list its
      // qualities through the callback.
      if (!engine->callback) engine->callback = prnEngineCallbacks();
      s->engine = engine;
      CopyOut(s->addOnName, 32, name);
      // The setup name has to be stored before prnLoadAddOnSettings, which uses it to choose the
      // section to read and to find the device.
      CopyOut(s->deviceSetupName, 128, setup);
      s->outputKind = s->printOrigin == 2 ? PRN_OUT_PLAIN_PAPER : PRN_OUT_ENGINE;
      prnLoadAddOnSettings(HWND(), s);
    } else {
      s->outputKind = PRN_OUT_PRINTER;
      s->addOnName[0] = 0;
      s->deviceSetupName[0] = 0;
    }
    // The listed devices belong to the output chosen before.
    prnClearDeviceList(devices);
  }
  // The engine has the last word on the setup name: loading the settings may have chosen another
  // device than the reference named.
  if (s->engine) {
    char16_t current[128] = {0};
    s->engine->ops->GetDeviceSetupName(s->engine, s->deviceIndex, current, 128);
    current[127] = 0;
    CopyOut(s->deviceSetupName, 128, current);
  } else {
    s->deviceSetupName[0] = 0;
  }
  return 1;
}

int32_t prnFindDeviceBySetup(PRINTSETSTR* s) {
  if (!s || !s->engine) return 0;
  // A negative answer means no device has this setup name; the device index then stays as it was.
  const int32_t device = s->engine->ops->FindDeviceBySetupName(s->engine, s->deviceSetupName);
  if (device < 0) return 0;
  s->deviceIndex = device;
  return 1;
}

// Looks for the module file only. Nothing is loaded, so a 1 does not say that the engine works.
int32_t prnAddOnDllExists(const GXCHAR* name) {
  struct stat st {};
  const std::string path = prnEngineDllPath(name);
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
}

// Answers 1 only when the add-on is newly found. The setting written here makes later calls answer
// 0 without loading the module; an add-on that is not available leaves no mark and is tried again
// next time.
int32_t prnDetectAddOn(const GXCHAR* name) {
  if (!name || !name[0]) return 0;
  if (gxGetCfgInt(u"PrintAddOn", name, 0) == 1) return 0;
  if (!prnEngineAvailable(name, nullptr)) return 0;
  gxWriteCfgInt(u"PrintAddOn", name, 1);
  return 1;
}

int32_t prnDetectDefaultAddOn() { return prnDetectAddOn(u"etchcdprint"); }

namespace {
// Both bitmap print types give the same mask; any other type, or none, gives 0.
int32_t MaskOfType(const GXCHAR* type) {
  const std::u16string t = Text(type);
  return SameText(t, u"USE_BITMAP") || SameText(t, u"USE_BITMAP_V5") ? 29 : 0;
}
}  // namespace

int32_t prnJobAddOnMask(PRINTSETSTR* s) {
  // The stock record is read only while the job has a stock in use.
  if (!s || !s->jobStock.inUse) return 0;
  return MaskOfType(stkGetAttribute(&s->jobStock.record, u"CustomPrintType", nullptr));
}

// The mask for the print type of the block the view shows. A view without a layout set, a layout
// index out of range or a block without a print type gives 0, so nothing is disabled.
int32_t prnAddOnDisabledCommands(VIEWSTR* view) {
  if (!view || !view->document || !view->document->layoutSet) return 0;
  LAYOUTSETSTR* set = view->document->layoutSet;
  if (view->layout < 0 || view->layout >= set->layoutCount || view->block < 0) return 0;
  GXCHAR type[64];
  if (!stkBlockPrintType(set, view->layout, view->block, type, 64)) return 0;
  return MaskOfType(type);
}

// Output that does not go to an engine has nothing to object, so it answers 1. Engine output
// without an engine attached answers 0.
int32_t prnEngineCanClose(HWND window, PRINTSETSTR* s, int32_t ask) {
  if (!s || s->outputKind != PRN_OUT_ENGINE) return 1;
  if (!s->engine) return 0;
  return s->engine->ops->CanClose(s->engine, static_cast<uintptr_t>(window.id), ask) ? 1 : 0;
}

int32_t prnEngineType(PRINTSETSTR* s) {
  if (!s || s->outputKind != PRN_OUT_ENGINE || !s->engine) return 0;
  return s->engine->ops->GetEngineType(s->engine);
}

void prnClearDeviceList(PRINTDLGSTR* list) {
  if (!list) return;
  // The names keep one terminator, so a reader walking the strings finds an empty one at once.
  list->names.assign(1, u'\0');
  list->displays.clear();
  list->entries.clear();
  list->count = 0;
  list->engineList = 0;
}

// Writes the settings to the add-on's own section and, with a setup name, to the setup's as well.
// For setup "A" of "etchcdprint" these are Print\Addon\etchcdprint and Print\Addon\etchcdprint\A.
// Loading reads only one of them, the setup's when there is a setup name.
int32_t prnSaveAddOnSettings(PRINTSETSTR* s) {
  if (!s || !s->addOnName[0]) return 1;
  const int32_t several =
      s->severalDevices ? static_cast<int32_t>(std::min<size_t>(s->deviceList.size(), PRN_MAX_SEVERAL_DEVICES)) : 0;
  for (int32_t pass = 0; pass < (s->deviceSetupName[0] ? 2 : 1); ++pass) {
    const std::u16string section = AddOnSection(s, pass == 1);
    gxWriteCfgInt(section.c_str(), u"Device", s->deviceIndex);
    gxWriteCfgInt(section.c_str(), u"DeviceBin", s->deviceQuality);
    // Names from a longer list saved earlier may stay behind under their keys; this count keeps
    // loading from reading them. It is 0 while a single device is chosen.
    gxWriteCfgInt(section.c_str(), u"DeviceMultiple", several);
    for (int32_t i = 0; i < several; ++i) {
      const std::u16string key = u"DeviceMultiple" + kvos::ToUtf16(std::to_string(i));
      // Cut to 511 characters, which with the terminator fill the 512 that loading reads into.
      gxWriteCfgString(section.c_str(), key.c_str(), s->deviceList[static_cast<size_t>(i)].substr(0, 511).c_str());
    }
  }
  return 1;
}

namespace {

// How many qualities the chosen device offers (every device's list while
// several devices are chosen); 0 when the engine lists none.
int32_t QualityCount(HWND owner, PRINTSETSTR* s) {
  KorvalineBitmapPrintEngine* e = s->engine;
  if (!e) return 0;
  // The engine reports its qualities through the callback, so it needs one before it is asked.
  if (!e->callback) e->callback = prnEngineCallbacks();
  // A collector without a buffer makes AddString count only and store nothing.
  PRNCOLLECTORSTR counted{};
  if (!e->ops->EnumQualities(e, static_cast<uintptr_t>(owner.id), s->severalDevices ? -1 : s->deviceIndex, &counted))
    return 0;
  return std::max(0, counted.count);
}

}  // namespace

// Reads back what prnSaveAddOnSettings wrote. The order matters: the device and the several
// devices come first, because they decide which qualities the saved one is held against.
int32_t prnLoadAddOnSettings(HWND owner, PRINTSETSTR* s) {
  if (!s || !s->addOnName[0]) return 1;
  const std::u16string section = AddOnSection(s, s->deviceSetupName[0] != 0);
  const int32_t saved = gxGetCfgInt(section.c_str(), u"Device", 0);
  // The engine turns the saved index and the setup name into the index of a device it has now.
  // Without an engine the saved index is taken as it is.
  s->deviceIndex = s->engine ? s->engine->ops->DeviceIndex(s->engine, static_cast<uintptr_t>(owner.id), saved,
                                                           s->deviceSetupName)
                             : saved;
  // The saved several devices: a count the settings store could hold
  // anything in, read only as far as a job names devices.
  const int32_t several = gxGetCfgInt(section.c_str(), u"DeviceMultiple", 0);
  if (several > 0) {
    s->severalDevices = 1;
    s->deviceList.clear();
    for (int32_t i = 0; i < std::min<int32_t>(several, PRN_MAX_SEVERAL_DEVICES); ++i) {
      const std::u16string key = u"DeviceMultiple" + kvos::ToUtf16(std::to_string(i));
      char16_t name[512] = {0};
      gxGetCfgString(section.c_str(), key.c_str(), u"", name, 512);
      name[511] = 0;
      if (name[0]) s->deviceList.emplace_back(name);
    }
    // The names come from an earlier session, so they are checked once the list is complete.
    prnValidateDeviceList(owner, s);
  }
  // The quality is one the device offers (as the Print dialog's list shows
  // them); anything else the settings hold, damaged or written by hand for
  // another device, is the default quality. A print without the dialog
  // hands the engine nothing it did not offer.
  const int32_t quality = gxGetCfgInt(section.c_str(), u"DeviceBin", 0);
  // Without an engine there is no list to hold it against.
  const bool offered = s->engine ? quality < QualityCount(owner, s) : true;
  // With three qualities offered, a saved 2 is kept, while 3 and -1 become 0. An engine that lists
  // no qualities also gives 0.
  s->deviceQuality = quality >= 0 && offered ? quality : 0;
  return 1;
}

// ---------------------------------------------------------------------------
// The callback object.

namespace {

// Called by an engine for each text of a list, in two passes over the same collector type. Without
// a buffer it measures: "Low" and "Normal" give a count of 2 and a longest of 7, terminator
// included. With a buffer it fills slots of that width, so "Normal" starts at character 7. The
// count picks the slot and must start the second pass at 0.
int32_t AddString(KorvalineBitmapPrintEngineCallback*, int32_t, const char16_t* text, PRNCOLLECTORSTR* c) {
  if (!c || !text) return 1;
  const int32_t length = static_cast<int32_t>(std::min<size_t>(std::char_traits<char16_t>::length(text), 4096));
  if (!c->buffer) {
    c->longest = std::max(c->longest, length + 1);
    ++c->count;
    return 1;
  }
  // The filling pass: the table holds count x longest characters, made
  // after the counting pass; a text longer than then is cut.
  if (c->longest <= 0) return 1;
  char16_t* slot = c->buffer + static_cast<size_t>(c->count) * static_cast<size_t>(c->longest);
  const int32_t n = std::min(length, c->longest - 1);
  std::copy_n(text, n, slot);
  slot[n] = 0;
  ++c->count;
  return 1;
}

// Counts the device and hands it to the collector's function, if it has one. The name also serves
// as the display text.
int32_t AddDevice(KorvalineBitmapPrintEngineCallback*, int32_t, const char16_t* name, PRNCOLLECTORSTR* c) {
  if (!c || !name) return 1;
  ++c->count;
  if (c->each) c->each(name, name, c->user);
  return 1;
}

// Builds the progress text for the item being printed: "Copy %d of %d" on the second of five
// copies becomes "Copy 2 of 5". The engine's format is read by hand and never given to a printf
// function, so only %d and %% mean anything. Without a current item nothing is reported.
int32_t Status(KorvalineBitmapPrintEngineCallback*, const char16_t* format, int32_t position, int32_t maximum,
               void* job) {
  auto* j = static_cast<PRINTJOBSTR*>(job);
  if (!j || !j->settings.currentEngineItem || !format) return 1;
  int32_t counter = 0, total = 0;
  prnEngineItemCopies(j->settings.currentEngineItem, &counter, &total);
  // The format's two integers: the copy counter and the copy total.
  std::u16string text;
  int32_t used = 0;
  for (const char16_t* p = format; *p && text.size() < 511; ++p) {
    // A third %d finds used at 2 and is copied as plain text.
    if (p[0] == u'%' && p[1] == u'd' && used < 2) {
      const std::string n = std::to_string(used++ == 0 ? counter : total);
      text += kvos::ToUtf16(n);
      ++p;
    } else if (p[0] == u'%' && p[1] == u'%') {
      text += u'%';
      ++p;
    } else {
      text += *p;
    }
  }
  // A number put in near the limit can take the text past 511 characters, hence the last cut.
  prnReportProgress(j, text.substr(0, 511).c_str(), position, maximum);
  return 1;
}

// Turns the pump's answer round: 1 when winPrintPump gives 0, else 0.
int32_t CheckCancel(KorvalineBitmapPrintEngineCallback*, int32_t reset, void*) { return winPrintPump(reset) ? 0 : 1; }
int32_t Yield(KorvalineBitmapPrintEngineCallback*) { return 1; }

// The waits and names go to the print-manager job of the running job's
// settings; jobs without one (every job this designer prints itself) have
// nothing to tell.
pm::IKVPrintSvrJob* ManagerJob() {
  PRINTJOBSTR* job = prnCurrentJob();
  return job ? static_cast<pm::IKVPrintSvrJob*>(job->settings.printManagerJob) : nullptr;
}

// The engine waits for the user: the print manager is told; while it
// keeps this job behind another job's wait (S_FALSE) it is asked again
// every 100 ms, the frame's messages dispatched meanwhile. The frame then
// comes to the front, where the user answers.
int32_t Stalled(KorvalineBitmapPrintEngineCallback*, const char16_t* text) {
  pm::IKVPrintSvrJob* job = ManagerJob();
  if (!job) return 1;
  const std::u16string status = Text(text);
  // Any answer but PM_S_FALSE ends the wait.
  while (job->Stalled(status) == pm::PM_S_FALSE) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (gxCheckMessage(mnhWndFrame) && gxDispatch(mnhWndFrame, 3, 0, HWND())) {
    }
  }
  // The frame may have been closed by a message dispatched during the wait, so it is tested again
  // before it is raised.
  if (mnhWndFrame && IsWindow(mnhWndFrame)) BringWindowToTop(mnhWndFrame);
  return 1;
}
int32_t Resume(KorvalineBitmapPrintEngineCallback*, const char16_t* text) {
  if (pm::IKVPrintSvrJob* job = ManagerJob()) job->Resume(Text(text));
  return 1;
}
int32_t SetWindow(KorvalineBitmapPrintEngineCallback*, uintptr_t window) {
  if (pm::IKVPrintSvrJob* job = ManagerJob()) job->SetWindow(static_cast<uint32_t>(window));
  return 1;
}
int32_t SetDeviceName(KorvalineBitmapPrintEngineCallback*, const char16_t* name) {
  if (pm::IKVPrintSvrJob* job = ManagerJob()) job->SetDeviceName(Text(name));
  return 1;
}

// The add-on's private settings lie beside its setups, as in Print\Addon\etchcdprint\Private.
std::u16string PrivateSection(const char16_t* addOn) {
  return (u"Print\\Addon\\" + Text(addOn) + u"\\Private").substr(0, 511);
}

// A missing default counts as an empty text. Without a key or room for an answer it returns 0 and
// leaves the buffer alone.
int32_t GetPrivateString(KorvalineBitmapPrintEngineCallback*, const char16_t* addOn, const char16_t* key,
                         const char16_t* def, char16_t* buffer, int32_t length) {
  if (!key || !buffer || length <= 0) return 0;
  return gxGetCfgString(PrivateSection(addOn).c_str(), key, def ? def : u"", buffer, length);
}

int32_t WritePrivateString(KorvalineBitmapPrintEngineCallback*, const char16_t* addOn, const char16_t* key,
                           const char16_t* value) {
  if (!key) return 0;
  return gxWriteCfgString(PrivateSection(addOn).c_str(), key, value) ? 1 : 0;
}

int32_t GetLink(KorvalineBitmapPrintEngineCallback*, const char16_t* parameter, char16_t* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  // Emptied first, so the engine finds a terminated text even when there is no link service.
  buffer[0] = 0;
  return docServices.webLink ? docServices.webLink(u"printaddon", buffer, length, parameter) : 0;
}

// The entries are matched by position to the members of KorvalineBitmapPrintEngineCallbackOps.
// Stalled, Resume and SetDeviceName have the same signature, so swapping them would compile and
// call the wrong one.
const KorvalineBitmapPrintEngineCallbackOps kCallbackOps{
    AddString, AddDevice, Status,        CheckCancel,      Yield,           Stalled,
    Resume,    SetWindow, SetDeviceName, GetPrivateString, WritePrivateString, GetLink};

// The designer's callback object: the operations above, one object for
// the process, never freed.
struct KorvalineCallbacks : KorvalineBitmapPrintEngineCallback {
  KorvalineCallbacks() : KorvalineBitmapPrintEngineCallback{&kCallbackOps} {}
};

}  // namespace

KorvalineBitmapPrintEngineCallback* prnEngineCallbacks() {
  // Made on the first call; later calls return the same object, so any number of engines can share
  // it. It holds no state of its own beyond the operations.
  static KorvalineCallbacks callbacks;
  return &callbacks;
}
