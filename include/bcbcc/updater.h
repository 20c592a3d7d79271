// The package file updater: brings a content folder up to date with a
// package manifest on a web server. In safe mode the package goes into the
// one of the folders "a" and "b" not in use, and the switch to it is
// written only once the whole package arrived and every file was checked
// against the size and SHA-256 digest its manifest item names.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "bcbcc/bcdefs.h"

enum BCUPDATEMODE : int32_t { BCUPDATE_BASIC = 0, BCUPDATE_SAFE = 1 };

// The record of a notification: code 1 finished (data null), code 2 a chunk
// arrived (data the progress record).
struct BCUPDATENOTIFY {
  int32_t code;
  void* data;
};
struct BCUPDATEPROGRESS {
  int32_t totalFiles;
  int32_t totalBytes;
  int32_t reserved;
  int32_t received;
};

// A notification handed to a function instead of a window; non-zero
// cancels (progress only).
typedef int32_t (*BCUPDATENOTIFYPROC)(int32_t id, BCUPDATENOTIFY* notify, void* user);

struct BCHTTPSTATUS;
class bcXML;
class bcXMLElement;

// Largest manifest and package file taken from a server.
constexpr uint32_t kBcMaxManifestBytes = 1u << 20;
constexpr uint32_t kBcMaxPackageFileBytes = 256u << 20;
// Longest file name (one path component) a file system takes, in bytes.
constexpr uint32_t kBcMaxFileNameBytes = 255;

class BCAPI bcFileUpdater {
 public:
  bcFileUpdater();
  ~bcFileUpdater();
  bcFileUpdater(const bcFileUpdater&) = delete;
  bcFileUpdater& operator=(const bcFileUpdater&) = delete;

  void SetID(int32_t id) { id_ = id; }
  void SetWindow(HWND window) { window_ = window; }
  void SetNotifyProc(BCUPDATENOTIFYPROC proc, void* user) {
    notifyProc_ = proc;
    notifyUser_ = user;
  }
  void SetMode(BCUPDATEMODE mode) { mode_ = mode; }
  void SetURL(GXCSTR url);
  void SetLocalPath(GXCSTR path);
  void SetIniFile(GXCSTR path);
  void Cancel() { cancel_ = 1; }
  int32_t GetError() const { return error_; }
  // Whether the last update read a manifest naming its package (PACKAGE
  // with VERSION and GUID); false for one that could not be fetched, was
  // too large or damaged.
  bool GetManifestRead() const { return manifestRead_; }
  // Why the last update failed, in words for the user (empty when it did
  // not, or when it was cancelled).
  const std::string& GetFailure() const { return failure_; }
  GXCSTR GetSplashPage() const { return splash_.c_str(); }
  GXCSTR GetAnnouncementPage() const { return announcement_.c_str(); }
  const std::u16string& GetLocalPath() const { return localPath_; }
  const std::u16string& GetIniFile() const { return ini_; }

  void UpdateFiles();
  // Runs UpdateFiles on a thread of its own; false when none could start.
  bool UpdateFilesThreaded();
  // Waits for the thread of UpdateFilesThreaded.
  void Join();
  int32_t DownloadFiles(bcXML& manifest, bool notify = true);

  static int32_t CalculateSize(bcXML& manifest, int32_t* files, int32_t* bytes);
  // The item's LOCALPATH + FILENAME below the package folder, with '/'
  // separators; false when it is missing, absolute, or leaves the folder.
  static bool ItemRelativePath(bcXMLElement& item, std::u16string* out);
  // root + LOCALPATH + FILENAME of an item: 1 with the path, 0 when the
  // item has no FILENAME or its place would leave the root (absolute, or
  // through "..").
  static int32_t GetLocalPath(const std::u16string& root, bcXMLElement& item, std::u16string* path);
  static int32_t GetCurrentSwitch(GXCSTR ini);
  // The HTTP client's progress call for a file being fetched by an updater.
  static int _bcUpdaterHttpCallback(BCHTTPSTATUS* status, void* updater);
  int32_t UpdateStatus(BCHTTPSTATUS* status);

 private:
  std::u16string GetLocalRoot(bool inUse) const;
  int32_t DownloadAll(bcXMLElement& items);
  bool CheckForLocalCopy(bcXMLElement& item, const std::u16string& relative, const std::u16string& target);
  bool DownloadFile(bcXMLElement& item, const std::u16string& target);
  bool ReadManifest(bcXML& manifest);
  // Whether a path below the content folder is reached without passing a
  // symbolic link (the path itself included, when it exists).
  bool FreeOfLinks(const std::u16string& path) const;
  void Fail(const std::u16string& item, const char* why);
  int32_t Notify(int32_t code, void* data);
  void NotifyFinished();

  int32_t id_ = 0;
  BCUPDATEMODE mode_ = BCUPDATE_BASIC;
  std::u16string url_;
  std::u16string localPath_;
  std::u16string splash_;
  std::u16string announcement_;
  BCUPDATEPROGRESS progress_{};
  std::u16string ini_;
  int32_t targetSwitch_ = 0;
  std::atomic<int32_t> cancel_{0};
  HWND window_{};
  int32_t error_ = 0;
  bool manifestRead_ = false;
  std::string failure_;
  BCUPDATENOTIFYPROC notifyProc_ = nullptr;
  void* notifyUser_ = nullptr;
  uint64_t fileLimit_ = 0;  // bytes the file being fetched may have
  uint64_t fileReceived_ = 0;
  std::thread thread_;
};
