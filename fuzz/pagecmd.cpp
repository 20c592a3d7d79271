// Fuzz target: a page command request, as a hosted page sends it. A
// request that reads is run through a browser control with the program's
// page commands: whatever it asks, no link other than a web address may
// reach the browser launcher; the catalogue and preview commands answer
// nothing or JSON that reads, and a preview they name is a file in the
// temporary folder; no document window is made (there is no MDI area).
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "frame/appframe.h"
#include "frame/apppages.h"
#include "gxmemman/json.h"
#include "kvos/utf.h"
#include "windows/docwindow.h"
#include "fuzztarget.h"
#include "gxwin/webbrowser.h"

namespace {

// Schemes compare without case ("HTTPS://" is a web address too).
int32_t CheckLaunch(const std::string& url) {
  std::string scheme = url.substr(0, 8);
  for (char& c : scheme) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  if (scheme.rfind("http://", 0) != 0 && scheme.rfind("https://", 0) != 0) std::abort();
  return 0;
}

HWND Browser() {
  static HWND browser;
  if (!IsWindow(browser)) {
    gxRegisterWebBrowserClass();
    appRegisterPageCommands();
    appSetBrowserLauncher(CheckLaunch);
    RECT r{0, 0, 100, 100};
    browser = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    const std::string page = "<html><body><h2 id=\"hdrHelp\">x</h2><ul><li><a id=\"lnkNew\">n</a></li></ul></body></html>";
    gxWebLoadPage(browser, page.data(), page.size());
  }
  return browser;
}

bool Same(std::u16string a, std::u16string b) {
  for (char16_t& c : a) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  for (char16_t& c : b) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
  return a == b;
}

}  // namespace

KV_FUZZ_TARGET(pagecmd) {
  GXWEBREQUEST request;
  const char* text = reinterpret_cast<const char*>(data);
  if (!gxWebParseRequest(text, size, &request)) return 0;
  if (request.command.empty() || request.command.size() > 64 || request.argument1.size() > GXWB_MAX_ARGUMENT_CHARS ||
      request.argument2.size() > GXWB_MAX_ARGUMENT_CHARS)
    std::abort();
  std::u16string answer;
  gxWebPageRequest(Browser(), text, size, &answer);
  if (!answer.empty() && (Same(request.command, u"GetDBXItems") || Same(request.command, u"GetDBXPreview"))) {
    GXJson json;
    if (!json.Create(answer.c_str())) std::abort();
    GXJsonString path;
    if (const char16_t* file = json.GetValueStr("filepath", &path)) {
      struct stat st {};
      if (file[0] != u'/' || ::stat(kvos::NativePath(file).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) std::abort();
    }
    // The previews go at once rather than at the end of the run.
    appReleasePageCommands();
    appRegisterPageCommands();
  }
  if (winCountBoardWindows() != 0) std::abort();
  return 0;
}
