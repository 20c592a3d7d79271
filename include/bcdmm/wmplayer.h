// The media player's automation object as the Windows Media Player
// importer uses it: the player's library, playlists, discs and media, and
// its event connection. There is no such player on this system; a peer
// that offers one implements these classes and makes its core object
// through the factory the importer is given (bcdmm_wmp's
// wmpSetPlayerFactory). Every operation answers 0 (S_OK) on success and a
// failure code otherwise; objects handed out carry one reference for the
// receiver; texts are copied into the caller's strings.
#pragma once

#include <cstdint>
#include <string>

namespace wmp {

typedef int32_t HRESULT;
constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = int32_t(0x80004005u);

class IWMPUnknown {
 public:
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

// An attribute value of a media file by type: a text or an object.
struct WMPItemValue {
  int32_t type = 0;  // 8 text, 9 or 13 an object
  std::u16string text;
  IWMPMetadataPicture* picture = nullptr;  // one reference for the receiver
};

class IWMPMedia : public IWMPUnknown {
 public:
  virtual HRESULT get_sourceURL(std::u16string* url) = 0;
  virtual HRESULT get_durationString(std::u16string* text) = 0;
  virtual HRESULT getItemInfo(const char16_t* attribute, std::u16string* value) = 0;
  // The media's newer interface; none when the player has none.
  virtual HRESULT QueryMedia3(class IWMPMedia3** out) = 0;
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

// The player's events, as the importer's sink receives them (possibly on
// another thread). Advise keeps a reference on the sink until Unadvise.
class WMPEvents : public IWMPUnknown {
 public:
  // dispid: the event's number.
  virtual HRESULT Invoke(int32_t dispid) = 0;
};

class IWMPCore3;

class IWMPCore : public IWMPUnknown {
 public:
  virtual HRESULT get_versionInfo(std::u16string* version) = 0;
  virtual HRESULT get_mediaCollection(IWMPMediaCollection** collection) = 0;
  virtual HRESULT get_playlistCollection(IWMPPlaylistCollection** collection) = 0;
  virtual HRESULT get_cdromCollection(IWMPCdromCollection** collection) = 0;
  // The newer interface; none when the player has none.
  virtual HRESULT QueryCore3(IWMPCore3** out) = 0;
  // The player's event connection point: Advise gives a cookie, Unadvise
  // takes it back.
  virtual HRESULT Advise(WMPEvents* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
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
