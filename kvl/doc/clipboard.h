// The internal clipboard record: what Cut and Copy took, for Paste.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct OBJECTSTR;

// Kinds of content (CLIPBOARDSTR::kind).
enum : int32_t {
  CLIP_EMPTY = 0,
  CLIP_SYSTEM_TEXT = 1,  // paragraphs made from another program's text, already
                         // in the pools of the document that pastes them
  CLIP_TEXT = 2,         // a chain of paragraphs (data: the first)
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
  // Where the bounds stood in the view's window when they were taken:
  // x = left - horizontal scroll, y = top + page top - vertical scroll.
  int32_t windowX, windowY;
  // Text: the one inline object of a chain that is a single paragraph
  // holding that object and nothing else but format changes; else null.
  OBJECTSTR* singleObject;
};
