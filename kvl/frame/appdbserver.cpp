// The music-database server list: the reply of the list service read into
// name and server pairs, with no byte read past the reply; and the chooser
// that offers them in its progress dialog.
#include "appdbserver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "appframe.h"
#include "gxmemman/http.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgsizing.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/scrollbar.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

// The reply's 8-bit text as wide text, one unit a byte.
std::u16string Latin1(const char* text, int32_t length) {
  std::u16string out;
  for (int32_t i = 0; i < length; ++i) out.push_back(static_cast<unsigned char>(text[i]));
  return out;
}

}  // namespace

int32_t appParseServerList(const char* reply, int32_t length, APPDBSERVER* pairs, int32_t maximum) {
  static const char kMarker[] = "BCDBSERVERS";
  const int32_t markerLength = static_cast<int32_t>(sizeof kMarker - 1);
  if (!reply || !pairs || maximum <= 0 || length < markerLength) return 0;
  if (std::memcmp(reply, kMarker, markerLength) != 0) return 0;
  auto lineEnd = [&](int32_t at) {
    while (at < length && reply[at] != '\r' && reply[at] != '\n') ++at;
    return at;
  };
  auto skipBreaks = [&](int32_t at) {
    while (at < length && (reply[at] == '\r' || reply[at] == '\n')) ++at;
    return at;
  };
  int32_t at = skipBreaks(lineEnd(0));
  int32_t n = 0;
  while (at < length && n < maximum) {
    const int32_t end = lineEnd(at);
    int32_t comma = at;
    while (comma < end && reply[comma] != ',') ++comma;
    const int32_t nameLength = comma - at, serverLength = comma < end ? end - comma - 1 : 0;
    if (comma < end && nameLength > 0 && serverLength > 0) {
      pairs[n++] = APPDBSERVER{reply + at, nameLength, reply + comma + 1, serverLength};
    }
    at = skipBreaks(end);
  }
  return n;
}

// ---- the chooser -----------------------------------------------------------

namespace {

constexpr uint32_t kProgressDialog = 30028;
constexpr uint32_t kStrChoose = 1173, kStrConnecting = 1174, kStrPrompt = 1175, kStrNoConnection = 1182,
                   kStrNotRead = 1188, kStrNoServer = 1189;
constexpr int32_t kMaxPairs = 10;
constexpr int32_t kResultBytes = 2048;
// A list of ten servers fits in far less; a longer reply is refused.
constexpr size_t kMaxReply = 64 * 1024;
constexpr uint32_t kConnectTimeoutMs = 15000;
// However the server trickles, the list is given up after this long.
constexpr uint32_t kDeadlineMs = 30000;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
// The controls of the progress dialog; Enter (1) presses its default
// button, the choose button while it is on, else the close button.
constexpr int32_t kButtonEnter = 1, kButtonClose = 2, kButtonChoose = 12;
constexpr int32_t kControlList = 11, kControlConnecting = 17, kControlStatus = 21, kControlPicture = 22;
constexpr uint32_t kPressed = 5;  // the library's buttons tell their clicks so
constexpr uint32_t kStatusColour = 255;

std::u16string SysText(uint32_t id) {
  char16_t text[256] = {};
  gxLoadString(gxSysRes(), id, text, 256);
  return text;
}

// The request for the list, run on a thread of its own while the dialog
// shows its progress; the dialog's thread polls `done`.
struct Transfer {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool ok = false;
  std::atomic<bool> cancel{false};
  std::string reply;  // the transfer's thread's until done
  bool tooLong = false;
};

// One run of the chooser: what it was given and what its dialog shows.
struct ChooserRun {
  HWND owner;
  HWND dialog;
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  const char16_t* address = nullptr;
  bcHttpConnection* http = nullptr;  // null: no connection
  int32_t pressed = 0;
  int32_t selection = 0;
  bool offered = false;  // the list is there to choose from
  bool closed = false;
  std::string reply;
  APPDBSERVER pairs[kMaxPairs];
  int32_t pairCount = 0;
};

GXGENDIALOGSTR* Item(ChooserRun* run, int32_t control) {
  for (int32_t i = 0; run->items && i < run->count; ++i)
    if (run->items[i].control == control) return &run->items[i];
  return nullptr;
}

void SetItemText(ChooserRun* run, int32_t control, const std::u16string& text) {
  GXGENDIALOGSTR* it = Item(run, control);
  if (!it || !it->text || it->textSize <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(it->textSize - 1));
  std::copy_n(text.data(), n, it->text);
  it->text[n] = 0;
  it->flags |= GXDLG_CHANGED;
}

bool ChooseEnabled(ChooserRun* run) {
  const GXGENDIALOGSTR* it = Item(run, kButtonChoose);
  return it && !(it->flags & GXDLG_DISABLED);
}

void EnableChoose(ChooserRun* run, bool on) {
  if (GXGENDIALOGSTR* it = Item(run, kButtonChoose)) {
    if (on) it->flags &= ~GXDLG_DISABLED;
    else it->flags |= GXDLG_DISABLED;
  }
}

void Show(ChooserRun* run) { gxSetDialogData(run->dialog, 0, 1); }

// A warning on the status line, its picture taken away.
void Notice(ChooserRun* run, uint32_t text) {
  MessageBeep(0);
  gxSendGenDlgItemMessage(run->dialog, kControlStatus, GX_DLM_SETPICTURE, 0, 0);
  gxSendGenDlgItemMessage(run->dialog, kControlPicture, GX_DLM_SETPICTURE, 0, 0);
  const std::u16string shown = SysText(text);
  SetItemText(run, kControlStatus, shown);
  Show(run);
  kvos::Trace("frame: server chooser: " + kvos::ToUtf8(shown));
}

// The user's turn: the choose button on (with its text) or off; the dialog
// then waits for button 12 or 2.
void OfferButtons(ChooserRun* run, bool choose) {
  run->pressed = 0;
  EnableChoose(run, choose);
  SetItemText(run, kButtonChoose, SysText(kStrChoose));
  Show(run);
}

// The dialog's messages that wait, dispatched; false once the user has
// pressed a button that ends the wait.
bool PumpDialog(ChooserRun* run) {
  const HWND frame = mnhWndFrame;
  while (!run->pressed && gxCheckMessage(frame))
    if (!gxDispatch(frame, 3, 0, run->dialog)) break;
  return run->pressed == 0;
}

// The transfer's progress: the bytes kept; a reply past the limit, or the
// user's button, stops the transfer.
int ReceiveProc(BCHTTPSTATUS* status, void* user) {
  auto* t = static_cast<Transfer*>(user);
  if (t->cancel) return 0;
  if (status->data && status->count) {
    if (t->reply.size() + status->count > kMaxReply) {
      t->tooLong = true;
      return 0;
    }
    t->reply.append(static_cast<const char*>(status->data), status->count);
  }
  return 1;
}

// Fetches the list on a thread of its own while the dialog answers its
// user; true with the whole reply.
bool Fetch(ChooserRun* run) {
  char16_t host[1024], object[4096];
  uint16_t port = 0;
  if (!run->address || !bcHttpConnection::CrackURL(run->address, host, 1024, object, 4096, &port)) return false;
  Transfer t;
  bcHttpConnection& http = *run->http;
  http.SetCallback(ReceiveProc, &t);
  std::thread worker([&t, &http, &host, &object, port] {
    const bool ok = http.Get(host, object, port, nullptr) != 0;
    std::lock_guard<std::mutex> lock(t.mutex);
    t.ok = ok;
    t.done = true;
    t.finished.notify_all();
  });
  for (;;) {
    if (!PumpDialog(run)) t.cancel = true;
    std::unique_lock<std::mutex> lock(t.mutex);
    if (t.finished.wait_for(lock, kPollInterval, [&t] { return t.done; })) break;
  }
  worker.join();
  if (t.tooLong) kvos::Trace("frame: server chooser: the reply is longer than " + std::to_string(kMaxReply) + " bytes");
  if (!t.ok || t.cancel || t.tooLong) return false;
  run->reply = std::move(t.reply);
  return true;
}

// The dialog opens: its status line coloured, the list read while it
// shows its progress, then offered.
void Opens(ChooserRun* run) {
  if (run->owner) gxCenterDialogOver(run->dialog, run->owner);
  gxSendGenDlgItemMessage(run->dialog, kControlStatus, GX_DLM_SETTEXTCOLOR, 0, kStatusColour);
  if (!run->http) {
    Notice(run, kStrNoConnection);
    OfferButtons(run, false);
    return;
  }
  SetItemText(run, kControlConnecting, SysText(kStrConnecting));
  Show(run);
  kvos::Trace("frame: server chooser: " + kvos::ToUtf8(SysText(kStrConnecting)));
  const bool fetched = Fetch(run);
  const bool pressedMeanwhile = run->pressed != 0;
  if (fetched)
    run->pairCount = appParseServerList(run->reply.data(), static_cast<int32_t>(run->reply.size()), run->pairs, kMaxPairs);
  if (!fetched || run->pairCount <= 0) {
    Notice(run, fetched ? kStrNoServer : kStrNotRead);
    // A user who stopped the transfer is done; else the notice waits.
    if (!pressedMeanwhile) OfferButtons(run, false);
    return;
  }
  for (int32_t i = 0; i < run->pairCount; ++i) {
    const std::u16string name = Latin1(run->pairs[i].name, run->pairs[i].nameLength);
    gxSendGenDlgItemMessage(run->dialog, kControlList, GX_DLM_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  gxSendGenDlgItemMessage(run->dialog, kControlList, GX_DLM_SETCARET, 0, 0);
  if (GXGENDIALOGSTR* list = Item(run, kControlList)) list->value = 0;
  run->selection = 0;
  Notice(run, kStrPrompt);
  run->offered = true;
  OfferButtons(run, true);
}

LRESULT ProgressProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const bool notified = message == GXDLG_ITEMCHANGED || message == GXDLG_POINTER;
  const auto* n = notified ? reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam) : nullptr;
  auto* run = reinterpret_cast<ChooserRun*>(n ? n->state : lParam);
  if (!run) return 0;
  switch (message) {
    case GXDLG_SHOWN:
      run->dialog = dialog;
      Opens(run);
      return 0;
    case WM_COMMAND: {
      // The first button that ends the wait is the answer.
      if (HIWORD(wParam) != kPressed || run->pressed) return 0;
      int32_t control = LOWORD(wParam);
      if (control == kButtonEnter) control = ChooseEnabled(run) ? kButtonChoose : kButtonClose;
      if (control == kButtonChoose && ChooseEnabled(run)) run->pressed = kButtonChoose;
      else if (control == kButtonClose) run->pressed = kButtonClose;
      // The chooser closes its dialog itself once it has the answer.
      return 0;
    }
    case GXDLG_ITEMCHANGED: {
      if (n->control != kControlList) return 0;
      GXGENDIALOGSTR* list = &n->items[n->item];
      if (list->value >= 0 && list->value < list->entryCount) {
        run->selection = static_cast<int32_t>(list->value);
      } else {
        kvos::Trace("frame: server chooser: no entry " + std::to_string(list->value));
        list->value = run->selection;
      }
      return 0;
    }
    case GXDLG_CLOSING:
      run->closed = true;
      return 0;
    default:
      return 0;
  }
}

}  // namespace

int32_t plFreedbServerLink(char16_t* buffer, int32_t size) {
  return appBuildWebLink(u"freedbserver", buffer, size, nullptr);
}

int32_t appChooseDbServer(HWND owner, const char16_t* proxyHost, const char16_t* address, int32_t proxyPort,
                          char16_t* result, int32_t size) {
  if (!result || size <= 0) return 0;
  result[0] = 0;
  ChooserRun run;
  run.owner = owner;
  run.address = address;
  run.items = gxLoadDialogData(gxGetAppRes(), kProgressDialog, &run.count);
  if (!run.items) {
    kvos::Trace("frame: server chooser: no dialog " + std::to_string(kProgressDialog));
    return 0;
  }
  // Without a proxy host the request goes out directly (or through the
  // system's proxy setting); a host that cannot be one is no connection.
  bcHttpConnection http;
  http.SetAgent("BCDAPP");
  http.SetTimeout(kConnectTimeoutMs);
  http.SetDeadline(kDeadlineMs);
  if (proxyPort >= 0 && proxyPort <= 65535 && http.SetProxy(proxyHost, static_cast<uint16_t>(proxyPort)))
    run.http = &http;
  // With no answer queued for it, the dialog takes its default button.
  const bool nobody = gxDialogAnsweredByDefault(kProgressDialog) != 0;
  if (owner) EnableWindow(owner, 0);
  const HWND window = gxGenCreateDialog(gxGetAppRes(), kProgressDialog, owner, ProgressProc, run.items, run.count,
                                        reinterpret_cast<intptr_t>(&run));
  int32_t chosen = 0;
  if (window) {
    // The dialog answers its user until a button ends the wait.
    while (!run.pressed && !run.closed && IsWindow(window))
      if (!gxDispatch(window, 1, 0, window)) break;
    if (!run.pressed) {
      run.pressed = nobody && ChooseEnabled(&run) ? kButtonChoose : kButtonClose;
      if (nobody) kvos::Trace("frame: server chooser: nobody answers, the default button");
    }
    if (run.offered && !run.closed) {
      const auto index = static_cast<int32_t>(
          gxSendGenDlgItemMessage(window, kControlList, GX_DLM_GETSELECTION, 0, 0));
      gxSendGenDlgItemMessage(window, kControlList, GX_DLM_RESETCONTENT, 0, 0);
      EnableChoose(&run, false);
      gxSendGenDlgItemMessage(window, kControlStatus, GX_DLM_SETPICTURE, 0, 0);
      gxSendGenDlgItemMessage(window, kControlPicture, GX_DLM_SETPICTURE, 0, 0);
      SetItemText(&run, kControlStatus, u"");
      if (run.pressed == kButtonChoose && index >= 0 && index < run.pairCount) {
        const APPDBSERVER& pick = run.pairs[index];
        const std::u16string text =
            Latin1(pick.server, std::min(pick.serverLength, kResultBytes - 1));
        const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
        std::copy_n(text.data(), n, result);
        result[n] = 0;
        kvos::Trace("frame: server chooser: chose " + kvos::ToUtf8(result));
        chosen = 1;
      }
    }
    if (!run.closed && IsWindow(window)) gxGenEndDialog(window, chosen);
  } else {
    kvos::Trace("frame: server chooser: the dialog cannot open");
  }
  if (owner) EnableWindow(owner, 1);
  gxFreeDialogData(run.items, run.count);
  return chosen;
}
