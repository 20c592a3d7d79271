// The picture file dialog (see picfiledlg.h).
#include "dialogs/picfiledlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "dialogs/picpropsdlg.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/services.h"
#include "gxmemman/arith.h"
#include "gxmemman/fileops.h"
#include "gxmemman/findfile.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/filedlg.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/picbrowse.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"

namespace {

constexpr int32_t kPathUnits = 261;
constexpr int32_t kMergeUnits = 128;
// A dialog refused again and again (a script answering with the same bad
// name) ends as cancelled.
constexpr int32_t kMaxTries = 16;
// The preview is drawn from a picture no larger than this on its longest
// side.
constexpr int32_t kPreviewPixels = 512;
// Settings of the last dialog: the file type of a new picture (-1 the
// dialog's own) and Always Preview.
constexpr char16_t kTypeSetting[] = u"PicType";
constexpr char16_t kPreviewSetting[] = u"PicPreview";
// The dialog's answer when the user asked for the picture browser.
constexpr int32_t kBrowse = -1;
// The OK button's text of the file dialog.
constexpr uint32_t kOpenButton = 2499;
// The picture file dialog's identity to the window library.
constexpr uint8_t kClientId[16] = {0x6B, 0x76, 0x6C, 0x2D, 0x70, 0x69, 0x63, 0x74,
                                   0x75, 0x72, 0x65, 0x2D, 0x66, 0x69, 0x6C, 0x65};

DLGPICFILEFACE g_face{};

size_t Units(const char16_t* s, size_t max) {
  size_t n = 0;
  while (s && n < max && s[n]) ++n;
  return n;
}

void CopyText(char16_t* to, size_t units, std::u16string_view from) {
  if (!to || units == 0) return;
  const size_t n = std::min(from.size(), units - 1);
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
  to[n] = 0;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = a[i] < 128 ? static_cast<char16_t>(std::tolower(a[i])) : a[i];
    const char16_t y = b[i] < 128 ? static_cast<char16_t>(std::tolower(b[i])) : b[i];
    if (x != y) return false;
  }
  return true;
}

// The working state of one call (the dialog procedure's data).
struct PICDLGSTR {
  int32_t mergeMode;
  char16_t mergeText[kMergeUnits];
  char16_t mergeCaption[kMergeUnits];  // the switch's caption, a pattern for the field
  std::u16string initial;              // the path handed in
  int32_t format;                      // of the chosen file, -1 until one was loaded
  int32_t newPicture;
  GXPICSTR preview;                    // the picture the preview box shows
  GXPICPREVIEW* image;
  bool blank;                          // nothing to paint
  int32_t alwaysPreview;
  int32_t embed;
  std::vector<char16_t> name;          // the file name (the dialog's box edits a copy)
  int32_t type;                        // the file type shown, its position from 1 (0 the first)
  char16_t browse[kPathUnits];
  DOCUMENTSTR* document;
  VIEWSTR* view;
  HWND owner;
  int32_t* mergeOption;
  int32_t answer;                      // 1 the merge switch, -1 Browse, 0 the file
  GXOPENFILENAME* request;             // the file dialog while it runs
  GXGENDIALOGSTR* items;               // its items while it runs
};

PICDLGSTR* g_state = nullptr;

void Blank(PICDLGSTR& s) {
  if (s.blank) return;
  s.preview.fileName[0] = 0;
  gxPicFree(s.image);
  s.image = nullptr;
  s.blank = true;
  g_face.previewName[0] = 0;
  g_face.previewRect = RECT{};
}

// Shows the named file in the preview box: false when it cannot be shown.
bool dlgPreviewPicture(PICDLGSTR& s, const char16_t* name) {
  if (dlgCheckPicturePath(name) != 0) return false;
  if (!s.blank && SameName(s.preview.fileName, name)) return true;
  GXPICSTR pic{};
  gxSetPictureName(&pic, name, 0, 0, 0);
  mnSetWaitCursor(0);
  const int32_t loaded = gxLoadPicture(nullptr, &pic);
  GXPICPREVIEW* image = loaded == 0 ? gxPicLoad(&pic, kPreviewPixels) : nullptr;
  mnSetWaitCursor(-1);
  if (!image) {
    Blank(s);
    objShowPictureLoadError(s.owner, name);
    return false;
  }
  gxPicFree(s.image);
  s.preview = pic;
  s.image = image;
  s.blank = false;
  CopyText(g_face.previewName, kPathUnits, pic.fileName);
  return true;
}

void dlgPaintPicturePreview(PICDLGSTR& s, HDC dc, const RECT& box) {
  gxFillRect(dc, &box, gxGetStockBrush(9));
  g_face.previewRect = RECT{};
  if (s.blank || !s.image) return;
  const RECT r = dlgFitPicturePreview(s.preview.naturalWidth, s.preview.naturalHeight, box);
  if (r.right <= r.left || r.bottom <= r.top || !gxPicPaint(dc, s.image, &s.preview, &r)) {
    Blank(s);
    return;
  }
  const RECT frame{r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
  gxFrame(dc, &frame, 1, 1, gxGetStockBrush(1));
  g_face.previewRect = r;
}

// The switch's caption with the chosen field (or nothing) for "%s".
void ShowMergeCaption(PICDLGSTR& s) {
  std::u16string caption(s.mergeCaption);
  const size_t at = caption.find(u"%s");
  if (at != std::u16string::npos) caption.replace(at, 2, s.mergeMode ? s.mergeText : u"");
  CopyText(g_face.mergeCaption, kMergeUnits, caption);
}

// The name in the running dialog's box.
const char16_t* BoxName(const PICDLGSTR& s) {
  const char16_t* name = s.request ? gxFileDialogName(s.request) : nullptr;
  return name ? name : u"";
}

// The dialog as it opens: the switch becomes the "Use Merge Field" button,
// the check box takes the state's flag, the current file is previewed when
// Always Preview is on.
void dlgPictureDialogControls(PICDLGSTR& s) {
  GXGENDIALOGSTR* it = s.items;
  if (!s.mergeCaption[0] && it[PFI_MERGE].text) CopyText(s.mergeCaption, kMergeUnits, it[PFI_MERGE].text);
  if (it[PFI_MERGE].text && it[PFI_MERGE].textSize > 0) {
    char16_t caption[kMergeUnits] = {};
    gxLoadString(gxGetAppRes(), DLG_STR_USE_MERGE_FIELD, caption, kMergeUnits);
    CopyText(it[PFI_MERGE].text, static_cast<size_t>(it[PFI_MERGE].textSize), caption);
  }
  it[PFI_EMBED].value = s.embed;
  it[PFI_ALWAYS_PREVIEW].value = s.alwaysPreview;
  ShowMergeCaption(s);
  if (!s.alwaysPreview || s.mergeMode || !dlgPreviewPicture(s, BoxName(s))) Blank(s);
}

// A name confirmed in the file dialog: nonzero refuses it (the dialog stays
// open). The name handed in is taken as it is; a wildcard or a folder is
// refused without a message, a file that does not load as a picture with
// the load notice.
LRESULT ConfirmFile(PICDLGSTR& s, const char16_t* name) {
  if (!name || SameName(name, s.initial)) return 0;
  if (dlgCheckPicturePath(name) < 0) return 1;
  GXPICSTR probe{};
  gxSetPictureName(&probe, name, 0, 0, 0);
  const bool loads = gxLoadPicture(nullptr, &probe) == 0;
  gxFreePicture(&probe);
  if (!loads) {
    objShowPictureLoadError(s.owner, name);
    return 1;
  }
  s.format = dlgPictureFormatOf(name);
  return 0;
}

LRESULT dlgPictureFileHook(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (!g_state) return 0;
  PICDLGSTR& s = *g_state;
  if (message == WM_INITDIALOG) {
    s.request = reinterpret_cast<GXOPENFILENAME*>(lParam);
    s.items = s.request && s.request->itemCount >= PFI_COUNT ? s.request->items : nullptr;
    if (!s.items) {
      gxGenEndDialog(dialog, 0);  // a template without the controls the dialog needs
      return 1;
    }
    dlgPictureDialogControls(s);
    return 1;
  }
  if (!s.items) return 0;
  GXGENDIALOGSTR* it = s.items;
  switch (message) {
    case WM_DRAWITEM: {
      const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
      if (n && n->dc && static_cast<int32_t>(wParam) == PFI_PREVIEW_BOX) dlgPaintPicturePreview(s, n->dc, n->rect);
      return 1;
    }
    case GX_FDN_SELCHANGE:
      // Another file picked: previewed when Always Preview is on.
      if (s.alwaysPreview && !s.mergeMode && !dlgPreviewPicture(s, BoxName(s))) Blank(s);
      return 1;
    case GX_FDN_TYPECHANGE:
      s.type = static_cast<int32_t>(wParam);
      return 1;
    case GX_FDN_FILEOK: {
      const auto* r = reinterpret_cast<const GXOPENFILENAME*>(lParam);
      return r ? ConfirmFile(s, r->file) : 1;
    }
    case GXDLG_ITEMCHANGED: {
      const int32_t item = static_cast<int32_t>(wParam);
      if (item == PFI_EMBED) {
        s.embed = it[PFI_EMBED].value ? 1 : 0;
      } else if (item == PFI_ALWAYS_PREVIEW) {
        s.alwaysPreview = it[PFI_ALWAYS_PREVIEW].value ? 1 : 0;
        if (!s.alwaysPreview || !dlgPreviewPicture(s, BoxName(s))) Blank(s);
      }
      return 1;
    }
    case WM_COMMAND:
      break;
    default:
      return 0;
  }
  const int32_t command = static_cast<int32_t>(wParam & 0xFFFF);
  if (command == PFC_PREVIEW) {
    if (!dlgPreviewPicture(s, BoxName(s))) Blank(s);
  } else if (command == PFC_MERGE) {
    // The file dialog ends; the chooser follows. The name typed waits for
    // the way back.
    CopyText(s.name.data(), kPathUnits, BoxName(s));
    s.mergeMode = 1;
    s.answer = 1;
    gxGenEndDialog(dialog, 1);
  } else if (command == PFC_BROWSE) {
    CopyText(s.browse, kPathUnits, BoxName(s));
    CopyText(s.name.data(), kPathUnits, BoxName(s));
    s.answer = kBrowse;
    gxGenEndDialog(dialog, kBrowse);
  }
  return 1;
}

// The window library's file dialog once, with the picture dialog's
// extension (2117): 1 a file (or the switch or Browse, see s.answer), 0
// cancelled. A refused name keeps the dialog open.
int32_t RunFileDialog(PICDLGSTR& s, uint32_t title) {
  s.answer = 0;
  GXOPENFILENAME r{};
  r.owner = s.owner;
  r.module = gxGetAppRes();
  r.title = title;
  r.buttonText = kOpenButton;
  r.filter = DLG_PICTURE_TYPES;
  r.filterIndex = s.type;
  r.file = s.name.data();
  r.fileSize = kPathUnits;
  r.extension = DLG_PICTURE_FILE;
  r.hook = dlgPictureFileHook;
  r.hookData = reinterpret_cast<intptr_t>(&s);
  std::copy(std::begin(kClientId), std::end(kClientId), r.client);
  const int32_t result = gxGetFileNameDialog(&r);
  s.request = nullptr;
  s.items = nullptr;
  s.name[kPathUnits - 1] = 0;
  if (result == 1 && s.answer == 0) s.type = r.filterIndex;
  return result != 0 ? 1 : 0;
}

// Browse: the window library's picture browser on the folder of the name
// in the box (the name itself when it is a folder; the current folder when
// the box is empty). A chosen picture becomes the name, as a confirmed one
// would: it must load (else the load notice, and the call ends as
// cancelled) and its format goes back to the caller. 1 chosen, 0 not.
int32_t BrowseForPicture(PICDLGSTR& s, uint32_t title) {
  GXBROWSEPICSTR b{};
  b.owner = s.owner;
  b.module = gxGetAppRes();
  b.dialog = DLG_PICTURE_BROWSER;
  b.title = title;
  b.filter = DLG_PICTURE_TYPES;
  std::u16string folder = s.browse;
  if (!folder.empty() && !gxDirExists(folder.c_str())) {
    const size_t cut = folder.find_last_of(u"/\\");
    folder = cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut + 1);
  }
  if (folder.empty()) {
    char16_t here[kPathUnits] = {};
    if (gxGetCwd(here, kPathUnits)) folder = here;
  }
  CopyText(b.folder, kPathUnits, folder);
  if (!gxBrowseForPic(&b) || b.count < 1 || !b.files[0]) return 0;
  GXPICSTR probe{};
  gxSetPictureName(&probe, b.files, 0, 0, 0);
  const bool loads = dlgCheckPicturePath(b.files) == 0 && gxLoadPicture(nullptr, &probe) == 0;
  gxFreePicture(&probe);
  if (!loads) {
    objShowPictureLoadError(s.owner, b.files);
    return 0;
  }
  CopyText(s.name.data(), kPathUnits, b.files);
  s.format = dlgPictureFormatOf(b.files);
  return 1;
}

// The merge-field chooser: Back (when offered) returns to the file dialog.
struct MergeBack {
  bool pressed;
  bool offered;
};
LRESULT dlgMergeFieldProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* b = reinterpret_cast<MergeBack*>(lParam);
  if (message == WM_COMMAND && b && b->offered && static_cast<int32_t>(wParam & 0xFFFF) == PMC_BACK) b->pressed = true;
  return message == WM_COMMAND ? 1 : 0;
}

}  // namespace

int32_t dlgCheckPicturePath(const char16_t* path) {
  if (!path || !path[0]) return 1;
  const std::u16string name(path, Units(path, kPathUnits));
  if (name.find_first_of(u"?*") != std::u16string::npos) return -1;
  struct stat st {};
  if (stat(kvos::ToUtf8(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -1;
  GXFILE f = gxOpen(name.c_str(), "rb");
  if (!f) return 1;
  gxClose(f);
  return 0;
}

RECT dlgFitPicturePreview(int32_t width, int32_t height, const RECT& box) {
  const int32_t boxW = box.right - box.left, boxH = box.bottom - box.top;
  if (width <= 0 || height <= 0 || boxW <= 0 || boxH <= 0) return RECT{};
  int32_t w = std::min(width, boxW);
  int32_t h = gxSMulDiv(w, height, width);
  if (h > boxH) {
    h = std::min(height, boxH);
    w = gxSMulDiv(h, width, height);
  }
  const int32_t x = box.left + (boxW - w) / 2, y = box.top + (boxH - h) / 2;
  return RECT{x, y, x + w, y + h};
}

const DLGPICFILEFACE* dlgPictureFileFace() { return &g_face; }

int32_t dlgPictureMergeField(DOCUMENTSTR* d, VIEWSTR*, HWND owner, char16_t* text, int32_t count,
                             int32_t* mergeOption, int32_t* mergeMode) {
  // The field names: while a record is shown the document's value list
  // holds that record's values, the title list the names.
  char16_t** const list = d ? (d->fieldTitles ? d->fieldTitles : d->fieldNames) : nullptr;
  if (!d || !text || count <= 0 || !list || d->fieldCount <= 0) return 0;
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_PICTURE_MERGE_FIELD, &n);
  if (!items) return 0;
  if (n < PMI_COUNT) {
    gxFreeDialogData(items, n);
    return 0;
  }
  const int32_t names = d->fieldCount;
  items[PMI_NAMES].entries = list;
  items[PMI_NAMES].entryCount = names;
  // The field the text names is shown chosen.
  const std::u16string current(text, Units(text, static_cast<size_t>(count)));
  items[PMI_NAMES].value = 0;
  for (int32_t i = 0; i < names; ++i)
    if (list[i] && SameName(u"{" + std::u16string(list[i]) + u"}", current)) items[PMI_NAMES].value = i;
  if (mergeOption) {
    items[PMI_OPTION].value = *mergeOption ? 1 : 0;
  } else {
    items[PMI_OPTION].value = 0;
    items[PMI_OPTION].flags |= GXDLG_DISABLED;
  }
  if (!mergeMode) items[PMI_BACK].flags |= GXDLG_DISABLED;
  MergeBack back{false, mergeMode != nullptr};
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_PICTURE_MERGE_FIELD, owner, dlgMergeFieldProc, items, n,
                                    reinterpret_cast<intptr_t>(&back));
  int32_t chosen = 0;
  if (back.pressed) {
    // Back to the file dialog, whatever ended the chooser.
    *mergeMode = 0;
    chosen = 1;
  } else if (ok) {
    const int64_t i = items[PMI_NAMES].value;
    if (i >= 0 && i < names && list[i]) {
      CopyText(text, static_cast<size_t>(count), u"{" + std::u16string(list[i]) + u"}");
      if (mergeOption) *mergeOption = items[PMI_OPTION].value ? 1 : 0;
      chosen = 1;
    }
  }
  items[PMI_NAMES].entries = nullptr;  // the document's list, not the dialog's
  gxFreeDialogData(items, n);
  return chosen;
}

int32_t dlgOpenPictureDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, char16_t* path, int32_t* embed,
                             int32_t* format, int32_t newPicture, int32_t folderKey, int32_t titleId,
                             int32_t* mergeOption) {
  if (!path) return 0;
  if (format) *format = -1;
  if (g_state) return 0;  // modal: one at a time
  PICDLGSTR s{};
  s.format = -1;
  s.newPicture = newPicture;
  s.blank = false;
  s.document = document;
  s.view = view;
  s.owner = owner;
  s.mergeOption = mergeOption;
  s.name.assign(kPathUnits, 0);
  if (!newPicture) {
    const size_t n = Units(path, kPathUnits - 1);
    std::copy(path, path + n, s.name.begin());
  }
  s.initial = s.name.data();
  if (s.name[0] == u'{') {
    CopyText(s.mergeText, kMergeUnits, s.name.data());
    s.mergeMode = 1;
    std::fill(s.name.begin(), s.name.end(), u'\0');
    s.initial.clear();
  }
  s.embed = embed && *embed ? 1 : 0;
  s.preview.fileName[0] = 0;
  g_face = DLGPICFILEFACE{};
  const uint32_t title = titleId > 0 ? static_cast<uint32_t>(titleId)
                                     : newPicture ? DLG_STR_NEW_PICTURE : DLG_STR_PICTURE_FILE;
  gxLoadString(gxGetAppRes(), title, g_face.title, 64);
  // A path handed in is where the dialog starts: no folder is entered.
  const int32_t key = path[0] ? 0 : folderKey;
  appEnterUserFolderCallback(key);
  // The type of the last new picture (from 0; -1 the dialog's own first).
  if (newPicture) s.type = std::max(gxGetCfgInt(appSettingsKey, kTypeSetting, -1), -1) + 1;
  s.alwaysPreview = gxGetCfgInt(appSettingsKey, kPreviewSetting, 0) ? 1 : 0;

  g_state = &s;
  int32_t done = 0;
  // The window library draws the new-style file dialog only
  // (gxIsLegacyCommDialog): the merge switch ends the file dialog and the
  // field chooser follows, each leading back to the other.
  for (int32_t turns = 0; turns < kMaxTries; ++turns) {
    if (s.mergeMode) {
      const int32_t chosen =
          dlgPictureMergeField(document, view, owner, s.mergeText, kMergeUnits, mergeOption, &s.mergeMode);
      if (!chosen) break;
      if (s.mergeMode) {
        done = 1;
        break;
      }
      continue;  // back to the file dialog
    }
    if (!RunFileDialog(s, title)) break;
    if (s.answer == kBrowse) {
      done = BrowseForPicture(s, title);
      break;
    }
    if (!s.mergeMode) {
      done = 1;
      break;
    }
  }
  g_state = nullptr;
  gxPicFree(s.image);  // the face keeps what the preview showed last
  s.image = nullptr;
  if (done) {
    if (s.mergeMode) {
      CopyText(path, kPathUnits, s.mergeText);
      if (embed) *embed = 0;
    } else {
      CopyText(path, kPathUnits, s.name.data());
      if (embed) *embed = s.embed;
    }
    if (format) *format = s.format;
    if (newPicture) gxWriteCfgInt(appSettingsKey, kTypeSetting, std::max(s.type - 1, 0));
  }
  gxWriteCfgInt(appSettingsKey, kPreviewSetting, s.alwaysPreview);
  appLeaveUserFolderCallback(key, done && !s.mergeMode ? path : nullptr);
  return done;
}
