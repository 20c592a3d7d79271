// The MUSICMATCH player's accessor library as the MUSICMATCH importer uses
// it: a library "accessor" in the player's program folder whose Create
// makes the accessor object for a client name and whose Destroy frees it.
// A peer implements these classes; their operations stand in the order
// declared here and are called by position. Texts returned stay the
// accessor's (the importer copies them); a track's information is neither
// counted nor freed by the importer.
#pragma once

class iTrackInfo {
 public:
  virtual const char16_t* GetAlbum() = 0;
  virtual const char16_t* GetArtist() = 0;
  virtual const char16_t* GetGenre() = 0;
  virtual const char16_t* GetTitle() = 0;
  virtual const char16_t* GetPlaytime() = 0;

 protected:
  ~iTrackInfo() = default;
};

class iKorvalineAccessor {
 public:
  // Operations 0, 1 and 4 to 6 are not called by the importer.
  virtual void Reserved0() = 0;
  virtual void Reserved1() = 0;
  virtual const char16_t* GetWorkFolder() = 0;
  virtual const char16_t* GetPlaylistFolder() = 0;
  virtual void Reserved4() = 0;
  virtual void Reserved5() = 0;
  virtual void Reserved6() = 0;
  // The path of a picture file the accessor wrote for the track into the
  // temporary folder; null or empty when it has none.
  virtual const char16_t* GetTrackPicture(const char16_t* trackPath, const char16_t* tempFolder) = 0;
  virtual iTrackInfo* GetTrackInfo(const char16_t* trackPath) = 0;

 protected:
  ~iKorvalineAccessor() = default;
};

// The library's exports, looked up by these names.
extern "C" {
typedef iKorvalineAccessor* (*MMACCESSORCREATEPROC)(const char16_t* clientName);
typedef void (*MMACCESSORDESTROYPROC)(iKorvalineAccessor* accessor);
}
