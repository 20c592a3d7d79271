// Draws the command icons of the strips and menus from their drawings (a
// text of simple shapes on a 16-unit square) into a resource text of
// "picture" entries, one per command, each with its images at 16 and 24
// pixels and their double sizes, 32 and 48.
//   kvcmdicons SOURCE OUT.gxr
//
// SOURCE: '#' starts a comment; "colour NAME RRGGBB" names a colour;
// "icon ID [ID...]" starts a drawing that every id listed gets, "end" ends
// it; between them, shapes painted in order, later ones over earlier:
//   rect C X0 Y0 X1 Y1            a filled rectangle
//   frame W C X0 Y0 X1 Y1         its outline, W units wide, inside it
//   line W C X0 Y0 X1 Y1 [...]    a line through the points, W units wide
//   disc C X Y R                  a filled circle
//   ring W C X Y R                a circle's outline
//   poly C X0 Y0 X1 Y1 X2 Y2 ...  a filled polygon
// A pixel takes the colour of the last shape covering at least half of it
// (4 x 4 samples), so the images stay crisp and their palettes small.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48};
constexpr int kSamples = 4;
constexpr size_t kMaxPoints = 64;

struct Shape {
  std::string kind;
  double width = 0;
  uint32_t colour = 0;  // 0xAARRGGBB
  std::vector<double> v;
};

struct Icon {
  std::vector<unsigned> ids;
  std::vector<Shape> shapes;
  int line = 0;
};

double SegmentDistance(double px, double py, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  const double len = dx * dx + dy * dy;
  double t = len > 0 ? ((px - x0) * dx + (py - y0) * dy) / len : 0;
  t = t < 0 ? 0 : t > 1 ? 1 : t;
  const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
  return std::sqrt(ex * ex + ey * ey);
}

bool Covers(const Shape& s, double x, double y) {
  const std::vector<double>& v = s.v;
  if (s.kind == "rect") return x >= v[0] && x < v[2] && y >= v[1] && y < v[3];
  if (s.kind == "frame") {
    const bool outer = x >= v[0] && x < v[2] && y >= v[1] && y < v[3];
    const bool inner = x >= v[0] + s.width && x < v[2] - s.width && y >= v[1] + s.width && y < v[3] - s.width;
    return outer && !inner;
  }
  if (s.kind == "line") {
    for (size_t i = 0; i + 3 < v.size(); i += 2)
      if (SegmentDistance(x, y, v[i], v[i + 1], v[i + 2], v[i + 3]) <= s.width / 2) return true;
    return false;
  }
  if (s.kind == "disc") return std::hypot(x - v[0], y - v[1]) <= v[2];
  if (s.kind == "ring") return std::fabs(std::hypot(x - v[0], y - v[1]) - v[2]) <= s.width / 2;
  // poly: even-odd.
  bool in = false;
  const size_t n = v.size() / 2;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

// One image of a drawing as the words of a picture image: its size, its
// palette (transparent first) and its rows, four bits a pixel.
bool Image(const Icon& icon, int size, std::vector<unsigned>* words, std::string* error) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);
  const double unit = 16.0 / size;
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      uint32_t colour = 0;
      for (const Shape& s : icon.shapes) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            if (Covers(s, (px + (sx + 0.5) / kSamples) * unit, (py + (sy + 0.5) / kSamples) * unit)) ++hits;
        if (2 * hits >= kSamples * kSamples) colour = s.colour;
      }
      pixels[static_cast<size_t>(py) * size + px] = colour;
    }
  std::vector<uint32_t> palette{0};
  std::map<uint32_t, unsigned> index{{0, 0}};
  for (uint32_t c : pixels)
    if (!index.count(c)) {
      index[c] = static_cast<unsigned>(palette.size());
      palette.push_back(c);
    }
  if (palette.size() > 16) {
    *error = "more than 15 colours at " + std::to_string(size) + " pixels";
    return false;
  }
  words->insert(words->end(), {static_cast<unsigned>(size), static_cast<unsigned>(size),
                               static_cast<unsigned>(palette.size())});
  for (uint32_t c : palette) words->insert(words->end(), {c >> 16, c & 0xFFFF});
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; px += 4) {
      unsigned w = 0;
      for (int k = 0; k < 4; ++k)
        if (px + k < size) w |= index[pixels[static_cast<size_t>(py) * size + px + k]] << (12 - 4 * k);
      words->push_back(w);
    }
  return true;
}

bool Number(const std::string& word, double* out) {
  char* end = nullptr;
  *out = std::strtod(word.c_str(), &end);
  return !word.empty() && *end == 0 && *out >= -64 && *out <= 64;
}

bool Parse(std::istream& in, std::vector<Icon>* icons, std::string* error) {
  std::map<std::string, uint32_t> colours;
  std::string text;
  int line = 0;
  Icon* open = nullptr;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(line) + ": " + why;
    return false;
  };
  while (std::getline(in, text)) {
    ++line;
    text = text.substr(0, text.find('#'));
    std::istringstream words(text);
    std::string kind;
    if (!(words >> kind)) continue;
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    if (kind == "colour") {
      char* end = nullptr;
      const unsigned long rgb = args.size() == 2 ? std::strtoul(args[1].c_str(), &end, 16) : 0;
      if (args.size() != 2 || args[1].size() != 6 || *end) return fail("a colour is its name and RRGGBB");
      colours[args[0]] = 0xFF000000u | static_cast<uint32_t>(rgb);
    } else if (kind == "icon") {
      if (open) return fail("an icon inside an icon");
      if (args.empty()) return fail("an icon names its ids");
      icons->emplace_back();
      open = &icons->back();
      open->line = line;
      for (const std::string& a : args) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(a.c_str(), &end, 10);
        if (a.empty() || *end || id < 1 || id > 65535) return fail("an icon's ids are 1 to 65535");
        open->ids.push_back(static_cast<unsigned>(id));
      }
    } else if (kind == "end") {
      if (!open || open->shapes.empty()) return fail("'end' without an icon of shapes");
      open = nullptr;
    } else {
      if (!open) return fail("a shape outside an icon");
      Shape s;
      s.kind = kind;
      size_t at = 0;
      const bool wide = kind == "frame" || kind == "line" || kind == "ring";
      if (kind != "rect" && kind != "disc" && kind != "poly" && !wide) return fail("unknown shape '" + kind + "'");
      if (wide && (args.empty() || !Number(args[at++], &s.width) || s.width <= 0)) return fail("a width first");
      if (at >= args.size() || !colours.count(args[at])) return fail("a named colour");
      s.colour = colours[args[at++]];
      for (; at < args.size(); ++at) {
        double n = 0;
        if (!Number(args[at], &n)) return fail("'" + args[at] + "' is not a number from -64 to 64");
        s.v.push_back(n);
      }
      const size_t n = s.v.size();
      const bool ok = (kind == "rect" || kind == "frame")   ? n == 4
                      : kind == "disc" || kind == "ring"    ? n == 3
                      : kind == "line"                      ? n >= 4 && n % 2 == 0 && n <= 2 * kMaxPoints
                                                            : n >= 6 && n % 2 == 0 && n <= 2 * kMaxPoints;
      if (!ok) return fail("wrong count of numbers for '" + kind + "'");
      open->shapes.push_back(s);
    }
  }
  if (open) return fail("the last icon has no 'end'");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kvcmdicons SOURCE OUT.gxr\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "kvcmdicons: %s cannot be read\n", argv[1]);
    return 1;
  }
  std::vector<Icon> icons;
  std::string error;
  if (!Parse(in, &icons, &error)) {
    std::fprintf(stderr, "kvcmdicons: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::ostringstream out;
  out << "# Made by kvcmdicons from " << "the command icons' drawings. Do not edit.\n";
  std::map<unsigned, int> seen;
  for (const Icon& icon : icons) {
    std::vector<unsigned> words{static_cast<unsigned>(std::size(kSizes))};
    for (int size : kSizes)
      if (!Image(icon, size, &words, &error)) {
        std::fprintf(stderr, "kvcmdicons: %s: the icon of line %d: %s\n", argv[1], icon.line, error.c_str());
        return 1;
      }
    for (unsigned id : icon.ids) {
      if (seen.count(id)) {
        std::fprintf(stderr, "kvcmdicons: %s: line %d: id %u has an icon already (line %d)\n", argv[1], icon.line,
                     id, seen[id]);
        return 1;
      }
      seen[id] = icon.line;
      out << "picture " << id << " {";
      for (size_t i = 0; i < words.size(); ++i) out << (i % 16 ? " " : "\n ") << words[i];
      out << "\n}\n";
    }
  }
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out.str();
  file.close();
  if (!file) {
    std::fprintf(stderr, "kvcmdicons: %s cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
