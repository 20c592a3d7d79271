// The record cut of delimited text, written plainly for the tests that
// check the driver against it: a quote turns quoting on and off; outside
// quotes LF ends a record, and so does CR, with an LF right after it; the
// end is not the record's. Characters after the last end make one more
// record.
#pragma once

#include <string>
#include <vector>

struct CsvModelRecord {
  std::u16string text;
  bool ended = false;  // a record end followed it
};

inline std::vector<CsvModelRecord> CsvModelRecords(const std::u16string& file) {
  std::vector<CsvModelRecord> records;
  size_t i = 0;
  while (i < file.size()) {
    CsvModelRecord r;
    bool quoted = false;
    while (i < file.size()) {
      const char16_t c = file[i++];
      if (c == u'"') quoted = !quoted;
      if (!quoted && (c == u'\n' || c == u'\r')) {
        r.ended = true;
        if (c == u'\r' && i < file.size() && file[i] == u'\n') ++i;
        break;
      }
      r.text += c;
    }
    records.push_back(r);
  }
  return records;
}
