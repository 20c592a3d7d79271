// The picture browser: the pictures of a folder shown as a list of their
// file names (the headless model draws no thumbnails), one of which the
// user picks.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

enum : int32_t { GX_BROWSE_PATH = 261, GX_BROWSE_FILES = 1024 };

// What the browser is asked to show and what it hands back. The filter
// list is a string list of the module whose entries read "Name (*.a;*.b)":
// the patterns in the brackets of the first entry choose the files shown
// (every file when it has none). The dialog's number addresses it in
// scripts ("dialog N: pick 0 k; ok" picks the k-th picture, in name
// order); its one item is the list of the pictures' names.
struct GXBROWSEPICSTR {
  HWND owner;
  HINSTANCE module;
  uint32_t dialog;
  uint32_t title;   // string id of the title; 0 none
  uint32_t filter;  // string list id
  // In: the folder shown. Out, on a true answer: the folder of the chosen
  // files.
  char16_t folder[GX_BROWSE_PATH];
  // Out, on a true answer: the chosen files' paths, each ended by 0, the
  // list ended by an empty one.
  char16_t files[GX_BROWSE_FILES];
  int32_t count;  // out: the number of files chosen
};

// Runs the browser: 1 when a picture was chosen (files, folder and count
// filled), 0 when it was cancelled, nothing was chosen, the folder holds
// no picture or the record is missing (files then empty, count 0).
GXAPI int32_t gxBrowseForPic(GXBROWSEPICSTR* browse);
