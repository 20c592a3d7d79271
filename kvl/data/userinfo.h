// The user information (company, name, address, telephone numbers...) kept
// in the settings store, its User Information dialog and the sender address
// that the dialog composes for envelopes.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

enum : int32_t {
  MRG_USERINFO_DIALOG = 2068,
  MRG_USERINFO_COMMAND = 419,  // sent to the frame: documents read their user-information fields again
  MRG_USERINFO_ITEMS = 14,     // the dialog's text items, in item order
  MRG_SENDER_LIMIT = 434,      // characters of the sender address
};

// 1 when the text holds a character other than blank and tab (0 for null).
int32_t mrgHasVisibleText(GXCSTR text);
// Fills the first fourteen items (their texts allocated here, freed with
// gxFreeDialogData) from section "UserInfo": each item's key, its name as
// the default, within the item's capacity; marks them changed. 1, or 0
// when the item lists cannot be loaded or memory runs out.
int32_t mrgUserInfoToDialog(GXGENDIALOGSTR* items, int32_t count);
// Writes the fourteen items' texts under their keys in the section.
void mrgWriteUserInfo(const GXGENDIALOGSTR* items, GXCSTR section);
// Saves the items, tells the frame (command 419), and composes the sender
// address ("ENVELOPE"/"FROM") when there is none yet and it stays under
// 434 characters. 1.
int32_t mrgUserInfoFromDialog(const GXGENDIALOGSTR* items, int32_t count);
// The User Information dialog: 1 when confirmed (and saved). An item edited
// makes the frame's documents read their fields again, confirmed or not.
int32_t mrgUserInfoDialog(HWND owner);
