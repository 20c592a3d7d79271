// Whole documents around the reader and writer: loading without a window,
// renewing a window's document, Save and Save As, the save question and
// the close of a design view window.
//
// A save never writes over the old file: the new file is written under a
// temporary name in the target's folder and committed to disk, then renamed
// over the target in one step. The backup (setting "DocBackup") is made
// from the old file only once the new one is in place. Whatever fails, the
// old file stays as it was and the temporary file is removed.
#include "windows/docio.h"

#include <cstring>
#include <string>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/newdocreq.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "store/body.h"
#include "store/designfiles.h"
#include "store/docfile.h"
#include "store/docread.h"
#include "store/fmttables.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/layoutsetup.h"
#include "windows/viewui.h"
#include "windows/winerror.h"

namespace {

constexpr uint32_t kProductName = 900;
constexpr uint32_t kSaveQuestion = 2084;
constexpr uint32_t kReadOnly = 2553;
constexpr uint32_t kSaveAsDialog = 1305;
constexpr uint32_t kIconQuestion = 0x20;
constexpr int32_t kIdCancel = 2, kIdYes = 6, kIdNo = 7;
// Width and height of the preview picture a saved file carries.
constexpr int32_t kPreviewSize = 1024;

GXCHAR g_saveAsPath[GX_MAX_PATH] = {};

std::u16string LoadText(uint32_t id) {
  GXCHAR buffer[512] = {};
  gxLoadString(nullptr, id, buffer, 512);
  return buffer;
}

HWND FrameOf(VIEWSTR* view) { return view && view->window ? GetParent(view->window) : nullptr; }

// Frees the layout set (with its rows) and then the document.
void FreeDocument(DOCUMENTSTR* d) {
  if (!d) return;
  // Objects own memory outside the pools (OLE bytes, pictures).
  docFreeDocumentContents(d, nullptr);
  if (LAYOUTSETSTR* set = d->layoutSet) {
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(d, mfBlock(set, n, b));
    // The blocks' adaptive designs are shared through the design cache.
    mfFreeDesignLinks(set);
    stkFreeLayoutSet(set);
    d->layoutSet = nullptr;
  }
  winFreeDocument(d);
}

// The document's title as the save question shows it: the file's name, or
// "Untitled" and the number.
std::u16string Title(const DOCUMENTSTR* d) {
  if (d->path[0]) {
    GXCHAR name[GX_MAX_PATH] = {};
    gxGetFileName(d->path, name);
    return name;
  }
  // One text for both ends of the range (two calls would give two strings).
  const std::string number = std::to_string(d->untitledNumber);
  return u"Untitled" +
         (d->untitledNumber > 0 ? u" " + std::u16string(number.begin(), number.end()) : std::u16string());
}

// The Save As dialog: item 0 the file name, item 1 the file type. It
// proposes the target (or the name set by winSetSaveAsPath); OK takes it,
// Cancel ends the save.
bool SaveAsDialog(HWND owner, GXCHAR* target, int32_t* type) {
  GXCHAR proposed[GX_MAX_PATH] = {};
  if (g_saveAsPath[0]) gxCopyString(proposed, g_saveAsPath, GX_MAX_PATH);
  else gxCopyString(proposed, target, GX_MAX_PATH);
  GXGENDIALOGSTR items[2] = {};
  items[0].kind = 1;
  items[0].text = proposed;
  items[0].textSize = GX_MAX_PATH;
  items[1].value = *type;
  if (!gxGenDialogBox(nullptr, kSaveAsDialog, owner, nullptr, items, 2, 0) || !proposed[0]) return false;
  g_saveAsPath[0] = 0;
  gxCopyString(target, proposed, GX_MAX_PATH);
  *type = static_cast<int32_t>(items[1].value);
  return true;
}

bool Exists(const GXCHAR* path) { return gxFileExists(path) != 0; }

}  // namespace

void winSetSaveAsPath(const GXCHAR* path) { gxCopyString(g_saveAsPath, path ? path : u"", GX_MAX_PATH); }

VIEWSTR* winLoadDocument(const GXCHAR* path) {
  const WINPAGEDEF page{0, 0, 26400, 26400, 0, 0, 0, 0};
  DOCUMENTSTR* d = winNewDocument(&page);
  if (!d) return nullptr;
  d->showPlaylistValues = 1;
  d->documentKind = DOCKIND_LABEL;
  d->flags |= DOCF_LOADED;
  // The window counter grows for a document without a window too.
  d->untitledNumber = winNextUntitledNumber();
  VIEWSTR* view = winNewView(nullptr, d);
  if (!view) {
    FreeDocument(d);
    return nullptr;
  }
  d->state |= DOCS_BUSY;
  if (path && path[0]) {
    DOCLOADSTR q{};
    q.document = d;
    q.view = view;
    q.path = path;
    q.finish = 1;
    if (!docOpenFile(&q)) {
      winFreeView(view);
      FreeDocument(d);
      return nullptr;
    }
  }
  d->state &= static_cast<uint16_t>(~DOCS_BUSY);
  return view;
}

void winFreeLoadedDocument(VIEWSTR* view) {
  if (!view) return;
  DOCUMENTSTR* d = view->document;
  winFreeView(view);
  FreeDocument(d);
}

int32_t winRenewDocument(DOCUMENTSTR* d, VIEWSTR* view, const NEWDOCREQSTR* request) {
  if (!d || !request || !winSavePrompt(d, view, 1)) return 0;
  d->state |= DOCS_BUSY;
  if (LAYOUTSETSTR* set = d->layoutSet) {
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(d, mfBlock(set, n, b));
    mfFreeDesignLinks(set);
    stkFreeLayoutSet(set);
    d->layoutSet = nullptr;
  }
  // The objects own memory outside the pools that the new document's
  // defaults would not free.
  docFreeDocumentContents(d, nullptr);
  d->path[0] = 0;
  if (!winInitDocument(d, nullptr, winUntitledCounter() + 1, 0)) return 0;
  d->documentKind = DOCKIND_LABEL;
  d->untitledNumber = winNextUntitledNumber();
  d->flags |= DOCF_RENEWED;
  d->state |= DOCS_BUSY;
  if (view && d->mainText && !d->firstView) d->firstView = view;
  const HWND frame = FrameOf(view);
  const int32_t count = request->layoutCount > 0 ? std::min<int32_t>(request->layoutCount, NEWDOC_MAX_LAYOUTS) : 1;
  LAYOUTSETSTR* set = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const NEWDOCLAYOUTSTR& l = request->layouts[i];
    const bool own = l.ownGeometry && l.parts;
    LAYOUTSETSTR* built =
        winSetupLayoutSet(frame, view ? view->window : nullptr, d, view, l.stockReference, l.paperChoice, l.plainStock,
                          1, nullptr, own ? &l.sheet : nullptr, own ? l.parts : nullptr, 0, 0, nullptr, nullptr,
                          nullptr, 0, nullptr, nullptr, 0, set, i, 0);
    if (!built) {
      d->flags &= static_cast<uint16_t>(~DOCF_SETTING_UP);
      d->state &= static_cast<uint16_t>(~DOCS_BUSY);
      return 0;
    }
    set = built;
  }
  if (set && count <= 1) {
    LAYOUTORIGINSTR& o = set->origin;
    o = LAYOUTORIGINSTR{};
    o.kind = 1;
    gxCopyString(o.path, request->layouts[0].stockReference, BLOCK_REF_CHARS);
    gxCopyString(o.category, request->categoryPath, 64);
    o.paperChoice = request->layouts[0].paperChoice;
    o.forceTemplate = static_cast<uint8_t>(request->forceTemplate);
    o.plainStock = request->layouts[0].plainStock;
    o.playlistStep = request->playlistStepKind;
    o.quickStart = request->quickStartStock;
  }
  d->flags &= static_cast<uint16_t>(~DOCF_SETTING_UP);
  d->state &= static_cast<uint16_t>(~DOCS_BUSY);
  d->modified = 0;
  return 1;
}

int32_t winSaveDocument(VIEWSTR* view, HWND owner, GXCHAR* name, int32_t saveAs, int32_t commit) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->layoutSet) return 0;
  LAYOUTSETSTR* set = d->layoutSet;
  GXCHAR target[GX_MAX_PATH] = {};
  gxCopyString(target, name ? name : d->path, GX_MAX_PATH);
  // 1-2. The target, from the Save As dialog when there is none or asked.
  if (!target[0] || saveAs) {
    int32_t type = d->saveFileType;
    if (!SaveAsDialog(owner, target, &type)) return 0;
    d->saveFileType = type;
  }
  const bool tempCopy = (d->state & DOCS_TEMP_COPY) || !commit;
  docCommitEmbeddedPictures(set, nullptr, 0);
  // 4. A temporary file beside the target, so that the rename is one step
  // on one file system. The target is made a full path first: a bare name
  // lies in the current folder (not in the private temporary one), and the
  // document and its pictures keep naming the file when the current folder
  // changes later.
  GXCHAR full[GX_MAX_PATH] = {}, folder[GX_MAX_PATH] = {}, temp[GX_MAX_PATH] = {};
  gxGetFullPath(full, target);
  if (!full[0]) return 0;
  gxCopyString(target, full, GX_MAX_PATH);
  gxGetPathName(target, folder);
  if (!folder[0] || !gxGetTempFileName(folder, GX_MAX_PATH, temp)) return 0;
  // 5. A target that exists must be writable.
  if (Exists(target)) {
    GXFILE probe = gxOpen(target, "rb+");
    if (!probe) {
      gxRemove(temp);
      winErrorBox(owner, kReadOnly);
      return 0;
    }
    gxClose(probe);
  }
  // 6. The preview picture; without one the file has no preview section.
  uint32_t previewSize = 0;
  void* preview = winMakeDocPreview(view, set, kPreviewSize, kPreviewSize, &previewSize);
  // 7. The new file, complete and on disk, under the temporary name.
  const int32_t saved = docSaveFile(owner, d, set, temp, 0, preview, previewSize);
  vmFree(preview);
  if (!saved) {
    gxRemove(temp);
    docCommitEmbeddedPictures(set, nullptr, 0);
    winErrorBox(owner, DOC_MSG_WRITE_ERROR);
    return 0;
  }
  // 9. The backup keeps the old file: a copy made before the rename and
  // given the backup name only after the new file is in place.
  const bool keepBackup = !tempCopy && gxGetCfgInt(u"BCPlumerix", u"DocBackup", 0) != 0;
  GXCHAR backup[GX_MAX_PATH] = {}, backupTemp[GX_MAX_PATH] = {};
  docBackupName(backup, target);
  bool ok = true;
  if (keepBackup && Exists(target)) {
    ok = gxGetTempFileName(folder, GX_MAX_PATH, backupTemp) && gxCopyNamedFile(target, backupTemp, 1);
  }
  // The new file takes the old one's permissions and its name in one
  // rename; there is no copying fallback that a crash could cut in half.
  ok = ok && gxReplaceFile(temp, target);
  if (!ok) {
    gxRemove(temp);
    if (backupTemp[0]) gxRemove(backupTemp);
    docCommitEmbeddedPictures(set, nullptr, 0);
    winErrorBox(owner, DOC_MSG_WRITE_ERROR);
    return 0;
  }
  if (tempCopy) {
    docCommitEmbeddedPictures(set, target, 0);
  } else {
    docCommitEmbeddedPictures(set, target, 1);
    if (backupTemp[0]) gxMoveFile(backupTemp, backup);
    else if (!keepBackup) gxRemove(backup);
    // The document reads later from the file it was saved to.
    if (d->stream) {
      gxClose(d->stream);
      d->stream = gxOpen(target, "rb");
    }
    if (commit) {
      d->modified = 0;
      gxCopyString(d->path, target, 261);
    }
  }
  docClearUsedMarks(d);
  return 1;
}

int32_t winSavePrompt(DOCUMENTSTR* d, VIEWSTR* view, int32_t ask) {
  if (!d || !d->modified) return 1;
  if (!ask) return 0;
  std::u16string format = LoadText(kSaveQuestion);
  const size_t at = format.find(u"%s");
  std::u16string title = Title(d);
  if (title.size() > 361) title.resize(361);
  if (at != std::u16string::npos) format.replace(at, 2, title);
  const std::u16string caption = LoadText(kProductName);
  HWND owner = view ? view->window : nullptr;
  switch (gxMessageBoxHelp(owner, format.c_str(), caption.c_str(), MB_YESNOCANCEL | kIconQuestion, 0)) {
    case kIdYes: return winSaveDocument(view, owner, nullptr, 0, 1);
    case kIdNo: return 1;
    case kIdCancel:
    default: return 0;
  }
}

int32_t winCloseQuery(HWND window, DOCUMENTSTR* d, VIEWSTR* view) {
  if (!winSavePrompt(d, view, 1)) return 0;
  if (d) d->untitledNumber = -1;
  // The closing document's menus and accelerators leave the frame.
  winActivateViewUI(d, view, 1);
  // Command 217 makes the closing document the start-up document of the
  // next start (the window's own command handler records it); the record
  // is written at once.
  if (window && IsWindow(window)) SendMessage(window, WM_COMMAND, 217, 0);
  appSaveStartupSettings(&appStartupFile);
  return 2;
}
