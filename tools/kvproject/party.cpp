// The party sample (party.h): built on the shipped stocks from the shipped
// "Birthday" design, saved, opened again (the designer generates its
// labels as it opens a project), given the playlist file label by label
// and saved with its preview picture.
#include "party.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/plfile.h"
#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "sampleproject.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "store/designfiles.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/layoutsetup.h"

namespace party {

namespace {

// The label types of the two stocks and the file of the design each takes.
struct Label {
  const char16_t* type;
  const char* suffix;
};
const Label kLabels[] = {{u"DiscLabel", "disc"}, {u"JewelInsert", "insert"}, {u"TrayCard", "tray"}};

// What the user types into the design's fields.
const char16_t* const kTitle = u"Emma's Party";
const char16_t* const kArtist = u"Ten candles, one big day";

// The party's songs, as the playlist file keeps them: genre, artist,
// title, time, album and the file.
const char* const kSongs[][6] = {
    {"Pop", "The Paper Kites Club", "Balloon Race", "3:12", "Party Time", "/music/party/01.mp3"},
    {"Pop", "Marigold", "Ten Today", "2:58", "Party Time", "/music/party/02.mp3"},
    {"Dance", "Disco Owls", "Musical Chairs", "3:41", "Party Time", "/music/party/03.mp3"},
    {"Pop", "Sunny Side", "Cake and Candles", "3:05", "Party Time", "/music/party/04.mp3"},
    {"Dance", "The Confetti", "Pass the Parcel", "4:02", "Party Time", "/music/party/05.mp3"},
    {"Pop", "Marigold", "Last Dance of the Day", "3:33", "Party Time", "/music/party/06.mp3"},
};

// The playlist file: its title, its kind (an audio list), the number of
// rows and the table of the columns genre, artist, title, time, album and
// file, in UTF-16 (little-endian, without a byte-order mark).
std::string PlaylistFile() {
  std::string text = "[PlayListV2]\r\n\r\n[3]\r\nEmma's Party Mix\r\n\r\n[8]\r\n" +
                     std::to_string(sizeof kSongs / sizeof kSongs[0]) + "\r\n\r\n[1]\r\n2\r\n\r\n" +
                     "[256:15,11,12,9,13,14]\r\n";
  for (const auto& song : kSongs) {
    for (int i = 0; i < 6; ++i) text += std::string(i ? "," : "") + song[i];
    text += "\r\n";
  }
  std::string bytes;
  for (char c : text) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

bool WriteBytes(const std::string& name, const std::string& bytes) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// A plain text typed into a field of the row.
bool Type(DOCUMENTSTR* d, MFDESIGNSTR* design, LABELDESIGNSTR* row, const char16_t* field, const char16_t* text) {
  for (int32_t f = 0; f < design->fieldCount; ++f) {
    if (!design->fields[f].name || std::u16string(design->fields[f].name) != field) continue;
    int32_t index = -1;
    MFFIELDSTR* entry = mfFindFieldEntry(d, &design->fields[f], row, &index);
    if (!entry) return false;
    vmFree(entry->value);
    entry->value = mfDupText(d, text);
    entry->flags |= MFFIELD_SHOWN;
    return entry->value != nullptr;
  }
  return false;
}

// The project before its labels are generated: the disc sheet and the
// jewel case, a design for every label of a sheet, each block on the
// design of its label type with its first layout and colour scheme and the
// texts typed.
std::string Build(VIEWSTR* view, const std::u16string& templates) {
  DOCUMENTSTR* d = view->document;
  const char* stocks[] = {"KV-FF2-A4", "KV-JC-A4"};
  LAYOUTSETSTR* set = nullptr;
  for (int32_t n = 0; n < 2; ++n) {
    const std::u16string ref = sampleproject::ShippedRef(stocks[n]);
    if (ref.empty()) return std::string("no shipped stock ") + stocks[n];
    set = winSetupLayoutSet(nullptr, nullptr, d, view, ref.c_str(), -1, 0, 0, nullptr, nullptr, nullptr, 0, 0,
                            nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, set, n, 1);
    if (!set) return std::string("the stock ") + stocks[n] + " could not be set up";
  }
  set->name = mfDupText(d, u"Emma's Birthday Party");
  int32_t designs = 1;
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) designs = std::max(designs, stkBlockLabelCount(set, b, n));
  // A page for each side of every design.
  if (d->pageCount < 2 * designs && !mfAddPages(d, 2 * designs - d->pageCount)) return "no pages";
  for (int32_t n = 0; n < set->layoutCount; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n); ++b) {
      const std::u16string type = stkBlockTypeName(set, b, n);
      const Label* label = nullptr;
      for (const Label& l : kLabels)
        if (type == l.type) label = &l;
      if (!label) return "a label of the type " + kvos::ToUtf8(type) + " has no design";
      const std::u16string file = kvos::ToUtf16(std::string(kDesign) + "-" + label->suffix + ".dst");
      MFDESIGNSTR* design = docOpenDesignFile((templates + file).c_str(), nullptr, 1);
      if (!design) return kvos::ToUtf8(templates + file) + " could not be read";
      if (!set->designs[n])
        set->designs[n] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
      if (!set->designs[n]) {
        docReleaseDesignFile(design);
        return "no memory";
      }
      if (set->designs[n][b]) docReleaseDesignFile(set->designs[n][b]);
      // The block keeps the design open, as the designer's blocks do.
      set->designs[n][b] = design;
      BLOCKSTR* block = mfBlock(set, n, b);
      gxCopyString(block->designFile, file.c_str(), 129);
      if (!mfSetDefaultRows(d, block, std::max(1, stkBlockLabelCount(set, b, n)))) return "no memory";
      for (int32_t r = 0; r < block->designCount; ++r) {
        LABELDESIGNSTR& row = block->rows[r];
        row.chosen.layout = 0;
        row.chosen.colour = 1;
        if (!Type(d, design, &row, u"Title", kTitle) || !Type(d, design, &row, u"Artist", kArtist))
          return "the texts could not be typed into " + kvos::ToUtf8(file);
      }
    }
  return {};
}

}  // namespace

std::string WriteParty(const std::string& name) {
  const std::u16string program = gxProgPath() ? gxProgPath() : u"";
  const std::u16string templates = program + (program.empty() || program.back() == u'/' ? u"" : u"/") + u"TEMPLATE/";
  // The designs a project names are looked up in the design catalogue's
  // folder: the program's own.
  catSetFolders(templates.c_str(), u"", u"", u"");
  catDefineAll();
  const std::string playlist = name.substr(0, name.rfind('/') + 1) + kPlaylistFile;
  if (!WriteBytes(playlist, PlaylistFile())) return playlist + " could not be written";
  const std::u16string path = kvos::ToUtf16(name);
  VIEWSTR* view = winLoadDocument(nullptr);
  if (!view) return "no new document";
  std::string why = Build(view, templates);
  if (why.empty()) {
    gxCopyString(view->document->path, path.c_str(), 261);
    if (!docSaveFile(nullptr, view->document, view->document->layoutSet, path.c_str(), 0, nullptr, 0))
      why = name + " could not be saved";
  }
  winFreeLoadedDocument(view);
  if (!why.empty()) return why;
  // Opened as the designer opens it (its labels generated), the playlist
  // imported into each label in turn.
  view = winLoadDocument(path.c_str());
  if (!view) return name + " could not be opened again";
  LAYOUTSETSTR* set = view->document->layoutSet;
  for (int32_t n = 0; why.empty() && n < set->layoutCount; ++n)
    for (int32_t b = 0; why.empty() && b < stkBlockCount(set, n); ++b)
      for (int32_t r = 0; why.empty() && r < mfBlock(set, n, b)->designCount; ++r) {
        view->layout = n, view->block = b, view->design = r;
        const char* reason = "";
        if (!plLoadPlaylistFileFor(view, kvos::ToUtf16(playlist).c_str(), &reason))
          why = playlist + ": the playlist cannot be read: " + reason;
      }
  view->layout = view->block = view->design = 0;
  if (why.empty()) {
    // Saved as the designer lays an opened document out, with its preview.
    winPlacePageObjects(view->document, view);
    if (!sampleproject::SaveWithPreview(view, path.c_str())) why = name + " could not be saved";
  }
  winFreeLoadedDocument(view);
  return why;
}

}  // namespace party
