// The measuring context on which all text is measured, and the list of
// installed fonts built with it.
#pragma once

#include <cstdint>

#include "doc/services.h"
#include "gxwin/gdi.h"

struct DOCFONTSTR;

// prnMeasuringContext and prnInstalledFonts are declared with the model's
// services (doc/services.h): the text engine measures with them.
// Drops the context and the list (the text engine's font cache is freed
// first); the next use builds them again, for instance after the installed
// fonts changed.
void prnResetMeasuringContext();
// The system's fonts changed: the font list is enumerated again and every
// document's cached fonts are freed.
void prnFontsChanged();
// Font enumeration callback of the font list: TrueType and device faces
// only, one entry per face in order of name without regard to case; a
// face seen again keeps its entry (its value byte becomes 1 when the kind
// byte differs, 0x40 joins its flags for a scalable face). 0 when memory
// ran out, else 1.
int32_t prnAddFontFace(const GXFONTSPEC* font, const GXTEXTMETRIC* metric, int fontType, LPARAM user);
// Whether the measuring context is a printer's (1) or the substitute (0),
// and its vertical resolution.
int32_t prnHasPrinterContext();
int32_t prnMeasuringResolution();

// Whether the measuring context is the screen's shared context (no printer
// context and no memory context could be made): nothing can be printed
// that is measured on it.
int32_t prnInfoContextIsShared();
// The maker of the substitute's memory context (null: the window
// library's gxGetDIBDC). Tests stand for a library that cannot make one.
typedef HDC (*PRNMEMORYDCPROC)(int32_t width, int32_t height);
void prnSetMemoryContextMaker(PRNMEMORYDCPROC maker);

// How a sheet of width x height (1/1200 inch) lies in the current
// printer's paper path: the window library's answer (0, 1 or 2), asked once
// for the same printer (its name without regard to case), sheet and flag,
// then answered from a one-entry cache. With no current printer: the
// landscape flag (0 or 1).
int32_t prnSheetOrientation(int32_t landscape, int32_t width, int32_t height);
// The window library's paper-path question behind it (null: the library's
// own, gxGetPaperSizeOrientation); sizes in tenths of a millimetre. Tests
// count the questions through it. Replacing it empties the cache.
typedef int32_t (*PRNPAPERPATHPROC)(const char16_t* printer, int32_t width, int32_t height, BOOL landscape);
void prnSetPaperPathQuery(PRNPAPERPATHPROC query);
