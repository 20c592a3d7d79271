// The media player's automation object as the Windows Media Player
// importer uses it: the player's library, playlists, discs and media, and
// its event connection, under the player's interface names. There is no
// such player on this system; a peer that offers one implements these
// classes and makes its core object through the factory the importer is
// given (bcdmm_wmp's wmpSetPlayerFactory). Every operation answers 0 (S_OK)
// on success and a failure code otherwise; objects handed out carry one
// reference for the receiver; texts are copied into the caller's strings.
// QueryInterface answers the object's other interfaces by the ids below.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "win32/wintypes.h"

namespace wmp {

typedef int32_t HRESULT;
constexpr HRESULT kOk = 0;
constexpr HRESULT kNoInterface = int32_t(0x80004002u);   // E_NOINTERFACE
constexpr HRESULT kPointer = int32_t(0x80004003u);       // E_POINTER
constexpr HRESULT kFail = int32_t(0x80004005u);          // E_FAIL
constexpr HRESULT kMemberNotFound = int32_t(0x80020003u);  // DISP_E_MEMBERNOTFOUND
constexpr HRESULT kNoNamedArgs = int32_t(0x80020007u);     // DISP_E_NONAMEDARGS

// Interface ids.
constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID IID_IWMPCore = {0xD84CCA99, 0xCCE2, 0x11D2, {0x9E, 0xCC, 0x00, 0x00, 0xF8, 0x08, 0x59, 0x81}};
constexpr GUID IID_IWMPCore3 = {0x7587C667, 0x628F, 0x499F, {0x88, 0xE7, 0x6A, 0x6F, 0x4E, 0x88, 0x84, 0x64}};
constexpr GUID IID_IWMPMedia3 = {0xF118EFC7, 0xF03A, 0x4FB4, {0x99, 0xC9, 0x1C, 0x02, 0xA5, 0xC1, 0x06, 0x5B}};
constexpr GUID IID_IWMPMetadataPicture = {0x5C29BBE0, 0xF87D, 0x4C45, {0xAA, 0x28, 0xA7, 0x0F, 0x02, 0x30, 0xFF, 0xA9}};
constexpr GUID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
constexpr GUID DIID__WMPOCXEvents = {0x6BF52A51, 0x394A, 0x11D3, {0xB1, 0x53, 0x00, 0xC0, 0x4F, 0x79, 0xFA, 0xA6}};

inline bool SameIid(const GUID& a, const GUID& b) {
  return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

class IWMPUnknown {
 public:
  // Another interface of the object, with a reference; kNoInterface (out
  // set to none) when it has none.
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual int AddRef() = 0;
  virtual int Release() = 0;

 protected:
  ~IWMPUnknown() = default;
};

class IWMPStringCollection : public IWMPUnknown {
 public:
  virtual HRESULT get_count(int32_t* count) = 0;
  virtual HRESULT item(int32_t index, std::u16string* value) = 0;
};

// The embedded picture of a media file.
class IWMPMetadataPicture : public IWMPUnknown {
 public:
  virtual HRESULT get_URL(std::u16string* url) = 0;
};

// A value of variant kind: an attribute of a media file by type, an
// argument of an event.
struct WMPItemValue {
  int32_t type = 0;  // 8 text, 13 a plain object, 9 a dispatch object
  std::u16string text;
  IWMPUnknown* object = nullptr;  // types 9 and 13; one reference for the receiver
};

class IWMPMedia : public IWMPUnknown {
 public:
  virtual HRESULT get_sourceURL(std::u16string* url) = 0;
  virtual HRESULT get_durationString(std::u16string* text) = 0;
  virtual HRESULT getItemInfo(const char16_t* attribute, std::u16string* value) = 0;
};

class IWMPMedia3 : public IWMPMedia {
 public:
  virtual HRESULT getItemInfoByType(const char16_t* type, const char16_t* language, int32_t index,
                                    WMPItemValue* value) = 0;
};

class IWMPPlaylist : public IWMPUnknown {
 public:
  virtual HRESULT get_count(int32_t* count) = 0;
  virtual HRESULT get_name(std::u16string* name) = 0;
  virtual HRESULT get_Item(int32_t index, IWMPMedia** media) = 0;
  virtual HRESULT getItemInfo(const char16_t* attribute, std::u16string* value) = 0;
};

class IWMPPlaylistArray : public IWMPUnknown {
 public:
  virtual HRESULT get_count(int32_t* count) = 0;
  virtual HRESULT item(int32_t index, IWMPPlaylist** playlist) = 0;
};

class IWMPPlaylistCollection : public IWMPUnknown {
 public:
  virtual HRESULT getAll(IWMPPlaylistArray** all) = 0;
};

class IWMPMediaCollection : public IWMPUnknown {
 public:
  virtual HRESULT getAttributeStringCollection(const char16_t* attribute, const char16_t* mediaType,
                                               IWMPStringCollection** values) = 0;
  virtual HRESULT getByAlbum(const char16_t* album, IWMPPlaylist** playlist) = 0;
  virtual HRESULT getByGenre(const char16_t* genre, IWMPPlaylist** playlist) = 0;
  virtual HRESULT getByAuthor(const char16_t* author, IWMPPlaylist** playlist) = 0;
};

class IWMPCdrom : public IWMPUnknown {
 public:
  virtual HRESULT get_Playlist(IWMPPlaylist** playlist) = 0;
};

class IWMPCdromCollection : public IWMPUnknown {
 public:
  virtual HRESULT get_count(int32_t* count) = 0;
  virtual HRESULT item(int32_t index, IWMPCdrom** drive) = 0;
  virtual HRESULT getByDriveSpecifier(const char16_t* driveRoot, IWMPCdrom** drive) = 0;
};

// The arguments of a dispatch call.
struct DISPPARAMS {
  WMPItemValue* rgvarg = nullptr;
  int32_t* rgdispidNamedArgs = nullptr;
  uint32_t cArgs = 0;
  uint32_t cNamedArgs = 0;
};

// The player's events, a dispatch interface the importer's sink implements
// (the player may call it on another thread): Invoke with the event's
// number.
class _WMPOCXEvents : public IWMPUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, uint32_t lcid, void** info) = 0;
  virtual HRESULT GetIDsOfNames(const GUID& iid, const char16_t** names, uint32_t count, uint32_t lcid,
                                int32_t* dispids) = 0;
  virtual HRESULT Invoke(int32_t dispid, const GUID& iid, uint32_t lcid, uint16_t flags, DISPPARAMS* params,
                         WMPItemValue* result, void* excepInfo, uint32_t* argErr) = 0;
};

// One outgoing interface of the player: Advise keeps a reference on the
// sink until Unadvise of the cookie it gave.
class IConnectionPoint : public IWMPUnknown {
 public:
  virtual HRESULT Advise(IWMPUnknown* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
};

class IConnectionPointContainer : public IWMPUnknown {
 public:
  virtual HRESULT FindConnectionPoint(const GUID& iid, IConnectionPoint** point) = 0;
};

// The player's core object; QueryInterface gives IWMPCore3 on newer
// players and IConnectionPointContainer for its events.
class IWMPCore : public IWMPUnknown {
 public:
  virtual HRESULT get_versionInfo(std::u16string* version) = 0;
  virtual HRESULT get_mediaCollection(IWMPMediaCollection** collection) = 0;
  virtual HRESULT get_playlistCollection(IWMPPlaylistCollection** collection) = 0;
  virtual HRESULT get_cdromCollection(IWMPCdromCollection** collection) = 0;
};

class IWMPCore3 : public IWMPCore {
 public:
  virtual HRESULT newPlaylist(const char16_t* name, const char16_t* url, IWMPPlaylist** playlist) = 0;
  virtual HRESULT newMedia(const char16_t* url, IWMPMedia** media) = 0;
};

// Makes the player's core object for a ProgID; none when there is no
// such player.
typedef IWMPCore* (*WMPCreateProc)(const char16_t* progId);

}  // namespace wmp
