// The background-defaults store of the new-document dialog and the small
// INI reader and writer it keeps its entries with.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "appcfg.h"
#include "appframe.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "gxwin/userfolder.h"

namespace {

// Remembers which background belongs to a template, in INI files that are read and rewritten line
// by line. A lookup goes through the scratch file, the user's file and the program's file in that
// order, and the first that holds the key wins. Remembering a choice writes it to the scratch file
// and keeps it in the record; the commit writes that one kept entry to the user's file. Each
// lookup drops the kept entry, so a lookup between remembering and committing leaves nothing to
// commit. Section and key names match without regard to the case of A to Z.
std::string Fold(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> Lines(const std::string& path) {
  std::string bytes;  // a regular file only: a FIFO at the path is not waited on
  kvos::ReadWholeFile(path, &bytes);
  std::istringstream in(bytes);
  std::vector<std::string> lines;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // With a byte order mark before its "[", the first line would not be recognised as a section.
    // The mark and the CR of each line end are dropped, so a file rewritten from these lines has
    // neither.
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line = line.substr(3);
    first = false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The section a line opens ("[name]"), or false.
bool SectionOf(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(t.substr(1, t.size() - 2));
  return true;
}

// Splits at the first "=" and strips one pair of quotes: Path = "a=b" gives the key Path and the
// value a=b. Callers test for a section first, so "[a=b]" is never taken for a key.
bool KeyOf(const std::string& line, std::string* key, std::string* value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  if (value->size() >= 2 && value->front() == '"' && value->back() == '"') *value = value->substr(1, value->size() - 2);
  return !key->empty();
}

// The copy comes from malloc and is released with Drop. An empty string still gives a non-null
// pointer, which lets the commit tell an empty value from none.
char16_t* Dup(const std::u16string& s) {
  char16_t* p = static_cast<char16_t*>(std::malloc((s.size() + 1) * sizeof(char16_t)));
  if (p) std::memcpy(p, s.c_str(), (s.size() + 1) * sizeof(char16_t));
  return p;
}

void Drop(char16_t*& p) {
  std::free(p);
  p = nullptr;
}

// Cuts the text to size - 1 units and ends it; with size 4, "abcdef" becomes "abc".
void CopyTo(char16_t* out, int32_t size, const std::u16string& s) {
  if (!out || size <= 0) return;
  size_t n = s.size() < static_cast<size_t>(size - 1) ? s.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, s.data(), n * sizeof(char16_t));
  out[n] = 0;
}

std::u16string FileName(const char16_t* path) {
  std::u16string p = path ? path : u"";
  size_t slash = p.find_last_of(u"/\\");
  return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

bool Exists(const std::u16string& path) {
  struct stat st;
  return !path.empty() && ::stat(kvos::NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::u16string Full(const std::u16string& path) {
  char16_t out[1024];
  gxGetFullPath(out, path.c_str());
  return out;
}

std::u16string UserProgramFolder() {
  // The window library's per-user program folder, with a '/' after it
  // (empty when the user has no home folder).
  char16_t folder[4096] = {};
  if (!gxGetUserProgPath(folder, 4096)) return std::u16string();
  return std::u16string(folder) + u"/";
}

}  // namespace

// Returns the full length of the value even when out was too small, so a result of size or more
// means the text was cut. The first match wins, a section opened twice is searched in both places,
// and keys above the first section are never found.
int32_t appIniRead(const char16_t* file, const char16_t* section, const char16_t* key, const char16_t* defText,
                   char16_t* out, int32_t size) {
  std::string want = Fold(kvos::ToUtf8(section ? section : u"")), wantKey = Fold(kvos::ToUtf8(key ? key : u""));
  std::string current;
  bool in = false;
  for (const std::string& line : Lines(kvos::NativePath(file ? file : u""))) {
    std::string name, k, v;
    if (SectionOf(line, &name)) {
      in = Fold(name) == want;
      continue;
    }
    if (in && KeyOf(line, &k, &v) && Fold(k) == wantKey) {
      std::u16string value = kvos::ToUtf16(v);
      CopyTo(out, size, value);
      return static_cast<int32_t>(value.size());
    }
  }
  std::u16string d = defText ? defText : u"";
  CopyTo(out, size, d);
  return static_cast<int32_t>(d.size());
}

namespace {
// What one line of the file can carry without changing the file's shape:
// no line end or NUL anywhere (a value must not open a section or add a
// key), no "]" in a section name, no "=" in a key and no key that would
// read as a section or a comment. The file stays in the plain form its
// other readers (the automation control among them) know, so nothing is
// escaped: such a write is refused instead.
bool FitsOneLine(const char16_t* text) {
  // Lines splits only at "\n", but U+0085, U+2028 and U+2029 are line ends in Unicode too, and
  // another reader may break there.
  for (const char16_t* p = text; *p; ++p)
    if (*p == u'\n' || *p == u'\r' || *p == 0x85 || *p == 0x2028 || *p == 0x2029) return false;
  return true;
}
bool WritableEntry(const char16_t* section, const char16_t* key, const char16_t* value) {
  if (!FitsOneLine(section) || !FitsOneLine(key) || !FitsOneLine(value)) return false;
  for (const char16_t* p = section; *p; ++p)
    if (*p == u']') return false;
  // Tested after trimming because KeyOf trims as well: a key written as " [x" would come back as
  // "[x".
  const std::string k = Trim(kvos::ToUtf8(key));
  if (k.empty() || k.find('=') != std::string::npos || k[0] == '[' || k[0] == ';' || k[0] == '#') return false;
  return true;
}
}  // namespace

int32_t appIniWrite(const char16_t* file, const char16_t* section, const char16_t* key, const char16_t* value) {
  if (!file || !section || !key || !value) return 0;
  if (!WritableEntry(section, key, value)) return 0;
  std::string path = kvos::NativePath(file);
  std::vector<std::string> lines = Lines(path);
  std::string want = Fold(kvos::ToUtf8(section)), wantKey = Fold(kvos::ToUtf8(key));
  std::string entry = kvos::ToUtf8(key) + "=" + kvos::ToUtf8(value);
  int sectionAt = -1, insertAt = -1;
  bool done = false;
  for (size_t i = 0; i < lines.size() && !done; ++i) {
    std::string name, k, v;
    if (SectionOf(lines[i], &name)) {
      // Only the first section of that name is searched; the next header of any name ends it.
      if (sectionAt >= 0) break;  // past our section
      if (Fold(name) == want) sectionAt = static_cast<int>(i);
      continue;
    }
    if (sectionAt >= 0) {
      if (KeyOf(lines[i], &k, &v) && Fold(k) == wantKey) {
        // Replaces the whole line, so the key takes the caller's spelling and any spacing or
        // quotes go.
        lines[i] = entry;
        done = true;
      } else if (!Trim(lines[i]).empty()) {
        insertAt = static_cast<int>(i);
      }
    }
  }
  if (!done) {
    if (sectionAt < 0) {
      lines.push_back("[" + kvos::ToUtf8(section) + "]");
      lines.push_back(entry);
    } else {
      // Puts a new key after the last line with text, above the blank lines that part the section
      // from the next. With the header at 0, a key at 1 and a blank at 2, the entry goes in at 2.
      int at = insertAt >= 0 ? insertAt + 1 : sectionAt + 1;
      lines.insert(lines.begin() + at, entry);
    }
  }
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  // The folder has to exist before the file can be put in it; if it can't be made, the file is
  // left alone.
  return kvos::MakeParentFolders(path) && kvos::ReplaceFile(path, text) ? 1 : 0;
}

void appBgDefaultsInit(BGDEFAULTSSTR* s) {
  if (!s) return;
  *s = BGDEFAULTSSTR{};
  s->userFile = Dup(UserProgramFolder() + u"template/backgrounddefaults.ini");
  s->programFile = Dup(std::u16string(gxProgPath()) + u"template/backgrounddefaults.ini");
  char16_t tmp[GX_MAX_PATH];
  // Without a temporary name scratchFile stays null. Lookups then skip it, and a remembered choice
  // lives only in the record until the commit.
  if (gxGetTempFileName(nullptr, GX_MAX_PATH, tmp)) s->scratchFile = Dup(tmp);
}

// Doesn't commit: a kept entry not yet written to the user's file is lost. Drop nulls each
// pointer, so a second call finds nothing to free.
void appBgDefaultsFree(BGDEFAULTSSTR* s) {
  if (!s) return;
  if (s->scratchFile && Exists(s->scratchFile)) ::unlink(kvos::NativePath(s->scratchFile).c_str());
  for (char16_t** p : {&s->userFile, &s->programFile, &s->scratchFile, &s->section, &s->key, &s->value}) Drop(*p);
}

// Tries the stored path by itself first, then below the background folder: with "/bg" as that
// folder, "sea.bmp" is looked for as "/bg/sea.bmp". When neither is a regular file, out stays
// empty. A non-null out must hold GX_MAX_PATH units.
int32_t appBgDefaultsResolve(BGDEFAULTSSTR* /*s*/, char16_t* out, const char16_t* stored) {
  if (out) out[0] = 0;
  if (!stored || !stored[0]) return 0;
  std::u16string direct = Full(stored);
  if (Exists(direct)) {
    CopyTo(out, GX_MAX_PATH, direct);
    return 1;
  }
  std::u16string dir = appOptions.backgroundDir;
  if (!dir.empty() && dir.back() != u'/') dir.push_back(u'/');
  std::u16string joined = Full(dir + stored);
  if (Exists(joined)) {
    CopyTo(out, GX_MAX_PATH, joined);
    return 1;
  }
  return 0;
}

// Returns which file answered: 0 scratch, 1 user, 2 program, or -1 for none. The index comes back
// even if the named background no longer exists, with outPath empty.
int32_t appBgDefaultsFind(BGDEFAULTSSTR* s, const char16_t* templatePath, const char16_t* key, char16_t* outPath) {
  if (outPath) outPath[0] = 0;
  if (!s) return -1;
  std::u16string section = FileName(templatePath);
  Drop(s->section);
  Drop(s->key);
  Drop(s->value);
  const char16_t* files[3] = {s->scratchFile, s->userFile, s->programFile};
  for (int32_t i = 0; i < 3; ++i) {
    if (!files[i]) continue;
    char16_t answer[GX_MAX_PATH];
    appIniRead(files[i], section.c_str(), key, u"*", answer, GX_MAX_PATH);
    // "*" stands for a missing key. An empty default would not do, because an empty value is a
    // real answer, no background, and must stop the search.
    if (std::u16string(answer) == u"*") continue;
    appBgDefaultsResolve(s, outPath, answer);
    return i;
  }
  return -1;
}

int32_t appBgDefaultsRemember(BGDEFAULTSSTR* s, const char16_t* templatePath, const char16_t* key,
                              const char16_t* background) {
  if (!s) return 0;
  std::u16string full;
  if (background && background[0]) {
    full = Full(background);
    // A background on a removable medium is not remembered, as it may be gone next time.
    if (gxIsRemovable(full.c_str())) return 0;
  }
  char16_t found[GX_MAX_PATH];
  // Must come before the fields are set below, since the lookup drops them.
  int32_t where = appBgDefaultsFind(s, templatePath, key, found);
  // An answer from the scratch file (0) is not enough to stop here. The lookup has just dropped
  // the kept entry, and without setting it again the commit would write nothing to the user's
  // file.
  if (where == 1 || where == 2) {
    bool same = (full.empty() && !found[0]) || (!full.empty() && found[0] && gxComparePaths(full.c_str(), found));
    if (same) return 1;
  }
  std::u16string value = full;
  char16_t rel[GX_MAX_PATH];
  // Stored relative to the background folder, which appBgDefaultsResolve puts in front again, so
  // the entry still holds if that folder moves.
  if (!full.empty() && appOptions.backgroundDir[0] && gxGetRelativeFileName(rel, appOptions.backgroundDir, full.c_str()))
    value = rel;
  s->section = Dup(FileName(templatePath));
  s->key = Dup(key ? key : u"");
  s->value = Dup(value);
  if (s->scratchFile) appIniWrite(s->scratchFile, s->section, s->key, s->value);
  return 1;
}

// Writes only the last remembered choice and forgets it whether or not the write succeeded, so a
// second commit does nothing.
void appBgDefaultsCommit(BGDEFAULTSSTR* s) {
  if (!s) return;
  if (s->section && s->key && s->value && s->userFile) appIniWrite(s->userFile, s->section, s->key, s->value);
  Drop(s->section);
  Drop(s->key);
  Drop(s->value);
}
