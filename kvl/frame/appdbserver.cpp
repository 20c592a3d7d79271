// The music-database server list: the reply of the list service read into
// name and server pairs, with no byte read past the reply.
#include "appdbserver.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "appframe.h"
#include "gxmemman/http.h"
#include "gxwin/dlgscript.h"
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
constexpr int32_t kButtonCancel = 2, kButtonChoose = 12;

std::string SysText(uint32_t id) {
  char16_t text[256] = {};
  gxLoadString(gxSysRes(), id, text, 256);
  return kvos::ToUtf8(text);
}

// The progress dialog: the user's button and the list's selection.
struct ChooserRun {
  HWND owner;
  int32_t pressed = 0;
  int32_t selection = 0;
  std::string reply;
  bool tooLong = false;
};

// The user's answer to the dialog: a choice in the list (item 11) and
// button 12 (choose, when enabled) or 2 (close). With nobody to answer,
// the dialog's default button answers.
void WaitButton(ChooserRun* run, const char* prompt, bool chooseEnabled, int32_t entries) {
  run->pressed = 0;
  kvos::Trace(std::string("frame: server chooser: ") + prompt + (chooseEnabled ? " [" + SysText(kStrChoose) + "]" : ""));
  GXDLGSCRIPTACTION actions[8];
  int32_t count = 0, answer = 1;
  gxTakeWindowDialogStep(kProgressDialog, actions, 8, &count, &answer);
  for (int32_t i = 0; i < count && !run->pressed; ++i) {
    const std::u16string verb = actions[i].verb;
    if ((verb == u"pick" || verb == u"set") && actions[i].item == 11) {
      if (actions[i].value >= 0 && actions[i].value < entries) run->selection = static_cast<int32_t>(actions[i].value);
      else kvos::Trace("frame: server chooser: no entry " + std::to_string(actions[i].value));
    } else if (verb == u"press" && (actions[i].item == kButtonCancel || actions[i].item == kButtonChoose)) {
      if (actions[i].item == kButtonChoose && !chooseEnabled) continue;
      run->pressed = actions[i].item;
    }
  }
  if (!run->pressed) run->pressed = answer && chooseEnabled ? kButtonChoose : kButtonCancel;
}

void Notice(ChooserRun* run, uint32_t text) {
  MessageBeep(0);
  WaitButton(run, SysText(text).c_str(), false, 0);
}

// The transfer's progress: the bytes kept, the frame's messages pumped so
// that it stays alive; a reply past the limit stops the transfer.
int ReceiveProc(BCHTTPSTATUS* status, void* user) {
  auto* run = static_cast<ChooserRun*>(user);
  if (status->data && status->count) {
    if (run->reply.size() + status->count > kMaxReply) {
      run->tooLong = true;
      return 0;
    }
    run->reply.append(static_cast<const char*>(status->data), status->count);
  }
  if (IsWindow(mnhWndFrame)) appDispatchPending();
  return run->pressed ? 0 : 1;
}

// Fetches and offers the list; 1 with the chosen server's text.
int32_t Query(ChooserRun* run, bcHttpConnection& http, const char16_t* address, std::string* server) {
  kvos::Trace("frame: server chooser: " + SysText(kStrConnecting));
  char16_t host[1024], object[4096];
  uint16_t port = 0;
  http.SetTimeout(kConnectTimeoutMs);
  http.SetCallback(ReceiveProc, run);
  if (!address || !bcHttpConnection::CrackURL(address, host, 1024, object, 4096, &port) ||
      !http.Get(host, object, port, nullptr)) {
    Notice(run, kStrNotRead);
    return 0;
  }
  APPDBSERVER pairs[kMaxPairs];
  const int32_t n = appParseServerList(run->reply.data(), static_cast<int32_t>(run->reply.size()), pairs, kMaxPairs);
  if (n <= 0) {
    Notice(run, kStrNoServer);
    return 0;
  }
  for (int32_t i = 0; i < n; ++i)
    kvos::Trace("frame: server chooser: entry " + std::to_string(i) + " " +
                kvos::ToUtf8(Latin1(pairs[i].name, pairs[i].nameLength)));
  run->selection = 0;
  WaitButton(run, SysText(kStrPrompt).c_str(), true, n);
  if (run->pressed != kButtonChoose) return 0;
  const APPDBSERVER& chosen = pairs[run->selection];
  *server = std::string(chosen.server, static_cast<size_t>(std::min(chosen.serverLength, kResultBytes - 1)));
  return 1;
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
  if (owner) EnableWindow(owner, 0);
  // Without a proxy host the request goes out directly (or through the
  // system's proxy setting); a host that cannot be one is no connection.
  bcHttpConnection http;
  std::string server;
  int32_t chosen = 0;
  if (proxyPort < 0 || proxyPort > 65535 || !http.SetProxy(proxyHost, static_cast<uint16_t>(proxyPort)))
    Notice(&run, kStrNoConnection);
  else
    chosen = Query(&run, http, address, &server);
  if (chosen) {
    const std::u16string text = Latin1(server.data(), static_cast<int32_t>(server.size()));
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.data(), n, result);
    result[n] = 0;
    kvos::Trace("frame: server chooser: chose " + kvos::ToUtf8(result));
  }
  if (owner) EnableWindow(owner, 1);
  return chosen;
}
