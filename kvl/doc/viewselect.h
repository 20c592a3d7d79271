// The canvas's object selection, for the text engine's find: a text
// effect or circular text whose text holds a hit is selected as the
// object (canvas/objselect.cpp, which declares it in canvas/objselect.h).
#pragma once

#include <cstdint>

struct OBJECTSTR;
struct VIEWSTR;

// Selects an object in the view (alone, or added with add 1; null: none).
int32_t viewSelectObject(VIEWSTR* view, OBJECTSTR* object, int32_t add);
