// The adaptive-design marks of an object (OBJECTSTR::designFlags).
//
// The generated mark is bit 0 of the stored second flags word: generation
// finds the objects it made (and replaces them) by it, in documents of any
// age. The bound mark, the object standing for its part in its design row,
// is a bit of its own above the 16 bits a document stores: it is never
// written, and reading an object gives it back to every object that names
// a part, which is what binding leaves behind (unbinding clears the part
// and the mark together).
#pragma once

#include <cstdint>

enum : uint32_t {
  OBJMARK_GENERATED = 0x1,      // made when its design was generated
  OBJMARK_PLAYLIST = 0x2,       // a playlist text frame of its design
  OBJMARK_BOUND = 0x10000,      // stands for its part (kept in memory only)
  OBJMARK_STORED = 0xFFFF,      // the bits a document stores
};
