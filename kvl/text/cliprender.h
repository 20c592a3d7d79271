// Rendering the designer's clipboard content on demand: the formats it
// announced on the system clipboard are rendered when the system asks.
#pragma once

#include <cstdint>

// Renders an announced format (0: every announced format) of the
// designer's clipboard content onto the system clipboard; open is set when
// the caller has not opened the clipboard. 1 when something was rendered.
int32_t txtRenderClipboardFormat(uint32_t format, int32_t open);
struct DOCUMENTSTR;
struct VIEWSTR;
// A picture (bitmap, metafile or DIB) on the system clipboard written to a
// temporary file and put on the designer's clipboard as a new picture
// object. 1, or 0 when there is none or it could not be taken.
int32_t txtPastePictureFromClipboard(DOCUMENTSTR* document, VIEWSTR* view, int32_t flags);
