// Services of subsystems that are not built yet, with the least behaviour
// their callers here need. Each moves to its owner when that is built.
#include "appframe.h"
#include "bcbcc/gallery.h"
#include "bcpictool/pictool.h"

// ---------------------------------------------------------------------------
// The gallery library: nothing of it exists yet, so there is nothing to
// initialise and no gallery window can be opened; the start goes on.
BOOL gxGalleryWindowInit(HINSTANCE) { return 1; }
void gxGalleryWindowCleanup() {}

// ---------------------------------------------------------------------------
// The picture editor library: no editor classes exist to register, so its
// start has nothing to do; the dialog never runs (Cancel) and no edit
// record is ever made.
BOOL gxPicToolInit(HINSTANCE) { return 1; }
void gxPicToolCleanup() {}
GXPICEDITPIC* gxCopyPicEditPic(const GXPICEDITPIC*, GXPOOL*) { return nullptr; }
void gxFreePicEditPic(GXPICEDITPIC*) {}
bcPictureDialog::bcPictureDialog() = default;
bcPictureDialog::~bcPictureDialog() = default;
void bcPictureDialog::SetPool(GXPOOL* pool) { pool_ = pool; }
void bcPictureDialog::SetSource(const GXPICEDITPIC*) {}
void bcPictureDialog::SetSource(GXCSTR) {}
void bcPictureDialog::SetDestination(GXCSTR) {}
int32_t bcPictureDialog::DoModal(HWND) { return 0; }
GXPICEDITPIC* bcPictureDialog::GetPicture() { return picture_; }
