// The file dialog of the headless model (see gxwin/filedlg.h): the
// extension template's items with the name box and the type list, run as a
// data-driven dialog whose changes reach the caller's hook as the file
// dialog's notifications.
#include "gxwin/filedlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "gxmemman/findfile.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgwindow.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// Longest file name a request may ask for (units with the terminator).
constexpr int32_t kMaxName = 32768;
// A dialog refused again and again ends as cancelled.
constexpr int32_t kMaxRefusals = 16;
// The library's default title and button text.
constexpr uint32_t kOpenText = 60141;

// One running file dialog.
struct Run {
  GXOPENFILENAME* request;
  bool initSent;
  bool inTypeChange;  // a type change the hook causes is not heard again
  bool running;       // inside the data-driven dialog's run
  bool ended;         // the hook ended the dialog itself
  int32_t endResult;
};
thread_local std::vector<Run*> t_runs;

std::mutex g_faceMutex;
GXFILEDLGFACE g_face{};
bool g_hasFace = false;

// Calls the hook and notes whether it ended the dialog.
LRESULT Hook(Run& run, HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const GXOPENFILENAME& r = *run.request;
  if (!r.hook) return 0;
  const LRESULT answer = r.hook(dialog, message, wParam, lParam);
  int32_t result = 0;
  if (run.running && !run.ended && gxw::InnermostModalEnded(&result)) {
    run.ended = true;
    run.endResult = result;
  }
  return answer;
}

LRESULT FileDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (t_runs.empty()) return 0;
  Run& run = *t_runs.back();
  GXOPENFILENAME& r = *run.request;
  const LPARAM request = reinterpret_cast<LPARAM>(&r);
  if (message == WM_INITDIALOG) {
    // A dialog shown again after a refused name is still the same dialog.
    if (run.initSent) return 0;
    run.initSent = true;
    return Hook(run, dialog, WM_INITDIALOG, 0, request);
  }
  if (message == GXDLG_ITEMCHANGED || message == WM_DRAWITEM || message == GXDLG_POINTER) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (!n) return 0;
    if (message == GXDLG_ITEMCHANGED && n->item == r.nameItem) return Hook(run, dialog, GX_FDN_SELCHANGE, 0, request);
    if (message == GXDLG_ITEMCHANGED && n->item == r.typeItem) {
      if (run.inTypeChange) return 0;
      run.inTypeChange = true;
      const WPARAM position = static_cast<WPARAM>(r.items[r.typeItem].value + 1);
      const LRESULT answer = Hook(run, dialog, GX_FDN_TYPECHANGE, position, request);
      run.inTypeChange = false;
      return answer;
    }
    GXDLGNOTIFYSTR own = *n;
    own.state = r.hookData;
    return Hook(run, dialog, message, wParam, reinterpret_cast<LPARAM>(&own));
  }
  // Messages that carry the dialog's state carry the hook's data instead.
  if (lParam == reinterpret_cast<LPARAM>(&run)) lParam = static_cast<LPARAM>(r.hookData);
  return Hook(run, dialog, message, wParam, lParam);
}

int32_t ItemOf(const GXGENDIALOGSTR* items, int32_t count, int32_t control) {
  for (int32_t i = 0; i < count; ++i)
    if (items[i].control == control) return i;
  return -1;
}

std::u16string Text(HINSTANCE module, uint32_t id) {
  std::u16string s = id ? gxw::LoadStr(module, id) : std::u16string();
  return s.empty() ? gxw::LoadStr(gxSysRes(), kOpenText) : s;
}

bool Relative(const std::u16string& name) {
  return !name.empty() && name[0] != u'/' && name[0] != u'\\' && !(name.size() > 1 && name[1] == u':');
}

// The template's items with the name box and the type list (each added
// after the template's own when it has none), or null.
GXGENDIALOGSTR* Items(HINSTANCE module, uint32_t id, int32_t* count) {
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(module, id, &n);
  if (!items) return nullptr;
  const bool name = ItemOf(items, n, GX_FILEDLG_NAME) >= 0, type = ItemOf(items, n, GX_FILEDLG_TYPES) >= 0;
  const int32_t total = n + (name ? 0 : 1) + (type ? 0 : 1);
  if (total != n) {
    // The items hold nothing that points back at them: they move as they
    // are.
    auto* grown = static_cast<GXGENDIALOGSTR*>(std::realloc(items, static_cast<size_t>(total) * sizeof(GXGENDIALOGSTR)));
    if (!grown) {
      gxFreeDialogData(items, n);
      return nullptr;
    }
    items = grown;
    for (int32_t i = n; i < total; ++i) items[i] = GXGENDIALOGSTR{};
    int32_t next = n;
    if (!name) {
      items[next].kind = GXDLG_KIND_TEXT;
      items[next++].control = GX_FILEDLG_NAME;
    }
    if (!type) {
      items[next].kind = GXDLG_KIND_LIST;
      items[next].control = GX_FILEDLG_TYPES;
    }
  }
  *count = total;
  return items;
}

void Remember(uint32_t id, const std::u16string& title, const std::u16string& button, int32_t types,
              const uint8_t* client, const std::u16string& folder) {
  std::lock_guard<std::mutex> lock(g_faceMutex);
  g_face = GXFILEDLGFACE{};
  g_face.dialog = id;
  gxw::CopyOut(title, g_face.title, 128);
  gxw::CopyOut(button, g_face.button, 64);
  g_face.types = types;
  std::memcpy(g_face.client, client, sizeof g_face.client);
  gxw::CopyOut(folder, g_face.folder, 261);
  g_hasFace = true;
}

// The folder a chosen name lies in exists (a bare name: the current one).
bool FolderExists(const std::u16string& name) {
  const size_t slash = name.find_last_of(u"/\\");
  if (slash == std::u16string::npos) return true;
  const std::u16string folder = slash == 0 ? std::u16string(u"/") : name.substr(0, slash);
  return gxDirExists(folder.c_str()) != 0;
}

}  // namespace

int32_t gxGetFileNameDialog(GXOPENFILENAME* r) {
  if (!r || !r->file || r->fileSize < 2 || r->fileSize > kMaxName) return 0;
  HINSTANCE module = r->module ? r->module : gxGetAppRes();
  const uint32_t id = r->extension ? r->extension : GX_FILE_DIALOG;
  HINSTANCE templates = r->extension ? module : gxSysRes();
  int32_t count = 0;
  GXGENDIALOGSTR* items = Items(templates, id, &count);
  if (!items) {
    gxw::TraceLine("file dialog " + std::to_string(id) + ": no such template");
    return 0;
  }
  const int32_t nameItem = ItemOf(items, count, GX_FILEDLG_NAME), typeItem = ItemOf(items, count, GX_FILEDLG_TYPES);
  // The name box edits a copy: the caller's buffer changes only when a
  // file is accepted.
  const std::u16string original(r->file, std::find(r->file, r->file + r->fileSize - 1, u'\0'));
  GXGENDIALOGSTR& name = items[nameItem];
  std::free(name.text);
  name.kind = GXDLG_KIND_TEXT;
  name.text = static_cast<char16_t*>(std::calloc(static_cast<size_t>(r->fileSize), sizeof(char16_t)));
  name.textSize = name.text ? r->fileSize : 0;
  if (!name.text) {
    gxFreeDialogData(items, count);
    return 0;
  }
  gxw::CopyOut(original, name.text, r->fileSize);
  GXGENDIALOGSTR& type = items[typeItem];
  if (r->filter) {
    int32_t entries = 0;
    const char16_t* const* list = gxLoadStringArray(module, r->filter, &entries);
    type.entries = list;
    type.entryCount = list ? entries : 0;
  } else if (r->filterTexts && r->filterCount > 0) {
    type.entries = r->filterTexts;
    type.entryCount = r->filterCount;
  }
  if (type.entryCount > 0) {
    type.lower = 0;
    type.upper = type.entryCount - 1;
  }
  type.value = r->filterIndex >= 1 && r->filterIndex <= type.entryCount ? r->filterIndex - 1 : 0;
  gxSetDialogInitHandler(items, count, 1);

  char16_t here[261] = {};
  const std::u16string folder = r->folder ? std::u16string(r->folder) : gxGetCwd(here, 261) ? here : u"";
  const std::u16string title = Text(module, r->title), button = Text(module, r->buttonText);
  Remember(id, title, button, type.entryCount, r->client, folder);
  gxw::TraceLine("file dialog " + std::to_string(id) + " \"" + kvos::ToUtf8(title) + "\" [" + kvos::ToUtf8(button) +
                 "]: " + std::to_string(type.entryCount) + " types in '" + kvos::ToUtf8(folder) + "'");

  Run run{r, false, false, false, false, 0};
  r->items = items;
  r->itemCount = count;
  r->nameItem = nameItem;
  r->typeItem = typeItem;
  t_runs.push_back(&run);
  int32_t result = 0;
  for (int32_t attempt = 0; attempt < kMaxRefusals; ++attempt) {
    run.running = true;
    const int32_t answer = gxGenDialogBox(templates, id, r->owner, FileDialogProc, items, count,
                                          reinterpret_cast<intptr_t>(&run));
    run.running = false;
    if (run.ended) {
      result = run.endResult;
      break;
    }
    if (!answer || !name.text[0]) break;
    std::u16string chosen = name.text;
    if (Relative(chosen) && r->folder && r->folder[0]) {
      std::u16string base = r->folder;
      if (base.back() != u'/' && base.back() != u'\\') base += u'/';
      chosen = base + chosen;
    }
    if (static_cast<int32_t>(chosen.size()) >= r->fileSize) {
      gxw::TraceLine("file dialog " + std::to_string(id) + ": the name does not fit its buffer");
      break;
    }
    if ((r->flags & GX_OFN_PATHMUSTEXIST) && !FolderExists(chosen)) {
      gxw::TraceLine("file dialog " + std::to_string(id) + ": no folder for '" + kvos::ToUtf8(chosen) + "'");
      if (gxDialogAnsweredByDefault(id)) break;
      continue;
    }
    gxw::CopyOut(chosen, r->file, r->fileSize);
    const int32_t typeBefore = r->filterIndex;
    r->filterIndex = static_cast<int32_t>(type.value) + 1;
    if (!Hook(run, HWND(), GX_FDN_FILEOK, 0, reinterpret_cast<LPARAM>(r))) {
      result = 1;
      break;
    }
    // Refused: the dialog stays open while someone is there to answer it.
    gxw::CopyOut(original, r->file, r->fileSize);
    r->filterIndex = typeBefore;
    gxw::TraceLine("file dialog " + std::to_string(id) + ": the hook refused '" + kvos::ToUtf8(chosen) + "'");
    if (gxDialogAnsweredByDefault(id)) break;
  }
  t_runs.pop_back();
  r->items = nullptr;
  r->itemCount = 0;
  r->nameItem = r->typeItem = -1;
  gxFreeDialogData(items, count);
  return result;
}

const char16_t* gxFileDialogName(const GXOPENFILENAME* request) {
  for (const Run* run : t_runs)
    if (run->request == request && request->items && request->nameItem >= 0) return request->items[request->nameItem].text;
  return nullptr;
}

BOOL gxIsLegacyCommDialog() { return 0; }

BOOL gxLastFileDialog(GXFILEDLGFACE* face) {
  std::lock_guard<std::mutex> lock(g_faceMutex);
  if (!face || !g_hasFace) return 0;
  *face = g_face;
  return 1;
}
