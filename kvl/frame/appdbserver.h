// The music-database server list the Program Options dialog offers: the
// reply of the maker's list service read into name and server pairs.
#pragma once

#include <cstdint>

// One server of the list: its name and its server text, both pointing into
// the reply (neither is zero-terminated; each has its length).
struct APPDBSERVER {
  const char* name;
  int32_t nameLength;
  const char* server;
  int32_t serverLength;
};

// The pairs of a reply (8-bit text, `length` bytes): it must begin with
// "BCDBSERVERS" (the rest of that line is ignored); every following line
// holds a name, a comma and a server. A line without a comma or with an
// empty name or server is passed over; runs of CR and LF between lines
// are skipped; lines after the `maximum`-th pair are ignored. Returns the
// number of pairs filled.
int32_t appParseServerList(const char* reply, int32_t length, APPDBSERVER* pairs, int32_t maximum);
