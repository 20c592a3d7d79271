// Announcements of the core classes library: the pages the designer shows
// at fixed moments (splash, about, announcements, offers).
//
// Declarations only: the core classes library defines them.
#pragma once

#include "gxmemman/gxbase.h"

// The request for a page, zeroed by the caller before it fills it.
struct BCANNOUNCEMENTQUERY {
  GXCHAR type[32];       // page type asked for; the library may rewrite it
  GXCHAR subtype[32];    // empty for none
  GXCHAR callerText[256];  // the caller's own text; not read by the library
  uint32_t productType;  // 0 matches every item
  uint32_t dayNumber;
  uint32_t advancedNumber;
  int32_t reserved;
  int32_t hasClose;      // out: 0 or 1
  uint32_t width;        // out: pixels
  uint32_t height;       // out: pixels
  int32_t showAgain;     // non-zero: a page shown before may be given again
};

extern "C" {
// Prepares the user's web-board folder for the announcement packages
// reachable through the link (a web address); update non-zero allows the
// daily update; version is the program's version text. Callers ignore the
// result.
GXAPI int32_t bcInitializeAnnouncements(GXCSTR link, BOOL update, GXCSTR version);
// Non-zero with the full path of an existing page file in path (size in
// characters) and the query's out fields set; 0 when no page is named.
GXAPI BOOL bcGetAnnouncement(BCANNOUNCEMENTQUERY* query, GXSTR path, int32_t size);
}
