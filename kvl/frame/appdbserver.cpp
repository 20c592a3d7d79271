// The music-database server list: the reply of the list service read into
// name and server pairs, with no byte read past the reply.
#include "appdbserver.h"

#include <cstring>

int32_t appParseServerList(const char* reply, int32_t length, APPDBSERVER* pairs, int32_t maximum) {
  static const char kMarker[] = "BCDBSERVERS";
  const int32_t markerLength = static_cast<int32_t>(sizeof kMarker - 1);
  if (!reply || !pairs || maximum <= 0 || length < markerLength) return 0;
  if (std::memcmp(reply, kMarker, markerLength) != 0) return 0;
  auto lineEnd = [&](int32_t at) {
    while (at < length && reply[at] != '\r' && reply[at] != '\n') ++at;
    return at;
  };
  auto skipBreaks = [&](int32_t at) {
    while (at < length && (reply[at] == '\r' || reply[at] == '\n')) ++at;
    return at;
  };
  int32_t at = skipBreaks(lineEnd(0));
  int32_t n = 0;
  while (at < length && n < maximum) {
    const int32_t end = lineEnd(at);
    int32_t comma = at;
    while (comma < end && reply[comma] != ',') ++comma;
    const int32_t nameLength = comma - at, serverLength = comma < end ? end - comma - 1 : 0;
    if (comma < end && nameLength > 0 && serverLength > 0) {
      pairs[n++] = APPDBSERVER{reply + at, nameLength, reply + comma + 1, serverLength};
    }
    at = skipBreaks(end);
  }
  return n;
}
