// Page commands: the program-wide command set every hosted page may call,
// the one-command dispatcher of the start page and the panel pages, the
// script calls the frame makes on a page, and the entry to the online
// content dialog.
//
// Page content is outside input: only the commands listed here run, each
// argument is checked, links open only as web addresses (http, https), and
// a stock file a page names must lie in the user's folders or the
// program's.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "appcfg.h"
#include "appentry.h"
#include "appframe.h"
#include "apppending.h"
#include "doc/frameservices.h"
#include "doc/catentry.h"
#include "doc/newdocreq.h"
#include "gxmemman/json.h"
#include "gxmemman/path.h"
#include "gxwin/gdi.h"
#include "gxwin/imagefile.h"
#include "gxwin/shellsvc.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/sheetpreview.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"

namespace {

constexpr uint32_t kListLinkIds = 1042, kListCommands = 1028, kListTexts = 1032, kListHeadingIds = 1045,
                   kListHeadings = 1046;
constexpr int32_t E_NOTIMPL_CODE = static_cast<int32_t>(0x80004001u);
constexpr uint32_t kCommandRan = 1471;

APPPAGELISTS g_lists;
bool g_listsLoaded = false;

bool SameNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a >= u'A' && *a <= u'Z' ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = *b >= u'A' && *b <= u'Z' ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

std::u16string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? kvos::ToUtf16(v) : std::u16string();
}

// Whether path lies below folder (both absolute, folder without a
// trailing separator or with one).
bool Below(const std::u16string& path, std::u16string folder) {
  if (folder.empty() || folder[0] != u'/') return false;
  while (folder.size() > 1 && folder.back() == u'/') folder.pop_back();
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == u'/';
}

// ---------------------------------------------------------------------------
// The one-command dispatcher of a start page or panel page.
class CBrowserCommandDispatch final : public GXWebBrowser_Invoke {
 public:
  CBrowserCommandDispatch(DOCWINSTR* documentWindow, HWND browser, HWND owner)
      : documentWindow_(documentWindow), browser_(browser), owner_(owner) {}
  int32_t QueryInterface(const GUID& id, void** out) override {
    if (!out) return E_NOTIMPL_CODE;
    if (!gxSameGuid(id, gxIID_IUnknown())) return E_NOTIMPL_CODE;
    *out = this;
    AddRef();
    return 0;
  }
  uint32_t AddRef() override { return static_cast<uint32_t>(++count_); }
  uint32_t Release() override {
    const int32_t n = --count_;
    if (n < 1) delete this;
    return static_cast<uint32_t>(n < 0 ? 0 : n);
  }
  const char16_t* const* GetInvokeStrings() override {
    static const char16_t* const names[] = {u"LoadStrings", nullptr};
    return names;
  }
  BOOL InvokeProc(HWND, int32_t index, GXJsonString*, GXJsonString*, GXJsonString*) override {
    if (index != 0) return 0;
    // The page asks for its texts and link states: the refresh pass
    // without a view.
    appApplyPageStates(nullptr, browser_);
    return 1;
  }

 private:
  ~CBrowserCommandDispatch() = default;
  int32_t count_ = 1;
  DOCWINSTR* documentWindow_;
  HWND browser_;
  HWND owner_;
};

// ---------------------------------------------------------------------------
// The program-wide set.
struct PREVIEWITEMSTR {
  std::u16string reference;
  std::u16string path;
};

class PXWebCommands final : public GXWebBrowser_Invoke {
 public:
  int32_t QueryInterface(const GUID& id, void** out) override {
    if (!out || !gxSameGuid(id, gxIID_IUnknown())) return E_NOTIMPL_CODE;
    *out = this;
    AddRef();
    return 0;
  }
  // The one instance lives for the whole run: the count only tells.
  uint32_t AddRef() override { return static_cast<uint32_t>(count_.fetch_add(1) + 1); }
  uint32_t Release() override { return static_cast<uint32_t>(count_.fetch_sub(1) - 1); }
  const char16_t* const* GetInvokeStrings() override {
    static const char16_t* const names[] = {u"LaunchURL",     u"DoCommand",   u"GetLinkParams", u"GetInfo",
                                            u"GetDBXItems",   u"GetDBXPreview", u"NewDoc",      nullptr};
    return names;
  }
  BOOL InvokeProc(HWND window, int32_t index, GXJsonString* a1, GXJsonString* a2, GXJsonString* answer) override;

  void ReleasePreviews() {
    for (PREVIEWITEMSTR& p : previews_) std::remove(kvos::ToUtf8(p.path).c_str());
    previews_.clear();
  }

 private:
  int32_t LaunchUrl(GXJsonString* a1);
  void DoCommand(HWND window, GXJsonString* a1);
  void GetInfo(GXJsonString* a1, GXJsonString* a2, GXJsonString* answer);
  void GetDbxItems(GXJsonString* a1, GXJsonString* answer);
  void GetDbxPreview(GXJsonString* a1, GXJsonString* answer);
  std::u16string DrawPreview(const char16_t* reference, LABELSTOCKFILESTR* file, LABELSTOCKLOCSTR* loc);
  static constexpr int32_t kPreviewSize = 256;
  void NewDoc(GXJsonString* a1);

  std::atomic<int32_t> count_{1};
  std::vector<PREVIEWITEMSTR> previews_;
};

PXWebCommands g_programCommands;

int32_t PXWebCommands::LaunchUrl(GXJsonString* a1) {
  // appLaunchBrowser opens web addresses only; anything else is refused.
  return appLaunchBrowser(a1->GetStringW());
}

void PXWebCommands::DoCommand(HWND window, GXJsonString* a1) {
  const APPPAGELISTS& l = appPageLists();
  const char16_t* id = a1->GetStringW();
  int32_t at = -1;
  for (int32_t i = 0; i < l.linkIdCount && at < 0; ++i)
    if (SameNoCase(l.linkIds[i], id)) at = i;
  if (at < 0 || at >= l.commandCount) return;
  HWND frame = mnhWndFrame;
  if (!IsWindow(frame)) return;
  kvos::Trace("frame: page command DoCommand " + std::to_string(l.commands[at]));
  SendMessage(frame, WM_COMMAND, MAKEWPARAM(l.commands[at], 0), 0);
  // The focus stays inside the start page; anywhere else it goes to the
  // frame.
  bool keep = false;
  HWND start = appStartPage();
  for (HWND w = GetFocus(); IsWindow(w) && w != frame; w = GetParent(w))
    if (w == start) {
      keep = true;
      break;
    }
  if (!keep) SetFocus(frame);
  if (IsWindow(window)) SendMessage(window, kCommandRan, 0, 0);
}

void PXWebCommands::GetInfo(GXJsonString* a1, GXJsonString* a2, GXJsonString* answer) {
  const char16_t* key = a1->GetStringW();
  if (SameNoCase(key, u"linkparamsencoded") || SameNoCase(key, u"linkparams")) {
    std::vector<char16_t> link(2049, 0);
    const bool encoded = SameNoCase(key, u"linkparamsencoded");
    if (appBuildWebLink(encoded ? u"ParamsOnlyEncoded" : u"ParamsOnly", link.data(), 2049, nullptr))
      answer->SetString(link.data());
    else
      answer->SetString(u"");
    return;
  }
  if (SameNoCase(key, u"swlinks")) {
    const char16_t* linkKey = a2->GetStringW();
    std::vector<char16_t> link(2049, 0);
    if (appBuildWebLink(linkKey[0] ? linkKey : u"home", link.data(), 2049, nullptr)) answer->SetString(link.data());
    else answer->SetString(u"");
    return;
  }
  if (SameNoCase(key, u"version")) {
    char16_t version[64] = {0};
    appGetVersionText(version, 64);
    answer->SetString(version);
    return;
  }
  if (SameNoCase(key, u"korvalineconnect")) {
    answer->SetString(appGetCfgInt(CFG_MAIN, 140, 0) ? u"1" : u"0");
    return;
  }
  if (SameNoCase(key, u"langcode")) {
    char16_t code[16] = {0};
    gxLoadString(gxGetAppRes(), 1910, code, 16);
    answer->SetString(code);
  }
}

// The handle a page gets for a catalogue entry: a number given to the
// entry the first time a page lists it and kept for the run, so the page
// can tell entries apart without learning where they are in memory.
long EntryHandle(intptr_t data) {
  static std::unordered_map<intptr_t, long> handles;
  if (!data) return 0;
  auto it = handles.find(data);
  if (it != handles.end()) return it->second;
  const long handle = static_cast<long>(handles.size()) + 1;
  handles.emplace(data, handle);
  return handle;
}

// One level of the tree into the array: each item from `first` on along
// its siblings an object, its children in its own "items".
void AddItems(GXJsonI* array, GXHLISTITEM* first, int depth) {
  if (!array || !first || depth > 64) return;
  for (GXHLISTITEM* c = first; c; c = c->nextSibling) {
    GXJson item(array->AddArrayObject());
    if (!item.Get()) return;
    item.SetValueStr("name", c->text ? c->text : u"");
    const CATENTRYSTR* entry = reinterpret_cast<const CATENTRYSTR*>(c->data);
    char number[32];
    std::snprintf(number, sizeof number, "%ld", EntryHandle(c->data));
    item.SetValueStr("pxinvitemptr", kvos::ToUtf16(number).c_str());
    if (entry) {
      char16_t ref[256] = {0};
      if (stkFormatEntryRef(entry, ref, 256) && ref[0]) item.SetValueStr("stockid", ref);
      if (entry->kind == 0) {
        const CATSTOCKENTRYSTR* s = reinterpret_cast<const CATSTOCKENTRYSTR*>(entry);
        // An offset of -1 (or one the pool does not hold) gives a null
        // text: the member is left out.
        if (s->description != 0) item.SetValueStr("description", catPoolText(0, 1, s->description));
        if (s->keywords != 0) item.SetValueStr("keywords", catPoolText(0, 3, s->keywords));
      }
    }
    if (c->firstChild) {
      GXJson children(item.CreateJsonArray("items"));
      AddItems(children.Get(), c->firstChild, depth + 1);
    }
  }
}

void PXWebCommands::GetDbxItems(GXJsonString* a1, GXJsonString* answer) {
  GXHLIST* found = nullptr;
  const char16_t* text = a1->GetStringW();
  // The search runs in the current category, its best hit also under the
  // "Top Hit" heading.
  if (text[0]) found = stkSearchTree(text, 1);
  GXHLIST* tree = found;
  if (!tree) stkCurrentCategory(&tree);
  if (!tree) return;
  GXJson root;
  root.Create();
  GXJson items(root.CreateJsonArray("items"));
  // The tree's top-level items are the children of its root.
  AddItems(items.Get(), gxGetHListRoot(tree), 0);
  GXJsonString out;
  answer->SetString(root.GetJsonStringW(&out));
  if (found) gxFreeHList(found);
}

std::u16string PXWebCommands::DrawPreview(const char16_t* reference, LABELSTOCKFILESTR* file,
                                          LABELSTOCKLOCSTR* loc) {
  // The stock's preview drawn at 256 by 256 pixels and saved as a PNG file
  // under a new name in the user's private temporary folder; kept for the
  // reference until the program ends.
  HDC dc = gxGetDIBDC(kPreviewSize, kPreviewSize);
  if (!dc) return std::u16string();
  gxSetMapMode(dc, GX_MM_TEXT);
  SHEETPREVIEWSTR sheet{};
  sheet.dc = dc;
  sheet.rect = RECT{0, 0, kPreviewSize, kPreviewSize};
  sheet.location = loc;
  sheet.file = file;
  sheet.background = gxGetStockBrush(0);
  gxFillRect(dc, &sheet.rect, sheet.background);
  stkDrawStockPreview(&sheet, PREVIEW_ARTWORK);
  char16_t name[APP_MAX_PATH_CHARS + 1] = {0};
  std::u16string path;
  if (gxGetTempFileName(nullptr, APP_MAX_PATH_CHARS + 1, name)) {
    if (gxSaveDCImage(dc, GX_IMG_PNG, name, 96, nullptr, nullptr)) {
      path = name;
      previews_.push_back(PREVIEWITEMSTR{reference, path});
    } else {
      std::remove(kvos::ToUtf8(name).c_str());
    }
  }
  gxDeleteDC(dc);
  return path;
}

void PXWebCommands::GetDbxPreview(GXJsonString* a1, GXJsonString* answer) {
  const char16_t* reference = a1->GetStringW();
  if (!reference[0]) return;
  if (reference[0] == u'$' && !appPagePathAllowed(reference + 1)) return;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, reference);
  if (!loc) return;
  GXJson root;
  root.Create();
  std::u16string preview;
  for (const PREVIEWITEMSTR& p : previews_)
    if (p.reference == reference) preview = p.path;
  if (preview.empty()) preview = DrawPreview(reference, file, loc);
  if (!preview.empty()) root.SetValueStr("filepath", preview.c_str());
  LABELSTOCKSTR stock{};
  if (stkLoadStock(nullptr, file, loc, &stock)) {
    char16_t name[256] = {0};
    stkStockName(nullptr, reference, name, 256);
    root.SetValueStr("stockname", name);
    // The description is the catalogue entry's.
    const GXCHAR* description = nullptr;
    if (GXHLISTITEM* item = catFindStockItem(reference, nullptr)) {
      const CATENTRYSTR* entry = reinterpret_cast<const CATENTRYSTR*>(item->data);
      if (entry && entry->kind == 0)
        description = catPoolText(0, 1, reinterpret_cast<const CATSTOCKENTRYSTR*>(entry)->description);
    }
    root.SetValueStr("stockdescription", description ? description : u"");
    stkFreeStock(&stock);
  }
  stkReleaseLoc(loc);
  GXJsonString out;
  answer->SetString(root.GetJsonStringW(&out));
}

void PXWebCommands::NewDoc(GXJsonString* a1) {
  const char16_t* reference = a1->GetStringW();
  const size_t length = kvos::U16Len(reference);
  if (length == 0 || length >= NEWDOC_REF_CHARS) return;
  if (reference[0] == u'$' && !appPagePathAllowed(reference + 1)) {
    kvos::Trace("frame: page command NewDoc refused: " + kvos::ToUtf8(reference));
    return;
  }
  NEWDOCREQSTR* request = new NEWDOCREQSTR();
  request->layoutCount = 1;
  std::memcpy(request->layouts[0].stockReference, reference, (length + 1) * sizeof(char16_t));
  winNewDocWindow(&mnMDIRect, nullptr, request, 8);
  delete request;
}

BOOL PXWebCommands::InvokeProc(HWND window, int32_t index, GXJsonString* a1, GXJsonString* a2,
                               GXJsonString* answer) {
  if (index < 0 || index > 6 || !a1 || !a2 || !answer) return 0;
  kvos::Trace("frame: page command " + kvos::ToUtf8(GetInvokeStrings()[index]));
  switch (index) {
    case 0:
      LaunchUrl(a1);
      break;
    case 1:
      DoCommand(window, a1);
      break;
    case 2: {
      GXJsonString key("LinkParams");
      GetInfo(&key, a2, answer);
      break;
    }
    case 3:
      GetInfo(a1, a2, answer);
      break;
    case 4:
      GetDbxItems(a1, answer);
      break;
    case 5:
      GetDbxPreview(a1, answer);
      break;
    case 6:
      NewDoc(a1);
      break;
  }
  return 1;
}

int32_t CallScript(HWND browser, const char* name, const std::vector<std::u16string>& args) {
  if (!IsWindow(browser)) return 0;
  if (!SendMessage(browser, GXWB_GETSCRIPT, 0, 0)) return 0;
  return gxWebCallFunction(browser, name, args);
}

}  // namespace

void appReleasePageLists() {
  g_lists = APPPAGELISTS{};
  g_listsLoaded = false;
}

const APPPAGELISTS& appPageLists() {
  if (!g_listsLoaded) {
    HINSTANCE res = gxGetAppRes();
    g_lists.linkIds = gxLoadStringArray(res, kListLinkIds, &g_lists.linkIdCount);
    g_lists.commands = gxLoadWordArray(res, kListCommands, &g_lists.commandCount);
    g_lists.texts = gxLoadStringArray(res, kListTexts, &g_lists.textCount);
    g_lists.headingIds = gxLoadStringArray(res, kListHeadingIds, &g_lists.headingIdCount);
    g_lists.headings = gxLoadStringArray(res, kListHeadings, &g_lists.headingCount);
    if (!g_lists.linkIds) g_lists.linkIdCount = 0;
    if (!g_lists.commands) g_lists.commandCount = 0;
    if (!g_lists.texts) g_lists.textCount = 0;
    if (!g_lists.headingIds) g_lists.headingIdCount = 0;
    if (!g_lists.headings) g_lists.headingCount = 0;
    g_listsLoaded = true;
  }
  return g_lists;
}

void appFollowPageLink(HWND browser) {
  const std::u16string id = gxWebClickedLink(browser);
  if (id.empty()) return;
  // The request the page makes for a link: the link's id to DoCommand, as
  // a JSON array of texts (the id's quotes and backslashes escaped, its
  // control characters left out).
  std::string request = "[\"DoCommand\",\"";
  for (char c : kvos::ToUtf8(id)) {
    if (c == '"' || c == '\\') request += '\\';
    if (static_cast<unsigned char>(c) >= 0x20) request += c;
  }
  request += "\"]";
  std::u16string answer;
  if (!gxWebPageRequest(browser, request.data(), request.size(), &answer))
    kvos::Trace("frame: the page link " + kvos::ToUtf8(id) + " names no command");
}

void appRegisterPageCommands() { gxWebBrowserRegisterInvokeCommands(&g_programCommands); }

void appReleasePageCommands() {
  gxWebBrowserRegisterInvokeCommands(nullptr);
  g_programCommands.ReleasePreviews();
}

GXWebBrowser_Invoke* appProgramPageCommands() { return &g_programCommands; }

void appAttachBrowserDispatch(HWND browser, DOCWINSTR* documentWindow, HWND owner) {
  if (!IsWindow(browser)) return;
  CBrowserCommandDispatch* d = new CBrowserCommandDispatch(documentWindow, browser, owner);
  SendMessage(browser, GXWB_SETINVOKE, 0, reinterpret_cast<LPARAM>(static_cast<GXWebBrowser_Invoke*>(d)));
  d->Release();
}

int32_t appCallScriptInt(HWND browser, const char* name, int32_t value) {
  if (!IsWindow(browser) || !SendMessage(browser, GXWB_GETSCRIPT, 0, 0)) return 0;
  return gxWebCallFunctionInt(browser, name, value);
}
int32_t appCallScriptText(HWND browser, const char* name, const char16_t* text) {
  return CallScript(browser, name, {text ? text : u""});
}
int32_t appCallPageScriptText(HWND browser, const char* name, const char16_t* text) {
  return CallScript(browser, name, {text ? text : u""});
}
int32_t appCallScriptTexts(HWND browser, const char* name, const char16_t* a, const char16_t* b) {
  return CallScript(browser, name, {a ? a : u"", b ? b : u""});
}

int32_t appPagePathAllowed(const char16_t* path) {
  if (!path || path[0] != u'/') return 0;
  std::u16string p = path;
  if (p.size() > 260) return 0;
  // No step back up the tree, no doubled or odd parts.
  size_t at = 0;
  while (at < p.size()) {
    size_t next = p.find(u'/', at + 1);
    std::u16string part = p.substr(at + 1, next == std::u16string::npos ? std::u16string::npos : next - at - 1);
    if (part == u".." || part == u".") return 0;
    if (next == std::u16string::npos) break;
    at = next;
  }
  // The user's home, the user's own temporary folder (only when named: the
  // shared /tmp is nobody's own) and the program folder.
  const std::u16string folders[] = {Env("HOME"), Env("TMPDIR"),
                                    gxProgPath() ? std::u16string(gxProgPath()) : std::u16string()};
  bool below = false;
  for (const std::u16string& f : folders) below = below || Below(p, f);
  if (!below) return 0;
  // A symbolic link on the way may lead anywhere: the place the path
  // really names (as far as it exists) must lie inside one of the folders
  // too, each taken as it really is.
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(kvos::NativePath(p), ec);
  if (ec) return 0;
  // Only a regular file is read: a pipe, device or folder of that name
  // could hold the designer on opening it, or mean nothing.
  const fs::file_status kind = fs::status(real, ec);
  if (!ec && fs::exists(kind) && !fs::is_regular_file(kind)) return 0;
  const std::u16string resolved = kvos::ToUtf16(real.string());
  for (const std::u16string& f : folders) {
    if (f.empty()) continue;
    const fs::path folder = fs::weakly_canonical(kvos::NativePath(f), ec);
    if (!ec && Below(resolved, kvos::ToUtf16(folder.string()))) return 1;
  }
  return 0;
}
