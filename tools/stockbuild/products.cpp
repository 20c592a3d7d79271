// The product table: published label products (one per line, tab-separated)
// turned into stock descriptions, one description per maker.
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "stockbuild.h"

namespace stockbuild {

namespace {

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else if (c != '\r') {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

constexpr double kMaxTableNumber = 10000.0;

bool Number(const std::string& s, double* out) {
  const std::string t = Trim(s);
  if (t.empty()) return false;
  char* end = nullptr;
  *out = std::strtod(t.c_str(), &end);
  // Millimetres and counts of a label sheet: anything past ten metres is a
  // damaged table, and would wrap the 32-bit design units it becomes.
  return end && *end == 0 && std::isfinite(*out) && std::fabs(*out) <= kMaxTableNumber;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The adaptive-design type of a label from its shape, size and name.
std::string TypeOf(const std::string& shape, double w, double h, const std::string& description) {
  const std::string d = Lower(description);
  if (shape == "disc") return "DiscLabel";
  if (w < 20 || h < 20 || d.find("spine") != std::string::npos) return "SpineLabel";
  if (d.find("dvd cover") != std::string::npos || d.find("dvd case") != std::string::npos) return "DVDCover";
  if (d.find("blu-ray") != std::string::npos) return "BluRayCover";
  if (d.find("tray") != std::string::npos || d.find("inlet") != std::string::npos ||
      d.find("inlay") != std::string::npos || d.find("back") != std::string::npos)
    return "TrayCard";
  return "JewelInsert";
}

// One level of a category path: a backslash would start another level.
std::string Level(const std::string& text, const char* none) {
  std::string out = Trim(text);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out.empty() ? none : out;
}

}  // namespace

std::string ProductCategory(const std::string& paper, const std::string& brand, const std::string& description) {
  const std::string p = Trim(paper);
  const std::string root = p == "US-Letter" ? "US Letter" : p == "Other" ? "Other sizes" : Level(p, "Other sizes");
  return root + "\\" + Level(brand, "Other makers") + "\\" + Level(description, "Other products");
}

const char* const kProductColumns[15] = {
    "brand", "part", "equivalent_of", "paper", "paper_w_mm", "paper_h_mm", "description", "shape",
    "width_mm", "height_mm", "outer_radius_mm", "hole_radius_mm", "corner_round_mm", "waste_mm", "layouts"};

bool ParseProducts(const std::string& table, uint32_t firstId, std::vector<Maker>* makers, std::string* error) {
  std::istringstream in(table);
  std::string line;
  int lineNo = 0;
  uint32_t id = firstId;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (Trim(line).empty() || line[0] == '#') continue;
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() != 15) return fail("expected 15 columns, found " + std::to_string(f.size()));
    if (f[0] == "brand") continue;  // the header
    const std::string brand = Trim(f[0]), part = Trim(f[1]);
    if (brand.empty() || part.empty()) return fail("no maker or part number");
    double pw, ph, w, h;
    if (!Number(f[4], &pw) || !Number(f[5], &ph) || !Number(f[8], &w) || !Number(f[9], &h) || pw <= 0 || ph <= 0 ||
        w <= 0 || h <= 0)
      return fail("bad paper or label size");
    const std::string shape = Trim(f[7]);
    if (shape != "disc" && shape != "rectangle") return fail("unknown shape " + shape);
    Maker* maker = nullptr;
    for (Maker& m : *makers)
      if (m.name == brand) maker = &m;
    if (!maker) {
      makers->push_back(Maker{brand, {}});
      maker = &makers->back();
      maker->description.title = brand;
    }
    // A row naming a part number already listed adds a label part to it
    // (one sheet holding, say, a front insert and a tray card).
    Stock* stock = nullptr;
    for (Stock& s : maker->description.stocks)
      if (s.name == part) stock = &s;
    if (!stock) {
      maker->description.stocks.emplace_back();
      stock = &maker->description.stocks.back();
      stock->name = part;
      stock->description = Trim(f[6]);
      stock->category = ProductCategory(f[3], brand, f[6]);
      stock->keywords = brand + " " + part + (Trim(f[2]).empty() ? "" : " " + Trim(f[2]));
      stock->ids.push_back(CatalogueId{id++, 0});
      stock->pageWidth = static_cast<uint32_t>(FromMm(pw));
      stock->pageHeight = static_cast<uint32_t>(FromMm(ph));
      if (pw > ph) stock->sheetFlags |= 0x1;
    } else if (stock->pageWidth != static_cast<uint32_t>(FromMm(pw)) ||
               stock->pageHeight != static_cast<uint32_t>(FromMm(ph))) {
      return fail("part " + part + " listed again with another paper");
    }
    Part p;
    p.block = Trim(f[6]);
    p.type = TypeOf(shape, w, h, p.block);
    p.width = FromMm(w);
    p.height = FromMm(h);
    double v;
    if (shape == "disc") {
      p.flags |= 0x4;
      if (Number(f[11], &v) && v > 0) p.hole = FromMm(2 * v);
      // A disc wider than its label is cut straight at the label's sides
      // (business-card discs); a plain disc's diameter is its width, give
      // or take the table's rounding.
      constexpr double kRoundingMm = 0.5;
      if (Number(f[10], &v) && v > 0 && 2 * v > w + kRoundingMm) {
        if (2 * v > h + kRoundingMm) return fail("a disc cut at its top and bottom too");
        p.outerRadius = FromMm(v);
      }
    }
    if (Number(f[13], &v) && v > 0) p.marginX = p.marginY = FromMm(v);
    const std::vector<std::string> groups = Split(f[14], ';');
    for (size_t g = 0; g < groups.size(); ++g) {
      std::istringstream gs(groups[g]);
      double nx, ny, x0, y0, dx, dy;
      if (!(gs >> nx >> ny >> x0 >> y0 >> dx >> dy) || nx < 1 || ny < 1 || nx > 100 || ny > 100)
        return fail("bad layout group " + groups[g]);
      const auto cols = static_cast<uint16_t>(nx), rows = static_cast<uint16_t>(ny);
      // Every label must lie on its sheet.
      for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
          const double x = x0 + c * dx, y = y0 + r * dy;
          if (x < -0.005 || y < -0.005 || x + w > pw + 0.005 || y + h > ph + 0.005)
            return fail("a label of " + part + " lies outside its sheet");
        }
      // A grid's step is the gap between labels; the pitch is given.
      const int32_t stepX = cols > 1 ? FromMm(dx) - p.width : 0;
      const int32_t stepY = rows > 1 ? FromMm(dy) - p.height : 0;
      if (g == 0) {
        p.columns = cols;
        p.rows = rows;
        p.originX = FromMm(x0);
        p.originY = FromMm(y0);
        p.stepX = stepX;
        p.stepY = stepY;
      } else {
        Chained c;
        c.columns = cols;
        c.rows = rows;
        c.originX = FromMm(x0);
        c.originY = FromMm(y0);
        c.stepX = stepX;
        c.stepY = stepY;
        p.chain.push_back(c);
      }
    }
    stock->parts.push_back(p);
  }
  return true;
}

std::string MakerFileName(const std::string& maker) {
  std::string out;
  for (char c : Lower(maker)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    else if (!out.empty() && out.back() != '-') out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out.empty() ? "maker" : out;
}

}  // namespace stockbuild
