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
  int32_t (*CheckCancel)(KorvalineBitmapPrintEngineCallback* self, int32_t reset);
  int32_t (*Yield)(KorvalineBitmapPrintEngineCallback* self);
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

// The engine's operations; window handles are passed as opaque values.
struct KorvalineBitmapPrintEngineOps {
  int32_t (*AddRef)(KorvalineBitmapPrintEngine* self);
  int32_t (*Release)(KorvalineBitmapPrintEngine* self);  // the last release deletes the engine
  int32_t (*GetImageGeometry)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                              IMAGEGEOMSTR* out, int32_t laterJob, int32_t preview);
  // Keeps a copy of the custom print parameter XML. 1.
  int32_t (*SetParams)(KorvalineBitmapPrintEngine* self, uintptr_t window, const char16_t* xml);
  // Prints the image; non-zero on success with *copies set to the number
  // printed (at least 1).
  int32_t (*PrintImage)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                        const char16_t* imageFile, const RECT* page, void* job, int32_t copy, int32_t total,
                        int32_t reserved, const char16_t* deviceName, int32_t* copies, const char16_t* documentName);
  // Non-zero when the program may close now.
  int32_t (*CanClose)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t ask);
  // Non-zero when the device can print now.
  int32_t (*CheckDevice)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device);
  // Writes a preview image of the label; 0 when the engine makes none.
  int32_t (*CreatePreview)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                           const char16_t* source, const char16_t* preview, int32_t reserved);
  // The device's own setup; non-zero when confirmed.
  int32_t (*SetupDialog)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t* quality,
                         char16_t* deviceName);
  int32_t (*SupportsPreview)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device);
  int32_t (*GetDeviceDisplayName)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device,
                                  char16_t* buffer, int32_t capacity);
  // A usable device index: the saved one limited to the devices, or the
  // device whose setup name matches the saved one.
  int32_t (*DeviceIndex)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t saved,
                         const char16_t* setupName);
  // Texts by kind: 1 device group, 2 device label, 3 quality label, 4
  // options button, 5 copies label, 6 device type, 7 discs required, 8
  // engine name, 9 disc type; 0 for other kinds.
  int32_t (*GetString)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t kind, char16_t* buffer,
                       int32_t capacity);
  // The device of that name (case ignored); 0 when none matches.
  int32_t (*FindDeviceByDisplayName)(KorvalineBitmapPrintEngine* self, uintptr_t window, const char16_t* name);
  // A 64 x 64 icon of the engine (an opaque handle), or 0.
  uintptr_t (*GetIcon)(KorvalineBitmapPrintEngine* self);
  // AddString once per quality of the device, with the collector.
  int32_t (*EnumQualities)(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device,
                           PRNCOLLECTORSTR* collector);
  // AddDevice once per device, with the collector.
  int32_t (*EnumDevices)(KorvalineBitmapPrintEngine* self, uintptr_t window, PRNCOLLECTORSTR* collector);
  // 1 a drive engine (several devices at once possible), 3 a disc printer
  // behind a printer driver.
  int32_t (*GetEngineType)(KorvalineBitmapPrintEngine* self);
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
