// Resource compiler: tokenises .gxr files, checks them and emits the table.
#include "gxrescomp.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <sstream>
#include <utility>

namespace gxres {
namespace {

enum Kind : uint16_t {
  kString = 1, kList = 2, kWords = 3, kMenu = 4, kDialog = 5, kIcon = 6, kBitmap = 7, kData = 8, kAccel = 9,
  kCursor = 10, kPicture = 11, kDialogLook = 12
};
// Records of a menu: an item, the start and end of a pop-up, a separator.
enum MenuRecord : uint16_t { kItem = 1, kPopup = 2, kPopupEnd = 3, kSeparator = 4 };

struct Token {
  enum Type { Word, Text, Open, Close, Semi } type;
  std::string word;     // Word
  std::u16string text;  // Text
  int line = 0;
};

// One item of a dialog template, as gxLoadDialogData hands it out.
struct DialogItem {
  uint16_t kind = 0;
  uint32_t flags = 0;
  int32_t control = 0;
  int64_t value = 0;
  int32_t lower = 0, upper = 0;
  int32_t unitFormat = 0;
  uint32_t entries = 0;  // the string list of a list's entries, 0 none
  int32_t textSize = 0;  // units of the text buffer, terminator included; 0 none
  std::u16string text;
  int line = 0;
  // How the item shows in the dialog's window: its label, a place of its
  // own in dialog units (width 0: placed by the layout), the caption of a
  // group box it opens, and the layout hints (GXDLG_LOOK_*).
  std::u16string label, group;
  int32_t x = 0, y = 0, width = 0, height = 0;
  uint32_t hints = 0;
};

constexpr uint16_t kOwnerDrawn = 64;
// Layout hints of an item by name (dlgres.h's GXDLG_LOOK_*).
const std::pair<const char*, uint32_t> kItemHints[] = {
    {"endgroup", 1}, {"column", 2}, {"skip", 4}, {"button", 8}, {"listbox", 16}, {"droplist", 32}, {"above", 64},
    {"static", 128}, {"row", 256}};
// A dialog's own buttons by name: OK and Cancel, OK alone, Close alone,
// none (the items hold them), OK, Cancel and Help.
const std::pair<const char*, uint32_t> kButtonSets[] = {
    {"okcancel", 0}, {"ok", 1}, {"close", 2}, {"none", 3}, {"okcancelhelp", 4}};
// Item kinds by name (the numbers of dlgres.h's GXDLG_KIND_* and of
// dlgdraw.h's GXDLG_OWNERDRAWN).
const std::pair<const char*, uint16_t> kItemKinds[] = {{"none", 0},   {"text", 1}, {"number", 2},      {"check", 3},
                                                       {"choice", 4}, {"list", 5}, {"colorlist", 6},
                                                       {"ownerdrawn", kOwnerDrawn}};
// Bounds of a template: items, and units of an item's text buffer.
constexpr size_t kMaxDialogItems = 1024;
constexpr int64_t kMaxTextUnits = 32768;

struct Entry {
  uint16_t kind = 0;
  uint32_t id = 0;
  std::vector<std::u16string> texts;  // string: one; list: entries
  std::vector<uint16_t> words;
  std::string bytes;  // data: the bytes as stored
  // menu: one record per item, pop-up start, pop-up end or separator, with
  // its command (items) and its text (items and pop-ups, else empty).
  std::vector<std::pair<uint16_t, uint16_t>> records;
  std::vector<DialogItem> items;  // dialog: items 0 ... count - 1
  std::u16string title;           // dialog: the window's title
  uint32_t buttons = 0;           // dialog: its own buttons (kButtonSets)
  int32_t width = 0, height = 0;  // dialog: a size of its own in dialog units
  std::string where;
};

// UTF-16 text (pairs joined) as UTF-8 bytes; the tokeniser made the text
// from valid UTF-8, so every pair is whole.
std::string ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool DecodeUtf8(const std::string& s, size_t& i, char32_t* cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0) return false;
  char32_t v = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) {
    if (i + static_cast<size_t>(k) >= s.size()) return false;
    unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((d & 0xC0) != 0x80) return false;
    v = (v << 6) | (d & 0x3F);
  }
  static const char32_t mins[] = {0, 0x80, 0x800, 0x10000};
  if (v < mins[extra] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  i += static_cast<size_t>(extra) + 1;
  *cp = v;
  return true;
}

void PutUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

int HexVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Tokenise(const Source& src, std::vector<Token>* out, std::string* error) {
  const std::string& s = src.text;
  int line = 1;
  size_t i = 0;
  auto fail = [&](const std::string& what) {
    *error = src.name + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      while (i < s.size() && s[i] != '\n') ++i;
    } else if (c == '{' || c == '}' || c == ';') {
      out->push_back(Token{c == '{' ? Token::Open : c == '}' ? Token::Close : Token::Semi, "", u"", line});
      ++i;
    } else if (c == '"') {
      ++i;
      std::u16string text;
      bool closed = false;
      while (i < s.size()) {
        char d = s[i];
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        if (d == '\n') return fail("text not closed");
        if (d == '\\') {
          if (i + 1 >= s.size()) return fail("bad escape");
          char e = s[i + 1];
          i += 2;
          switch (e) {
            case '"': text.push_back(u'"'); break;
            case '\\': text.push_back(u'\\'); break;
            case 't': text.push_back(u'\t'); break;
            case 'n': text.push_back(u'\n'); break;
            case 'r': text.push_back(u'\r'); break;
            case 'u': {
              if (i + 4 > s.size()) return fail("bad escape \\u");
              int v = 0;
              for (int k = 0; k < 4; ++k) {
                int h = HexVal(s[i + static_cast<size_t>(k)]);
                if (h < 0) return fail("bad escape \\u");
                v = v * 16 + h;
              }
              // The tables hand texts out zero-terminated: a zero unit
              // inside one would cut it short wherever it is read.
              if (v == 0) return fail("bad escape \\u0000: a text cannot hold a zero");
              i += 4;
              text.push_back(static_cast<char16_t>(v));
              break;
            }
            default:
              return fail(std::string("bad escape \\") + e);
          }
          continue;
        }
        char32_t cp = 0;
        if (!DecodeUtf8(s, i, &cp)) return fail("bad UTF-8");
        PutUtf16(text, cp);
      }
      if (!closed) return fail("text not closed");
      out->push_back(Token{Token::Text, "", text, line});
    } else {
      size_t b = i;
      while (i < s.size() && std::string(" \t\r\n{};\"#").find(s[i]) == std::string::npos) ++i;
      if (i == b) return fail("unexpected character");
      out->push_back(Token{Token::Word, s.substr(b, i - b), u"", line});
    }
  }
  return true;
}

bool ParseNumber(const std::string& w, uint32_t limit, uint32_t* out) {
  if (w.empty() || w.size() > 10) return false;
  uint64_t v = 0;
  for (char c : w) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > limit) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

// A shortcut key: modifiers "Shift+", "Ctrl+" and "Alt+" (each at most
// once, in any order) and a key: a letter or digit, F1 to F24, or a named
// key. Modifier bits 0x100 Shift, 0x200 Ctrl, 0x400 Alt; the key is its
// virtual-key code.
bool ParseKey(const std::u16string& text, uint16_t* modifiers, uint16_t* key) {
  static const std::pair<const char*, uint16_t> kMods[] = {{"Shift+", 0x100}, {"Ctrl+", 0x200}, {"Alt+", 0x400}};
  static const std::pair<const char*, uint16_t> kNamed[] = {
      {"Plus", 0xBB},    {"Minus", 0xBD}, {"NumPlus", 0x6B}, {"NumMinus", 0x6D}, {"Delete", 0x2E},
      {"Insert", 0x2D},  {"Home", 0x24},  {"End", 0x23},     {"PageUp", 0x21},   {"PageDown", 0x22},
      {"Left", 0x25},    {"Up", 0x26},    {"Right", 0x27},   {"Down", 0x28},     {"Backspace", 0x08},
      {"Tab", 0x09},     {"Enter", 0x0D}, {"Escape", 0x1B},  {"Space", 0x20}};
  std::string s;
  for (char16_t c : text) {
    if (c > 0x7E || c < 0x20) return false;
    s.push_back(static_cast<char>(c));
  }
  uint16_t mods = 0;
  for (bool more = true; more;) {
    more = false;
    for (const auto& [name, bit] : kMods) {
      const std::string n = name;
      if (s.size() > n.size() && s.compare(0, n.size(), n) == 0) {
        if (mods & bit) return false;
        mods |= bit;
        s.erase(0, n.size());
        more = true;
      }
    }
  }
  uint16_t k = 0;
  if (s.size() == 1 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= '0' && s[0] <= '9'))) {
    k = static_cast<uint16_t>(s[0]);
  } else if (s.size() >= 2 && s.size() <= 3 && s[0] == 'F') {
    uint32_t n = 0;
    if (!ParseNumber(s.substr(1), 24, &n) || n == 0) return false;
    k = static_cast<uint16_t>(0x6F + n);
  } else {
    for (const auto& [name, code] : kNamed)
      if (s == name) k = code;
  }
  if (!k) return false;
  *modifiers = mods;
  *key = k;
  return true;
}

// A signed decimal number within [low, high].
bool ParseSigned(const std::string& w, int64_t low, int64_t high, int64_t* out) {
  const bool negative = !w.empty() && w[0] == '-';
  const std::string digits = negative ? w.substr(1) : w;
  if (digits.empty() || digits.size() > 19) return false;
  uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > static_cast<uint64_t>(INT64_MAX)) return false;
  const int64_t n = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  if (n < low || n > high) return false;
  *out = n;
  return true;
}

bool Parse(const Source& src, std::vector<Entry>* entries, std::string* error) {
  std::vector<Token> toks;
  if (!Tokenise(src, &toks, error)) return false;
  size_t i = 0;
  auto fail = [&](int line, const std::string& what) {
    *error = src.name + ":" + std::to_string(line) + ": " + what;
    return false;
  };
  while (i < toks.size()) {
    const Token& k = toks[i];
    if (k.type != Token::Word) return fail(k.line, "expected a resource kind");
    Entry e;
    e.where = src.name + ":" + std::to_string(k.line);
    if (k.word == "string") e.kind = kString;
    else if (k.word == "list") e.kind = kList;
    else if (k.word == "words") e.kind = kWords;
    else if (k.word == "icon") e.kind = kIcon;
    else if (k.word == "bitmap") e.kind = kBitmap;
    else if (k.word == "menu") e.kind = kMenu;
    else if (k.word == "dialog") e.kind = kDialog;
    else if (k.word == "data") e.kind = kData;
    else if (k.word == "accel") e.kind = kAccel;
    else if (k.word == "cursor") e.kind = kCursor;
    else if (k.word == "picture") e.kind = kPicture;
    else return fail(k.line, "unknown resource kind '" + k.word + "'");
    if (++i >= toks.size() || toks[i].type != Token::Word || !ParseNumber(toks[i].word, 0xFFFF, &e.id))
      return fail(k.line, "expected an id from 0 to 65535");
    ++i;
    if (e.kind == kString) {
      if (i >= toks.size() || toks[i].type != Token::Text) return fail(k.line, "expected a text in quotes");
      e.texts.push_back(toks[i++].text);
    } else if (e.kind == kData && i < toks.size() && toks[i].type == Token::Text) {
      // Data given as a text is stored as its UTF-8 bytes.
      e.bytes = ToUtf8(toks[i++].text);
    } else if (e.kind == kData && i < toks.size() && toks[i].type == Token::Word && toks[i].word == "utf16") {
      // ... or, after "utf16", as UTF-16 little-endian units.
      if (++i >= toks.size() || toks[i].type != Token::Text) return fail(k.line, "expected a text in quotes");
      for (char16_t c : toks[i++].text) {
        e.bytes.push_back(static_cast<char>(c & 0xFF));
        e.bytes.push_back(static_cast<char>(c >> 8));
      }
    } else if (e.kind == kCursor) {
      // "hotspot X Y", then one text per row of pixels until 'end': '#'
      // black, 'o' white, '.' or a blank clear; rows of one width, at most
      // 32 by 32. Stored as width, height, the hot spot's x and y, then per
      // row a word per eight pixels, two bits a pixel from the high bits
      // (0 clear, 1 black, 2 white).
      uint32_t hx = 0, hy = 0;
      if (i + 2 >= toks.size() || toks[i].type != Token::Word || toks[i].word != "hotspot" ||
          toks[i + 1].type != Token::Word || !ParseNumber(toks[i + 1].word, 31, &hx) ||
          toks[i + 2].type != Token::Word || !ParseNumber(toks[i + 2].word, 31, &hy))
        return fail(k.line, "expected 'hotspot' and its x and y (0 to 31)");
      i += 3;
      std::vector<std::u16string> rows;
      for (;;) {
        if (i >= toks.size()) return fail(k.line, "cursor without 'end'");
        if (toks[i].type == Token::Word && toks[i].word == "end") {
          ++i;
          break;
        }
        if (toks[i].type != Token::Text) return fail(toks[i].line, "expected a row in quotes or 'end'");
        const Token& row = toks[i++];
        if (row.text.empty() || row.text.size() > 32 || (!rows.empty() && row.text.size() != rows[0].size()))
          return fail(row.line, "a cursor's rows are 1 to 32 pixels, all of one width");
        for (char16_t c : row.text)
          if (c != u'#' && c != u'o' && c != u'.' && c != u' ')
            return fail(row.line, "a cursor row holds only '#', 'o', '.' and blanks");
        if (rows.size() == 32) return fail(row.line, "a cursor has at most 32 rows");
        rows.push_back(row.text);
      }
      if (rows.empty()) return fail(k.line, "a cursor has at least one row");
      const uint32_t width = static_cast<uint32_t>(rows[0].size()), height = static_cast<uint32_t>(rows.size());
      if (hx >= width || hy >= height) return fail(k.line, "the hot spot lies outside the cursor");
      e.words = {static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<uint16_t>(hx),
                 static_cast<uint16_t>(hy)};
      for (const std::u16string& row : rows)
        for (uint32_t x = 0; x < width; x += 8) {
          uint16_t w = 0;
          for (uint32_t b = 0; b < 8; ++b) {
            const char16_t c = x + b < width ? row[x + b] : u'.';
            const uint16_t code = c == u'#' ? 1 : c == u'o' ? 2 : 0;
            w = static_cast<uint16_t>(w | (code << (14 - 2 * b)));
          }
          e.words.push_back(w);
        }
    } else if (e.kind == kList) {
      for (;;) {
        if (i >= toks.size()) return fail(k.line, "list without 'end'");
        if (toks[i].type == Token::Word && toks[i].word == "end") {
          ++i;
          break;
        }
        if (toks[i].type != Token::Text) return fail(toks[i].line, "expected a text in quotes or 'end'");
        e.texts.push_back(toks[i++].text);
      }
    } else if (e.kind == kDialog) {
      // Lines "item N field value ..." until 'end'; the items number 0 ...
      // count - 1 in order.
      DialogItem* item = nullptr;
      for (;;) {
        if (i >= toks.size()) return fail(k.line, "dialog without 'end'");
        const Token& t = toks[i];
        if (t.type != Token::Word) return fail(t.line, "expected an item field or 'end'");
        ++i;
        if (t.word == "end") break;
        if (t.word == "title") {
          if (i >= toks.size() || toks[i].type != Token::Text) return fail(t.line, "expected the dialog's title in quotes");
          e.title = toks[i++].text;
          continue;
        }
        if (t.word == "buttons") {
          bool named = false;
          for (const auto& [name, number] : kButtonSets)
            if (i < toks.size() && toks[i].type == Token::Word && toks[i].word == name) {
              e.buttons = number;
              named = true;
            }
          if (!named) return fail(t.line, "expected okcancel, ok, close, none or okcancelhelp after 'buttons'");
          ++i;
          continue;
        }
        if (t.word == "form") {
          int64_t w = 0, h = 0;
          if (i + 1 >= toks.size() || toks[i].type != Token::Word || toks[i + 1].type != Token::Word ||
              !ParseSigned(toks[i].word, 20, 680, &w) || !ParseSigned(toks[i + 1].word, 20, 430, &h))
            return fail(t.line, "expected a width from 20 to 680 and a height from 20 to 430 after 'form'");
          e.width = static_cast<int32_t>(w);
          e.height = static_cast<int32_t>(h);
          i += 2;
          continue;
        }
        if (t.word == "item") {
          uint32_t n = 0;
          if (i >= toks.size() || toks[i].type != Token::Word || !ParseNumber(toks[i].word, 0xFFFF, &n))
            return fail(t.line, "expected an item number");
          ++i;
          if (n != e.items.size())
            return fail(t.line, "item " + std::to_string(n) + " out of order: expected item " +
                                    std::to_string(e.items.size()));
          if (e.items.size() >= kMaxDialogItems) return fail(t.line, "too many items");
          e.items.emplace_back();
          item = &e.items.back();
          item->line = t.line;
          continue;
        }
        if (!item) return fail(t.line, "expected 'item' first");
        bool hint = false;
        for (const auto& [name, bit] : kItemHints)
          if (t.word == name) {
            item->hints |= bit;
            hint = true;
          }
        if (hint) continue;
        if (t.word == "at") {
          int64_t v[4] = {};
          for (int k = 0; k < 4; ++k) {
            const int64_t low = k < 2 ? 0 : 1, high = k % 2 == 0 ? 680 : 430;
            if (i >= toks.size() || toks[i].type != Token::Word || !ParseSigned(toks[i].word, low, high, &v[k]))
              return fail(t.line, "expected x, y, width and height in dialog units after 'at'");
            ++i;
          }
          item->x = static_cast<int32_t>(v[0]);
          item->y = static_cast<int32_t>(v[1]);
          item->width = static_cast<int32_t>(v[2]);
          item->height = static_cast<int32_t>(v[3]);
          continue;
        }
        if (i >= toks.size()) return fail(t.line, "expected a value for '" + t.word + "'");
        const Token& v = toks[i++];
        if (t.word == "text") {
          if (v.type != Token::Text) return fail(t.line, "expected the item's text in quotes");
          item->text = v.text;
          continue;
        }
        if (t.word == "label" || t.word == "group") {
          if (v.type != Token::Text) return fail(t.line, "expected the item's " + t.word + " in quotes");
          (t.word == "label" ? item->label : item->group) = v.text;
          continue;
        }
        if (v.type != Token::Word) return fail(t.line, "expected a number for '" + t.word + "'");
        int64_t n = 0;
        if (t.word == "kind") {
          bool named = false;
          for (const auto& [name, number] : kItemKinds)
            if (v.word == name) {
              item->kind = number;
              named = true;
            }
          if (!named) return fail(t.line, "unknown item kind '" + v.word + "'");
        } else if (t.word == "flags") {
          if (!ParseSigned(v.word, 0, UINT32_MAX, &n)) return fail(t.line, "expected flags from 0 to 4294967295");
          item->flags = static_cast<uint32_t>(n);
        } else if (t.word == "control") {
          if (!ParseSigned(v.word, 0, 0xFFFF, &n)) return fail(t.line, "expected a control from 0 to 65535");
          item->control = static_cast<int32_t>(n);
        } else if (t.word == "value") {
          if (!ParseSigned(v.word, INT64_MIN + 1, INT64_MAX, &n)) return fail(t.line, "expected a 64-bit value");
          item->value = n;
        } else if (t.word == "min" || t.word == "max" || t.word == "unit") {
          if (!ParseSigned(v.word, INT32_MIN, INT32_MAX, &n))
            return fail(t.line, "expected a 32-bit number for '" + t.word + "'");
          (t.word == "min" ? item->lower : t.word == "max" ? item->upper : item->unitFormat) = static_cast<int32_t>(n);
        } else if (t.word == "entries") {
          if (!ParseSigned(v.word, 1, 0xFFFF, &n)) return fail(t.line, "expected a list id from 1 to 65535");
          item->entries = static_cast<uint32_t>(n);
        } else if (t.word == "size") {
          if (!ParseSigned(v.word, 1, kMaxTextUnits, &n)) return fail(t.line, "expected a text size from 1 to 32768");
          item->textSize = static_cast<int32_t>(n);
        } else {
          return fail(t.line, "unknown item field '" + t.word + "'");
        }
      }
      if (e.items.empty()) return fail(k.line, "dialog without items");
      for (DialogItem& it : e.items) {
        // An owner-drawn item's min and max are its width and height.
        if (it.kind == kOwnerDrawn) {
          if (it.lower <= 0 || it.upper <= 0) return fail(it.line, "an owner-drawn item needs a width and a height");
        } else if (it.lower > it.upper) {
          return fail(it.line, "minimum above maximum");
        }
        // A text item's buffer holds its text; one without a size gets
        // room for the text alone.
        const int64_t need = static_cast<int64_t>(it.text.size()) + 1;
        if (it.textSize == 0 && !it.text.empty()) it.textSize = static_cast<int32_t>(need);
        if (it.textSize > 0 && it.textSize < need) return fail(it.line, "text longer than its size");
      }
    } else if (e.kind == kMenu) {
      // Pop-ups nest; the menu ends with the 'end' that closes no pop-up.
      int depth = 0;
      for (;;) {
        if (i >= toks.size()) return fail(k.line, "menu without 'end'");
        const Token& t = toks[i];
        if (t.type != Token::Word) return fail(t.line, "expected 'item', 'popup', 'separator' or 'end'");
        ++i;
        if (t.word == "end") {
          if (depth == 0) break;
          --depth;
          e.records.push_back({kPopupEnd, 0});
          e.texts.push_back(u"");
        } else if (t.word == "separator") {
          e.records.push_back({kSeparator, 0});
          e.texts.push_back(u"");
        } else if (t.word == "popup") {
          if (i >= toks.size() || toks[i].type != Token::Text) return fail(t.line, "expected the pop-up's text");
          e.records.push_back({kPopup, 0});
          e.texts.push_back(toks[i++].text);
          ++depth;
        } else if (t.word == "item") {
          uint32_t command = 0;
          if (i >= toks.size() || toks[i].type != Token::Word || !ParseNumber(toks[i].word, 0xFFFF, &command))
            return fail(t.line, "expected a command from 0 to 65535");
          if (++i >= toks.size() || toks[i].type != Token::Text) return fail(t.line, "expected the item's text");
          e.records.push_back({kItem, static_cast<uint16_t>(command)});
          e.texts.push_back(toks[i++].text);
        } else {
          return fail(t.line, "expected 'item', 'popup', 'separator' or 'end'");
        }
      }
    } else if (e.kind == kAccel) {
      // Shortcut keys: a key in quotes and its command per entry, stored
      // as three words each (modifiers, virtual key, command).
      if (i >= toks.size() || toks[i].type != Token::Open) return fail(k.line, "expected '{'");
      ++i;
      for (;;) {
        if (i >= toks.size()) return fail(k.line, "accel without '}'");
        if (toks[i].type == Token::Close) {
          ++i;
          break;
        }
        const Token& t = toks[i];
        uint16_t modifiers = 0, key = 0;
        if (t.type != Token::Text || !ParseKey(t.text, &modifiers, &key))
          return fail(t.line, "expected a key in quotes such as \"Ctrl+Z\" or \"F3\"");
        uint32_t command = 0;
        if (++i >= toks.size() || toks[i].type != Token::Word || !ParseNumber(toks[i].word, 0xFFFF, &command) ||
            command == 0)
          return fail(t.line, "expected a command from 1 to 65535");
        ++i;
        for (size_t n = 0; n + 2 < e.words.size(); n += 3)
          if (e.words[n] == modifiers && e.words[n + 1] == key) return fail(t.line, "the key is given twice");
        e.words.insert(e.words.end(), {modifiers, key, static_cast<uint16_t>(command)});
      }
    } else {
      if (i >= toks.size() || toks[i].type != Token::Open) return fail(k.line, "expected '{'");
      ++i;
      for (;;) {
        if (i >= toks.size()) return fail(k.line, "words without '}'");
        if (toks[i].type == Token::Close) {
          ++i;
          break;
        }
        uint32_t v = 0;
        if (toks[i].type != Token::Word || !ParseNumber(toks[i].word, 0xFFFF, &v))
          return fail(toks[i].line, "expected a number from 0 to 65535");
        e.words.push_back(static_cast<uint16_t>(v));
        ++i;
      }
      // Data given as numbers is stored as 16-bit little-endian words.
      if (e.kind == kData) {
        for (uint16_t w : e.words) {
          e.bytes.push_back(static_cast<char>(w & 0xFF));
          e.bytes.push_back(static_cast<char>(w >> 8));
        }
        e.words.clear();
      }
      // An icon: width and height from 1 to 16, then one row word per
      // pixel row, bit 15 the leftmost pixel.
      // A bitmap is written the same way.
      if (e.kind == kIcon || e.kind == kBitmap) {
        const std::string what = e.kind == kIcon ? "icon" : "bitmap";
        const auto& w = e.words;
        if (w.size() < 2 || w[0] < 1 || w[0] > 16 || w[1] < 1 || w[1] > 16 || w.size() != 2u + w[1])
          return fail(k.line, "a" + std::string(e.kind == kIcon ? "n " : " ") + what +
                                  " is its width and height (1 to 16) and then one word per row");
        for (size_t r = 2; r < w.size(); ++r)
          if (w[r] & (0xFFFFu >> w[0])) return fail(k.line, "a" + std::string(e.kind == kIcon ? "n " : " ") + what + " row sets a pixel right of its width");
      }
      // A picture: its images (1 to 8), each its width and height (1 to
      // 64), its palette (1 to 16 colours of two words each, 0xAARR and
      // 0xGGBB), then per row a word per four pixels, four bits a pixel
      // from the high bits naming a palette colour.
      if (e.kind == kPicture) {
        const auto& w = e.words;
        auto bad = [&](const std::string& why) { return fail(k.line, "a picture " + why); };
        if (w.empty() || w[0] < 1 || w[0] > 8) return bad("starts with its count of images (1 to 8)");
        size_t at = 1;
        for (uint16_t n = 0; n < w[0]; ++n) {
          if (at + 3 > w.size()) return bad("image lacks its width, height and palette size");
          const uint32_t width = w[at], height = w[at + 1], colours = w[at + 2];
          if (width < 1 || width > 64 || height < 1 || height > 64)
            return bad("image's width and height are 1 to 64");
          if (colours < 1 || colours > 16) return bad("image's palette has 1 to 16 colours");
          const size_t rowWords = (width + 3) / 4;
          at += 3 + 2 * colours;
          if (at + rowWords * height > w.size()) return bad("image has fewer rows than its height");
          for (size_t r = 0; r < height; ++r) {
            for (size_t c = 0; c < rowWords; ++c) {
              const uint16_t v = w[at + r * rowWords + c];
              for (int32_t p = 0; p < 4; ++p) {
                const uint32_t index = (v >> (12 - 4 * p)) & 0xF;
                const bool inside = c * 4 + static_cast<size_t>(p) < width;
                if (inside && index >= colours) return bad("pixel names a colour its palette lacks");
                if (!inside && index) return bad("row sets a pixel right of its width");
              }
            }
          }
          at += rowWords * height;
        }
        if (at != w.size()) return bad("has words after its last image");
      }
    }
    entries->push_back(std::move(e));
  }
  return true;
}

std::string Units(const std::u16string& s) {
  std::ostringstream o;
  o << "{";
  for (char16_t c : s) o << "0x" << std::hex << static_cast<unsigned>(c) << std::dec << ",";
  o << "0}";
  return o.str();
}

bool ValidModule(const std::string& m) {
  if (m.empty()) return false;
  for (char c : m)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

}  // namespace

bool Compile(const std::vector<Source>& sources, const std::string& module, std::string* cpp, std::string* error) {
  if (!ValidModule(module)) {
    *error = "bad module name '" + module + "'";
    return false;
  }
  std::vector<Entry> entries;
  for (const Source& s : sources)
    if (!Parse(s, &entries, error)) return false;
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
  });
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].kind == entries[i - 1].kind && entries[i].id == entries[i - 1].id) {
      *error = entries[i].where + ": duplicate id " + std::to_string(entries[i].id) + " (first at " +
               entries[i - 1].where + ")";
      return false;
    }
  }
  // A dialog's list items name string lists of the same module.
  for (const Entry& e : entries) {
    for (const DialogItem& it : e.items) {
      if (!it.entries) continue;
      const bool found = std::any_of(entries.begin(), entries.end(),
                                     [&](const Entry& l) { return l.kind == kList && l.id == it.entries; });
      if (!found) {
        *error = e.where + ": dialog " + std::to_string(e.id) + " names list " + std::to_string(it.entries) +
                 ", which the module does not have";
        return false;
      }
    }
  }
  std::ostringstream o;
  o << "// Generated by gxres from the module's .gxr files. Do not edit.\n"
    << "#include \"gxwin/dlgres.h\"\n\nnamespace {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (e.kind == kString) {
      o << "const char16_t r" << i << "[] = " << Units(e.texts[0]) << ";\n";
    } else if (e.kind == kList) {
      for (size_t k = 0; k < e.texts.size(); ++k)
        o << "const char16_t r" << i << "_" << k << "[] = " << Units(e.texts[k]) << ";\n";
      o << "const char16_t* const r" << i << "[] = {";
      for (size_t k = 0; k < e.texts.size(); ++k) o << "r" << i << "_" << k << ", ";
      o << "nullptr};\n";
    } else if (e.kind == kDialog) {
      for (size_t k = 0; k < e.items.size(); ++k)
        o << "const char16_t r" << i << "_" << k << "[] = " << Units(e.items[k].text) << ";\n";
      o << "const GXRESDIALOGITEM r" << i << "[] = {\n";
      for (size_t k = 0; k < e.items.size(); ++k) {
        const DialogItem& it = e.items[k];
        o << "  {" << it.kind << ", " << it.flags << "u, " << it.control << ", INT64_C(" << it.value << "), "
          << it.lower << ", " << it.upper << ", " << it.unitFormat << ", " << it.entries << "u, " << it.textSize
          << ", r" << i << "_" << k << "},\n";
      }
      o << "};\n";
      for (size_t k = 0; k < e.items.size(); ++k) {
        o << "const char16_t rL" << i << "_" << k << "[] = " << Units(e.items[k].label) << ";\n";
        o << "const char16_t rG" << i << "_" << k << "[] = " << Units(e.items[k].group) << ";\n";
      }
      o << "const GXRESITEMLOOK rL" << i << "[] = {\n";
      for (size_t k = 0; k < e.items.size(); ++k) {
        const DialogItem& it = e.items[k];
        o << "  {rL" << i << "_" << k << ", rG" << i << "_" << k << ", " << it.x << ", " << it.y << ", " << it.width
          << ", " << it.height << ", " << it.hints << "u},\n";
      }
      o << "};\n";
      o << "const char16_t rT" << i << "[] = " << Units(e.title) << ";\n";
      o << "const GXRESDIALOGLOOK rD" << i << " = {rT" << i << ", " << e.buttons << "u, " << e.width << ", "
        << e.height << ", rL" << i << "};\n";
    } else if (e.kind == kMenu) {
      for (size_t k = 0; k < e.texts.size(); ++k)
        o << "const char16_t r" << i << "_" << k << "[] = " << Units(e.texts[k]) << ";\n";
      o << "const GXRESMENUITEM r" << i << "[] = {";
      for (size_t k = 0; k < e.records.size(); ++k)
        o << "{" << e.records[k].first << ", " << e.records[k].second << ", r" << i << "_" << k << "}, ";
      o << "{0, 0, nullptr}};\n";
    } else if (e.kind == kData) {
      o << "const unsigned char r" << i << "[] = {";
      for (char c : e.bytes) o << static_cast<unsigned>(static_cast<unsigned char>(c)) << ", ";
      o << "0};\n";
    } else {
      o << "const uint16_t r" << i << "[] = {";
      for (uint16_t w : e.words) o << w << ", ";
      o << "0};\n";
    }
  }
  o << "const GXRESENTRY entries[] = {\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    size_t count = e.kind == kString ? e.texts[0].size()
                   : e.kind == kList ? e.texts.size()
                   : e.kind == kMenu ? e.records.size()
                   : e.kind == kDialog ? e.items.size()
                   : e.kind == kData ? e.bytes.size()
                                     : e.words.size();
    o << "  {" << e.kind << ", " << e.id << ", " << count << ", r" << i << "},\n";
  }
  // Each dialog's look, under the dialog's id (its kind sorts after every
  // other, so the table stays in order).
  size_t looks = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind == kDialog) {
      o << "  {" << kDialogLook << ", " << entries[i].id << ", " << entries[i].items.size() << ", &rD" << i << "},\n";
      ++looks;
    }
  if (entries.empty()) o << "  {0, 0, 0, nullptr},\n";
  o << "};\n}  // namespace\n\n"
    << "extern const GXRESTABLE gxres_" << module << ";\n"
    << "const GXRESTABLE gxres_" << module << " = {\"" << module << "\", " << entries.size() + looks << ", entries};\n";
  *cpp = o.str();
  return true;
}

}  // namespace gxres
