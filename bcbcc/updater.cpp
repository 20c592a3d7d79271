// The package file updater.
#include "bcbcc/updater.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "bcbcc/bcsystem.h"
#include "bcbcc/package.h"
#include "gxmemman/http.h"
#include "gxmemman/xml.h"
#include "gxwin/gxwin.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

#ifndef WM_NOTIFY
// The Win32 value, supplied only when the included headers do not define it.
#define WM_NOTIFY 0x004E
#endif

namespace {

// std::to_string yields only ASCII digits and a minus sign, so widening each char to one UTF-16
// unit is enough.
std::u16string Number(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// LOCALPATH + FILENAME as a path below the package folder, with '/'
// separators; false when it is empty, absolute, or leaves the folder.
bool SafeRelative(const std::u16string& localPath, const std::u16string& fileName, std::u16string* out) {
  std::u16string joined = localPath;
  // No separator is added after an empty LOCALPATH. Otherwise "a.txt" would become "/a.txt" and be
  // refused below as absolute.
  if (!joined.empty() && !IsSeparator(joined.back())) joined += u'/';
  joined += fileName;
  for (char16_t& c : joined)
    if (c == u'\\') c = u'/';
  if (joined.empty() || joined.front() == u'/' || joined.back() == u'/') return false;
  size_t start = 0;
  // Checks one component at a time. For "a/b" (size 3) the parts start at 0 and 2, and the next
  // start, 4, ends the loop.
  while (start <= joined.size()) {
    size_t end = joined.find(u'/', start);
    if (end == std::u16string::npos) end = joined.size();
    const std::u16string part = joined.substr(start, end - start);
    // Whole components are compared, so "a..b" passes while "a/../b" does not. The empty part
    // catches "a//b".
    if (part.empty() || part == u"." || part == u"..") return false;
    // Control characters include NUL, which would cut the path short wherever it is passed on as a
    // C string.
    for (char16_t c : part)
      if (c < 0x20) return false;
    start = end + 1;
  }
  *out = joined;
  return true;
}

// The SHA-256 digest of a file as 64 lower-case hexadecimal digits; empty
// when it cannot be read.
std::string FileDigest(const std::u16string& path) {
  const int fd = kvos::OpenRegularFile(kvos::NativePath(path), O_RDONLY);
  if (fd < 0) return {};
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
  std::vector<unsigned char> buffer(1 << 16);
  // End of file (0) leaves ok true. A read error clears it, so a partly read file never yields a
  // digest.
  while (ok) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) ok = false;
    if (n <= 0) break;
    ok = EVP_DigestUpdate(ctx, buffer.data(), size_t(n)) == 1;
  }
  unsigned char digest[32];
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1 && length == 32;
  EVP_MD_CTX_free(ctx);
  ::close(fd);
  if (!ok) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : digest) {
    // The high four bits come first: 0xA3 becomes "a3".
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

// Changes ASCII letters only, which covers hexadecimal digits. FileDigest writes lower case, so a
// manifest digest in either case can match.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// Whether an item names what its file must be: the byte count (FILESIZE)
// or the digest (SHA256). A file the item does not describe cannot be
// checked, so it is never installed.
bool Describes(bcXMLElement& item) {
  int32_t size = 0;
  std::u16string digest;
  return bcManifestInt(item, u"FILESIZE", &size) || bcManifestText(item, u"SHA256", 65, &digest);
}

// A file as its manifest item describes it: FILESIZE when given (the exact
// byte count) and SHA256 when given (the digest); false for an item that
// gives neither.
bool MatchesItem(bcXMLElement& item, const std::u16string& path) {
  // Without this test an item giving neither key would skip both checks below and count as a
  // match.
  if (!Describes(item)) return false;
  int32_t size = 0;
  // The sign is tested before the cast, because -1 as uint64_t would be a huge byte count rather
  // than an invalid one.
  if (bcManifestInt(item, u"FILESIZE", &size) && (size < 0 || bcSystem::GetFileSize(path.c_str()) != uint64_t(size)))
    return false;
  std::u16string digest;
  if (bcManifestText(item, u"SHA256", 65, &digest)) {
    if (Lower(kvos::ToUtf8(digest)) != FileDigest(path)) return false;
  }
  return true;
}

// A new empty file beside the target for its bytes to arrive in. Made
// under a name of its own, so that nothing the folder already holds (an
// item stored under the name the target would borrow, a link) is written
// over or through. Empty when none could be made.
std::string NewPartFile(const std::u16string& target) {
  // mkstemp overwrites the six X characters in place, so it needs a writable, NUL-terminated
  // buffer. The caller owns the resulting file and must rename it or unlink it.
  std::vector<char> pattern;
  const std::string base = kvos::NativePath(target) + ".part-XXXXXX";
  pattern.assign(base.begin(), base.end());
  pattern.push_back(0);
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return {};
  ::close(fd);
  return pattern.data();
}

// Returns 0 once more than kBcMaxManifestBytes has arrived, the same answer UpdateStatus gives to
// refuse a transfer. Exactly the limit is still accepted.
int ManifestProgress(BCHTTPSTATUS* status, void*) { return status->sofar <= kBcMaxManifestBytes ? 1 : 0; }

}  // namespace

bcFileUpdater::bcFileUpdater() = default;

// The worker uses this object's members, so it must have ended before they are destroyed.
// Destroying a std::thread that is still joinable would also terminate the process.
bcFileUpdater::~bcFileUpdater() {
  Cancel();
  Join();
}

// A null or overlong URL is ignored and the previous one stays in force, with no sign to the
// caller.
void bcFileUpdater::SetURL(GXCSTR url) {
  if (url && kvos::U16Len(url) <= 260) url_ = url;
}

// The path is stored with a trailing separator because GetLocalRoot appends "a/" or "b/" directly.
// The separator counts towards the limit: 260 characters without one become 261 and are ignored.
void bcFileUpdater::SetLocalPath(GXCSTR path) {
  if (!path) return;
  std::u16string p = path;
  if (!p.empty() && !IsSeparator(p.back())) p += u'/';
  if (p.size() <= 260) localPath_ = p;
}

void bcFileUpdater::SetIniFile(GXCSTR path) {
  if (!path) return;
  std::u16string p = path;
  // Anything under five characters cannot be a name plus ".ini", so it gets the suffix regardless:
  // ".ini" itself becomes ".ini.ini".
  if (p.size() < 5 || !bcSystem::CompareSuffix(path, u".ini", 0)) p += u".ini";
  // It must fit in 260 characters, and its name (the part after the last
  // separator) in the 255 bytes a file name may have on disk: a file that
  // cannot be made would lose the keys that name the folder in use.
  size_t name = p.size();
  while (name > 0 && !IsSeparator(p[name - 1])) --name;
  // The name is measured in UTF-8 bytes, not UTF-16 units, since one character can take several
  // bytes on disk.
  if (p.size() <= 260 && kvos::ToUtf8(p.substr(name)).size() <= kBcMaxFileNameBytes) ini_ = p;
}

// FILENAME is required but LOCALPATH is optional: its result is ignored, and an item without one
// lies directly in the content folder.
bool bcFileUpdater::ItemRelativePath(bcXMLElement& item, std::u16string* out) {
  std::u16string fileName, localPath;
  if (!bcManifestText(item, u"FILENAME", 513, &fileName)) return false;
  bcManifestText(item, u"LOCALPATH", 261, &localPath);
  return SafeRelative(localPath, fileName, out);
}

// Returns 0 and leaves *path untouched when the item's place is refused, by the same rule that
// DownloadAll applies. The root is the caller's and is not checked here.
int32_t bcFileUpdater::GetLocalPath(const std::u16string& root, bcXMLElement& item, std::u16string* path) {
  std::u16string relative;
  if (!path || !ItemRelativePath(item, &relative)) return 0;
  *path = root;
  if (!path->empty() && !IsSeparator(path->back())) *path += u'/';
  *path += relative;
  return 1;
}

// Bridges the plain function pointer to the object: DownloadFile registers it with its own this
// pointer as the user value. A null updater refuses the transfer.
int bcFileUpdater::_bcUpdaterHttpCallback(BCHTTPSTATUS* status, void* updater) {
  return updater ? static_cast<bcFileUpdater*>(updater)->UpdateStatus(status) : 0;
}

// Code 1 reports the end of the work and carries no data; code 2, sent by UpdateStatus, carries
// the progress record.
void bcFileUpdater::NotifyFinished() { Notify(1, nullptr); }

int32_t bcFileUpdater::GetCurrentSwitch(GXCSTR ini) { return bcSystem::GetCurrentSwitch(ini); }

// In BCUPDATE_SAFE mode there are two folders, and targetSwitch_ names the one being filled. With
// targetSwitch_ 1, inUse false gives "b/" and inUse true gives "a/". In other modes both calls
// give the content folder itself, so files are replaced where they are used.
std::u16string bcFileUpdater::GetLocalRoot(bool inUse) const {
  if (mode_ != BCUPDATE_SAFE) return localPath_;
  const int32_t which = inUse ? 1 - targetSwitch_ : targetSwitch_;
  return localPath_ + (which ? u"b/" : u"a/");
}

// The procedure takes precedence over the window, and with neither the answer is 0. The record
// lives on this stack frame, so a receiver must not keep its address. The call runs on whichever
// thread is updating, which is the worker after UpdateFilesThreaded.
int32_t bcFileUpdater::Notify(int32_t code, void* data) {
  BCUPDATENOTIFY n{code, data};
  if (notifyProc_) return notifyProc_(id_, &n, notifyUser_);
  if (window_) return int32_t(SendMessage(window_, WM_NOTIFY, WPARAM(id_), LPARAM(&n)));
  return 0;
}

int32_t bcFileUpdater::UpdateStatus(BCHTTPSTATUS* status) {
  fileReceived_ = status ? status->sofar : fileReceived_;
  // DownloadFile sets the limit for each item. With FILESIZE 1000, a total of 1000 passes and 1001
  // stops the transfer before the surplus is reported as progress.
  if (fileReceived_ > fileLimit_) return 0;  // more than the item said: refused
  if (status && (notifyProc_ || window_)) {
    // This total runs across the whole package and is reset in DownloadFiles, while fileReceived_
    // starts again for each file.
    progress_.received += int32_t(status->count);
    progress_.reserved = 0;
    // A nonzero answer from the receiver cancels. The flag ends this transfer and also the loop in
    // DownloadAll.
    if (Notify(2, &progress_) != 0) cancel_ = 1;
  }
  return cancel_ ? 0 : 1;
}

// Tells whether a path lies below the content folder and reaches its end without a symbolic link.
// For "/d/" and "/d/b/x.txt" it examines "/d/b" and then "/d/b/x.txt". The content folder itself
// is not examined, so it may be a link.
bool bcFileUpdater::FreeOfLinks(const std::u16string& path) const {
  if (localPath_.empty() || path.compare(0, localPath_.size(), localPath_) != 0) return false;
  const std::string native = kvos::NativePath(path);
  // Each step below the content folder: a link there would take what is
  // deleted, read or written here to another place.
  size_t at = kvos::NativePath(localPath_).size();
  while (at <= native.size()) {
    size_t end = native.find('/', at);
    if (end == std::string::npos) end = native.size();
    // An empty step, as after a trailing slash, is passed over.
    if (end > at) {
      struct stat st;
      // lstat looks at the link itself where stat would follow it. If a step does not exist,
      // nothing below it can either, so the path is free of links; any other error counts as a
      // refusal.
      if (::lstat(native.substr(0, end).c_str(), &st) != 0) return errno == ENOENT;
      if (S_ISLNK(st.st_mode)) return false;
    }
    at = end + 1;
  }
  return true;
}

// Only the first reason is kept. Later calls, often more general consequences of the same failure,
// do not replace it.
void bcFileUpdater::Fail(const std::u16string& item, const char* why) {
  if (failure_.empty()) failure_ = kvos::ToUtf8(item) + ": " + why;
}

int32_t bcFileUpdater::CalculateSize(bcXML& manifest, int32_t* files, int32_t* bytes) {
  if (files) *files = 0;
  if (bytes) *bytes = 0;
  bcXMLElement package, items, child;
  if (!manifest.FindElement(u"PACKAGE", package) || !package.Find(u"PACKAGEITEMS", items)) return 0;
  int32_t n = 0;
  int64_t sum = 0;
  items.ResetChildren();
  while (items.GetNextChild(child)) {
    int32_t size = 0;
    // One item without a usable FILESIZE makes the totals unknown. Both outputs then stay at the
    // zeros set on entry, and DownloadFiles carries on regardless.
    if (!bcManifestInt(child, u"FILESIZE", &size)) return 0;
    ++n;
    sum += size;
  }
  if (files) *files = n;
  // The sum is kept in 64 bits and capped: two items of 2000000000 bytes give 4000000000, reported
  // as 2147483647.
  if (bytes) *bytes = int32_t(std::min<int64_t>(sum, INT32_MAX));
  return 1;
}

bool bcFileUpdater::ReadManifest(bcXML& manifest) {
  if (url_.empty()) return false;
  GXCHAR server[261], object[1025];
  uint16_t port = 0;
  // Only these two spellings start a download. Any other value of url_ is taken as the path of a
  // local manifest.
  const bool http = url_.size() > 7 && (url_.compare(0, 7, u"http://") == 0 || url_.compare(0, 7, u"HTTP://") == 0);
  std::u16string file = url_;
  std::string temp;
  if (http) {
    if (!bcHttpConnection::CrackURL(url_.c_str(), server, 261, object, 1025, &port)) return false;
    const char* tmpdir = std::getenv("TMPDIR");
    temp = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/bcmanifest-XXXXXX";
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back(0);
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return false;
    ::close(fd);
    temp = pattern.data();
    file = kvos::ToUtf16(temp);
    bcHttpConnection connection;
    connection.SetTimeout(2000);
    connection.SetCallback(ManifestProgress, nullptr);
    if (!connection.Get(server, object, port, file.c_str())) {
      ::unlink(temp.c_str());
      return false;
    }
  }
  const uint64_t size = bcSystem::GetFileSize(file.c_str());
  // The size is tested here as well because a local manifest never passes through
  // ManifestProgress. An empty file is refused too.
  const bool ok = size > 0 && size <= kBcMaxManifestBytes && manifest.Read(file.c_str());
  // temp is empty for a local manifest, so only the downloaded copy is deleted.
  if (!temp.empty()) ::unlink(temp.c_str());
  return ok;
}

void bcFileUpdater::UpdateFiles() {
  cancel_ = 0;
  manifestRead_ = false;
  failure_.clear();
  bcSystem::Log(u"FileUpdater starting file update");
  // The folder to fill is the one not in use: a current switch of 0 gives 1, and anything else
  // gives 0.
  if (mode_ == BCUPDATE_SAFE && !ini_.empty()) targetSwitch_ = GetCurrentSwitch(ini_.c_str()) == 0 ? 1 : 0;
  bcXML manifest;
  bcXMLElement package, versionElement, guidElement;
  if (ReadManifest(manifest) && manifest.FindElement(u"PACKAGE", package) && package.Find(u"VERSION", versionElement) &&
      package.Find(u"GUID", guidElement)) {
    manifestRead_ = true;
    uint32_t version = 0;
    bcManifestUInt(package, u"VERSION", &version);
    std::u16string guid;
    bcManifestText(package, u"GUID", 261, &guid);
    int32_t storedVersion = -1;
    GXCHAR storedGuid[261] = {};
    if (!ini_.empty()) {
      storedVersion = bcSystem::GetProfileInt(u"UpdateVersion", 0, ini_.c_str());
      bcSystem::GetProfileStringW(u"UpdateGUID", storedGuid, 261, ini_.c_str());
    }
    // Any difference in version or GUID starts an update, so a lower version number is installed
    // as well. Only when both match is there nothing to do.
    if (!(uint32_t(storedVersion) == version && guid == storedGuid)) {
      const std::u16string root = GetLocalRoot(false);
      // A link standing as the folder to be emptied goes, not what it names.
      if (mode_ == BCUPDATE_SAFE) bcSystem::DeleteDirectory(root.c_str(), 1);
      // DownloadAll fills these from the items, so values from an earlier run must not survive
      // into the keys written below.
      splash_.clear();
      announcement_.clear();
      // Passing false leaves the finish notice to the end of this method; true would send it
      // twice.
      if (DownloadFiles(manifest, false)) {
        bcSystem::CheckDirectory(root.c_str(), 1);
        const std::u16string written = root + u"manifest.xml";
        // The keys in order, the switch last; a write that fails stops
        // there (the folder in use stays current) and the update has failed.
        bool stored = FreeOfLinks(written) && manifest.Write(written.c_str()) != 0;
        if (!stored) Fail(u"manifest.xml", "it could not be stored in the content folder");
        if (stored && mode_ == BCUPDATE_SAFE && !ini_.empty()) {
          stored = bcSystem::WriteProfileStringW(u"UpdateVersion", Number(version).c_str(), ini_.c_str()) &&
                   bcSystem::WriteProfileStringW(u"UpdateSplash", splash_.c_str(), ini_.c_str()) &&
                   bcSystem::WriteProfileStringW(u"UpdateAnnouncement", announcement_.c_str(), ini_.c_str()) &&
                   bcSystem::WriteProfileStringW(u"UpdateGUID", guid.c_str(), ini_.c_str()) &&
                   bcSystem::WriteProfileStringW(u"UpdateSwitch", Number(targetSwitch_).c_str(), ini_.c_str());
        }
        if (!stored) {
          Fail(kvos::ToUtf16(kvos::NativePath(ini_)), "the update keys could not be written");
          // DownloadAll has already cleared error_ after fetching everything, so a failure to
          // store the result has to set it again.
          error_ = 1;
        }
      }
    }
  }
  bcSystem::Log(u"FileUpdater finished file update");
  // Sent also when the manifest could not be read, nothing was new or the download failed, so the
  // notice alone does not mean success.
  NotifyFinished();
}

bool bcFileUpdater::UpdateFilesThreaded() {
  // Blocks until an earlier update has ended. Assigning to thread_ while it is still joinable
  // would terminate the process.
  Join();
  cancel_ = 0;
  try {
    // The std::thread constructor throws when no thread can be created, which is turned into a
    // false result below.
    thread_ = std::thread([this] {
      bcSystem::Log(u"bcFileUpdater updater thread is up and running");
      UpdateFiles();
    });
  } catch (...) {
    bcSystem::Log(u"bcFileUpdater could not create the thread");
    return false;
  }
  return true;
}

// Harmless when no thread was started. It must not be called from the worker, for example in a
// notification handler, because a thread cannot join itself.
void bcFileUpdater::Join() {
  if (thread_.joinable()) thread_.join();
}

int32_t bcFileUpdater::DownloadFiles(bcXML& manifest, bool notify) {
  progress_ = {};
  CalculateSize(manifest, &progress_.totalFiles, &progress_.totalBytes);
  int32_t result = 0;
  bcXMLElement package, items;
  if (manifest.FindElement(u"PACKAGE", package) && package.Find(u"PACKAGEITEMS", items)) result = DownloadAll(items);
  if (notify) NotifyFinished();
  return result;
}

// Succeeds only if each child of the list ends up in place. An item lacking a required key is
// skipped while the rest still go ahead, but it is not counted: with 5 children and one skipped,
// done is 4 and the package fails. Other failures stop the loop at once. An empty list succeeds.
int32_t bcFileUpdater::DownloadAll(bcXMLElement& items) {
  bcSystem::Log(u"Downloading all files in package");
  error_ = 0;
  const int32_t children = items.GetChildCount();
  int32_t done = 0;
  bool failed = false;
  const std::u16string root = GetLocalRoot(false);
  bcXMLElement item;
  items.ResetChildren();
  while (!failed && !cancel_ && items.GetNextChild(item)) {
    std::u16string fileName, serverPath, fileDate, localPath, destination;
    if (!bcManifestText(item, u"FILENAME", 513, &fileName) || !bcManifestText(item, u"SERVERPATH", 261, &serverPath) ||
        !bcManifestText(item, u"FILEDATE", 261, &fileDate)) {
      Fail(fileName.empty() ? u"an item" : fileName, "the manifest gives no FILENAME, SERVERPATH or FILEDATE");
      bcSystem::Log(u"Skipping");
      continue;
    }
    bcManifestText(item, u"LOCALPATH", 261, &localPath);
    std::u16string relative;
    if (!ItemRelativePath(item, &relative)) {
      // A path leaving the package folder is refused, and the package with it.
      Fail(localPath + fileName, "its place would leave the content folder");
      failed = true;
      break;
    }
    if (bcManifestText(item, u"DESTINATION", 261, &destination)) {
      if (destination == u"SPLASH") splash_ = localPath + fileName;
      if (destination == u"ANNOUNCEMENT") announcement_ = localPath + fileName;
    }
    const std::u16string target = root + relative;
    bcSystem::Log(target.c_str());
    // Tried before the network, and only where a second folder exists to copy from. MatchesItem
    // refuses an undescribed item, so this cannot bypass the Describes test below.
    if (mode_ == BCUPDATE_SAFE && CheckForLocalCopy(item, relative, target)) {
      ++done;
      continue;
    }
    if (!Describes(item)) {
      Fail(relative, "the manifest gives neither its size (FILESIZE) nor its digest (SHA256), so it cannot be checked");
      failed = true;
      break;
    }
    // Must precede CreateEachDirectory, which could otherwise create folders through a link.
    if (!FreeOfLinks(target)) {
      Fail(relative, "its place in the content folder passes through a symbolic link");
      failed = true;
      break;
    }
    bcSystem::CreateEachDirectory(target.c_str());
    if (!DownloadFile(item, target)) {
      Fail(relative, cancel_ ? "cancelled" : "it could not be fetched whole, or it is not the file the manifest describes");
      bcSystem::Log(u"ERROR: Download was not successful");
      failed = true;
      break;
    }
    // The manifest's date is put on the file because CheckForLocalCopy compares it in a later
    // update to recognise an unchanged file.
    bcSystem::SetFileTimestamp(target.c_str(), fileDate.c_str());
    bcSystem::Log(u"Success");
    ++done;
  }
  const bool complete = done == children && !failed && !cancel_;
  // Cancelling is not recorded as an error, though the result is still 0.
  if (!complete && !cancel_) error_ = 1;
  if (!complete) bcSystem::Log(u"Failed");
  return complete ? 1 : 0;
}

// Avoids a download when the right file is already in the target folder or can be copied from the
// folder in use. A false result is no failure of the update: DownloadAll then fetches the item.
bool bcFileUpdater::CheckForLocalCopy(bcXMLElement& item, const std::u16string& relative,
                                      const std::u16string& target) {
  std::u16string fileDate;
  if (!bcManifestText(item, u"FILEDATE", 23, &fileDate) || !FreeOfLinks(target)) return false;
  // The time is compared first, so files with another date are ruled out without computing a
  // digest.
  if (bcSystem::MatchFileTime(target.c_str(), fileDate.c_str()) && MatchesItem(item, target)) return true;
  const std::u16string inUse = GetLocalRoot(true) + relative;
  if (!FreeOfLinks(inUse) || !bcSystem::MatchFileTime(inUse.c_str(), fileDate.c_str()) || !MatchesItem(item, inUse))
    return false;
  bcSystem::CreateEachDirectory(target.c_str());
  std::string bytes;
  if (!kvos::ReadFileCapped(kvos::NativePath(inUse), kBcMaxPackageFileBytes, &bytes)) return false;
  const std::string temp = NewPartFile(target);
  if (temp.empty()) return false;
  // O_CREAT is left out, so this opens only the file NewPartFile has just made, and O_NOFOLLOW
  // refuses a link put in its place.
  const int fd = kvos::OpenRegularFile(temp, O_WRONLY | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) {
    ::unlink(temp.c_str());
    return false;
  }
  // A short write, as on a full disk, counts as failure, so a truncated copy never takes the
  // target's name.
  const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  ::close(fd);
  // The part file lies in the target's own folder, so the rename stays on one file system and
  // replaces the target in a single step.
  if (!written || ::rename(temp.c_str(), kvos::NativePath(target).c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  bcSystem::SetFileTimestamp(target.c_str(), fileDate.c_str());
  return true;
}

bool bcFileUpdater::DownloadFile(bcXMLElement& item, const std::u16string& target) {
  std::u16string server, serverPath, fileName;
  uint32_t port = 0;
  if (!bcManifestText(item, u"SERVER", 261, &server) || !bcManifestUInt(item, u"PORT", &port) || port > 65535 ||
      !bcManifestText(item, u"SERVERPATH", 261, &serverPath) || !bcManifestText(item, u"FILENAME", 513, &fileName))
    return false;
  int32_t size = -1;
  // Without a FILESIZE the general cap for package files applies, and the digest alone decides
  // whether the content is right.
  fileLimit_ = bcManifestInt(item, u"FILESIZE", &size) && size >= 0 ? uint64_t(size) : kBcMaxPackageFileBytes;
  fileReceived_ = 0;
  // Fetched under a temporary name beside the target and put in place only
  // once its size and digest are those of the item.
  const std::string native = NewPartFile(target);
  if (native.empty()) return false;
  const std::u16string temp = kvos::ToUtf16(native);
  const std::u16string object = serverPath + fileName;
  bcHttpConnection connection;
  connection.SetCallback(_bcUpdaterHttpCallback, this);
  // cancel_ is tested again because it may have been set while the transfer was completing.
  bool ok = connection.Get(server.c_str(), object.c_str(), uint16_t(port), temp.c_str()) && !cancel_;
  // Checked under the temporary name, before the rename, so that unverified bytes never appear at
  // the target.
  ok = ok && MatchesItem(item, temp);
  if (ok) ok = ::rename(native.c_str(), kvos::NativePath(target).c_str()) == 0;
  if (!ok) {
    ::unlink(native.c_str());
    ::unlink(kvos::NativePath(target).c_str());
  }
  return ok;
}
