// kvcd4ctl: drives the automation control's objects from a script, as a
// script host would, and registers the designer for them to find.
//
//   kvcd4ctl register PROGRAM --uid ID [--priority N]
//   kvcd4ctl unregister
//   kvcd4ctl run SCRIPT            (one statement a line; "-" reads stdin)
//   kvcd4ctl -e STATEMENT...       (statements given as arguments)
//
// Statements:
//   app = new KVCD5Control.App      make an object by ProgID or class id
//   app.nCopies = 3                 put a property
//   list.TrackTitle(1) = "Song"     put an indexed property
//   app.Print()                     call a member (its result is printed)
//   print app.Installed             get a property and print it
// Values: decimal numbers, "texts" (a double quote doubled inside), null,
// or an object variable. Lines starting with # are comments. A member that
// starts the designer waits for it; a designer that fails fails the
// statement (exit 2).
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "kvcd4control/control.h"
#include "kvos/cliargs.h"
#include "kvos/codepage.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

const kvcli::Tool kTool = {
    "kvcd4ctl",
    "usage: kvcd4ctl register PROGRAM --uid ID [--priority N]\n"
    "       kvcd4ctl unregister\n"
    "       kvcd4ctl run SCRIPT|-\n"
    "       kvcd4ctl -e STATEMENT [STATEMENT...]\n"
    "Drives the designer's automation objects from a script, and registers the designer\n"
    "for them to find.\n"
    "  register    writes the install record of the designer at PROGRAM\n"
    "  unregister  removes it\n"
    "  run         runs the statements of SCRIPT (\"-\": standard input)\n"
    "  -e          runs the statements given\n"
    "  --help, --version\n",
    {{"--uid", 1}, {"--priority", 1}, {"-e", 0}}};

struct Host {
  std::map<std::string, std::shared_ptr<kvcObject>> vars;
  int line = 0;
  std::string where;

  int Fail(const std::string& why) {
    std::fprintf(stderr, "kvcd4ctl: %s%s: %s\n", where.c_str(), line ? (":" + std::to_string(line)).c_str() : "",
                 why.c_str());
    return 2;
  }
};

struct Cursor {
  const std::string& s;
  size_t at = 0;
  void Blanks() {
    while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\r')) ++at;
  }
  bool Eat(char c) {
    Blanks();
    if (at < s.size() && s[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  std::string Word() {
    Blanks();
    size_t b = at;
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

bool ParseValue(Host& h, Cursor& c, kvcVariant* v, std::string* why) {
  c.Blanks();
  if (c.at >= c.s.size()) return *why = "a value is missing", false;
  const char ch = c.s[c.at];
  if (ch == '"') {
    std::string text;
    ++c.at;
    for (;;) {
      if (c.at >= c.s.size()) return *why = "a text is not closed", false;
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
    if (!kvos::IsScalarUtf8(text)) return *why = "a text is not UTF-8", false;
    *v = kvcVariant::Str(kvos::ToUtf16(text));
    return true;
  }
  if (ch == '-' || std::isdigit(static_cast<unsigned char>(ch))) {
    const size_t b = c.at++;
    while (c.at < c.s.size() && std::isdigit(static_cast<unsigned char>(c.s[c.at]))) ++c.at;
    const std::string digits = c.s.substr(b, c.at - b);
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(digits.c_str(), &end, 10);
    if (*end || digits == "-" || errno || n < INT32_MIN || n > INT32_MAX)
      return *why = "not a 32-bit number: " + digits, false;
    *v = kvcVariant::Int(static_cast<int32_t>(n));
    return true;
  }
  const std::string w = c.Word();
  if (w == "null") {
    *v = kvcVariant::Str(std::nullopt);
    return true;
  }
  auto it = h.vars.find(w);
  if (w.empty() || it == h.vars.end()) return *why = "no object named " + (w.empty() ? c.s.substr(c.at, 1) : w), false;
  v->kind = kvcVariant::kObject;
  v->obj = it->second;
  return true;
}

void Print(const kvcVariant& v) {
  if (v.kind == kvcVariant::kInt) std::printf("%d\n", v.i);
  else if (v.kind == kvcVariant::kStr) std::printf("%s\n", v.s ? kvos::ToUtf8(*v.s).c_str() : "<null>");
  else if (v.kind == kvcVariant::kObject) std::printf("<object %s>\n", v.obj->ClassName());
  std::fflush(stdout);
}

int Statement(Host& h, const std::string& text) {
  Cursor c{text};
  if (c.End() || text[c.at] == '#') return 0;
  bool print = false;
  std::string first = c.Word();
  if (first == "print") {
    print = true;
    first = c.Word();
  }
  // name = new PROGID
  if (!print && first.find('.') == std::string::npos && c.Eat('=')) {
    if (c.Word() != "new") return h.Fail("expected: " + first + " = new PROGID");
    const std::string progId = c.Word();
    if (!c.End()) return h.Fail("unexpected text after " + progId);
    std::shared_ptr<kvcObject> o = kvcCreateObject(progId);
    if (!o) return h.Fail("no class is registered as " + progId);
    h.vars[first] = o;
    return 0;
  }
  const size_t dot = first.find('.');
  if (dot == std::string::npos) return h.Fail("expected OBJECT.MEMBER: " + first);
  const std::string var = first.substr(0, dot), member = first.substr(dot + 1);
  auto it = h.vars.find(var);
  if (it == h.vars.end()) return h.Fail("no object named " + var);
  kvcObject* o = it->second.get();
  const int32_t id = o->GetIDOfName(member);
  if (id < 0) return h.Fail(std::string(o->InterfaceName()) + " has no member " + member);
  std::vector<kvcVariant> args;
  bool call = false;
  std::string why;
  if (c.Eat('(')) {
    call = true;
    if (!c.Eat(')')) {
      for (;;) {
        kvcVariant v;
        if (!ParseValue(h, c, &v, &why)) return h.Fail(why);
        args.push_back(v);
        if (c.Eat(')')) break;
        if (!c.Eat(',')) return h.Fail("expected , or ) in the arguments of " + member);
      }
    }
  }
  int kind = KVC_GET;
  if (c.Eat('=')) {
    kvcVariant v;
    if (!ParseValue(h, c, &v, &why)) return h.Fail(why);
    args.push_back(v);
    kind = KVC_PUT;
  } else {
    const kvcMember* m = nullptr;
    for (const kvcMember& k : *kvcInterfaceMembers(o->InterfaceName()))
      if (k.dispid == id) m = &k;
    kind = (m->kinds & KVC_METHOD) ? KVC_METHOD : KVC_GET;
    if (kind == KVC_METHOD && !call) return h.Fail(member + " is a method: call it with ()");
  }
  if (!c.End()) return h.Fail("unexpected text: " + text.substr(c.at));
  kvcVariant result;
  switch (o->Invoke(id, kind, args, &result)) {
    case KVC_OK: break;
    case KVC_BAD_ARGS: return h.Fail("wrong arguments for " + member);
    default: return h.Fail(std::string(o->InterfaceName()) + " has no member " + member);
  }
  if (print || (kind == KVC_METHOD && result.kind != kvcVariant::kEmpty)) Print(result);
  // A designer the member started that failed fails the statement: it has
  // said why on standard error itself.
  std::string failed;
  if (kvcTakeDesignerFailure(&failed)) return h.Fail(failed);
  return 0;
}

int RunLines(Host& h, std::istream& in) {
  std::string text;
  while (std::getline(in, text)) {
    ++h.line;
    if (text.size() > 65536) return h.Fail("the line is too long");
    if (const int s = Statement(h, text)) return s;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kvos::UseLocaleCodePage();
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (argc < 2) return kvcli::Refuse(kTool, "no command", nullptr);
  const std::string cmd = argv[1];
  if (cmd == "register") {
    std::string program, uid;
    int32_t priority = 100;
    for (int i = 2; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--uid") && i + 1 < argc) {
        uid = argv[++i];
      } else if (!std::strcmp(argv[i], "--priority") && i + 1 < argc) {
        char* end = nullptr;
        const long v = std::strtol(argv[++i], &end, 10);
        if (*end || v < 1 || v > 1000000) return kvcli::Refuse(kTool, "bad priority", argv[i]);
        priority = static_cast<int32_t>(v);
      } else if (program.empty()) {
        program = argv[i];
      } else {
        return kvcli::Refuse(kTool, "unexpected argument", argv[i]);
      }
    }
    if (program.empty() || uid.empty()) return kvcli::Refuse(kTool, "register needs PROGRAM and --uid", nullptr);
    std::string error;
    if (!kvcRegister(program, uid, priority, &error)) {
      std::fprintf(stderr, "kvcd4ctl: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (cmd == "unregister") {
    if (argc != 2) return kvcli::Refuse(kTool, "unexpected argument", argv[2]);
    if (!kvcUnregister()) {
      std::fprintf(stderr, "kvcd4ctl: cannot remove the install record\n");
      return 1;
    }
    return 0;
  }
  Host h;
  // Each designer a statement starts is waited for, so that its failure
  // is the statement's.
  kvcWaitForDesigners(true);
  if (cmd == "run") {
    if (argc != 3) return kvcli::Refuse(kTool, "run needs one SCRIPT", nullptr);
    h.where = argv[2];
    if (!std::strcmp(argv[2], "-")) {
      h.where = "stdin";
      return RunLines(h, std::cin);
    }
    std::string bytes;
    if (!kvos::ReadFileCapped(argv[2], 16u << 20, &bytes)) {
      std::fprintf(stderr, "kvcd4ctl: cannot read the script %s\n", argv[2]);
      return 1;
    }
    std::istringstream in(bytes);
    return RunLines(h, in);
  }
  if (cmd == "-e") {
    h.where = "statement";
    for (int i = 2; i < argc; ++i) {
      h.line = i - 1;
      if (const int s = Statement(h, argv[i])) return s;
    }
    return 0;
  }
  return kvcli::Refuse(kTool, "unknown command", argv[1]);
}
