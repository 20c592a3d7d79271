// The contract between the designer and a print-engine module: a module
// exports InitBitmapPrintEngineUnicode, which makes an engine object with
// one reference. The designer prints each page as an image file the
// engine prints (copies in and out: the engine says how many it printed).
#pragma once

#include <cstdint>

struct KorvalineBitmapPrintEngine;
struct RECT;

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
};

struct KorvalineBitmapPrintEngine {
  const KorvalineBitmapPrintEngineOps* ops;
  void* callback;  // the designer's callback object, null until it stores one
};

// The module's export: (library folder with a trailing separator, user data
// folder) -> a new engine with one reference, or null.
extern "C" typedef KorvalineBitmapPrintEngine* (*InitBitmapPrintEngineUnicodeProc)(const char16_t* libraryFolder,
                                                                                   const char16_t* userFolder);
