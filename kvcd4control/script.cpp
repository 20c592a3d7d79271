// The script host's statements, read into their parts.
#include "kvcd4control/script.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "kvos/utf.h"

namespace kvc {
namespace {

// Reads forward through one line. It holds a reference, so the line must outlive the cursor.
struct Cursor {
  const std::string& s;
  size_t at = 0;
  void Blanks() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r')) ++at;
  }
  // Blanks are skipped even when the character does not match; otherwise the position stays, so
  // another form can be tried.
  bool Eat(char c) {
    Blanks();
    if (at < s.size() && s[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // Dots, braces and hyphens belong to a word, so OBJECT.MEMBER or a dotted PROGID comes back in
  // one piece. At any other character the result is empty.
  std::string Word() {
    Blanks();
    const size_t b = at;
    while (at < s.size() && (std::isalnum(static_cast<unsigned char>(s[at])) || s[at] == '_' || s[at] == '.' ||
                             s[at] == '{' || s[at] == '}' || s[at] == '-'))
      ++at;
    return s.substr(b, at - b);
  }
  bool End() {
    Blanks();
    return at >= s.size();
  }
};

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

bool ParseValue(Cursor& c, ScriptValue* v, std::string* why) {
  c.Blanks();
  if (c.at >= c.s.size()) return Fail(why, "a value is missing");
  const char ch = c.s[c.at];
  if (ch == '"') {
    std::string text;
    ++c.at;
    for (;;) {
      if (c.at >= c.s.size()) return Fail(why, "a text is not closed");
      // A doubled quote stands for one quote in the text and a single one ends it: "a""b" is read
      // as a"b.
      if (c.s[c.at] == '"') {
        if (c.at + 1 < c.s.size() && c.s[c.at + 1] == '"') {
          text.push_back('"');
          c.at += 2;
          continue;
        }
        ++c.at;
        break;
      }
      text.push_back(c.s[c.at++]);
    }
    if (!kvos::IsScalarUtf8(text)) return Fail(why, "a text is not UTF-8");
    v->kind = ScriptValue::kText;
    v->text = kvos::ToUtf16(text);
    return true;
  }
  if (ch == '-' || std::isdigit(static_cast<unsigned char>(ch))) {
    // Takes the sign or first digit without a further test; a lone minus is caught below by its
    // length of 0.
    const size_t b = c.at++;
    while (c.at < c.s.size() && std::isdigit(static_cast<unsigned char>(c.s[c.at]))) ++c.at;
    const std::string digits = c.s.substr(b, c.at - b);
    // At most ten digits are read as a number; a longer run is out of range.
    const size_t length = digits[0] == '-' ? digits.size() - 1 : digits.size();
    // Ten digits always fit a long long, so the range test below decides: 2147483648 passes here
    // and fails there. Leading zeros count as digits too.
    if (length == 0 || length > 10) return Fail(why, "not a 32-bit number: " + digits);
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(digits.c_str(), &end, 10);
    if (*end || errno || n < INT32_MIN || n > INT32_MAX) return Fail(why, "not a 32-bit number: " + digits);
    v->kind = ScriptValue::kNumber;
    v->number = static_cast<int32_t>(n);
    return true;
  }
  const std::string w = c.Word();
  if (w == "null") {
    v->kind = ScriptValue::kNull;
    return true;
  }
  if (w.empty()) return Fail(why, "no object named " + c.s.substr(c.at, 1));
  // Any other word is taken as an object name; whether such an object exists is not checked here.
  v->kind = ScriptValue::kObject;
  v->object = w;
  return true;
}

}  // namespace

bool ParseScriptStatement(const std::string& line, ScriptStatement* out, std::string* why) {
  *out = ScriptStatement{};
  Cursor c{line};
  // A blank line or a comment succeeds and leaves out as a default statement.
  if (c.End() || line[c.at] == '#') return true;
  std::string first = c.Word();
  if (first == "print") {
    out->print = true;
    first = c.Word();
  }
  // name = new PROGID
  if (!out->print && !first.empty() && first.find('.') == std::string::npos && c.Eat('=')) {
    if (c.Word() != "new") return Fail(why, "expected: " + first + " = new PROGID");
    const std::string progId = c.Word();
    if (progId.empty()) return Fail(why, "expected: " + first + " = new PROGID");
    if (!c.End()) return Fail(why, "unexpected text after " + progId);
    out->kind = ScriptStatement::kCreate;
    out->variable = first;
    out->progId = progId;
    return true;
  }
  const size_t dot = first.find('.');
  if (dot == std::string::npos) return Fail(why, "expected OBJECT.MEMBER: " + first);
  // The split is at the first dot: a.b.c gives the variable a and the member b.c.
  out->variable = first.substr(0, dot);
  out->member = first.substr(dot + 1);
  if (out->variable.empty()) return Fail(why, "expected OBJECT.MEMBER: " + first);
  if (c.Eat('(')) {
    out->call = true;
    if (!c.Eat(')')) {
      // After a comma another value must follow, so a.b(1,) fails; the empty pair a.b() was
      // handled before the loop.
      for (;;) {
        ScriptValue v;
        if (!ParseValue(c, &v, why)) return false;
        out->arguments.push_back(std::move(v));
        if (c.Eat(')')) break;
        if (!c.Eat(',')) return Fail(why, "expected , or ) in the arguments of " + out->member);
      }
    }
  }
  // The assigned value becomes the last argument, behind those in parentheses: a.b(2) = "x" gives
  // the arguments 2 and "x", with both call and put set.
  if (c.Eat('=')) {
    ScriptValue v;
    if (!ParseValue(c, &v, why)) return false;
    out->arguments.push_back(std::move(v));
    out->put = true;
  }
  if (!c.End()) return Fail(why, "unexpected text: " + line.substr(c.at));
  // Set only once the whole line has been read, so a member statement that fails keeps the default
  // kind.
  out->kind = ScriptStatement::kMember;
  return true;
}

}  // namespace kvc
