// Sending a document by mail: a copy saved under a name of its own is
// handed to the desktop's mail program. The desktop's hand-off (xdg-email)
// often returns as soon as the mail program has the message open, before
// the attachment is read, and the mail program may read it long after the
// designer has ended: the copies lie in a private folder of the user's
// ($XDG_CACHE_HOME/korvaline/mail, one folder a copy) that outlives the
// run, and a later start sweeps away those older than a day.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"
#include "gxwin/shellsvc.h"
#include "kvos/utf.h"
#include "stocks/catalogues.h"
#include "windows/designwin_pending.h"
#include "windows/docio.h"

namespace {
constexpr int32_t kPathChars = 261, kMailChars = 1024;

// The private folder of the mail copies (made when missing, when asked);
// empty when it is not there or is not the user's own (a link, another
// owner, open to others), which a send says.
std::string MailFolder(bool make) {
  std::string base;
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && cache[0] == '/') {
    base = cache;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') return "";
    base = std::string(home) + "/.cache";
  }
  std::string dir = base + "/korvaline/mail";
  if (make) {
    ::mkdir(base.c_str(), 0700);
    ::mkdir((base + "/korvaline").c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
  }
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) {
    if (make) std::fprintf(stderr, "mail: no folder for mail copies can be made: %s\n", dir.c_str());
    return "";
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077)) {
    std::fprintf(stderr, "mail: the folder for mail copies is not private: %s\n", dir.c_str());
    return "";
  }
  return dir;
}
}  // namespace

void winSweepMailCopies(int64_t now, int64_t olderThan) {
  const std::string dir = MailFolder(false);
  if (dir.empty()) return;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> old;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const std::string path = dir + "/" + name;
    // Only the folders the sends made; anything else there is left alone.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
    if (now - static_cast<int64_t>(st.st_mtime) > olderThan) old.push_back(path);
  }
  ::closedir(d);
  for (const std::string& path : old) gxDeleteTree(kvos::ToUtf16(path).c_str(), nullptr, nullptr);
}

void winSweepMailCopies() { winSweepMailCopies(static_cast<int64_t>(std::time(nullptr)), 24 * 60 * 60); }

int32_t gxMailEnabled() { return gxIsMailAvailable(); }

int32_t winMailDocument(LAYOUTSETSTR*, DOCUMENTSTR* document, VIEWSTR* view) {
  if (!document || !view) return 0;
  const int32_t modified = document->modified;
  char16_t copy[kPathChars] = {0}, name[kPathChars] = {0};
  // The copy bears the document's own file name; an untitled document's
  // a fresh "~px" name.
  if (document->path[0]) {
    gxGetFileName(document->path, name);
  } else {
    if (!catTempDocumentPath(copy, kPathChars)) return 0;
    gxGetFileName(copy, name);
  }
  const std::string base = MailFolder(true);
  if (base.empty()) return 0;
  std::string made = base + "/XXXXXX";
  if (!::mkdtemp(made.data())) {
    std::fprintf(stderr, "mail: no folder for the copy can be made in %s\n", base.c_str());
    return 0;
  }
  const std::u16string folder = kvos::ToUtf16(made);
  if (!gxAppendToPath(folder.c_str(), copy, name)) {
    gxDeleteTree(folder.c_str(), nullptr, nullptr);
    return 0;
  }
  document->state |= DOCS_TEMP_COPY;
  winSaveDocument(view, view->window, copy, 0, 0);
  document->modified = modified;
  document->state &= static_cast<uint16_t>(~DOCS_TEMP_COPY);
  // The copy goes to the mail program even when its save reported an error.
  char16_t path[kMailChars] = {0}, file[kMailChars] = {0};
  gxCopyString(path, copy, kMailChars);
  gxCopyString(file, name, kMailChars);
  const int32_t sent = gxMailSendDocs(path, file);
  // A copy handed over stays for the mail program; one it refused goes.
  if (!sent) gxDeleteTree(folder.c_str(), nullptr, nullptr);
  return sent;
}
