// The contract between the designer and a print-engine module: a module
// exports InitBitmapPrintEngineUnicode, which makes an engine object with
// one reference, and PrintEngineAvailableUnicode, which says whether the
// engine has a usable device. The designer prints each page as an image
// file the engine prints (copies in and out: the engine says how many it
// printed). The engine talks back through the designer's callback object,
// which the designer stores in the engine.
#pragma once

#include <cstdint>

struct KorvalineBitmapPrintEngine;
struct KorvalineBitmapPrintEngineCallback;
struct RECT;

// What the designer hands an engine operation that lists things and gets
// back unchanged in the callback's AddString and AddDevice: the function
// called for each device (its name twice, as text and value, and the user
// value), the user value, the text table (null in a counting pass), the
// longest text plus one (characters) and the count.
struct PRNCOLLECTORSTR {
  int32_t (*each)(const char16_t* text, const char16_t* value, intptr_t user);
  intptr_t user;
  char16_t* buffer;
  int32_t longest;
  int32_t count;
};

// The designer's callback object: twelve operations in this slot order.
struct KorvalineBitmapPrintEngineCallbackOps {
  int32_t (*AddString)(KorvalineBitmapPrintEngineCallback* self, int32_t id, const char16_t* text,
                       PRNCOLLECTORSTR* collector);
  int32_t (*AddDevice)(KorvalineBitmapPrintEngineCallback* self, int32_t index, const char16_t* name,
                       PRNCOLLECTORSTR* collector);
  // The format takes the copy counter and the copy total as its two
  // integers; job is what the designer passed to PrintImage.
  int32_t (*Status)(KorvalineBitmapPrintEngineCallback* self, const char16_t* format, int32_t position,
                    int32_t maximum, void* job);
  // 1 when the user asked to cancel; reset withdraws the request.
  int32_t (*CheckCancel)(KorvalineBitmapPrintEngineCallback* self, int32_t reset, void* job);
  int32_t (*Yield)(KorvalineBitmapPrintEngineCallback* self);
  // Before and after a dialog or message box of the engine waits for the
  // user; SetWindow names the window that waits.
  int32_t (*Stalled)(KorvalineBitmapPrintEngineCallback* self, const char16_t* status);
  int32_t (*Resume)(KorvalineBitmapPrintEngineCallback* self, const char16_t* status);
  int32_t (*SetWindow)(KorvalineBitmapPrintEngineCallback* self, uintptr_t window);
  int32_t (*SetDeviceName)(KorvalineBitmapPrintEngineCallback* self, const char16_t* name);
  int32_t (*GetPrivateString)(KorvalineBitmapPrintEngineCallback* self, const char16_t* addOn, const char16_t* key,
                              const char16_t* def, char16_t* buffer, int32_t length);
  int32_t (*WritePrivateString)(KorvalineBitmapPrintEngineCallback* self, const char16_t* addOn,
                                const char16_t* key, const char16_t* value);
  int32_t (*GetLink)(KorvalineBitmapPrintEngineCallback* self, const char16_t* parameter, char16_t* buffer,
                     int32_t length);
};

struct KorvalineBitmapPrintEngineCallback {
  const KorvalineBitmapPrintEngineCallbackOps* ops;
};

// What an engine reports for its page image: the rectangle in device
// pixels (right or bottom 0: the label's size at the resolution), the image
// type (22 BMP, 8 JPEG, 15 PNG), dots per inch and dots per metre.
struct IMAGEGEOMSTR {
  int32_t left, top, right, bottom;
  int32_t imageType;
  int32_t resolution;
  int32_t resolutionPerMetre;
};

// The engine's operations, in the table order every engine module and the
// designer share; window handles are passed as opaque values. Operations
// answer 1 for success and 0 for failure (an index -1 where said) and
// report problems to the user themselves.
struct KorvalineBitmapPrintEngineOps {
  int32_t (*AddRef)(KorvalineBitmapPrintEngine* self);   // the count before the increment
  int32_t (*Release)(KorvalineBitmapPrintEngine* self);  // the count after; the last release deletes the engine
  // Non-zero when the device can print now.
  int32_t (*CheckDevice)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device);
  // Prints the image at the design rectangle (1/1000 inch on the device
  // page); non-zero on success with *copies set to the number this call
  // printed (at least 1). job comes back in the callback's Status and
  // CheckCancel; copy counts from 1 up to total; nextDisc asks for the next
  // disc of a job; setupName is the stock's printer setup (may be empty).
  int32_t (*PrintImage)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                        const char16_t* imageFile, const RECT* page, void* job, int32_t copy, int32_t total,
                        int32_t nextDisc, const char16_t* setupName, int32_t* copies, const char16_t* documentName);
  // Writes a preview image of the label; 0 when the engine makes none.
  int32_t (*CreatePreview)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                           const char16_t* source, const char16_t* preview, void* job);
  // The device's own setup; non-zero when confirmed.
  int32_t (*SetupDialog)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t* quality,
                         const char16_t* setupName);
  // silent: asked for a preview (no prompts, missing media tolerated).
  int32_t (*GetImageGeometry)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                              IMAGEGEOMSTR* out, int32_t laterJob, int32_t preview);
  int32_t (*SupportsPreview)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device);
  int32_t (*GetDeviceDisplayName)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device,
                                  char16_t* buffer, int32_t capacity);
  // DeviceIndex with no setup name.
  int32_t (*DeviceIndexNoName)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t saved);
  // A usable device index: the saved one limited to the devices, or the
  // device whose setup name matches the saved one.
  int32_t (*DeviceIndex)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t saved,
                         const char16_t* setupName);
  // Texts by kind: 1 device group, 2 device label, 3 quality label, 4
  // options button, 5 copies label, 6 device type, 7 discs required, 8
  // engine name, 9 disc type; 0 for other kinds (the buffer untouched).
  int32_t (*GetString)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t kind, char16_t* buffer,
                       int32_t capacity);
  // 1 when a print session could be opened on the device.
  int32_t (*TestDevice)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device);
  // The device of that name (case ignored); 0 when none matches.
  int32_t (*FindDeviceByDisplayName)(KorvalineBitmapPrintEngine* self, uintptr_t window, const char16_t* name);
  // A shared 64 x 64 icon of the engine (an opaque handle the caller does
  // not destroy), or 0.
  uintptr_t (*GetIcon)(KorvalineBitmapPrintEngine* self);
  // AddString once per quality of the device, in index order, with the
  // collector.
  int32_t (*EnumQualities)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device,
                           PRNCOLLECTORSTR* collector);
  // AddDevice once per device, with the collector.
  int32_t (*EnumDevices)(KorvalineBitmapPrintEngine* self, uintptr_t window, PRNCOLLECTORSTR* collector);
  // Keeps a copy of the custom print parameter XML (the answer is not
  // looked at).
  int32_t (*SetParams)(KorvalineBitmapPrintEngine* self, uintptr_t window, const char16_t* xml);
  // Non-zero when the program may close now (ask: the engine may ask the
  // user).
  int32_t (*CanClose)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t ask);
  // 1 a drive engine (several devices at once possible), 3 a disc printer
  // behind a printer driver.
  int32_t (*GetEngineType)(KorvalineBitmapPrintEngine* self);
  int32_t (*GetFaceCount)(KorvalineBitmapPrintEngine* self);  // 1
  // "CD FACE" and 1 for face 0; an empty text and 0 otherwise.
  int32_t (*GetFaceName)(KorvalineBitmapPrintEngine* self, int32_t face, char16_t* buffer);
  int32_t (*GetCategory)(KorvalineBitmapPrintEngine* self, char16_t* buffer);
  // The menu text (buffer of 128 characters) and a new 64 x 64 icon the
  // caller destroys.
  int32_t (*GetMenuEntry)(KorvalineBitmapPrintEngine* self, uintptr_t* icon, char16_t* buffer);
  // Non-zero when a usable device (with that setup name, when given) exists.
  int32_t (*IsAvailable)(KorvalineBitmapPrintEngine* self, const char16_t* setupName);
  // The setup name of a device; 0 past the last device.
  int32_t (*GetDeviceSetupName)(KorvalineBitmapPrintEngine* self, int32_t index, char16_t* buffer,
                                int32_t capacity);
  // The device of a setup name, or -1.
  int32_t (*FindDeviceBySetupName)(KorvalineBitmapPrintEngine* self, const char16_t* name);
};

struct KorvalineBitmapPrintEngine {
  const KorvalineBitmapPrintEngineOps* ops;
  KorvalineBitmapPrintEngineCallback* callback;  // the designer's, null until it stores one
};

// The module's export: (library folder with a trailing separator, user data
// folder) -> a new engine with one reference, or null.
extern "C" typedef KorvalineBitmapPrintEngine* (*InitBitmapPrintEngineUnicodeProc)(const char16_t* libraryFolder,
                                                                                   const char16_t* userFolder);
// The module's availability export: (menu text buffer of 128 characters or
// null, library folder, user data folder) -> non-zero when the engine has a
// usable device; the buffer gets the add-on's menu text.
extern "C" typedef int32_t (*PrintEngineAvailableUnicodeProc)(char16_t* menuText, const char16_t* libraryFolder,
                                                              const char16_t* userFolder);
// The same without the menu text (optional export).
extern "C" typedef int32_t (*PrintEngineFilterUnicodeProc)(const char16_t* libraryFolder, const char16_t* userFolder);

// What the engines compute their resolutions with: dots per metre from dots
// per inch and back, 64-bit intermediates, truncated or rounded.
inline int32_t kvEngineDpiToDpm(int32_t dpi, bool round) {
  const int64_t p = int64_t{dpi} * 10000;
  return static_cast<int32_t>(round ? (p + 127) / 254 : p / 254);
}
inline int32_t kvEngineDpmToDpi(int32_t dpm, bool round) {
  const int64_t p = int64_t{dpm} * 254;
  return static_cast<int32_t>(round ? (p + 5000) / 10000 : p / 10000);
}
