// The designer's option word as the canvas reads it (appOptionWord,
// canvas/picturecreate.h): the program flags of the options dialog's third
// page, 0x1 keep a backup copy ("DocBackup"), 0x8 keep a drawing tool after
// use ("StickyTools"), 0x80 new pictures are saved with the document. The
// application frame fills the hook at start-up; without it the word is 0.
#pragma once

#include <cstdint>

inline int32_t (*appOptionWordHook)() = nullptr;
// The picture folder of the settings ("PictureDir" of "Templates", made a
// full path at start-up), which linked picture paths are stored relative
// to; filled by the application frame. Without it, or while it gives an
// empty folder, the setting's default: "Graphics" below the program folder.
inline const char16_t* (*appPictureFolderHook)() = nullptr;
