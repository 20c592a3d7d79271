// Fuzz target: a page command request, as a hosted page sends it. A
// request that reads is run through a browser control with the program's
// page commands: whatever it asks, no link other than a web address may
// reach the browser launcher, and no document is made (the commands that
// make documents or draw stock previews are left to their own tests).
#include <cstdlib>
#include <string>

#include "frame/appframe.h"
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

}  // namespace

KV_FUZZ_TARGET(pagecmd) {
  GXWEBREQUEST request;
  const char* text = reinterpret_cast<const char*>(data);
  if (!gxWebParseRequest(text, size, &request)) return 0;
  if (request.command.empty() || request.command.size() > 64 || request.argument1.size() > GXWB_MAX_ARGUMENT_CHARS ||
      request.argument2.size() > GXWB_MAX_ARGUMENT_CHARS)
    std::abort();
  for (const char16_t* skip : {u"NewDoc", u"GetDBXPreview", u"GetDBXItems"}) {
    std::u16string a = request.command, b = skip;
    for (char16_t& c : a) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    for (char16_t& c : b) c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    if (a == b) return 0;
  }
  std::u16string answer;
  gxWebPageRequest(Browser(), text, size, &answer);
  return 0;
}
