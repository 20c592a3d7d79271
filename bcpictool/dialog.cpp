// The "Picture Touchup & Effects" dialog around one editor control, and the
// editor's "Save Changes" question.
#include <chrono>
#include <cstring>
#include <thread>

#include "editor.h"
#include "gxmemman/strings.h"

namespace {

constexpr int32_t kEditorId = 1002;

// One control covers the whole 521 by 321 template. Its id has to stay equal to the one Editor()
// looks up, or loading, saving and settings all find no window.
const BCDLGCONTROL kPictureControls[] = {
    {kEditorId, u"BCPictureEditorClass", u"Custom1", 0x50000000u | 0x01 | 0x04 | 0x08, 0, 0, 521, 321},
};
// The ids 6 and 7 double as the answers: the click handler ends the dialog with the id itself, and
// the editor commits on 6 and discards on 7.
const BCDLGCONTROL kQuestionControls[] = {
    {1001, u"BCSTATIC", u"Would you like to save your changes?", 0x50000000u, 7, 7, 198, 10},
    {1000, u"BCBUTTON", u"In the future, do not show this message.", 0x50000002u, 7, 22, 198, 10},
    {6, u"BCBUTTON", u"&Yes", 0x50000001u, 101, 38, 50, 14},
    {7, u"BCBUTTON", u"&No", 0x50000000u, 155, 38, 50, 14},
};
const BCDLGTEMPLATE kTemplates[] = {
    {192, u"Picture Touchup & Effects", 521, 321, kPictureControls, 1},
    {155, u"Save Changes", 212, 59, kQuestionControls, 4},
};

HWND Editor(HWND dialog) { return bcBasicDialog::FindControl(dialog, kEditorId); }

}  // namespace

// The static initialiser runs once, so repeated calls do not register the templates again.
void pictool::RegisterDialogTemplates() {
  static const bool done = [] {
    bcRegisterDialogTemplates(gxPicToolInstance(), kTemplates, 2);
    return true;
  }();
  (void)done;
}

bcPictureDialog::bcPictureDialog() = default;
bcPictureDialog::~bcPictureDialog() = default;
// The pool and record pointers are copied as they are, so both dialogs then refer to the same
// record.
bcPictureDialog::bcPictureDialog(const bcPictureDialog& other)
    : bcBasicDialog(other), pool_(other.pool_), picture_(other.picture_), quality_(other.quality_) {
  std::memcpy(sourcePath_, other.sourcePath_, sizeof sourcePath_);
  std::memcpy(destinationPath_, other.destinationPath_, sizeof destinationPath_);
}
bcPictureDialog& bcPictureDialog::operator=(const bcPictureDialog& other) {
  bcBasicDialog::operator=(other);
  pool_ = other.pool_;
  picture_ = other.picture_;
  quality_ = other.quality_;
  std::memcpy(sourcePath_, other.sourcePath_, sizeof sourcePath_);
  std::memcpy(destinationPath_, other.destinationPath_, sizeof destinationPath_);
  return *this;
}

// Only the pointer is kept, so the record must live until the dialog has opened. Emptying the path
// makes the last source set the one that counts.
void bcPictureDialog::SetSource(GXPICEDITPIC* record) {
  picture_ = record;
  sourcePath_[0] = 0;
}

// A null or overlong path changes nothing, and the earlier source stays in force.
void bcPictureDialog::SetSource(GXCSTR path) {
  if (!path || std::char_traits<char16_t>::length(path) > 260) return;
  gxCopyString(sourcePath_, path, GX_MAX_PATH);
  picture_ = nullptr;
}

void bcPictureDialog::SetDestination(GXCSTR path) {
  if (!path || std::char_traits<char16_t>::length(path) > 260) return;
  gxCopyString(destinationPath_, path, GX_MAX_PATH);
}

// Only OnApply ends the dialog with 1; every other outcome is reported as 0.
int32_t bcPictureDialog::DoModal(HWND owner) {
  gxPictureEditorInit(gxPicToolInstance());
  const int32_t result = bcBasicDialog::DoModal(gxPicToolInstance(), owner, 192);
  gxPictureEditorCleanup();
  return result == 1 ? 1 : 0;
}

void bcPictureDialog::LoadSettings(HWND dialog) {
  HWND editor = Editor(dialog);
  if (!editor) return;
  pictool::EditorOptions options{0xFE00000Fu, 0, gxGetCfgInt(pictool::String(107), pictool::String(113), 2)};
  SendMessage(editor, pictool::kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&options));
  SendMessage(editor, pictool::kMsgBackground, 0, static_cast<LPARAM>(0xFE00000Fu));
}

void bcPictureDialog::SaveSettings(HWND dialog) {
  HWND editor = Editor(dialog);
  if (!editor) return;
  // Written back only when the editor answers, since the zeroed options would otherwise replace
  // the stored size with 0.
  pictool::EditorOptions options{};
  if (SendMessage(editor, pictool::kMsgGetOptions, 0, reinterpret_cast<LPARAM>(&options)))
    gxWriteCfgInt(pictool::String(107), pictool::String(113), options.redEyeSize);
}

int32_t bcPictureDialog::OnInitDialog(HWND dialog, HWND focus, LPARAM value) {
  bcBasicDialog::OnInitDialog(dialog, focus, value);
  CenterDialog(dialog);
  LoadSettings(dialog);
  HWND editor = Editor(dialog);
  if (!editor) return 1;
  if (picture_) {
    SendMessage(editor, pictool::kMsgLoad, 0, reinterpret_cast<LPARAM>(picture_));
  } else if (sourcePath_[0]) {
    // A record on the stack is enough because SendMessage returns only after the editor has
    // handled it; the load itself may still be running then.
    GXPICEDITPIC source{};
    source.picturePath = sourcePath_;
    SendMessage(editor, pictool::kMsgLoad, 0, reinterpret_cast<LPARAM>(&source));
  }
  SendMessage(editor, pictool::kMsgCommand, 0, 10);
  return 1;
}

int32_t bcPictureDialog::OnShowWindow(HWND, WPARAM, LPARAM) {
  if (HWND editor = Editor(window_)) SetFocus(editor);
  return 1;
}

int32_t bcPictureDialog::OnApply(HWND) {
  HWND editor = Editor(window_);
  if (!editor) return 1;
  // The editor settles a pending crop or preview first. An answer of -1 means the user cancelled
  // that question or an edit is still being applied, so the dialog stays open.
  if (SendMessage(editor, pictool::kMsgQueryClose, 0, 0) == -1) return 1;
  GXPICEDITPIC save{};
  save.picturePath = destinationPath_;
  save.quality = quality_;
  SendMessage(editor, pictool::kMsgSave, 0, reinterpret_cast<LPARAM>(&save));
  if (pool_) {
    auto* result = static_cast<GXPICEDITPIC*>(vpAlloc(pool_, sizeof(GXPICEDITPIC)));
    // Without the record the dialog still closes with OK; nothing is filled.
    if (result) {
      std::memset(result, 0, sizeof *result);
      // From here the record belongs to the pool and replaces the one given to SetSource.
      picture_ = result;
      SendMessage(editor, pictool::kMsgFillResult, reinterpret_cast<WPARAM>(pool_), reinterpret_cast<LPARAM>(result));
    } else {
      picture_ = nullptr;
    }
  }
  // Read before EndDialog, while the editor control still exists to be asked.
  SaveSettings(window_);
  EndDialog(window_, 1);
  return 1;
}

// The red eye size is kept even on cancel, but pending edits are dropped without a question.
int32_t bcPictureDialog::OnCancel(HWND) {
  SaveSettings(window_);
  EndDialog(window_, 0);
  return 1;
}

int32_t bcPictureDialog::OnClick(HWND dialog, HWND, int32_t id) {
  if (id == 134) return OnApply(dialog);
  if (id == 135) return OnCancel(dialog);
  return 0;
}

int32_t bcPictureDialog::OnMessage(HWND, uint32_t, WPARAM, LPARAM) { return 0; }

void bcPictureDialog::Settle() {
  // A load runs on its own thread; its end arrives as a posted message.
  HWND editor = Editor(window_);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The loading state ends only when the posted message is handled on this thread, so the loop
  // must dispatch; merely sleeping would use up the full 60 seconds. A load queued behind a
  // cancelled one is waited for too. After the limit the picture may still be loading.
  while (editor && SendMessage(editor, pictool::kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
    if (!gxDispatch(HWND(), 3, 0, window_)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

int32_t bcChangeConfirmation::OnInitDialog(HWND dialog, HWND focus, LPARAM value) {
  bcBasicDialog::OnInitDialog(dialog, focus, value);
  CenterDialog(dialog);
  return 1;
}

int32_t bcChangeConfirmation::OnApply(HWND) {
  EndDialog(window_, 6);
  return 1;
}

// IDCANCEL is 2, which the editor takes as a wish to go on editing.
int32_t bcChangeConfirmation::OnCancel(HWND dialog) {
  EndDialog(dialog, IDCANCEL);
  return 1;
}

int32_t bcChangeConfirmation::OnClick(HWND, HWND, int32_t id) {
  if (id == 2 || id == 6 || id == 7) {
    EndDialog(window_, id);
    return 1;
  }
  if (id == 1000) {
    // The box leaves the question open and only flips the flag, which is read after the dialog
    // ends. With Yes it makes later changes commit unasked, with No it discards them unasked, and
    // with cancel it has no effect.
    doNotAsk_ = !doNotAsk_;
    return 1;
  }
  return 0;
}
