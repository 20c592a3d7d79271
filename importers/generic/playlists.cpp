// M3U and PLS playlist files.
#include "playlists.h"

#include <algorithm>
#include <map>

#include "bcdmm/mmutils.h"
#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace generic {

namespace {

bool Blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string Trim(const std::u16string& s) {
  size_t a = 0, b = s.size();
  while (a < b && Blank(s[a])) ++a;
  while (b > a && Blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::u16string line;
  for (char16_t c : text) {
    if (c == u'\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The keys of one section of INI text (lower-cased) with their values;
// the first of a repeated key counts.
std::map<std::u16string, std::u16string> IniSection(const std::vector<std::u16string>& lines, const char16_t* section) {
  std::map<std::u16string, std::u16string> keys;
  bool inSection = false;
  for (const std::u16string& raw : lines) {
    const std::u16string line = Trim(raw);
    if (!line.empty() && line[0] == u'[') {
      const size_t close = line.find(u']');
      inSection = close != std::u16string::npos && MMCompareNoCase(Trim(line.substr(1, close - 1)).c_str(), section) == 0;
      continue;
    }
    const size_t eq = line.find(u'=');
    if (!inSection || eq == std::u16string::npos) continue;
    std::u16string key = Trim(line.substr(0, eq));
    for (char16_t& c : key)
      if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    keys.emplace(key, Trim(line.substr(eq + 1)));
  }
  return keys;
}

}  // namespace

std::vector<std::u16string> genParsePlaylistText(const std::string& bytes) {
  const std::u16string text = kvos::FromAnsi(bytes);
  const std::vector<std::u16string> lines = Lines(text);
  std::vector<std::u16string> paths;
  const auto section = IniSection(lines, u"playlist");
  const auto number = section.find(u"numberofentries");
  int64_t entries = 0;
  for (char16_t c : number == section.end() ? std::u16string() : number->second) {
    if (c < u'0' || c > u'9') break;
    entries = entries * 10 + (c - u'0');
    if (entries > 1000000) break;
  }
  if (entries >= 1) {
    // Only File keys that are there give paths, in the order of their
    // numbers up to the count: the keys present are walked, not the count,
    // so a large count in a small file costs nothing.
    std::vector<std::pair<int64_t, std::u16string>> numbered;
    for (const auto& [key, value] : section) {
      if (key.size() < 5 || key.size() > 12 || key.compare(0, 4, u"file") != 0 || value.empty()) continue;
      int64_t n = 0;
      bool digits = key[4] != u'0';
      for (size_t i = 4; i < key.size() && digits; ++i) {
        digits = key[i] >= u'0' && key[i] <= u'9';
        n = n * 10 + (key[i] - u'0');
      }
      if (digits && n >= 1 && n <= std::min<int64_t>(entries, 1000000)) numbered.emplace_back(n, value.substr(0, 255));
    }
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [n, path] : numbered) paths.push_back(std::move(path));
    return paths;
  }
  for (const std::u16string& raw : lines) {
    // Lines longer than 255 characters go on as the next line.
    for (size_t at = 0; at < raw.size() || at == 0; at += 255) {
      const std::u16string line = Trim(raw.substr(at, 255));
      if (!line.empty() && line[0] != u'#') paths.push_back(line);
      if (raw.size() <= at + 255) break;
    }
  }
  return paths;
}

namespace {

// A "file:" address as a path: "file:///music/a%20b.mp3" and
// "file://localhost/music/a%20b.mp3" name "/music/a b.mp3" (escapes are
// bytes of UTF-8). Empty for an address of another host or one whose
// bytes are no UTF-8.
std::u16string FileAddressPath(const std::u16string& address) {
  const std::string a = kvos::ToUtf8(address.substr(7));
  size_t at = 0;
  if (a.compare(0, 9, "localhost") == 0) at = 9;
  if (at >= a.size() || a[at] != '/') return std::u16string();
  std::string bytes;
  for (size_t i = at; i < a.size(); ++i) {
    const auto hex = [](char c) {
      return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    if (a[i] == '%' && i + 2 < a.size() && hex(a[i + 1]) >= 0 && hex(a[i + 2]) >= 0) {
      bytes += static_cast<char>(hex(a[i + 1]) * 16 + hex(a[i + 2]));
      i += 2;
    } else {
      bytes += a[i];
    }
  }
  if (!kvos::IsScalarUtf8(bytes) || bytes.find('\0') != std::string::npos) return std::u16string();
  return kvos::ToUtf16(bytes);
}

bool IsFileAddress(const std::u16string& p) {
  if (p.size() < 7) return false;
  std::u16string head = p.substr(0, 7);
  for (char16_t& c : head)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return head == u"file://";
}

}  // namespace

bool genReadPlaylistFile(const std::u16string& path, std::vector<std::u16string>* paths) {
  std::string bytes;
  if (!kvos::ReadFileCapped(kvos::ToUtf8(path), kMaxPlaylistBytes, &bytes)) return false;
  char16_t folder[MMUTILS_PATH_CCH];
  GetPathName(path.c_str(), folder);
  paths->clear();
  for (std::u16string p : genParsePlaylistText(bytes)) {
    if (IsFileAddress(p)) {
      p = FileAddressPath(p);
      if (p.empty()) continue;
    }
    for (char16_t& c : p)
      if (c == u'\\') c = u'/';
    const bool relative = p.empty() || p[0] != u'/';
    char16_t joined[MMUTILS_PATH_CCH] = {}, full[MMUTILS_PATH_CCH] = {};
    if (relative) {
      if (!AppendToPath(folder, joined, p.c_str())) continue;
    } else {
      MMCopy(joined, p.c_str(), MMUTILS_PATH_CCH);
    }
    GetFullPath(full, joined);
    if (full[0]) paths->push_back(full);
  }
  return true;
}

}  // namespace generic
