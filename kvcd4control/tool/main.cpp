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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvcd4control/control.h"
#include "kvcd4control/script.h"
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

// An argument as the member receives it: a variable's name gives its object.
bool Resolve(Host& h, const kvc::ScriptValue& in, kvcVariant* v, std::string* why) {
  switch (in.kind) {
    case kvc::ScriptValue::kNumber: *v = kvcVariant::Int(in.number); return true;
    case kvc::ScriptValue::kText: *v = kvcVariant::Str(in.text); return true;
    case kvc::ScriptValue::kNull: *v = kvcVariant::Str(std::nullopt); return true;
    case kvc::ScriptValue::kObject: break;
  }
  auto it = h.vars.find(in.object);
  if (it == h.vars.end()) return *why = "no object named " + in.object, false;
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

int Run(Host& h, const kvc::ScriptStatement& st) {
  std::string why;
  if (st.kind == kvc::ScriptStatement::kNothing) return 0;
  if (st.kind == kvc::ScriptStatement::kCreate) {
    std::shared_ptr<kvcObject> o = kvcCreateObject(st.progId);
    if (!o) return h.Fail("no class is registered as " + st.progId);
    h.vars[st.variable] = o;
    return 0;
  }
  auto it = h.vars.find(st.variable);
  if (it == h.vars.end()) return h.Fail("no object named " + st.variable);
  kvcObject* o = it->second.get();
  const int32_t id = o->GetIDOfName(st.member);
  if (id < 0) return h.Fail(std::string(o->InterfaceName()) + " has no member " + st.member);
  std::vector<kvcVariant> args;
  for (const kvc::ScriptValue& a : st.arguments) {
    kvcVariant v;
    if (!Resolve(h, a, &v, &why)) return h.Fail(why);
    args.push_back(v);
  }
  int kind = KVC_GET;
  if (st.put) {
    kind = KVC_PUT;
  } else {
    const kvcMember* m = nullptr;
    for (const kvcMember& k : *kvcInterfaceMembers(o->InterfaceName()))
      if (k.dispid == id) m = &k;
    kind = m && (m->kinds & KVC_METHOD) ? KVC_METHOD : KVC_GET;
    if (kind == KVC_METHOD && !st.call) return h.Fail(st.member + " is a method: call it with ()");
  }
  kvcVariant result;
  switch (o->Invoke(id, kind, args, &result)) {
    case KVC_OK: break;
    case KVC_BAD_ARGS: return h.Fail("wrong arguments for " + st.member);
    default: return h.Fail(std::string(o->InterfaceName()) + " has no member " + st.member);
  }
  if (st.print || (kind == KVC_METHOD && result.kind != kvcVariant::kEmpty)) Print(result);
  // A designer the member started that failed fails the statement: it has
  // said why on standard error itself.
  std::string failed;
  if (kvcTakeDesignerFailure(&failed)) return h.Fail(failed);
  return 0;
}

// Every statement is read before the first one runs: a line that is not a
// statement stops the script with nothing done.
int RunAll(Host& h, const std::vector<std::string>& lines) {
  std::vector<kvc::ScriptStatement> statements(lines.size());
  std::string why;
  for (size_t i = 0; i < lines.size(); ++i) {
    h.line = int(i) + 1;
    if (lines[i].size() > 65536) return h.Fail("the line is too long");
    if (!kvc::ParseScriptStatement(lines[i], &statements[i], &why)) return h.Fail(why);
  }
  for (size_t i = 0; i < statements.size(); ++i) {
    h.line = int(i) + 1;
    if (const int s = Run(h, statements[i])) return s;
  }
  return 0;
}

int RunLines(Host& h, std::istream& in) {
  std::vector<std::string> lines;
  std::string text;
  size_t total = 0;
  while (std::getline(in, text)) {
    total += text.size() + 1;
    // As much as a script file may hold.
    if (total > (16u << 20)) return h.Fail("the script is too long");
    lines.push_back(text);
  }
  return RunAll(h, lines);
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
    return RunAll(h, std::vector<std::string>(argv + 2, argv + argc));
  }
  return kvcli::Refuse(kTool, "unknown command", argv[1]);
}
