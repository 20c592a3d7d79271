// Audio discs by their CD-Text ("CD Text") or by their track lengths
// alone ("Track lengths only"): at most one playlist whose items carry the
// play times of the disc's tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mmcommon.h"

namespace cdtext {

extern const mmcommon::StringEntry kStrings[];
constexpr const char* kGuid = "{E20C8699-7CD1-4A1A-8043-AA7FA2BFDB9F}";
constexpr const char* kLengthsGuid = "{2259B61B-A6DC-4EA1-96ED-C6991DC7509B}";

// Decodes CD-Text data (bytes 0-1 the big-endian length L, packs of 18
// bytes from byte 4; (L - 4) / 18 packs, never more than the bytes hold)
// into the playlist: titles (pack type 0x80) and performers (0x81) of the
// disc (track 0) and of its tracks. Returns the number of texts read.
int32_t cdtReadCDText(const uint8_t* data, size_t size, mmcommon::IPlaylist* playlist);

// The texts and track lengths of a disc as the CD access layer gives them.
struct DiscText {
  std::vector<uint8_t> raw;  // CD-Text packs with their 4-byte head; empty when none
  // Texts the access layer read already (disc images): title and
  // performer of the disc (index 0) and of each track.
  std::vector<std::pair<std::string, std::string>> parsed;
};

// The CD access layer: the system's CD library, loaded by name at first
// use. Opens a disc (a drive's device or a disc image) and reads its
// CD-Text; false when the library, the disc or its text is missing.
bool cdtReadDisc(const std::string& source, DiscText* text);
// The disc's texts read into the playlist: the CD-Text packs decoded, or
// the texts the access layer parsed itself; true when any text was found.
bool cdtReadDrive(const char16_t* driveRoot, mmcommon::IPlaylist* playlist);
// The track lengths of a disc in milliseconds followed by the first
// track's start, as disc sources take them; empty when unreadable.
std::vector<int32_t> cdtReadTrackTimes(const std::string& source);

class Source final : public IBcdMM5CDDVD {
 public:
  // mode 0: CD Text; 1: track lengths only.
  Source(IBcdMM5Notify* notify, int mode);
  virtual ~Source();
  int AddRef() override { return ++refs_; }
  int Release() override;
  IBcdMM5PlaylistList* GetPlaylists(const char16_t* driveRoot, const int32_t* times, int32_t count,
                                    IBcdMM5CDDVDCallback* callback) override;
  bool GetName(char16_t* buffer) override;
  bool GetID(GUID* guid) override;
  bool HasSettings() override { return false; }
  bool ShowSettings(HWND) override { return false; }

 private:
  int refs_ = 1;
  int mode_;
  IBcdMM5Notify* notify_;
};

}  // namespace cdtext
