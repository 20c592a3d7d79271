// Where text layout hands an inline object its place (canvas/objinline.cpp):
// called once the line record that refers to the object is placed.
#pragma once

#include <cstdint>

struct VIEWSTR;
struct TEXTSTORESTR;
struct OBJECTSTR;
struct PARAGRAPHSTR;

// Places the object of an inline element: in the line by its placement
// kind, or floating beside the text (kind 15) in the list of the line's
// layout entry; the object remembers the store, paragraph and line that
// hold it. Answers 1.
int32_t objPlaceInline(VIEWSTR* view, TEXTSTORESTR* store, OBJECTSTR* object, PARAGRAPHSTR* paragraph,
                       int32_t line);
