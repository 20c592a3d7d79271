// The designer's entry: the start-up record handed to the window library,
// the command-line tail, the program version and the record's slots.
#pragma once

#include <cstdint>
#include <string>

#include "gxmemman/version.h"
#include "gxwin/gxwin.h"

// The designer's module (resources by id); stored once at entry.
extern HINSTANCE appInstance;

// The process's command line in Windows form: each argument quoted with
// gxQuoteArgument and joined with one blank, the program path first.
std::u16string appCommandLineFromArgv(int argc, char** argv);
// The command line this process was started with (set by appRunProgram).
const char16_t* appProcessCommandLine();

// The part of a command line after the program path: quotes toggle a quoted
// state; outside quotes the first blank or tab ends the path and the tail
// starts after it (further blanks stay). Empty without such a blank or tab.
const char16_t* appStartupTail(const char16_t* commandLine);

// The entry as the runtime calls it; the command-line argument is ignored
// (the process command line is used). Returns the process exit code.
int32_t WinMain(HINSTANCE instance, HINSTANCE previous, const char16_t* commandLine, int32_t show);

// main()'s work: records the process command line and the program's own
// version record, then runs WinMain.
int32_t appRunProgram(int argc, char** argv, const GXMODULEVERSION* programVersion);

// Zeroes the record and fills it as the designer hands it over: empty
// title, frame class "BcdKvcdMdiFrame32", application key "BCPlumerix",
// the numbers 2, 8000, 8001, 8002 and the slots.
void appFillStartupRecord(GXAPPDATA* app);

// The version of the program file: the record compiled into the program
// (null: the file has none). appGetFileVersion returns 1, or 0 with all
// four outputs 0 when there is no record. appGetVersionText writes
// "%d.%d.%d.%d" and returns 1, or returns 0 without writing (no record, or
// a buffer too small for the whole text).
void appSetProgramVersion(const GXMODULEVERSION* version);
int32_t appGetFileVersion(int32_t* major, int32_t* minor, int32_t* build, int32_t* revision);
int32_t appGetVersionText(char16_t* buffer, int32_t size);

// Slots of the start-up record.
HWND appShowStartupBoard();
int32_t appOpenFileCallback(const char16_t* file);
int32_t appAskRememberedClose(HWND window);
int32_t appAlwaysAgree();
int32_t appInit(HINSTANCE instance, HINSTANCE previous, int32_t show, char16_t** items);
int32_t appQueryCloseAll(int32_t ask);
// The command-line items (and items handed over during the start) that the
// start opened.
int32_t appOpenedItemCount();
int32_t appQueryCloseSlot(int32_t ask);
void appNoEffect();
void appSaveState();
void appAfterStart();
void appOnLocaleChange();
void appLoadSettings();
// Hands the print options of appOptions to printing as its two print flag
// words (printing.h); appLoadSettings does it after reading them.
void appApplyPrintFlags();
void appExit();
void appCloseStartupBoard();
RECT* appThemeControlStrips(RECT* rect);
int32_t appIsPrintArgument(const char16_t* item);
int32_t appRegistryScriptVars(const char16_t* name, char16_t* out, int32_t size);
LRESULT appFrameCommand(HWND frame, uint32_t command, LPARAM lParam, uint32_t code);
LRESULT appFrameMessage(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam);
int32_t appCreateControlStrips(HINSTANCE instance);
int32_t appPaintFrameClient(HWND window, uint32_t message, void* dc, intptr_t ignored, HWND child);
int32_t appIsDocumentClass(intptr_t ignored, const char16_t* className);
int32_t appWebLinkCallback(char16_t* out, int32_t capacity, const char16_t* key);
