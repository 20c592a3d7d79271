// Rendering of documents to images: a document read from a file (or a text
// fixture) is laid out and one page, or a rectangle of it such as one
// label, is painted into an image context at a chosen resolution, as the
// screen shows it or as it prints.
#pragma once

#include <cstdint>
#include <string>

struct DOCUMENTSTR;
struct GXDC;
typedef GXDC* HDC;

namespace kvrender {

struct Options {
  int32_t dpi = 150;     // device pixels per inch (1 to 2400)
  bool print = false;    // the print pass: stored colours, no marks
  int32_t page = 0;      // page index
  bool all = false;      // every page, one below the other
  // A label document is shown as sheets: the labels of a layout on its
  // sheet, each with the objects of its design row, the board's outlines
  // and centre holes (not in the print pass). layout -1: the first sheet
  // of every layout, side by side. pages: the document's pages instead.
  int32_t layout = -1;
  bool pages = false;
  bool crop = false;     // only the rectangle below (design units on the page)
  // The Safe Margins switch (the designer's setting "UnprintableRegion"):
  // the width of the translucent band the sheets show over the designs of
  // labels with offsets, as the board does (off: each side as wide as the
  // label's offset across or down; on: the largest offset all round). The
  // print pass has no band.
  bool safeMargins = false;
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The designer's settings, read as the designer reads them (the folder of
// its stocks, the Safe Margins switch) and closed without writing.
bool OpenSettings();
void CloseSettings();
// The Safe Margins switch as the settings keep it.
bool SafeMarginsSetting();

// A document in memory: read from a file or built from a text fixture,
// laid out, and freed with it.
struct Loaded;
Loaded* LoadDocument(const std::string& path, bool fixture, std::string* error);
void FreeDocument(Loaded* loaded);
DOCUMENTSTR* Document(Loaded* loaded);

// Paints what the options name into a new image context, or with pdf into
// a PDF context writing that file (complete once the context is deleted);
// the caller deletes it. Null with a message on failure.
HDC Render(Loaded* loaded, const Options& options, std::string* error, const char* pdf = nullptr);

// The preview picture a save stores in the document (the collage of its
// first designs), drawn afresh at size x size into a new image context the
// caller deletes. Null with a message when the document has nothing to
// show.
HDC RenderPreview(Loaded* loaded, int32_t size, std::string* error);

}  // namespace kvrender
