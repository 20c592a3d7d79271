// The disc import: the playlists of a disc in a CD or DVD drive, found by
// the media manager's disc sources from the disc's track lengths and by a
// listing of the disc's files; the one the user picks is written as
// playlist text for the import (plimport.h, source 3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bcdmm/bcdmm.h"
#include "gxwin/gxwin.h"

struct PLIMPORTREQSTR;
namespace kvos {
struct CdDisc;
}

// The disc dialog (1206): its items, as the dialog's template numbers them.
enum : int32_t {
  PL_DISC_LIST = 0,      // control 10: the playlists found
  PL_DISC_DRIVE = 1,     // control 13: the drive
  PL_DISC_STATUS = 2,    // control 14: the status line
  PL_DISC_SOURCES = 3,   // control 16: the source dialog's button
  PL_DISC_STOP = 4,      // control 17: stops the running source
  PL_DISC_PROGRESS = 5,  // control 19: the progress bar, 0 to 1000
  PL_DISC_REFRESH = 6,   // control 20: looks the disc up again
  PL_DISC_ITEMS = 7,
};
// The dialog's command state.
enum : int32_t {
  PL_DISC_RUNNING = 0,
  PL_DISC_OK = 1,
  PL_DISC_CANCEL = 2,
  PL_DISC_AGAIN = 3,
  PL_DISC_STOP_SOURCE = 4,
  PL_DISC_SOURCE_DIALOG = 5,
};

// One disc dialog. The playlists found are media-manager records (or the
// designer's own data playlist) until the dialog ends.
struct PLDISCDLGSTR {
  HWND owner = nullptr;
  HWND window = nullptr;
  int32_t command = PL_DISC_RUNNING;
  int32_t chosen = -1;
  int32_t progressStart = 0;
  int32_t progressEnd = 1000;
  std::u16string driveRoot;
  std::u16string prefix;  // "Searching"
  std::u16string status;  // the current status text
  std::vector<MMPLAYLISTSTR*> found;
  // The dialog's items (null before the dialog is made: a lookup then
  // only fills the playlists) and the texts their lists show.
  GXGENDIALOGSTR* items = nullptr;
  int32_t itemCount = 0;
  std::vector<std::u16string> rows;
  std::vector<const char16_t*> rowTexts;
  std::vector<std::u16string> roots;
  std::vector<const char16_t*> rootTexts;
  std::u16string statusLine;  // as the status item shows it
  bool scanning = false;
};

// The designer's side of a lookup, handed to each disc source.
class CBcdMM5CDDVDCallback final : public IBcdMM5CDDVDCallback {
 public:
  explicit CBcdMM5CDDVDCallback(PLDISCDLGSTR* state) : state_(state) {}
  void SetStatus(const char16_t* text) override;
  bool KeepAlive() override;
  bool Ask() override;
  void SetProgress(int32_t percent) override;
  // The lookup this callback reports to.
  PLDISCDLGSTR* state() const { return state_; }

 private:
  PLDISCDLGSTR* state_;
};

// Runs the disc dialog: PL_IMPORT_DONE with the request's temporary file
// written, else PL_IMPORT_NONE (no drive, cancelled, nothing chosen, the
// file not written).
int32_t plImportFromCD(HWND window, PLIMPORTREQSTR* request);
// One lookup over a drive, filling the state's playlists (and the
// dialog's list when there is one).
void plScanDisc(PLDISCDLGSTR* state, const std::u16string& driveRoot);
// Appends a playlist found; its row is selected when none is.
void plAddDiscPlaylist(PLDISCDLGSTR* state, MMPLAYLISTSTR* record);
// Frees every playlist found and empties the list.
void plFreeDiscPlaylists(PLDISCDLGSTR* state);
// The source dialog (1208): order and use of the disc sources, saved on
// OK. 1 when saved.
int32_t plDiscSourcesDialog(HWND window, PLDISCDLGSTR* state);
// Puts the sources in the saved order ("nFilters", "filter%d").
void plOrderDiscSources(IBcdMM5CDDVD** sources, int32_t count);
// Whether a source is used ("Enabled" of its own section, 1 by default).
bool plDiscSourceEnabled(IBcdMM5CDDVD* source);

// The drive as an audio device: a mount point stands for its device; a
// device or a disc image opens as it is. Null when it cannot be opened.
kvos::CdDisc* plOpenAudioDevice(const std::u16string& driveRoot);
void plCloseAudioDevice(kvos::CdDisc* device);
// The lengths in milliseconds of the disc's audio tracks in disc order,
// followed by the start of track 1 in milliseconds (count + 1 values);
// empty, with a count of 0, when the disc has no audio track or its table
// of contents cannot be read.
std::vector<int32_t> plDiscTrackTimes(kvos::CdDisc* device, int32_t* count);

// Tests and hosts stand another list of disc sources in for the media
// manager's (null: the media manager's). The list is made as
// bcdmmGetCDDVDList makes it: an array from the memory manager (vmAlloc)
// whose every source carries a reference for the caller.
typedef IBcdMM5CDDVD** (*PLDISCSOURCESPROC)(int32_t* count);
void plSetDiscSourceList(PLDISCSOURCESPROC proc);
