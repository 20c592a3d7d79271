// What the field code of playlists and mail merge needs of the text engine,
// the document windows and the format and insert dialogs to take a field
// element as a whole (select it, show the selection, open its dialog).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTPOSSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// Text engine (text/textpos.cpp, text/textenter.cpp): a position's piece
// and piece offset from its offset; both ends of the view's selection set
// in a store (flag: the selection mode follows whether they differ).
void txtPosLocateFromOffset(TEXTPOSSTR* position);
int32_t txtSetSelection(TEXTSTORESTR* store, VIEWSTR* view, const TEXTPOSSTR* caret, const TEXTPOSSTR* anchor,
                        int32_t flag);

// Document windows (windows/designview.cpp, installed by
// winInstallDocServices): the view's selection display drawn (1) or
// removed (0). Null without the windows: nothing is drawn.
inline void (*winShowSelectionHook)(VIEWSTR* view, int32_t show) = nullptr;
inline void winShowSelectionIfAny(VIEWSTR* view, int32_t show) {
  if (winShowSelectionHook) winShowSelectionHook(view, show);
}

// Format and insert dialogs (through dlgFieldHooks below; data/
// fieldhooks.cpp forwards): the modeless Insert Field dialog (mode 0 picks its page from the
// selection; 1 when it opened), the serial-number dialog of the global
// counter for a counter field (1 when the element names that counter and
// the dialog was shown, else 0), and the counters dialog on one counter
// (the index shown when confirmed, else -1).
int32_t dlgInsertField(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode);
// The Insert Field dialog's new-frame box free (1: the view edits text)
// or ticked and off (0).
void dlgEnableInsertField(int32_t enable);
int32_t dlgSerialNumberForField(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, const GXCHAR* element);
int32_t dlgSerialNumbers(HWND owner, VIEWSTR* view, int32_t counter);
// Before objects are cut or deleted (data/fieldhooks.cpp): asks once,
// through checkSerialNumberSel below, when the object (a group's members
// included) is a text frame holding a counter field; 0 when the user
// keeps it, 1 to go on. *asked (when given) is set once a question was
// answered yes, and then no further question is put. Without the dialogs
// nobody can be asked and the objects go.
int32_t mrgConfirmMergeFieldDelete(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t* asked = nullptr);
// The serial-number counter dialog of the design window's commands (kind
// 0 or 1); 0 when cancelled.
int32_t dlgSerialNumberDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, int32_t kind);
// The text effect wizard (dialogs/effectwizard.cpp): a new text effect in
// the view's current page; 1 when placed, 0 when finished but placing
// failed, -1 when cancelled or it could not start.
int32_t dlgTextEffectWizard(VIEWSTR* view);
// The modeless Insert Field and Insert Symbol dialogs hand their choice to
// the active view (the strip command 1142 with item 587 or 586 and the
// dialog's state): the field chosen is inserted (1 when something was),
// the symbol chosen is inserted at the caret. dlgInsertSymbol opens the
// Insert Symbol dialog (1 when it opened).
int32_t dlgApplyInsertField(VIEWSTR* view, LPARAM state);
int32_t dlgInsertSymbol(VIEWSTR* view, HWND window);
int32_t dlgInsertSymbolChar(VIEWSTR* view, LPARAM state);

// The dialogs' side of the calls above made from below them (the field
// code of playlists and mail merge, the text engine, the canvas), filled by
// dlgInstallDocServices; and the adaptive designs' new text frame the
// insert dialogs put a field into, filled where the whole designer links
// (kvl/services.cpp). Unfilled: no dialog opens (0, or -1 for the
// counters dialog), an edit over a counter field is refused, no frame is
// made.
struct DLGFIELDHOOKS {
  int32_t (*insertField)(DOCUMENTSTR* document, VIEWSTR* view, int32_t mode);
  int32_t (*serialNumberForField)(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, const GXCHAR* element);
  int32_t (*serialNumbers)(HWND owner, VIEWSTR* view, int32_t counter);
  int32_t (*checkSerialNumberEdit)(VIEWSTR* view);
  // Before a text frame is cut or deleted: asks when its text holds a
  // counter field (*found set then); 0 when the user keeps it.
  int32_t (*checkSerialNumberSel)(VIEWSTR* view, OBJECTSTR* object, int32_t* found);
  int32_t (*chooseFieldCode)(HWND owner, DOCUMENTSTR* document, int32_t pageMask, GXCHAR* code, int32_t size);
  int32_t (*insertPlaceholderText)(VIEWSTR* view, int32_t select);
  // The Insert Field dialog follows a changed merge source.
  void (*refreshInsertField)(DOCUMENTSTR* document, VIEWSTR* view, int32_t force);
  // The address block's frames of the current design side by role.
  int32_t (*findDesignTextFrames)(VIEWSTR* view, OBJECTSTR** first, OBJECTSTR** second, OBJECTSTR** third);
  // The address block's barcode of the current design side, made when
  // missing; null when it cannot be made.
  OBJECTSTR* (*addressBlockObject)(VIEWSTR* view);
  // The width and height of the adaptive-design field box an object is
  // bound to (the picture dialogs fit a new file into it); 0 (and both 0)
  // when none.
  int32_t (*objectFieldState)(DOCUMENTSTR* document, const OBJECTSTR* object, int32_t* width, int32_t* height);
};
inline DLGFIELDHOOKS dlgFieldHooks{};
