// The disc-printer setup database: its file, and the store of setups.
#include "prsetupdb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

#include "kvos/fileio.h"

namespace flashcd {

namespace {

// Keeps printer setups as a list of records and moves them between that list and a little-endian
// binary file. Read hands the file's bytes to Parse, which checks each record's lengths before
// copying; Serialise lays out the same fields for Write, which puts the result in place through a
// temporary file. Merge passes a file's records through Store, which asks Find whether to update a
// record or append one. Store marks what it touches as modified, and Write can be limited to those
// records. prResolvePaper fits a driver-specific paper to the list of the printer at hand.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Lowest byte first: the bytes 42 43 00 FF give 0xFF004342. n may be at most 4, since a larger
// shift would leave the 32-bit value.
uint32_t Le(const uint8_t* p, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  return v;
}

void Append(std::string& out, uint32_t v, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void AppendText(std::string& out, const std::u16string& s) {
  for (char16_t c : s) Append(out, c, 2);
}

// Joins single bytes, so p needs no alignment. The caller must have checked that 2 * units bytes
// are there.
std::u16string ReadText(const uint8_t* p, size_t units) {
  std::u16string s(units, u'\0');
  for (size_t i = 0; i < units; ++i) s[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
  return s;
}

// The file name of a driver path without folder and extension.
std::u16string DriverFileName(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind(u'.');
  // Only the last extension goes: "drv/disc.v2.ppd" gives "disc.v2". A dot in first place stays,
  // so ".ppd" does not become empty.
  if (dot != std::u16string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

// Only A to Z are folded, so accented letters must match exactly.
bool SameNoCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Drops U+0020 alone; tabs and other blanks stay. Find compares driver names this way, so "Disc
// Jet 5" matches "DiscJet5".
std::u16string WithoutSpaces(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u' ') out += c;
  return out;
}

// Appends to records without clearing them first. Bytes after the last counted record are ignored.
uint32_t prSetupStore::Parse(const uint8_t* data, size_t size, uint16_t* minor, uint16_t* major) {
  if (minor) *minor = 0;
  if (major) *major = 0;
  if (!data || size < 16) return PR_E_SHORT;
  const uint16_t kind = static_cast<uint16_t>(Le(data + 6, 2));
  const uint16_t mi = static_cast<uint16_t>(Le(data + 8, 2)), ma = static_cast<uint16_t>(Le(data + 10, 2));
  if (Le(data, 4) != kSetupDbMagic || kind != kSetupDbKind || ma > 2) return PR_E_FORMAT;
  // Reported only once the header is accepted, so a refused file shows 0.0 and Merge takes nothing
  // from it.
  if (minor) *minor = mi;
  if (major) *major = ma;
  const uint32_t count = Le(data + 12, 4);
  // Version 2 adds three u32 fields to the 24-byte head: paper name length, width and length.
  const size_t head = ma >= 2 ? 36 : 24;
  size_t at = 16;
  // The count is not used to reserve memory; one that is too high ends in PR_E_SHORT when the
  // bytes run out.
  for (uint32_t r = 0; r < count; ++r) {
    // at never passes size, so the subtraction cannot wrap.
    if (size - at < head) return PR_E_SHORT;
    const uint8_t* h = data + at;
    // 64-bit so that the sum of u32 lengths cannot overflow. Texts of 5, 8, 6 and 3 characters
    // with a 220-byte DEVMODE need 2 * 22 + 220 = 264 bytes, and with the 36-byte head the next
    // record starts 300 bytes on.
    const uint64_t setupLen = Le(h, 4), driverLen = Le(h + 4, 4), fileLen = Le(h + 8, 4), dmLen = Le(h + 12, 4);
    const uint64_t paperLen = ma >= 2 ? Le(h + 24, 4) : 0;
    // Every length against the bytes that are there before anything is
    // made of it.
    const uint64_t need = 2 * (setupLen + driverLen + fileLen + paperLen) + dmLen;
    if (need > size - at - head) return PR_E_SHORT;
    try {
      PRSETUPSTR rec;
      const uint8_t* p = h + head;
      rec.setupName = ReadText(p, setupLen);
      p += 2 * setupLen;
      rec.driverName = ReadText(p, driverLen);
      p += 2 * driverLen;
      rec.driverFile = ReadText(p, fileLen);
      p += 2 * fileLen;
      rec.paperName = ReadText(p, paperLen);
      p += 2 * paperLen;
      rec.devMode.assign(p, p + dmLen);
      rec.timeSaved = Le(h + 16, 4) | (static_cast<uint64_t>(Le(h + 20, 4)) << 32);
      if (ma >= 2) {
        rec.paperWidth = static_cast<int32_t>(Le(h + 28, 4));
        rec.paperLength = static_cast<int32_t>(Le(h + 32, 4));
      }
      // Added only when complete, so an error leaves whole records behind. modified stays 0, which
      // keeps records that were merely read out of a modified-only Write.
      records.push_back(std::move(rec));
    } catch (const std::bad_alloc&) {
      return PR_E_OUTOFMEMORY;
    }
    at += head + static_cast<size_t>(need);
  }
  return PR_OK;
}

uint32_t prSetupStore::Read(const std::string& path, uint16_t* minor, uint16_t* major) {
  if (minor) *minor = 0;
  if (major) *major = 0;
  std::string bytes;
  // This open only tells a file that cannot be opened (PR_E_OPEN) from one whose reading fails
  // below (PR_E_SHORT).
  const int fd = kvos::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return PR_E_OPEN;
  close(fd);
  if (!kvos::ReadFileCapped(path, kSetupDbMaxBytes, &bytes)) return PR_E_SHORT;
  return Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), minor, major);
}

// Writes version 2.1, the lowest that Merge accepts. Field order and widths must stay in step with
// the offsets in Parse.
std::string prSetupStore::Serialise(const std::vector<const PRSETUPSTR*>& records) {
  std::string out;
  Append(out, kSetupDbMagic, 4);
  Append(out, 12, 2);
  Append(out, kSetupDbKind, 2);
  Append(out, 1, 2);
  Append(out, 2, 2);
  Append(out, static_cast<uint32_t>(records.size()), 4);
  for (const PRSETUPSTR* r : records) {
    // Text lengths count UTF-16 units, the DEVMODE length counts bytes; Parse doubles only the
    // former.
    Append(out, static_cast<uint32_t>(r->setupName.size()), 4);
    Append(out, static_cast<uint32_t>(r->driverName.size()), 4);
    Append(out, static_cast<uint32_t>(r->driverFile.size()), 4);
    Append(out, static_cast<uint32_t>(r->devMode.size()), 4);
    Append(out, static_cast<uint32_t>(r->timeSaved & 0xFFFFFFFFu), 4);
    Append(out, static_cast<uint32_t>(r->timeSaved >> 32), 4);
    Append(out, static_cast<uint32_t>(r->paperName.size()), 4);
    Append(out, static_cast<uint32_t>(r->paperWidth), 4);
    Append(out, static_cast<uint32_t>(r->paperLength), 4);
    AppendText(out, r->setupName);
    AppendText(out, r->driverName);
    AppendText(out, r->driverFile);
    AppendText(out, r->paperName);
    out.append(r->devMode.begin(), r->devMode.end());
  }
  return out;
}

uint32_t prSetupStore::Write(const std::string& path, bool modifiedOnly) const {
  std::vector<const PRSETUPSTR*> chosen;
  for (const PRSETUPSTR& r : records)
    if (!modifiedOnly || r.modified) chosen.push_back(&r);
  if (chosen.empty()) return PR_OK;
  std::string bytes;
  try {
    bytes = Serialise(chosen);
  } catch (const std::bad_alloc&) {
    return PR_E_OUTOFMEMORY;
  }
  // Never through a link, nor over something that is no regular file or
  // that may not be written.
  struct stat st {};
  // lstat looks at a link itself instead of its target. A path that does not exist fails here and
  // is simply created.
  if (lstat(path.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || access(path.c_str(), W_OK) != 0)) return PR_E_CREATE;
  // The temporary file lies beside the target so that the rename stays within one file system.
  // mkstemp fills in the X's in place, so temp then holds the real name.
  std::string temp = path + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return PR_E_CREATE;
  size_t done = 0;
  // write may take only part of the bytes or be interrupted by a signal, so it goes on from where
  // it stopped.
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data is flushed before the rename, so the final name does not come to stand for contents
  // still unwritten.
  const bool ok = done == bytes.size() && fsync(fd) == 0;
  // close comes first so that the descriptor is released even when writing failed. On any failure
  // the temporary file is removed and the old file stays as it was.
  if (close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return PR_E_WRITE;
  }
  return PR_OK;
}

uint32_t prSetupStore::Merge(const std::string& path, PRPRINTERSYS* sys) {
  prSetupStore file;
  uint16_t minor = 0, major = 0;
  const uint32_t status = file.Read(path, &minor, &major);
  // The status is not asked: records read before an error are still stored, and the caller gets
  // the error.
  if (major == 2 && minor >= 1) {
    // Passing the record as paper makes Store take its paper fields and skip the printer lookup,
    // which is why an empty printer name will do. Merged records get a new save time and count as
    // modified.
    for (const PRSETUPSTR& r : file.records)
      Store(sys, std::u16string(), r.driverName, r.driverFile, r.devMode, r.setupName.c_str(), &r);
  }
  return status;
}

int32_t prSetupStore::Find(int32_t after, const std::u16string& driver, const char16_t* setupName,
                           int32_t driverVersion, int32_t publicSize, int32_t privateSize) const {
  const std::u16string want = WithoutSpaces(driver);
  // Passing the last answer back as after walks through all matches: after 4 the search starts at
  // record 5.
  for (size_t i = after < 0 ? 0 : static_cast<size_t>(after) + 1; i < records.size(); ++i) {
    const PRSETUPSTR& r = records[i];
    if (!SameNoCase(WithoutSpaces(r.driverName), want)) continue;
    if (setupName && !SameNoCase(r.setupName, setupName)) continue;
    if (driverVersion != -1 && DriverVersion(r.devMode) != driverVersion) continue;
    if (publicSize != -1 && PublicSize(r.devMode) != publicSize) continue;
    if (privateSize != -1 && PrivateSize(r.devMode) != privateSize) continue;
    return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t prSetupStore::Store(PRPRINTERSYS* sys, const std::u16string& printer, const std::u16string& driver,
                            const std::u16string& driverPath, const Bytes& devMode, const char16_t* setupName,
                            const PRSETUPSTR* paper) {
  std::u16string paperName;
  int32_t paperWidth = 0, paperLength = 0;
  if (paper) {
    paperName = paper->paperName;
    paperWidth = paper->paperWidth;
    paperLength = paper->paperLength;
  } else if ((Fields(devMode) & DM_PAPERSIZE) && Field16(devMode, DMO_PAPER) > 41 && sys) {
    // A driver-specific paper: its name and size from the printer.
    std::vector<PRPAPER> papers;
    if (sys->Papers(printer, &papers)) {
      for (const PRPAPER& p : papers)
        if (p.number == Field16(devMode, DMO_PAPER)) {
          paperName = p.name.substr(0, 64);
          paperWidth = p.width;
          paperLength = p.length;
          break;
        }
    }
  }
  // With no setup name this takes the first record of the driver with the same version and sizes,
  // whatever its name.
  int32_t at = Find(-1, driver, setupName, DriverVersion(devMode), PublicSize(devMode), PrivateSizeKey(devMode));
  if (at < 0) {
    std::u16string name = setupName ? setupName : u"";
    if (!setupName) {
      // Second try for an unnamed setup: a record of another driver version but equal DEVMODE
      // sizes lends its name, so the new record appears under the name already in use.
      const int32_t same = Find(-1, driver, nullptr, -1, PublicSize(devMode), PrivateSizeKey(devMode));
      if (same >= 0) name = records[static_cast<size_t>(same)].setupName;
    }
    PRSETUPSTR rec;
    rec.setupName = name;
    rec.driverFile = DriverFileName(driverPath);
    rec.driverName = driver;
    records.push_back(std::move(rec));
    // An index is kept, not a pointer, since push_back may move the records.
    at = static_cast<int32_t>(records.size() - 1);
  }
  PRSETUPSTR& r = records[static_cast<size_t>(at)];
  r.devMode = devMode;
  // An update replaces the paper fields even with empty values, so they do not outlive the DEVMODE
  // they belonged to. Setup name, driver name and driver file of an existing record stay.
  r.paperName = paperName;
  r.paperWidth = paperWidth;
  r.paperLength = paperLength;
  r.timeSaved = sys ? sys->LocalFileTime() : 0;
  r.modified = 1;
  return at;
}

bool prResolvePaper(PRPRINTERSYS* sys, const std::u16string& printer, Bytes* devMode, const std::u16string& paperName,
                    int32_t paperWidth, int32_t paperLength) {
  Bytes& dm = *devMode;
  if (!(Fields(dm) & DM_PAPERSIZE) || Field16(dm, DMO_PAPER) <= 41) return true;
  std::vector<PRPAPER> papers;
  const PRPAPER* found = nullptr;
  if (sys && sys->Papers(printer, &papers)) {
    // The name goes first because a paper's number may mean something else on another printer. An
    // empty name matches nothing.
    for (const PRPAPER& p : papers)
      if (!paperName.empty() && SameNoCase(p.name, paperName)) {
        found = &p;
        break;
      }
    if (!found && paperWidth != 0 && paperLength != 0) {
      // Counting goes on past the first hit: with two papers of 1200 by 1200 the count is 2, and
      // choosing either would be a guess.
      int32_t matches = 0;
      for (const PRPAPER& p : papers)
        if (p.width == paperWidth && p.length == paperLength) {
          ++matches;
          found = &p;
        }
      if (matches != 1) found = nullptr;  // two of that size count as none
    }
  }
  if (found) {
    ApplyPaper(dm, found->number, found->name, 0, 0);
    return true;
  }
  // Flag and number go together, so the DEVMODE no longer claims a paper this printer was not
  // found to have. A null sys or an unreadable paper list also ends here.
  SetFields(dm, Fields(dm) & ~DM_PAPERSIZE);
  SetField16(dm, DMO_PAPER, 0);
  return false;
}

uint32_t prLoadPrinterDriver(PRPRINTERSYS* sys, const std::u16string& printer, std::u16string* driver,
                             std::u16string* path, Bytes* devMode) {
  // The order of the checks decides which error is reported. On PR_E_DEVMODE the driver name and
  // path are already filled in.
  if (!sys || !sys->Exists(printer)) return PR_E_PRINTER;
  if (!sys->Driver(printer, driver, path)) return PR_E_DRIVER;
  if (!sys->DefaultDevMode(printer, devMode) || !HasPublic(*devMode)) return PR_E_DEVMODE;
  return PR_OK;
}

}  // namespace flashcd
