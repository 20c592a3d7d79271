// The statements of the control's script host (kvcd4ctl): one statement a
// line, read into its parts before anything runs, so that a line that is
// not a statement is refused without touching an object.
//
//   app = new KVCD5Control.App      make an object by ProgID or class id
//   app.nCopies = 3                 put a property
//   list.TrackTitle(1) = "Song"     put an indexed property
//   app.Print()                     call a member
//   print app.Installed             get a property and print it
//
// Values: decimal numbers (32 bits), "texts" (UTF-8, a double quote doubled
// inside), null, or the name of an object variable. Lines whose first
// character after blanks is # are comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kvcd4control/control.h"

namespace kvc {

struct ScriptValue {
  enum Kind { kNumber, kText, kNull, kObject } kind = kNull;
  int32_t number = 0;
  std::u16string text;
  std::string object;  // the variable's name, for kObject
};

struct ScriptStatement {
  enum Kind { kNothing, kCreate, kMember } kind = kNothing;
  bool print = false;    // "print OBJECT.MEMBER"
  std::string variable;  // the object's variable
  std::string progId;    // kCreate: the class to make
  std::string member;    // kMember: the member's name
  bool call = false;     // arguments in parentheses were given
  bool put = false;      // "= VALUE" follows; the value is the last argument
  std::vector<ScriptValue> arguments;
};

// Reads one line. False, with why (a message naming what is wrong), when
// the line is not a statement; a blank line or a comment is kNothing.
KVCAPI bool ParseScriptStatement(const std::string& line, ScriptStatement* out, std::string* why);

}  // namespace kvc
