// Whole documents around the reader and writer: loading without a window,
// renewing a window's document, Save and Save As, the save question and
// the close of a design view window.
//
// A save never writes over the old file: the new file is written under a
// temporary name in the target's folder and committed to disk, then renamed
// over the target in one step. The backup (setting "DocBackup") is made
// from the old file only once the new one is in place. Whatever fails, the
// old file stays as it was and the temporary file is removed.
//
// The temporary files of a save are named after the document
// (".NAME.save-<hex>.tmp", and ".NAME.back-<hex>.tmp" for the copy that
// becomes the backup) and held under an exclusive lock while the save runs.
// A save that was killed leaves its file unlocked: the next save or open of
// the same document removes such files, and never one that another running
// save holds or one of another name.
//
// A target that is a symbolic link is saved into the file the link names;
// the link stays. A target with other hard links is replaced under the name
// saved only: the other names keep the previous version as a file of their
// own (writing in place would keep them one file, but a save cut short
// would then damage every name at once).
#include "windows/docio.h"
#include "windows/docreplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/frameservices.h"
#include "doc/document.h"
#include "doc/newdocreq.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgres.h"
#include "gxwin/filedlg.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "layout/doclayout.h"
#include "stocks/layoutgeom.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "store/body.h"
#include "store/designfiles.h"
#include "edit/objclipboard.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "store/docread.h"
#include "text/fmttables.h"
#include "store/objrecords.h"
#include "store/pldb.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/docwindow.h"
#include "windows/layoutsetup.h"
#include "windows/toolmode.h"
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
  // The clipboard lets go of what it took from the document while the
  // document is still whole.
  txtDetachClipboard(d);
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
  // The file dialog's name (its area) and the type: on the desktop its
  // user answers it in the file dialog's window.
  GXGENDIALOGSTR items[2] = {};
  items[0].kind = GXDLG_KIND_TEXT;
  items[0].control = GX_FILEDLG_AREA;
  items[0].text = proposed;
  items[0].textSize = GX_MAX_PATH;
  items[1].kind = GXDLG_KIND_CHOICE;
  items[1].value = *type;
  if (!gxGenDialogBox(nullptr, kSaveAsDialog, owner, nullptr, items, 2, 0) || !proposed[0]) return false;
  g_saveAsPath[0] = 0;
  gxCopyString(target, proposed, GX_MAX_PATH);
  *type = static_cast<int32_t>(items[1].value);
  return true;
}

bool Exists(const GXCHAR* path) { return gxFileExists(path) != 0; }

// ---------------------------------------------------------------------------
// Symbolic links and the save's own temporary files

// The file a path names after following symbolic links (also a link whose
// file does not exist yet); the path itself when it is no link. Empty when
// the links loop or cannot be read.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<size_t>(PATH_MAX) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return {};
    link.resize(static_cast<size_t>(n));
    if (link[0] != '/') {
      const size_t slash = path.rfind('/');
      link = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + link;
    }
    path = link;
  }
  return {};
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The start of the temporary names of a document's saves: "." + the file's
// name (cut to keep the whole name within the file system's limit) + "." +
// kind + "-". Kinds: "save" the new file, "back" the copy for the backup.
std::string TempPrefix(const std::string& target, const char* kind) {
  std::string name = NameOf(target);
  if (name.size() > 200) {
    name.resize(200);
    // A cut UTF-8 sequence is not left at the end.
    while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
    if (!name.empty() && static_cast<unsigned char>(name.back()) >= 0xC0) name.pop_back();
  }
  return "." + name + "." + kind + "-";
}

// Whether `entry` (a name in the target's folder) is a temporary file of a
// save of `target`: the prefix, 1 to 16 hexadecimal digits, ".tmp".
bool IsOwnTempName(const std::string& entry, const std::string& target) {
  for (const char* kind : {"save", "back"}) {
    const std::string prefix = TempPrefix(target, kind);
    if (entry.size() <= prefix.size() + 4 || entry.compare(0, prefix.size(), prefix) != 0) continue;
    if (entry.compare(entry.size() - 4, 4, ".tmp") != 0) continue;
    const std::string digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    if (digits.empty() || digits.size() > 16) continue;
    bool hex = true;
    for (char c : digits) hex = hex && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'));
    if (hex) return true;
  }
  return false;
}

std::atomic<uint32_t> g_tempCounter{0};

// A temporary file of this save beside the target: created exclusively
// (never through a link, readable by the user only) and locked for as long
// as the object lives, so that no other save takes it for a stale one.
// Removed when the object goes unless Keep() was called.
class SaveTemp {
 public:
  SaveTemp() = default;
  SaveTemp(const SaveTemp&) = delete;
  SaveTemp& operator=(const SaveTemp&) = delete;
  ~SaveTemp() { Release(); }
  bool Create(const std::string& target, const char* kind) {
    Release();
    const std::string folder = FolderOf(target);
    const std::string prefix = TempPrefix(target, kind);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      char digits[24];
      std::snprintf(digits, sizeof digits, "%08X%04X", static_cast<uint32_t>(getpid()),
                    g_tempCounter.fetch_add(1) & 0xFFFFu);
      const std::string full = (folder == "/" ? std::string() : folder) + "/" + prefix + digits + ".tmp";
      const int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return false;
      }
      // A sweep of another process may have taken the name between the
      // creation and the lock: the lock must hold the file the name names.
      struct stat held {}, named {};
      if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &held) != 0 || lstat(full.c_str(), &named) != 0 ||
          held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
        close(fd);
        continue;
      }
      fd_ = fd;
      native_ = full;
      wide_ = kvos::ToUtf16(full);
      if (wide_.size() >= GX_MAX_PATH) {
        Release();
        return false;
      }
      return true;
    }
    return false;
  }
  const GXCHAR* Name() const { return wide_.c_str(); }
  bool Made() const { return fd_ >= 0; }
  // The file stays (it was renamed or moved away): only the lock goes.
  void Keep() { native_.clear(); }
  void Release() {
    if (fd_ < 0) return;
    if (!native_.empty()) unlink(native_.c_str());
    close(fd_);
    fd_ = -1;
    native_.clear();
    wide_.clear();
  }

 private:
  int fd_ = -1;
  std::string native_;
  std::u16string wide_;
};

// One picture's names and offsets before the save rebound it, to be put
// back when the new file could not take the target's place.
struct PictureState {
  PICTURESTR* object;
  GXPICSTR picture;
  int32_t embeddedLength;
};

}  // namespace

int32_t winRemoveStaleSaveFiles(const GXCHAR* document) {
  if (!document || !document[0]) return 0;
  GXCHAR full[GX_MAX_PATH] = {};
  gxGetFullPath(full, document);
  if (!full[0]) return 0;
  const std::string target = FollowLinks(kvos::NativePath(full));
  if (target.empty()) return 0;
  const std::string folder = FolderOf(target);
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = readdir(dir))
    if (IsOwnTempName(e->d_name, target)) stale.push_back(e->d_name);
  closedir(dir);
  int32_t removed = 0;
  // Only files no running save holds.
  for (const std::string& name : stale)
    if (kvos::RemoveUnheldFile((folder == "/" ? std::string() : folder) + "/" + name)) ++removed;
  return removed;
}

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
    // The view leaves the old designs' tool while their objects are there.
    if (view) winSetToolMode(view, WIN_TOOL_TEXT, 0);
    for (int32_t n = 0; n < set->layoutCount; ++n)
      for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(d, mfBlock(set, n, b));
    mfFreeDesignLinks(set);
    // The window lets go of the set too: when the new stock cannot be set
    // up it is left with none rather than with the freed one.
    for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r))
      if (r->layoutSet == set) r->layoutSet = nullptr;
    stkFreeLayoutSet(set);
    d->layoutSet = nullptr;
  }
  // The view lets go of the objects it selected or points at: they go with
  // the old document.
  if (view) winResetView(view);
  // The objects own memory outside the pools that the new document's
  // defaults would not free.
  docFreeDocumentContents(d, nullptr);
  d->path[0] = 0;
  if (!winInitDocument(d, nullptr, winUntitledCounter() + 1, 0)) return 0;
  // Typing goes to the new document's main flow.
  if (view && d->mainText) txtActivateStore(d->mainText, view);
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
  if (!d) return 0;
  // A file without a layout section opens without a layout set; it is
  // written with an empty one, made for the save only (the writer then
  // stores one layout without parts, which opens again as a layout of one
  // label). The open document stays as it was.
  struct SaveOnlySet {
    DOCUMENTSTR* document;
    LAYOUTSETSTR* set = nullptr;
    ~SaveOnlySet() {
      if (!set) return;
      if (document->layoutSet == set) document->layoutSet = nullptr;
      stkFreeLayoutSet(set);
    }
  } saveOnly{d};
  if (!d->layoutSet) {
    saveOnly.set = stkNewLayoutSet(nullptr, d, 0);
    if (!saveOnly.set) {
      winErrorBox(owner, DOC_MSG_WRITE_ERROR);
      return 0;
    }
    saveOnly.set->layoutCount = 0;
    d->layoutSet = saveOnly.set;
  }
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
  // What the user typed into a label's bound text and saves with the caret
  // still in it reaches the project's other labels first, as leaving the
  // frame would have handed it on.
  if (!(d->state & DOCS_TEMP_COPY)) mfHandOnTypedFields(view, 1);
  docCommitEmbeddedPictures(set, nullptr, 0);
  // 3. The document is laid out before it is written: the file keeps the
  // pages and lines, and the preview shows the text.
  // Text no edit has laid out yet (a story as read, one an undone style
  // edit formatted again) is laid out too, so that the file a state writes
  // does not depend on which of its stories happened to be laid out.
  const bool allText = (d->flags & DOCF_FULL_LAYOUT_SAVE) || docTextAwaitsLayout(d);
  layLayOutDocument(d, view, LAY_THUMBNAIL, allText ? uint32_t{LAYF_ALL_TEXT} : 0u);
  docAlignDocumentLines(d);
  // 4. The target is made a full path first: a bare name lies in the
  // current folder (not in the private temporary one), and the document and
  // its pictures keep naming the file when the current folder changes
  // later.
  GXCHAR full[GX_MAX_PATH] = {};
  gxGetFullPath(full, target);
  if (!full[0]) return 0;
  gxCopyString(target, full, GX_MAX_PATH);
  // 6. The preview picture; without one the file has no preview section.
  uint32_t previewSize = 0;
  void* preview = winMakeDocPreview(view, set, kPreviewSize, kPreviewSize, &previewSize);
  // 5, 7-9. The new file, complete and on disk, takes the target's place.
  const bool keepBackup = !tempCopy && gxGetCfgInt(u"BCPlumerix", u"DocBackup", 0) != 0;
  // A failure the writer has explained (an object out of range, a write
  // that failed) is not reported again as a write error.
  const uint32_t explained = docErrorBoxCount();
  // A save under the document's name writes the path the document has once
  // saved (the body keeps it), as its next save after opening the file
  // writes it; the path is put back when the save fails.
  GXCHAR pathBefore[261] = {};
  gxCopyString(pathBefore, d->path, 261);
  if (!tempCopy && commit) gxCopyString(d->path, target, 261);
  const int32_t replaced =
      winReplaceDocumentFile(owner, d, set, target, tempCopy ? 0 : 1, keepBackup ? 1 : 0, preview, previewSize);
  vmFree(preview);
  if (replaced != WIN_REPLACE_SAVED) gxCopyString(d->path, pathBefore, 261);
  if (replaced != WIN_REPLACE_SAVED) {
    if (replaced == WIN_REPLACE_READ_ONLY) winErrorBox(owner, kReadOnly);
    else if (replaced == WIN_REPLACE_FAILED && docErrorBoxCount() == explained) winErrorBox(owner, DOC_MSG_WRITE_ERROR);
    return 0;
  }
  // A template saved (a template file type, or a file in the user's
  // templates folder) is listed in the template catalogues at once.
  bool refresh = false;
  if (!tempCopy && commit) {
    d->modified = 0;
    gxCopyString(d->path, target, 261);
    // The window shows the name the document is saved under now.
    winSetDocTitle(d->firstView ? d->firstView : view, nullptr);
    refresh = d->saveFileType != 0;
  }
  refresh = refresh || winInUserTemplates(target);
  docClearUsedMarks(d);
  // The program-wide map of documents saved for a playlist.
  if (!tempCopy) plRememberPlaylistDocument(d);
  if (refresh && !catRefreshUser()) {
    gxCopyString(d->path, pathBefore, 261);
    return 0;
  }
  return 1;
}

int32_t winInUserTemplates(const GXCHAR* path) {
  const CATALOGSTR* user = catCatalogue(1);
  if (!path || !user || !user->folder[0]) return 0;
  const std::u16string folder = user->folder;
  const std::u16string p = path;
  return p.size() > folder.size() && gxCompareStrings(p.substr(0, folder.size()).c_str(), folder.c_str(), 1) == 0 ? 1 : 0;
}

int32_t winReplaceDocumentFile(HWND owner, DOCUMENTSTR* d, LAYOUTSETSTR* set, const GXCHAR* target, int32_t bind,
                               int32_t backup, const void* preview, uint32_t previewSize) {
  if (!d || !set || !target || !target[0]) return WIN_REPLACE_FAILED;
  // A temporary file beside the file written, so that the rename is one
  // step on one file system. Through a symbolic link, the file written is
  // the one the link names.
  const std::string written = FollowLinks(kvos::NativePath(target));
  const std::u16string writtenWide = kvos::ToUtf16(written);
  if (written.empty() || writtenWide.size() >= GX_MAX_PATH) return WIN_REPLACE_FAILED;
  const GXCHAR* file = writtenWide.c_str();
  // What a killed save of this document left behind goes first.
  winRemoveStaleSaveFiles(file);
  SaveTemp temp;
  if (!temp.Create(written, "save")) return WIN_REPLACE_NO_TEMP;
  // A target that exists must be writable.
  if (Exists(file)) {
    GXFILE probe = gxOpen(file, "rb+");
    if (!probe) return WIN_REPLACE_READ_ONLY;
    gxClose(probe);
  }
  // The new file, complete and on disk, under the temporary name.
  if (!docSaveFile(owner, d, set, temp.Name(), 0, preview, previewSize)) {
    temp.Release();
    docCommitEmbeddedPictures(set, nullptr, 0);
    return WIN_REPLACE_FAILED;
  }
  // The backup keeps the old file: a copy made before the rename and given
  // the backup name only after the new file is in place.
  const bool keepBackup = bind && backup > 0;
  GXCHAR backupName[GX_MAX_PATH] = {};
  docBackupName(backupName, file);
  SaveTemp backupTemp;
  bool ok = true;
  if (keepBackup && Exists(file))
    ok = backupTemp.Create(written, "back") && gxCopyNamedFile(file, backupTemp.Name(), 1);
  // The embedded pictures of the document are bound to the new file (its
  // data offsets) while it still has its temporary name, before the old
  // file goes: pictures that were not written are copied out of the old
  // file first. Their earlier state comes back when the rename fails.
  std::vector<PictureState> before;
  if (ok && bind) {
    for (PICTURESTR* p = d->pictures; p; p = p->nextPicture)
      if (p->picture) {
        before.push_back(PictureState{p, *p->picture, p->embeddedLength});
        // A temporary copy of a picture is removed only once the new file
        // holds its data for good.
        p->picture->flags = static_cast<uint16_t>(p->picture->flags & ~GXPIC_TEMPORARY);
      }
    docRebasePictureLinks(d, temp.Name());
  }
  // The new file takes the old one's permissions and its name in one
  // rename; there is no copying fallback that a crash could cut in half.
  ok = ok && gxReplaceFile(temp.Name(), file);
  if (!ok) {
    for (PictureState& s : before) {
      // Copies made from the old file for this save are dropped.
      if ((s.object->picture->flags & GXPIC_TEMPORARY) &&
          std::u16string_view(s.object->picture->fileName) != s.picture.fileName)
        gxRemove(s.object->picture->fileName);
      *s.object->picture = s.picture;
      s.object->embeddedLength = s.embeddedLength;
    }
    temp.Release();
    backupTemp.Release();
    docCommitEmbeddedPictures(set, nullptr, 0);
    return WIN_REPLACE_FAILED;
  }
  temp.Keep();
  if (!bind) {
    docCommitEmbeddedPictures(set, file, 0);
    return WIN_REPLACE_SAVED;
  }
  for (const PictureState& s : before) {
    GXPICSTR* pic = s.object->picture;
    // The pictures name the saved file by its own name now.
    if (std::u16string_view(pic->fileName) == temp.Name()) gxCopyString(pic->fileName, file, 261);
    // Temporary copies whose data the file now holds are not needed; a
    // picture still named by its copy keeps it as before.
    if ((s.picture.flags & GXPIC_TEMPORARY) && s.picture.fileName[0]) {
      if (std::u16string_view(pic->fileName) != s.picture.fileName) gxRemove(s.picture.fileName);
      else pic->flags = static_cast<uint16_t>(pic->flags | GXPIC_TEMPORARY);
    }
  }
  docCommitEmbeddedPictures(set, file, 1);
  if (backupTemp.Made()) {
    if (gxMoveFile(backupTemp.Name(), backupName)) backupTemp.Keep();
  } else if (backup == 0) {
    gxRemove(backupName);
  }
  // The document reads later from the file it was saved to.
  if (d->stream) {
    gxClose(d->stream);
    d->stream = gxOpen(file, "rb");
  }
  return WIN_REPLACE_SAVED;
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
  appSaveStartupRecord();
  return 2;
}
