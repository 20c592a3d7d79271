// The internal clipboard record: what Cut and Copy took, for Paste.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;

// Kinds of content (CLIPBOARDSTR::kind).
enum : int32_t {
  CLIP_EMPTY = 0,
  CLIP_OBJECT = 3,   // one object (data: OBJECTSTR)
  CLIP_OBJECTS = 4,  // an array of count objects
  CLIP_GRID = 5,     // a table grid of cells (data: TABLEGRIDSTR)
};

struct CLIPBOARDSTR {
  int32_t kind;
  void* data;
  int32_t count;
  DOCUMENTSTR* source;  // the document the content was taken from
  // Objects: the rectangle around them (left, top, right, bottom) as they
  // stood when taken, and whether the source is the clipboard's own
  // scratch document.
  int32_t bounds[4];
  int32_t scratch;
};
