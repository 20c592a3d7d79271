// The optional OEM module and the web links: every address the designer
// opens is built here from a link key, and only http and https addresses
// are ever handed to the browser.
#include <langinfo.h>
#include <locale.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appentry.h"
#include "frame/frameservices.h"
#include "appframe.h"
#include "gxwin/shellsvc.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

// Keeps one optional shared library bound for the whole process and turns link keys into encoded
// query strings for the browser. A link is assembled by asking for parameter kinds 0 to 7 in order
// and appending those that report a value; the hint kind loads the library on demand and asks it
// for text. The finished address goes through one address check before a launcher runs. The
// library binding, its chosen name, the launcher and the country source are plain globals without
// locking, so the setters must run before the calls that depend on them.
extern char** environ;

namespace {

// ---- OEM module ------------------------------------------------------------
typedef int32_t (*OemVoid)();
typedef void (*OemShutdown)();
typedef int32_t (*OemIndex)(int32_t);
typedef int32_t (*OemHint)(char16_t*);

// All members are null while no module is bound, and a call through any of them must test its
// pointer first. Assigning a fresh OemBinding is how the module is forgotten.
struct OemBinding {
  void* handle = nullptr;
  OemVoid init = nullptr;
  OemShutdown shutdown = nullptr;
  OemIndex command = nullptr;
  OemIndex avail = nullptr;
  OemHint purchaseHint = nullptr;
  OemHint labelHint = nullptr;
} g_oem;

std::u16string g_oemName;
// Separates a name set to empty from one never set: the first stops loading altogether, the second
// falls back to string resource 1750.
bool g_oemNameSet = false;

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }
// Folds ASCII letters only. A null matches nothing, not even another null, so callers may pass a
// missing key directly.
bool SameNoCase(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (;; ++a, ++b) {
    if (Lower(*a) != Lower(*b)) return false;
    if (!*a) return true;
  }
}

// Needs g_oem.handle to be set already. A symbol the module does not export comes back null.
template <typename T>
T Bind(const char* name) {
  return reinterpret_cast<T>(dlsym(g_oem.handle, name));
}

// ---- links -----------------------------------------------------------------
APPBROWSERPROC g_launcher = nullptr;

// The address is passed as a single argument with no shell in between. The call blocks until
// xdg-open ends, and only a normal exit with status 0 counts as success.
int32_t RunXdgOpen(const std::string& url) {
  std::string prog = "xdg-open";
  char* argv[] = {prog.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp returns an error number rather than -1, so any non-zero value is a failure.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return 0;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

// An http or https address with a host and nothing that a shell or the
// desktop could take for more than one argument.
bool IsWebAddress(const std::u16string& url) {
  size_t start;
  std::u16string low;
  for (char16_t c : url) low.push_back(Lower(c));
  if (low.rfind(u"http://", 0) == 0) start = 7;
  else if (low.rfind(u"https://", 0) == 0) start = 8;
  else return false;
  if (start >= url.size() || url[start] == u'/' || url[start] == u'@') return false;
  // Spaces and control characters are refused, while characters above 0x7F pass.
  for (char16_t c : url)
    if (c <= 0x20 || c == 0x7F || c == u'"' || c == u'\\' || c == u'`') return false;
  return true;
}

struct LinkText {
  std::u16string text;
  int32_t parameters = 0;
  bool queryStarted = false;
};

}  // namespace

// ---------------------------------------------------------------------------
void appSetOemModuleName(const char16_t* name) {
  g_oemName = name ? name : u"";
  g_oemNameSet = true;
}

int32_t appLoadOemModule() {
  char16_t name[261] = {0};
  if (g_oemNameSet) {
    // 260 characters plus the terminator exactly fill name.
    std::u16string n = g_oemName.substr(0, 260);
    std::memcpy(name, n.c_str(), (n.size() + 1) * sizeof(char16_t));
  } else {
    gxLoadString(gxGetAppRes(), 1750, name, 261);
  }
  if (!name[0]) return 0;
  // Only a file beside the program: a name with a folder is not taken.
  for (char16_t* p = name; *p; ++p)
    if (*p == u'/' || *p == u'\\') return 0;
  std::u16string path = std::u16string(gxProgPath()) + name;
  // A module already bound is kept and 0 is returned, so 0 does not mean that none is loaded.
  if (g_oem.handle) return 0;
  // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps the
  // module's symbols from serving other libraries.
  g_oem.handle = dlopen(kvos::NativePath(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!g_oem.handle) return 0;
  g_oem.init = Bind<OemVoid>("bcdoemInit");
  g_oem.shutdown = Bind<OemShutdown>("bcdoemShutdown");
  g_oem.command = Bind<OemIndex>("bcdoemCommand");
  g_oem.avail = Bind<OemIndex>("bcdoemCommandAvail");
  g_oem.purchaseHint = Bind<OemHint>("bcdoemGetURLPurchaseHint");
  g_oem.labelHint = Bind<OemHint>("bcdoemGetURLLabelHint");
  // Only init and shutdown are required; the other four entries may be missing.
  if (g_oem.init && g_oem.shutdown) return g_oem.init() ? 1 : 0;
  appUnloadOemModule();
  return 0;
}

int32_t appUnloadOemModule() {
  // Shutdown is code inside the module, so it must run before dlclose. The handle is copied first
  // because the reset clears it.
  if (g_oem.shutdown) g_oem.shutdown();
  void* handle = g_oem.handle;
  g_oem = OemBinding{};
  if (handle) dlclose(handle);
  return 1;
}

int32_t appOemCommand(int32_t n) { return g_oem.command ? g_oem.command(n) : 0; }
int32_t appOemCommandAvail(int32_t n) { return g_oem.avail ? g_oem.avail(n) : 0; }
int32_t appOemPurchaseHint(char16_t* buffer) {
  if (!buffer) return 0;
  // Emptied first, so the caller can read the buffer even when no module answers.
  buffer[0] = 0;
  return g_oem.purchaseHint ? g_oem.purchaseHint(buffer) : 0;
}
int32_t appOemLabelHint(char16_t* buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  return g_oem.labelHint ? g_oem.labelHint(buffer) : 0;
}

// ---------------------------------------------------------------------------
std::u16string appUrlEncode(const std::u16string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string utf8 = kvos::ToUtf8(text), out;
  // Works on UTF-8 bytes, so é (U+00E9) becomes %C3%A9 and a space %20. The unsigned type keeps c
  // >> 4 within 0 to 15.
  for (unsigned char c : utf8) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return kvos::ToUtf16(out);
}

namespace {
const char* (*g_countrySource)() = nullptr;

// The user's address locale (LC_ALL, LC_ADDRESS or LANG, as setlocale
// would take them) gives the three-letter country abbreviation; a private
// locale object leaves the process's own locale alone.
std::string LocaleCountry() {
  locale_t loc = ::newlocale(LC_ADDRESS_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return "";
  const char* ab3 = ::nl_langinfo_l(_NL_ADDRESS_COUNTRY_AB3, loc);
  // Copied before freelocale, since the text belongs to the locale object.
  std::string out = ab3 ? ab3 : "";
  ::freelocale(loc);
  return out;
}
}  // namespace

void appSetCountrySource(const char* (*source)()) { g_countrySource = source; }

std::u16string appUserCountry() {
  // A source that is set replaces the locale completely; a null from it counts as no country.
  std::string c = g_countrySource ? std::string(g_countrySource() ? g_countrySource() : "") : LocaleCountry();
  if (c.size() != 3) return u"";
  for (char ch : c)
    if (!std::isalpha(static_cast<unsigned char>(ch))) return u"";
  return kvos::ToUtf16(c);
}

// Returns 1 when the kind contributes to the link and 0 when it is to be left out. name and value
// must not be null.
int32_t appGetLinkParameter(int32_t kind, const char16_t* key, std::u16string* name, std::u16string* value,
                            const char16_t* extra) {
  char16_t buf[1024] = {0};
  bool queryOnly = SameNoCase(key, u"ParamsOnly") || SameNoCase(key, u"ParamsOnlyEncoded");
  value->clear();
  switch (kind) {
    case 0:
      *name = u"appdesc";
      gxLoadString(gxGetAppRes(), 1918, buf, 1024);
      *value = buf;
      return buf[0] ? 1 : 0;
    case 1:
      *name = u"base";
      if (!key || queryOnly) return 0;
      *value = key;
      return 1;
    case 2:
      *name = u"lang";
      gxLoadString(gxGetAppRes(), 1910, buf, 1024);
      *value = buf;
      return buf[0] ? 1 : 0;
    case 3:
      *name = u"country";
      *value = appUserCountry();
      return value->empty() ? 0 : 1;
    case 4:
    case 5: {
      *name = kind == 4 ? u"version" : u"versionencoded";
      // Kinds 4 and 5 share the text; for kind 5 "1.2" becomes "1_2".
      if (!appGetVersionText(buf, 1024)) return 0;
      *value = buf;
      if (kind == 5)
        for (char16_t& c : *value)
          if (c == u'.') c = u'_';
      return 1;
    }
    case 6: {
      *name = u"hint";
      bool order = SameNoCase(key, u"order"), labels = SameNoCase(key, u"labels");
      if (!order && !labels) return 0;
      // The result is ignored because it is also 0 when the module is already loaded; the hint
      // calls cope with either state.
      appLoadOemModule();
      int32_t got = order ? appOemPurchaseHint(buf) : appOemLabelHint(buf);
      buf[1023] = 0;
      *value = buf;
      return got ? 1 : 0;
    }
    case 7:
      *name = u"QS";
      if (!extra || !extra[0]) return 0;
      *value = extra;
      return 1;
    default:
      return 0;
  }
}

int32_t appBuildWebLink(const char16_t* key, char16_t* out, int32_t capacity, const char16_t* extra) {
  char16_t service[1024];
  gxLoadString(gxGetAppRes(), 1788, service, 1024);
  // KV_LINK_SERVICE points the links at another service (a local one in
  // tests); only a web address of a length that fits is taken.
  if (const char* other = std::getenv("KV_LINK_SERVICE")) {
    const std::u16string o = kvos::ToUtf16(other);
    if (o.size() < 1024 && IsWebAddress(o)) std::copy(o.c_str(), o.c_str() + o.size() + 1, service);
  }
  if (!service[0]) return 0;
  bool encoded = SameNoCase(key, u"ParamsOnlyEncoded");
  bool queryOnly = encoded || SameNoCase(key, u"ParamsOnly");
  LinkText link;
  // For the two parameter-only keys the text starts with "&", ready to follow an existing query.
  if (!queryOnly) link.text = service;
  else link.queryStarted = true;
  for (int32_t kind = 0; kind <= 7; ++kind) {
    // Exactly one of the two version forms is considered for a link.
    if (kind == 4 && encoded) continue;
    if (kind == 5 && !encoded) continue;
    std::u16string name, value;
    if (!appGetLinkParameter(kind, key, &name, &value, extra)) continue;
    link.text += (link.parameters == 0 && !link.queryStarted) ? u"?" : u"&";
    link.text += name;
    std::u16string enc = appUrlEncode(value);
    // An empty value leaves the bare name without "=".
    if (!enc.empty()) link.text += u"=" + enc;
    link.parameters++;
  }
  // A link that does not fit is refused whole, never cut, and out stays untouched.
  if (!out || capacity < static_cast<int32_t>(link.text.size()) + 1) return 0;
  std::memcpy(out, link.text.c_str(), (link.text.size() + 1) * sizeof(char16_t));
  return 1;
}

int32_t appWebLinkCallback(char16_t* out, int32_t capacity, const char16_t* key) {
  return appBuildWebLink(key, out, capacity, nullptr);
}

void appSetBrowserLauncher(APPBROWSERPROC proc) { g_launcher = proc; }

int32_t appBrowserAvailable() { return g_launcher || gxIsBrowserAvailable() ? 1 : 0; }

int32_t app::LaunchBrowser(const char16_t* url) {
  std::u16string u = url ? url : u"";
  // The check comes before the launcher is chosen, so a replacement launcher gets checked
  // addresses too. A null url becomes empty and is refused.
  if (!IsWebAddress(u)) {
    kvos::Trace("link refused: " + kvos::ToUtf8(u));
    return 0;
  }
  return (g_launcher ? g_launcher : RunXdgOpen)(kvos::ToUtf8(u));
}

int32_t appOpenLinkText(const char16_t* text) {
  if (!text) return 0;
  if (text[0] == u'$') {
    std::u16string key;
    // Lowercased because the key itself becomes the base value: "$Order" gives base=order.
    for (const char16_t* p = text + 1; *p; ++p) key.push_back(Lower(*p));
    char16_t link[1024];
    if (!appBuildWebLink(key.c_str(), link, 1024, nullptr)) return 0;
    return appLaunchBrowser(link);
  }
  return appLaunchBrowser(text);
}
