// Print-engine output: each page drawn into a bitmap at the engine's
// resolution, saved as an image file and queued; at the end of the job
// every queued page is handed to the engine, copy by copy.
#pragma once

#include <cstdint>

#include "printing/printjob.h"

// Loads the engine module `name` (a plain module name: letters, digits,
// "_" and "-") from the program folder and makes its engine (one
// reference). Null when the name is not plain, the module is missing or it
// makes no engine.
KorvalineBitmapPrintEngine* prnLoadEngine(const char* name);
// Releases the settings' engine and clears it and the add-on name.
void prnReleaseEngine(PRINTSETSTR* settings);
// Hands the custom parameter XML of the job stock to the engine.
void prnApplyCustomParams(PRINTJOBSTR* job);

int32_t prnStartEnginePage(PRINTJOBSTR* job);
int32_t prnEndEnginePage(PRINTJOBSTR* job);
// The end of every job: a PDF export's file written (0 when it cannot be:
// nothing is left under its name) and its writer freed; the queued engine
// pages handed to their engine copy by copy, their image files deleted. 1
// when everything was written and printed.
int32_t prnRunEngineItems(PRINTJOBSTR* job, HWND window);
// Drops the queued engine pages with their image files.
void prnDiscardEngineItems();
// Queues one engine page: the engine (a reference of its own), device,
// quality, image file, copies (at least 1), page rectangle (1/1000 inch),
// the reserved value and the three texts. 0 when it cannot be queued.
int32_t prnAddEngineItem(KorvalineBitmapPrintEngine* engine, int32_t device, int32_t quality, const char* imageFile,
                         int32_t copies, const RECT* page, int32_t reserved, const GXCHAR* deviceName,
                         const GXCHAR* documentName, const GXCHAR* parameters);

// The preview of an engine output: an engine that makes previews
// (SupportsPreview) gets the page drawn into a bitmap at its resolution,
// turns it into its own picture (CreatePreview; the page as drawn when it
// makes none) and the preview shows that picture at the label's place.
// Creating answers 0 for an engine that makes no previews (the plain
// rendering shows) and 1 for printers and PDF exports, which need none.
int32_t prnCreateEnginePreview(PRINTJOBSTR* job);
void prnFreeEnginePreview(PRINTJOBSTR* job);
// Made again for a new page (its picture drawn anew).
void prnRefreshEnginePreview(PRINTJOBSTR* job);
// The context to draw the preview page into: the engine's bitmap when the
// page is to be drawn anew, null when the picture made before stands, the
// screen's when the engine makes no preview.
HDC prnBeginEnginePreview(PRINTJOBSTR* job, HWND window, HDC screen, int32_t unused, HDC* out);
// Makes the engine's picture of what was drawn and paints it onto the
// screen at the label (rect when no label was measured; stock brush 1
// when no picture could be made).
HDC prnEndEnginePreview(PRINTJOBSTR* job, HWND window, HDC drawing, const RECT* rect, HDC screen);
// 1 when the preview page is drawn as the plain rendering (no picture of
// the engine's shows).
int32_t prnEnginePreviewIdle(PRINTJOBSTR* job);
int32_t prnEnginePreviewAvailable();
// The copy counter and copy total of a queued page being printed.
void prnEngineItemCopies(const void* item, int32_t* counter, int32_t* total);
// Pages queued now.
int32_t prnEngineQueueLength();
