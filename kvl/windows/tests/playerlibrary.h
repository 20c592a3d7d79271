// A player application's library for the player dialog's tests: the
// library file the media manager's player importer reads (an XML property
// list of tracks and playlists) written under $HOME where the importer
// looks for it, and the dialog's answers written once it shows its rows.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"

namespace playerlibrary {

struct Track {
  std::string title, artist, album, genre;
  int32_t milliseconds;
  std::string location;  // a file: address
};
struct Playlist {
  std::string name;
  std::vector<int> tracks;  // indexes into the track list, from 0
};

inline std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// Writes $HOME/Music/iTunes/iTunes Music Library.xml; track ids are 101,
// 102, ... in the list's order. The file's path, empty on failure.
inline std::string Write(const std::vector<Track>& tracks, const std::vector<Playlist>& playlists) {
  const char* home = std::getenv("HOME");
  if (!home || !home[0]) return {};
  const std::string folder = std::string(home) + "/Music/iTunes";
  mkdir((std::string(home) + "/Music").c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  std::string x =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<dict>\n\t<key>Major Version</key><integer>1</integer>\n\t<key>Tracks</key>\n\t<dict>\n";
  for (size_t i = 0; i < tracks.size(); ++i) {
    const Track& t = tracks[i];
    const std::string id = std::to_string(101 + i);
    x += "\t\t<key>" + id + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" + id + "</integer>\n";
    x += "\t\t\t<key>Name</key><string>" + Escape(t.title) + "</string>\n";
    x += "\t\t\t<key>Artist</key><string>" + Escape(t.artist) + "</string>\n";
    x += "\t\t\t<key>Album</key><string>" + Escape(t.album) + "</string>\n";
    x += "\t\t\t<key>Genre</key><string>" + Escape(t.genre) + "</string>\n";
    x += "\t\t\t<key>Total Time</key><integer>" + std::to_string(t.milliseconds) + "</integer>\n";
    x += "\t\t\t<key>Location</key><string>" + Escape(t.location) + "</string>\n\t\t</dict>\n";
  }
  x += "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n";
  for (const Playlist& p : playlists) {
    x += "\t\t<dict>\n\t\t\t<key>Name</key><string>" + Escape(p.name) + "</string>\n\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n";
    for (int t : p.tracks)
      x += "\t\t\t\t<dict><key>Track ID</key><integer>" + std::to_string(101 + t) + "</integer></dict>\n";
    x += "\t\t\t</array>\n\t\t</dict>\n";
  }
  x += "\t</array>\n</dict>\n</plist>\n";
  const std::string path = folder + "/iTunes Music Library.xml";
  std::ofstream out(path, std::ios::binary);
  out << x;
  out.close();
  return out ? path : std::string();
}

// Answers the player dialog (1183) as a user who reads its rows: each time
// the dialog opens, the next step is queued, with "{name}" standing for
// the row of the tree whose text (indent left out) is name. What the
// dialog showed as it opened is kept. The script holds nothing else while
// the dialog runs.
struct Answers {
  std::vector<std::string> steps;
  size_t next = 0;
  int32_t opened = 0;
  std::vector<bool> okOff;          // OK off as the dialog opened
  std::vector<bool> appsOff;        // the application list off
  std::vector<int32_t> trackRows;   // rows of the track list
  std::vector<std::vector<std::string>> rows;  // the tree's rows

  static std::string Trim(const char16_t* s) {
    std::string t = s ? kvos::ToUtf8(s) : std::string();
    const size_t at = t.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : t.substr(at);
  }
  static void Shown(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void* user) {
    auto* a = static_cast<Answers*>(user);
    if (dialog != 1183 || count < 4) return;
    ++a->opened;
    a->okOff.push_back((items[3].flags & GXDLG_DISABLED) != 0);
    a->appsOff.push_back((items[0].flags & GXDLG_DISABLED) != 0);
    a->trackRows.push_back(items[2].entryCount);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < items[1].entryCount; ++i) rows.push_back(Trim(items[1].entries[i]));
    a->rows.push_back(rows);
    if (a->next >= a->steps.size()) return;
    std::string step = a->steps[a->next++];
    for (size_t open = step.find('{'); open != std::string::npos; open = step.find('{')) {
      const size_t close = step.find('}', open);
      if (close == std::string::npos) break;
      const std::string name = step.substr(open + 1, close - open - 1);
      int32_t row = -1;
      for (size_t r = 0; r < rows.size() && row < 0; ++r)
        if (rows[r] == name) row = static_cast<int32_t>(r);
      step.replace(open, close - open + 1, std::to_string(row));
    }
    // The step stands in for the one queued when the dialog was last
    // answered (only this dialog's steps are pending here); a later
    // answer is announced so that a refused OK opens the dialog again.
    gxScriptClear();
    gxScriptAdd(("dialog 1183: " + step).c_str());
    if (a->next < a->steps.size()) gxScriptAdd("dialog 1183: cancel");
  }
  void Install() { gxTestSetDialogShownHook(&Answers::Shown, this); }
  static void Remove() { gxTestSetDialogShownHook(nullptr, nullptr); }
};

}  // namespace playerlibrary
