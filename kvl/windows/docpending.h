// Services that documents and views call and whose owners have not landed
// yet. Each is defined weak in docpending.cpp with the least behaviour
// (nothing, or failure); the owner's definition replaces it at link time,
// and the owner's header replaces the declaration here.
#pragma once

#include <cstdint>

#include "windows/docwin.h"

// Text engine: layout queue.
void txtDequeueDocument(DOCUMENTSTR* document);

// Tool modes and frame user interface: removes the document's accelerators
// from the frame when they are installed there.
void winReleaseDocAccel(DOCUMENTSTR* document);
