// The picture editor library as the designer uses it: start and end of the
// library, the picture dialog and the picture-edit record.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"

// A picture edit: the picture file and the base picture it started from
// (strings the designer may replace before handing the record back to the
// dialog), with the edit history the library keeps behind them.
struct GXPICEDITPIC {
  GXSTR picturePath;
  GXSTR basePicturePath;
  void* effects;  // the library's effect list; null for none
};

// Initialises the library (slide show and editor classes); 0 makes the
// designer's initialisation fail. gxPicToolCleanup at exit.
BOOL gxPicToolInit(HINSTANCE instance);
void gxPicToolCleanup();
// A copy of an edit record (with its effect list) in the pool; null when
// it cannot be made.
GXPICEDITPIC* gxCopyPicEditPic(const GXPICEDITPIC* record, GXPOOL* pool);
// Frees an edit record and the strings it holds.
void gxFreePicEditPic(GXPICEDITPIC* record);

// The modal picture dialog.
class bcPictureDialog {
 public:
  bcPictureDialog();
  ~bcPictureDialog();
  bcPictureDialog(const bcPictureDialog&) = delete;
  bcPictureDialog& operator=(const bcPictureDialog&) = delete;
  // The pool the records the dialog creates come from.
  void SetPool(GXPOOL* pool);
  // Resumes an earlier edit with its history, or starts from a file.
  void SetSource(const GXPICEDITPIC* record);
  void SetSource(GXCSTR path);
  // The file the edited picture is written to on OK.
  void SetDestination(GXCSTR path);
  // 1 OK, 0 Cancel.
  int32_t DoModal(HWND owner);
  // The dialog's edit record (null before an OK).
  GXPICEDITPIC* GetPicture();

 private:
  GXPOOL* pool_ = nullptr;
  GXPICEDITPIC* picture_ = nullptr;
};
