// The automation control: objects other programs use to find and start the
// installed designer, hand it documents, requests and playlists, and read
// label documents and configuration files without it.
//
// Each class is made by its ProgID or class id (kvcCreateObject) and driven
// by name through its dispatch table (kvcObject::Invoke), as a script host
// drives an automation object; the engines (CApp, CAudioPlaylist,
// CDataPlaylist, CFileInfo, CCFGFile) are also used directly.
// "Registration" writes the install record the search reads (kvcRegister),
// under the user's data folder ($XDG_DATA_HOME/korvaline).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define KVCAPI __attribute__((visibility("default")))

class TiXmlDocument;
class TiXmlElement;

// An automation string: absent (null) or a text.
using BStr = std::optional<std::u16string>;

// The control's growable wide string.
class KVCAPI CBCDString {
 public:
  CBCDString() = default;
  CBCDString(const char16_t* s) { Assign(s); }
  virtual ~CBCDString() = default;
  void Assign(const char16_t* s) { text_ = s ? s : u""; }
  void Assign(const std::u16string& s) { text_ = s; }
  void AssignNarrow(const char* s);  // converted with the ANSI code page
  void Append(const char16_t* s) { if (s) text_ += s; }
  void Append(char16_t c) { text_.push_back(c); }
  // Blank: empty or white space only.
  bool IsBlank() const;
  // The text with every double quote doubled.
  std::u16string QuoteDoubled() const;
  int32_t Length() const { return static_cast<int32_t>(text_.size()); }
  const std::u16string& Str() const { return text_; }
  // A new automation string holding the text (empty when none was set).
  BStr NewBStr() const { return text_; }

 private:
  std::u16string text_;
};

// A growable array of owned strings.
class KVCAPI CBCDStringArray {
 public:
  virtual ~CBCDStringArray() = default;
  void Add(const char16_t* s = nullptr) { items_.emplace_back(s ? s : u""); }
  void RemoveLast() { if (!items_.empty()) items_.pop_back(); }
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  CBCDString& At(int32_t i) { return items_[static_cast<size_t>(i)]; }

 private:
  std::vector<CBCDString> items_;
};

// ---- Section titles of the playlist exchange file ----
class KVCAPI CLangTitles {
 public:
  void SelectLanguage(const std::u16string& code);
  std::u16string LoadTitle(int32_t n) const;
  int32_t Base() const { return base_; }

 private:
  int32_t base_ = 110;
};
// String base + n of the control's own table (110, 140, 170 and their
// sixteen titles); empty for any other number.
KVCAPI std::u16string kvcString(int32_t id);

// ---- Playlist objects ----
class KVCAPI CAudioPlaylist {
 public:
  explicit CAudioPlaylist(int32_t level) : level_(level) {}
  virtual ~CAudioPlaylist() = default;
  void SetLanguage(const std::u16string& lang) { language_.Assign(lang); }
  void Clear();
  void PutNumberOfTracks(int32_t n);
  int32_t GetNumberOfTracks() const { return count_; }
  int32_t GetIsTemporary() const { return temporary_; }
  void PutIsTemporary(int32_t v) { temporary_ = v; }
  // Playlist-wide values: 0 genre, 1 title, 2 playtime, 3 background,
  // 4 artist, 5 playlist file, 6 playlist id.
  enum Value { kGenre, kTitle, kPlaytime, kBackground, kArtist, kPlaylistFile, kPlaylistID };
  BStr GetValue(Value v) const;
  void PutValue(Value v, const std::u16string& s);
  // Track columns: 0 media file, 1 album, 2 playtime, 3 artist, 4 title,
  // 5 genre; tracks numbered from 1.
  enum Column { kMediaFile, kAlbum, kTrackPlaytime, kTrackArtist, kTrackTitle, kTrackGenre };
  BStr GetTrack(Column c, int32_t trackNo);
  void PutTrack(Column c, int32_t trackNo, const std::u16string& s);
  // Writes the exchange file; false when it cannot be made (the member
  // still answers success).
  bool ExportToFile(const std::string& file, bool unicode) const;
  // The bytes ExportToFile writes.
  std::string ExchangeBytes(bool unicode) const;
  static std::u16string ConvertAudioLengthToString(int32_t mills, int32_t value);
  int32_t Level() const { return level_; }
  bool ExtendedData() const { return extended_ != 0; }

 private:
  void GrowTracks(int32_t n);
  int32_t level_;
  int32_t extended_ = 0;
  int32_t temporary_ = 1;
  CBCDString language_, values_[7];
  CBCDStringArray columns_[6];
  int32_t count_ = 0;
};

class KVCAPI CDataPlaylist {
 public:
  virtual ~CDataPlaylist() = default;
  void SetLanguage(const std::u16string& lang) { language_.Assign(lang); }
  void Clear();
  void PutNumberOfFiles(int32_t n);
  int32_t GetNumberOfFiles() const { return count_; }
  int32_t GetIsTemporary() const { return temporary_; }
  void PutIsTemporary(int32_t v) { temporary_ = v; }
  enum Value { kSize, kName, kType, kBackground };
  BStr GetValue(Value v) const { return values_[v].NewBStr(); }
  void PutValue(Value v, const std::u16string& s) { values_[v].Assign(s); }
  // File columns in declared order; files numbered from 1.
  enum Column { kShortName, kPath, kTime, kDate, kFileType, kFileSize, kFileName };
  BStr GetFile(Column c, int32_t fileNo);
  void PutFile(Column c, int32_t fileNo, const std::u16string& s);
  bool ExportToFile(const std::string& file, bool unicode) const;
  std::string ExchangeBytes(bool unicode) const;

 private:
  void GrowFiles(int32_t n);
  CBCDString language_;
  CBCDStringArray columns_[7];
  CBCDString values_[4];
  int32_t temporary_ = 1;
  int32_t count_ = 0;
};

// One line of the exchange file as written (no terminator added).
KVCAPI std::string WriteExchangeLine(const std::u16string& line, bool unicode);

// ---- Finding the installed designer ----
// Where install records and variant keys are kept: $XDG_DATA_HOME/korvaline
// (~/.local/share/korvaline without it).
KVCAPI std::string kvcDataFolder();

// One source of install records.
class KVCAPI CInstallFinder {
 public:
  virtual ~CInstallFinder() = default;
  virtual void Reset() = 0;
  virtual bool Next() = 0;
  virtual bool GetString(const char* name, const std::u16string& def, std::u16string* out) = 0;
  virtual int32_t GetInt(const char* name, int32_t def) = 0;
};
// The record folder: bcinstall/<name>.ini, one record per file (section
// [Install]), in name order.
KVCAPI std::unique_ptr<CInstallFinder> NewInstallFinderREG();
// The install list: install.ini, sections Install1..Install<Number>.
KVCAPI std::unique_ptr<CInstallFinder> NewInstallFinderINI();

// ---- Request documents ----
class KVCAPI CRequestXml {
 public:
  CRequestXml();
  ~CRequestXml();
  CRequestXml(const CRequestXml&) = delete;
  CRequestXml& operator=(const CRequestXml&) = delete;
  void EnsureDocument();
  TiXmlElement* FindPath(const std::u16string& path, bool create);
  bool SetValue(const std::u16string& path, const char16_t* value);
  BStr GetValue(const std::u16string& path);
  // The document as the XML library prints it; empty without a root.
  std::string Text();
  bool Save(const std::string& file);
  void Reset();
  bool Empty() const { return !doc_; }

 private:
  TiXmlDocument* doc_ = nullptr;
};

struct kvcObject;

// ---- The application engine ----
class KVCAPI CApp {
 public:
  explicit CApp(int32_t level) : level_(level) {}
  virtual ~CApp() = default;

  // Search inputs.
  void SetDirectoryHint(const std::u16string& path) { hint_.Assign(path); }
  void SetVarCode(const std::u16string& codes);
  void FindInstall();

  // Members (results as the automation members give them).
  void PrintFile(const std::u16string& file);
  void OpenFile(const std::u16string& file);
  void PrintFileToPrinter(const std::u16string& file, const std::u16string& device, const std::u16string& driver,
                          const std::u16string& port);
  void Start();
  BStr ApplicationEXE();
  int32_t Installed();
  int32_t GetShowPrintDialog() const { return showPrintDialog_; }
  void PutShowPrintDialog(int32_t v);
  int32_t GetCopies() const { return copies_; }
  void PutCopies(int32_t v);
  int32_t GetMergeRecordStart() const { return mergeRecordStart_; }
  void PutMergeRecordStart(int32_t v);
  void NewPlaylistFile(kvcObject* playlist);
  void NewAudioPlaylistFile(const std::u16string& file);
  void NewDataPlaylistFile(const std::u16string& file);
  void NewPlaylistFileFromTemplate(const std::u16string& tmpl, kvcObject* playlist);
  void NewAudioPlaylistFileFromTemplate(const std::u16string& tmpl, const std::u16string& list);
  void NewDataPlaylistFileFromTemplate(const std::u16string& tmpl, const std::u16string& list);
  void PrintPlaylistFileFromTemplate(const std::u16string& tmpl, kvcObject* playlist);
  void PrintPlaylistFileFromTemplateToPrinter(const std::u16string& tmpl, kvcObject* playlist,
                                              const std::u16string& device, const std::u16string& driver,
                                              const std::u16string& port);
  void SetLanguage(const std::u16string& lang) { language_.Assign(lang); }
  void SetOpenProperty(const std::u16string& name, const char16_t* value) { openRequest_.SetValue(name, value); }
  void SetPrintProperty(const std::u16string& name, const char16_t* value) { printRequest_.SetValue(name, value); }
  BStr GetOpenProperty(const std::u16string& name) { return openRequest_.GetValue(name); }
  BStr GetPrintProperty(const std::u16string& name) { return printRequest_.GetValue(name); }
  void SetOpenPlaylist(kvcObject* playlist);
  void SetPrintPlaylist(kvcObject* playlist);
  void Open() { OpenOrPrint(false); }
  void Print() { OpenOrPrint(true); }
  int32_t VersionMaj();
  int32_t VersionMin();
  int32_t VersionRev();
  // Watching and closing the running designer.
  int32_t Running();
  int32_t Busy();
  int32_t CanExit();
  void Shutdown();
  BStr configApp();
  BStr configSys();

  // Test seams: the starts are recorded instead of made, and the file
  // names taken from the temporary folder are kept.
  void RecordStarts(bool on) { recordStarts_ = on; }
  const std::vector<std::vector<std::string>>& Starts() const { return starts_; }
  // The command line of the last start as one text (levels 1 to 4).
  const std::u16string& LastCommandLine() const { return lastLine_; }

  // Search results.
  bool Found() const { return found_ != 0; }
  const std::u16string& ProgramPath() const { return programPath_.Str(); }
  const std::u16string& InstallId() const { return installId_.Str(); }
  const std::u16string& Language() const { return language_.Str(); }
  bool FoundThroughVariant() const { return viaVariant_ != 0; }
  int32_t Level() const { return level_; }

  // Parts of the operations, visible for their tests.
  std::u16string PrintOptionsArg() const;
  bool HandOverPlaylist(kvcObject* playlist, std::u16string* file, char16_t* letter);
  static bool PathUnderHint(const std::u16string& program, const std::u16string& hint);
  CRequestXml& PrintRequest() { return printRequest_; }
  CRequestXml& OpenRequest() { return openRequest_; }
  // Whether the designer runs (it holds its instance lock); busy, when
  // asked for, is set when its hand-over channel does not answer in time.
  bool CheckRunning(int32_t* busy);

 private:
  void RecordStrategy(int32_t minMajor, int32_t minMinor, bool hintTest);
  bool FindVariantInstall(const std::u16string& code, bool requirePriority);
  void OpenOrPrint(bool print);
  void StartArgs(const std::vector<std::u16string>& args);
  bool GetConfigPaths(bool application, std::u16string* out);

  CRequestXml printRequest_, openRequest_;
  int32_t level_;
  CBCDString language_;
  CBCDString codes_[2];
  int32_t exactOnly_[2] = {0, 0};
  CBCDString hint_;
  int32_t mergeRecordStart_ = 0;
  int32_t showPrintDialog_ = 1;
  int32_t codeCount_ = 0;
  int32_t copies_ = 1;
  int32_t bestPriority_ = 0;
  CBCDString programPath_, installId_;
  int32_t found_ = 0;
  int32_t major_ = 0, minor_ = 0, revision_ = 0;
  uint8_t viaVariant_ = 0;
  bool recordStarts_ = false;
  std::vector<std::vector<std::string>> starts_;
  std::u16string lastLine_;
};

// ---- Document information and configuration files ----
class KVCAPI CFileInfo {
 public:
  explicit CFileInfo(int32_t level) : level_(level) {}
  virtual ~CFileInfo();
  int32_t ExtractThumbnail(const std::u16string& file, const std::u16string& thumbFile);
  int32_t LoadFileInfo(const std::u16string& file);
  BStr GetValue(const std::u16string& path, const std::u16string& def);
  BStr GetXML();

 private:
  std::string byteText_;
  std::u16string wideText_;
  bool hasByte_ = false, hasWide_ = false;
  int32_t level_;
  TiXmlDocument* doc_ = nullptr;
};

class KVCAPI CCFGFile {
 public:
  virtual ~CCFGFile();
  int32_t LoadFile(const std::u16string& file);
  BStr GetValue(const std::u16string& path, const std::u16string& def);

 private:
  TiXmlDocument* doc_ = nullptr;
};

// The unpacked bytes of a compressed-stream block as documents store it;
// false for a damaged block.
KVCAPI bool kvcUnpackStream(const std::string& block, std::string* out);

// ---- Automation objects ----
// A value passed to or from a member: an integer, a string (possibly
// absent) or an object.
struct kvcObject;
struct KVCAPI kvcVariant {
  enum Kind { kEmpty, kInt, kStr, kObject } kind = kEmpty;
  int32_t i = 0;
  BStr s;
  std::shared_ptr<kvcObject> obj;
  static kvcVariant Int(int32_t v) { kvcVariant r; r.kind = kInt; r.i = v; return r; }
  static kvcVariant Str(BStr v) { kvcVariant r; r.kind = kStr; r.s = std::move(v); return r; }
};

enum kvcInvokeKind { KVC_METHOD = 1, KVC_GET = 2, KVC_PUT = 4 };

// Outcome of Invoke: 0 done (S_OK), or why the call could not be made.
enum kvcInvokeResult { KVC_OK = 0, KVC_UNKNOWN_NAME, KVC_BAD_ARGS, KVC_NOT_A_MEMBER };

struct KVCAPI kvcObject {
  virtual ~kvcObject() = default;
  virtual const char* ClassName() const = 0;
  virtual const char* InterfaceName() const = 0;
  // The dispatch id of a member of the object's interface, -1 when it has
  // none of that name (case-insensitive).
  int32_t GetIDOfName(const std::string& name) const;
  virtual kvcInvokeResult Invoke(int32_t dispid, int kind, const std::vector<kvcVariant>& args,
                                 kvcVariant* result) = 0;
  // Whether the object answers the named interface.
  bool Supports(const std::string& iface) const { return iface == InterfaceName(); }
  // The playlist engine behind a playlist object, null for other objects.
  virtual CAudioPlaylist* AudioEngine() { return nullptr; }
  virtual CDataPlaylist* DataEngine() { return nullptr; }
};

// Makes an object by ProgID ("KVCD5Control.App") or class id text; null
// when no class has that name.
KVCAPI std::shared_ptr<kvcObject> kvcCreateObject(const std::string& progIdOrClsid);

// A member of an interface: dispatch id, name, accessor kinds and its
// argument count.
struct kvcMember {
  int32_t dispid;
  const char* name;
  int kinds;
  int args;
};
KVCAPI const std::vector<kvcMember>* kvcInterfaceMembers(const std::string& iface);

// Registration: the install record of the designer at `program` (written
// as bcinstall/kvl.ini with the given id and priority); removal.
KVCAPI bool kvcRegister(const std::string& program, const std::string& uid, int32_t priority, std::string* error);
KVCAPI bool kvcUnregister();

// A script host that runs one statement after the other (kvcd4ctl) waits
// for each designer a member starts, and learns how it ended: while on,
// every start waits for the designer to end (a second start that hands
// its items to a running designer ends at once). kvcTakeDesignerFailure
// gives, and forgets, the first start since the last call that could not
// be made or did not end with 0; false when there was none. Off (the
// automation's own way) a start does not wait.
KVCAPI void kvcWaitForDesigners(bool on);
KVCAPI bool kvcTakeDesignerFailure(std::string* why);
