// Frame services: messages to every document window and the browser test.
#include "gxwin/shellsvc.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"

namespace {

void Collect(HWND window, std::vector<HWND>* out, int depth) {
  if (depth > 64) return;
  int32_t n = 0;
  const HWND* kids = gxGetChildren(window, &n);
  std::vector<HWND> list(kids, kids + n);
  for (HWND k : list) {
    out->push_back(k);
    Collect(k, out, depth + 1);
  }
}

}  // namespace

int32_t mnSendToAll(uint32_t message, WPARAM wParam, LPARAM lParam) {
  GXAPPDATA* app = gxw::CurrentAppData();
  if (!mnhWndMDIClient || !app || !app->isDocumentClass) return 0;
  std::vector<HWND> all;
  Collect(mnhWndMDIClient, &all, 0);
  int32_t sent = 0;
  for (HWND w : all) {
    char16_t name[128];
    // A window closed by an earlier receiver is passed over.
    if (!IsWindow(w) || GetClassName(w, name, 128) <= 0) continue;
    if (!app->isDocumentClass(0, name)) continue;
    SendMessage(w, message, wParam, lParam);
    ++sent;
  }
  return sent;
}

int32_t gxIsBrowserAvailable() {
  // Menus ask before every opening: the search path is walked again only
  // when it changed; a program found before is checked where it was found.
  static std::mutex lock;
  static std::string searched, found;
  static bool walked = false;
  const char* path = std::getenv("PATH");
  if (!path) return 0;
  std::lock_guard<std::mutex> hold(lock);
  if (walked && searched == path) {
    if (found.empty()) return 0;
    if (access(found.c_str(), X_OK) == 0) return 1;
  }
  walked = true;
  searched = path;
  found.clear();
  size_t start = 0;
  while (start <= searched.size()) {
    size_t end = searched.find(':', start);
    if (end == std::string::npos) end = searched.size();
    const std::string dir = searched.substr(start, end - start);
    if (!dir.empty() && access((dir + "/xdg-open").c_str(), X_OK) == 0) {
      found = dir + "/xdg-open";
      return 1;
    }
    start = end + 1;
  }
  return 0;
}
