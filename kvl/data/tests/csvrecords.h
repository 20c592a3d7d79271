// The record and field cuts of delimited text, written plainly for the
// tests that check the driver against them. Records: a quote turns quoting on and off; outside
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

// The values of a record's fields: each field ends at a separator outside
// quotes or at the record's end (which counts as one character more when
// the record has an end, so that a separator last in an ended record is
// followed by an empty field). Inside quotes two quotes give one, a lone
// quote ends quoting; a quote outside quotes begins it. Control
// characters but TAB are dropped, except CR and LF inside quotes, which
// stay as the value's line breaks. Blanks (space, TAB) outside quotes are
// dropped before the value's first character and after its last.
inline size_t CsvModelField(const std::u16string& text, size_t pos, char16_t sep, std::u16string* value) {
  value->clear();
  size_t in = pos, endMark = 0;
  bool quoted = false, seen = false;
  for (;;) {
    if (in >= text.size()) {
      ++in;
      break;
    }
    const char16_t c = text[in++];
    if (c == sep && !quoted) break;
    if (c == u'"') {
      if (quoted && in < text.size() && text[in] == u'"') {
        *value += c;
        ++in;
        endMark = value->size();
        seen = true;
      } else {
        quoted = !quoted;
      }
      continue;
    }
    // Control characters go but TAB, and CR and LF inside quotes.
    if (c < 32 && c != u'\t' && !(quoted && (c == u'\r' || c == u'\n'))) continue;
    const bool blank = c == u' ' || c == u'\t';
    if (blank && !quoted && !seen) continue;
    *value += c;
    seen = true;
    if (!(blank && !quoted)) endMark = value->size();
  }
  value->resize(endMark);
  return in - pos;
}

inline std::vector<std::u16string> CsvModelFields(const CsvModelRecord& r, char16_t sep) {
  std::vector<std::u16string> out;
  const size_t count = r.text.size() + (r.ended ? 1 : 0);
  for (size_t used = 0; used < count;) {
    std::u16string v;
    used += CsvModelField(r.text, used, sep, &v);
    out.push_back(v);
  }
  return out;
}
