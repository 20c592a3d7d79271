// The application engine: the install search, and the members that start
// the designer with a document, a playlist or a request file. A designer
// that already runs takes what a new start hands over on its channel.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kvcd4control/control.h"
#include "kvcd4control/ini.h"
#include "kvos/utf.h"

// Finds an installed designer program and starts it to open or print documents and playlists. The
// starting and version members run FindInstall anew, which searches by hint, variant code and
// level and fills in the path, version and found_; found_ must be tested first, because the other
// fields keep the result of an earlier search. At levels other than 5 the job becomes one switch
// argument, built by MakeLine and run by StartArgs. At level 5 it is written into an open or print
// request, which OpenOrPrint saves to a temporary file and names on the command line.
extern char** environ;

namespace {

// Reading stops at the first part that does not fit and the parts after it stay 0: "5.10" gives 5,
// 10, 0 and "6.x.2" gives 6, 0, 0.
void ParseVersion(const std::u16string& text, int32_t* major, int32_t* minor, int32_t* revision) {
  // "%d.%d.%d": a part that cannot be read counts as 0.
  int parts[3] = {0, 0, 0};
  const std::string s = kvos::ToUtf8(text);
  std::sscanf(s.c_str(), "%d.%d.%d", &parts[0], &parts[1], &parts[2]);
  *major = parts[0];
  *minor = parts[1];
  *revision = parts[2];
}

// Links are followed, and folders and unreadable files are refused. An empty path counts as
// absent, so an install entry without a Cfg value drops out here.
bool FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

// Keeps the folder with its slash: "/opt/d/prog" with "bcdmap.ini" gives "/opt/d/bcdmap.ini". A
// path without a slash gives the bare name.
std::string ReplaceFileNamePart(const std::string& path, const std::string& name) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// A variant code names a key file: it must be a plain name.
bool SafeCode(const std::u16string& code) {
  // The code becomes part of a path below the data folder, so separators and the dot names must
  // not get through, or the key file could lie outside that folder.
  if (code.empty() || code == u"." || code == u"..") return false;
  for (char16_t c : code)
    if (c == u'/' || c == u'\\' || c < 0x20) return false;
  return true;
}

std::u16string Quoted(const std::u16string& s) { return u"\"" + s + u"\""; }

}  // namespace

// Splits "first;second" into the two code slots, each with its own exact-only mark.
// "exactonly_KVCDX_A;KVCDX_B" gives codes "KVCDX_A" (exact) and "KVCDX_B" (not exact) and a count
// of 2. Without a semicolon slot 1 keeps its old content, and codeCount_ of 1 keeps FindInstall
// from reading it.
void CApp::SetVarCode(const std::u16string& text) {
  std::u16string copy = text;
  codeCount_ = 1;
  const size_t semi = copy.find(u';');
  if (semi != std::u16string::npos) {
    // The second half must be copied out before the erase below cuts it off. The split is at the
    // first semicolon, so a further one stays inside the second code.
    std::u16string second = copy.substr(semi + 1);
    exactOnly_[1] = kvc::StartsNoCase(second, "exactonly_") ? 1 : 0;
    // 10 is the length of "exactonly_".
    if (exactOnly_[1]) second.erase(0, 10);
    codes_[1].Assign(second);
    copy.erase(semi);
    codeCount_ = 2;
  }
  exactOnly_[0] = kvc::StartsNoCase(copy, "exactonly_") ? 1 : 0;
  if (exactOnly_[0]) copy.erase(0, 10);
  codes_[0].Assign(copy);
}

bool CApp::PathUnderHint(const std::u16string& program, const std::u16string& hint) {
  // Both made absolute (links resolved where the path exists), compared
  // over the length of the shorter one.
  auto full = [](const std::u16string& p) {
    std::string s = kvos::ToUtf8(p);
    char buf[PATH_MAX];
    // realpath fails for a path that does not exist. Then a relative path only gets the current
    // folder in front, and links or ".." parts in it stay as they are.
    if (::realpath(s.c_str(), buf)) return std::string(buf);
    if (!s.empty() && s[0] != '/') {
      char cwd[PATH_MAX];
      if (::getcwd(cwd, sizeof cwd)) s = std::string(cwd) + "/" + s;
    }
    return s;
  };
  const std::string a = full(program), b = full(hint);
  // With program "/opt/kv/d" and hint "/opt/kv" the first 7 characters are compared and match. The
  // hint may also be the longer of the two, such as a file inside the program's folder path.
  const size_t n = std::min(a.size(), b.size());
  return a.compare(0, n, b, 0, n) == 0;
}

// Walks the registry entries, then the INI entries, and keeps the one with the highest priority
// that meets the minimum version, whose program file exists and, with hintTest, whose path agrees
// with the hint. It writes the result fields only for an entry that beats bestPriority_, so the
// caller must set that to 0 before a new search.
void CApp::RecordStrategy(int32_t minMajor, int32_t minMinor, bool hintTest) {
  for (int source = 0; source < 2; ++source) {
    std::unique_ptr<CInstallFinder> f = source == 0 ? NewInstallFinderREG() : NewInstallFinderINI();
    f->Reset();
    while (f->Next()) {
      std::u16string name, language, version, cfg, uid;
      f->GetString("Name", u"none", &name);
      if (!kvc::StartsNoCase(name, "KVCD")) continue;
      f->GetString("Language", u"", &language);
      f->GetString("Version", u"3.00.00", &version);
      int32_t major = 0, minor = 0, revision = 0;
      ParseVersion(version, &major, &minor, &revision);
      // The minor number counts only when the majors are equal: with a minimum of 3.15, version
      // 4.00 passes and 3.11 does not. The default 3.00.00 lies below the minimums FindInstall
      // uses, so an entry without a version is not taken.
      if (!(major > minMajor || (major == minMajor && minor >= minMinor))) continue;
      f->GetString("Cfg", u"", &cfg);
      if (!FileExists(kvos::ToUtf8(cfg))) continue;
      f->GetString("uid", u"", &uid);
      // An entry without a priority counts as 100.
      const int32_t priority = f->GetInt("Priority", 100);
      if (hintTest && !PathUnderHint(cfg, hint_.Str())) continue;
      // The comparison is strict, so among equal priorities the first one seen stays and a
      // registry entry wins over an INI entry. As the best starts at 0, an entry with priority 0
      // or less is not chosen.
      if (priority > bestPriority_) {
        programPath_.Assign(cfg);
        installId_.Assign(uid);
        language_.Assign(language);
        major_ = major;
        minor_ = minor;
        revision_ = revision;
        found_ = 1;
        viaVariant_ = 0;
        bestPriority_ = priority;
      }
    }
  }
}

// Looks the code up in its own key file and takes the program of the highest "version\" section
// that passes the check, else that of the "Key" section. The result fields change only on success,
// so a failed lookup leaves them for the next strategy.
bool CApp::FindVariantInstall(const std::u16string& code, bool requirePriority) {
  if (!SafeCode(code)) return false;
  kvc::Ini key;
  if (!key.Load(kvcDataFolder() + "/KVCDX/" + kvos::ToUtf8(code) + ".ini")) return false;
  auto check = [&](const std::string& section, std::string* path) {
    if (!key.HasSection(section)) return false;
    *path = key.GetString(section, "Path", "");
    if (!FileExists(*path)) return false;
    // A section without a priority counts as 0. It fails the strict lookup and can pass only the
    // later one that does not ask for a priority.
    return !requirePriority || kvc::ParseDecimal(key.GetString(section, "Priority", "0")) > 0;
  };
  std::string found;
  int32_t bestMajor = 0, bestMinor = 0;
  for (const std::string& section : key.Sections()) {
    // The prefix is 8 characters long, and what follows is the version: "version\6.2" gives major
    // 6, minor 2, and "version\6" gives minor 0.
    if (section.compare(0, 8, "version\\") != 0) continue;
    const std::string v = section.substr(8);
    const size_t dot = v.find('.');
    const int32_t major = kvc::ParseDecimal(v.substr(0, dot));
    const int32_t minor = dot == std::string::npos ? 0 : kvc::ParseDecimal(v.substr(dot + 1));
    std::string path;
    // The version is compared first, so a file is looked for only when its section would replace
    // the best so far. A higher version whose file is missing does not displace a lower one that
    // exists.
    if ((major > bestMajor || (major == bestMajor && minor > bestMinor)) && check(section, &path)) {
      bestMajor = major;
      bestMinor = minor;
      found = path;
    }
  }
  // A section such as "version\0.5" can have set a path while the major stayed 0. That path is
  // dropped, so the "Key" section decides.
  if (bestMajor <= 0) {
    found.clear();
    std::string path;
    if (check("Key", &path)) found = path;
  }
  if (found.empty()) return false;
  kvc::Ini map;
  // The install id comes from the map file beside the program. The load result is not tested:
  // without that file the id is read from an empty map and falls back to the empty string.
  map.Load(ReplaceFileNamePart(found, "bcdmap.ini"));
  programPath_.Assign(kvos::ToUtf16(found));
  installId_.Assign(kvos::ToUtf16(map.GetString("App1", "UID", "")));
  language_.Assign(u"");
  // The version found in the section name is not carried over. For such an install the version
  // members answer 0, and HandOverPlaylist chooses the Unicode form only at level 5.
  major_ = minor_ = revision_ = 0;
  found_ = 1;
  viaVariant_ = 1;
  return true;
}

// Tries the codes in order, and the first code goes through both passes before the second is
// looked at. Within a pass the order is hint, variant with a priority, whichever registered
// install is best, then variant without a priority.
void CApp::FindInstall() {
  // With no code set the loop still runs once, so that a hint alone can find an install.
  const int32_t codes = codeCount_ > 0 ? codeCount_ : 1;
  for (int32_t k = 0; k < codes; ++k) {
    const CBCDString& code = codes_[k];
    const bool hintGiven = !hint_.IsBlank();
    bool codeGiven = !code.IsBlank();
    // From level 4 on, a code that was set but is blank still counts as given, so the search goes
    // on to the general strategy instead of ending below.
    if (code.IsBlank() && level_ >= 4 && codeCount_ > 0) codeGiven = true;
    found_ = 0;
    bestPriority_ = 0;
    if (!hintGiven && !codeGiven) return;
    const bool variant = !code.IsBlank() && kvc::StartsNoCase(code.Str(), "KVCDX_");
    for (int pass = 1; pass <= 2 && !found_; ++pass) {
      // The first pass wants version 6.0 or later; only when it finds nothing does the second
      // accept older ones, down to a minimum set by the level. At level 3 a 5.2 install is passed
      // over first and taken in the second pass, while 3.14 is refused in both.
      int32_t minMajor = 6, minMinor = 0;
      if (pass == 2) {
        if (level_ <= 2) minMajor = 3, minMinor = 11;
        else if (level_ == 3) minMajor = 3, minMinor = 15;
        else if (level_ == 4) minMajor = 4, minMinor = 0;
        else minMajor = 5, minMinor = 0;
      }
      if (hintGiven) RecordStrategy(minMajor, minMinor, true);
      if (!found_ && variant) FindVariantInstall(code.Str(), true);
      // This step ignores both hint and code. The exact-only mark turns it off, so that a client
      // asking for one variant is not given another install.
      if (!found_ && !exactOnly_[k]) RecordStrategy(minMajor, minMinor, false);
      if (!found_ && variant) FindVariantInstall(code.Str(), false);
    }
    if (found_) return;
  }
}

// ---- Starting the designer ----

namespace {
// Guards both the wait switch and the failure text below.
std::mutex g_waitMutex;
bool g_waitForDesigners = false;
std::string g_designerFailure;  // the first since it was last taken
}  // namespace

void kvcWaitForDesigners(bool on) {
  std::lock_guard<std::mutex> lock(g_waitMutex);
  g_waitForDesigners = on;
}

// Hands out the kept failure and clears it, so a second call answers false until another start
// fails. The text is cleared even when why is null.
bool kvcTakeDesignerFailure(std::string* why) {
  std::lock_guard<std::mutex> lock(g_waitMutex);
  if (g_designerFailure.empty()) return false;
  if (why) *why = g_designerFailure;
  g_designerFailure.clear();
  return true;
}

// Runs the program named by the first argument, or just notes the arguments when recordStarts_ is
// set. Whether the call returns at once or after the designer has ended depends on the wait
// switch.
void CApp::StartArgs(const std::vector<std::u16string>& args) {
  std::vector<std::string> argv;
  for (const std::u16string& a : args) argv.push_back(kvos::ToUtf8(a));
  if (recordStarts_) {
    starts_.push_back(argv);
    return;
  }
  // These pointers lead into the strings of argv, which must stay unchanged until the start is
  // done. The closing null ends the list for posix_spawn.
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  bool wait = false;
  {
    // The switch is copied and the lock released before the wait. Held through waitpid, it would
    // block the two functions above until the designer ends.
    std::lock_guard<std::mutex> lock(g_waitMutex);
    wait = g_waitForDesigners;
  }
  if (wait && !raw.empty() && raw[0]) {
    // The host waits for the designer and keeps how it ended.
    std::string line;
    for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
    std::string failure;
    pid_t child = 0;
    // posix_spawn returns its error number instead of setting errno, so that return value goes to
    // strerror. The first argument is used as a path, without a search through PATH.
    const int spawned = ::posix_spawn(&child, raw[0], nullptr, nullptr, raw.data(), environ);
    if (spawned != 0) {
      failure = "the designer could not be started (" + line + "): " + std::strerror(spawned);
    } else {
      int status = 0;
      pid_t r;
      // A signal to the host can interrupt the wait without the child having ended, so the wait is
      // repeated.
      while ((r = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
      }
      if (r < 0) failure = "the designer's end was not seen (" + line + ")";
      else if (WIFSIGNALED(status))
        failure = "the designer was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + line + ")";
      else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        failure = "the designer ended with exit code " + std::to_string(WEXITSTATUS(status)) + " (" + line + ")";
    }
    if (!failure.empty()) {
      std::lock_guard<std::mutex> lock(g_waitMutex);
      // An earlier failure that was not yet taken is kept, and later ones are dropped until then.
      if (g_designerFailure.empty()) g_designerFailure = failure;
    }
    return;
  }
  // The designer is not waited for: it is started in a child that ends at
  // once, so it is nobody's child and leaves no zombie behind.
  pid_t pid = ::fork();
  // The child leaves through _exit, which skips exit handlers and does not flush the output
  // buffers copied from the host.
  if (pid == 0) {
    pid_t grandchild = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    ::posix_spawn(&grandchild, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::_exit(0);
  }
  // This wait is short, since the child ends right after the spawn. It collects the child itself,
  // which would otherwise stay as a zombie.
  if (pid > 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Gives an empty string when the settings are one copy, dialog shown and merge record 0, and
// MakeLine then leaves the argument out. Two copies with the dialog shown give "-o:1,2,0".
std::u16string CApp::PrintOptionsArg() const {
  if (copies_ == 1 && showPrintDialog_ != 0 && mergeRecordStart_ == 0) return std::u16string();
  char buf[64];
  std::snprintf(buf, sizeof buf, "-o:%d,%d,%d", showPrintDialog_ ? 1 : 0, copies_, mergeRecordStart_);
  return kvos::ToUtf16(buf);
}

// A start at levels 1 to 4: the program, the print options when asked for,
// then at most one switch argument. The text form is what the command line
// reads as; the program gets the same arguments one by one.
namespace {
struct Line {
  std::vector<std::u16string> args;
  std::u16string text;
};
}  // namespace

// A null sw means no switch. Only the text form has quotes, so the program receives its arguments
// without them.
static Line MakeLine(const std::u16string& program, const std::u16string& options, const std::u16string* sw) {
  Line l;
  l.args.push_back(program);
  l.text = program;
  if (!options.empty()) {
    l.args.push_back(options);
    l.text += u" " + Quoted(options) + u" ";
  }
  if (sw) {
    l.args.push_back(*sw);
    l.text += u" " + Quoted(*sw);
  }
  return l;
}

// Writes the playlist to a new temporary file and gives back its name and the switch letter, Y for
// audio and X for data. It runs FindInstall itself, because the language and the file form depend
// on the install, but it does not test found_; callers do that afterwards.
bool CApp::HandOverPlaylist(kvcObject* playlist, std::u16string* file, char16_t* letter) {
  FindInstall();
  const char* tmp = std::getenv("TMPDIR");
  // TMPDIR is used only when it is an absolute path, else /tmp.
  std::string name = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kvpXXXXXX";
  // mkstemp creates the file and replaces the six X in name itself, so name holds the real file
  // name only after this call.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  ::close(fd);
  *file = kvos::ToUtf16(name);
  // Every designer that registers here reads the UTF-16 form; older
  // installations of level 1 to 4 clients take the ANSI form.
  const bool unicode = level_ == 5 || major_ >= 5;
  CAudioPlaylist* audio = playlist ? playlist->AudioEngine() : nullptr;
  CDataPlaylist* data = playlist ? playlist->DataEngine() : nullptr;
  if (!audio && !data) return false;
  *letter = audio ? u'Y' : u'X';
  // The language has to be set before the export below writes the file. An install found through a
  // variant has none, and the playlist then keeps its own.
  if (!language_.Str().empty()) {
    if (audio) audio->SetLanguage(language_.Str());
    else data->SetLanguage(language_.Str());
  }
  if (audio) audio->ExportToFile(name, unicode);
  else data->ExportToFile(name, unicode);
  return true;
}

// The text goes to lastLine_ before the start, so it is there even if the start fails. The
// do/while form lets the macro stand as one statement after an if.
#define KVC_START(line)                 \
  do {                                  \
    const Line l_ = (line);             \
    lastLine_ = l_.text;                \
    StartArgs(l_.args);                 \
  } while (0)

void CApp::PrintFile(const std::u16string& file) {
  FindInstall();
  if (!found_) return;
  if (level_ == 5) {
    printRequest_.SetValue(u"Filename", file.c_str());
    Print();
    return;
  }
  const std::u16string sw = u"-P:" + file;
  KVC_START(MakeLine(programPath_.Str(), PrintOptionsArg(), &sw));
}

void CApp::OpenFile(const std::u16string& file) {
  FindInstall();
  if (!found_) return;
  if (level_ == 5) {
    openRequest_.SetValue(u"Filename", file.c_str());
    Open();
    return;
  }
  KVC_START(MakeLine(programPath_.Str(), u"", &file));
}

// Device, driver and port are joined by commas. Below level 5 they follow the file in single
// quotes, as in "-Q:a.x:'P,D,L'"; at level 5 they go into the request unquoted.
void CApp::PrintFileToPrinter(const std::u16string& file, const std::u16string& device, const std::u16string& driver,
                              const std::u16string& port) {
  FindInstall();
  if (!found_) return;
  const std::u16string printer = device + u"," + driver + u"," + port;
  if (level_ == 5) {
    printRequest_.SetValue(u"Filename", file.c_str());
    printRequest_.SetValue(u"Print\\ToPrinter", printer.c_str());
    Print();
    return;
  }
  const std::u16string sw = u"-Q:" + file + u":'" + printer + u"'";
  KVC_START(MakeLine(programPath_.Str(), PrintOptionsArg(), &sw));
}

void CApp::Start() {
  FindInstall();
  if (!found_) return;
  KVC_START(MakeLine(programPath_.Str(), u"", nullptr));
}

BStr CApp::ApplicationEXE() {
  FindInstall();
  if (!found_) return std::nullopt;
  return programPath_.Str();
}

// The search runs again on each call, so an install added or removed in the meantime shows in the
// answer.
int32_t CApp::Installed() {
  FindInstall();
  return found_ ? 1 : 0;
}

void CApp::PutShowPrintDialog(int32_t v) {
  showPrintDialog_ = v;
  // The request key has the opposite sense: 0 gives it an empty value, and other numbers pass
  // null.
  if (level_ == 5) printRequest_.SetValue(u"Print\\HidePrintingDialog", v == 0 ? u"" : nullptr);
}

void CApp::PutCopies(int32_t v) {
  copies_ = v;
  // The request gets the number only if level_ is already 5 here. At other levels PrintOptionsArg
  // reads copies_ when the print starts.
  if (level_ == 5) printRequest_.SetValue(u"Print\\Copies", kvos::ToUtf16(std::to_string(v)).c_str());
}

void CApp::PutMergeRecordStart(int32_t v) {
  mergeRecordStart_ = v;
  if (level_ == 5) printRequest_.SetValue(u"Print\\Merge\\Record", kvos::ToUtf16(std::to_string(v)).c_str());
}

void CApp::NewPlaylistFile(kvcObject* playlist) {
  std::u16string file;
  char16_t letter = 0;
  if (!HandOverPlaylist(playlist, &file, &letter)) return;
  // found_ can be tested only now, because the search runs inside HandOverPlaylist.
  if (!found_) return;
  if (level_ == 5) {
    openRequest_.SetValue(u"PlaylistFile", file.c_str());
    Open();
    return;
  }
  const std::u16string sw = std::u16string(u"-") + letter + u":" + file;
  KVC_START(MakeLine(programPath_.Str(), u"", &sw));
}

void CApp::NewAudioPlaylistFile(const std::u16string& file) {
  FindInstall();
  if (!found_) return;
  if (level_ == 5) {
    openRequest_.SetValue(u"PlaylistFile", file.c_str());
    Open();
    return;
  }
  const std::u16string sw = u"-y:" + file;
  KVC_START(MakeLine(programPath_.Str(), u"", &sw));
}

void CApp::NewDataPlaylistFile(const std::u16string& file) {
  FindInstall();
  if (!found_) return;
  if (level_ == 5) {
    openRequest_.SetValue(u"PlaylistFile", file.c_str());
    Open();
    return;
  }
  const std::u16string sw = u"-x:" + file;
  KVC_START(MakeLine(programPath_.Str(), u"", &sw));
}

void CApp::NewPlaylistFileFromTemplate(const std::u16string& tmpl, kvcObject* playlist) {
  std::u16string file;
  char16_t letter = 0;
  if (!HandOverPlaylist(playlist, &file, &letter)) return;
  if (!found_) return;
  if (level_ == 5) {
    openRequest_.SetValue(u"PlaylistFile", file.c_str());
    openRequest_.SetValue(u"Filename", tmpl.c_str());
    Open();
    return;
  }
  // Template and playlist share one argument, parted by a semicolon: "-z:t.x;/tmp/kvpAb12Cd".
  const std::u16string sw = u"-z:" + tmpl + u";" + file;
  KVC_START(MakeLine(programPath_.Str(), u"", &sw));
}

void CApp::NewAudioPlaylistFileFromTemplate(const std::u16string& tmpl, const std::u16string& list) {
  FindInstall();
  if (!found_) return;
  if (level_ == 5) {
    openRequest_.SetValue(u"PlaylistFile", list.c_str());
    openRequest_.SetValue(u"Filename", tmpl.c_str());
    Open();
    return;
  }
  const std::u16string sw = u"-z:" + tmpl + u";" + list;
  KVC_START(MakeLine(programPath_.Str(), u"", &sw));
}

void CApp::NewDataPlaylistFileFromTemplate(const std::u16string& tmpl, const std::u16string& list) {
  // The template switch carries no audio or data letter, so both kinds of list take the same path.
  NewAudioPlaylistFileFromTemplate(tmpl, list);
}

void CApp::PrintPlaylistFileFromTemplate(const std::u16string& tmpl, kvcObject* playlist) {
  // Without a designer nothing is written for it.
  FindInstall();
  if (!found_) return;
  std::u16string file;
  char16_t letter = 0;
  // HandOverPlaylist searches again, so found_ is tested a second time.
  if (!HandOverPlaylist(playlist, &file, &letter) || !found_) return;
  if (level_ == 5) {
    printRequest_.SetValue(u"PlaylistFile", file.c_str());
    printRequest_.SetValue(u"Filename", tmpl.c_str());
    Print();
    return;
  }
  const std::u16string sw = u"-u:" + tmpl + u";" + file;
  KVC_START(MakeLine(programPath_.Str(), PrintOptionsArg(), &sw));
}

void CApp::PrintPlaylistFileFromTemplateToPrinter(const std::u16string& tmpl, kvcObject* playlist,
                                                  const std::u16string& device, const std::u16string& driver,
                                                  const std::u16string& port) {
  FindInstall();
  if (!found_) return;
  std::u16string file;
  char16_t letter = 0;
  if (!HandOverPlaylist(playlist, &file, &letter) || !found_) return;
  const std::u16string printer = device + u"," + driver + u"," + port;
  if (level_ == 5) {
    printRequest_.SetValue(u"PlaylistFile", file.c_str());
    printRequest_.SetValue(u"Filename", tmpl.c_str());
    printRequest_.SetValue(u"Print\\ToPrinter", printer.c_str());
    Print();
    return;
  }
  const std::u16string sw = u"-v:" + tmpl + u";" + file + u":'" + printer + u"'";
  KVC_START(MakeLine(programPath_.Str(), PrintOptionsArg(), &sw));
}

// The playlist is exported at once, so changes made to it after this call do not reach the file
// that the open request names.
void CApp::SetOpenPlaylist(kvcObject* playlist) {
  std::u16string file;
  char16_t letter = 0;
  if (HandOverPlaylist(playlist, &file, &letter)) openRequest_.SetValue(u"PlaylistFile", file.c_str());
  else openRequest_.SetValue(u"PlaylistFile", nullptr);
}

void CApp::SetPrintPlaylist(kvcObject* playlist) {
  std::u16string file;
  char16_t letter = 0;
  if (HandOverPlaylist(playlist, &file, &letter)) printRequest_.SetValue(u"PlaylistFile", file.c_str());
  else printRequest_.SetValue(u"PlaylistFile", nullptr);
}

// Saves the request to a temporary file and starts the designer with "-@:" and that file name.
void CApp::OpenOrPrint(bool print) {
  CRequestXml& request = print ? printRequest_ : openRequest_;
  FindInstall();
  if (found_) {
    // The print mark must be in the request before it is saved.
    if (print) request.SetValue(u"Print", u"");
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kvpXXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd >= 0) {
      ::close(fd);
      if (request.Save(name)) {
        const std::u16string sw = u"-@:" + kvos::ToUtf16(name);
        KVC_START(MakeLine(programPath_.Str(), u"", &sw));
      }
    }
  }
  // The reset happens on every path, also when no install was found or the file could not be
  // saved, so values set for this job do not wait for the next one.
  request.Reset();
}

// 0 stands for no install, and also for one found through a variant code.
int32_t CApp::VersionMaj() {
  FindInstall();
  return found_ ? major_ : 0;
}
int32_t CApp::VersionMin() {
  FindInstall();
  return found_ ? minor_ : 0;
}
int32_t CApp::VersionRev() {
  FindInstall();
  return found_ ? revision_ : 0;
}
