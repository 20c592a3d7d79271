// The LightScribe engine's operations.
#include "lsengine.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "gxmemman/xml.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"
#include "gxwin/shellsvc.h"
#include "kvos/fileio.h"
#include "kvpower/stayawake.h"
#include "kvos/utf.h"
#include "win32/registry.h"

// Prints label bitmaps on LightScribe drives through system software loaded at run time. Callers
// work through the kOps table: an operation typically pairs Attach with Detach, gets a drive from
// GetDevice or OpenDevice, and lets lsShowError's answer decide on a retry. With an owner window,
// blocking drive calls run on a worker thread while the calling thread pumps messages and shows
// progress. Drive objects are counted references, shared with a short-lived cache. SetParamsOp
// must come before geometry and previews, which use its stock values, and GeometryOp supplies the
// resolution that cropping needs.
extern const GXRESTABLE gxres_etchcdprint;

namespace etchcd {

using namespace lscapi;

namespace {

// The resource table is registered on the first call, and the same handle then serves every
// string, dialog and icon lookup.
HINSTANCE Module() {
  static HINSTANCE module = gxRegisterResources(&gxres_etchcdprint);
  return module;
}

// A lookup that yields no characters gives an empty string, so callers can show or copy the result
// without a separate failure path.
std::u16string Text(uint32_t id) {
  char16_t buffer[1024] = {0};
  if (gxLoadString(Module(), id, buffer, 1024) <= 0) return std::u16string();
  return buffer;
}

std::u16string U16(const char* s) { return kvos::ToUtf16(std::string(s)); }

// Copies at most capacity - 1 characters and then terminates: "ABCDE" with a capacity of 4 arrives
// as "ABC". Cut text still counts as success; 0 means there was no buffer or no room for even the
// terminator.
int32_t CopyOut(const std::u16string& text, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.c_str(), n, buffer);
  buffer[n] = 0;
  return 1;
}

// The cast holds because NewEngine installs kOps, and it does so on an LSBitmapPrintEngine.
LSBitmapPrintEngine* Self(KorvalineBitmapPrintEngine* e) { return static_cast<LSBitmapPrintEngine*>(e); }

// The most recently made engine: message boxes reach its callback.
LSBitmapPrintEngine* g_current = nullptr;

// ---------------------------------------------------------------------------
// The system software.

std::mutex g_systemMutex;
// Whether the missing stay-awake request was told (once a process).
std::atomic<bool> g_toldNoStayAwake{false};
std::string g_systemPath;

// dladdr on this function's own address names the module that holds this code, which can be a
// shared object and not the host program. "/opt/app/printaddon/x.so" becomes
// "/opt/app/printaddon/" and then "/opt/app/". A path without a slash gives an empty folder,
// because npos + 1 is 0.
std::string ProgramFolder() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&ProgramFolder), &info) || !info.dli_fname) return std::string();
  std::string folder(info.dli_fname);
  folder = folder.substr(0, folder.rfind('/') + 1);
  // The engine lies in the program folder's "printaddon".
  const std::string addon = "printaddon/";
  // The length test must come first: for a folder shorter than the suffix the unsigned subtraction
  // would wrap.
  if (folder.size() >= addon.size() && folder.compare(folder.size() - addon.size(), addon.size(), addon) == 0)
    folder.resize(folder.size() - addon.size());
  return folder;
}

// The host program's folder.
std::string HostFolder() {
  char path[4096];
  // readlink does not terminate what it writes, so one byte of the buffer is kept back for the
  // zero set below.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  path[n] = 0;
  std::string p(path);
  return p.substr(0, p.rfind('/') + 1);
}

// The path is looked up at each call, so a change through lsSetSystemLibrary applies to the next
// object made. An empty setting means the library in the program folder. The handle is not closed,
// because the returned function and the objects made by it need the library's code to stay loaded.
LSCreateObjectProc SystemSoftware() {
  std::lock_guard<std::mutex> lock(g_systemMutex);
  const std::string path = g_systemPath.empty() ? ProgramFolder() + "lsstandin.so" : g_systemPath;
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return lib ? reinterpret_cast<LSCreateObjectProc>(dlsym(lib, "LSCreateObject")) : nullptr;
}

// Takes the pointer by reference and clears it, so a second Drop of the same variable does
// nothing.
template <typename T>
void Drop(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// ---------------------------------------------------------------------------
// Texts and boxes.

std::u16string WithDevice(const std::u16string& caption, const std::u16string& device) {
  return device.empty() ? caption : caption + u" - " + device;
}

// Shows a box with the open drive's name added to the caption, as in "LightScribe - name". The
// callback is told of the stall before the box opens and of the end after it closes, so every path
// through here must reach Resume.
int32_t MessageBox(LSBitmapPrintEngine* e, uintptr_t window, const std::u16string& text, const std::u16string& caption,
                   uint32_t style) {
  KorvalineBitmapPrintEngineCallback* c = e ? e->callback : nullptr;
  if (c) {
    c->ops->SetWindow(c, window);
    c->ops->Stalled(c, nullptr);
  }
  // The counter is read before the box and compared after it, so a change belongs to this box and
  // not to an earlier one.
  const int32_t unscripted = gxScriptUnscripted();
  const int32_t answer =
      gxMessageBoxHelp(HWND(static_cast<uint32_t>(window)), text.c_str(), WithDevice(caption, e->openName).c_str(),
                       style, 0);
  // Nobody answered (a run without a user): the box took its default,
  // which must not start the same question over and over.
  if (e) e->unanswered = gxScriptUnscripted() != unscripted;
  if (c) c->ops->Resume(c, nullptr);
  return answer;
}

constexpr uint32_t kExclamation = 0x30;

// Each row ties a status to its handling flags and to the resource id of its message. The last row
// is the fallback of lsErrorRow and must stay last; a new status goes above it.
const LSERRORSTR kErrors[] = {
    {LSCAPI_E_LOADLIBRARY_ERROR, "LSCAPI_E_LOADLIBRARY_ERROR", true, false, false, 215},
    {LSCAPI_E_COMMUNICATIONS, "LSCAPI_E_COMMUNICATIONS", true, false, false, 200},
    {LSCAPI_E_SERVICE, "LSCAPI_E_SERVICE", true, false, false, 200},
    {LSCAPI_E_MEMORY_ERROR, "LSCAPI_E_MEMORY_ERROR", true, false, false, 201},
    {LSCAPI_E_BAD_ARGUMENT, "LSCAPI_E_BAD_ARGUMENT", true, false, false, 201},
    {LSCAPI_E_HARDWARE, "LSCAPI_E_HARDWARE", true, false, false, 201},
    {LSCAPI_E_INTERNAL_ERROR, "LSCAPI_E_INTERNAL_ERROR", true, false, false, 201},
    {LSCAPI_E_PREVIEW_FAILED, "LSCAPI_E_PREVIEW_FAILED", true, false, false, 201},
    {LSCAPI_E_IMAGE_UNSUPPORTED, "LSCAPI_E_IMAGE_UNSUPPORTED", false, false, false, 202},
    {LSCAPI_E_IMAGE_INVALID, "LSCAPI_E_IMAGE_INVALID", false, false, false, 202},
    {LSCAPI_E_PREVIEW_UNSUPPORTED, "LSCAPI_E_PREVIEW_UNSUPPORTED", false, false, false, 202},
    {LSCAPI_E_REENTRANT, "LSCAPI_E_REENTRANT", true, false, false, 202},
    {LSCAPI_E_UNSUPPORTED_DRIVE, "LSCAPI_E_UNSUPPORTED_DRIVE", false, false, true, 203},
    {LSCAPI_E_UNSUPPORTED_DRIVE_COMMUNICATIONS, "LSCAPI_E_UNSUPPORTED_DRIVE_COMMUNICATIONS", false, false, true, 203},
    {LSCAPI_E_CORRUPT_DRF, "LSCAPI_E_CORRUPT_DRF", false, false, true, 203},
    {LSCAPI_E_DRF_VERSION_MISMATCH, "LSCAPI_E_DRF_VERSION_MISMATCH", false, false, true, 203},
    {LSCAPI_E_MEDIA_UNSUPPORTED_ID, "LSCAPI_E_MEDIA_UNSUPPORTED_ID", false, true, true, 203},
    {LSCAPI_E_UNSUPPORTED_MEDIA, "LSCAPI_E_UNSUPPORTED_MEDIA", false, true, true, 203},
    {LSCAPI_E_MEDIA_INVALIDPARAMS, "LSCAPI_E_MEDIA_INVALIDPARAMS", false, true, false, 204},
    {LSCAPI_E_MEDIA_NOT_SUPPORTED_BY_DRIVE, "LSCAPI_E_MEDIA_NOT_SUPPORTED_BY_DRIVE", false, false, false, 204},
    {LSCAPI_E_UNSUPPORTED_MEDIA_NO_UPDATE, "LSCAPI_E_UNSUPPORTED_MEDIA_NO_UPDATE", false, true, false, 204},
    {LSCAPI_E_INCOMPATIBLE_MEDIA, "LSCAPI_E_INCOMPATIBLE_MEDIA", false, true, false, 204},
    {LSCAPI_E_INVALID_MEDIA_ORIENTATION, "LSCAPI_E_INVALID_MEDIA_ORIENTATION", false, true, false, 205},
    {LSCAPI_E_NO_MEDIA, "LSCAPI_E_NO_MEDIA", false, true, false, 206},
    {LSCAPI_E_ABORTPRINT, "LSCAPI_E_ABORTPRINT", false, false, false, 207},
    {LSCAPI_E_DRIVE_TRAY_LOCKED, "LSCAPI_E_DRIVE_TRAY_LOCKED", false, true, false, 208},
    {LSCAPI_E_DRIVE_IN_USE, "LSCAPI_E_DRIVE_IN_USE", false, true, false, 208},
    {LSCAPI_E_NO_LIGHTSCRIBE_MEDIA, "LSCAPI_E_NO_LIGHTSCRIBE_MEDIA", false, true, false, 209},
    {LSCAPI_E_MEDIA_ID_READ_ERROR, "LSCAPI_E_MEDIA_ID_READ_ERROR", false, true, false, 209},
    {LSCAPI_E_DRIVE_CHANGED, "LSCAPI_E_DRIVE_CHANGED", false, false, false, 210},
    {LSCAPI_E_CALLBACK_EXCEPTION, "LSCAPI_E_CALLBACK_EXCEPTION", true, false, false, 211},
    {LSCAPI_E_PRINT_FILE, "LSCAPI_E_PRINT_FILE", false, false, false, 211},
    {LSCAPI_E_UNSUPPORTED_PRINT_QUALITY, "LSCAPI_E_UNSUPPORTED_PRINT_QUALITY", false, false, false, 211},
    {LSCAPI_E_FACILITY, "LSCAPI_E_FACILITY", true, false, false, 211},
    {0, "any other code", true, false, false, 211},
};

}  // namespace

// The search stops short of the last row, so an unlisted status falls through to it. The result
// refers to the static table and stays valid.
const LSERRORSTR& lsErrorRow(uint32_t status) {
  constexpr size_t n = std::size(kErrors);
  for (size_t i = 0; i + 1 < n; ++i)
    if (kErrors[i].code == status) return kErrors[i];
  return kErrors[n - 1];
}

namespace {

// Without a manager, or when the query fails, the link is empty. lsShowError takes that as having
// no update to offer.
std::u16string UpdateLink(LSBitmapPrintEngine* e) {
  char16_t link[1024] = {0};
  if (!e->manager || e->manager->UpdateLink(link, 1024) != LSCAPI_OK) return std::u16string();
  return link;
}

// The answer starts at 1, so a dialog that ends without one of the handled buttons counts as
// giving up.
struct MediaDialogState {
  std::u16string link;
  int32_t answer = 1;
};

// lParam carries the MediaDialogState given to gxGenDialogBox. Button 1015 answers 3, to go on
// with the disc as it is; 1016 opens the update link and 1017 does nothing more, and both answer
// 1, which ends the attempt.
LRESULT MediaDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  auto* st = reinterpret_cast<MediaDialogState*>(lParam);
  if (!st) return 0;
  switch (LOWORD(wParam)) {
    case 1015:
      st->answer = 3;
      return 1;
    case 1016:
      gxLaunchBrowser(st->link.c_str());
      st->answer = 1;
      return 1;
    case 1017:
      st->answer = 1;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Shows the message for a status and returns what the caller should do: 0 to try again, 1 to give
// up, 2 for a fatal error, and 3, in media mode only, to go on with an unsupported disc. Retry
// loops in this code test for 0, so any other answer ends them.
int32_t lsShowError(LSBitmapPrintEngine* e, uintptr_t window, uint32_t status, bool canRetry, bool noUpdate,
                    bool mediaMode) {
  const std::u16string caption = u"LightScribe";
  if (mediaMode) {
    const std::u16string link = noUpdate ? std::u16string() : UpdateLink(e);
    // With no link there is nothing to download, so a plain Yes/No question replaces the
    // three-button dialog. Yes maps to the same 3 that button 1015 gives.
    if (link.empty()) return MessageBox(e, window, Text(216), caption, MB_YESNO) == IDYES ? 3 : 1;
    MediaDialogState st;
    st.link = link;
    int32_t count = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(Module(), 104, &count);
    if (auto* c = e->callback) {
      c->ops->SetWindow(c, window);
      c->ops->Stalled(c, nullptr);
    }
    gxGenDialogBox(Module(), 104, HWND(static_cast<uint32_t>(window)), MediaDialogProc, items, count,
                   reinterpret_cast<intptr_t>(&st));
    if (items) gxFreeDialogData(items, count);
    if (auto* c = e->callback) c->ops->Resume(c, nullptr);
    return st.answer;
  }
  const LSERRORSTR& row = lsErrorRow(status);
  // These errors call for newer system software. A retry at once would fail in the same way, so
  // both paths answer 1 whether or not the browser was opened.
  if (row.update) {
    const std::u16string link = UpdateLink(e);
    if (link.empty()) {
      MessageBox(e, window, Text(200), caption, MB_OK);
      return 1;
    }
    if (MessageBox(e, window, Text(row.message), caption, MB_YESNO) == IDYES) gxLaunchBrowser(link.c_str());
    return 1;
  }
  // Cancel is offered only where OK means a retry; otherwise the box merely informs.
  const bool okCancel = row.retryable && !row.fatal && canRetry;
  const int32_t answer =
      MessageBox(e, window, Text(row.message), caption, (okCancel ? MB_OKCANCEL : MB_OK) | (row.fatal ? kExclamation : 0));
  if (row.fatal) return 2;
  // An unattended box takes its default button, which could be OK. Without the unanswered test a
  // caller's retry loop could then run for ever on a lasting error.
  if (row.retryable && answer == IDOK && !e->unanswered) return 0;
  return 1;
}

// ---------------------------------------------------------------------------
// The object cache.

void lsObjectCache::Put(int32_t key, Unknown* object) {
  // Stale entries are dropped on each Put and Take, as no timer does it. An object can therefore
  // outlive its due time until the cache is next used.
  Expire();
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.key == key; });
  if (it == entries_.end()) {
    entries_.push_back(Entry{nullptr, key, {}});
    it = entries_.end() - 1;
  }
  // The new reference is taken before the old one is released. If the same object is put again,
  // the other order could destroy it in between. A null object simply empties the slot.
  if (object) object->AddRef();
  if (it->object) it->object->Release();
  it->object = object;
  // Each Put restarts the 750 ms, so an object in steady use stays cached.
  it->due = std::chrono::steady_clock::now() + std::chrono::milliseconds(750);
}

// The returned object carries a reference of its own, which the caller must release. The cache
// keeps its reference, so the same object can be taken again before it expires.
Unknown* lsObjectCache::Take(int32_t key) {
  Expire();
  for (Entry& x : entries_)
    if (x.key == key && x.object) {
      x.object->AddRef();
      return x.object;
    }
  return nullptr;
}

// The slot and its key stay in the list with a null object, and a later Put under that key fills
// the slot again.
void lsObjectCache::Expire() {
  const auto now = std::chrono::steady_clock::now();
  for (Entry& x : entries_)
    if (x.object && now >= x.due) {
      x.object->Release();
      x.object = nullptr;
    }
}

void lsObjectCache::Clear() {
  for (Entry& x : entries_)
    if (x.object) x.object->Release();
  entries_.clear();
}

namespace {

// ---------------------------------------------------------------------------
// Devices.

bool Attach(LSBitmapPrintEngine* e) {
  // A failed creation is remembered in missing, so later calls on this engine fail at once and do
  // not load the library again.
  if (e->missing) return false;
  if (e->manager) {
    ++e->managerUses;
    return true;
  }
  // The reference that Take adds becomes the engine's own, and Detach drops it after the last use.
  if (Unknown* cached = e->cache.Take(lsObjectCache::kManager)) {
    e->manager = static_cast<Manager*>(cached);
    e->managerUses = 1;
    return true;
  }
  LSCreateObjectProc create = SystemSoftware();
  void* made = nullptr;
  if (!create || create(kClass, kManagerInterface, &made) != LSCAPI_OK || !made) {
    e->missing = true;
    return false;
  }
  e->manager = static_cast<Manager*>(made);
  e->managerUses = 1;
  return true;
}

// Undoes one successful Attach. At the last use the manager goes into the cache before the
// engine's reference is dropped, so an Attach within 750 ms gets the same object back and need not
// create a new one.
void Detach(LSBitmapPrintEngine* e) {
  if (!e->manager || --e->managerUses > 0) return;
  e->cache.Put(lsObjectCache::kManager, e->manager);
  Drop(e->manager);
  e->managerUses = 0;
}

// Does nothing when no drive is open, so callers may call it freely. An error on giving back the
// drive is shown but does not stop the clean-up, and the name is cleared last so that the error
// box still carries it.
void CloseDevice(LSBitmapPrintEngine* e, uintptr_t window) {
  if (!e->open) return;
  const STATUS s = e->open->GiveBackExclusiveUse();
  if (s != LSCAPI_OK) lsShowError(e, window, s, false, false, false);
  Drop(e->open);
  // Pairs with the Attach in OpenDevice, which holds the manager for as long as a drive is open.
  Detach(e);
  // No list position can equal this value in practice, so OpenDevice will not mistake the closed
  // drive for the one it is asked for.
  e->openIndex = INT32_MAX;
  e->openName.clear();
}

// Returns a reference that the caller must release, or null. Without a manager the loop treats the
// case as a library loading error, and a retry asks the manager again.
DiscPrinterEnumerator* Enumerator(LSBitmapPrintEngine* e, uintptr_t window, bool interactive) {
  if (Unknown* cached = e->cache.Take(lsObjectCache::kEnumerator)) return static_cast<DiscPrinterEnumerator*>(cached);
  for (;;) {
    DiscPrinterEnumerator* en = nullptr;
    const STATUS s = e->manager ? e->manager->EnumDiscPrinters(&en) : LSCAPI_E_LOADLIBRARY_ERROR;
    if (s == LSCAPI_OK && en) return en;
    if (!interactive || lsShowError(e, window, s, true, false, false) != 0) return nullptr;
  }
}

// Builds the name shown for a drive. With the name "Writer" and the path "D", driveFirst gives
// "(D) Writer", otherwise the result is "Writer (D:)"; without a path the bare name is used. An
// unusable drive gets a fixed text without a call to the printer, and ok turns false only when the
// display name could not be read.
std::u16string Name(LSBitmapPrintEngine* e, uintptr_t window, DiscPrinter* printer, bool interactive, bool unusable,
                    bool driveFirst, bool* ok) {
  if (ok) *ok = true;
  if (unusable) return u"Drive cannot currently be used.";
  char16_t name[256] = {0};
  for (;;) {
    const STATUS s = printer->DisplayName(name, 256);
    if (s == LSCAPI_OK) break;
    if (!interactive || lsShowError(e, window, s, true, false, false) != 0) {
      if (ok) *ok = false;
      return std::u16string();
    }
  }
  char16_t drive[64] = {0};
  if (printer->DrivePath(drive, 64) != LSCAPI_OK || !drive[0]) return name;
  return driveFirst ? u"(" + std::u16string(drive) + u") " + name : std::u16string(name) + u" (" + drive + u":)";
}

// Rebuilds the drive list and returns whether it holds any drive. The open drive is closed first,
// because openIndex counts into the list that is about to be cleared.
bool Refresh(LSBitmapPrintEngine* e, uintptr_t window, bool interactive) {
  CloseDevice(e, window);
  e->devices.clear();
  DiscPrinterEnumerator* en = Enumerator(e, window, true);
  if (!en) return false;
  int32_t count = 0;
  for (;;) {
    const STATUS s = en->Count(&count);
    if (s == LSCAPI_OK) break;
    if (!interactive || lsShowError(e, window, s, true, false, false) != 0) {
      count = 0;
      break;
    }
  }
  for (int32_t n = 0; n < count; ++n) {
    LSDEVICE d;
    d.index = n;
    // A printer still in the cache is used as it is, and the usability check is made only for one
    // fetched afresh.
    DiscPrinter* printer = static_cast<DiscPrinter*>(e->cache.Take(lsObjectCache::kFirstPrinter + n));
    if (!printer) {
      STATUS s;
      while ((s = en->Item(n, &printer)) != LSCAPI_OK || !printer) {
        printer = nullptr;
        if (!interactive || lsShowError(e, window, s, true, false, false) != 0) break;
      }
      // Stopping here, and not skipping the drive, keeps each list position equal to the
      // enumerator's index.
      if (!printer) break;
      for (;;) {
        const STATUS c = printer->CheckUsable();
        if (c == LSCAPI_OK) break;
        if (!interactive || lsShowError(e, window, c, true, false, false) != 0) {
          // The drive stays in the list without a name, so the positions of later drives do not
          // shift. It is also kept out of the cache, where a later refresh would take it without
          // the check.
          d.unusable = 1;
          break;
        }
      }
    }
    if (!d.unusable) {
      d.name = Name(e, window, printer, false, false, true, nullptr);
      e->cache.Put(lsObjectCache::kFirstPrinter + n, printer);
    }
    printer->Release();
    e->devices.push_back(d);
  }
  e->cache.Put(lsObjectCache::kEnumerator, en);
  en->Release();
  return !e->devices.empty();
}

// Returns the drive with a reference that the caller must release, or null for a position outside
// the list or a drive that cannot be fetched. A non-null result can still be unusable: callers
// that mean to use the drive must look at the flag too.
DiscPrinter* GetDevice(LSBitmapPrintEngine* e, uintptr_t window, int32_t index, int32_t* unusable, bool check) {
  if (unusable) *unusable = 0;
  if (index < 0 || static_cast<size_t>(index) >= e->devices.size()) return nullptr;
  LSDEVICE& d = e->devices[static_cast<size_t>(index)];
  DiscPrinter* printer = static_cast<DiscPrinter*>(e->cache.Take(lsObjectCache::kFirstPrinter + d.index));
  if (!printer) {
    DiscPrinterEnumerator* en = Enumerator(e, window, true);
    if (!en) return nullptr;
    STATUS s;
    while ((s = en->Item(d.index, &printer)) != LSCAPI_OK || !printer) {
      printer = nullptr;
      if (lsShowError(e, window, s, true, false, false) != 0) break;
    }
    e->cache.Put(lsObjectCache::kEnumerator, en);
    en->Release();
    if (!printer) return nullptr;
  }
  // The mark set by a failed check stays until Refresh rebuilds the list, so the user is not asked
  // again about the same drive.
  if (d.unusable) {
    if (unusable) *unusable = 1;
  } else if (check) {
    for (;;) {
      const STATUS c = printer->CheckUsable();
      if (c == LSCAPI_OK) break;
      if (lsShowError(e, window, c, true, false, false) != 0) {
        d.unusable = 1;
        if (unusable) *unusable = 1;
        break;
      }
    }
  }
  // The cache takes a reference of its own, so the one held here passes to the caller untouched.
  e->cache.Put(lsObjectCache::kFirstPrinter + d.index, printer);
  return printer;
}

// Runs one blocking call of the system software. With an owner window
// the call runs on a worker thread while this thread pumps messages; the
// owner's own calls (progress and the cancel question) happen between.
template <typename Work, typename Poll>
STATUS RunProgressThread(uintptr_t window, Work work, Poll poll) {
  // Without a window the call runs on this thread and poll is not used. Progress still gets out,
  // because the callbacks then arrive on the owner thread and publish directly.
  if (!window) return work();
  std::atomic<bool> finished{false};
  STATUS status = LSCAPI_E_INTERNAL_ERROR;
  // status is written before finished is set, and the waiting thread reads it only after join. The
  // lambda refers to local variables, so the function must not return before the worker has ended.
  std::thread worker([&] {
    status = work();
    finished = true;
  });
  while (!finished) {
    gxPump();
    poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  worker.join();
  gxPump();
  return status;
}

// The level goes to the drive as it is: CheckMedia reads at 0 first and at 1 for a disc reported
// as unsupported.
STATUS ReadMedia(LSBitmapPrintEngine*, uintptr_t window, DiscPrinter* p, int32_t level, MEDIA* out) {
  return RunProgressThread(window, [&] { return p->CurrentMedia(level, out); }, [] {});
}

// Asks the user to get the drive ready, unless the registry says to skip the question. Returns
// false only when the dialog is cancelled.
bool ReadyDialog(LSBitmapPrintEngine* e, uintptr_t window) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brindlecove\\EtchCDPrintAddOn", 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr) == ERROR_SUCCESS) {
    char16_t value[16] = {0};
    // Two bytes are held back, so the zeroed buffer still ends in a terminator after a value of
    // full length.
    DWORD size = sizeof value - 2, type = 0;
    const bool skip = RegQueryValueExW(key, u"NoCheckDialog", nullptr, &type, reinterpret_cast<BYTE*>(value),
                                       &size) == ERROR_SUCCESS &&
                      size >= 2 && value[0] == u'1';
    if (skip) {
      RegCloseKey(key);
      return true;
    }
  }
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Module(), 11, &count);
  if (auto* c = e->callback) {
    c->ops->SetWindow(c, window);
    c->ops->Stalled(c, nullptr);
  }
  const int32_t ok = items ? gxGenDialogBox(Module(), 11, HWND(static_cast<uint32_t>(window)), nullptr, items, count, 0)
                           : 1;  // a dialog that cannot be shown counts as OK
  if (auto* c = e->callback) c->ops->Resume(c, nullptr);
  // The first item of dialog 11 holds the "do not ask again" choice. It must be read before the
  // items are freed.
  const bool never = items && count > 0 && items[0].value != 0;
  if (items) gxFreeDialogData(items, count);
  // The choice is stored only after OK, so cancelling leaves the earlier setting alone. A key that
  // could not be opened just means that nothing is saved.
  if (ok && key) {
    const char16_t one = never ? u'1' : u'0';
    RegSetValueExW(key, u"NoCheckDialog", 0, REG_SZ, reinterpret_cast<const BYTE*>(&one), 2);
  }
  if (key) RegCloseKey(key);
  return ok != 0;
}

// Reads the disc in the drive and, unless silent, keeps asking until it fits the stock or the user
// gives up. level becomes 0 for a supported disc and 1 for one accepted in spite of the warning,
// and printing later uses the same level. Passing unconfirmed makes the check silent: it then
// moves no tray, asks nothing and ends in the first pass.
bool CheckMedia(LSBitmapPrintEngine* e, uintptr_t window, DiscPrinter* p, int32_t* level, bool nextDisc,
                int32_t* unconfirmed) {
  const bool silent = unconfirmed != nullptr;
  // Clearing the old reading first keeps a failed check from leaving the radius of an earlier disc
  // for PrintImageOp to crop by.
  e->media = MEDIA{};
  if (unconfirmed) *unconfirmed = 0;
  if (nextDisc && !silent &&
      MessageBox(e, window, u"Please insert the next disc to label into your drive", u"LightScribe", MB_OKCANCEL) !=
          IDOK)
    return false;
  STATUS last = 0;
  for (int pass = 0;; ++pass) {
    // From the second pass on, the tray opens before the user is asked. A status of 0 or 1 means
    // that a disc could be read but did not fit, so the request is for other media; any other
    // status is shown as an error.
    if (pass > 0) {
      RunProgressThread(window, [&] { return p->OpenTray(); }, [] {});
      if (last == 0 || last == 1) {
        if (MessageBox(e, window, u"Please load the appropriate LightScribe media, face down into the LightScribe burner",
                       u"LightScribe", MB_OKCANCEL) != IDOK ||
            e->unanswered)
          return false;
      } else if (lsShowError(e, window, last, true, false, false) != 0) {
        return false;
      }
    }
    if (!silent) RunProgressThread(window, [&] { return p->CloseTray(); }, [] {});
    *level = 0;
    MEDIA m{};
    STATUS s = ReadMedia(e, window, p, 0, &m);
    // An unsupported disc is read a second time at level 1. If that works, the user may choose to
    // go on with it, and only the answer 3 does so; a silent check refuses the disc.
    if (s == LSCAPI_E_UNSUPPORTED_MEDIA || s == LSCAPI_E_UNSUPPORTED_MEDIA_NO_UPDATE) {
      const bool noUpdate = s == LSCAPI_E_UNSUPPORTED_MEDIA_NO_UPDATE;
      *level = 1;
      s = ReadMedia(e, window, p, 1, &m);
      if (s == 0 || s == 1) {
        if (silent) {
          *level = 0;
          return false;
        }
        if (lsShowError(e, window, s, false, noUpdate, true) != 3) return false;
      }
    }
    last = s;
    if (s == 0 || s == 1) {
      e->media = m;
      // A disc that reads well must also be the size the stock asks for, so an 80 mm disc is
      // turned down for a 120 mm label.
      if (m.present && m.discSize == e->discType) return true;
    }
    // A silent check does not fail here: it reports level 1 and sets unconfirmed, and the caller
    // goes on without a matching disc.
    if (silent) {
      *level = 1;
      *unconfirmed = 1;
      return true;
    }
  }
}

// Opens a drive for exclusive use and returns a reference that the caller must release, or null.
// The engine keeps a second reference in e->open until CloseDevice. The caller must have attached
// already. Passing unconfirmed selects the silent form, without the ready dialog or media prompts.
DiscPrinter* OpenDevice(LSBitmapPrintEngine* e, uintptr_t window, int32_t index, int32_t* level, bool nextDisc,
                        int32_t* unconfirmed) {
  // A drive already open at this position is shared, so GeometryOp followed by a print of the
  // first copy does not ask for the disc twice. A next disc always goes through the whole check
  // again.
  if (e->open && e->openIndex == index && !nextDisc) {
    e->open->AddRef();
    *level = e->openLevel;
    if (unconfirmed) *unconfirmed = e->openUnconfirmed;
    return e->open;
  }
  int32_t unusable = 0;
  DiscPrinter* p = GetDevice(e, window, index, &unusable, true);
  if (!p || unusable) {
    Drop(p);
    return nullptr;
  }
  CloseDevice(e, window);
  const std::u16string name = Name(e, window, p, false, false, false, nullptr);
  const STATUS s = p->TakeExclusiveUse();
  if (s != LSCAPI_OK) {
    lsShowError(e, window, s, false, false, false);
    p->Release();
    return nullptr;
  }
  // The name is set before the dialogs below, so their captions show which drive is meant. The
  // failure path clears it again.
  e->openName = name;
  if ((!unconfirmed && !nextDisc && !ReadyDialog(e, window)) || !CheckMedia(e, window, p, level, nextDisc, unconfirmed)) {
    p->GiveBackExclusiveUse();
    e->openName.clear();
    p->Release();
    return nullptr;
  }
  // This extra use keeps the manager alive after the operation's own Detach, for as long as the
  // drive stays open.
  Attach(e);
  e->open = p;
  p->AddRef();
  e->openIndex = index;
  e->openLevel = *level;
  e->openUnconfirmed = unconfirmed ? *unconfirmed : 0;
  return p;
}

// ---------------------------------------------------------------------------
// Progress.

class ProgressCallback final : public ProgressEvents {
 public:
  // Starts a new run of progress: a cancel or position from an earlier print must not leak into
  // this one. Stage -1 means that nothing has been reported yet. The constructing thread becomes
  // the owner, the only one allowed to call the engine's callback.
  explicit ProgressCallback(LSBitmapPrintEngine* e) : e_(e) {
    LSPROGRESSSTR& p = e->progress;
    p.done = p.cancel = p.pending = 0;
    p.position = p.maximum = 0;
    p.stage = -1;
    p.remaining = p.total = 0;
    p.owner = std::this_thread::get_id();
  }
  // Answers for the progress interface alone and adds a reference for the caller. On failure out
  // is set to null, unless out itself is null.
  STATUS QueryInterface(const char* id, void** out) override {
    if (!out) return LSCAPI_E_BAD_ARGUMENT;
    *out = nullptr;
    if (std::strcmp(id, kProgressEventsInterface) != 0) return LSCAPI_E_NOINTERFACE;
    AddRef();
    *out = static_cast<ProgressEvents*>(this);
    return LSCAPI_OK;
  }
  uint32_t AddRef() override { return ++refs_; }
  // The object deletes itself at zero, and the private destructor keeps it off the stack.
  uint32_t Release() override {
    const uint32_t n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  STATUS PreparationProgress(int32_t position, int32_t maximum) override { return Record(0, position, maximum); }
  STATUS LabelProgress(int32_t position, int32_t maximum) override { return Record(1, position, maximum); }
  STATUS Finished(STATUS status) override {
    e_->progress.done = 1;
    e_->progress.status = status;
    return LSCAPI_OK;
  }
  // On the worker thread CancelPoll returns at once, so the drive just gets the flag that the
  // owner thread last set.
  STATUS QueryAbort(VBOOL* abort) override {
    CancelPoll(e_);
    if (abort) *abort = e_->progress.cancel ? kTrue : kFalse;
    return LSCAPI_OK;
  }
  STATUS TimeEstimate(int32_t seconds, VBOOL* abort) override {
    e_->progress.total = seconds;
    Publish(e_);
    return QueryAbort(abort);
  }

  static void Publish(LSBitmapPrintEngine* e);
  static void CancelPoll(LSBitmapPrintEngine* e);

 private:
  ~ProgressCallback() = default;
  STATUS Record(int32_t stage, int32_t position, int32_t maximum) {
    LSPROGRESSSTR& p = e_->progress;
    p.pending = 1;
    p.position = position;
    p.maximum = maximum;
    p.stage = stage;
    if (stage == 1) {
      // The estimate scales the total by the part still to do: a total of 600 s at position 25 of
      // 100 gives 600 * 75 / 100 = 450 s. The product is formed in 64 bits so that it cannot
      // overflow, and a missing total or a zero maximum gives 0.
      p.remaining = p.total > 0 && maximum > 0 && position < maximum
                        ? static_cast<int32_t>(int64_t{p.total} * (maximum - position) / maximum)
                        : 0;
    }
    Publish(e_);
    return LSCAPI_OK;
  }
  // The count starts at 0, so the creator must call AddRef before it hands the object on;
  // otherwise the first Release by someone else could delete it.
  std::atomic<uint32_t> refs_{0};
  LSBitmapPrintEngine* e_;
};

// Sends the latest progress to the callback, but only from the owner thread. On the worker it
// leaves pending set, and the poll of RunProgressThread sends it shortly after. Reports that
// arrive between two polls merge into the newest one.
void ProgressCallback::Publish(LSBitmapPrintEngine* e) {
  LSPROGRESSSTR& p = e->progress;
  if (std::this_thread::get_id() != p.owner || !p.pending) return;
  p.pending = 0;
  // The text still holds its %d places; the callback gets the position and maximum beside it to
  // fill them in.
  std::u16string text = p.stage == 0 ? u"Preparing to print Disc (%d/%d)" : u"Printing on disc (Disc %d/%d)";
  if (p.remaining > 0) text = (text + u"\nEst. Time Remaining: " + lsFormatDuration(p.remaining)).substr(0, 511);
  if (auto* c = e->callback) c->ops->Status(c, text.c_str(), p.position, p.maximum, e->job);
}

// Asks the host whether the user wants to cancel. It runs only on the owner thread, as it can open
// a box, and once cancel is set it does not ask again.
void ProgressCallback::CancelPoll(LSBitmapPrintEngine* e) {
  LSPROGRESSSTR& p = e->progress;
  if (std::this_thread::get_id() != p.owner || p.cancel || !e->callback) return;
  KorvalineBitmapPrintEngineCallback* c = e->callback;
  if (c->ops->CheckCancel(c, 0, e->job) != 1) return;
  // Before stage 1 nothing has been burnt, so the cancel counts at once; later the user must
  // confirm, as the disc would be left half printed.
  if (p.stage < 1) {
    p.cancel = 1;
    return;
  }
  if (MessageBox(e, p.window,
                 u"Canceling printing now will result in a partially printed disc. Are you sure you want to do this?",
                 u"Cancel Printing Process", MB_YESNO) == IDYES)
    p.cancel = 1;
  else
    c->ops->CheckCancel(c, 1, e->job);
}

// The bytes of a BMP file split as the session takes them: the header
// after the 14-byte file head up to the pixels, and the pixels.
bool SplitBmp(const std::string& file, std::string* header, std::string* pixels) {
  std::string b;
  // A BMP needs at least the 14-byte file head and a 40-byte info header, 54 bytes in all.
  if (!kvos::ReadFileCapped(file, 512u << 20, &b) || b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M') return false;
  uint32_t offset = 0;
  std::memcpy(&offset, b.data() + 10, 4);
  // The pixel offset comes from the file and must lie between the headers and the end, or the two
  // cuts below would be wrong. An offset of 54 gives a 40-byte header part; a larger one carries
  // the extra bytes along with it.
  if (offset < 14 + 40 || offset > b.size()) return false;
  *header = b.substr(14, offset - 14);
  *pixels = b.substr(offset);
  return true;
}

// Sends the print to a file when a marker file lies in the host program's folder; without the
// marker it does nothing. A session that offers no file output leads to an error box, and the
// print then goes on without the redirection.
void ExportToFile(LSBitmapPrintEngine* e, uintptr_t window, PrintSession* session) {
  const std::string host = HostFolder();
  struct stat st {};
  if (host.empty() || stat((host + "burncdprint.tofile").c_str(), &st) != 0) return;
  std::string path;
  // The first number without an existing file is taken, so export0.qelt and export1.qelt lead to
  // export2.qelt.
  for (int n = 0; n <= 9998; ++n) {
    path = host + "export" + std::to_string(n) + ".qelt";
    if (stat(path.c_str(), &st) != 0) break;
  }
  void* out = nullptr;
  const STATUS s = session->QueryInterface(kFileOutputInterface, &out);
  if (s != LSCAPI_OK || !out) {
    lsShowError(e, window, s, false, false, false);
    return;
  }
  auto* file = static_cast<FileOutput*>(out);
  file->SetOutputFile(kvos::ToUtf16(path).c_str());
  file->Release();
}

// ---------------------------------------------------------------------------
// Operations.

int32_t AddRefOp(KorvalineBitmapPrintEngine* self) { return Self(self)->refs++; }
// The drive is closed before the cache is cleared, because closing it can put the manager into the
// cache. The callback must still be valid here, as CloseDevice may show an error.
int32_t ReleaseOp(KorvalineBitmapPrintEngine* self) {
  LSBitmapPrintEngine* e = Self(self);
  const int32_t n = --e->refs;
  if (n == 0) {
    CloseDevice(e, 0);
    Drop(e->manager);
    e->cache.Clear();
    if (g_current == e) g_current = nullptr;
    delete e;
  }
  return n;
}

// Answers 1 only for a drive that exists and passes its usability check. The list is filled on
// first use and otherwise left as it is.
int32_t CheckDeviceOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return 0;
  if (e->devices.empty()) Refresh(e, window, false);
  int32_t unusable = 0;
  DiscPrinter* p = GetDevice(e, window, device, &unusable, true);
  const int32_t ok = p && !unusable ? 1 : 0;
  Drop(p);
  Detach(e);
  return ok;
}

// Prints one copy and returns 1 on success. In order, it crops the image, opens the drive, prints
// with retries, ejects the disc and closes the drive. The caller repeats the call for each copy,
// and any copy after the first asks for the next disc.
int32_t PrintImageOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                     const char16_t* imageFile, const RECT*, void* job, int32_t copy, int32_t total, int32_t nextDisc,
                     const char16_t*, int32_t* copies, const char16_t*) {
  LSBitmapPrintEngine* e = Self(self);
  if (copies) *copies = 1;
  int32_t answer = 0;
  std::string image = imageFile ? kvos::ToUtf8(imageFile) : std::string();
  std::string cropped;
  // The radius and resolution come from an earlier check and from GeometryOp, since the drive is
  // opened only further down. If either is absent, the image is printed at its full size.
  if (!image.empty() && e->resolution > 0 && e->media.present && e->media.outerRadius > 0) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && dir[0] ? dir : "/tmp") + "/kvlsXXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      close(fd);
      // When the crop fails, its temporary file is removed and the original image is printed. A
      // file that was made is deleted on every way out below.
      if (lsCropToDisc(image, pattern, e->resolution, e->media.outerRadius)) {
        cropped = pattern;
        image = pattern;
      } else {
        unlink(pattern.c_str());
      }
    }
  }
  if (!Attach(e)) {
    if (!cropped.empty()) unlink(cropped.c_str());
    CloseDevice(e, window);
    return 0;
  }
  if (auto* c = e->callback) c->ops->SetDeviceName(c, Text(302).c_str());
  e->job = job;
  e->copyNumber = copy;
  e->copyTotal = total;
  e->progress.window = window;
  if (e->devices.empty()) Refresh(e, window, false);
  int32_t level = 0;
  // The last argument is null, so this is the asking form, with the ready dialog and media
  // prompts.
  DiscPrinter* p = OpenDevice(e, window, device, &level, copy > 1 || nextDisc, nullptr);
  if (p) {
    PrintSession* session = nullptr;
    STATUS s = p->OpenPrintSession(&session);
    if (s != LSCAPI_OK || !session) {
      lsShowError(e, window, s, false, false, false);
    } else {
      std::string header, pixels;
      if (SplitBmp(image, &header, &pixels)) {
        auto* events = new ProgressCallback(e);
        // This reference keeps the callback alive until the Release below, whatever the session
        // does with its own.
        events->AddRef();
        s = session->SetProgressEvents(events);
        if (s != LSCAPI_OK) lsShowError(e, window, s, false, false, false);
        ExportToFile(e, window, session);
        // Values other than 0 and 2 become 1, so a quality of 5 prints as 1.
        const int32_t q = quality == 0 || quality == 2 ? quality : 1;
        for (;;) {
          // The machine stays awake while the drive burns the label; without
          // the request the label is burnt all the same.
          std::unique_ptr<kvpower::StayAwake> awake(
              new kvpower::StayAwake("Korvaline", "Burning a label onto a LightScribe disc"));
          if (!awake->Held() && !g_toldNoStayAwake.exchange(true))
            std::fprintf(stderr, "etchcdprint: the machine may sleep while a label is burnt: %s\n",
                         awake->Error().c_str());
          // BeforePrint and AfterPrint enclose each attempt, so a retry passes through both again.
          p->BeforePrint();
          s = RunProgressThread(
              window,
              [&] {
                return session->Print(0, 0, 0, q, level, reinterpret_cast<const uint8_t*>(header.data()),
                                      static_cast<int32_t>(header.size()),
                                      reinterpret_cast<const uint8_t*>(pixels.data()),
                                      static_cast<int32_t>(pixels.size()));
              },
              [&] {
                ProgressCallback::CancelPoll(e);
                ProgressCallback::Publish(e);
              });
          p->AfterPrint();
          // The request ends before an error box opens, so a box left waiting does not keep the
          // machine awake.
          awake.reset();
          if (s == LSCAPI_OK) {
            answer = 1;
            break;
          }
          if (lsShowError(e, window, s, true, false, false) != 0) break;
        }
        gxPump();
        // A last report of 1 of 1 without remaining time shows the work as ended, whatever
        // position the drive reported last. pending must be set, or Publish would send nothing.
        e->progress.total = 0;
        e->progress.remaining = 0;
        e->progress.stage = 1;
        e->progress.position = e->progress.maximum = 1;
        e->progress.pending = 1;
        ProgressCallback::Publish(e);
        session->PrintFinished();
        // The session is told to forget the callback before the reference held here goes, as the
        // object may delete itself in Release.
        session->SetProgressEvents(nullptr);
        events->Release();
      }
      session->Close();
      session->Release();
    }
    if (answer == 1 && copy == total) {
      // While this box is open CanCloseOp agrees to a shutdown without asking, because the disc is
      // already done.
      e->finishedShowing = true;
      MessageBox(e, window, u"Finished writing to the LightScribe medium.", u"LightScribe", MB_OK);
      e->finishedShowing = false;
    }
    RunProgressThread(window, [&] { return p->OpenTray(); }, [] {});
    p->Release();
  }
  e->job = nullptr;
  // Detach gives up this operation's use and CloseDevice the one held by the open drive. Only the
  // second brings the count to zero, and the manager then goes into the cache.
  Detach(e);
  if (!cropped.empty()) unlink(cropped.c_str());
  CloseDevice(e, window);
  return answer;
}

// Makes the preview image by one of two ways, chosen by the stock settings: the drive software
// draws it in legacy mode, otherwise lsLocalPreview does so without opening a drive.
int32_t CreatePreviewOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                        const char16_t* source, const char16_t* preview, void* job) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return 0;
  int32_t answer = 0;
  if (e->legacyPreview) {
    e->job = job;
    if (e->devices.empty()) Refresh(e, window, false);
    int32_t level = 0, unconfirmed = 0;
    // Opened silently, so a preview can be made without a matching disc; the unconfirmed flag is
    // passed on to the session.
    DiscPrinter* p = OpenDevice(e, window, device, &level, false, &unconfirmed);
    if (p) {
      PrintSession* session = nullptr;
      STATUS s = p->OpenPrintSession(&session);
      if (s != LSCAPI_OK || !session) {
        lsShowError(e, window, s, false, false, false);
      } else {
        std::string header, pixels;
        if (source && preview && SplitBmp(kvos::ToUtf8(source), &header, &pixels)) {
          const int32_t q = quality == 0 || quality == 2 ? quality : 1;
          // The preview has half the sides last stored by GeometryOp: 1417 dots give 708.
          const int32_t w = (e->geometry.right - e->geometry.left) / 2, h = (e->geometry.bottom - e->geometry.top) / 2;
          s = RunProgressThread(
              window,
              [&] {
                return session->Preview(0, 0, 0, q, level, reinterpret_cast<const uint8_t*>(header.data()),
                                        static_cast<int32_t>(header.size()),
                                        reinterpret_cast<const uint8_t*>(pixels.data()),
                                        static_cast<int32_t>(pixels.size()), preview, 0, w, h,
                                        unconfirmed ? kTrue : kFalse);
              },
              [] {});
          if (s == LSCAPI_OK) answer = 1;
          else lsShowError(e, window, s, false, false, false);
        }
        session->Close();
        session->Release();
      }
      p->Release();
    }
    e->job = nullptr;
  } else {
    if (source && preview) lsLocalPreview(e, kvos::ToUtf8(source), kvos::ToUtf8(preview));
    answer = 1;
  }
  Detach(e);
  CloseDevice(e, window);
  return answer;
}

// A marker file in the host program's folder switches the setup button from the drive information
// to the diagnostics tree.
int32_t SetupDialogOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t*, const char16_t*) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return 0;
  struct stat st {};
  if (stat((HostFolder() + "etchcdprint.diag").c_str(), &st) == 0) {
    lsDiagnosticsDialog(e, window);
  } else {
    lsDriveInfoDialog(e, window, device);
  }
  Detach(e);
  return 1;
}

// Works out the label's size in dots for the chosen drive and stock. The drive is left open on
// purpose, so that a print after it can share the drive and the media check; a later operation or
// the last Release closes it.
int32_t GeometryOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                   IMAGEGEOMSTR* g, int32_t nextDisc, int32_t silent) {
  LSBitmapPrintEngine* e = Self(self);
  if (!g) return 0;
  int32_t dpm = kvEngineDpiToDpm(300, false);
  if (!Attach(e)) return 0;
  if (e->devices.empty()) Refresh(e, window, false);
  int32_t level = 0, unconfirmed = 0;
  DiscPrinter* p = OpenDevice(e, window, device, &level, nextDisc != 0, silent ? &unconfirmed : nullptr);
  int32_t answer = 0;
  bool have = true;
  if (p) {
    // Without a confirmed disc a silent call keeps the 300 dpi default and does not ask the drive.
    // A silent call that finds no drive also answers with that default.
    if (!(silent && unconfirmed)) {
      int32_t drive = 0;
      const int32_t q = quality == 0 || quality == 2 ? quality : 1;
      const STATUS s = p->Resolution(q, level, &drive);
      if (s != LSCAPI_OK) {
        lsShowError(e, window, s, false, false, false);
        have = false;
      } else {
        // A drive resolution below 11811 dots per metre, about 300 dpi, is raised to it. Only a
        // value that came by way of the drive is stored in e->resolution, which turns on the
        // cropping in PrintImageOp.
        dpm = std::max(drive, 11811);
        e->resolution = dpm;
      }
    }
    p->Release();
  } else if (!silent) {
    have = false;
  }
  if (have) {
    const int32_t mm = e->discType == 1 ? 120 : e->discType == 2 ? 80 : 0;
    if (mm) {
      // The square covers the whole disc: 11811 dots per metre and 120 mm give 1417.32, rounded to
      // 1417, and 80 mm gives 945. An unknown disc type leaves the answer at 0 and g untouched.
      const int32_t side = static_cast<int32_t>(std::lround(static_cast<double>(dpm) * mm / 1000.0));
      *g = IMAGEGEOMSTR{0, 0, side, side, 22, kvEngineDpmToDpi(dpm, false), dpm};
      e->geometry = *g;
      answer = 1;
    }
  }
  Detach(e);
  return answer;
}

// A drive that opens in the silent form is taken as able to preview. It stays open afterwards,
// ready for the preview.
int32_t SupportsPreviewOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return 0;
  if (e->devices.empty()) Refresh(e, window, false);
  int32_t level = 0, unconfirmed = 0;
  DiscPrinter* p = OpenDevice(e, window, device, &level, false, &unconfirmed);
  Detach(e);
  if (!p) return 0;
  p->Release();
  return 1;
}

// Text goes out in each case: a fixed one when the system software or the drive is absent,
// otherwise the drive's name. The return value only says whether there was a buffer to write to.
int32_t DisplayNameOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, char16_t* buffer,
                      int32_t capacity) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return CopyOut(u"LightScribe API does not exist", buffer, capacity);
  if (e->devices.empty()) Refresh(e, window, false);
  int32_t unusable = 0;
  DiscPrinter* p = GetDevice(e, window, device, &unusable, false);
  std::u16string name = u"No Drives detected";
  if (p) {
    bool ok = true;
    name = Name(e, window, p, true, unusable != 0, false, &ok);
    p->Release();
  }
  Detach(e);
  return CopyOut(name, buffer, capacity);
}

// Turns a saved position into one that can be used now. A usable drive keeps its position, and one
// that is present but unusable gives 0. A drive not found causes one refresh and a second try, and
// after that the first drive that can be fetched decides: its own position if usable, else 0.
int32_t DeviceIndexOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t saved, const char16_t*) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return 0;
  int32_t answer = 0;
  // Reports two things, because only an absent drive is worth a refresh; an unusable one is known
  // already.
  auto usableAt = [&](int32_t index, bool* found) {
    int32_t unusable = 0;
    DiscPrinter* p = GetDevice(e, window, index, &unusable, false);
    *found = p != nullptr;
    Drop(p);
    return *found && !unusable;
  };
  bool found = false;
  if (usableAt(saved, &found)) {
    answer = saved;
  } else if (!found) {
    Refresh(e, window, false);
    if (usableAt(saved, &found)) {
      answer = saved;
    } else if (!found) {
      for (int32_t i = 0; i < static_cast<int32_t>(e->devices.size()); ++i) {
        bool there = false;
        const bool usable = usableAt(i, &there);
        if (there) {
          answer = usable ? i : 0;
          break;
        }
      }
    }
  }
  Detach(e);
  return answer;
}

int32_t DeviceIndexNoNameOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t saved) {
  return DeviceIndexOp(self, window, saved, nullptr);
}

// Kinds 1 to 9 map to the texts 301 to 309, and any other kind answers 0 and leaves the buffer
// alone.
int32_t GetStringOp(KorvalineBitmapPrintEngine*, uintptr_t, int32_t kind, char16_t* buffer, int32_t capacity) {
  if (kind < 1 || kind > 9) return 0;
  return CopyOut(Text(300 + static_cast<uint32_t>(kind)), buffer, capacity);
}

// Tests a drive without taking exclusive use or touching the disc: it must be usable, open a
// session and offer file output. The file output object is released at once, since only its
// presence matters.
int32_t TestDeviceOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return 0;
  if (e->devices.empty()) Refresh(e, window, false);
  int32_t unusable = 0, answer = 0;
  DiscPrinter* p = GetDevice(e, window, device, &unusable, false);
  if (p && !unusable) {
    STATUS s = p->CheckUsable();
    PrintSession* session = nullptr;
    if (s == LSCAPI_OK) s = p->OpenPrintSession(&session);
    void* out = nullptr;
    if (s == LSCAPI_OK && session) s = session->QueryInterface(kFileOutputInterface, &out);
    if (s == LSCAPI_OK && out) {
      static_cast<FileOutput*>(out)->Release();
      answer = 1;
    } else {
      lsShowError(e, window, s, false, false, false);
    }
    if (session) {
      session->Close();
      session->Release();
    }
  }
  Drop(p);
  Detach(e);
  return answer;
}

// Compares with the same form of name that EnumDevicesOp lists, such as "Writer (D:)". The answer
// 0 can mean the first drive or no match.
int32_t FindByDisplayNameOp(KorvalineBitmapPrintEngine* self, uintptr_t window, const char16_t* name) {
  LSBitmapPrintEngine* e = Self(self);
  if (!name || !Attach(e)) return 0;
  if (e->devices.empty()) Refresh(e, window, false);
  const std::u16string want = std::u16string(name).substr(0, 255);
  int32_t answer = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(e->devices.size()); ++i) {
    DiscPrinter* p = GetDevice(e, window, i, nullptr, false);
    if (!p) continue;
    const std::u16string n = Name(e, window, p, false, e->devices[static_cast<size_t>(i)].unusable != 0, false, nullptr);
    p->Release();
    // The sizes are compared first because std::equal reads as many characters from the second
    // text as the first one has. Only the letters A to Z are folded, so other letters must match
    // exactly.
    if (n.size() == want.size() &&
        std::equal(n.begin(), n.end(), want.begin(), [](char16_t a, char16_t b) {
          auto f = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
          return f(a) == f(b);
        })) {
      answer = i;
      break;
    }
  }
  Detach(e);
  return answer;
}

uintptr_t GetIconOp(KorvalineBitmapPrintEngine*) { return reinterpret_cast<uintptr_t>(gxLoadIcon(Module(), 100)); }

// The three qualities take their names from the texts 320 to 322, and their numbers are the ones
// PrintImageOp accepts.
int32_t EnumQualitiesOp(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t, PRNCOLLECTORSTR* collector) {
  LSBitmapPrintEngine* e = Self(self);
  if (auto* c = e->callback)
    for (int32_t q = 0; q < 3; ++q) c->ops->AddString(c, q, Text(320 + static_cast<uint32_t>(q)).c_str(), collector);
  return 1;
}

// Lists the drives from a fresh search and adds one entry even when there are none, so that the
// host's list is not left empty. That entry has position 0 and carries the text of DisplayNameOp.
int32_t EnumDevicesOp(KorvalineBitmapPrintEngine* self, uintptr_t window, PRNCOLLECTORSTR* collector) {
  LSBitmapPrintEngine* e = Self(self);
  KorvalineBitmapPrintEngineCallback* c = e->callback;
  const bool attached = Attach(e);
  if (attached) Refresh(e, window, true);
  if (attached && !e->devices.empty()) {
    for (int32_t i = 0; i < static_cast<int32_t>(e->devices.size()); ++i) {
      DiscPrinter* p = GetDevice(e, window, i, nullptr, false);
      std::u16string name = u"Drive cannot currently be used.";
      if (p) {
        name = Name(e, window, p, false, e->devices[static_cast<size_t>(i)].unusable != 0, false, nullptr);
        p->Release();
      }
      if (c) c->ops->AddDevice(c, i, name.c_str(), collector);
    }
  } else {
    // The notice appears once for each engine, since hosts may list the drives again and again.
    if (!e->noDeviceShown) {
      e->noDeviceShown = true;
      MessageBox(e, window,
                 e->missing ? u"There is no LightScribe device driver installed on this system."
                            : u"There are no LightScribe devices found on this system.",
                 u"LightScribe", MB_OK);
    }
    char16_t name[256] = {0};
    // This call attaches for itself. Uses are counted, so it can nest inside the Attach above.
    DisplayNameOp(self, window, 0, name, 256);
    if (c) c->ops->AddDevice(c, 0, name, collector);
  }
  if (attached) Detach(e);
  return 1;
}

// Keeps at most 2048 characters of the XML and reads it at once. A longer text is cut, and one
// that no longer parses leaves all stock values at zero.
int32_t SetParamsOp(KorvalineBitmapPrintEngine* self, uintptr_t, const char16_t* xml) {
  LSBitmapPrintEngine* e = Self(self);
  e->xml = xml ? std::u16string(xml).substr(0, 2048) : std::u16string();
  lsReadStockParams(e);
  return 1;
}

// Without leave to ask, the answer is no, unless only the closing message of a finished print is
// on the screen.
int32_t CanCloseOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t ask) {
  LSBitmapPrintEngine* e = Self(self);
  if (e->finishedShowing) return 1;
  if (!ask) return 0;
  return MessageBox(e, window,
                    u"Shutting down now may result in a partially printed disc. Are you sure you want to do this?",
                    u"LightScribe", MB_YESNO) == IDYES
             ? 1
             : 0;
}

int32_t EngineTypeOp(KorvalineBitmapPrintEngine*) { return 1; }
int32_t FaceCountOp(KorvalineBitmapPrintEngine*) { return 1; }
// The buffer must hold 32 characters, as no capacity is passed. Only face 0 exists; another face
// empties the buffer and answers 0.
int32_t FaceNameOp(KorvalineBitmapPrintEngine*, int32_t face, char16_t* buffer) {
  if (!buffer) return 0;
  CopyOut(face == 0 ? u"CD FACE" : u"", buffer, 32);
  return face == 0 ? 1 : 0;
}
int32_t CategoryOp(KorvalineBitmapPrintEngine*, char16_t* buffer) { return CopyOut(u"Lightscribe", buffer, 128); }
// The buffer must hold 128 characters, and a null icon pointer is skipped.
int32_t MenuEntryOp(KorvalineBitmapPrintEngine* self, uintptr_t* icon, char16_t* buffer) {
  if (icon) *icon = GetIconOp(self);
  CopyOut(Text(331), buffer, 128);
  return 1;
}

// Creating the manager is the whole test. Detach leaves it in the cache, so an operation soon
// after does not have to create it again.
int32_t IsAvailableOp(KorvalineBitmapPrintEngine* self, const char16_t*) {
  LSBitmapPrintEngine* e = Self(self);
  if (!Attach(e)) return 0;
  Detach(e);
  return 1;
}

// Drives have no setup name here: the buffer is emptied, and the answer only tells whether the
// position is in the list. The reverse search below accordingly finds nothing.
int32_t SetupNameOp(KorvalineBitmapPrintEngine* self, int32_t index, char16_t* buffer, int32_t capacity) {
  LSBitmapPrintEngine* e = Self(self);
  CopyOut(u"", buffer, capacity);
  return index >= 0 && static_cast<size_t>(index) < e->devices.size() ? 1 : 0;
}

int32_t FindBySetupNameOp(KorvalineBitmapPrintEngine*, const char16_t*) { return -1; }

const KorvalineBitmapPrintEngineOps kOps{.AddRef = AddRefOp,
                                         .Release = ReleaseOp,
                                         .CheckDevice = CheckDeviceOp,
                                         .PrintImage = PrintImageOp,
                                         .CreatePreview = CreatePreviewOp,
                                         .SetupDialog = SetupDialogOp,
                                         .GetImageGeometry = GeometryOp,
                                         .SupportsPreview = SupportsPreviewOp,
                                         .GetDeviceDisplayName = DisplayNameOp,
                                         .DeviceIndexNoName = DeviceIndexNoNameOp,
                                         .DeviceIndex = DeviceIndexOp,
                                         .GetString = GetStringOp,
                                         .TestDevice = TestDeviceOp,
                                         .FindDeviceByDisplayName = FindByDisplayNameOp,
                                         .GetIcon = GetIconOp,
                                         .EnumQualities = EnumQualitiesOp,
                                         .EnumDevices = EnumDevicesOp,
                                         .SetParams = SetParamsOp,
                                         .CanClose = CanCloseOp,
                                         .GetEngineType = EngineTypeOp,
                                         .GetFaceCount = FaceCountOp,
                                         .GetFaceName = FaceNameOp,
                                         .GetCategory = CategoryOp,
                                         .GetMenuEntry = MenuEntryOp,
                                         .IsAvailable = IsAvailableOp,
                                         .GetDeviceSetupName = SetupNameOp,
                                         .FindDeviceBySetupName = FindBySetupNameOp};

}  // namespace

// Returns null when memory runs out. The callback starts empty, and the code here tests it before
// use, so an engine works without one.
LSBitmapPrintEngine* NewEngine() {
  auto* e = new (std::nothrow) LSBitmapPrintEngine;
  if (!e) return nullptr;
  e->ops = &kOps;
  e->callback = nullptr;
  g_current = e;
  return e;
}

// Takes the same lock as SystemSoftware, so the path cannot change while it is being read. An
// engine that already holds a manager goes on using it.
void lsSetSystemLibrary(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_systemMutex);
  g_systemPath = path;
}

// Hours appear only when needed: 450 gives "7:30" and 3725 gives "1:02:05". They are taken modulo
// 24, so a full day starts again at 0.
std::u16string lsFormatDuration(int32_t seconds) {
  const int32_t hours = seconds / 3600 % 24, minutes = seconds / 60 % 60, secs = seconds % 60;
  char text[32];
  if (hours == 0) std::snprintf(text, sizeof text, "%d:%.2d", minutes, secs);
  else std::snprintf(text, sizeof text, "%d:%.2d:%.2d", hours, minutes, secs);
  return U16(text);
}

namespace {

// Holds the whole file, with the header values taken from it. Pixel positions are found from
// offset and stride, and the sign of height must be kept for writing the header back.
struct Bmp24 {
  std::string bytes;
  uint32_t offset = 0;
  int32_t width = 0, height = 0;  // height as stored (negative: top-down)
  size_t stride = 0;
};

// memcpy is used because header fields lie at offsets that need not be aligned. The caller must
// have checked the size.
uint32_t U32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void SetU32(std::string& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A 24-bit, one-plane BMP whose pixels are all there.
bool ReadBmp24(const std::string& path, Bmp24* out) {
  if (!kvos::ReadFileCapped(path, 512u << 20, &out->bytes)) return false;
  const std::string& b = out->bytes;
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  uint16_t planes = 0, bits = 0;
  std::memcpy(&planes, b.data() + 26, 2);
  std::memcpy(&bits, b.data() + 28, 2);
  if (planes != 1 || bits != 24) return false;
  out->offset = U32(b, 10);
  out->width = static_cast<int32_t>(U32(b, 18));
  out->height = static_cast<int32_t>(U32(b, 22));
  // The limits also make later sums fit: the negation of the height cannot overflow, and three
  // bytes for each of 32767 pixels stay well inside 32 bits.
  if (out->width <= 0 || out->width > 32767 || out->height == 0 || out->height < -32767 || out->height > 32767)
    return false;
  // Rows are padded to four bytes: a width of 1417 needs 4251 bytes and takes 4252.
  out->stride = (static_cast<size_t>(out->width) * 3 + 3) & ~size_t{3};
  const size_t rows = static_cast<size_t>(out->height < 0 ? -out->height : out->height);
  // The offset is compared with the size before the subtraction, which would wrap otherwise.
  // Callers rely on this test when they index rows without further checks.
  return out->offset >= 54 && out->offset <= b.size() && b.size() - out->offset >= out->stride * rows;
}

}  // namespace

namespace {

// A bitmap the engine writes: only ever a regular file, never through a
// link, and a short or failed write is a failure.
bool WriteBitmapFile(const std::string& target, const std::string& bytes) {
  const int fd = kvos::OpenRegularFile(target, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool ok = kvos::WriteAll(fd, bytes.data(), bytes.size());
  // close comes first in the expression, so the descriptor is closed even after a failed write,
  // and an error from close also counts as failure.
  return ::close(fd) == 0 && ok;
}

}  // namespace

// Cuts the centred square that just holds the disc out of a larger bitmap. It answers false, and
// writes nothing, when the source is smaller than that square or is not a plain 24-bit BMP.
bool lsCropToDisc(const std::string& source, const std::string& target, int32_t dotsPerMetre, int32_t outerRadius) {
  // The radius is in microns, hence the division by 1,000,000: 11811 dots per metre and a radius
  // of 59000 give 11811 * 118000 / 1000000 = 1393 dots.
  const int64_t side64 = int64_t{dotsPerMetre} * (2 * int64_t{outerRadius}) / 1000000;
  Bmp24 bmp;
  if (side64 <= 0 || side64 > 32767 || !ReadBmp24(source, &bmp)) return false;
  const int32_t side = static_cast<int32_t>(side64);
  const int32_t height = bmp.height < 0 ? -bmp.height : bmp.height;
  if (bmp.width < side || height < side) return false;
  // Fills each row up to a multiple of four: a side of 1393 needs 4179 bytes, 4182 % 4 is 2, and 3
  // - 2 = 1 byte makes 4180. A row that already fits gets none.
  const int32_t padding = 3 - ((3 * side + 3) % 4);
  const uint32_t newSize = static_cast<uint32_t>(side) * static_cast<uint32_t>(3 * side + padding);
  const int32_t top = (height - side) / 2, left = (bmp.width - side) / 2;
  // Everything before the pixels is copied as it stands, and only the sizes are patched below.
  std::string out = bmp.bytes.substr(0, bmp.offset);
  for (int32_t r = 0; r < side; ++r) {
    const size_t row = static_cast<size_t>(top + r) * bmp.stride + static_cast<size_t>(left) * 3;
    out.append(bmp.bytes, bmp.offset + row, static_cast<size_t>(side) * 3);
    out.append(static_cast<size_t>(padding), '\0');
  }
  SetU32(out, 18, static_cast<uint32_t>(side));
  // The sign is kept, so a top-down source stays top-down and the rows need no reordering.
  SetU32(out, 22, static_cast<uint32_t>(bmp.height < 0 ? -side : side));
  const uint32_t oldSize = U32(bmp.bytes, 34), fileSize = U32(bmp.bytes, 2);
  SetU32(out, 34, newSize);
  // When the old image size is plausible, the file size shrinks by the same amount as the image. A
  // header with a zero or odd image size cannot be used this way, so the true length of the output
  // is written.
  if (oldSize < fileSize && oldSize >= newSize) SetU32(out, 2, fileSize - (oldSize - newSize));
  else SetU32(out, 2, static_cast<uint32_t>(out.size()));
  return WriteBitmapFile(target, out);
}

// Draws the preview by tinting the picture inside the disc and painting everything outside it, and
// in the centre hole, white. The file keeps its size and header, since the pixels are changed in
// place.
bool lsLocalPreview(LSBitmapPrintEngine* e, const std::string& source, const std::string& target) {
  Bmp24 bmp;
  if (!ReadBmp24(source, &bmp)) return false;
  int32_t red = (e->colour >> 16) & 0xFF, green = (e->colour >> 8) & 0xFF, blue = e->colour & 0xFF;
  // A stock without a colour gives plain grey: with all three parts at 255, a pixel becomes the
  // mean of its own parts.
  if (e->colour == 0) red = green = blue = 255;
  const int32_t width = bmp.width, height = bmp.height < 0 ? -bmp.height : bmp.height;
  // A quarter of width plus height is half the side of a square image, the radius that touches its
  // edges.
  const int32_t outer = (width + height) / 4;
  // Without a design box the hole cannot be scaled: no hole is cut.
  const int32_t hole = e->boxWidth > 0 ? static_cast<int32_t>(int64_t{width} * e->holeSize / (2 * int64_t{e->boxWidth}))
                                       : 0;
  const int32_t cx = width / 2, cy = height / 2;
  const int32_t holeTop = static_cast<int32_t>(height * 0.5 - hole), holeBottom = static_cast<int32_t>(height * 0.5 + hole);
  std::string& b = bmp.bytes;
  for (int32_t i = 0; i < height; ++i) {
    const int32_t dy = i - cy;
    const int64_t d2 = int64_t{outer} * outer - int64_t{dy} * dy;
    int32_t from = 1, to = 0;  // no disc pixels
    if (d2 >= 0) {
      const double root = std::sqrt(static_cast<double>(d2));
      // For each row the circle gives the half width as the root of radius squared less distance
      // squared, so the pixel loop only compares x with two limits. Rows beyond the circle keep
      // the empty range from 1 to 0.
      from = static_cast<int32_t>(cx - root);
      to = static_cast<int32_t>(cx + root);
    }
    int32_t holeFrom = 1, holeTo = 0;
    if (hole > 0 && i >= holeTop && i <= holeBottom) {
      const int64_t h2 = int64_t{hole} * hole - int64_t{dy} * dy;
      if (h2 >= 0) {
        const double root = std::sqrt(static_cast<double>(h2));
        holeFrom = static_cast<int32_t>(cx - root);
        holeTo = static_cast<int32_t>(cx + root);
      }
    }
    // Pixels are stored as blue, green, red, and the row is found by the padded stride. Rows are
    // taken in stored order, whichever way up the file is.
    uint8_t* row = reinterpret_cast<uint8_t*>(b.data()) + bmp.offset + static_cast<size_t>(i) * bmp.stride;
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* px = row + 3 * x;
      const bool disc = x >= from && x <= to && !(x >= holeFrom && x <= holeTo);
      if (disc) {
        // The sum runs from 0 to 765, three times 255, and scales the tint: with green at 128, a
        // pixel of 30, 60 and 90 has the sum 180 and gets 128 * 180 / 765 = 30.
        const int32_t sum = px[0] + px[1] + px[2];
        px[0] = static_cast<uint8_t>(blue * sum / 765);
        px[1] = static_cast<uint8_t>(green * sum / 765);
        px[2] = static_cast<uint8_t>(red * sum / 765);
      } else {
        px[0] = px[1] = px[2] = 255;
      }
    }
  }
  return WriteBitmapFile(target, b);
}

// Resets all values before parsing, so empty or unreadable XML leaves zeros and not the settings
// of an earlier stock. A disc type of 0 makes GeometryOp fail.
void lsReadStockParams(LSBitmapPrintEngine* e) {
  e->discType = e->boxWidth = e->boxHeight = e->holeSize = 0;
  e->colour = 0;
  e->legacyPreview = 0;
  if (e->xml.empty()) return;
  bcXMLDocument doc;
  if (!doc.LoadXML(kvos::ToUtf8(e->xml).c_str())) return;
  auto text = [&](const char16_t* path) {
    char16_t buffer[256] = {0};
    TiXmlNode* node = doc.FindPath(path, FALSE);
    if (!node || !bcXML::GetText(node, buffer, 256)) return std::u16string();
    return std::u16string(buffer);
  };
  // A path that is absent gives empty text, which strtoll turns into 0. The base is passed in
  // because the colour is written in hexadecimal and the sizes in decimal.
  auto number = [&](const char16_t* path, int base) {
    const std::string t = kvos::ToUtf8(text(path));
    return static_cast<int64_t>(std::strtoll(t.c_str(), nullptr, base));
  };
  std::u16string type = text(u"xml\\dbx\\sdtype");
  for (char16_t& c : type)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  // Upper case is forced only for a to z above, so "FullCD" also matches. Type 1 stands for 120 mm
  // and 2 for 80 mm in GeometryOp, and CheckMedia compares the same numbers with the disc's size.
  e->discType = type == u"FULLCD" ? 1 : type == u"MINICD" ? 2 : 0;
  e->legacyPreview = doc.FindPath(u"xml\\dbx\\lslegacypreview", FALSE) ? 1 : 0;
  e->colour = static_cast<uint32_t>(number(u"xml\\color", 16));
  e->holeSize = static_cast<int32_t>(number(u"xml\\centerhole\\size", 10));
  e->boxWidth = static_cast<int32_t>(number(u"xml\\design\\bsize\\width", 10));
  e->boxHeight = static_cast<int32_t>(number(u"xml\\design\\bsize\\height", 10));
}

std::u16string lsMenuText() { return Text(330); }

// ---------------------------------------------------------------------------
// The diagnostics behind the Print dialog's setup button.

std::u16string lsFirmwareRevision(const std::u16string& displayName) {
  // Trailing blanks go first, or the last separator would be the end of the name and the result
  // empty. "Drive-X 1A02 " gives "1A02", and a name without a space or hyphen gives an empty text.
  std::u16string n = displayName;
  while (!n.empty() && (n.back() == u' ' || n.back() == u'\t' || n.back() == u'\r' || n.back() == u'\n')) n.pop_back();
  const size_t at = n.find_last_of(u" -");
  return at == std::u16string::npos ? std::u16string() : n.substr(at + 1);
}

namespace {

// The system software's component report, read as XML (false when the
// diagnostics object or its report cannot be had).
bool ComponentReport(bcXMLDocument* doc, bool* allInstalled) {
  LSCreateObjectProc create = SystemSoftware();
  void* made = nullptr;
  if (!create || create(kClass, kDiagnosticsInterface, &made) != LSCAPI_OK || !made) return false;
  auto* d = static_cast<Diagnostics*>(made);
  std::vector<char16_t> report(16384, 0);
  const STATUS s = d->ComponentReport(report.data(), static_cast<int32_t>(report.size()));
  if (allInstalled) {
    VBOOL all = 0;
    *allInstalled = d->AllComponentsInstalled(&all) == LSCAPI_OK && all != 0;
  }
  d->Release();
  // The last place is set to zero, so the conversion below stops inside the buffer even if the
  // report filled it.
  report.back() = 0;
  return s == LSCAPI_OK && doc->LoadXML(kvos::ToUtf8(report.data()).c_str());
}

// Any step that fails gives an empty text, so a missing node and an empty one look the same to
// callers.
std::u16string ChildText(bcXMLElement& node, const char16_t* name) {
  char16_t buffer[512] = {0};
  bcXMLElement child;
  if (!node.Node() || !node.Find(name, child) || !child.GetText(buffer, 512)) return std::u16string();
  return buffer;
}

// Dialog 10's items: the drive list, then the five facts of the chosen
// drive.
enum { kInfoList = 0, kInfoFirstValue = 1, kInfoValues = 5 };

// Serves as the dialog's state while it is open. shown keeps the facts last displayed, which
// lsDriveInfoDialog hands back when the dialog closes.
struct DRIVEINFODLG {
  LSBitmapPrintEngine* engine;
  uintptr_t window;
  LSDRIVEINFO shown;
};

void ShowDriveInfo(DRIVEINFODLG* d, GXGENDIALOGSTR* items, int32_t count) {
  // The dialog needs the list and five value items, six in all; a shorter one is left unfilled.
  if (count <= kInfoFirstValue + kInfoValues - 1) return;
  d->shown = lsDriveInfo(d->engine, d->window, static_cast<int32_t>(items[kInfoList].value));
  const std::u16string* values[kInfoValues] = {&d->shown.vendor, &d->shown.model, &d->shown.firmware,
                                               &d->shown.driver, &d->shown.media};
  for (int32_t i = 0; i < kInfoValues; ++i) {
    GXGENDIALOGSTR& it = items[kInfoFirstValue + i];
    if (it.text && it.textSize > 0) CopyOut(*values[i], it.text, it.textSize);
  }
}

// Reacts only to a new choice in the drive list. The notice brings the item array with it, so the
// facts are written straight into the items' text buffers.
LRESULT DriveInfoProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED || static_cast<int32_t>(wParam) != kInfoList) return 0;
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (n && n->state) ShowDriveInfo(reinterpret_cast<DRIVEINFODLG*>(n->state), n->items, n->count);
  return 1;
}

// Dialog 9's items: the tree (as indented lines) and the Refresh button.
enum { kDiagTree = 0 };

// Owns what the tree item points to: entries holds pointers into texts, so both must outlive the
// dialog and change together.
struct DIAGDLG {
  LSBitmapPrintEngine* engine;
  uintptr_t window;
  GXGENDIALOGSTR* items;
  int32_t count;
  std::vector<LSTREELINE> lines;
  std::vector<std::u16string> texts;
  std::vector<const char16_t*> entries;
};

void ShowDiagnostics(DIAGDLG* d, GXGENDIALOGSTR* items, int32_t count) {
  if (count <= kDiagTree) return;
  d->lines = lsDiagnosticsTree(d->engine, d->window);
  d->texts.clear();
  d->entries.clear();
  for (const LSTREELINE& l : d->lines) d->texts.push_back(std::u16string(static_cast<size_t>(l.depth) * 4, u' ') + l.text);
  // The pointers are gathered only when texts is complete, because a vector that grows moves its
  // strings and would leave earlier pointers invalid.
  for (const std::u16string& t : d->texts) d->entries.push_back(t.c_str());
  items[kDiagTree].entries = d->entries.data();
  items[kDiagTree].entryCount = static_cast<int32_t>(d->entries.size());
  items[kDiagTree].value = -1;
}

LRESULT DiagnosticsProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Refresh (1012) rebuilds the tree.
  if (message != WM_COMMAND || (wParam & 0xFFFF) != 1012) return 0;
  auto* d = reinterpret_cast<DIAGDLG*>(lParam);
  if (d && d->engine) ShowDiagnostics(d, d->items, d->count);
  return 1;
}

// The dialogs handle messages while they are open, so the same command could come in again. These
// flags turn a second call away.
bool g_driveInfoOpen = false, g_diagnosticsOpen = false;

}  // namespace

std::u16string lsDriverVersion() {
  bcXMLDocument doc;
  if (!ComponentReport(&doc, nullptr)) return std::u16string();
  bcXMLElement component;
  component = doc.FindPath(u"info\\components\\component", FALSE);
  return ChildText(component, u"version");
}

// Gathers what the drive will tell. Each fact is independent, so a failed query leaves only its
// own field empty. The drive must be in the current list.
LSDRIVEINFO lsDriveInfo(LSBitmapPrintEngine* e, uintptr_t window, int32_t device) {
  LSDRIVEINFO info;
  if (device < 0 || device >= static_cast<int32_t>(e->devices.size())) return info;
  DiscPrinter* p = GetDevice(e, window, device, nullptr, false);
  if (!p) return info;
  char16_t text[256] = {0};
  if (p->VendorName(text, 256) == LSCAPI_OK) info.vendor = text;
  text[0] = 0;
  if (p->ModelName(text, 256) == LSCAPI_OK) info.model = text;
  text[0] = 0;
  if (p->DisplayName(text, 256) == LSCAPI_OK) info.firmware = lsFirmwareRevision(text);
  info.driver = lsDriverVersion();
  MEDIA m{};
  const STATUS s = ReadMedia(e, window, p, 0, &m);
  if (s == 0 || s == 1) info.media = U16(std::to_string(m.manufacturer).c_str());
  p->Release();
  return info;
}

int32_t lsDriveInfoDialog(LSBitmapPrintEngine* e, uintptr_t window, int32_t device, LSDRIVEINFO* shown) {
  // Attach stands last in the condition, so the early return has no use to give back.
  if (g_driveInfoOpen || e->devices.empty() || !Attach(e)) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Module(), 10, &count);
  if (!items) {
    Detach(e);
    return 0;
  }
  g_driveInfoOpen = true;
  // Every drive of the list by its name, drive last (read without prompts).
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < static_cast<int32_t>(e->devices.size()); ++i) {
    DiscPrinter* p = GetDevice(e, window, i, nullptr, false);
    names.push_back(p ? Name(e, window, p, false, false, false, nullptr) : std::u16string());
    if (p) p->Release();
  }
  // These are pointers into names, which is complete by now and lives until the dialog has closed.
  std::vector<const char16_t*> entries;
  for (const std::u16string& n : names) entries.push_back(n.c_str());
  DRIVEINFODLG state{e, window, {}};
  if (count > kInfoList) {
    items[kInfoList].entries = entries.data();
    items[kInfoList].entryCount = static_cast<int32_t>(entries.size());
    // A device outside the list selects the first drive.
    items[kInfoList].value = device >= 0 && device < static_cast<int32_t>(entries.size()) ? device : 0;
  }
  ShowDriveInfo(&state, items, count);
  gxGenDialogBox(Module(), 10, HWND(static_cast<uint32_t>(window)), DriveInfoProc, items, count,
                 reinterpret_cast<intptr_t>(&state));
  if (shown) *shown = state.shown;
  gxFreeDialogData(items, count);
  g_driveInfoOpen = false;
  Detach(e);
  return 1;
}

// Builds the tree as flat lines with a depth, which ShowDiagnostics indents by four spaces a
// level. It refreshes the drive list, so an open drive is closed and positions held from before
// may no longer fit.
std::vector<LSTREELINE> lsDiagnosticsTree(LSBitmapPrintEngine* e, uintptr_t window) {
  std::vector<LSTREELINE> out;
  auto add = [&](int32_t depth, const std::u16string& text) { out.push_back(LSTREELINE{depth, text}); };
  // The drives, from a list made afresh.
  add(0, u"LightScribe Drives");
  // The size is kept so that, after the loop, an unchanged size shows that no drive was added and
  // a reason is given in its place. The components below use the same test.
  const size_t drivesAt = out.size();
  const bool attached = Attach(e);
  if (attached && Refresh(e, window, true)) {
    for (int32_t i = 0; i < static_cast<int32_t>(e->devices.size()); ++i) {
      DiscPrinter* p = GetDevice(e, window, i, nullptr, false);
      if (!p) continue;
      char16_t text[256] = {0};
      p->DisplayName(text, 256);
      add(1, text);
      text[0] = 0;
      if (p->VendorName(text, 256) == LSCAPI_OK) add(2, u"Manufacturer: " + std::u16string(text));
      text[0] = 0;
      if (p->ModelName(text, 256) == LSCAPI_OK) add(2, u"Model: " + std::u16string(text));
      text[0] = 0;
      if (p->DrivePath(text, 256) == LSCAPI_OK) add(2, u"Path: " + std::u16string(text));
      add(2, u"Current Media");
      MEDIA m{};
      const STATUS s = ReadMedia(e, window, p, 0, &m);
      if (s == 0 || s == 1) {
        char line[128];
        std::snprintf(line, sizeof line, "Manufacturer Info: %d", m.manufacturer);
        add(3, U16(line));
        add(3, m.discSize == 1   ? u"Disc Type: 12cm (full) CD/DVD"
               : m.discSize == 2 ? u"Disc Type: 8cm (single) CD/DVD"
                                 : u"Disc Type: unknown");
        std::snprintf(line, sizeof line, "Outer Radius (microns): %d", m.outerRadius);
        add(3, U16(line));
        std::snprintf(line, sizeof line, "Inner Radius (microns): %d", m.innerRadius);
        add(3, U16(line));
        std::snprintf(line, sizeof line, "Foreground Color (RGB): %2.2X %2.2X %2.2X", m.foreground[0], m.foreground[1],
                      m.foreground[2]);
        add(3, U16(line));
        std::snprintf(line, sizeof line, "Background Color (RGB): %2.2X %2.2X %2.2X", m.background[0], m.background[1],
                      m.background[2]);
        add(3, U16(line));
      } else {
        add(3, u"No media currently loaded");
      }
      p->Release();
    }
  }
  if (attached) Detach(e);
  if (out.size() == drivesAt) add(1, e->missing ? u"LightScribe API does not exist" : u"No Drives detected");
  // The components of the system software.
  add(0, u"LightScribe Components");
  const size_t componentsAt = out.size();
  bcXMLDocument doc;
  bool all = false;
  if (ComponentReport(&doc, &all)) {
    add(1, all ? u"All needed components are installed" : u"Some needed components are not installed");
    bcXMLElement components;
    components = doc.FindPath(u"info\\components", FALSE);
    // There is no count to go by: the loop ends at the first index without a component, and does
    // not start when the report has no such list.
    for (int32_t i = 0; components.Node(); ++i) {
      bcXMLElement c;
      if (!components.FindIndexed(u"component", c, i)) break;
      add(1, ChildText(c, u"name"));
      const std::u16string version = ChildText(c, u"version"), path = ChildText(c, u"path");
      if (!version.empty()) add(2, u"Driver Version: " + version);
      if (!path.empty()) add(2, u"Path: " + path);
      if (version.empty() && path.empty()) add(2, u"This component is missing");
    }
  }
  if (out.size() == componentsAt) add(1, u"Could not create diagnostic interface");
  return out;
}

int32_t lsDiagnosticsDialog(LSBitmapPrintEngine* e, uintptr_t window) {
  if (g_diagnosticsOpen || e->devices.empty() || !Attach(e)) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Module(), 9, &count);
  if (!items) {
    Detach(e);
    return 0;
  }
  g_diagnosticsOpen = true;
  DIAGDLG state{e, window, items, count, {}, {}, {}};
  // Fills the items before the dialog opens; Refresh runs the same function again through
  // DiagnosticsProc with the items kept in state.
  ShowDiagnostics(&state, items, count);
  gxGenDialogBox(Module(), 9, HWND(static_cast<uint32_t>(window)), DiagnosticsProc, items, count,
                 reinterpret_cast<intptr_t>(&state));
  gxFreeDialogData(items, count);
  g_diagnosticsOpen = false;
  Detach(e);
  return 1;
}

}  // namespace etchcd
