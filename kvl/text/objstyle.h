// Design canvas services the paragraph styles use.
#pragma once

#include <cstdint>

#include "doc/document.h"

// Changes every paragraph format whose style is `style` to follow the
// style's new paragraph format.
void objReapplyParaStyle(DOCUMENTSTR* document, int32_t style, const PARAFMTSTR* format);
