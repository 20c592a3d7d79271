// The text controls' paint, shared by the plain "Static" and the library's
// themed "BCSTATIC".
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

namespace gxw {

// The procedure of the text control "Static": its text drawn in the
// window text colour.
LRESULT StaticControlProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Paints a text control: the button face under its text, drawn from the
// top in the colour given (the library's colour value), aligned as its
// style says (SS_CENTER, SS_RIGHT), its mnemonic underlined unless
// SS_NOPREFIX. With askParent the parent's answer to WM_CTLCOLORSTATIC
// (wParam the context, lParam the control; a brush, and the text colour
// set on the context) comes first. An empty text paints nothing.
void PaintStaticText(HWND window, uint32_t colour, bool askParent);

}  // namespace gxw
