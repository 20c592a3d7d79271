// Document bundles: one file holding several complete design documents
// (bundle.cpp). The head (little-endian): u16 version (at most 2), 12 bytes
// not read, u16 number of documents n (not 0), then n directory entries of
// u32 offset from the start of the file and u32 length; each document is
// a complete sectioned file.
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"
#include "gxwin/gxwin.h"

enum : int32_t { WIN_BUNDLE_KIND = 35, WIN_BUNDLE_HEAD = 16, WIN_BUNDLE_ENTRY = 8, WIN_BUNDLE_VERSION = 2 };

// 35 for a valid bundle, else -1; the position is set back to 0 either way.
int32_t winProbeBundleStream(GXFILE stream);
// The number of documents, or -1 when the stream holds no valid bundle.
int32_t winBundleCount(GXFILE stream);
// Copies document `index` into the file named in path (capacity 261), or,
// when path is empty, into a new temporary file whose name is written
// back. 1, or 0 (a temporary file made for it is removed again).
int32_t winExtractBundleItem(GXFILE stream, int32_t index, char16_t* path);
// Writes a bundle of the n files into target (never over one of them);
// 1, or 0 with the cause on standard error.
int32_t winWriteBundle(const char16_t* target, const char16_t* const* files, int32_t n);
