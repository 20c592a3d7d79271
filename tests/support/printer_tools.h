// Helpers for printing tests: print options, folder listings, what
// poppler's tools (pdfinfo, pdftoppm) say about a PDF file, and what its
// drawing streams hold as qpdf writes them out.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gxwin/print.h"
#include "kvtest.h"

namespace kvtest::printer {

// Print options for a job of width x height (1/1200 inch) to a file.
inline tagPRINTOPTS Opts(const std::string& file, int16_t copies, int16_t width, int16_t height) {
  tagPRINTOPTS o{};
  const std::u16string title = u"Test job";
  std::copy(title.begin(), title.end(), o.title);
  o.unitsX = o.unitsY = 1200;
  o.copies = copies;
  o.portrait = 1;
  o.pageWidth = width;
  o.pageHeight = height;
  size_t i = 0;
  for (; i < file.size() && i < 260; ++i) o.outputFile[i] = static_cast<char16_t>(static_cast<unsigned char>(file[i]));
  o.outputFile[i] = 0;
  return o;
}

// The names in a folder, sorted (hidden ones included).
inline std::vector<std::string> FileNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs a shell command line made by the test (fixed tools and test paths
// only); its exit status, or -1.
inline int Run(const std::string& command) {
  const int st = std::system(command.c_str());
  return st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A command's standard output.
inline std::string Output(const std::string& command) {
  const std::string file = kvtest::NewTempDir("out") + "/out.txt";
  Run(command + " >'" + file + "' 2>&1");
  return kvtest::ReadFile(file);
}

inline std::string PdfInfo(const std::string& pdf) { return Output("pdfinfo '" + pdf + "'"); }

// The value of one "Name:   value" line of pdfinfo's report ("" when
// missing).
inline std::string PdfField(const std::string& info, const std::string& name) {
  const size_t at = info.find("\n" + name + ":") != std::string::npos ? info.find("\n" + name + ":") + 1
                    : info.rfind(name + ":", 0) == 0                 ? 0
                                                                     : std::string::npos;
  if (at == std::string::npos) return "";
  size_t v = at + name.size() + 1;
  while (v < info.size() && info[v] == ' ') ++v;
  const size_t end = info.find('\n', v);
  return info.substr(v, end == std::string::npos ? std::string::npos : end - v);
}

// A grey image: one byte a pixel, rows from the top.
struct Gray {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

// Reads a binary PGM (P5, maxval 255).
inline Gray ReadPgm(const std::string& bytes) {
  Gray g;
  size_t at = 0;
  auto token = [&]() {
    while (at < bytes.size() && (isspace(static_cast<unsigned char>(bytes[at])) || bytes[at] == '#')) {
      if (bytes[at] == '#') while (at < bytes.size() && bytes[at] != '\n') ++at;
      else ++at;
    }
    size_t start = at;
    while (at < bytes.size() && !isspace(static_cast<unsigned char>(bytes[at]))) ++at;
    return bytes.substr(start, at - start);
  };
  if (token() != "P5") return g;
  const int w = std::atoi(token().c_str()), h = std::atoi(token().c_str()), max = std::atoi(token().c_str());
  ++at;
  if (w <= 0 || h <= 0 || max != 255 || bytes.size() - at < static_cast<size_t>(w) * h) return g;
  g.width = w;
  g.height = h;
  g.pixels.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + w * h);
  return g;
}

// Page `page` (from 1) of a PDF rendered by pdftoppm in grey at dpi.
inline Gray RenderPdfGray(const std::string& pdf, int page, int dpi) {
  const std::string base = kvtest::NewTempDir("ppm") + "/p";
  Run("pdftoppm -gray -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
      std::to_string(page) + " '" + pdf + "' '" + base + "' >/dev/null 2>&1");
  return ReadPgm(kvtest::ReadFile(base + ".pgm"));
}

// A word of a page as pdftotext -bbox reads it: its box in points (xMin is
// the first glyph's origin).
struct PdfWord {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  std::string text;
};

// The words of page `page` (from 1), in pdftotext's order.
inline std::vector<PdfWord> PdfWords(const std::string& pdf, int page) {
  const std::string file = kvtest::NewTempDir("bbox") + "/words.html";
  Run("pdftotext -bbox -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf + "' '" + file +
      "' >/dev/null 2>&1");
  const std::string html = kvtest::ReadFile(file);
  std::vector<PdfWord> words;
  for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
    const size_t close = html.find('>', at), end = html.find("</word>", at);
    if (close == std::string::npos || end == std::string::npos) break;
    auto field = [&](const char* name) {
      const size_t f = html.find(std::string(name) + "=\"", at);
      return f < close ? std::atof(html.c_str() + f + std::char_traits<char>::length(name) + 2) : -1.0;
    };
    words.push_back(PdfWord{field("xMin"), field("yMin"), field("xMax"), field("yMax"),
                            html.substr(close + 1, end - close - 1)});
  }
  return words;
}

// The PDF in qpdf's QDF form: its streams written out uncompressed, each
// page's content after a "%% Contents for page N" line. Empty when qpdf
// cannot read the file.
inline std::string UncompressedPdf(const std::string& pdf) {
  const std::string out = kvtest::NewTempDir("qdf") + "/uncompressed.pdf";
  const int status = Run("qpdf --qdf --object-streams=disable '" + pdf + "' '" + out + "' >/dev/null 2>&1");
  return status == 0 || status == 3 ? kvtest::ReadFile(out) : std::string();  // 3: warnings only
}

// What the drawing streams of an uncompressed PDF (the pages' contents and
// the forms they place) hold: the clips set (W or W* ending a path), by
// the path they end, the text objects, text matrices and moves, and the straight
// segments of paths.
struct PdfDrawing {
  int clipBoxes = 0;   // a lone rectangle (re)
  int clipShapes = 0;  // any other path
  int clipCurves = 0;  // of those, paths with curves (c, v, y)
  int textObjects = 0;
  int textMatrices = 0;  // Tm
  int textMoves = 0;     // Td: to a new line of the same matrix
  int lineSegments = 0;  // l
  int filledPaths = 0;   // f, f*, B, B*, b, b*
  int strokedPaths = 0;  // S, s, B, B*, b, b*
};

inline PdfDrawing ReadPdfDrawing(const std::string& qdf) {
  PdfDrawing d;
  for (size_t at = qdf.find("\nstream\n"); at != std::string::npos; at = qdf.find("\nstream\n", at + 1)) {
    const size_t start = at + 8, end = qdf.find("endstream", start);
    if (end == std::string::npos) break;
    // The object's head: a page's content has the QDF comment above it, a
    // form says so in its dictionary.
    const size_t object = qdf.rfind(" obj", at);
    const size_t head = object == std::string::npos ? 0 : qdf.rfind("endobj", object);
    const std::string before = qdf.substr(head == std::string::npos ? 0 : head, at - (head == std::string::npos ? 0 : head));
    if (before.find("%% Contents for page") == std::string::npos && before.find("/Subtype /Form") == std::string::npos)
      continue;
    std::vector<std::string> path;
    size_t i = start;
    while (i < end) {
      while (i < end && isspace(static_cast<unsigned char>(qdf[i]))) ++i;
      size_t j = i;
      while (j < end && !isspace(static_cast<unsigned char>(qdf[j]))) ++j;
      const std::string token = qdf.substr(i, j - i);
      i = j;
      if (token == "l") ++d.lineSegments;
      if (token == "m" || token == "l" || token == "c" || token == "v" || token == "y" || token == "h" ||
          token == "re") {
        path.push_back(token);
      } else if (token == "W" || token == "W*") {
        if (path.size() == 1 && path[0] == "re") {
          ++d.clipBoxes;
        } else {
          ++d.clipShapes;
          if (std::find_if(path.begin(), path.end(), [](const std::string& t) {
                return t == "c" || t == "v" || t == "y";
              }) != path.end())
            ++d.clipCurves;
        }
      } else if (token == "n" || token == "f" || token == "f*" || token == "S" || token == "s" || token == "B" ||
                 token == "B*" || token == "b" || token == "b*") {
        if (token != "n" && token != "S" && token != "s") ++d.filledPaths;
        if (token != "n" && token != "f" && token != "f*") ++d.strokedPaths;
        path.clear();
      } else if (token == "BT") {
        ++d.textObjects;
      } else if (token == "Tm") {
        ++d.textMatrices;
      } else if (token == "Td") {
        ++d.textMoves;
      }
    }
    at = end;
  }
  return d;
}

}  // namespace kvtest::printer
