// Message boxes by string id, warnings and questions that are not asked
// again once their box is ticked, and small shared helpers of the design
// windows.
#pragma once

#include <cstdint>

#include "gxwin/colortab.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;

// The product name's string id, always accepted as a box text or title.
enum : uint32_t { WIN_PRODUCT_NAME_ID = 900, WIN_ERROR_TITLE_ID = 2257 };

// A message box whose text (at most 256 characters) and title (at most 128)
// are string ids; releases the mouse capture first. 0 without a box when a
// text or title other than the product name has an empty string; else the
// box's answer. A null parent means the frame window.
int32_t winMessageBox(HWND parent, uint32_t textId, uint32_t titleId, uint32_t flags);

// The remembered-dialog settings of the main section: "WarnPref" (a set bit:
// that dialog is not shown any more; 1 when absent) and "WarnPrefAnswer"
// (the remembered answer of a question; 0 when absent).
uint16_t winWarnPrefs();
uint16_t winWarnPrefAnswers();
// Writes both (16-bit values).
void winSaveWarnPrefs(uint16_t prefs, uint16_t answers);

// Runs the generated dialog `id` with its "do not ask again" box; answers
// its result and sets *ticked from the box. Without the dialog's template
// nothing is shown: 0, not ticked.
int32_t winRememberedDialog(HWND parent, uint32_t dialogId, int32_t* ticked);
// Its procedure: on the dialog's start control 100 (the text) takes the
// dialog font (message 1133); OK (command 1) ends it with 1, anything else
// is left to the dialog (0).
LRESULT winRememberedDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The fonts of the program's own dialogs: the standard face of 10 points
// (12 for the online-connect dialog) at the frame window's vertical
// resolution (96 dots per inch without one). The caller deletes it.
HFONT winDialogFont();
HFONT winConnectDialogFont();
// The online-connect preference: 1 without asking when it is on; else the
// answer to dialog 1235 (1 accepted: the preference is turned on, written
// as "KorvalineConnect" and the start page told), 0 declined or when the
// dialog cannot be loaded. Its check: OK and Cancel end it; the
// initialisation gives its text (control 10) the dialog's font.
int32_t winOnlineConnectDialog(HWND parent);
LRESULT winOnlineConnectDialogCheck(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// Tests and hosts without dialogs stand another runner in (null: the
// real one).
typedef int32_t (*WINREMEMBEREDRUNNER)(HWND parent, uint32_t dialogId, int32_t* ticked);
void winSetRememberedRunner(WINREMEMBEREDRUNNER runner);

// A warning shown until its box is ticked: 1 without a dialog once `bit` is
// set in "WarnPref"; else the dialog's result, and a ticked box sets the bit
// in both settings.
int32_t winWarnOnce(HWND parent, uint32_t dialogId, uint16_t bit);
// A question answered once for all: with `bit` set in "WarnPref" the
// remembered answer (1 when set in "WarnPrefAnswer", else 0) without a
// dialog; else the dialog's result r, and a ticked box remembers r != 0.
int32_t winAskRemembered(HWND parent, uint32_t dialogId, uint16_t bit);

// Renames the item of a menu with `command` (searched through its
// pop-ups) to string `stringId` (at most 80 characters); nothing when the
// string is missing or empty. 1 when renamed.
struct GXMENUOBJ;
int32_t winSetMenuItemText(GXMENUOBJ* menu, uint32_t command, uint32_t stringId);

// Once per dialog (*done is set by the first call; later calls do
// nothing): the dialog's Cancel button (its child of id 2) reads "&Done"
// (string 2132), for dialogs whose changes can no longer be cancelled.
void winSetDoneButton(HWND dialog, int32_t* done);

// Swaps a and b when b < a.
void winOrderPair(int32_t* a, int32_t* b);
// value x b / c x c / b with unsigned 32-bit multiply-divides: the value as
// it survives a trip to the coarser unit and back. 0 for a zero b or c.
uint32_t winSnapScaled(uint32_t value, uint32_t b, uint32_t c);
// "name:rrggbb" of entry `index` of a colour table (at most 40 characters,
// one static buffer reused by every call); empty for a missing entry.
const char16_t* winFormatGlobalColor(int32_t index, const GXCOLORTAB* table, int32_t count);
// A copy of the text in the document's main pool; null for a null text,
// no document or no memory.
char16_t* winDocStrDup(DOCUMENTSTR* document, const char16_t* text);
