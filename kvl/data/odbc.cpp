// Connection strings of ODBC merge sources: reading and replacing the user
// name and password items.
#include "data/odbc.h"

#include <string>

#include "data/merge.h"
#include "gxmemman/strings.h"

namespace {

// One "key=value" item of a connection string.
struct Item {
  size_t begin, end;  // the item's text, without its ';'
  size_t keyEnd;      // the '=' (or end when the item has none)
  bool semicolon;     // a ';' follows
};

// A value in braces: '{', the text with "}}" standing for '}', '}' and
// nothing after. False when v has another form.
bool Unbrace(const std::u16string_view v, std::u16string* out) {
  if (v.size() < 2 || v.front() != u'{') return false;
  std::u16string text;
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i] != u'}') {
      text += v[i];
    } else if (i + 1 < v.size() && v[i + 1] == u'}') {
      text += u'}';
      ++i;
    } else {
      if (i + 1 != v.size()) return false;
      if (out) *out = text;
      return true;
    }
  }
  return false;
}

// The item starting at pos. A value that starts with '{' is a braced value:
// it may hold ';', "}}" stands for '}', and it ends at the first single
// '}', which the end of the text or the ';' before the next item must
// follow. A braced value that no '}' ends, or whose '}' something else
// follows, is an error (*bad set): where the item ends cannot be told, and
// a user name or password behind it could be taken for part of its value.
// Any other value runs to the next ';'.
Item NextItem(const std::u16string_view s, size_t pos, bool* bad) {
  Item it{pos, pos, pos, false};
  size_t i = pos;
  while (i < s.size() && s[i] != u'=' && s[i] != u';') ++i;
  it.keyEnd = i;
  if (i < s.size() && s[i] == u'=' && i + 1 < s.size() && s[i + 1] == u'{') {
    bool closed = false;
    for (size_t j = i + 2; j < s.size(); ++j) {
      if (s[j] != u'}') continue;
      if (j + 1 < s.size() && s[j + 1] == u'}') {
        ++j;
        continue;
      }
      closed = j + 1 == s.size() || s[j + 1] == u';';
      if (closed) i = j + 1;
      break;
    }
    if (!closed) *bad = true;
  }
  while (i < s.size() && s[i] != u';') ++i;
  it.end = i;
  it.semicolon = i < s.size();
  return it;
}

// Whether an item's key is `key`, case ignored. Blanks around a key are no
// part of it ("DSN=x; PWD=y" names a password, as drivers read it), so a
// password written that way is found, scrambled and replaced like any.
bool KeyIs(const std::u16string_view s, const Item& it, const char16_t* key) {
  if (it.keyEnd >= it.end) return false;  // no '='
  size_t b = it.begin, e = it.keyEnd;
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  std::u16string k(s.substr(b, e - b));
  return gxCompareStrings(k.c_str(), key, TRUE) == 0;
}

// The credential an item holds: a user name ("UID", or "USER" as some
// drivers name it) or a password ("PWD", or "PASSWORD"); anything else is
// another item.
enum class Credential { kNone, kUser, kPassword };
Credential CredentialOf(const std::u16string_view s, const Item& it) {
  if (KeyIs(s, it, u"UID") || KeyIs(s, it, u"USER")) return Credential::kUser;
  if (KeyIs(s, it, u"PWD") || KeyIs(s, it, u"PASSWORD")) return Credential::kPassword;
  return Credential::kNone;
}

bool IsCredentialKey(const std::u16string& key) {
  for (const char16_t* k : {u"UID", u"USER", u"PWD", u"PASSWORD"})
    if (gxCompareStrings(key.c_str(), k, TRUE) == 0) return true;
  return false;
}

// The value of an item, without braces.
std::u16string ValueOf(const std::u16string_view s, const Item& it) {
  std::u16string_view v = s.substr(it.keyEnd + 1, it.end - it.keyEnd - 1);
  std::u16string out;
  if (Unbrace(v, &out)) return out;
  return std::u16string(v);
}

// A value as written into a connection string.
std::u16string Quoted(GXCSTR value) {
  std::u16string v(value);
  if (v.find_first_of(u";{}") == std::u16string::npos) return v;
  std::u16string out = u"{";
  for (char16_t c : v) {
    out += c;
    if (c == u'}') out += u'}';
  }
  return out + u"}";
}

void CopyOut(const std::u16string& v, GXSTR buffer, int32_t size) {
  if (buffer && size > 0) gxCopyString(buffer, v.c_str(), size);
}

// Whether a braced value holds what reads as a credential item behind
// a ';' in it (spaces and case ignored): a brace the writer of the text
// meant to close before that ';', whose credentials would be taken for
// part of another value. Blanks (spaces and tabs) around a key are no part
// of it, as for the items outside braces. (A scrambled password never holds
// a ';'.)
bool HidesCredentials(const std::u16string_view s, const Item& it) {
  if (it.keyEnd + 1 >= it.end || s[it.keyEnd + 1] != u'{') return false;
  const std::u16string_view v = s.substr(it.keyEnd + 2, it.end - it.keyEnd - 2);
  const size_t first = v.find(u';');
  if (first == std::u16string_view::npos) return false;
  for (size_t at = first + 1; at <= v.size();) {
    size_t k = at;
    while (k < v.size() && (v[k] == u' ' || v[k] == u'\t')) ++k;
    size_t e = k;
    while (e < v.size() && v[e] != u'=' && v[e] != u';') ++e;
    if (e < v.size() && v[e] == u'=') {
      size_t n = e;
      while (n > k && (v[n - 1] == u' ' || v[n - 1] == u'\t')) --n;
      const std::u16string key(v.substr(k, n - k));
      if (IsCredentialKey(key)) return true;
    }
    const size_t next = v.find(u';', at);
    if (next == std::u16string_view::npos) break;
    at = next + 1;
  }
  return false;
}

}  // namespace

int32_t mrgOdbcGetCredentials(GXCSTR connection, GXSTR user, int32_t userSize, GXSTR password,
                              int32_t passwordSize) {
  if (user && userSize > 0) user[0] = 0;
  if (password && passwordSize > 0) password[0] = 0;
  if (!connection) return 1;
  try {
    const std::u16string_view s(connection);
    std::u16string u, p;
    for (size_t pos = 0; pos < s.size();) {
      bool bad = false;
      Item it = NextItem(s, pos, &bad);
      if (bad || HidesCredentials(s, it)) return 0;
      const Credential kind = CredentialOf(s, it);
      if (kind == Credential::kUser) u = ValueOf(s, it);
      else if (kind == Credential::kPassword) p = ValueOf(s, it);
      pos = it.end + 1;
    }
    CopyOut(u, user, userSize);
    CopyOut(p, password, passwordSize);
    return 1;
  } catch (...) {
    return 0;
  }
}

int32_t mrgOdbcGetStoredPassword(GXCSTR connection, GXSTR password, int32_t passwordSize) {
  if (password && passwordSize > 0) password[0] = 0;
  if (!connection) return 0;
  try {
    const std::u16string_view s(connection);
    std::u16string p;
    bool found = false;
    for (size_t pos = 0; pos < s.size();) {
      bool bad = false;
      Item it = NextItem(s, pos, &bad);
      if (bad || HidesCredentials(s, it)) return 0;
      if (KeyIs(s, it, u"PWD")) {
        p = ValueOf(s, it);
        found = true;
      }
      pos = it.end + 1;
    }
    CopyOut(p, password, passwordSize);
    return found ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

GXSTR mrgOdbcSetCredentials(GXPOOL* pool, GXCSTR sourceText, GXCSTR user, GXCSTR password) {
  if (!user) user = u"";
  if (!password) password = u"";
  GXCSTR connection, statement;
  mrgSplitSourceText(sourceText, &connection, &statement);
  try {
    std::u16string out;
    bool userMet = false, passwordMet = false;
    auto append = [&out](const char16_t* key, GXCSTR value) {
      if (out.empty() || out.back() != u';') out += u';';
      out += key;
      out += Quoted(value);
    };
    if (!connection) {
      if (*user) out += u";UID=" + Quoted(user);
      if (*password) out += u";PWD=" + Quoted(password);
      out += u';';
    } else {
      const std::u16string_view s(connection);
      for (size_t pos = 0; pos < s.size();) {
        bool bad = false;
        Item it = NextItem(s, pos, &bad);
        if (bad || HidesCredentials(s, it)) return nullptr;
        pos = it.end + 1;
        std::u16string text;
        const Credential kind = CredentialOf(s, it);
        if (kind == Credential::kUser) {
          userMet = true;
          if (!*user) continue;
          text = u"UID=" + Quoted(user);
        } else if (kind == Credential::kPassword) {
          passwordMet = true;
          if (!*password) continue;
          text = u"PWD=" + Quoted(password);
        } else {
          text = std::u16string(s.substr(it.begin, it.end - it.begin));
        }
        out += text;
        if (it.semicolon) out += u';';
      }
      if (!userMet && *user) append(u"UID=", user);
      if (!passwordMet && *password) append(u"PWD=", password);
    }
    return mrgJoinSourceText(pool, out.c_str(), statement);
  } catch (...) {
    return nullptr;
  }
}
