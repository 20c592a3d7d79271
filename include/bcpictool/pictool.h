// The picture editor library as the designer uses it: start and end of the
// library, the picture dialog, the picture-edit record and its effect
// arrays.
#pragma once

#include <cstdint>

#include "bcbcc/basicdialog.h"
#include "bcbcc/effects.h"
#include "bcbcc/picbrowse.h"
#include "gxmemman/gxbase.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"

#define BCPAPI __attribute__((visibility("default")))

// A picture edit as it travels between the designer and the editor. Every
// pointer, the effect array and its parameter records are blocks of one
// pool (the record itself too).
struct GXPICEDITPIC {
  int32_t flags;          // picture flags
  GXSTR picturePath;      // the file the editor loads; in a save, the file written
  GXSTR basePicturePath;  // the designer's base picture; the editor does not read it
  int32_t spare1;         // not copied
  int32_t spare2;         // copied
  uint32_t angle;         // hundredths of a degree, 0 to 35999
  int32_t cropLeft, cropTop, cropRight, cropBottom;  // 1/10000 of width and height
  int32_t spare3, spare4;  // not copied
  GXSTR originalPath;      // the original when picturePath is a processed copy; null for none
  int32_t quality;         // quality factor; in a save, the quality of the file
  int32_t effectCount;     // entries of effects; negative: none, the picture "User Modified"
  int32_t effectIndex;     // effects in force (the undo position); negative taken as 0
  GXPICEFFECT* effects;    // null when the count is 0
  int32_t width, height;   // pixels; 0: read from the file
  int32_t captionIsPrompt;  // the caption is a prompt, not entered text
  GXSTR caption;            // null for none; goes with its pool
};

// The most effects a record may carry; a longer list is refused as damaged.
#define GXPICEDIT_MAX_EFFECTS 4096

// Initialises the library (slide show and editor classes); 0 makes the
// designer's initialisation fail. gxPicToolCleanup at exit.
BCPAPI BOOL gxPicToolInit(HINSTANCE instance);
BCPAPI void gxPicToolCleanup();
// Registers the editor's window classes and theme controls; 1.
BCPAPI BOOL gxPictureEditorInit(HINSTANCE instance);
BCPAPI void gxPictureEditorCleanup();
// Turns the editor's change question back on in the settings.
BCPAPI void gxEnablePicWarnings();
// The library's own resources (strings and dialog templates).
BCPAPI HINSTANCE gxPicToolInstance();

// A copy of an edit record (with its effects) in the pool; null when it
// cannot be made or the record's effects are damaged.
BCPAPI GXPICEDITPIC* gxCopyPicEditPic(const GXPICEDITPIC* record, GXPOOL* pool);
// Frees an edit record, its effects and the strings it holds (not the
// caption, which goes with its pool).
BCPAPI void gxFreePicEditPic(GXPICEDITPIC* record);
// A copy of count effects with their parameter records; null on failure or
// for a kind outside 1 to 16.
BCPAPI GXPICEFFECT* gxCopyPicEffects(const GXPICEFFECT* effects, int32_t count, GXPOOL* pool);
BCPAPI void gxFreePicEffects(GXPICEFFECT* effects, int32_t count);
// Bytes of the parameter record of an effect kind (0 for the flips and for
// kinds outside 1 to 16).
BCPAPI uint32_t gxPicEffectParamSize(int32_t kind);

// The slide show. Its settings: the milliseconds between automatic steps,
// then the transitions (effect, grain, delay) of a step forward and of a
// step back.
struct GXSLIDESHOWSETTINGS {
  int32_t interval;
  int32_t forward[3];
  int32_t backward[3];
};
// What the show tells its owner (message 1143, wParam the user value,
// lParam this record): code 1 value 0 when it closes, code 2 with the new
// index when the picture changes by a step.
struct GXSLIDESHOWNOTIFY {
  HWND window;
  int32_t code;
  int32_t value;
};
// Registers the show's window class; 1 when it is there.
BCPAPI BOOL gxSlideShowInit(HINSTANCE instance);
BCPAPI void gxSlideShowCleanup();
// A show over the display of the owner, on the pictures' paths with their
// captions (the name), turns and crops; start: the first picture shown;
// play: the timer runs at once; settings null: 3.7 s and the standard
// transitions. Null when the window cannot be made.
BCPAPI HWND gxCreateSlideShow(HWND owner, int32_t userValue, const GXPICBROWSEPIC* pictures, int32_t count,
                              int32_t start, BOOL play, const GXSLIDESHOWSETTINGS* settings);

// The style sheet writer: a CSS sheet for hosted pages from a theme.
// Colours as bcSystem::RGBtoHTML takes them (red in the low byte).
struct BCTHEMEFONT {
  GXCHAR face[32];  // terminated unless all 32 are used
  int32_t weight;   // 2 bold, anything else normal
  int32_t size;     // CSS font size, without unit
};
struct BCTHEMEINFO {
  uint32_t background;        // BODY
  uint32_t hover;             // A:HOVER text
  uint32_t text;              // A, A:LINK, TD, TD.header text
  uint32_t windowBackground;  // BODY.window
  uint32_t windowText;        // text of the .window rules
  BCTHEMEFONT font;
};
// Writes the sheet (UTF-16 little-endian, no byte-order mark) into path,
// replacing a regular file there (never a read-only one, never through a
// link); 1 when all of it was written, else 0 with the reason on stderr.
BCPAPI BOOL gxWriteStyle(GXCSTR path, const BCTHEMEINFO* theme);

// The modal "Picture Touchup & Effects" dialog.
class BCPAPI bcPictureDialog : public bcBasicDialog {
 public:
  bcPictureDialog();
  ~bcPictureDialog() override;
  bcPictureDialog(const bcPictureDialog& other);
  bcPictureDialog& operator=(const bcPictureDialog& other);

  void SetQuality(int32_t quality) { quality_ = quality; }
  // The pool the result record comes from; without one no record is made.
  void SetPool(GXPOOL* pool) { pool_ = pool; }
  // Resumes an earlier edit with its history (the record is not copied),
  // or starts from a file (at most 260 characters; a longer path is
  // ignored).
  void SetSource(GXPICEDITPIC* record);
  void SetSource(GXCSTR path);
  // The file the edited picture is written to on OK (at most 260).
  void SetDestination(GXCSTR path);
  // 1 OK, 0 Cancel.
  int32_t DoModal(HWND owner);
  // The result record after an OK with a pool; else the source record or
  // null.
  GXPICEDITPIC* GetPicture() { return picture_; }

  void LoadSettings(HWND dialog);
  void SaveSettings(HWND dialog);

  int32_t OnCancel(HWND dialog) override;
  int32_t OnApply(HWND dialog) override;
  int32_t OnShowWindow(HWND dialog, WPARAM shown, LPARAM status) override;
  int32_t OnInitDialog(HWND dialog, HWND focus, LPARAM value) override;
  int32_t OnMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) override;
  int32_t OnClick(HWND dialog, HWND control, int32_t id) override;

 protected:
  void Settle() override;

 private:
  GXPOOL* pool_ = nullptr;
  GXPICEDITPIC* picture_ = nullptr;
  GXCHAR sourcePath_[GX_MAX_PATH] = {};
  GXCHAR destinationPath_[GX_MAX_PATH] = {};
  int32_t quality_ = 5;
};

// The "Save Changes" question of the editor.
class BCPAPI bcChangeConfirmation : public bcBasicDialog {
 public:
  int32_t OnInitDialog(HWND dialog, HWND focus, LPARAM value) override;
  int32_t OnClick(HWND dialog, HWND control, int32_t id) override;
  int32_t OnApply(HWND dialog) override;  // the default button: Yes
  // The close box and Escape: Cancel (2), never 0, which the editor would
  // take for No and drop the changes.
  int32_t OnCancel(HWND dialog) override;
  int32_t IsDoNotAskChecked() const { return doNotAsk_; }

 private:
  int32_t doNotAsk_ = 0;
};
