// Sending a document by mail: a copy saved under a temporary name is handed
// to the desktop's mail program. The desktop's hand-off (xdg-email) often
// returns as soon as the mail program has the message open, before the
// attachment is read, so the copies stay until the program ends.
#include <cstdio>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"
#include "gxwin/shellsvc.h"
#include "stocks/catalogues.h"
#include "windows/designwin_pending.h"
#include "windows/docio.h"

namespace {
constexpr int32_t kPathChars = 261, kMailChars = 1024;

// The copies handed to the mail program, each with the folder made for it
// (empty for an untitled document's copy).
struct MailCopies {
  std::vector<std::pair<std::u16string, std::u16string>> kept;
  ~MailCopies() { Remove(); }
  void Remove() {
    for (const auto& [copy, folder] : kept) {
      gxRemove(copy.c_str());
      if (!folder.empty()) gxDeleteTree(folder.c_str(), nullptr, nullptr);
    }
    kept.clear();
  }
};

MailCopies& Copies() {
  static MailCopies copies;
  return copies;
}
}  // namespace

void winRemoveMailCopies() { Copies().Remove(); }

int32_t gxMailEnabled() { return gxIsMailAvailable(); }

int32_t winMailDocument(LAYOUTSETSTR*, DOCUMENTSTR* document, VIEWSTR* view) {
  if (!document || !view) return 0;
  const int32_t modified = document->modified;
  char16_t folder[kPathChars] = {0}, copy[kPathChars] = {0}, name[kPathChars] = {0};
  if (document->path[0]) {
    // A folder of a fresh temporary name holds the copy under the
    // document's own file name.
    if (!gxGetTempFileName(nullptr, kPathChars, folder)) return 0;
    gxRemove(folder);
    if (!gxCreateDirectoryRecursive(folder)) {
      folder[0] = 0;
      return 0;
    }
    gxGetFileName(document->path, name);
    gxCopyString(copy, folder, kPathChars);
    if (!gxAppendToPath(folder, copy, name)) {
      gxDeleteTree(folder, nullptr, nullptr);
      return 0;
    }
  } else {
    if (!catTempDocumentPath(copy, kPathChars)) return 0;
    gxGetFileName(copy, name);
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
  if (sent) {
    Copies().kept.emplace_back(copy, folder);
  } else {
    gxRemove(copy);
    if (folder[0]) gxDeleteTree(folder, nullptr, nullptr);
  }
  return sent;
}
