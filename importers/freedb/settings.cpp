// The freedb importer's settings (server and proxy) and their two dialogs:
// the settings dialog and the list of known servers from the link service.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "freedb.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "kvos/codepage.h"
#include "kvos/utf.h"

namespace freedb {

std::u16string Settings::Text(const char16_t* key, const char16_t* fallback) const {
  char16_t buffer[1025] = {};
  if (notify_) notify_->ReadSetting(key, fallback, buffer, 1025);
  else MMCopy(buffer, fallback, 1025);
  return buffer;
}

int32_t Settings::Number(const char16_t* key, int32_t fallback) const {
  int value = fallback;
  if (std::sscanf(kvos::ToUtf8(Text(key, u"")).c_str(), "%d", &value) != 1) return fallback;
  return value;
}

bool Settings::Write(const char16_t* key, const std::u16string& value) const {
  return notify_ && notify_->WriteSetting(key, value.c_str());
}

std::string Settings::Proxy() const {
  const std::string host = kvos::ToUtf8(Text(u"ProxyServer", u""));
  if (host.empty()) return "";
  return host + ":" + std::to_string(Number(u"ProxyPort", 80));
}

int32_t Settings::Timeout() const {
  const int32_t seconds = Number(u"Timeout", kDefaultTimeout);
  return seconds >= 1 && seconds <= 600 ? seconds : kDefaultTimeout;
}

namespace {

// The longest text an edit of the settings dialog holds.
constexpr int32_t kEditChars = 512;

// Item places of the settings dialog (its controls in the dialog's order).
enum : int32_t {
  kItemOk = 0,
  kItemCancel,
  kItemServerGroup,
  kItemServer,
  kItemServers,
  kItemUseDefault,
  kItemProxyGroup,
  kItemProxyLabel,
  kItemProxy,
  kItemPortLabel,
  kItemPort,
  kSettingsItems
};
// And of the server-list dialog.
enum : int32_t { kListOk = 0, kListCancel, kListBox, kListLabel, kListItems };

struct ItemSpec {
  int32_t control;
  uint16_t kind;
  const char16_t* text;
};

const ItemSpec kSettingsSpec[kSettingsItems] = {
    {1, GXDLG_KIND_NONE, u"OK"},
    {2, GXDLG_KIND_NONE, u"Cancel"},
    {-1, GXDLG_KIND_NONE, u"Internet Playlist Server"},
    {kServerEdit, GXDLG_KIND_TEXT, u""},
    {kServersButton, GXDLG_KIND_NONE, u"Servers..."},
    {kUseDefaultCheck, GXDLG_KIND_CHECK, u"Use Default Server"},
    {-1, GXDLG_KIND_NONE, u"Proxy Server"},
    {-1, GXDLG_KIND_NONE, u"Server:"},
    {kProxyEdit, GXDLG_KIND_TEXT, u""},
    {-1, GXDLG_KIND_NONE, u"Port:"},
    {kPortEdit, GXDLG_KIND_TEXT, u""},
};
const ItemSpec kListSpec[kListItems] = {
    {1, GXDLG_KIND_NONE, u"OK"},
    {2, GXDLG_KIND_NONE, u"Cancel"},
    {kServerList, GXDLG_KIND_LIST, u""},
    {kReadingLabel, GXDLG_KIND_NONE, u"Reading Server List..."},
};

// Items freed with gxFreeDialogData; every item has a text buffer of its
// own (edits of kEditChars characters).
struct Items {
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  ~Items() { gxFreeDialogData(items, count); }
};

bool MakeItems(const ItemSpec* spec, int32_t count, Items* out) {
  out->items = static_cast<GXGENDIALOGSTR*>(std::calloc(static_cast<size_t>(count), sizeof(GXGENDIALOGSTR)));
  if (!out->items) return false;
  out->count = count;
  for (int32_t i = 0; i < count; ++i) {
    GXGENDIALOGSTR& it = out->items[i];
    it.kind = spec[i].kind;
    it.control = spec[i].control;
    const size_t length = std::char_traits<char16_t>::length(spec[i].text);
    it.textSize = it.kind == GXDLG_KIND_TEXT ? kEditChars + 1 : static_cast<int32_t>(length + 1);
    it.text = static_cast<char16_t*>(std::calloc(static_cast<size_t>(it.textSize), sizeof(char16_t)));
    if (!it.text) return false;
    std::copy(spec[i].text, spec[i].text + length, it.text);
  }
  return true;
}

void SetText(GXGENDIALOGSTR& item, const std::u16string& text) {
  const size_t n = std::min(text.size(), static_cast<size_t>(item.textSize - 1));
  std::copy(text.begin(), text.begin() + static_cast<ptrdiff_t>(n), item.text);
  item.text[n] = 0;
}

void Enable(GXGENDIALOGSTR& item, bool on) {
  if (on) item.flags &= ~GXDLG_DISABLED;
  else item.flags |= GXDLG_DISABLED;
}

// What the settings dialog's procedure works with; "CDDVDInterface" is the
// source it serves.
struct SettingsState {
  IBcdMM5CDDVD* source;
  Settings settings;
  const Connector* connect;
  GXGENDIALOGSTR* items;
};

// What the server-list dialog works with, attached to it as "ServersData".
struct ServersData {
  SettingsState* owner;
  GXGENDIALOGSTR* items;
  HWND window;
  int32_t pressed = 0;  // 1 OK, 2 Cancel
  bool closed = false;
  std::vector<Server> servers;
  std::vector<std::u16string> names;
  std::vector<const char16_t*> entries;
};

// Lets the messages waiting for the dialogs run; true once the server-list
// dialog has been answered or closed.
bool Answered(ServersData* data) {
  while (!data->closed && data->pressed == 0 && gxDispatch(data->window, 3, 0, data->window)) {
  }
  return data->closed || data->pressed != 0;
}

// Downloads and shows the server list; the dialog stays answerable meanwhile.
void FillServerList(ServersData* data) {
  const Downloader download = (*data->owner->connect)([data] { return Answered(data); });
  std::string reply;
  if (!download(kServerListUrl, &reply)) return;
  data->servers = fdbReadServerList(reply);
  if (data->servers.empty()) return;
  const std::string current = kvos::ToUtf8(data->owner->settings.Text(u"ServerName", u""));
  auto same = [](const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
  };
  // The server in use is chosen; the first one when it is not listed.
  int32_t chosen = -1;
  for (size_t i = 0; i < data->servers.size(); ++i) {
    data->names.push_back(kvos::FromAnsi(data->servers[i].description));
    if (chosen < 0 && same(data->servers[i].address, current)) chosen = static_cast<int32_t>(i);
  }
  if (chosen < 0) chosen = 0;
  for (const std::u16string& n : data->names) data->entries.push_back(n.c_str());
  GXGENDIALOGSTR& list = data->items[kListBox];
  list.entries = data->entries.data();
  list.entryCount = static_cast<int32_t>(data->entries.size());
  list.lower = 0;
  list.upper = list.entryCount - 1;
  list.value = chosen;
  Enable(data->items[kListOk], true);
}

LRESULT ServerListProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<ServersData*>(message == GXDLG_ITEMCHANGED || message == GXDLG_POINTER
                                                  ? reinterpret_cast<GXDLGNOTIFYSTR*>(lParam)->state
                                                  : lParam);
  if (!data) return 0;
  switch (message) {
    case GXDLG_SHOWN:
      // Shown and painted: the list is read while the dialog answers.
      data->window = window;
      SetProp(window, u"ServersData", reinterpret_cast<intptr_t>(data));
      FillServerList(data);
      return 0;
    case WM_COMMAND: {
      const int32_t control = LOWORD(wParam);
      if (control == 1 && !(data->items[kListOk].flags & GXDLG_DISABLED)) data->pressed = 1;
      else if (control == 2) data->pressed = 2;
      else return 0;
      return 1;
    }
    case GXDLG_CLOSING:
      RemoveProp(window, u"ServersData");
      data->closed = true;
      return 0;
    default:
      return 0;
  }
}

// The server-list dialog over the settings dialog: the chosen server goes
// into the settings dialog's edit (nothing is written before its OK).
void fdbServerListDialog(HWND settingsDialog, SettingsState* owner) {
  Items items;
  if (!MakeItems(kListSpec, kListItems, &items)) return;
  Enable(items.items[kListOk], false);
  if (settingsDialog) EnableWindow(settingsDialog, 0);
  auto data = std::make_unique<ServersData>();
  data->owner = owner;
  data->items = items.items;
  const HWND window =
      gxGenCreateDialog(nullptr, kServerListDialog, settingsDialog, ServerListProc, items.items, kListItems,
                        reinterpret_cast<intptr_t>(data.get()));
  if (window) {
    while (!data->closed && data->pressed == 0)
      if (!gxDispatch(window, 1, 0, window)) break;
    // Nobody left to answer: the dialog takes its default button, OK,
    // once the list is there.
    if (!data->closed && data->pressed == 0 && !(items.items[kListOk].flags & GXDLG_DISABLED)) data->pressed = 1;
  }
  const int64_t chosen = items.items[kListBox].value;
  if (data->pressed == 1 && chosen >= 0 && chosen < static_cast<int64_t>(data->servers.size())) {
    GXGENDIALOGSTR* settings = owner->items;
    SetText(settings[kItemServer], kvos::FromAnsi(data->servers[static_cast<size_t>(chosen)].address));
    settings[kItemUseDefault].value = 0;
    Enable(settings[kItemServer], true);
    settings[kItemServer].flags |= GXDLG_CHANGED;
    settings[kItemUseDefault].flags |= GXDLG_CHANGED;
  }
  if (settingsDialog) EnableWindow(settingsDialog, 1);
  if (window && !data->closed) gxGenEndDialog(window, 0);
  // The list's entries go with the data; the items after the dialog.
  items.items[kListBox].entries = nullptr;
  items.items[kListBox].entryCount = 0;
}

LRESULT SettingsProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == kServersButton) {
    fdbServerListDialog(dialog, reinterpret_cast<SettingsState*>(lParam));
    return 1;
  }
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* state = reinterpret_cast<SettingsState*>(n->state);
    // The server's edit is for a server of the user's own only.
    if (state && n->item == kItemUseDefault) Enable(state->items[kItemServer], state->items[kItemUseDefault].value == 0);
    return 0;
  }
  return 0;
}

}  // namespace

bool fdbSettingsDialog(HWND parent, IBcdMM5CDDVD* source, IBcdMM5Notify* notify, const Connector& connect) {
  Items items;
  if (!MakeItems(kSettingsSpec, kSettingsItems, &items)) return false;
  SettingsState state{source, Settings(notify), &connect, items.items};
  const Settings& settings = state.settings;
  GXGENDIALOGSTR* it = items.items;
  it[kItemUseDefault].value = settings.Number(u"UseDefaultServer", 1) != 0;
  Enable(it[kItemServer], it[kItemUseDefault].value == 0);
  SetText(it[kItemServer], settings.Text(u"ServerName", u""));
  SetText(it[kItemProxy], settings.Text(u"ProxyServer", u""));
  SetText(it[kItemPort], kvos::ToUtf16(std::to_string(settings.Number(u"ProxyPort", 80))));
  if (!gxGenDialogBox(nullptr, kSettingsDialog, parent, SettingsProc, it, kSettingsItems,
                      reinterpret_cast<intptr_t>(&state)))
    return false;
  bool written = settings.Write(u"UseDefaultServer", it[kItemUseDefault].value ? u"1" : u"0") &&
                 settings.Write(u"ServerName", it[kItemServer].text) &&
                 settings.Write(u"ProxyServer", it[kItemProxy].text);
  int port = 0;
  if (std::sscanf(kvos::ToUtf8(it[kItemPort].text).c_str(), "%d", &port) == 1)
    written = settings.Write(u"ProxyPort", kvos::ToUtf16(std::to_string(port))) && written;
  return written;
}

}  // namespace freedb
