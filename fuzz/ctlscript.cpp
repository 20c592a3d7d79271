// Fuzz target: a script of the control's script host, read statement by
// statement as kvcd4ctl reads it before it runs anything. Nothing runs: a
// statement read must name its parts consistently.
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzztarget.h"
#include "kvcd4control/script.h"

KV_FUZZ_TARGET(ctlscript) {
  if (size > (1u << 20)) return 0;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line, why;
  while (std::getline(in, line)) {
    kvc::ScriptStatement st;
    if (!kvc::ParseScriptStatement(line, &st, &why)) {
      if (why.empty()) std::abort();  // a refusal says why
      why.clear();
      continue;
    }
    switch (st.kind) {
      case kvc::ScriptStatement::kNothing:
        if (!st.arguments.empty()) std::abort();
        break;
      case kvc::ScriptStatement::kCreate:
        if (st.variable.empty() || st.progId.empty() || !st.arguments.empty()) std::abort();
        break;
      case kvc::ScriptStatement::kMember:
        if (st.variable.empty() || (st.put && st.arguments.empty())) std::abort();
        for (const kvc::ScriptValue& v : st.arguments)
          if (v.kind == kvc::ScriptValue::kObject && v.object.empty()) std::abort();
        break;
    }
  }
  return 0;
}
