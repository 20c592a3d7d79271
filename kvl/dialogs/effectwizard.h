// The text effect wizard (command 204, dlgTextEffectWizard in
// doc/fieldservices.h): its pages, their items and buttons.
#pragma once

#include <cstdint>

#include "gxwin/wizard.h"
#include "win32/wintypes.h"

struct VIEWSTR;
struct EFFECTWIZARDSTR;

// The pages: the shape page, the appearance page and the text page.
enum : uint32_t { EWZ_SHAPE_PAGE = 2161, EWZ_STYLE_PAGE = 2162, EWZ_TEXT_PAGE = 2164 };
enum : int32_t { EWZ_TEXT_UNITS = 512 };
// Items of the pages. The chooser (the shape gallery on the shape page,
// the appearance gallery on the appearance page) is item 5; the text
// page adds the mode check, the size, the preview, the text and the
// face's styles. The face and the alignment show on every page.
enum : int32_t {
  EWI_MODE = 0, EWI_FONT = 1, EWI_SIZE = 2, EWI_PREVIEW = 3, EWI_CHOOSER = 5, EWI_TEXT = 11, EWI_STYLE = 12,
  EWI_ALIGN = 14, EWI_COUNT = 15,
};
// Buttons: Back on every page (the wizard's), the shape page's two views, the
// appearance page's five offers (text fill, outline, shadow, border,
// background: each turns over whether the chooser offers a different
// one), the text page's field button.
enum : int32_t {
  EWC_BACK = 3, EWC_FIRST_VIEW = 26, EWC_SECOND_VIEW = 27, EWC_FIRST_OFFER = 12, EWC_FIELD = 42,
};

// A rectangle fitted into an area: one larger than the area shrinks,
// keeping its proportions; one reaching past the area's right or bottom
// edge (or starting before its left or top) moves back inside.
RECT dlgFitRectInto(RECT rect, const RECT& area);

// The wizard's steps (dlgTextEffectWizard runs them under gxWizard):
// preparing makes the heading font, the font list and the new effect (not
// yet on a page) at its start rectangle; 1 when the wizard may start, and
// a state that failed frees what it made.
int32_t dlgPrepareEffectWizard(VIEWSTR* view, EFFECTWIZARDSTR* state);
// Where Next (direction 1) and Back (0) lead from a page: the navigation
// record filled (the same page when it stays: the shape page's first view
// opens its second on Next, the second returns to the first on Back) and
// returned; direction -1 asks whether the page may be left (the text page
// hands its settings to the working copy first).
intptr_t dlgEffectWizardNavigate(HWND window, const GXWIZARDPAGE* page, GXWIZARDNAV* nav, int32_t direction);
// The working settings into the new effect, which joins the current page:
// 1 when it was placed.
int32_t dlgFinishEffectWizard(VIEWSTR* view, EFFECTWIZARDSTR* state);
// The page procedures (GXWIZ_PREPARE fills a page, GXWIZ_SHOW shows it).
LRESULT dlgEffectShapePageProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT dlgEffectStylePageProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
LRESULT dlgEffectTextPageProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
