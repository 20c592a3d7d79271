// The property list's XML reader: one pass over the text with a stack of
// open elements (no recursion, so deep nesting costs no stack), elements
// in one array, their strings in one buffer.
#include "plist.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace itunes {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void AppendUtf8(uint32_t c, std::string* out) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return;
  if (c < 0x80) {
    out->push_back(char(c));
  } else if (c < 0x800) {
    out->push_back(char(0xC0 | c >> 6));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(char(0xE0 | c >> 12));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  } else {
    out->push_back(char(0xF0 | c >> 18));
    out->push_back(char(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(char(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(char(0x80 | (c & 0x3F)));
  }
}

// The entity at p (just after its '&') into out; the characters it took,
// or 0 when it is none (the '&' then stands for itself).
size_t Entity(const char* p, const char* end, std::string* out) {
  static const struct {
    const char* name;
    char c;
  } kNamed[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  const std::string_view rest(p, size_t(end - p));
  for (const auto& n : kNamed)
    if (rest.substr(0, std::strlen(n.name)) == n.name) {
      out->push_back(n.c);
      return std::strlen(n.name);
    }
  if (rest.empty() || rest[0] != '#') return 0;
  const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
  size_t i = hex ? 2 : 1;
  uint32_t code = 0;
  const size_t digits = i;
  for (; i < rest.size() && i < digits + 8; ++i) {
    const char c = rest[i];
    uint32_t d;
    if (c >= '0' && c <= '9') d = uint32_t(c - '0');
    else if (hex && c >= 'a' && c <= 'f') d = uint32_t(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') d = uint32_t(c - 'A' + 10);
    else break;
    code = code * (hex ? 16 : 10) + d;
  }
  if (i == digits || i >= rest.size() || rest[i] != ';') return 0;
  AppendUtf8(code, out);
  return i + 1;
}

// Text of [p, end) with its entities decoded; condensed, runs of white
// space become one blank and none is left at either end.
void Decode(const char* p, const char* end, bool condense, std::string* out) {
  bool blank = false;
  if (condense)
    while (p < end && Space(*p)) ++p;
  while (p < end) {
    if (condense && Space(*p)) {
      blank = true;
      ++p;
      continue;
    }
    if (blank) out->push_back(' ');
    blank = false;
    if (*p == '&') {
      const size_t used = Entity(p + 1, end, out);
      if (used) {
        p += 1 + used;
        continue;
      }
    }
    out->push_back(*p++);
  }
}

struct Raw {
  size_t name = 0, text = kNone, attributes = kNone;
  uint32_t first = kNone, last = kNone, next = kNone;
  bool anyChild = false;  // a child node of any kind seen
};

const char* Find(const char* p, const char* end, const char* what) {
  const std::string_view rest(p, size_t(end - p));
  const size_t at = rest.find(what);
  return at == std::string_view::npos ? nullptr : p + at;
}

// Hashes names given as strings or as views of the text alike.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

bool Matches(const char* s, const char* name) { return !name || std::strcmp(s, name) == 0; }

}  // namespace

const char* PlistElement::Attribute(const char* name) const {
  for (const char* a = attributes_; a && *a;) {
    const char* value = a + std::strlen(a) + 1;
    if (std::strcmp(a, name) == 0) return value;
    a = value + std::strlen(value) + 1;
  }
  return nullptr;
}

const PlistElement* PlistElement::FirstChildElement(const char* name) const {
  const PlistElement* e = firstChild_;
  while (e && !Matches(e->name_, name)) e = e->next_;
  return e;
}

const PlistElement* PlistElement::NextSiblingElement(const char* name) const {
  const PlistElement* e = next_;
  while (e && !Matches(e->name_, name)) e = e->next_;
  return e;
}

const PlistElement* PlistDocument::FirstChildElement(const char* name) const {
  const PlistElement* e = first_;
  while (e && !Matches(e->name_, name)) e = e->next_;
  return e;
}

bool PlistDocument::Parse(const char* text, size_t size) {
  elements_.clear();
  strings_.clear();
  first_ = nullptr;
  size = text ? strnlen(text, size) : 0;  // the text ends at a zero byte
  const char* p = text;
  const char* const end = text + size;
  if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;

  // Reserved once: the strings never outgrow the text (plus the few
  // names), and elements seldom take fewer than 16 characters each.
  strings_.reserve(size + 256);
  std::vector<Raw> raw;
  raw.reserve(size / 16);
  std::vector<uint32_t> open;
  uint32_t topFirst = kNone, topLast = kNone;
  // Each distinct element name is kept once. A library uses a handful,
  // but a damaged file may use a new one per element, so the names are
  // looked up by hash, not by a walk over those seen; the last name found
  // is tried first, as runs of one name are the common case.
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> names;
  std::string_view lastName;
  size_t lastAt = 0;
  auto nameAt = [&](std::string_view n) {
    if (!lastName.empty() && n == lastName) return lastAt;
    auto found = names.find(n);
    if (found == names.end()) {
      found = names.emplace(std::string(n), strings_.size()).first;
      strings_.append(n);
      strings_.push_back('\0');
    }
    lastName = found->first;  // the map's key: stays put while the map grows
    lastAt = found->second;
    return lastAt;
  };
  // A child node of the innermost open element (none at the top).
  auto childNode = [&]() {
    if (!open.empty()) raw[open.back()].anyChild = true;
  };
  auto addText = [&](const char* from, const char* to, bool condense) {
    if (open.empty()) return;
    const size_t at = strings_.size();
    Decode(from, to, condense, &strings_);
    if (strings_.size() == at && condense) return;  // white space only: no node
    Raw& parent = raw[open.back()];
    if (!parent.anyChild) parent.text = at;
    parent.anyChild = true;
    strings_.push_back('\0');
  };

  bool ok = true;
  while (p < end) {
    if (*p != '<') {
      const char* lt = static_cast<const char*>(std::memchr(p, '<', size_t(end - p)));
      const char* stop = lt ? lt : end;
      addText(p, stop, true);
      p = stop;
      continue;
    }
    const std::string_view rest(p, size_t(end - p));
    if (rest.substr(0, 4) == "<!--") {
      const char* close = Find(p + 4, end, "-->");
      if (!close) {
        ok = false;
        break;
      }
      childNode();
      p = close + 3;
    } else if (rest.substr(0, 9) == "<![CDATA[") {
      const char* close = Find(p + 9, end, "]]>");
      if (!close) {
        ok = false;
        break;
      }
      addText(p + 9, close, false);
      p = close + 3;
    } else if (rest.substr(0, 2) == "<?") {
      const char* close = Find(p + 2, end, "?>");
      if (!close) {
        ok = false;
        break;
      }
      p = close + 2;
    } else if (rest.substr(0, 2) == "<!") {
      const char* close = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
      if (!close) {
        ok = false;
        break;
      }
      childNode();
      p = close + 1;
    } else if (rest.substr(0, 2) == "</") {
      const char* close = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
      if (!close || open.empty()) {
        ok = false;
        break;
      }
      const char* n = p + 2;
      const char* nEnd = close;
      while (nEnd > n && Space(nEnd[-1])) --nEnd;
      if (std::string_view(n, size_t(nEnd - n)) != strings_.c_str() + raw[open.back()].name) {
        ok = false;
        break;
      }
      open.pop_back();
      p = close + 1;
    } else {
      const char* n = p + 1;
      const char* q = n;
      while (q < end && !Space(*q) && *q != '/' && *q != '>') ++q;
      if (q == n || q == end) {
        ok = false;
        break;
      }
      childNode();
      const uint32_t index = static_cast<uint32_t>(raw.size());
      raw.emplace_back();
      raw.back().name = nameAt(std::string_view(n, size_t(q - n)));
      if (open.empty()) {
        if (topLast == kNone) topFirst = index;
        else raw[topLast].next = index;
        topLast = index;
      } else {
        Raw& parent = raw[open.back()];
        if (parent.last == kNone) parent.first = index;
        else raw[parent.last].next = index;
        parent.last = index;
      }
      // Attributes, then "/>" or ">".
      bool closed = false, done = false;
      while (!done) {
        while (q < end && Space(*q)) ++q;
        if (q == end) break;
        if (*q == '>') {
          ++q;
          done = true;
        } else if (*q == '/' && q + 1 < end && q[1] == '>') {
          q += 2;
          closed = done = true;
        } else {
          const char* a = q;
          while (q < end && !Space(*q) && *q != '=' && *q != '>' && *q != '/') ++q;
          const char* aEnd = q;
          while (q < end && Space(*q)) ++q;
          if (a == aEnd || q == end || *q != '=') break;
          ++q;
          while (q < end && Space(*q)) ++q;
          if (q == end || (*q != '"' && *q != '\'')) break;
          const char quote = *q++;
          const char* v = q;
          while (q < end && *q != quote) ++q;
          if (q == end) break;
          if (raw[index].attributes == kNone) raw[index].attributes = strings_.size();
          else strings_.pop_back();  // the list's end mark moves behind this one
          strings_.append(a, size_t(aEnd - a));
          strings_.push_back('\0');
          Decode(v, q, false, &strings_);
          strings_.push_back('\0');
          strings_.push_back('\0');
          ++q;
        }
      }
      if (!done) {
        ok = false;
        break;
      }
      if (!closed) open.push_back(index);
      p = q;
    }
  }
  if (!open.empty()) ok = false;

  // The strings are complete: the elements take their places.
  elements_.resize(raw.size());
  const char* base = strings_.data();
  for (size_t i = 0; i < raw.size(); ++i) {
    PlistElement& e = elements_[i];
    e.name_ = base + raw[i].name;
    e.text_ = raw[i].text == kNone ? nullptr : base + raw[i].text;
    e.attributes_ = raw[i].attributes == kNone ? nullptr : base + raw[i].attributes;
    e.firstChild_ = raw[i].first == kNone ? nullptr : &elements_[raw[i].first];
    e.next_ = raw[i].next == kNone ? nullptr : &elements_[raw[i].next];
  }
  first_ = topFirst == kNone ? nullptr : &elements_[topFirst];
  return ok;
}

}  // namespace itunes
