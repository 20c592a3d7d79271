// The music-database server list the Program Options dialog offers: the
// reply of the maker's list service read into name and server pairs.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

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

// The address of the server list: the web link of key "freedbserver"
// (1, or 0 when links are off or the address does not fit).
int32_t plFreedbServerLink(char16_t* buffer, int32_t size);

// Opens the progress dialog (the modeless dialog 30028 of the program's
// module) over the owner, which stays disabled meanwhile; fetches the
// server list from `address` (through the proxy host and port when a host
// is given) while the dialog answers its user, offers the servers in its
// list and copies the server text of the one chosen with its choose button
// into result (at most size - 1 characters and a terminator): 1, or 0 when
// nothing was chosen (the dialog's status line tells why).
int32_t appChooseDbServer(HWND owner, const char16_t* proxyHost, const char16_t* address, int32_t proxyPort,
                          char16_t* result, int32_t size);
