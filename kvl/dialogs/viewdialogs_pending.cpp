// Stand-in until the address block dialog is built (docs/placeholders.md):
// no dialog opens; 0, as cancelled.
#include "dialogs/viewdialogs.h"

int32_t dlgAddressBlock(VIEWSTR*, HWND) { return 0; }
