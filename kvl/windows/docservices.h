// The document windows' side of the seams in doc/services.h: the functions
// behind them (callers below use the names doc/services.h declares) and the
// installer that puts them into the table.
#pragma once

#include <cstdint>

#include "doc/services.h"

namespace win {
const DOCFONTSTR* FindFont(GXCSTR face);
PAGESTR* GetPageRecord(DOCUMENTSTR* document, int32_t page, int32_t mode);
// The page field of the status strip (21077): "Pg <page> of <pages of the
// main flow>", the strip repainted at once when update is set; page and
// value are kept as the last shown.
void SetPageStatus(DOCUMENTSTR* document, int32_t page, int32_t value, int32_t update);
void LastPageStatus(int32_t* page, int32_t* value);
// The page field given the document's page again (the one last announced
// for it, else page 1): the strip the frame shows now may not have had it.
void ShowPageStatusOf(DOCUMENTSTR* document);
void IdleProc();
void ScheduleIdleUpdate();
int32_t SetStatusText(const char16_t* text);
int32_t SetStatusTextId(uint32_t id);
const char16_t* StatusText();
// The kept status text sent to the current status strip again.
void ShowKeptStatusText();
int32_t DeviceToLogical(TEXTSTORESTR* store, VIEWSTR* view, int32_t page, int32_t* x, int32_t* y);
void RefreshMarginButtons();
// The stock of the reference installed as the view's layout (an edited
// stock): every block keeps its part, the designs move onto the new labels
// (windows/stockchange.cpp). 1, or 0 nothing changed.
int32_t InstallEditedStock(VIEWSTR* view, LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name,
                           int32_t layout);
// Whether the document window of the view shows its Safe Margins button.
int32_t HasMarginsButton(VIEWSTR* view);
// The blocks of a layout recomputed on the board of a view after its
// layout set changed (winRefreshBlocks).
void RefreshBlocks(VIEWSTR* view, int32_t layout);
int32_t PeekTemplateFile(const GXCHAR* path, GXCHAR* category, int32_t units, uint32_t* stockOffset,
                         int32_t* hasDesigns);
}  // namespace win

// Fills the document windows' entries of docServices.
void winInstallDocServices();
// Whether the strips' font boxes wait for a refill since the last
// winScheduleIdleUpdate, and the refill's mark that they are done.
int32_t winFontBoxesStale();
void winClearFontBoxesStale();
