// The twelve automation classes: made by ProgID or class id, each holding
// one engine and answering its one interface by dispatch id.
#include <algorithm>
#include <cstring>
#include <map>

#include "kvcd4control/control.h"
#include "kvos/utf.h"

namespace {

// Answers calls made by number on objects made by name. kvcCreateObject turns a ProgID or class id
// into a new object, GetIDOfName turns a member name into its dispatch id, and Invoke carries out
// the call. Invoke first runs Check, which holds the call against the table of the object's
// interface; then a switch reads the arguments and calls the engine inside the object. Tables and
// switches have to agree: a member needs a row to get past Check and a case to be carried out. The
// values here are combined as flags, so G | P marks a property that can be read and written.
enum : int { M = KVC_METHOD, G = KVC_GET, P = KVC_PUT };

// Application members; `in` says which interfaces have them: bit 0 IApp,
// 1 IApp2, 2 IApp3 and IApp4, 3 IApp5, 4 IApp6.
struct AppMember {
  kvcMember m;
  int in;
};
// The last number in the inner braces is the argument count without the value of a put. The mask
// 0x0F gives a member to every application interface but IApp6, 0x1F to all six, 0x1E to all but
// IApp, 0x1C to IApp3 and later, and 0x18 to IApp5 and IApp6. Check refuses a member outside its
// mask even though AppObject has a case for it.
const AppMember kAppMembers[] = {
    {{1, "PrintFile", M, 1}, 0x0F},
    {{2, "OpenFile", M, 1}, 0x0F},
    {{3, "PrintFileToPrinter", M, 4}, 0x0F},
    {{4, "Start", M, 0}, 0x0F},
    {{7, "ApplicationEXE", G, 0}, 0x1F},
    {{8, "Installed", G, 0}, 0x1F},
    {{11, "ShowPrintDialog", G | P, 0}, 0x0F},
    {{12, "nCopies", G | P, 0}, 0x0F},
    {{15, "NewPlaylistFile", M, 1}, 0x0F},
    {{16, "NewAudioPlaylistFile", M, 1}, 0x0F},
    {{17, "NewDataPlaylistFile", M, 1}, 0x0F},
    {{18, "NewPlaylistFileFromTemplate", M, 2}, 0x0F},
    {{19, "NewAudioPlaylistFileFromTemplate", M, 2}, 0x0F},
    {{20, "NewDataPlaylistFileFromTemplate", M, 2}, 0x0F},
    {{21, "MergeRecordStart", G | P, 0}, 0x0F},
    {{22, "SetDirectoryHint", M, 1}, 0x1F},
    {{23, "PrintPlaylistFileFromTemplate", M, 2}, 0x0F},
    {{24, "PrintPlaylistFileFromTemplateToPrinter", M, 5}, 0x0F},
    {{25, "SetVarCode", M, 1}, 0x1F},
    {{26, "SetLanguage", M, 1}, 0x1E},
    {{29, "Running", G, 0}, 0x1C},
    {{30, "Busy", G, 0}, 0x1C},
    {{31, "CanExit", G, 0}, 0x1C},
    {{32, "Shutdown", M, 0}, 0x1C},
    {{33, "configApp", G, 0}, 0x18},
    {{34, "configSys", G, 0}, 0x18},
    {{35, "SetOpenProperty", M, 2}, 0x18},
    {{36, "GetOpenProperty", M, 1}, 0x18},
    {{37, "SetOpenPlaylist", M, 1}, 0x18},
    {{38, "Open", M, 0}, 0x18},
    {{39, "SetPrintProperty", M, 2}, 0x18},
    {{40, "GetPrintProperty", M, 1}, 0x18},
    {{41, "SetPrintPlaylist", M, 1}, 0x18},
    {{42, "Print", M, 0}, 0x18},
    {{43, "VersionMaj", G, 0}, 0x18},
    {{44, "VersionMin", G, 0}, 0x18},
    {{45, "VersionRev", G, 0}, 0x18},
};

// bit picks one interface: for 4, 1 << 4 is 0x10, so PrintFile with 0x0F stays out and Installed
// with 0x1F goes in.
std::vector<kvcMember> AppTable(int bit) {
  std::vector<kvcMember> out;
  for (const AppMember& a : kAppMembers)
    if (a.in & (1 << bit)) out.push_back(a.m);
  return out;
}

// Audio members; the flag marks those of IAudioPlaylist3 alone.
struct AudioMember {
  kvcMember m;
  bool only3;
};
// Ids 19 to 22 are the ones marked for IAudioPlaylist3; 23 belongs to both interfaces although its
// number is higher, so the id alone doesn't tell which interface has a member.
const AudioMember kAudioMembers[] = {
    {{1, "ConvertAudioLengthToString", M, 2}, false}, {{2, "ExportToFile", M, 1}, false},
    {{3, "ImportFromMediaPlayer", M, 1}, false},      {{4, "Artist", G | P, 0}, false},
    {{6, "Background", G | P, 0}, false},             {{8, "Playtime", G | P, 0}, false},
    {{9, "Title", G | P, 0}, false},                  {{10, "TrackArtist", G | P, 1}, false},
    {{11, "TrackPlaytime", G | P, 1}, false},         {{12, "TrackTitle", G | P, 1}, false},
    {{13, "TrackGenre", G | P, 1}, false},            {{14, "Genre", G | P, 0}, false},
    {{15, "IsTemporary", G | P, 0}, false},           {{16, "NumberOfTracks", G | P, 0}, false},
    {{17, "Clear", M, 0}, false},                     {{18, "SetLanguage", M, 1}, false},
    {{19, "PlaylistFile", G | P, 0}, true},           {{20, "TrackMediaFile", G | P, 1}, true},
    {{21, "TrackAlbum", G | P, 1}, true},             {{22, "PlaylistID", G | P, 0}, true},
    {{23, "ExportToUnicodeFile", M, 1}, false},
};

// Ids 7 to 13 take a file number, so a put on them needs two arguments, the number and the value.
// A put on a property with a count of 0 needs the value alone.
const std::vector<kvcMember> kDataMembers = {
    {1, "ExportToFile", M, 1},         {2, "Type", G | P, 0},           {3, "Name", G | P, 0},
    {4, "Size", G | P, 0},             {5, "Background", G | P, 0},     {6, "IsTemporary", G | P, 0},
    {7, "FileName", G | P, 1},         {8, "FileSize", G | P, 1},       {9, "FileType", G | P, 1},
    {10, "FileDate", G | P, 1},        {11, "FileTime", G | P, 1},      {12, "FilePath", G | P, 1},
    {13, "FileShortName", G | P, 1},   {14, "ConvertSizeToString", M, 1}, {15, "ConvertTimeToString", M, 1},
    {16, "ConvertDateToString", M, 1}, {17, "NumberOfFiles", G | P, 0}, {18, "Clear", M, 0},
    {19, "SetLanguage", M, 1},         {20, "ExportToUnicodeFile", M, 1},
};

// Built on the first call and not changed after that, so the pointers into it that Member and
// kvcInterfaceMembers hand out stay good while the program runs. The language has it built once
// even when several threads make the first call.
const std::map<std::string, std::vector<kvcMember>>& Tables() {
  static const std::map<std::string, std::vector<kvcMember>> tables = [] {
    std::map<std::string, std::vector<kvcMember>> t;
    t["IApp"] = AppTable(0);
    t["IApp2"] = AppTable(1);
    t["IApp3"] = AppTable(2);
    t["IApp4"] = AppTable(2);
    t["IApp5"] = AppTable(3);
    t["IApp6"] = AppTable(4);
    for (const AudioMember& a : kAudioMembers) {
      t["IAudioPlaylist3"].push_back(a.m);
      if (!a.only3) t["IAudioPlaylist"].push_back(a.m);
    }
    t["IDataPlaylist"] = kDataMembers;
    t["IFileInfo"] = {{1, "ExtractThumbnail", M, 2}, {2, "LoadFileInfo", M, 1}, {3, "GetValue", M, 2}};
    // Starts as a copy, so ids 1 to 3 are the same on both interfaces and GetXML is added as 4. A
    // member added to IFileInfo above this line reaches both.
    t["IFileInfo2"] = t["IFileInfo"];
    t["IFileInfo2"].push_back({4, "GetXML", M, 0});
    t["ICFGFile"] = {{1, "LoadFile", M, 1}, {2, "GetValue", M, 2}};
    return t;
  }();
  return tables;
}

const kvcMember* Member(const std::string& iface, int32_t dispid) {
  auto t = Tables().find(iface);
  if (t == Tables().end()) return nullptr;
  for (const kvcMember& m : t->second)
    if (m.dispid == dispid) return &m;
  return nullptr;
}

// Argument readers: a string argument may be absent (null); a number must
// be a number.
bool Str(const std::vector<kvcVariant>& a, size_t i, std::u16string* out) {
  if (i >= a.size()) return false;
  if (a[i].kind == kvcVariant::kStr) {
    *out = a[i].s.value_or(u"");
    return true;
  }
  // An empty argument is taken as an empty string, the same as a string variant that holds null;
  // numbers and objects are refused.
  if (a[i].kind == kvcVariant::kEmpty) {
    out->clear();
    return true;
  }
  return false;
}
bool Int(const std::vector<kvcVariant>& a, size_t i, int32_t* out) {
  if (i >= a.size() || a[i].kind != kvcVariant::kInt) return false;
  *out = a[i].i;
  return true;
}
// Gives null for a missing argument and for one that isn't an object, so a wrong kind here reaches
// the engine as null and doesn't fail the call. The pointer is borrowed: the argument list still
// owns its reference.
kvcObject* Obj(const std::vector<kvcVariant>& a, size_t i) {
  return i < a.size() && a[i].kind == kvcVariant::kObject ? a[i].obj.get() : nullptr;
}

// Checks the call against the interface's table: the member exists, the
// accessor kind is one it has, and the argument count fits (a put takes
// its value last).
kvcInvokeResult Check(const std::string& iface, int32_t dispid, int kind, size_t args) {
  const kvcMember* m = Member(iface, dispid);
  if (!m) return KVC_NOT_A_MEMBER;
  // An existing member called the wrong way, such as a put on Installed, is told apart from an
  // unknown one.
  if (!(m->kinds & kind)) return KVC_BAD_ARGS;
  // The put value is counted on top of the table's number: a put of TrackArtist, listed with 1,
  // needs 2 arguments, while a get needs 1.
  const size_t want = static_cast<size_t>(m->args) + (kind == KVC_PUT ? 1 : 0);
  return args == want ? KVC_OK : KVC_BAD_ARGS;
}

// Both macros declare a variable and may return from the function or lambda around them, so they
// need args in scope and a result type of kvcInvokeResult. As each is more than one statement, it
// has to stand inside braces in a case or an if.
#define ARG_STR(i, name)                               \
  std::u16string name;                                 \
  if (!Str(args, i, &name)) return KVC_BAD_ARGS
#define ARG_INT(i, name)                               \
  int32_t name = 0;                                    \
  if (!Int(args, i, &name)) return KVC_BAD_ARGS

// Puts one of the application interfaces in front of a CApp. cls_ and iface_ keep the pointers
// without copying the text, so the strings must last as long as the object; kClasses passes
// literals. iface_ decides which members Check lets through, and level is handed to the engine.
class AppObject : public kvcObject {
 public:
  AppObject(const char* cls, const char* iface, int32_t level) : cls_(cls), iface_(iface), app_(level) {}
  const char* ClassName() const override { return cls_; }
  const char* InterfaceName() const override { return iface_; }
  // Writes r only where a member has an answer, so r must be valid for a get, while a method such
  // as Start leaves it alone. A string or number of the wrong kind is found before the engine is
  // called, so the call then ends with nothing done.
  kvcInvokeResult Invoke(int32_t id, int kind, const std::vector<kvcVariant>& args, kvcVariant* r) override {
    if (const kvcInvokeResult c = Check(iface_, id, kind, args.size()); c != KVC_OK) return c;
    const bool put = kind == KVC_PUT;
    switch (id) {
      case 1: { ARG_STR(0, f); app_.PrintFile(f); break; }
      case 2: { ARG_STR(0, f); app_.OpenFile(f); break; }
      case 3: {
        ARG_STR(0, f); ARG_STR(1, dev); ARG_STR(2, drv); ARG_STR(3, port);
        app_.PrintFileToPrinter(f, dev, drv, port);
        break;
      }
      case 4: app_.Start(); break;
      case 7: *r = kvcVariant::Str(app_.ApplicationEXE()); break;
      case 8: *r = kvcVariant::Int(app_.Installed()); break;
      case 11: if (put) { ARG_INT(0, v); app_.PutShowPrintDialog(v); } else { *r = kvcVariant::Int(app_.GetShowPrintDialog()); } break;
      case 12: if (put) { ARG_INT(0, v); app_.PutCopies(v); } else { *r = kvcVariant::Int(app_.GetCopies()); } break;
      case 21: if (put) { ARG_INT(0, v); app_.PutMergeRecordStart(v); } else { *r = kvcVariant::Int(app_.GetMergeRecordStart()); } break;
      case 15: app_.NewPlaylistFile(Obj(args, 0)); break;
      case 16: { ARG_STR(0, f); app_.NewAudioPlaylistFile(f); break; }
      case 17: { ARG_STR(0, f); app_.NewDataPlaylistFile(f); break; }
      case 18: { ARG_STR(0, t); app_.NewPlaylistFileFromTemplate(t, Obj(args, 1)); break; }
      case 19: { ARG_STR(0, t); ARG_STR(1, l); app_.NewAudioPlaylistFileFromTemplate(t, l); break; }
      case 20: { ARG_STR(0, t); ARG_STR(1, l); app_.NewDataPlaylistFileFromTemplate(t, l); break; }
      case 22: { ARG_STR(0, h); app_.SetDirectoryHint(h); break; }
      case 23: { ARG_STR(0, t); app_.PrintPlaylistFileFromTemplate(t, Obj(args, 1)); break; }
      case 24: {
        // The playlist object sits at index 1, between the template and the printer strings, so
        // the strings take 0, 2, 3 and 4.
        ARG_STR(0, t); ARG_STR(2, dev); ARG_STR(3, drv); ARG_STR(4, port);
        app_.PrintPlaylistFileFromTemplateToPrinter(t, Obj(args, 1), dev, drv, port);
        break;
      }
      case 25: { ARG_STR(0, v); app_.SetVarCode(v); break; }
      case 26: { ARG_STR(0, v); app_.SetLanguage(v); break; }
      case 29: *r = kvcVariant::Int(app_.Running()); break;
      case 30: *r = kvcVariant::Int(app_.Busy()); break;
      case 31: *r = kvcVariant::Int(app_.CanExit()); break;
      case 32: app_.Shutdown(); break;
      case 33: *r = kvcVariant::Str(app_.configApp()); break;
      case 34: *r = kvcVariant::Str(app_.configSys()); break;
      case 35: case 39: {
        ARG_STR(0, name);
        // args[1] exists because both members are listed with 2 arguments and Check has matched
        // the count. A number is refused; an empty or object argument goes on as null, which the
        // pointer keeps apart from an empty string.
        if (args[1].kind == kvcVariant::kInt) return KVC_BAD_ARGS;
        const BStr value = args[1].kind == kvcVariant::kStr ? args[1].s : std::nullopt;
        // value lives until the end of the case, so the pointer from c_str holds through the call.
        if (id == 35) app_.SetOpenProperty(name, value ? value->c_str() : nullptr);
        else app_.SetPrintProperty(name, value ? value->c_str() : nullptr);
        break;
      }
      case 36: { ARG_STR(0, name); *r = kvcVariant::Str(app_.GetOpenProperty(name)); break; }
      case 40: { ARG_STR(0, name); *r = kvcVariant::Str(app_.GetPrintProperty(name)); break; }
      case 37: app_.SetOpenPlaylist(Obj(args, 0)); break;
      case 41: app_.SetPrintPlaylist(Obj(args, 0)); break;
      case 38: app_.Open(); break;
      case 42: app_.Print(); break;
      case 43: *r = kvcVariant::Int(app_.VersionMaj()); break;
      case 44: *r = kvcVariant::Int(app_.VersionMin()); break;
      case 45: *r = kvcVariant::Int(app_.VersionRev()); break;
      default: return KVC_NOT_A_MEMBER;
    }
    return KVC_OK;
  }
  CApp& Engine() { return app_; }

 private:
  const char* cls_;
  const char* iface_;
  CApp app_;
};

// Puts IAudioPlaylist or IAudioPlaylist3 in front of one list. Both run the same switch; on the
// older interface Check stops ids 19 to 22 before it is reached.
class AudioObject : public kvcObject {
 public:
  AudioObject(const char* cls, const char* iface, int32_t level) : cls_(cls), iface_(iface), list_(level) {}
  const char* ClassName() const override { return cls_; }
  const char* InterfaceName() const override { return iface_; }
  // Lets code that holds only a kvcObject pointer reach the list. The list is a member of this
  // object, so the pointer is good no longer than the object.
  CAudioPlaylist* AudioEngine() override { return &list_; }
  kvcInvokeResult Invoke(int32_t id, int kind, const std::vector<kvcVariant>& args, kvcVariant* r) override {
    if (const kvcInvokeResult c = Check(iface_, id, kind, args.size()); c != KVC_OK) return c;
    const bool put = kind == KVC_PUT;
    // Serves the properties of the whole list. ARG_STR returns from the lambda, not from Invoke,
    // so each case has to pass the result on with return, or a bad argument would be lost.
    auto value = [&](CAudioPlaylist::Value v) -> kvcInvokeResult {
      if (put) {
        ARG_STR(0, s);
        list_.PutValue(v, s);
      } else {
        *r = kvcVariant::Str(list_.GetValue(v));
      }
      return KVC_OK;
    };
    // Serves the properties of a single track: the number comes first for get and put, and a put
    // has its value at index 1. A put of TrackTitle with 3 and a name ends as
    // PutTrack(kTrackTitle, 3, name).
    auto track = [&](CAudioPlaylist::Column c) -> kvcInvokeResult {
      ARG_INT(0, n);
      if (put) {
        ARG_STR(1, s);
        list_.PutTrack(c, n, s);
      } else {
        *r = kvcVariant::Str(list_.GetTrack(c, n));
      }
      return KVC_OK;
    };
    switch (id) {
      // Called on the class, so the answer doesn't depend on this list.
      case 1: { ARG_INT(0, mills); ARG_INT(1, v); *r = kvcVariant::Str(CAudioPlaylist::ConvertAudioLengthToString(mills, v)); break; }
      case 2: { ARG_STR(0, f); list_.ExportToFile(kvos::ToUtf8(f), false); break; }
      case 23: { ARG_STR(0, f); list_.ExportToFile(kvos::ToUtf8(f), true); break; }
      case 3: break;  // importing from a media player does nothing
      case 4: return value(CAudioPlaylist::kArtist);
      case 6: return value(CAudioPlaylist::kBackground);
      case 8: return value(CAudioPlaylist::kPlaytime);
      case 9: return value(CAudioPlaylist::kTitle);
      case 14: return value(CAudioPlaylist::kGenre);
      case 19: return value(CAudioPlaylist::kPlaylistFile);
      case 22: return value(CAudioPlaylist::kPlaylistID);
      case 10: return track(CAudioPlaylist::kTrackArtist);
      case 11: return track(CAudioPlaylist::kTrackPlaytime);
      case 12: return track(CAudioPlaylist::kTrackTitle);
      case 13: return track(CAudioPlaylist::kTrackGenre);
      case 20: return track(CAudioPlaylist::kMediaFile);
      case 21: return track(CAudioPlaylist::kAlbum);
      case 15: if (put) { ARG_INT(0, v); list_.PutIsTemporary(v); } else { *r = kvcVariant::Int(list_.GetIsTemporary()); } break;
      case 16: if (put) { ARG_INT(0, v); list_.PutNumberOfTracks(v); } else { *r = kvcVariant::Int(list_.GetNumberOfTracks()); } break;
      case 17: list_.Clear(); break;
      case 18: { ARG_STR(0, v); list_.SetLanguage(v); break; }
      default: return KVC_NOT_A_MEMBER;
    }
    return KVC_OK;
  }

 private:
  const char* cls_;
  const char* iface_;
  CAudioPlaylist list_;
};

// The single class behind IDataPlaylist, so unlike AudioObject it needs no names or level passed
// in. The lambdas value and file work as value and track do there.
class DataObject : public kvcObject {
 public:
  const char* ClassName() const override { return "DataPlaylist"; }
  const char* InterfaceName() const override { return "IDataPlaylist"; }
  CDataPlaylist* DataEngine() override { return &list_; }
  kvcInvokeResult Invoke(int32_t id, int kind, const std::vector<kvcVariant>& args, kvcVariant* r) override {
    if (const kvcInvokeResult c = Check("IDataPlaylist", id, kind, args.size()); c != KVC_OK) return c;
    const bool put = kind == KVC_PUT;
    auto value = [&](CDataPlaylist::Value v) -> kvcInvokeResult {
      if (put) {
        ARG_STR(0, s);
        list_.PutValue(v, s);
      } else {
        *r = kvcVariant::Str(list_.GetValue(v));
      }
      return KVC_OK;
    };
    auto file = [&](CDataPlaylist::Column c) -> kvcInvokeResult {
      ARG_INT(0, n);
      if (put) {
        ARG_STR(1, s);
        list_.PutFile(c, n, s);
      } else {
        *r = kvcVariant::Str(list_.GetFile(c, n));
      }
      return KVC_OK;
    };
    switch (id) {
      case 1: { ARG_STR(0, f); list_.ExportToFile(kvos::ToUtf8(f), false); break; }
      case 20: { ARG_STR(0, f); list_.ExportToFile(kvos::ToUtf8(f), true); break; }
      case 2: return value(CDataPlaylist::kType);
      case 3: return value(CDataPlaylist::kName);
      case 4: return value(CDataPlaylist::kSize);
      case 5: return value(CDataPlaylist::kBackground);
      case 7: return file(CDataPlaylist::kFileName);
      case 8: return file(CDataPlaylist::kFileSize);
      case 9: return file(CDataPlaylist::kFileType);
      case 10: return file(CDataPlaylist::kDate);
      case 11: return file(CDataPlaylist::kTime);
      case 12: return file(CDataPlaylist::kPath);
      case 13: return file(CDataPlaylist::kShortName);
      // The argument still has to be a number or the call is refused; the answer is a null string
      // whichever number it is.
      case 14: case 15: case 16: { ARG_INT(0, v); (void)v; *r = kvcVariant::Str(std::nullopt); break; }
      case 6: if (put) { ARG_INT(0, v); list_.PutIsTemporary(v); } else { *r = kvcVariant::Int(list_.GetIsTemporary()); } break;
      case 17: if (put) { ARG_INT(0, v); list_.PutNumberOfFiles(v); } else { *r = kvcVariant::Int(list_.GetNumberOfFiles()); } break;
      case 18: list_.Clear(); break;
      case 19: { ARG_STR(0, v); list_.SetLanguage(v); break; }
      default: return KVC_NOT_A_MEMBER;
    }
    return KVC_OK;
  }

 private:
  CDataPlaylist list_;
};

// ExtractThumbnail works from its arguments alone, while GetValue and GetXML answer from what
// LoadFileInfo has put into info_, so the calls on one object have an order.
class FileInfoObject : public kvcObject {
 public:
  FileInfoObject(const char* cls, const char* iface, int32_t level) : cls_(cls), iface_(iface), info_(level) {}
  const char* ClassName() const override { return cls_; }
  const char* InterfaceName() const override { return iface_; }
  kvcInvokeResult Invoke(int32_t id, int kind, const std::vector<kvcVariant>& args, kvcVariant* r) override {
    if (const kvcInvokeResult c = Check(iface_, id, kind, args.size()); c != KVC_OK) return c;
    switch (id) {
      case 1: { ARG_STR(0, f); ARG_STR(1, t); *r = kvcVariant::Int(info_.ExtractThumbnail(f, t)); break; }
      case 2: { ARG_STR(0, f); *r = kvcVariant::Int(info_.LoadFileInfo(f)); break; }
      case 3: { ARG_STR(0, p); ARG_STR(1, d); *r = kvcVariant::Str(info_.GetValue(p, d)); break; }
      // Guarded twice: Check lets id 4 through only for IFileInfo2, and GetXML itself gives null
      // below level 2, so the interface name and level in kClasses must go together.
      case 4: *r = kvcVariant::Str(info_.GetXML()); break;
      default: return KVC_NOT_A_MEMBER;
    }
    return KVC_OK;
  }

 private:
  const char* cls_;
  const char* iface_;
  CFileInfo info_;
};

// Keeps the parsed file in cfg_ between calls. GetValue before the first LoadFile gives the
// default passed with it, since there is no document yet.
class CfgObject : public kvcObject {
 public:
  const char* ClassName() const override { return "CFGFile"; }
  const char* InterfaceName() const override { return "ICFGFile"; }
  kvcInvokeResult Invoke(int32_t id, int kind, const std::vector<kvcVariant>& args, kvcVariant* r) override {
    if (const kvcInvokeResult c = Check("ICFGFile", id, kind, args.size()); c != KVC_OK) return c;
    switch (id) {
      case 1: { ARG_STR(0, f); *r = kvcVariant::Int(cfg_.LoadFile(f)); break; }
      case 2: { ARG_STR(0, p); ARG_STR(1, d); *r = kvcVariant::Str(cfg_.GetValue(p, d)); break; }
      default: return KVC_NOT_A_MEMBER;
    }
    return KVC_OK;
  }

 private:
  CCFGFile cfg_;
};

struct ClassInfo {
  const char* name;
  const char* clsid;
  std::shared_ptr<kvcObject> (*make)();
};

// Each shared_ptr is made from a pointer to the concrete class, so it deletes the object as that
// class. The interface name in a row has to match a key in Tables, or Check would refuse every
// call. App6 is the one application class whose level, 5, differs from the number in its name.
const ClassInfo kClasses[] = {
    {"App", "{B60B91FF-DD9D-4351-9F97-4ED8C1042F2A}", [] { return std::shared_ptr<kvcObject>(new AppObject("App", "IApp", 1)); }},
    {"App2", "{2F870565-6828-41B9-A7B1-6490A89FD098}", [] { return std::shared_ptr<kvcObject>(new AppObject("App2", "IApp2", 2)); }},
    {"App3", "{5CB88ED9-3153-4F19-8256-8A35B4A20BA9}", [] { return std::shared_ptr<kvcObject>(new AppObject("App3", "IApp3", 3)); }},
    {"App4", "{738B7318-D036-40AB-AC09-D35E61E9FA65}", [] { return std::shared_ptr<kvcObject>(new AppObject("App4", "IApp4", 4)); }},
    {"App5", "{06392BBB-2F27-48D4-8413-43160D9625D1}", [] { return std::shared_ptr<kvcObject>(new AppObject("App5", "IApp5", 5)); }},
    {"App6", "{08FCD3C4-2B54-4F4D-B0E4-96BC9BF9FBD0}", [] { return std::shared_ptr<kvcObject>(new AppObject("App6", "IApp6", 5)); }},
    {"AudioPlaylist", "{754EFC61-FE48-4A29-8506-A627EDC47E30}", [] { return std::shared_ptr<kvcObject>(new AudioObject("AudioPlaylist", "IAudioPlaylist", 1)); }},
    {"AudioPlaylist3", "{90B403B4-E801-4000-AEC7-0DE9A9F30272}", [] { return std::shared_ptr<kvcObject>(new AudioObject("AudioPlaylist3", "IAudioPlaylist3", 3)); }},
    {"DataPlaylist", "{C855075A-BBBF-47D4-82B6-043D8BFB2A80}", [] { return std::shared_ptr<kvcObject>(new DataObject()); }},
    {"FileInfo", "{D8D43A1E-E92B-47A9-9B32-BC36489B3978}", [] { return std::shared_ptr<kvcObject>(new FileInfoObject("FileInfo", "IFileInfo", 1)); }},
    {"FileInfo2", "{628530F8-7F28-4503-A12D-961C08F161C1}", [] { return std::shared_ptr<kvcObject>(new FileInfoObject("FileInfo2", "IFileInfo2", 2)); }},
    {"CFGFile", "{C4223F79-7E30-466E-8684-93CFC424C692}", [] { return std::shared_ptr<kvcObject>(new CfgObject()); }},
};

// ProgIDs and the class each names (what remains after every registry
// script has run).
const std::pair<const char*, const char*> kProgIds[] = {
    {"KVCD3Control.App.1", "App"},
    {"KVCD3Control.App.2", "App2"},
    {"KVCD3Control.App.3", "App3"},
    {"KVCD3Control.App", "App"},
    {"KVCD4Control.App.1", "App4"},
    {"KVCD4Control.App", "App4"},
    {"KVCD5Control.LegacyApp.1", "App5"},
    {"KVCD5Control.LegacyApp", "App5"},
    {"KVCD5Control.App.1", "App6"},
    {"KVCD5Control.App", "App6"},
    {"KVCD3Control.AudioPlaylist.1", "AudioPlaylist"},
    {"KVCD3Control.AudioPlaylist.2", "AudioPlaylist"},
    {"KVCD3Control.AudioPlaylist.3", "AudioPlaylist3"},
    {"KVCD3Control.AudioPlaylist", "AudioPlaylist"},
    {"KVCD4Control.AudioPlaylist.1", "AudioPlaylist3"},
    {"KVCD4Control.AudioPlaylist", "AudioPlaylist3"},
    {"KVCD3Control.DataPlaylist.1", "DataPlaylist"},
    {"KVCD3Control.DataPlaylist.2", "DataPlaylist"},
    {"KVCD3Control.DataPlaylist.3", "DataPlaylist"},
    {"KVCD3Control.DataPlaylist", "DataPlaylist"},
    {"KVCD4Control.DataPlaylist.1", "DataPlaylist"},
    {"KVCD4Control.DataPlaylist", "DataPlaylist"},
    {"KVCD5Control.FileInfo.2", "FileInfo2"},
    {"KVCD5Control.FileInfo.1", "FileInfo"},
    {"KVCD5Control.FileInfo", "FileInfo2"},
    {"KVCD5Control.CFGFile.1", "CFGFile"},
    {"KVCD5Control.CFGFile", "CFGFile"},
};

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// The same name can have an id on one interface and none on another: GetXML gives 4 on IFileInfo2
// and -1 on IFileInfo. Case is ignored.
int32_t kvcObject::GetIDOfName(const std::string& name) const {
  auto t = Tables().find(InterfaceName());
  if (t == Tables().end()) return -1;
  for (const kvcMember& m : t->second)
    if (SameNoCase(m.name, name)) return m.dispid;
  return -1;
}

// The interface name must match in case, unlike member names. The vector belongs to Tables, so the
// caller must not free it.
const std::vector<kvcMember>* kvcInterfaceMembers(const std::string& iface) {
  auto t = Tables().find(iface);
  return t == Tables().end() ? nullptr : &t->second;
}

// Resolves a ProgID to a class name first, then looks for that name or for a matching class id:
// KVCD5Control.FileInfo gives a FileInfo2 object. A bare class name such as App2 matches neither
// and gives null, and a class id needs its braces. Each successful call makes a new object with an
// engine of its own.
std::shared_ptr<kvcObject> kvcCreateObject(const std::string& name) {
  std::string cls;
  for (const auto& [progId, c] : kProgIds)
    if (SameNoCase(name, progId)) cls = c;
  for (const ClassInfo& c : kClasses)
    if ((!cls.empty() && cls == c.name) || SameNoCase(name, c.clsid)) return c.make();
  return nullptr;
}
