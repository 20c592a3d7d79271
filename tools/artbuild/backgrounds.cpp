// The backgrounds of the library's two art folders: "Disc Art" (square
// pictures of a 120 mm disc at 96 dots per inch, their motifs kept on the
// ring between the centre hole and the edge) and "Case Art" (case fronts,
// 120 mm square, and tray cards, 151 x 118 mm), each folder in themes. A
// scene is a few lines below; the table at the end names each picture with
// its scene, its colours and its form.
#include <cmath>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {
namespace {

// The form settles two things: Backgrounds() takes the folder and the pixel size from it, and a
// scene takes its layout from it. Scenes draw in units where the picture is 100 wide and c.Tall()
// high, with y growing downward, so on a disc the centre hole lies around (50, 50). Scenes that
// leave the parameter unnamed draw the same layout for the three forms.
enum Form { kDisc, kFront, kTray };

// The colours of one picture: two for the ground, three for what stands
// on it.
struct Look {
  // Colours are 0xRRGGBB. In the table a 0 stands in fields that the scene does not read for that
  // form, and Hex(0) is plain black. A scene changed to read a further field would paint black for
  // those rows until they are given a colour.
  uint32_t ground0, ground1, a, b, c;
};

using Scene = void (*)(Canvas&, const Look&, Form, uint32_t seed);

// At 300 dots per inch, the resolution a label prints sharply at: a disc's
// 120 mm square, a tray card's 151 x 118 mm (the case fronts take the
// square too).
constexpr uint32_t kDpi = 300;
// 120 mm / 25.4 x 300 = 1417.3, rounded up to whole pixels.
constexpr uint32_t kDiscPixels = 1418;
// 151 mm / 25.4 x 300 = 1783.5 and 118 mm / 25.4 x 300 = 1393.7, both rounded up. In scene units a
// tray is therefore about 78 high, against 100 for the square forms.
constexpr uint32_t kTrayWidth = 1784, kTrayHeight = 1394;

// Places for n motifs: on the disc's ring, elsewhere scattered over the
// picture away from its edges.
std::vector<Pt> Places(const Canvas& c, Form form, int n, uint32_t seed, double ring = 37) {
  std::vector<Pt> out;
  // The generator is local, so asking for places does not advance the caller's own one. Callers
  // pass seed + 5, seed + 9 and the like where they want places unrelated to what they draw from
  // the plain seed.
  Rng rng(seed);
  for (int i = 0; i < n; ++i) {
    if (form == kDisc) {
      // The motifs share the circle evenly and then shift by up to a fifth of a step either way,
      // so neighbours stay at least 0.6 of a step apart. With n = 6 the step is 60 degrees, the
      // shift at most 12, and the smallest gap 36. The radius varies by 5, so the default ring
      // spans 32 to 42.
      const double a = (i + rng.In(-0.2, 0.2)) * 2 * kPi / n, r = ring + rng.In(-5, 5);
      // Angle 0 is the top of the disc and angles grow clockwise: a quarter turn gives (50 + r,
      // 50).
      out.push_back({50 + r * std::sin(a), 50 - r * std::cos(a)});
    } else {
      // Inside braces the values are evaluated left to right, so x is always drawn before y and a
      // seed keeps its layout.
      out.push_back({rng.In(8, 92), rng.In(8, c.Tall() - 8)});
    }
  }
  return out;
}

// The gradient's axis passes through the middle of the picture. Angle 0 runs it straight down from
// top to bottom, and pi / 2 runs it from left to right. The default 0.6 on a square goes from
// about (22, 9) to (78, 91). It covers the whole picture, so a scene has to call it before
// painting anything else.
void Ground(Canvas& c, const Look& l, double angle = 0.6) {
  const double t = c.Tall();
  c.Cover(Linear(50 - 50 * std::sin(angle), t / 2 - t / 2 * std::cos(angle), Hex(l.ground0), 50 + 50 * std::sin(angle),
                 t / 2 + t / 2 * std::cos(angle), Hex(l.ground1)));
}
// The colour fades to its own transparent version exactly at the circle's rim, so the circle shows
// no edge.
void Glow(Canvas& c, double x, double y, double r, Col col, double opacity) {
  c.Fill(Circle(x, y, r), Radial(x, y, r, col, Alpha(col, 0)), opacity);
}
void Vignette(Canvas& c, double strength) {
  const double t = c.Tall();
  c.Cover([=](double x, double y) {
    // Each axis is scaled by its own half length, so the middle of an edge is at 1 and a corner at
    // about 1.41 whatever the proportions. The darkening starts at 0.6, well inside the edges.
    const double d = std::hypot((x - 50) / 50, (y - t / 2) / (t / 2));
    return Col{0, 0, 0, strength * Smooth(0.6, 1.5, d)};
  });
}
void Sparkle(Canvas& c, double x, double y, double r, Col col) {
  c.Fill(Star(x, y, r, r * 0.18, 4), col);
  Glow(c, x, y, r * 0.8, col, 0.35);
}

// --- Gradients, textures, patterns, soft shapes ---------------------------

void Blend(Canvas& c, const Look& l, Form, uint32_t seed) {
  // The seed picks one of five angles, 0.3 to 2.3, and below it one of three and one of two glow
  // positions. Seed 2 gives angle 1.3 and glows at x = 65 and x = 80.
  Ground(c, l, 0.3 + seed % 5 * 0.5);
  Glow(c, 25 + seed % 3 * 20, 30, 60, Hex(l.a), 0.45);
  // The subtraction is unsigned but takes away 40 at most, so it cannot wrap below zero.
  Glow(c, 80 - seed % 2 * 40, c.Tall() - 20, 55, Hex(l.b), 0.35);
}
void Aurora(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l, 0);
  // The three curtains hang from base lines at 25, 43 and 61. The phase and the noise seed differ
  // for each band, so the curtains do not run parallel.
  for (int band = 0; band < 3; ++band) {
    const Col col = Hex(band == 0 ? l.a : band == 1 ? l.b : l.c);
    const double base = 25 + band * 18, phase = band * 1.7 + seed;
    c.Cover([=](double x, double y) {
      const double wave = base + 9 * std::sin(x / 14 + phase) + 8 * (Fbm(x / 25, band, seed + band) - 0.5);
      const double d = std::abs(y - wave);
      // Two parts add up: a narrow bright line on the wave, and a longer tail that hangs only
      // below it. At 12 units below the wave the line gives 0.05 and the tail 0.09. The max keeps
      // the exponent from turning positive above the wave, where the last factor switches the tail
      // off.
      return Alpha(col, 0.55 * std::exp(-d * d / 60) + 0.25 * std::exp(-std::max(0.0, y - wave) / 12) * (y > wave));
    });
  }
}
void Marble(Canvas& c, const Look& l, Form, uint32_t seed) {
  const Col g0 = Hex(l.ground0), g1 = Hex(l.ground1), vein = Hex(l.a);
  c.Cover([=](double x, double y) {
    const double n = Fbm(x / 22, y / 22, seed, 5);
    // The sine is zero along slanting parallel lines, and those lines become the veins. The noise
    // added to its argument bends them out of parallel.
    const double v = std::abs(std::sin((x + y * 0.6) / 9 + n * 9));
    // The tenth power keeps the veins thin. On a vein v is 0 and the vein colour has weight 0.8;
    // at v = 0.1 the weight is down to 0.28, and at v = 0.3 to about 0.02. The ground takes its
    // noise from seed + 7, so its patches do not follow the veins.
    return Mix(Mix(g0, g1, Fbm(x / 40, y / 40, seed + 7, 3)), vein, std::pow(1 - v, 10) * 0.8);
  });
}
// Notebook calls this too, as its sheet, so a change here also changes the notebooks.
void Paper(Canvas& c, const Look& l, Form, uint32_t seed) {
  const Col g0 = Hex(l.ground0), g1 = Hex(l.ground1);
  c.Cover([=](double x, double y) {
    // The second noise changes quickly across and slowly down, which draws it out into upright
    // fibres 7.5 times as tall as they are wide.
    const double n = Fbm(x / 6, y / 6, seed, 4), fibre = Noise(x * 2.5, y / 3, seed + 3);
    return Mix(g0, g1, n * 0.8 + fibre * 0.2);
  });
  Vignette(c, 0.35);
}
void Wood(Canvas& c, const Look& l, Form, uint32_t seed) {
  const Col g0 = Hex(l.ground0), g1 = Hex(l.ground1);
  c.Cover([=](double x, double y) {
    const double n = Fbm(x / 30, y / 6, seed, 4);
    // The rings are a sine down the picture, pushed up or down by noise that is stretched along x,
    // so the grain runs from side to side in wavy lines.
    const double ring = 0.5 + 0.5 * std::sin((y + n * 18) * 1.3 + Noise(x / 8, y / 8, seed) * 2);
    // A dark joint 0.35 high at every 20 units parts the boards, the first one at the very top
    // edge.
    const double plank = std::fmod(y, 20) < 0.35 ? 0.45 : 0;
    return Darker(Mix(g0, g1, ring * 0.7 + n * 0.3), plank);
  });
}
void Metal(Canvas& c, const Look& l, Form, uint32_t seed) {
  const Col g0 = Hex(l.ground0), g1 = Hex(l.ground1);
  c.Cover([=](double x, double y) {
    // Both noises are stretched far along x, 120 to 1 and 63 to 1, which turns them into fine
    // horizontal brush marks. The weights add up to 1.
    const double streak = Noise(x / 40, y * 3, seed) * 0.6 + Noise(x / 9, y * 7, seed + 1) * 0.4;
    // For a streak between 0 and 1 the mix stays between 0.1 and 1.0, so it never runs past either
    // ground colour.
    return Mix(g0, g1, 0.3 + 0.5 * streak + 0.2 * std::sin(x / 16));
  });
}
void Linen(Canvas& c, const Look& l, Form, uint32_t seed) {
  const Col g0 = Hex(l.ground0), g1 = Hex(l.ground1);
  c.Cover([=](double x, double y) {
    // The factor 5.2 gives a thread every 2 pi / 5.2 = 1.2 units, which is about 21 pixels on a
    // tray. A much larger factor would bring the threads close to the pixel size. The noise makes
    // them waver a little.
    const double warp = 0.5 + 0.5 * std::sin(x * 5.2 + Noise(x, y / 4, seed) * 2);
    const double weft = 0.5 + 0.5 * std::sin(y * 5.2 + Noise(x / 4, y, seed + 1) * 2);
    return Mix(g0, g1, warp * 0.45 + weft * 0.45 + Fbm(x / 10, y / 10, seed, 2) * 0.1);
  });
}
void Granite(Canvas& c, const Look& l, Form, uint32_t seed) {
  const Col g0 = Hex(l.ground0), g1 = Hex(l.ground1), fleck = Hex(l.a);
  c.Cover([=](double x, double y) {
    // Multiplying by 4 and cutting to whole numbers gives every pixel of a quarter-unit cell the
    // same hash, so a fleck is a small square of four to five pixels on a tray instead of
    // single-pixel noise. Cells hashing above 0.93 take the fleck colour.
    const double n = Fbm(x / 4, y / 4, seed, 3),
                 speck = Hash(static_cast<int32_t>(x * 4), static_cast<int32_t>(y * 4), seed);
    return Mix(Mix(g0, g1, n), fleck, speck > 0.93 ? 0.8 : 0);
  });
}
void Dots(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l);
  // The spacing is 7, 9 or 11 units.
  const double step = 7 + seed % 3 * 2;
  // Row centres are at half steps, so y / step is 0.5, 1.5, 2.5 and so on, and every second row
  // starts half a step further right. Both loops run a step past the edge so that dots cut by it
  // are drawn as well. Where column plus row divides by 3 the dot takes the second colour.
  for (double y = step / 2; y < c.Tall() + step; y += step)
    for (double x = std::fmod(y / step, 2) < 1 ? step / 2 : step; x < 100 + step; x += step)
      c.Fill(Circle(x, y, step * 0.26), Hex(((int)(x / step) + (int)(y / step)) % 3 ? l.a : l.b), 0.85);
}
void Chevrons(Canvas& c, const Look& l, Form, uint32_t) {
  const Col a = Hex(l.ground0), b = Hex(l.ground1), e = Hex(l.a);
  c.Cover([=](double x, double y) {
    // The second term is a zigzag, 9 at x = 0 and back to 0 at x = 10, which bends level stripes
    // into chevrons. At y = 20 the point x = 10 has v = 20 and falls in band 2, while x = 0 has v
    // = 29 and falls in band 0. v is not negative inside the picture, so the remainder stays
    // within 0 to 2.
    const double v = y + std::abs(std::fmod(x, 20) - 10) * 0.9;
    const int band = static_cast<int>(std::floor(v / 8)) % 3;
    return band == 0 ? a : band == 1 ? b : e;
  });
}
void Plaid(Canvas& c, const Look& l, Form, uint32_t) {
  // The cloth has one flat ground colour, so ground1 is not read and Ground() is not used.
  c.Cover(Flat(Hex(l.ground0)));
  for (int i = 0; i < 12; ++i) {
    const double p = i * 12.5;
    const Col col = Hex(i % 2 ? l.a : l.b);
    // Rect takes the centre and then half the width and half the height: a 3 here is a stripe 6
    // wide. Both directions are translucent, so the crossings come out stronger, as in woven
    // cloth.
    c.Fill(Rect(p, c.Tall() / 2, i % 2 ? 3 : 1.2, c.Tall()), col, 0.45);
    c.Fill(Rect(50, p, 60, i % 2 ? 3 : 1.2), col, 0.45);
  }
  // Thin diagonal lines of faint white over everything give the look of a twill weave.
  c.Cover([](double x, double y) { return Col{1, 1, 1, std::fmod(x + y, 1.6) < 0.5 ? 0.07 : 0}; });
}
void Stripes(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l, 1.2);
  // The stripes lean, so they start and end well outside the picture to fill its corners. For
  // negative odd i the remainder i % 2 is -1, which still counts as true, so the colours alternate
  // without a break across zero.
  for (int i = -6; i < 14; ++i)
    c.Fill(Rect(i * 11.0, c.Tall() / 2, 2.2 + (i + seed) % 3, 90, 0, 0.5), Hex(i % 2 ? l.a : l.b), 0.5);
}
void Waves(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l, 0);
  for (int i = 0; i < 9; ++i) {
    // Nine lines spread from the top edge to the bottom edge, 12.5 apart on a square, with an
    // amplitude of 3, 4 or 5.
    const double base = i * c.Tall() / 8, amp = 3 + (i + seed) % 3;
    const Col col = Hex(i % 3 == 0 ? l.a : i % 3 == 1 ? l.b : l.c);
    c.Cover([=](double x, double y) {
      const double d = y - (base + amp * std::sin(x / 8 + i));
      // Each wave is a translucent band 5 units deep below its curve, so bands that cross darken
      // or lighten each other.
      return Alpha(col, d > 0 && d < 5 ? 0.35 : 0);
    });
  }
}
void Bokeh(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l);
  Rng rng(seed);
  for (int i = 0; i < 40; ++i) {
    // The draws in one declaration happen in the order written, which keeps a seed's picture the
    // same.
    const double x = rng.In(0, 100), y = rng.In(0, c.Tall()), r = rng.In(2, 11);
    const uint32_t col = i % 3 == 0 ? l.a : i % 3 == 1 ? l.b : l.c;
    // The last argument softens the edge, here in proportion to the radius, so large circles look
    // further out of focus.
    c.Fill(Circle(x, y, r), Hex(col), rng.In(0.15, 0.45), r * 0.25);
  }
}
void Blobs(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l, 2.4);
  Rng rng(seed);
  for (int i = 0; i < 7; ++i) {
    const double x = rng.In(0, 100), y = rng.In(0, c.Tall());
    c.Fill(Turned(Ellipse(x, y, rng.In(18, 34), rng.In(10, 20)), x, y, rng.In(0, kPi)),
           Hex(i % 3 == 0   ? l.a
               : i % 3 == 1 ? l.b
                            : l.c),
           0.45, 9);
  }
}
void Ripples(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l);
  Rng rng(seed);
  for (int k = 0; k < 3; ++k) {
    const double x = form == kDisc ? 50 : rng.In(15, 85), y = form == kDisc ? 50 : rng.In(15, c.Tall() - 15);
    // Rings get wider and fainter outward. At r = 78, the largest for k = 0, the line is 1.8 wide
    // and the opacity about 0.04. The 85 has to stay above the loop's limit of 80, or the opacity
    // would turn negative.
    for (double r = 6 + k * 3; r < 80; r += 6)
      c.Fill(Outline(Circle(x, y, r), 0.5 + r / 60), Hex(k == 0 ? l.a : k == 1 ? l.b : l.c), 0.5 * (1 - r / 85));
    // A disc gets one set of rings, centred on its hole, so the colours b and c are not read
    // there.
    if (form == kDisc) break;
  }
}

// --- Music ----------------------------------------------------------------

Shape Note(double x, double y, double s, bool pair) {
  // x and y are the centre of the note's head, and s scales the whole. The stem's rectangle is
  // centred 1.5 s above that with half height 1.5 s, so it rises from the head's centre to 3 s
  // above it.
  Shape n = Turned(Ellipse(x, y, s * 0.62, s * 0.44), x, y, -0.45) | Rect(x + s * 0.52, y - s * 1.5, s * 0.09, s * 1.5);
  // The second note of a pair sits 1.8 s to the right and 0.3 s higher. Its stem therefore ends at
  // 3.3 s, and the beam slopes from 3.0 s to 3.3 s to meet both stems. A single note gets a tilted
  // ellipse as its flag instead.
  if (pair)
    n = std::move(n) | Turned(Ellipse(x + s * 1.8, y - s * 0.3, s * 0.62, s * 0.44), x + s * 1.8, y - s * 0.3, -0.45) |
        Rect(x + s * 2.32, y - s * 1.8, s * 0.09, s * 1.5) |
        Poly({{x + s * 0.43, y - s * 3.0},
              {x + s * 2.41, y - s * 3.3},
              {x + s * 2.41, y - s * 2.9},
              {x + s * 0.43, y - s * 2.6}});
  else
    n = std::move(n) | Turned(Ellipse(x + s * 1.0, y - s * 2.2, s * 0.5, s * 0.16), x + s * 1.0, y - s * 2.2, 1.0);
  return n;
}
void Equalizer(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  Rng rng(seed);
  if (form == kDisc) {
    for (int i = 0; i < 48; ++i) {
      // Bars are 6 to 18 long and start at radius 27, so they end at 45 at the most, inside the
      // disc's edge at 50.
      const double a = i * 2 * kPi / 48, len = 6 + 12 * std::abs(std::sin(i * 0.7)) * rng.In(0.5, 1);
      const Col col = Mix(Hex(l.a), Hex(l.b), i / 48.0);
      // Each bar is built upright above the centre and then turned about (50, 50) into its place.
      c.Fill(Turned(Rect(50, 50 - 27 - len / 2, 1.5, len / 2, 0.8), 50, 50, a), col, 0.9);
    }
    c.Fill(Outline(Circle(50, 50, 25), 0.4), Hex(l.c), 0.8);
  } else {
    const double t = c.Tall();
    for (int i = 0; i < 20; ++i) {
      const double h = 8 + 30 * std::abs(std::sin(i * 0.55 + seed)) * rng.In(0.6, 1);
      // A column is stacked from the bottom in blocks 2.4 high with gaps of 0.8. Columns are at
      // most 38 high, so the topmost block is under 44 above the bottom edge and the colour weight
      // (t - y) / 45 stays below 1.
      for (double y = t - 6; y > t - 6 - h; y -= 3.2)
        c.Fill(Rect(6 + i * 4.6, y, 1.8, 1.2, 0.4), Mix(Hex(l.a), Hex(l.b), (t - y) / 45), 0.9);
    }
    Glow(c, 50, t - 20, 60, Hex(l.c), 0.25);
  }
}
void Staff(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 2.0);
  // On a disc the staff runs below the centre hole.
  const double t = c.Tall(), mid = form == kDisc ? 72 : t * 0.55;
  for (int i = 0; i < 5; ++i) {
    const double off = mid + (i - 2) * 2.6;
    c.Cover([=, col = Hex(l.a)](double x, double y) {
      const double d = std::abs(y - (off + 6 * std::sin(x / 16 + seed)));
      // The line is solid to 0.3 from its middle and fades out by 0.6, which smooths its edges: at
      // 0.45 the opacity is 0.4, half the full value.
      return Alpha(col, d < 0.3 ? 0.8 : d < 0.6 ? 0.8 * (0.6 - d) / 0.3 : 0);
    });
  }
  Rng rng(seed);
  for (int i = 0; i < 7; ++i) {
    // The sine has to match the one in the staff lines above, or the notes would drift off the
    // staff.
    const double x = 8 + i * 13 + rng.In(-2, 2), y = mid + 6 * std::sin(x / 16 + seed) + rng.In(-3, 3);
    c.Fill(Note(x, y, 2.2, i % 3 == 1), Hex(i % 2 ? l.b : l.c));
  }
  // On a disc the staff's highest line can rise to 72 - 6 - 5.2 = 60.8, so the faint extra notes
  // are kept only above 60.
  for (const Pt& p : Places(c, form, 5, seed + 5, 30))
    if (form != kDisc || p.y < 60) c.Fill(Note(p.x, p.y, 1.6, false), Hex(l.b), 0.35);
}
void Vinyl(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0.8);
  // On a case the record moves to the right, where its edge reaches 62 + 36 = 98 and leaves the
  // left side free for the notes.
  const double cx = form == kDisc ? 50 : 62, cy = form == kDisc ? 50 : c.Tall() / 2, r = form == kDisc ? 49 : 36;
  c.Fill(Circle(cx, cy, r), Hex(0x141418));
  // The grooves start just outside the label, whose radius is 16, and stop a unit short of the
  // rim.
  for (double g = 17; g < r - 1; g += 1.3) c.Fill(Outline(Circle(cx, cy, g), 0.12), Hex(0x3A3A44), 0.7);
  c.Fill(Circle(cx, cy, 16), Radial(cx, cy - 6, 18, Hex(l.a), Hex(l.b)));
  c.Fill(Circle(cx, cy, 2.2), Hex(0x141418));
  // The light on the grooves.
  c.Fill(Minus(Circle(cx, cy, r), Circle(cx, cy, 16)), [=](double x, double y) {
    const double a = std::atan2(y - cy, x - cx);
    // The cosine peaks in two opposite directions, and the twelfth power narrows each peak to a
    // wedge: 30 degrees off, the light is down from 0.16 to under 0.03. The seed turns the pair.
    return Col{1, 1, 1, 0.16 * std::pow(std::abs(std::cos(a - 0.8 - seed)), 12)};
  });
  if (form != kDisc) {
    for (int i = 0; i < 4; ++i) c.Fill(Note(8 + i * 6, 20 + i * 14, 2.0, i % 2), Hex(l.c), 0.8);
  }
}

// --- Photo ----------------------------------------------------------------

void Aperture(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  const double cx = 50, cy = c.Tall() / 2, r = form == kDisc ? 46 : c.Tall() * 0.44;
  for (int k = 0; k < 4; ++k) c.Fill(Outline(Circle(cx, cy, r - k * 3.5), 0.6), Hex(l.b), 0.5 - k * 0.1);
  // Six to eight blades. Seed 19 gives 7, seed 53 gives 8.
  const int blades = 6 + static_cast<int>(seed % 3);
  for (int i = 0; i < blades; ++i) {
    const double a = i * 2 * kPi / blades;
    // Every blade is the same triangle turned about the centre. They are painted in order, so each
    // one laps over the one before and the last also lies over the first.
    Shape blade =
        Turned(Poly({{cx, cy - r * 0.75}, {cx + r * 0.62, cy - r * 0.32}, {cx + r * 0.2, cy - r * 0.05}}), cx, cy, a);
    c.Fill(blade, Mix(Hex(l.a), Hex(l.c), (i % 2) * 0.4), 0.9);
    c.Fill(Outline(std::move(blade), 0.25), Hex(0x000000), 0.4);
  }
  Glow(c, cx - r * 0.3, cy - r * 0.3, r * 0.5, Hex(0xFFFFFF), 0.25);
}
void FilmStrip(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 1.0);
  const double t = c.Tall();
  const int strips = form == kTray ? 2 : 1;
  for (int s = 0; s < strips; ++s) {
    const double angle = form == kDisc ? -0.5 : (s ? 0.12 : -0.1), cy = form == kDisc ? 50 : t * (s ? 0.7 : 0.32);
    // The holes and frames below are turned by the same angle about the same point (50, cy).
    // Change all of them together, or the details slide off the strip.
    Shape band = Turned(Rect(50, cy, 80, 11), 50, cy, angle);
    c.Fill(Fatter(band, 0.8), Hex(0x000000), 0.25, 2);
    c.Fill(band, Hex(0x1C1C20));
    for (int i = -8; i <= 8; ++i) {
      const double x = 50 + i * 6.2;
      // The perforations are not cut out but painted in the first ground colour, so they look like
      // holes only on a ground close to it.
      for (double dy : {-8.6, 8.6}) c.Fill(Turned(Rect(x, cy + dy, 1.3, 1.0, 0.3), 50, cy, angle), Hex(l.ground0));
      // A frame comes at every second perforation, 12.4 apart and 10.8 wide, which leaves a gap of
      // 1.6. Its centre is moved by half a step.
      if (i % 2 == 0) {
        const Col top = Hex(i % 4 ? l.a : l.b), bottom = Hex(l.c);
        c.Fill(Turned(Rect(x + 3.1, cy, 5.4, 6.2, 0.4), 50, cy, angle), Linear(0, cy - 6, top, 0, cy + 6, bottom));
      }
    }
    (void)seed;
  }
}
void Snapshots(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 2.2);
  Rng rng(seed);
  const std::vector<Pt> at = Places(c, form, form == kTray ? 7 : 6, seed, 33);
  for (size_t i = 0; i < at.size(); ++i) {
    const double a = rng.In(-0.5, 0.5), s = form == kDisc ? 9 : 11;
    const Pt p = at[i];
    // The shadow comes first and uses the same tilt as the print, moved down and to the right.
    c.Fill(Moved(Rect(p.x, p.y, s, s * 0.82, 0.4, a), 0.8, 1.2), Hex(0x000000), 0.3, 1.5);
    c.Fill(Rect(p.x, p.y, s, s * 0.82, 0.4, a), Hex(0xFAFAF6));
    const Col sky = Hex(i % 3 == 0 ? l.a : i % 3 == 1 ? l.b : l.c), land = Darker(sky, 0.35);
    // The picture sits a little above the middle of the print: the border is 0.12 s at the top and
    // 0.28 s at the bottom, like an instant photo.
    Shape inner = Rect(p.x, p.y - s * 0.08, s * 0.86, s * 0.62, 0, a);
    c.Fill(inner, Linear(p.x, p.y - s, Lighter(sky, 0.4), p.x, p.y + s, sky));
    // Meet clips the circle to the picture, so its upper part becomes a hill that rises to the
    // middle of the photo.
    c.Fill(Meet(inner, Circle(p.x - s * 0.2, p.y + s * 0.9, s * 0.9)), land, 0.9);
    c.Fill(Meet(Rect(p.x, p.y - s * 0.08, s * 0.86, s * 0.62, 0, a), Circle(p.x + s * 0.45, p.y - s * 0.3, s * 0.16)),
           Hex(0xFFF2B0));
  }
}

// --- Birthday -------------------------------------------------------------

void Balloon(Canvas& c, double x, double y, double s, Col col, double sway) {
  c.Cover([=](double px, double py) {
    // The string: a gentle curve below the knot.
    const double t = (py - (y + s * 1.3)) / (s * 3);
    if (t < 0 || t > 1) return Col{0, 0, 0, 0};
    // The sine starts at 0, so the string leaves the knot dead centre. It swings out furthest
    // about half way and is almost back in line at the end.
    const double sx = x + sway * s * std::sin(t * 3.0);
    return Alpha(Hex(0x606060), std::clamp(1 - std::abs(px - sx) / 0.25, 0.0, 1.0) * 0.8);
  });
  // The knot and then the body are painted after the string, so they cover its upper end.
  c.Fill(Poly({{x, y + s * 1.12}, {x - s * 0.16, y + s * 1.34}, {x + s * 0.16, y + s * 1.34}}), Darker(col, 0.2));
  c.Fill(Ellipse(x, y, s * 0.86, s * 1.15),
         Radial(x - s * 0.3, y - s * 0.45, s * 1.8, Lighter(col, 0.45), Darker(col, 0.25)));
  c.Fill(Turned(Ellipse(x - s * 0.38, y - s * 0.5, s * 0.16, s * 0.3), x - s * 0.38, y - s * 0.5, 0.5), Hex(0xFFFFFF),
         0.55);
}
void Balloons(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  Rng rng(seed);
  const uint32_t cols[] = {l.a, l.b, l.c};
  const std::vector<Pt> at = Places(c, form, form == kTray ? 9 : 7, seed, 34);
  // The balloons sit 4 units above their places to leave room for the strings.
  for (size_t i = 0; i < at.size(); ++i)
    Balloon(c, at[i].x, at[i].y - 4, form == kDisc ? 5.5 : 6.5, Hex(cols[i % 3]), rng.In(-0.6, 0.6));
}
void Confetti(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l, 1.4);
  Rng rng(seed);
  const uint32_t cols[] = {l.a, l.b, l.c};
  for (int i = 0; i < 4; ++i) {
    const double base = rng.In(10, c.Tall() - 10), phase = rng.In(0, 6);
    c.Cover([=, col = Hex(cols[i % 3])](double x, double y) {
      const double d = std::abs(y - (base + 7 * std::sin(x / 9 + phase)));
      return Alpha(col, d < 0.8 ? 0.7 : d < 1.3 ? 0.7 * (1.3 - d) / 0.5 : 0);
    });
  }
  for (int i = 0; i < 140; ++i) {
    const double x = rng.In(0, 100), y = rng.In(0, c.Tall()), a = rng.In(0, kPi);
    const Col col = Hex(cols[i % 3]);
    // One piece in four is a dot, the others are slips: 35 and 105 of the 140. Colour goes by
    // threes and shape by fours, so every colour appears in both shapes.
    if (i % 4 == 0)
      c.Fill(Circle(x, y, 0.9), col);
    else
      c.Fill(Rect(x, y, 1.4, 0.6, 0.1, a), col, 0.95);
  }
}
void Bunting(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  const uint32_t cols[] = {l.a, l.b, l.c};
  const double t = c.Tall();
  const int rows = form == kTray ? 3 : 2;
  for (int r = 0; r < rows; ++r) {
    // On a disc one row hangs above the hole and one below it. The upper flags reach down to 16 +
    // 7 + 9 = 32.
    const double top = form == kDisc ? (r ? 76 : 16) : 8 + r * (t - 20) / rows, sag = 7;
    // The cord is a parabola that hangs lowest at x = 50. Its ends, where the sag is 0, lie just
    // outside the picture at -5 and 105, so at the left edge it already hangs 1.2 lower.
    auto cord = [=](double x) { return top + sag * (1 - std::pow((x - 50) / 55, 2)); };
    c.Cover([=](double x, double y) {
      const double d = std::abs(y - cord(x));
      return Col{0.3, 0.3, 0.3, d < 0.25 ? 0.9 : 0};
    });
    for (int i = 0; i < 11; ++i) {
      // Eleven flags, 8 wide and 9 apart, reach from 1 to 99. Their corners come from the same
      // cord function, so they follow the sag.
      const double x0 = 1 + i * 9, x1 = x0 + 8, xm = (x0 + x1) / 2;
      c.Fill(Poly({{x0, cord(x0)}, {x1, cord(x1)}, {xm, cord(xm) + 9}}), Hex(cols[(i + r + seed) % 3]));
    }
  }
  for (const Pt& p : Places(c, form, 6, seed + 9, 45)) Sparkle(c, p.x, p.y, 2.2, Hex(0xFFFFFF));
}

// --- Wedding --------------------------------------------------------------

void Rings(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0.3);
  // On a disc the rings are smaller and sit above the centre hole.
  const double cx = form == kDisc ? 50 : 50, cy = form == kDisc ? 24 : c.Tall() / 2, r = form == kDisc ? 10 : 15;
  Glow(c, cx, cy, r * 3, Hex(0xFFFFFF), 0.5);
  for (int i = 0; i < 2; ++i) {
    // The ring centres are 1.24 r apart, less than two radii, so the rings interlock. The second
    // is painted over the first at both crossings.
    const double x = cx + (i ? r * 0.62 : -r * 0.62);
    const Col gold = Hex(i ? l.a : l.b);
    c.Fill(Moved(Outline(Circle(x, cy, r), r * 0.12), 0.4, 0.8), Hex(0x000000), 0.18, 1);
    c.Fill(Outline(Circle(x, cy, r), r * 0.12),
           Linear(x - r, cy - r, Lighter(gold, 0.5), x + r, cy + r, Darker(gold, 0.3)));
  }
  c.Fill(Star(cx - r * 0.62, cy - r * 1.12, r * 0.32, r * 0.12, 4), Hex(0xFFFFFF));
  Rng rng(seed);
  for (const Pt& p : Places(c, form, 10, seed, 40))
    if (std::hypot(p.x - cx, p.y - cy) > r * 2.4) Sparkle(c, p.x, p.y, rng.In(1, 2.2), Hex(l.c));
}
void Hearts(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 1.0);
  Rng rng(seed);
  const uint32_t cols[] = {l.a, l.b, l.c};
  for (const Pt& p : Places(c, form, form == kTray ? 16 : 12, seed, 37)) {
    const double s = rng.In(3, 7);
    // The colour follows the size: 3 to 4 and 6 to 7 take the first colour, 4 to 5 the second, 5
    // to 6 the third. A heart of 5.4 is cut to 5, and 5 % 3 picks cols[2].
    c.Fill(Heart(p.x, p.y, s, rng.In(-0.4, 0.4)), Hex(cols[static_cast<int>(s) % 3]), rng.In(0.4, 0.85), s * 0.08);
  }
}
void Petals(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0.2);
  Rng rng(seed);
  for (int i = 0; i < 36; ++i) {
    const double x = rng.In(0, 100), y = rng.In(0, c.Tall()), a = rng.In(0, kPi), s = rng.In(1.5, 3.5);
    const Col col = Hex(i % 2 ? l.a : l.b);
    c.Fill(Turned(Ellipse(x, y, s, s * 0.55), x, y, a), Radial(x, y, s, Lighter(col, 0.5), col), 0.8);
  }
  // A lace edge.
  const double t = c.Tall();
  if (form == kDisc) {
    // Sixty loops on a circle of radius 46 are 4.8 apart, just their diameter, so they touch
    // without overlapping. A new count needs a new loop size.
    for (int i = 0; i < 60; ++i) {
      const double a = i * 2 * kPi / 60;
      c.Fill(Outline(Circle(50 + 46 * std::sin(a), 50 - 46 * std::cos(a), 2.4), 0.3), Hex(l.c), 0.8);
    }
  } else {
    for (double x = 2; x < 100; x += 4) {
      c.Fill(Outline(Circle(x, 3, 2.2), 0.3), Hex(l.c), 0.8);
      c.Fill(Outline(Circle(x, t - 3, 2.2), 0.3), Hex(l.c), 0.8);
    }
  }
}

// --- Holiday --------------------------------------------------------------

Shape Snowflake(double x, double y, double r) {
  Shape s = Line(x, y - r, x, y + r, r * 0.07);
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3, ca = std::cos(a), sa = std::sin(a);
    // Turns arm coordinates into picture coordinates: u runs along the arm from the centre, v
    // across it.
    auto at = [&](double u, double v) { return Pt{x + u * ca - v * sa, y + u * sa + v * ca}; };
    // The two side twigs leave the arm at 0.55 r and go out by 0.25 r both along and across, that
    // is at 45 degrees.
    const Pt tip = at(r, 0), b0 = at(r * 0.55, 0), b1 = at(r * 0.8, r * 0.25), b2 = at(r * 0.8, -r * 0.25);
    s = std::move(s) | Line(x, y, tip.x, tip.y, r * 0.07) | Line(b0.x, b0.y, b1.x, b1.y, r * 0.06) |
        Line(b0.x, b0.y, b2.x, b2.y, r * 0.06);
  }
  return s;
}
void Snowfall(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  Rng rng(seed);
  for (int i = 0; i < 120; ++i)
    c.Fill(Circle(rng.In(0, 100), rng.In(0, c.Tall()), rng.In(0.25, 0.7)), Hex(0xFFFFFF), 0.8);
  // The large flakes take their places from seed + 1, separately from the small dots, and are
  // painted over them.
  for (const Pt& p : Places(c, form, form == kTray ? 11 : 8, seed + 1, 36))
    c.Fill(Snowflake(p.x, p.y, rng.In(3, 6)), Hex(rng.Next() < 0.5 ? l.a : 0xFFFFFF), 0.9);
}
// base is the y of the tree's foot and h its height. The outline starts at the tip, goes down the
// right side through three tiers and returns up the left side as its mirror image, so a change on
// one side needs the same on the other.
Shape Tree(double x, double base, double h) {
  return Poly({{x, base - h},
               {x + h * 0.28, base - h * 0.6},
               {x + h * 0.15, base - h * 0.6},
               {x + h * 0.38, base - h * 0.28},
               {x + h * 0.22, base - h * 0.28},
               {x + h * 0.45, base},
               {x - h * 0.45, base},
               {x - h * 0.22, base - h * 0.28},
               {x - h * 0.38, base - h * 0.28},
               {x - h * 0.15, base - h * 0.6},
               {x - h * 0.28, base - h * 0.6}});
}
void Evergreen(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  const double t = c.Tall();
  Rng rng(seed);
  for (int i = 0; i < 60; ++i) c.Fill(Circle(rng.In(0, 100), rng.In(0, t * 0.6), rng.In(0.2, 0.5)), Hex(0xFFFFFF), 0.7);
  const double hill = form == kDisc ? 80 : t * 0.78;
  // The two hills are ellipses centred below the snow line, so only their upper parts show. This
  // one crests 4 units above hill.
  c.Fill(Ellipse(30, hill + 22, 70, 26), Hex(0xEEF4FA));
  c.Fill(Ellipse(85, hill + 26, 60, 24), Hex(0xDCE8F2));
  const double xs[] = {18, 34, 50, 66, 82};
  for (int i = 0; i < 5; ++i) {
    // The heights are 18, 24, 30, 24 and 18, tallest in the middle, and a tenth less on a tray,
    // which is lower.
    const double h = (i == 2 ? 30 : 18 + (i % 2) * 6) * (form == kTray ? 0.9 : 1);
    const double base = hill + (i == 2 ? 4 : 6);
    if (form == kDisc && std::abs(xs[i] - 50) < 10 && i != 2) continue;
    c.Fill(Rect(xs[i], base + 1.5, 1.2, 2), Hex(0x5A3A22));
    c.Fill(Tree(xs[i], base, h), Linear(xs[i] - h * 0.4, 0, Hex(l.a), xs[i] + h * 0.4, 0, Hex(l.b)));
  }
  // This repeats the middle tree's foot (hill + 4) and height (30, or 27 on a tray) to put the
  // star one unit above its tip: y = 53 on a disc. Change it together with the tree loop.
  c.Fill(Star(50, hill + 4 - 30 * (form == kTray ? 0.9 : 1) - 1, 3, 1.2, 5), Hex(l.c));
  Glow(c, 50, hill - 27, 8, Hex(l.c), 0.5);
}
void Ornaments(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0.4);
  Rng rng(seed);
  const uint32_t cols[] = {l.a, l.b, l.c};
  const int n = form == kTray ? 7 : 5;
  for (int i = 0; i < n; ++i) {
    // The positions spread from 10 to 90, so n must be at least 2 for the division.
    const double x = 10 + i * 80.0 / (n - 1), drop = rng.In(15, form == kDisc ? 40 : c.Tall() * 0.55), r = rng.In(5, 8);
    // On a disc this drops the middle bauble, which would hang towards the hole, and leaves four.
    // The random values are drawn before the test, so the other baubles do not depend on it.
    if (form == kDisc && std::abs(x - 50) < 12) continue;
    // The thread starts above the top edge, so no end shows.
    c.Fill(Line(x, -1, x, drop - r, 0.2), Hex(0xC8C8C8));
    c.Fill(Rect(x, drop - r - 0.6, r * 0.3, 1.0, 0.2), Hex(0xC8B060));
    const Col col = Hex(cols[i % 3]);
    c.Fill(Circle(x, drop, r), Radial(x - r * 0.35, drop - r * 0.4, r * 1.7, Lighter(col, 0.55), Darker(col, 0.35)));
    c.Fill(Outline(Rect(x, drop, r, r * 0.08), 0.01) | Rect(x, drop, r, r * 0.1), Lighter(col, 0.3), 0.6);
  }
  for (const Pt& p : Places(c, form, 8, seed + 2, 40)) Sparkle(c, p.x, p.y, 1.8, Hex(0xFFF6D0));
}

// --- Business -------------------------------------------------------------

void Bands(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l, 0.9);
  const uint32_t cols[] = {l.a, l.b, l.c};
  for (int i = 0; i < 5; ++i) {
    // The bands are 15 apart and grow wider to the right, from a half width of 2 to one of 8. The
    // seed shifts the whole group by up to 3.
    const double off = 20 + i * 15 + seed % 4;
    c.Fill(Rect(off, c.Tall() / 2, 2 + i * 1.5, 100, 0, 0.7), Hex(cols[i % 3]), 0.35);
  }
  c.Fill(Rect(50, c.Tall() - 4, 60, 1.2), Hex(l.a), 0.8);
}
void Chart(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  const double t = c.Tall();
  for (double y = 5; y < t; y += 6) c.Fill(Rect(50, y, 60, 0.1), Hex(0xFFFFFF), 0.25);
  for (double x = 5; x < 100; x += 6) c.Fill(Rect(x, t / 2, 0.1, t), Hex(0xFFFFFF), 0.15);
  Rng rng(seed);
  const double base = form == kDisc ? 84 : t - 8;
  double prev = 0;
  for (int i = 0; i < 9; ++i) {
    // Bars grow by 3 each, and the random part of -4 to 6 lets one fall below its neighbour while
    // the trend still rises: the first is 6 to 16 high, the last 30 to 40.
    const double x = 14 + i * 9, h = 10 + i * 3 + rng.In(-4, 6);
    // On a disc the bars at x = 41, 50 and 59 are left out around the centre hole. Their points
    // and the line are still drawn, so the curve has no break.
    if (!(form == kDisc && x > 38 && x < 62))
      c.Fill(Rect(x, base - h / 2, 3, h / 2, 0.4), Hex(i % 2 ? l.a : l.b), 0.75);
    // Joins this point to the one before, so the first has nothing to join. The 9 is the bar
    // spacing used for x above, and the 8 lifts the curve clear of the bar tops.
    if (i) c.Fill(Line(x - 9, base - prev - 8, x, base - h - 8, 0.5), Hex(l.c));
    c.Fill(Circle(x, base - h - 8, 1.1), Hex(l.c));
    prev = h;
  }
}
void Skyline(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  const double t = c.Tall(), base = form == kDisc ? 88 : t;
  Rng rng(seed);
  Glow(c, 70, base - 30, 30, Hex(l.c), 0.4);
  // The back row is painted first, taller and mixed towards the ground colour so that it looks
  // distant. The front row covers its lower part and alone has lit windows.
  for (int layer = 0; layer < 2; ++layer)
    for (double x = -2; x < 102;) {
      const double w = rng.In(5, 10), h = rng.In(12, layer ? 30 : 42);
      const Col col = layer ? Hex(l.a) : Mix(Hex(l.a), Hex(l.ground1), 0.5);
      c.Fill(Rect(x + w / 2, base - h / 2, w / 2, h / 2), col);
      if (layer)
        for (double wy = base - h + 2; wy < base - 2; wy += 3)
          for (double wx = x + 1.5; wx < x + w - 1; wx += 2.2)
            if (Hash(static_cast<int32_t>(wx * 10), static_cast<int32_t>(wy * 10), seed) > 0.45)
              c.Fill(Rect(wx, wy, 0.5, 0.7), Hex(l.b), 0.8);
      // This is the inner loop's only step. A building is at least 5 wide, so the loop always
      // ends.
      x += w + rng.In(0, 1.5);
    }
  // On a disc the buildings stand at 88, and this strip fills the space from there to the bottom.
  if (form == kDisc) c.Fill(Rect(50, 94, 60, 6), Hex(l.a));
}

// --- School ---------------------------------------------------------------

void Notebook(Canvas& c, const Look& l, Form form, uint32_t) {
  // The sheet is always made with seed 3, so every notebook has the same paper grain. It covers
  // the whole picture and has to come first.
  Paper(c, l, form, 3);
  const double t = c.Tall();
  for (double y = 12; y < t; y += 4.4) c.Fill(Rect(50, y, 60, 0.12), Hex(l.a), 0.7);
  c.Fill(Rect(form == kDisc ? 30 : 12, t / 2, 0.18, t), Hex(l.b), 0.8);
  // Steps of a quarter of the height from y = 10 give four punched holes, on the tall forms and
  // the low one alike.
  if (form != kDisc)
    for (double y = 10; y < t; y += t / 4)
      c.Fill(Circle(4.5, y, 1.8), Hex(0xFFFFFF), 1), c.Fill(Outline(Circle(4.5, y, 1.8), 0.2), Hex(0x888888), 0.5);
  // A doodled star and a tick in the ink.
  c.Fill(Outline(Star(78, 22, 6, 2.6, 5, 0.1), 0.35), Hex(l.c), 0.8);
  // Both strokes are joined into one shape, so the translucent ink is laid once where they meet.
  // Two fills would leave a darker spot at the corner.
  c.Fill(Line(70, t - 20, 74, t - 15, 0.5) | Line(74, t - 15, 84, t - 30, 0.5), Hex(l.c), 0.8);
}
void Chalkboard(Canvas& c, const Look& l, Form form, uint32_t seed) {
  const Col g0 = Hex(l.ground0), g1 = Hex(l.ground1);
  c.Cover([=](double x, double y) { return Mix(g0, g1, Fbm(x / 14, y / 14, seed, 4)); });
  const double t = c.Tall();
  const Col chalk = Hex(0xF2F2EA, 0.75);
  c.Fill(Outline(Circle(form == kDisc ? 28 : 20, form == kDisc ? 30 : 22, 7), 0.35), chalk);
  c.Fill(Outline(Polygon(form == kDisc ? 74 : 80, form == kDisc ? 30 : 24, 7, 3), 0.35), chalk);
  c.Fill(Outline(Rect(form == kDisc ? 72 : 82, t - 22, 6, 6), 0.35), chalk);
  c.Fill(Line(20, t - 24, 40, t - 16, 0.35) | Line(40, t - 16, 32, t - 26, 0.35), chalk);
  c.Fill(Outline(Star(form == kDisc ? 30 : 50, t - 20, 5, 2.2, 5), 0.35), Hex(l.a, 0.8));
  // Smudges of wiped chalk.
  c.Cover([=](double x, double y) { return Col{1, 1, 1, 0.08 * Smooth(0.55, 0.8, Fbm(x / 20, y / 8, seed + 4, 3))}; });
  if (form != kDisc) {
    // The whole picture less a rectangle 4 units smaller on each side leaves a wooden frame 4
    // wide. It is painted last and covers any smudges along the edge.
    Shape frame = Minus(Rect(50, t / 2, 50, t / 2), Rect(50, t / 2, 46, t / 2 - 4));
    c.Fill(frame, [=](double x, double y) { return Mix(Hex(l.b), Hex(l.c), Noise(x / 3, y * 2, seed)); });
  }
}
void Pencils(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 1.0);
  const uint32_t cols[] = {l.a, l.b, l.c, 0xF2C230, 0x3C9A5A, 0x4070C8};
  const int n = form == kDisc ? 12 : 9;
  for (int i = 0; i < n; ++i) {
    // The parts of a pencil are built together around (50, 0), upright with the point down at y =
    // 22, and place() then moves them as one.
    Shape body = Rect(50, 0, 2.2, 16), tip = Poly({{47.8, 16}, {52.2, 16}, {50, 22}}),
          lead = Poly({{49.2, 20}, {50.8, 20}, {50, 22}});
    Shape end = Rect(50, -16.8, 2.2, 1.2, 0.8);
    const Col col = Hex(cols[(i + seed) % 6]);
    auto place = [&](Shape s) {
      // Moving down by 8 puts the point at y = 30, so after the turn the points lie on a circle of
      // radius 20 around the hole while the blunt ends run off the picture.
      if (form == kDisc) return Turned(Moved(std::move(s), 0, 50 - 42), 50, 50, i * 2 * kPi / n);
      // The nine pencils stand at 8 to 92 across the picture, and each leans about its own centre.
      // The 4 is the middle index of nine, so it has to change with n.
      return Turned(Moved(std::move(s), (i - 4) * 10.5, c.Tall() / 2), 50 + (i - 4) * 10.5, c.Tall() / 2, 0.35);
    };
    c.Fill(place(body), Linear(47.8, 0, Lighter(col, 0.3), 52.2, 0, Darker(col, 0.2)));
    c.Fill(place(tip), Hex(0xE8C89A));
    c.Fill(place(lead), Hex(0x303030));
    c.Fill(place(end), Hex(0xE89AA0));
  }
}

// --- Data -----------------------------------------------------------------

void Circuit(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0.5);
  Rng rng(seed);
  const double t = c.Tall();
  for (int i = 0; i < 34; ++i) {
    // Starting points snap to a grid of 4 units. The lengths below are multiples of 4 too, so the
    // tracks keep to the grid and meet cleanly.
    double x = std::round(rng.In(2, 98) / 4) * 4, y = std::round(rng.In(2, t - 2) / 4) * 4;
    if (form == kDisc && std::hypot(x - 50, y - 50) < 22) continue;
    const Col col = Hex(i % 4 ? l.a : l.b);
    c.Fill(Circle(x, y, 1.0), col);
    for (int seg = 0; seg < 3; ++seg) {
      // Cutting a value from 0 to 4 to a whole number picks right, left, down or up.
      const int dir = static_cast<int>(rng.In(0, 4));
      const double len = std::round(rng.In(2, 5)) * 4;
      const double nx = x + (dir == 0 ? len : dir == 1 ? -len : 0), ny = y + (dir == 2 ? len : dir == 3 ? -len : 0);
      c.Fill(Line(x, y, nx, ny, 0.35), col, 0.85);
      // The next segment starts where this one ended, so three segments make one track, from a
      // filled pad to an open ring.
      x = nx, y = ny;
    }
    c.Fill(Outline(Circle(x, y, 1.0), 0.3), col);
  }
  for (int i = 0; i < 3; ++i) {
    const double x = rng.In(15, 85), y = rng.In(15, t - 15);
    if (form == kDisc && std::hypot(x - 50, y - 50) < 28) continue;
    c.Fill(Rect(x, y, 4, 4, 0.5), Hex(l.c));
    // Three pins on each side. They are centred 5 from the middle with half width 1, so they begin
    // exactly at the chip's edge at 4.
    for (int k = -1; k <= 1; ++k) {
      c.Fill(Rect(x - 5, y + k * 2.4, 1, 0.35), Hex(l.a));
      c.Fill(Rect(x + 5, y + k * 2.4, 1, 0.35), Hex(l.a));
    }
  }
}
void Binary(Canvas& c, const Look& l, Form, uint32_t seed) {
  Ground(c, l, 0);
  const double t = c.Tall();
  for (int col = 0; col < 25; ++col) {
    const double x = 2 + col * 4, fade = Hash(col, 0, seed);
    for (int row = 0; row < t / 4.5; ++row) {
      const double y = 3 + row * 4.5;
      // seed + 1 keeps the digits independent of the column's fade, which hashes the same column
      // with row 0.
      const bool one = Hash(col, row, seed + 1) > 0.5;
      // The opacity climbs from 0.25 towards 0.95 down the column and then drops back, about every
      // 17 rows. The fade starts each column at a different point, which looks like falling code.
      const double op = 0.25 + 0.7 * std::fmod(fade + row * 0.06, 1.0);
      const Col ink = Hex(row % 7 == 0 ? l.b : l.a);
      if (one)
        c.Fill(Rect(x, y, 0.35, 1.6), ink, op);
      else
        c.Fill(Outline(Ellipse(x, y, 0.9, 1.5), 0.3), ink, op);
    }
  }
  Glow(c, 50, t / 2, 50, Hex(l.c), 0.2);
}
void Network(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0.2);
  Rng rng(seed);
  std::vector<Pt> nodes = Places(c, form, 26, seed, 36);
  for (int i = 0; i < 10; ++i) nodes.push_back({rng.In(0, 100), rng.In(0, c.Tall())});
  // The ring nodes lie at least 31 from the centre, so this removes only scattered nodes that
  // landed near the hole.
  if (form == kDisc)
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), [](Pt p) { return std::hypot(p.x - 50, p.y - 50) < 22; }),
                nodes.end());
  for (size_t i = 0; i < nodes.size(); ++i)
    for (size_t j = i + 1; j < nodes.size(); ++j) {
      const double d = std::hypot(nodes[i].x - nodes[j].x, nodes[i].y - nodes[j].y);
      // Links fade with length: 0.35 at 11 units and nothing at 22. The two 22s belong together; a
      // longer limit with the old divisor would give negative opacity.
      if (d < 22) c.Fill(Line(nodes[i].x, nodes[i].y, nodes[j].x, nodes[j].y, 0.18), Hex(l.a), 0.7 * (1 - d / 22));
    }
  for (size_t i = 0; i < nodes.size(); ++i) {
    const double r = 0.8 + (i % 4) * 0.4;
    // The nodes are painted after the links and cover their ends.
    Glow(c, nodes[i].x, nodes[i].y, r * 3, Hex(l.b), 0.4);
    c.Fill(Circle(nodes[i].x, nodes[i].y, r), Hex(i % 5 ? l.b : l.c));
  }
}

// --- Video ----------------------------------------------------------------

void Reel(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 1.2);
  const double cx = form == kDisc ? 50 : 34, cy = form == kDisc ? 50 : c.Tall() / 2, r = form == kDisc ? 46 : 28;
  Shape reel = Circle(cx, cy, r);
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3 + seed;
    // The holes reach from 0.33 r to 0.77 r, clear of the hub hole at 0.12 r and of the rim.
    // Neighbours are 0.55 r apart and 0.44 r wide, so a bridge remains between them.
    reel = Minus(std::move(reel), Circle(cx + r * 0.55 * std::sin(a), cy - r * 0.55 * std::cos(a), r * 0.22));
  }
  reel = Minus(std::move(reel), Circle(cx, cy, r * 0.12));
  // The shadow uses the finished shape with its holes, so light falls through them too.
  c.Fill(Moved(reel, 0.8, 1.2), Hex(0x000000), 0.3, 1.5);
  c.Fill(reel, Radial(cx - r * 0.3, cy - r * 0.3, r * 1.6, Lighter(Hex(l.a), 0.4), Darker(Hex(l.a), 0.3)));
  c.Fill(Outline(Circle(cx, cy, r * 0.92), 0.3), Hex(l.b), 0.6);
  if (form != kDisc) {
    // The film running off the reel.
    const double t = c.Tall();
    // The frames below are turned about the same point by the same angle, which keeps them on the
    // film.
    Shape film = Turned(Rect(75, t / 2 + 8, 30, 6), 75, t / 2 + 8, -0.3);
    c.Fill(film, Hex(0x1A1A1E));
    for (int i = -4; i <= 4; ++i)
      c.Fill(Turned(Rect(75 + i * 6.4, t / 2 + 8, 2.4, 3.4, 0.3), 75, t / 2 + 8, -0.3), Hex(l.b), 0.8);
  }
}
void Clapper(Canvas& c, const Look& l, Form form, uint32_t) {
  Ground(c, l, 0);
  const double t = c.Tall();
  Glow(c, 50, form == kDisc ? 30 : t * 0.4, 60, Hex(l.c), 0.35);
  const double y = form == kDisc ? 78 : t - 12;
  Shape band = Rect(50, y, 60, 6);
  c.Fill(band, Hex(0x141414));
  // The slanted stripes are taller than the band, and Meet cuts them to it, so they end flush with
  // its edges. The bar at the top slants the other way.
  for (int i = -8; i < 10; ++i)
    c.Fill(Meet(Rect(50, y, 60, 6), Rect(i * 9.0, y, 2.6, 10, 0, 0.6)), Hex(i % 2 ? l.a : 0xF4F4F4));
  const double y2 = form == kDisc ? 22 : 10;
  c.Fill(Rect(50, y2, 60, 3), Hex(0x141414), 0.9);
  for (int i = -8; i < 10; ++i)
    c.Fill(Meet(Rect(50, y2, 60, 3), Rect(i * 9.0 + 4, y2, 2.6, 6, 0, -0.6)), Hex(0xF4F4F4), 0.9);
}
void Spotlight(Canvas& c, const Look& l, Form form, uint32_t seed) {
  Ground(c, l, 0);
  const double t = c.Tall();
  Rng rng(seed);
  for (int i = 0; i < 50; ++i)
    c.Fill(Circle(rng.In(0, 100), rng.In(0, t * 0.7), rng.In(0.15, 0.4)), Hex(0xFFFFFF), 0.6);
  for (int i = 0; i < 3; ++i) {
    // The lamps stand at 20, 50 and 80. The beams aim at 10, 50 and 90, each up to 10 to either
    // side, so they spread outward.
    const double bx = 20 + i * 30, tx = 10 + i * 40 + rng.In(-10, 10);
    // A beam starts 3 wide just below the picture and ends 24 wide just above it, fading from 0.6
    // to nothing, with soft edges.
    c.Fill(Poly({{bx - 1.5, t + 1}, {bx + 1.5, t + 1}, {tx + 12, -1}, {tx - 12, -1}}),
           Linear(0, t, Hex(i == 1 ? l.a : l.b, 0.6), 0, 0, Hex(i == 1 ? l.a : l.b, 0)), 1, 3);
  }
  // A triangle pointing right, the play sign. On a disc it sits below the hole.
  c.Fill(Poly({{44, (form == kDisc ? 84 : t * 0.8) - 6},
               {44, (form == kDisc ? 84 : t * 0.8) + 6},
               {54, form == kDisc ? 84 : t * 0.8}}),
         Hex(l.c), 0.9);
}

// The theme becomes the last part of the folder and the name becomes the file name, so two rows of
// the same theme in the same art folder need different names.
struct Entry {
  const char* theme;
  const char* name;
  Scene scene;
  Look look;
  Form form;
};

// Every background of the two art folders.
const Entry kEntries[] = {
    // Discs.
    {"Gradients", "Sunrise", Blend, {0xFF9A5A, 0xFFE0A0, 0xFF5A7A, 0xFFF0C0, 0}, kDisc},
    {"Gradients", "Ocean Deep", Blend, {0x06305A, 0x1A8AB0, 0x40D0E0, 0x0A4A7A, 0}, kDisc},
    {"Gradients", "Aurora", Aurora, {0x081828, 0x14304A, 0x30E0A0, 0x8060F0, 0x40B0F0}, kDisc},
    {"Gradients", "Rose Gold", Blend, {0xE8B4A0, 0xF8E0D4, 0xD08070, 0xFFF4E8, 0}, kDisc},
    {"Textures", "Marble", Marble, {0xF0EEEA, 0xD8D4CE, 0x8A8076, 0, 0}, kDisc},
    {"Textures", "Parchment", Paper, {0xF4E6C4, 0xD8C094, 0, 0, 0}, kDisc},
    {"Textures", "Oak", Wood, {0xB07A44, 0x7A4C24, 0, 0, 0}, kDisc},
    {"Textures", "Brushed Steel", Metal, {0x9AA2AC, 0xDCE2E8, 0, 0, 0}, kDisc},
    {"Geometric", "Polka Dots", Dots, {0xFDF3E4, 0xF6E0C8, 0xE0506A, 0x40A0B0, 0}, kDisc},
    {"Geometric", "Chevrons", Chevrons, {0x2A3A5A, 0xF2F2EA, 0xE8B040, 0, 0}, kDisc},
    {"Geometric", "Tartan", Plaid, {0x8A1C24, 0, 0x1C3A28, 0xE8C050, 0}, kDisc},
    {"Geometric", "Ripples", Ripples, {0x103040, 0x1E5A70, 0x80E0F0, 0, 0}, kDisc},
    {"Shapes", "Bokeh", Bokeh, {0x1A1030, 0x402050, 0xFFC060, 0xFF6080, 0x80C0FF}, kDisc},
    {"Shapes", "Soft Blobs", Blobs, {0xF8F0FA, 0xE8F4FA, 0xB090E0, 0x80D0E0, 0xF0A0C0}, kDisc},
    {"Shapes", "Waves", Waves, {0x0A4060, 0x0A6A80, 0x60D0E0, 0xFFFFFF, 0x30A0C0}, kDisc},
    {"Music", "Equalizer", Equalizer, {0x0A0A24, 0x241048, 0x20E0F0, 0xF040C0, 0x8080FF}, kDisc},
    {"Music", "Sheet Music", Staff, {0xFAF4E6, 0xE8DCC4, 0x2A2A2A, 0x8A3A2A, 0x1A1A1A}, kDisc},
    {"Music", "Vinyl", Vinyl, {0xF0A030, 0xE05020, 0xF4E4C0, 0xE0C890, 0}, kDisc},
    {"Photo", "Aperture", Aperture, {0x101418, 0x303A44, 0x5A6470, 0x8090A0, 0x3A4450}, kDisc},
    {"Photo", "Film Strip", FilmStrip, {0xF2EEE6, 0xD8D2C6, 0xF0B050, 0x60A0D0, 0x305070}, kDisc},
    {"Photo", "Snapshots", Snapshots, {0x6A8CA0, 0x3A5A70, 0x80C0F0, 0xF0A070, 0x90D080}, kDisc},
    {"Birthday", "Balloons", Balloons, {0x80D0F8, 0xE0F4FF, 0xE83A4A, 0xF8C020, 0x3A70E0}, kDisc},
    {"Birthday", "Confetti", Confetti, {0xFFF4F8, 0xFFE4EC, 0xF04080, 0x20B0C0, 0xF8B020}, kDisc},
    {"Birthday", "Bunting", Bunting, {0xFFF8E8, 0xFFE8C8, 0xE04050, 0x40A0E0, 0xF0C030}, kDisc},
    {"Wedding", "Rings", Rings, {0xFBF6EE, 0xF0E2D0, 0xE0B860, 0xC8C8D0, 0xD8B070}, kDisc},
    {"Wedding", "Hearts", Hearts, {0xFFF0F4, 0xF8D8E4, 0xE86090, 0xF4A0B8, 0xC02050}, kDisc},
    {"Wedding", "Petals", Petals, {0xFFFAF6, 0xF4E8EE, 0xF8C0D0, 0xFFE0E8, 0xD8C8B8}, kDisc},
    {"Holiday", "Snowfall", Snowfall, {0x0A1A40, 0x2A4A80, 0xA0D0FF, 0, 0}, kDisc},
    {"Holiday", "Evergreen", Evergreen, {0x10204A, 0x3A5A90, 0x1A6A3A, 0x0E4A28, 0xFFD040}, kDisc},
    {"Holiday", "Ornaments", Ornaments, {0x5A0A14, 0x8A1A24, 0xE0B040, 0x20804A, 0xF0F0F0}, kDisc},
    {"Business", "Corporate Bands", Bands, {0x0C2040, 0x1A3A60, 0x20A0C0, 0x4060A0, 0xC0D0E0}, kDisc},
    {"Business", "Growth Chart", Chart, {0x0E2A3A, 0x1A4A5A, 0x30B0A0, 0x2080C0, 0xF0C040}, kDisc},
    {"Business", "Skyline", Skyline, {0x203050, 0xF0A070, 0x182030, 0xF8E080, 0xF8C080}, kDisc},
    {"School", "Notebook", Notebook, {0xFDFBF4, 0xECE8DC, 0x8AB0D8, 0xE06060, 0x2A4AA0}, kDisc},
    {"School", "Chalkboard", Chalkboard, {0x1E3A2C, 0x2E5040, 0xF0E070, 0xA0703A, 0x6A4424}, kDisc},
    {"School", "Pencils", Pencils, {0xF8F4E8, 0xE0D8C0, 0xE04040, 0xF08020, 0x8040C0}, kDisc},
    {"Data", "Circuit", Circuit, {0x04201A, 0x0A3A30, 0x30E0A0, 0x80F0FF, 0x142A24}, kDisc},
    {"Data", "Binary", Binary, {0x020A14, 0x0A2038, 0x40C0FF, 0xFFFFFF, 0x2060A0}, kDisc},
    {"Data", "Network", Network, {0x0A0C24, 0x1A1A40, 0x6080FF, 0x80E0FF, 0xF080F0}, kDisc},
    {"Video", "Film Reel", Reel, {0x301010, 0x100808, 0xB0B8C0, 0x707880, 0}, kDisc},
    {"Video", "Clapper", Clapper, {0x181820, 0x2A2A3A, 0x141414, 0, 0xF0D080}, kDisc},
    {"Video", "Spotlight", Spotlight, {0x0A0A1A, 0x2A1A3A, 0xFFF0C0, 0xC0D0FF, 0xF0C040}, kDisc},
    // Case fronts and tray cards.
    {"Gradients", "Morning Front", Blend, {0xFFC0A0, 0xFFF0D8, 0xFF7A8A, 0xFFE0A0, 0}, kFront},
    {"Gradients", "Twilight Tray", Aurora, {0x120A2A, 0x2A1A50, 0xF06AA0, 0x6A60F0, 0xF0A060}, kTray},
    {"Textures", "Marble Front", Marble, {0x2A2A30, 0x40404A, 0xC8C0B0, 0, 0}, kFront},
    {"Textures", "Linen Tray", Linen, {0xE8DFD0, 0xD4C8B4, 0, 0, 0}, kTray},
    {"Textures", "Granite Tray", Granite, {0x5A5A60, 0x34343A, 0xE8E8E8, 0, 0}, kTray},
    {"Geometric", "Stripes Front", Stripes, {0xF4F0E8, 0xE8E0D0, 0x2A6A8A, 0xE07050, 0}, kFront},
    {"Geometric", "Dots Tray", Dots, {0x203040, 0x2A4050, 0xF0C040, 0x60C0D0, 0}, kTray},
    {"Music", "Equalizer Front", Equalizer, {0x10081E, 0x301450, 0xF0A020, 0xF03060, 0x40C0F0}, kFront},
    {"Music", "Sheet Music Tray", Staff, {0x1A1A2A, 0x2A2A44, 0xE0E0F0, 0xF0C060, 0xFFFFFF}, kTray},
    {"Music", "Vinyl Tray", Vinyl, {0x20A0B0, 0x106070, 0xF04060, 0xF0A040, 0xFFFFFF}, kTray},
    {"Photo", "Aperture Front", Aperture, {0x0A0A10, 0x2A2A38, 0x40404C, 0x707080, 0x303040}, kFront},
    {"Photo", "Film Strip Tray", FilmStrip, {0x303238, 0x1A1C20, 0xE0A050, 0x60C0E0, 0x304060}, kTray},
    {"Photo", "Snapshots Tray", Snapshots, {0xC8B49A, 0x9A8468, 0x70B0E0, 0xF09060, 0xA0D090}, kTray},
    {"Birthday", "Balloons Front", Balloons, {0xFFE0EC, 0xFFF8FA, 0xF05080, 0x40B0F0, 0xF8C030}, kFront},
    {"Birthday", "Confetti Tray", Confetti, {0x1A1A3A, 0x2A1A4A, 0xF0D040, 0xF04080, 0x40E0D0}, kTray},
    {"Birthday", "Bunting Tray", Bunting, {0xE8F8FF, 0xC8E8F8, 0xF08020, 0x20A060, 0xE03060}, kTray},
    {"Wedding", "Rings Front", Rings, {0xF4F0F8, 0xDCD4E8, 0xE0C070, 0xD0D0D8, 0xB8A0D0}, kFront},
    {"Wedding", "Hearts Tray", Hearts, {0x5A0A20, 0x8A1A3A, 0xF8C0D0, 0xF06090, 0xFFFFFF}, kTray},
    {"Wedding", "Petals Tray", Petals, {0xF8F8F4, 0xEEF0E8, 0xE8D0F0, 0xF8E0C0, 0xC8C0B0}, kTray},
    {"Holiday", "Snowfall Front", Snowfall, {0x1A3A6A, 0x5A8AC0, 0xE0F0FF, 0, 0}, kFront},
    {"Holiday", "Evergreen Tray", Evergreen, {0x0A1830, 0x2A4068, 0x2A8050, 0x145A34, 0xFFE070}, kTray},
    {"Holiday", "Ornaments Tray", Ornaments, {0x0E3A2A, 0x14503A, 0xE03A3A, 0xE0C050, 0xF0F0F0}, kTray},
    {"Business", "Bands Front", Bands, {0xF4F6F8, 0xDCE4EC, 0x1A3A6A, 0x2090B0, 0x90A0B0}, kFront},
    {"Business", "Growth Chart Tray", Chart, {0x1A2030, 0x2A3448, 0x60A0F0, 0x40D0A0, 0xF0B040}, kTray},
    {"Business", "Skyline Tray", Skyline, {0x0A1430, 0x30406A, 0x081020, 0xF0E090, 0xA0B0F0}, kTray},
    {"School", "Notebook Tray", Notebook, {0xFFFDF2, 0xF0EAD8, 0x90B8E0, 0xE07070, 0x3050B0}, kTray},
    {"School", "Chalkboard Tray", Chalkboard, {0x202A30, 0x34424A, 0xF0B0D0, 0xB08050, 0x704A28}, kTray},
    {"School", "Pencils Front", Pencils, {0xE8F4FA, 0xC8E0F0, 0x40A040, 0x2060C0, 0xF0C020}, kFront},
    {"Data", "Circuit Tray", Circuit, {0x06101E, 0x0C2036, 0x40B0FF, 0xF0A040, 0x102030}, kTray},
    {"Data", "Binary Front", Binary, {0x001000, 0x002A10, 0x40F070, 0xC0FFC0, 0x20A040}, kFront},
    {"Data", "Network Tray", Network, {0xF4F6FA, 0xDCE2EE, 0x5070C0, 0x2A50B0, 0xE04070}, kTray},
    {"Video", "Film Reel Tray", Reel, {0x1A1A24, 0x34344A, 0xC8A040, 0xF0E0A0, 0}, kTray},
    {"Video", "Clapper Front", Clapper, {0x2A0A0A, 0x4A1414, 0x141414, 0, 0xF0A060}, kFront},
    {"Video", "Spotlight Tray", Spotlight, {0x140A20, 0x30184A, 0xF0E0A0, 0xF0A0D0, 0xF0D060}, kTray},
};

}  // namespace

// Lists the pictures without painting one: each item carries a function that draws its scene on a
// canvas when called. The first row gives Sunrise.png in Backgrnd/Disc Art/Gradients, 1418 pixels
// square, with seed 1.
std::vector<Art> Backgrounds() {
  std::vector<Art> out;
  // A picture's seed is its row's position in the table, counted from 1; the first case front has
  // 43. Inserting, removing or moving a row changes the seeds of the rows after it, and with them
  // their layouts. New rows at the end leave the others alone.
  uint32_t seed = 1;
  for (const Entry& e : kEntries) {
    const bool disc = e.form == kDisc;
    const uint32_t w = e.form == kTray ? kTrayWidth : kDiscPixels, h = e.form == kTray ? kTrayHeight : kDiscPixels;
    const std::string folder = std::string("Backgrnd/") + (disc ? "Disc Art/" : "Case Art/") + e.theme;
    // The function holds its own copies of the row and of the seed, so it can still be called
    // after this function has returned and its local seed is gone.
    out.push_back(
        {folder, std::string(e.name) + ".png", w, h, [e, s = seed++](Canvas& c) { e.scene(c, e.look, e.form, s); },
         kDpi});
  }
  return out;
}

}  // namespace art
