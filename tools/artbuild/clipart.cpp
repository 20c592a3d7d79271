// The clip art of the three shipped groups: "media" (symbols of discs,
// players, cameras and instruments), "classic" (flat pictures with a dark
// outline for the occasions: stars, hearts, balloons, cakes, rings, trees,
// suns, arrows, frames, ribbons ...) and "svg" (the enhanced set: shaded,
// with highlights and a soft shadow). Every picture is a transparent
// square of 192 pixels (2 inches at 96 dots per inch) drawn on the 100
// unit grid of the canvas.
#include <cmath>
#include <string>
#include <vector>

#include "canvas.h"

namespace art {
namespace {

// Turns a table of named drawings into the list of Art that ClipArt returns. Each picture is a
// function that lays shapes on a Canvas from back to front, so the order of the Fill calls is the
// stacking order, and moving a line can bury a detail. Entries binds colours and options to these
// functions, and ClipArt adds folder, file name and size; pixels are touched when a caller runs an
// Art's draw. The functions share no changing state, and the one scattered picture uses a fixed
// seed. Coordinates assume a square canvas, where y ends at 100 just as x does.
constexpr uint32_t kSize = 192;
// The dark colour of the outlines. Several drawings write the same number 0x26262E directly, so
// changing this constant leaves those parts as they are.
const Col kInk = Hex(0x26262E);

// Classic: the shape in its colour with a dark outline.
void Flat(Canvas& c, const Shape& s, Col fill, double line = 1.4) {
  // This name also exists in canvas.h as a paint made from one colour; the argument list decides
  // which of the two a call means.
  c.Fill(s, fill);
  c.Fill(Outline(s, line), kInk);
}
// Enhanced: a soft shadow below and to the right, a shaded body, a
// highlight near the top left.
void Shaded(Canvas& c, const Shape& s, Col col, double lx = 35, double ly = 30) {
  // The shadow goes first so that the body covers most of it. With soft 2.5 it has half strength
  // on its own edge, 0.15 of black, and fades to nothing 2.5 units further out. When a picture
  // calls Shaded several times, each later part also drops its shadow on the parts before it.
  c.Fill(Moved(s, 2.2, 3.2), Hex(0x000000), 0.3, 2.5);
  // The light centre is in canvas units and not relative to the shape, so a caller that draws away
  // from the middle passes its own lx and ly. The colour stops darkening 70 units from that point.
  c.Fill(s, Radial(lx, ly, 70, Lighter(col, 0.3), Darker(col, 0.3)));
  c.Fill(Outline(s, 0.5), Darker(col, 0.5), 0.8);
}
// A translucent white ellipse turned about its own centre. Negative angles turn it anticlockwise,
// so with the default a wide ellipse rises to the right, along a round edge at the top left. A
// tall ellipse (ry above rx) needs a positive angle to lean the same way.
void Shine(Canvas& c, double x, double y, double rx, double ry, double angle = -0.6) {
  c.Fill(Turned(Ellipse(x, y, rx, ry), x, y, angle), Col{1, 1, 1, 0.55}, 1, 1.5);
}

// --- Media symbols --------------------------------------------------------

void DiscArt(Canvas& c, Col tint, double hole) {
  // Minus leaves the hole unpainted, so it stays transparent. The hole has to be smaller than 16,
  // the radius of the hub ring painted below, or that ring vanishes.
  Shape disc = Minus(Circle(50, 50, 46), Circle(50, 50, hole));
  c.Fill(disc, [tint](double x, double y) {
    const double a = std::atan2(y - 50, x - 50);
    // The three channels are sine waves about a third of a cycle apart. Doubling the angle repeats
    // the colours twice per turn, and the whole number of cycles also avoids a visible seam where
    // atan2 jumps from pi to -pi.
    const Col sheen =
        Col{0.5 + 0.5 * std::sin(a * 2), 0.5 + 0.5 * std::sin(a * 2 + 2.1), 0.5 + 0.5 * std::sin(a * 2 + 4.2), 1};
    return Mix(tint, sheen, 0.35);
  });
  c.Fill(Outline(Circle(50, 50, 46), 0.6), Darker(tint, 0.4));
  // The hub and the two rims come after the sheen, since they would be tinted away beneath it.
  c.Fill(Minus(Circle(50, 50, 16), Circle(50, 50, hole)), Lighter(tint, 0.5), 0.8);
  c.Fill(Outline(Circle(50, 50, hole), 0.5), Darker(tint, 0.4));
}
Shape Button(double r = 44) { return Circle(50, 50, r); }
// The symbol is white and goes on last, so it has to fit within the button's radius of 44 round
// (50, 50).
void Transport(Canvas& c, Col col, const Shape& symbol) {
  c.Fill(Button(), Radial(40, 32, 70, Lighter(col, 0.3), Darker(col, 0.3)));
  c.Fill(Outline(Button(), 1.2), Darker(col, 0.5));
  c.Fill(symbol, Hex(0xFFFFFF));
}
// Points right when dir is 0, and dir turns it clockwise: kPi points left and -kPi / 2 points up.
// The tip lies 0.6 s from (x, y) and the back 0.5 s, so Triangle(53, 50, 40) runs from x 33 to x
// 77.
Shape Triangle(double x, double y, double s, double dir = 0) {
  return Turned(Poly({{x - s * 0.5, y - s * 0.6}, {x + s * 0.6, y}, {x - s * 0.5, y + s * 0.6}}), x, y, dir);
}

void Cassette(Canvas& c) {
  Flat(c, Rect(50, 50, 44, 28, 4), Hex(0x3A3A48));
  c.Fill(Rect(50, 42, 34, 12, 2), Hex(0xF0E8D0));
  c.Fill(Rect(50, 42, 34, 3), Hex(0xE05040), 1);
  for (double x : {36.0, 64.0}) {
    c.Fill(Circle(x, 44, 5.5), Hex(0xFFFFFF));
    // The toothed star takes the colour of the case, so it looks like an opening in the white hub
    // although it is painted.
    c.Fill(Star(x, 44, 4, 2.2, 6), Hex(0x3A3A48));
  }
  c.Fill(Poly({{30, 78}, {70, 78}, {64, 68}, {36, 68}}), Hex(0x5A5A6A));
}
void Camera(Canvas& c, Col body) {
  // Body and viewfinder bump are one shape, so a single outline runs round both. The bump reaches
  // down to y 33, three units into the body, whose top is at y 30.
  Flat(c, Rect(50, 56, 42, 26, 5) | Rect(34, 28, 9, 5, 2), body);
  c.Fill(Circle(54, 56, 18), Hex(0x26262E));
  c.Fill(Circle(54, 56, 13), Radial(50, 52, 16, Hex(0x6A80B0), Hex(0x101828)));
  c.Fill(Circle(49, 51, 3.5), Hex(0xFFFFFF), 0.7);
  c.Fill(Rect(80, 38, 5, 3, 1), Hex(0xF0D060));
}
void VideoCamera(Canvas& c) {
  Flat(c, Rect(42, 54, 32, 22, 5), Hex(0x30343C));
  // Starts at x 74, exactly where the body ends, and is drawn second so that its outline settles
  // the joint.
  Flat(c, Poly({{74, 46}, {94, 34}, {94, 74}, {74, 62}}), Hex(0x4A505A));
  for (double x : {28.0, 56.0}) {
    c.Fill(Circle(x, 22, 11), Hex(0x30343C));
    c.Fill(Outline(Circle(x, 22, 11), 1.3), kInk);
    c.Fill(Circle(x, 22, 3), Hex(0xB0B8C0));
  }
  c.Fill(Circle(24, 48, 3), Hex(0xE03030));
}
void Headphones(Canvas& c) {
  // A full ring cut to its part above y 60. The cut ends stay hidden because the ear cups below
  // cover y 48 to 80, and at y 60 the left end of the ring spans about x 10.5 to 18.6, inside the
  // cup's 8 to 26.
  Shape band = Meet(Outline(Circle(50, 54, 36), 4), Rect(50, 30, 50, 30));
  Flat(c, band, Hex(0x3A3A44));
  for (double x : {17.0, 83.0}) Flat(c, Rect(x, 64, 9, 16, 5), Hex(0xE04A4A));
}
void Microphone(Canvas& c) {
  // A corner radius equal to the half width makes the rectangle a capsule with fully round ends.
  Flat(c, Rect(50, 34, 14, 24, 14), Hex(0x9AA4B0));
  for (double y = 20; y < 54; y += 5) c.Fill(Rect(50, y, 13, 0.4), Hex(0x5A6470), 0.7);
  // Keeps the lower half of the ring, y 46 and below, as the cradle. Its bottom reaches y 70 and
  // the stand begins at y 69, so the two join.
  c.Fill(Meet(Outline(Circle(50, 46, 22), 2), Rect(50, 62, 30, 16)), kInk);
  c.Fill(Rect(50, 78, 2.5, 9) | Rect(50, 89, 14, 2.5, 1.2), kInk);
}
void Speaker(Canvas& c) {
  Flat(c, Rect(50, 50, 30, 44, 4), Hex(0x2E2E36));
  // Each pair is a centre height and a radius; the inner circles are fractions of that radius, so
  // a cone scales as a whole.
  for (auto [y, r] : {std::pair{30.0, 10.0}, std::pair{64.0, 19.0}}) {
    c.Fill(Circle(50, y, r), Hex(0x54545E));
    c.Fill(Circle(50, y, r * 0.6), Radial(47, y - 3, r, Hex(0x8A8A96), Hex(0x1A1A20)));
    c.Fill(Circle(50, y, r * 0.18), Hex(0xB0B0BA));
  }
}
void Volume(Canvas& c) {
  Flat(c, Poly({{12, 40}, {28, 40}, {48, 22}, {48, 78}, {28, 60}, {12, 60}}), Hex(0x3A6AC8));
  // The wedge opens about 36 degrees above and below the horizontal from the point the rings are
  // centred on. Its far side at x 110 lies off the canvas, which Fill clips, and beyond the
  // largest ring's reach of 88.6, so the slanted sides do all the cutting.
  for (double r : {14.0, 26.0, 38.0})
    c.Fill(Meet(Outline(Circle(48, 50, r), 2.6), Poly({{48, 50}, {110, 5}, {110, 95}})), Hex(0x3A6AC8));
}
void Vinyl(Canvas& c) {
  c.Fill(Circle(50, 50, 47), Hex(0x18181C));
  // Grooves at radii 20, 22.2 and so on up to 44.2, twelve in all; the next step, 46.4, fails the
  // test.
  for (double r = 20; r < 46; r += 2.2) c.Fill(Outline(Circle(50, 50, r), 0.2), Hex(0x3A3A44));
  c.Fill(Circle(50, 50, 17), Hex(0xE04040));
  c.Fill(Circle(50, 50, 2.5), Hex(0x18181C));
  // A faint glare whose opacity follows the direction from the centre. The power of 14 narrows the
  // cosine to two opposite streaks: 0.18 at the peak but below 0.002 at 45 degrees off it. The
  // ring shape keeps the label free of glare.
  c.Fill(Minus(Circle(50, 50, 47), Circle(50, 50, 17)), [](double x, double y) {
    const double a = std::atan2(y - 50, x - 50);
    return Col{1, 1, 1, 0.18 * std::pow(std::abs(std::cos(a + 0.8)), 14)};
  });
}
void FilmReel(Canvas& c) {
  Shape reel = Circle(50, 50, 44);
  // 1.2566 is a fifth of a turn in radians. Each pass wraps the reel in one more cut; the move
  // hands over the old distance function without copying the growing chain. Holes of radius 10
  // whose centres are about 28.2 apart leave spokes some 8 units wide.
  for (int i = 0; i < 5; ++i)
    reel = Minus(std::move(reel), Circle(50 + 24 * std::sin(i * 1.2566), 50 - 24 * std::cos(i * 1.2566), 10));
  reel = Minus(std::move(reel), Circle(50, 50, 5));
  // The outline follows the holes as well as the rim, because all of them are cut before this
  // call.
  Flat(c, reel, Hex(0xA8B0BA));
  c.Fill(Minus(Circle(50, 50, 9), Circle(50, 50, 5)), Hex(0x6A727C));
}
void FilmStrip(Canvas& c) {
  // Strip, perforations and frames are written as if level, then turned by the same angle about
  // the same point. Changing one -0.35 alone would pull the parts out of line.
  Shape strip = Turned(Rect(50, 50, 46, 20), 50, 50, -0.35);
  Flat(c, strip, Hex(0x202024));
  for (int i = -5; i <= 5; ++i)
    for (double dy : {-15.5, 15.5})
      c.Fill(Turned(Rect(50 + i * 8, 50 + dy, 2, 1.8, 0.6), 50, 50, -0.35), Hex(0xF0F0F0));
  // Five frames 14 wide at a step of 17, which leaves 3 units between them. The gradient is not
  // turned with the frames: it follows the canvas from y 40 to y 60 and stays constant beyond
  // that.
  for (int i = -2; i <= 2; ++i)
    c.Fill(Turned(Rect(50 + i * 17, 50, 7, 10, 0.8), 50, 50, -0.35),
           Linear(0, 40, Hex(0x80C0F0), 0, 60, Hex(0xF0B060)));
}
void Clapper(Canvas& c) {
  Flat(c, Rect(50, 64, 40, 26, 2), Hex(0x26262E));
  // The arm turns about (12, 36), its hinge at the left, and the negative angle lifts the right
  // end.
  Shape top = Turned(Rect(50, 30, 40, 7, 1), 12, 36, -0.25);
  Flat(c, top, Hex(0x26262E));
  // Each stripe is slanted first and then given the same turn as the arm, so it keeps its place on
  // it; Meet trims what sticks out. The lower row does the same with the opposite slant and no
  // turn.
  for (int i = 0; i < 5; ++i)
    c.Fill(Meet(top, Turned(Rect(16 + i * 17, 30, 3.5, 12, 0, 0.6), 12, 36, -0.25)), Hex(0xF4F4F4));
  for (int i = 0; i < 5; ++i) c.Fill(Meet(Rect(50, 44, 40, 6), Rect(16 + i * 17, 44, 3.5, 12, 0, -0.6)), Hex(0xF4F4F4));
  for (double y : {60.0, 70.0, 80.0}) c.Fill(Rect(50, y, 34, 0.5), Hex(0xF4F4F4), 0.7);
}
void JewelCase(Canvas& c) {
  // The alpha of 0.85 makes the case itself slightly see-through in the finished picture.
  Flat(c, Rect(50, 50, 40, 36, 2), Hex(0xDDE6EE, 0.85));
  c.Fill(Rect(15, 50, 4, 36), Hex(0x3A3A48));
  c.Fill(Minus(Circle(54, 50, 28), Circle(54, 50, 5)), Radial(54, 50, 28, Hex(0xF0F0F8), Hex(0xA0B0D0)));
  c.Fill(Outline(Circle(54, 50, 28), 0.6), Hex(0x606A80));
  // The glare lies across case, spine and disc, so it has to come last.
  c.Fill(Poly({{14, 14}, {40, 14}, {20, 86}, {14, 86}}), Hex(0xFFFFFF), 0.35);
}
void Spindle(Canvas& c) {
  // Built from the bottom up, y 78 to 43. A disc is 24 units high but the step is 7, so each one
  // hides most of the disc under it and leaves its front edge showing. The parity of i switches
  // between two tints.
  for (int i = 0; i < 6; ++i) {
    const double y = 78 - i * 7;
    Flat(c, Ellipse(50, y, 42, 12), Mix(Hex(0xD0D8E8), Hex(0xB8C4DC), i % 2), 0.9);
  }
  c.Fill(Rect(50, 30, 4, 26, 2), Hex(0x3A3A48));
  c.Fill(Ellipse(50, 43, 8, 2.5), Hex(0x3A3A48));
}
void MemoryCard(Canvas& c) {
  Flat(c, Poly({{24, 10}, {66, 10}, {78, 22}, {78, 90}, {24, 90}}), Hex(0x2A5AB0));
  for (int i = 0; i < 5; ++i) c.Fill(Rect(32 + i * 9, 20, 2.5, 6, 0.6), Hex(0xF0C040));
  c.Fill(Rect(51, 62, 20, 14, 2), Hex(0xFFFFFF), 0.9);
  c.Fill(Rect(51, 62, 14, 2), Hex(0x2A5AB0));
}
void UsbStick(Canvas& c) {
  // The stick is described upright and each part is turned by 0.6 about the canvas centre. The
  // plug is drawn before the body, whose top at y 28 covers the plug's lower end at y 30.
  Shape body = Turned(Rect(50, 58, 16, 30, 5), 50, 50, 0.6);
  Flat(c, Turned(Rect(50, 20, 10, 10, 1), 50, 50, 0.6), Hex(0xC8CCD4));
  Flat(c, body, Hex(0x30A060));
  c.Fill(Turned(Rect(46, 18, 2, 3), 50, 50, 0.6) | Turned(Rect(54, 18, 2, 3), 50, 50, 0.6), Hex(0x30343C));
  c.Fill(Turned(Circle(50, 72, 3), 50, 50, 0.6), Hex(0xF0F0F0));
}
void Diskette(Canvas& c) {
  Flat(c, Poly({{12, 12}, {80, 12}, {88, 20}, {88, 88}, {12, 88}}), Hex(0x404A5A));
  c.Fill(Rect(50, 26, 24, 14, 1), Hex(0xC8CCD4));
  // Painted in the colour of the body, so it reads as a slot through the metal shutter.
  c.Fill(Rect(60, 26, 5, 10), Hex(0x404A5A));
  c.Fill(Rect(50, 66, 30, 20, 1.5), Hex(0xF4F0E4));
  for (double y : {58.0, 66.0, 74.0}) c.Fill(Rect(50, y, 24, 0.5), Hex(0x8A9AB0));
}
void Folder(Canvas& c) {
  Flat(c, Poly({{10, 24}, {38, 24}, {46, 32}, {90, 32}, {90, 82}, {10, 82}}), Hex(0xE8B040));
  // The front panel covers the lower part of the back one and leaves its tab and top edge in view.
  Flat(c, Poly({{10, 40}, {90, 40}, {90, 82}, {10, 82}}), Hex(0xF4C860));
}
void Monitor(Canvas& c) {
  Flat(c, Rect(50, 42, 44, 30, 3), Hex(0x30343C));
  // The gradient ends, 16 and 66, are the top and bottom of this rectangle, 41 less and plus 25.
  // Moving the screen means moving them too.
  c.Fill(Rect(50, 41, 39, 25, 1), Linear(0, 16, Hex(0x3A8AE0), 0, 66, Hex(0x70D0F0)));
  c.Fill(Poly({{42, 72}, {58, 72}, {62, 86}, {38, 86}}), Hex(0x5A5E68));
  c.Fill(Rect(50, 88, 20, 2.5, 1), Hex(0x30343C));
}
void Television(Canvas& c) {
  // The aerials go first so that the cabinet, whose top is at y 24, hides their feet at y 26.
  c.Fill(Line(40, 26, 28, 6, 1.4) | Line(60, 26, 72, 6, 1.4), kInk);
  Flat(c, Rect(50, 56, 44, 32, 6), Hex(0x8A5A34));
  c.Fill(Rect(42, 56, 30, 24, 6), Radial(36, 46, 40, Hex(0x9AB0C0), Hex(0x303C48)));
  for (double y : {44.0, 56.0}) c.Fill(Circle(82, y, 3.5), Hex(0xE8D8B0));
}
void Radio(Canvas& c) {
  c.Fill(Line(70, 28, 86, 6, 1.2), kInk);
  Flat(c, Rect(50, 58, 44, 30, 6), Hex(0xD04A3A));
  c.Fill(Circle(32, 58, 17), Hex(0xF0E0C0));
  // Bars of equal length trimmed by a circle one unit smaller than the speaker, which leaves a
  // plain rim round the grille.
  for (double y = 46; y < 72; y += 4) c.Fill(Meet(Rect(32, y, 16, 0.8), Circle(32, 58, 16)), Hex(0x9A7A5A));
  c.Fill(Rect(70, 48, 14, 5, 1), Hex(0xF0E0C0));
  c.Fill(Circle(64, 68, 4) | Circle(78, 68, 4), Hex(0xF0E0C0));
}
void Picture(Canvas& c) {
  Flat(c, Rect(50, 50, 44, 34, 4), Hex(0xFFFFFF));
  // Serves as the window for both sky and hills: the hill polygon runs on to x 92, and Meet trims
  // it to the window's edge at x 88.
  Shape inner = Rect(50, 50, 38, 28, 2);
  c.Fill(inner, Linear(0, 22, Hex(0x70B8F0), 0, 78, Hex(0xD0ECFF)));
  c.Fill(Meet(inner, Poly({{12, 78}, {38, 44}, {56, 68}, {68, 54}, {92, 78}})), Hex(0x3A9A5A));
  c.Fill(Circle(70, 34, 6), Hex(0xF8D040));
}
void Guitar(Canvas& c) {
  // Lets the parts be written with the neck straight up; the clockwise turn then brings the head
  // to the upper right.
  auto g = [](Shape s) { return Turned(std::move(s), 50, 50, 0.75); };
  Flat(c, g(Rect(50, 24, 4, 22)), Hex(0x5A3A24));
  Flat(c, g(Rect(50, 6, 6, 6, 2)), Hex(0x3A2414));
  // Drawn after the neck so that the body covers its lower end. The strings come last, since they
  // cross the neck, the sound hole and the bridge.
  Flat(c, g(Circle(50, 62, 17) | Circle(50, 80, 20)), Hex(0xD88A3A));
  c.Fill(g(Circle(50, 66, 6)), Hex(0x3A2414));
  c.Fill(g(Rect(50, 86, 8, 2)), Hex(0x3A2414));
  for (double dx : {-2.0, 0.0, 2.0}) c.Fill(g(Rect(50 + dx, 48, 0.25, 38)), Hex(0xF0F0E0));
}
void Drum(Canvas& c) {
  Flat(c, Rect(50, 62, 38, 20) | Ellipse(50, 82, 38, 8), Hex(0xD03A3A));
  for (int i = 0; i < 6; ++i) c.Fill(Line(14 + i * 14.4, 44, 21 + i * 14.4, 82, 0.8), Hex(0xF0D070));
  // The skin follows the cords because it has to hide their upper ends: they start at y 44 and the
  // skin reaches down to y 51.
  Flat(c, Ellipse(50, 42, 38, 9), Hex(0xF4F0E6));
  c.Fill(Line(30, 12, 46, 36, 1.6) | Line(74, 10, 56, 36, 1.6), Hex(0x8A5A34));
  c.Fill(Circle(30, 12, 3) | Circle(74, 10, 3), Hex(0x8A5A34));
}
void Keys(Canvas& c) {
  Flat(c, Rect(50, 50, 46, 30, 3), Hex(0x26262E));
  for (int i = 0; i < 7; ++i) c.Fill(Rect(12.5 + i * 12.5, 54, 5.6, 22, 1), Hex(0xFAFAFA));
  // A dark key sits over the gap to the right of white key i. Gap 2 is left out, which gives the
  // groups of two and three found in an octave from C to B.
  for (int i : {0, 1, 3, 4, 5}) c.Fill(Rect(19 + i * 12.5, 44, 3.4, 13, 0.8), Hex(0x26262E));
}
void Notes(Canvas& c) {
  Shape n = Turned(Ellipse(26, 76, 10, 7), 26, 76, -0.4) | Turned(Ellipse(70, 68, 10, 7), 70, 68, -0.4) |
            Rect(34, 46, 2.2, 30) | Rect(78, 38, 2.2, 30) | Poly({{32, 14}, {80, 6}, {80, 16}, {32, 24}});
  c.Fill(n, Hex(0x202030));
}
void Equalizer(Canvas& c) {
  const double h[] = {40, 64, 30, 76, 52, 22, 60};
  // Blocks stack upwards from y 90 in steps of 7 while their y is above the bar's top. A height of
  // 40 gives y 90, 83, 76, 69, 62 and 55, so six blocks. The colour depends on height alone, so
  // blocks on one level match across the bars.
  for (int i = 0; i < 7; ++i)
    for (double y = 90; y > 90 - h[i]; y -= 7)
      c.Fill(Rect(10 + i * 13.3, y - 3, 5.2, 2.6, 0.8), Mix(Hex(0x30C070), Hex(0xF04040), (90 - y) / 80));
}
void Ticket(Canvas& c) {
  // The rectangle takes its angle directly while the notches are turned about (50, 50); both turn
  // the same way, so the notches stay centred on the short edges at x 6 and x 94.
  Shape t = Minus(Minus(Rect(50, 50, 44, 24, 3, -0.2), Turned(Circle(6, 50, 6), 50, 50, -0.2)),
                  Turned(Circle(94, 50, 6), 50, 50, -0.2));
  Flat(c, t, Hex(0xF0C040));
  for (int i = -3; i <= 3; ++i) c.Fill(Turned(Circle(72, 50 + i * 6, 1), 50, 50, -0.2), Hex(0x9A6A10));
  c.Fill(Turned(Star(40, 50, 12, 5, 5), 50, 50, -0.2), Hex(0xE04A3A));
}
void Popcorn(Canvas& c) {
  // The fixed seed scatters the pieces alike on each run. Every piece takes two numbers, x and
  // then y, so another draw from rng inside the loop would shift all pieces after it.
  Rng rng(7);
  for (int i = 0; i < 14; ++i) {
    const double x = rng.In(28, 72), y = rng.In(14, 36);
    Flat(c, Circle(x, y, 7) | Circle(x + 4, y + 2, 5), Hex(0xFFF4D0), 0.8);
  }
  // The box is drawn over the popcorn: pieces reach below its top at y 34, and the box hides their
  // lower parts so that they seem to stand inside it.
  Shape box = Poly({{24, 34}, {76, 34}, {68, 92}, {32, 92}});
  Flat(c, box, Hex(0xFFFFFF));
  // The stripes draw closer towards the bottom like the box itself, with steps of 13 at the top
  // and 11.5 below, and Meet trims them to its sides.
  for (int i = 0; i < 4; ++i)
    c.Fill(Meet(box, Poly({{26.5 + i * 13, 34}, {33.0 + i * 13, 34}, {31.0 + i * 11.5, 92}, {25.5 + i * 11.5, 92}})),
           Hex(0xE03A3A));
}
void Playlist(Canvas& c) {
  for (int i = 0; i < 4; ++i) {
    c.Fill(Rect(40, 20 + i * 16, 28, 3, 1.5), Hex(0x3A4A6A));
    c.Fill(Circle(10, 20 + i * 16, 3.5), Hex(0x3A4A6A));
  }
  c.Fill(Triangle(80, 74, 22), Hex(0xE04A4A));
}

// --- Classic --------------------------------------------------------------

void FlatBalloon(Canvas& c, Col col) {
  // The string is three straight pieces whose round ends close the bends. Knot and balloon follow,
  // each hiding the end of the part before it.
  c.Fill(Line(50, 72, 46, 84, 0.5) | Line(46, 84, 54, 92, 0.5) | Line(54, 92, 50, 99, 0.5), kInk);
  Flat(c, Poly({{50, 70}, {45, 76}, {55, 76}}), Darker(col, 0.15), 1);
  Flat(c, Ellipse(50, 40, 27, 33), col);
  c.Fill(Turned(Ellipse(38, 26, 5, 9), 38, 26, 0.5), Hex(0xFFFFFF), 0.7);
}
void BalloonBunch(Canvas& c) {
  const struct {
    double x, y;
    uint32_t col;
  } b[] = {{30, 34, 0xE83A4A}, {70, 32, 0x3A70E0}, {50, 24, 0xF8C020}};
  // All strings are drawn before the first balloon, so none crosses a balloon in front. They start
  // 20 units below each centre, just inside the ellipse's 21, so their ends are hidden.
  for (const auto& v : b) c.Fill(Line(v.x, v.y + 20, 50, 92, 0.5), kInk);
  for (const auto& v : b) {
    Flat(c, Ellipse(v.x, v.y, 17, 21), Hex(v.col));
    c.Fill(Turned(Ellipse(v.x - 7, v.y - 9, 3, 6), v.x - 7, v.y - 9, 0.5), Hex(0xFFFFFF), 0.7);
  }
}
void Cake(Canvas& c, int candles, Col icing) {
  Flat(c, Rect(50, 76, 40, 14, 3), Hex(0xC8884A));
  Flat(c, Rect(50, 56, 32, 11, 3), Hex(0xD89A5A));
  Shape drip = Rect(50, 48, 32, 4, 2);
  // Six drops hang from the lower edge of the icing bar. They join the bar before the call to
  // Flat, so one outline follows the whole wavy edge.
  for (int i = 0; i < 6; ++i) drip = std::move(drip) | Circle(22 + i * 11.2, 52, 3.2);
  Flat(c, drip, icing, 1.0);
  c.Fill(Rect(50, 66, 40, 2.5), icing);
  for (int i = 0; i < candles; ++i) {
    // A single candle is set in the middle because the spread divides by candles - 1. Three
    // candles stand at 34, 50 and 66; with none the loop does not run.
    const double x = candles == 1 ? 50 : 34 + i * 32.0 / (candles - 1);
    Flat(c, Rect(x, 36, 2.4, 8, 1), Hex(i % 2 ? 0x4A90E0 : 0xF05A8A), 0.8);
    c.Fill(Ellipse(x, 23, 3, 5), Hex(0xF8A020));
    c.Fill(Ellipse(x, 24, 1.5, 3), Hex(0xFFF0A0));
  }
}
void Cupcake(Canvas& c) {
  Flat(c, Poly({{28, 56}, {72, 56}, {64, 92}, {36, 92}}), Hex(0x5AA0E0));
  // The pleats lean inwards with the cup: they start 8.5 apart at the top and end 6.5 apart at the
  // bottom.
  for (int i = 0; i < 5; ++i) c.Fill(Line(33 + i * 8.5, 58, 37 + i * 6.5, 90, 0.6), Hex(0x3A70B0));
  Flat(c, Circle(34, 50, 11) | Circle(66, 50, 11) | Circle(50, 44, 14) | Circle(50, 30, 9), Hex(0xF8C8D8));
  Flat(c, Circle(50, 18, 5), Hex(0xD02030), 1);
}
void Gift(Canvas& c, Col box, Col ribbon) {
  Flat(c, Rect(50, 64, 36, 28, 2), box);
  Flat(c, Rect(50, 36, 40, 8, 2), Lighter(box, 0.15));
  // The ribbon spans y 28 to 92, across lid and box, so both have to be there first. Its outline
  // is drawn by hand, thinner than the one Flat gives.
  c.Fill(Rect(50, 60, 6, 32), ribbon);
  c.Fill(Outline(Rect(50, 60, 6, 32), 0.6), kInk);
  Flat(c, Turned(Ellipse(38, 22, 12, 6), 38, 22, 0.5) | Turned(Ellipse(62, 22, 12, 6), 62, 22, -0.5), ribbon, 1.1);
  Flat(c, Circle(50, 27, 4.5), Darker(ribbon, 0.2), 1);
}
void PartyHat(Canvas& c) {
  Shape hat = Poly({{50, 8}, {78, 86}, {22, 86}});
  Flat(c, hat, Hex(0x7A4AE0));
  for (int i = 0; i < 3; ++i) c.Fill(Meet(hat, Rect(50, 34 + i * 20, 40, 4, 0, -0.25)), Hex(0xF8C020));
  Flat(c, Circle(50, 8, 6), Hex(0xF04A7A));
  Flat(c, Ellipse(50, 88, 30, 5), Hex(0xF04A7A), 1);
}
void RingArt(Canvas& c, bool gem, bool pair) {
  const Col gold = Hex(0xE8B840);
  // Draws one ring of middle radius 22 as a band from 17.5 to 26.5. Taking the outline of that
  // outline inks the inner and the outer edge in one step.
  auto one = [&](double x, double y) {
    c.Fill(Outline(Circle(x, y, 22), 4.5), gold);
    c.Fill(Outline(Outline(Circle(x, y, 22), 4.5), 0.7), kInk);
    c.Fill(Outline(Circle(x, y, 22), 1.2), Lighter(gold, 0.5), 0.6);
  };
  // In a pair the second ring simply lies on top of the first where they cross.
  if (pair) {
    one(38, 58);
    one(62, 50);
  } else {
    one(50, 60);
  }
  // The stone has a fixed place, y 14 to 30, chosen for the single ring at (50, 60), whose band
  // begins at y 33.5.
  if (gem) {
    Flat(c, Poly({{40, 30}, {60, 30}, {66, 22}, {58, 14}, {42, 14}, {34, 22}}), Hex(0xA0E0FF), 1.1);
    c.Fill(Line(34, 22, 66, 22, 0.4) | Line(42, 14, 46, 22, 0.4) | Line(58, 14, 54, 22, 0.4), kInk, 0.7);
  }
}
// All measures are multiples of s about (x, y), and body and clapper turn about that same point.
// Before turning, the bell reaches from y - s to y + 0.82 s: with s 30 at y 60 that is 30 to 84.6.
void Bell(Canvas& c, double x, double y, double s, double angle) {
  Shape bell = Turned(Poly({{x - s * 0.3, y - s * 0.7},
                            {x + s * 0.3, y - s * 0.7},
                            {x + s * 0.45, y + s * 0.2},
                            {x + s * 0.7, y + s * 0.55},
                            {x - s * 0.7, y + s * 0.55},
                            {x - s * 0.45, y + s * 0.2}}) |
                          Circle(x, y - s * 0.7, s * 0.3),
                      x, y, angle);
  Flat(c, bell, Hex(0xF0C040));
  Flat(c, Turned(Circle(x, y + s * 0.68, s * 0.14), x, y, angle), Hex(0xC08A20), 1);
}
void Flower(Canvas& c, Col petal, Col heart, int petals) {
  c.Fill(Line(50, 56, 50, 98, 1.6), Hex(0x3A8A3A));
  Flat(c, Turned(Ellipse(62, 80, 9, 4), 62, 80, -0.5), Hex(0x4AA04A), 1);
  // Starts from the central disc so that the petals grow out of one shape and share an outline;
  // the heart then covers that disc exactly.
  Shape p = Circle(50, 40, 8);
  // One upright petal is turned about the flower's centre. Petal centres lie 18 units out, so ten
  // of them are about 11 apart and merge, being 14 wide, while six are 18 apart and stay separate
  // there.
  for (int i = 0; i < petals; ++i) p = std::move(p) | Turned(Ellipse(50, 22, 7, 13), 50, 40, i * 2 * kPi / petals);
  Flat(c, p, petal);
  Flat(c, Circle(50, 40, 8), heart);
}
void Tulip(Canvas& c) {
  c.Fill(Line(50, 52, 50, 98, 1.6), Hex(0x3A8A3A));
  Flat(c, Turned(Ellipse(38, 76, 5, 14), 38, 76, -0.5), Hex(0x4AA04A), 1);
  // The first polygon closes with a slant from (70, 42) back to (30, 20). The ellipse and the
  // small triangle add to the lower left, which that slant cuts off.
  Flat(c,
       Poly({{30, 20}, {40, 32}, {50, 16}, {60, 32}, {70, 20}, {70, 42}}) | Ellipse(50, 42, 20, 16) |
           Poly({{30, 20}, {30, 42}, {50, 42}}),
       Hex(0xE8406A));
}
void ClassicSnowflake(Canvas& c, int branches, Col col) {
  Shape s = Circle(50, 50, 4);
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3, ca = std::sin(a), sa = -std::cos(a);
    // Maps arm coordinates to the canvas: u runs outwards along the arm and v to its side. For the
    // first arm ca is 0 and sa is -1, so at(44, 0) is (50, 6), the tip pointing straight up.
    auto at = [&](double u, double v) { return Pt{50 + u * ca - v * sa, 50 + u * sa + v * ca}; };
    const Pt tip = at(44, 0);
    s = std::move(s) | Line(50, 50, tip.x, tip.y, 2.4);
    for (int b = 1; b <= branches; ++b) {
      // Spaces the side branches evenly between 14 and 42 along the arm and shortens them
      // outwards. Two branches start at about 23.3 and 32.7 with lengths 10 and 8. The length
      // reaches 0 at the sixth branch, so branches should stay below 6.
      const double u = 14 + b * 28.0 / (branches + 1), len = 12 - b * 2;
      const Pt base = at(u, 0), l = at(u + len * 0.7, len * 0.7), r = at(u + len * 0.7, -len * 0.7);
      // Every | adds a layer of calls to the distance function that Fill runs for each pixel.
      // Three branches already make 43 parts, and Flat evaluates the shape twice, once for the
      // fill and once for the outline.
      s = std::move(s) | Line(base.x, base.y, l.x, l.y, 1.8) | Line(base.x, base.y, r.x, r.y, 1.8);
    }
  }
  Flat(c, s, col, 0.9);
}
void ChristmasTree(Canvas& c, bool decorated) {
  Flat(c, Rect(50, 88, 6, 7), Hex(0x7A4A24));
  Shape tree = Poly(
      {{50, 8}, {70, 36}, {62, 36}, {80, 60}, {70, 60}, {90, 84}, {10, 84}, {30, 60}, {20, 60}, {38, 36}, {30, 36}});
  Flat(c, tree, Hex(0x2A8A4A));
  if (decorated) {
    const Pt balls[] = {{44, 32}, {58, 46}, {38, 56}, {62, 66}, {30, 76}, {50, 72}, {72, 78}};
    // The colours go round in threes by index: red, gold, blue, then red again.
    for (int i = 0; i < 7; ++i)
      Flat(c, Circle(balls[i].x, balls[i].y, 3.4), Hex(i % 3 == 0 ? 0xE03A3A : i % 3 == 1 ? 0xF0C040 : 0x3A70E0), 0.8);
    Flat(c, Star(50, 9, 9, 3.8, 5), Hex(0xF8D040), 1);
  }
}
void Oak(Canvas& c) {
  Flat(c, Rect(50, 78, 7, 18, 2) | Line(50, 66, 36, 56, 2) | Line(50, 70, 64, 58, 2), Hex(0x7A4A24));
  Flat(c, Circle(34, 44, 18) | Circle(66, 44, 18) | Circle(50, 30, 22) | Circle(50, 52, 18), Hex(0x4AA04A));
}
void Sun(Canvas& c, bool wavy) {
  // A tiny disc that gives the union something to start from; the sun's face of radius 26 hides
  // it.
  Shape rays = Circle(50, 50, 1);
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6;
    if (wavy)
      rays = std::move(rays) | Turned(Poly({{46, 20}, {54, 20}, {50, 4}}), 50, 50, a);
    else
      rays = std::move(rays) | Turned(Line(50, 18, 50, 5, 2.5), 50, 50, a);
  }
  Flat(c, rays, Hex(0xF8A020), 1.1);
  Flat(c, Circle(50, 50, 26), Hex(0xF8D040));
}
void Moon(Canvas& c) {
  // The crescent is what remains of one disc after a second one, set up and to the right, is cut
  // away, so it opens to the upper right.
  Flat(c, Minus(Circle(46, 50, 38), Circle(64, 40, 32)), Hex(0xF4E08A));
  Flat(c, Star(78, 70, 8, 3.2, 5), Hex(0xF4E08A), 1);
}
void Cloud(Canvas& c) {
  Flat(c, Circle(30, 58, 16) | Circle(50, 46, 22) | Circle(72, 56, 17) | Rect(50, 66, 32, 8, 8), Hex(0xF4F8FC));
}
void Rainbow(Canvas& c) {
  const uint32_t cols[] = {0xE83A3A, 0xF89A20, 0xF8D840, 0x4AB04A, 0x3A80E0, 0x7A4AC8};
  // Each band is 5.2 wide but the radii step by 5, so neighbours overlap by 0.2 and no gap shows
  // between them. The rectangle ends at y 78, the centre of the arcs, and keeps their upper half;
  // the clouds then stand over their feet.
  for (int i = 0; i < 6; ++i)
    c.Fill(Meet(Outline(Circle(50, 78, 42 - i * 5), 2.6), Rect(50, 39, 50, 39)), Hex(cols[i]));
  Flat(c, Circle(14, 78, 8) | Circle(24, 80, 6), Hex(0xFFFFFF), 1);
  Flat(c, Circle(86, 78, 8) | Circle(76, 80, 6), Hex(0xFFFFFF), 1);
}
void Umbrella(Canvas& c) {
  c.Fill(Line(50, 40, 50, 84, 1.5), kInk);
  // The lower half of a ring forms the hook. Its left side is at x 58 less 8, which is 50, where
  // the shaft comes down.
  c.Fill(Meet(Outline(Circle(58, 84, 8), 1.5), Rect(58, 90, 9, 6)), kInk);
  // The canopy is the part of a disc above y 52 with three bites out of its hem. It comes after
  // the shaft to cover the shaft's top.
  Shape canopy = Minus(Meet(Circle(50, 52, 42), Rect(50, 31, 44, 21)),
                       Circle(29, 56, 11) | Circle(50, 56, 11) | Circle(71, 56, 11));
  Flat(c, canopy, Hex(0x3A70E0));
}
// Returns the bare outline shape and leaves the colour to the caller. Styles 0 to 3 point right,
// left, up and both ways, 4 is a half ring with a head, and any other value gives the double
// chevron.
Shape ArrowShape(int style) {
  switch (style) {
    case 0:
      return Poly({{8, 40}, {56, 40}, {56, 22}, {92, 50}, {56, 78}, {56, 60}, {8, 60}});
    case 1:
      return Poly({{8, 50}, {40, 18}, {40, 36}, {92, 36}, {92, 64}, {40, 64}, {40, 82}});
    case 2:
      return Poly({{50, 6}, {82, 42}, {62, 42}, {62, 94}, {38, 94}, {38, 42}, {18, 42}});
    case 3:
      return Poly({{4, 50}, {26, 26}, {26, 40}, {74, 40}, {74, 26}, {96, 50}, {74, 74}, {74, 60}, {26, 60}, {26, 74}});
    case 4:
      return Meet(Outline(Circle(50, 56, 30), 7), Rect(50, 40, 50, 16)) | Poly({{68, 54}, {92, 54}, {80, 74}});
    default:
      return Poly({{10, 30}, {36, 30}, {60, 50}, {36, 70}, {10, 70}, {34, 50}}) |
             Poly({{44, 30}, {70, 30}, {94, 50}, {70, 70}, {44, 70}, {68, 50}});
  }
}
void Frame(Canvas& c, int style, Col col) {
  Shape inner = Rect(50, 50, 32, 32, style == 0 ? 6 : 1);
  // Starts without a distance function, which Flat would then fail to call, so every branch of the
  // switch has to assign it. The opening in the middle stays transparent in all of them.
  Shape frame;
  switch (style) {
    case 0:
      frame = Minus(Rect(50, 50, 44, 44, 10), inner);
      break;
    case 1: {
      Shape outer = Rect(50, 50, 40, 40);
      // Circles of radius 5 at a step of 10 touch each other along all four sides; each pass adds
      // one to the top, the bottom, the left and the right. The window is cut afterwards so that
      // no circle can reach into it.
      for (int i = 0; i < 8; ++i)
        for (double e : {10.0, 90.0}) outer = std::move(outer) | Circle(15 + i * 10, e, 5) | Circle(e, 15 + i * 10, 5);
      frame = Minus(std::move(outer), inner);
      break;
    }
    case 2:
      // Two separate bands, from 44 to 40 and from 36 to 32 units out, with a see-through gap of 4
      // between them.
      frame = Minus(Rect(50, 50, 44, 44), Rect(50, 50, 40, 40)) | Minus(Rect(50, 50, 36, 36), inner);
      break;
    case 3: {
      frame = Minus(Rect(50, 50, 40, 40, 3), inner);
      for (double e : {10.0, 90.0})
        for (double f : {10.0, 90.0}) frame = std::move(frame) | Circle(e, f, 8);
      break;
    }
    default:
      // The turn of kPi / 8 puts a flat side of the octagon at the top instead of a corner. This
      // style cuts a round window and does not use inner.
      frame = Minus(Polygon(50, 50, 47, 8, kPi / 8), Circle(50, 50, 32));
      break;
  }
  Flat(c, frame, col, 1.0);
}
void Banner(Canvas& c, Col col) {
  // The darker tails go first; the ribbon starts at x 16 and covers their inner ends, which reach
  // x 20.
  Flat(
      c,
      Poly({{4, 44}, {20, 44}, {20, 66}, {4, 66}, {12, 55}}) | Poly({{96, 44}, {80, 44}, {80, 66}, {96, 66}, {88, 55}}),
      Darker(col, 0.2));
  Flat(c, Rect(50, 50, 34, 11, 1), col);
}
void Rosette(Canvas& c, Col col) {
  Flat(c,
       Poly({{40, 56}, {50, 60}, {38, 96}, {32, 86}, {24, 90}}) |
           Poly({{60, 56}, {50, 60}, {62, 96}, {68, 86}, {76, 90}}),
       Darker(col, 0.15));
  // Sixteen points with close radii, 32 and 26, make the pleated edge of the rosette rather than a
  // star.
  Flat(c, Star(50, 40, 32, 26, 16), Lighter(col, 0.2));
  Flat(c, Circle(50, 40, 20), Hex(0xF8F0D8));
  Flat(c, Star(50, 40, 11, 4.5, 5), Hex(0xE8B840), 1);
}
void Bow(Canvas& c, Col col) {
  Flat(c,
       Poly({{46, 50}, {30, 90}, {40, 86}, {46, 94}, {52, 54}}) |
           Poly({{54, 50}, {70, 90}, {60, 86}, {54, 94}, {48, 54}}),
       Darker(col, 0.1));
  // The loops mirror each other about x 50 and are turned by opposite angles about the knot at
  // (50, 46), which is drawn next over their inner ends.
  Flat(c, Turned(Ellipse(30, 40, 22, 13), 50, 46, 0.3) | Turned(Ellipse(70, 40, 22, 13), 50, 46, -0.3), col);
  Flat(c, Circle(50, 46, 8), Darker(col, 0.2));
}
void GradCap(Canvas& c) {
  Flat(c, Poly({{28, 46}, {72, 46}, {72, 70}, {50, 78}, {28, 70}}), Hex(0x26262E));
  Flat(c, Poly({{50, 20}, {94, 40}, {50, 60}, {6, 40}}), Hex(0x3A3A48));
  c.Fill(Line(50, 40, 84, 50, 0.8) | Line(84, 50, 84, 72, 0.8), Hex(0xF0C040));
  c.Fill(Rect(84, 76, 3, 6, 1), Hex(0xF0C040));
}
void Pencil(Canvas& c) {
  auto t = [](Shape s) { return Turned(std::move(s), 50, 50, 0.78); };
  Flat(c, t(Rect(50, 40, 9, 34)), Hex(0xF8C030));
  c.Fill(t(Rect(50, 40, 3, 34)), Hex(0xF0A820));
  Flat(c, t(Poly({{41, 74}, {59, 74}, {50, 96}})), Hex(0xF0D0A0));
  // The lead keeps to the sides of the wooden cone: at y 87 the cone is about 3.7 units wide on
  // either side of the middle, and the lead 3.5.
  c.Fill(t(Poly({{46.5, 87}, {53.5, 87}, {50, 96}})), Hex(0x26262E));
  Flat(c, t(Rect(50, 4, 9, 4, 2)), Hex(0xF090A0));
  Flat(c, t(Rect(50, 10, 9, 3)), Hex(0xB0B8C0));
}
void Book(Canvas& c) {
  Flat(c, Poly({{8, 24}, {50, 30}, {50, 88}, {8, 82}}), Hex(0xFFFFFF));
  Flat(c, Poly({{92, 24}, {50, 30}, {50, 88}, {92, 82}}), Hex(0xFFFFFF));
  for (int i = 0; i < 5; ++i) {
    c.Fill(Line(16, 38 + i * 8, 42, 41 + i * 8, 0.5), Hex(0x8A9AB0));
    c.Fill(Line(58, 41 + i * 8, 84, 38 + i * 8, 0.5), Hex(0x8A9AB0));
  }
  c.Fill(Poly({{8, 82}, {50, 88}, {92, 82}, {92, 86}, {50, 93}, {8, 86}}), Hex(0xC03A3A));
}
void Apple(Canvas& c) {
  Flat(c, Circle(38, 56, 24) | Circle(62, 56, 24) | Circle(50, 70, 20), Hex(0xD8282E));
  c.Fill(Line(50, 34, 54, 18, 1.4), Hex(0x6A4424));
  Flat(c, Turned(Ellipse(64, 20, 10, 5), 64, 20, -0.4), Hex(0x4AA04A), 1);
  c.Fill(Turned(Ellipse(34, 46, 4, 8), 34, 46, 0.5), Hex(0xFFFFFF), 0.6);
}
void Briefcase(Canvas& c) {
  // The handle is drawn before the case, which then covers its lower part.
  Flat(c, Minus(Rect(50, 28, 14, 10, 4), Rect(50, 30, 9, 6, 2)), Hex(0x5A3A24));
  Flat(c, Rect(50, 60, 42, 28, 4), Hex(0x8A5A34));
  c.Fill(Rect(50, 52, 42, 1), kInk);
  Flat(c, Rect(50, 52, 6, 4, 1), Hex(0xE8B840), 1);
}
void BarChart(Canvas& c) {
  c.Fill(Rect(12, 50, 1.4, 42) | Rect(50, 91, 40, 1.4), kInk);
  const double h[] = {26, 42, 36, 62};
  const uint32_t col[] = {0x3A80E0, 0x30B090, 0xF0B030, 0xE04A4A};
  // Rect takes a centre and half sizes, so half the height goes into both and every bar stands on
  // y 90: a height of 26 gives a centre at 77 and a top at 64.
  for (int i = 0; i < 4; ++i) Flat(c, Rect(26 + i * 18, 90 - h[i] / 2, 6, h[i] / 2), Hex(col[i]), 1);
  c.Fill(Line(20, 50, 40, 36, 1.2) | Line(40, 36, 60, 42, 1.2) | Line(60, 42, 84, 14, 1.2), kInk);
  c.Fill(Poly({{84, 8}, {90, 18}, {78, 18}}), kInk);
}
void Bulb(Canvas& c) {
  Flat(c, Circle(50, 40, 28) | Poly({{34, 58}, {66, 58}, {60, 72}, {40, 72}}), Hex(0xF8E060));
  Flat(c, Rect(50, 78, 11, 7, 2), Hex(0xA0A8B0));
  c.Fill(Rect(50, 76, 11, 0.6) | Rect(50, 80, 11, 0.6), kInk);
  c.Fill(Turned(Ellipse(38, 30, 4, 9), 38, 30, 0.5), Hex(0xFFFFFF), 0.8);
}

// --- Enhanced -------------------------------------------------------------

void GlossyHeart(Canvas& c, Col col) {
  Shaded(c, Heart(50, 46, 40), col);
  Shine(c, 33, 30, 8, 4);
}
void GlossyStar(Canvas& c, Col col, int points) {
  Shaded(c, Star(50, 52, 46, 20, points), col, 40, 36);
  Shine(c, 42, 34, 7, 3.5);
}
void GlossyBalloon(Canvas& c, Col col) {
  // The string is a paint and not a shape: Cover runs it on every pixel, and a clear colour leaves
  // a pixel unchanged. Below y 80 the opacity falls from 1 on the wavy line to 0 at 0.6 units to
  // either side. It comes first so that knot and balloon lie over its start.
  c.Cover([](double x, double y) {
    if (y < 80) return Col{0, 0, 0, 0};
    const double sx = 50 + 4 * std::sin((y - 80) / 4);
    return Col{0.35, 0.35, 0.38, std::clamp(1 - std::abs(x - sx) / 0.6, 0.0, 1.0)};
  });
  Shaded(c, Poly({{50, 74}, {44, 82}, {56, 82}}), Darker(col, 0.1));
  Shaded(c, Ellipse(50, 42, 30, 36), col, 38, 26);
  Shine(c, 37, 24, 6, 10, 0.5);
}
void Bauble(Canvas& c, Col col) {
  c.Fill(Line(50, 0, 50, 14, 0.5) | Outline(Circle(50, 16, 3), 0.6), Hex(0x8A8A8A));
  Shaded(c, Rect(50, 21, 8, 5, 1), Hex(0xD8B050));
  Shaded(c, Circle(50, 58, 34), col, 38, 44);
  // The stripe is cut to the ball's outline, so it has to use the same circle as the ball above.
  c.Fill(Meet(Circle(50, 58, 34), Rect(50, 58, 40, 3)), Lighter(col, 0.5), 0.6);
  Shine(c, 36, 44, 6, 11, 0.6);
}
void Gem(Canvas& c, Col col) {
  Shape gem = Poly({{26, 30}, {74, 30}, {92, 46}, {50, 92}, {8, 46}});
  Shaded(c, gem, col, 40, 30);
  // The facet lines meet the corners of the polygon: the long one joins its widest points at (8,
  // 46) and (92, 46), and the others run from the top edge to y 46 and on to the lower tip.
  for (const auto& l :
       {Line(8, 46, 92, 46, 0.4), Line(26, 30, 36, 46, 0.4), Line(74, 30, 64, 46, 0.4), Line(36, 46, 50, 92, 0.4),
        Line(64, 46, 50, 92, 0.4), Line(50, 30, 36, 46, 0.4), Line(50, 30, 64, 46, 0.4)})
    c.Fill(l, Lighter(col, 0.6), 0.7);
  c.Fill(Poly({{26, 30}, {50, 30}, {36, 46}, {8, 46}}), Col{1, 1, 1, 0.35});
}
void Trophy(Canvas& c) {
  const Col gold = Hex(0xE8B030);
  // Full rings are enough for the handles, since the bowl drawn next covers their inner halves.
  Shaded(c, Outline(Circle(22, 34, 12), 2.5) | Outline(Circle(78, 34, 12), 2.5), gold);
  Shaded(c, Meet(Circle(50, 22, 32), Rect(50, 40, 32, 20)) | Rect(50, 20, 30, 3), gold);
  Shaded(c, Rect(50, 66, 5, 10), gold);
  Shaded(c, Rect(50, 84, 22, 8, 2), Hex(0x6A4424));
  c.Fill(Rect(50, 84, 12, 3, 1), Hex(0xF0D070));
  Shine(c, 38, 30, 4, 10, 0.2);
}
void Medal(Canvas& c, Col col) {
  Shaded(c, Poly({{30, 4}, {46, 4}, {58, 48}, {42, 48}}), Hex(0x3A60C0));
  Shaded(c, Poly({{70, 4}, {54, 4}, {42, 48}, {58, 48}}), Hex(0xE04A4A));
  Shaded(c, Circle(50, 66, 26), col, 42, 56);
  c.Fill(Star(50, 66, 14, 6, 5), Darker(col, 0.25), 0.8);
  Shine(c, 40, 56, 5, 8);
}
void Crown(Canvas& c) {
  Shaded(c, Poly({{12, 80}, {8, 28}, {32, 52}, {50, 18}, {68, 52}, {92, 28}, {88, 80}}), Hex(0xF0C040), 40, 30);
  // The jewels sit on the crown's points: the middle one is higher because its point is at y 18
  // and the outer two are at y 28.
  for (double x : {8.0, 50.0, 92.0}) Shaded(c, Circle(x, x == 50 ? 16 : 26, 5), Hex(0xE04050));
  for (int i = 0; i < 3; ++i) Shaded(c, Circle(28 + i * 22, 70, 4.5), Hex(i == 1 ? 0x30A0F0 : 0x30C070));
}
void Globe(Canvas& c) {
  Shaded(c, Circle(50, 50, 42), Hex(0x3A8AE0), 36, 32);
  // The land masses are plain circles trimmed to the globe, so none spills over its edge.
  Shape land =
      Meet(Circle(50, 50, 42), Circle(34, 36, 16) | Circle(30, 60, 10) | Circle(66, 62, 15) | Circle(70, 30, 9));
  c.Fill(land, Hex(0x4AB05A), 0.9);
  // Ellipse scales its distance by the smaller radius, so the half width of 0.4 is true at the
  // sides but grows towards the poles: for r 16 it is 0.4 * 42 / 16, about 1.05 units, at the top
  // and bottom.
  for (double r : {16.0, 32.0}) c.Fill(Outline(Ellipse(50, 50, r, 42), 0.4), Hex(0xFFFFFF), 0.4);
  c.Fill(Meet(Outline(Circle(50, 50, 1), 0.4) | Rect(50, 50, 42, 0.4), Circle(50, 50, 42)), Hex(0xFFFFFF), 0.4);
  Shine(c, 34, 28, 10, 5);
}
void Candle(Canvas& c) {
  Shaded(c, Rect(50, 66, 14, 28, 2), Hex(0xF4ECDA), 42, 50);
  c.Fill(Line(50, 38, 50, 32, 0.7), Hex(0x26262E));
  // A faint, widely blurred ellipse glows around the flame and has to lie under it.
  c.Fill(Ellipse(50, 22, 10, 16), Hex(0xF8A020), 0.3, 4);
  c.Fill(Ellipse(50, 24, 5, 10), Radial(50, 28, 10, Hex(0xFFF8C0), Hex(0xF89020)));
}
void Champagne(Canvas& c) {
  for (int i = 0; i < 2; ++i) {
    const double a = i ? 0.25 : -0.25, x = i ? 62 : 38;
    // Turns a glass about its foot at (x, 90), so the foot stays put while the rim swings out:
    // left for the first glass, right for the second.
    auto t = [&](Shape s) { return Turned(std::move(s), x, 90, a); };
    c.Fill(t(Poly({{x - 12, 10}, {x + 12, 10}, {x + 4, 52}, {x - 4, 52}})), Hex(0xF8E090), 0.85);
    c.Fill(t(Outline(Poly({{x - 12, 10}, {x + 12, 10}, {x + 4, 52}, {x - 4, 52}}), 0.6)), Hex(0x8A8A90));
    c.Fill(t(Rect(x, 70, 1.2, 18) | Ellipse(x, 90, 12, 3)), Hex(0xD0D8E0));
    for (int k = 0; k < 4; ++k) c.Fill(t(Circle(x - 4 + k * 2.6, 40 - k * 7, 1.1)), Hex(0xFFFFFF), 0.8);
  }
  c.Fill(Star(50, 8, 6, 1.6, 4), Hex(0xF0C040));
}
void Envelope(Canvas& c) {
  Shaded(c, Rect(50, 54, 42, 30, 2), Hex(0xF4F0E6), 40, 30);
  c.Fill(Line(8, 24, 50, 58, 0.8) | Line(92, 24, 50, 58, 0.8), Hex(0xB0A890));
  // The seal covers the point where the two fold lines meet, and its own shadow falls on the
  // letter.
  Shaded(c, Heart(50, 58, 12), Hex(0xD8283A));
}
void Pin(Canvas& c) {
  // The hole is cut before shading, so the shadow has the same hole, shifted down and to the
  // right.
  Shaded(c, Minus(Circle(50, 38, 28) | Poly({{26, 52}, {74, 52}, {50, 94}}), Circle(50, 38, 10)), Hex(0xE04040), 40,
         26);
  Shine(c, 38, 24, 5, 8, 0.6);
}
void Bubble(Canvas& c, Col col) {
  Shaded(c, Rect(50, 42, 40, 28, 12) | Poly({{26, 60}, {44, 60}, {20, 88}}), col, 40, 26);
  for (int i = 0; i < 3; ++i) c.Fill(Circle(34 + i * 16, 42, 4), Hex(0xFFFFFF));
}
void Shield(Canvas& c) {
  Shaded(c, Poly({{50, 6}, {88, 18}, {84, 56}, {50, 94}, {16, 56}, {12, 18}}), Hex(0x3A60C0), 40, 26);
  c.Fill(Line(32, 50, 46, 64, 3) | Line(46, 64, 70, 36, 3), Hex(0xFFFFFF));
}
void Clock(Canvas& c) {
  Shaded(c, Circle(50, 50, 42), Hex(0xE04A3A), 36, 32);
  c.Fill(Circle(50, 50, 34), Hex(0xFAFAF6));
  // Each mark is drawn at twelve o'clock and turned by 30 degrees per step. The remainder is zero
  // at 12, 3, 6 and 9, which get the longer marks.
  for (int i = 0; i < 12; ++i) c.Fill(Turned(Rect(50, 20, 0.9, i % 3 ? 1.6 : 3), 50, 50, i * kPi / 6), Hex(0x26262E));
  c.Fill(Line(50, 50, 50, 26, 1.4) | Line(50, 50, 66, 58, 1.8), Hex(0x26262E));
  c.Fill(Circle(50, 50, 2.5), Hex(0xE04A3A));
}
void Calendar(Canvas& c) {
  Shaded(c, Rect(50, 54, 38, 36, 4), Hex(0xFAFAF6), 40, 30);
  // Meeting the strip with the page's own rounded rectangle gives it the page's round top corners
  // while its lower edge stays straight.
  c.Fill(Meet(Rect(50, 54, 38, 36, 4), Rect(50, 24, 38, 8)), Hex(0xE04040));
  for (double x : {32.0, 68.0}) Shaded(c, Rect(x, 16, 2.5, 7, 1.2), Hex(0x8A8A90));
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 5; ++k)
      c.Fill(Rect(22 + k * 14, 44 + r * 11, 4, 3.5, 0.8), Hex(r == 2 && k == 3 ? 0xE04040 : 0xC8CCD4));
}
void Magnifier(Canvas& c) {
  // The handle goes first so that the ring hides its inner end; turned about its own centre, it
  // points to the lower right.
  Shaded(c, Turned(Rect(72, 72, 6, 18, 3), 72, 72, -kPi / 4), Hex(0x5A3A24));
  Shaded(c, Outline(Circle(40, 40, 26), 5), Hex(0xA8B0BA));
  // The glass is partly transparent, less so near the light, so whatever the picture is placed on
  // shows through it.
  c.Fill(Circle(40, 40, 21), Radial(34, 32, 30, Hex(0xE0F4FF, 0.8), Hex(0x80C0F0, 0.5)));
  Shine(c, 32, 30, 5, 9, 0.6);
}
void Rocket(Canvas& c) {
  auto t = [](Shape s) { return Turned(std::move(s), 50, 50, 0.6); };
  // The blurred flame and the fins come before the hull, which covers their inner ends. All parts
  // share the turn in t.
  c.Fill(t(Ellipse(50, 88, 7, 12)), Hex(0xF8A020), 0.9, 3);
  Shaded(c, t(Poly({{42, 56}, {28, 80}, {44, 74}}) | Poly({{58, 56}, {72, 80}, {56, 74}})), Hex(0xE04040));
  Shaded(c, t(Ellipse(50, 44, 14, 36)), Hex(0xE8ECF0), 42, 30);
  c.Fill(t(Circle(50, 38, 6)), Hex(0x3A80E0));
  c.Fill(t(Outline(Circle(50, 38, 6), 1)), Hex(0x8A9AB0));
}
void Butterfly(Canvas& c, Col col) {
  Shaded(c, Turned(Ellipse(30, 36, 22, 16), 50, 50, -0.3) | Turned(Ellipse(70, 36, 22, 16), 50, 50, 0.3), col, 30, 24);
  // Drawn after the upper wings, so the lower pair lies over them and shades them a little; the
  // body then covers the middle.
  Shaded(c, Turned(Ellipse(34, 68, 14, 12), 50, 50, 0.3) | Turned(Ellipse(66, 68, 14, 12), 50, 50, -0.3),
         Lighter(col, 0.2));
  for (double x : {28.0, 72.0}) c.Fill(Circle(x, 36, 5), Hex(0xFFFFFF), 0.6);
  Shaded(c, Ellipse(50, 52, 3.5, 26), Hex(0x3A2A24));
  c.Fill(Line(50, 28, 42, 12, 0.6) | Line(50, 28, 58, 12, 0.6), Hex(0x3A2A24));
}
void Leaf(Canvas& c, Col col) {
  // Two circles of radius 34 whose centres are 28 apart meet in a pointed lens, x 30 to 70 and
  // about y 19 to 81, which is then leaned to the right.
  Shape leaf = Turned(Meet(Circle(36, 50, 34), Circle(64, 50, 34)), 50, 50, 0.7);
  Shaded(c, leaf, col, 40, 36);
  c.Fill(Line(24, 76, 74, 26, 0.9), Darker(col, 0.3));
  for (int i = 0; i < 4; ++i) {
    const double u = 34 + i * 10;
    c.Fill(Line(u, 100 - u - 10 + 2, u - 8, 100 - u - 24 + 2, 0.5) |
               Line(u, 100 - u - 10 + 2, u + 14, 100 - u - 4 + 2, 0.5),
           Darker(col, 0.3), 0.8);
  }
}
void Snowman(Canvas& c) {
  Shaded(c, Circle(50, 70, 24) | Circle(50, 34, 16), Hex(0xF4F8FC), 40, 30);
  Shaded(c, Rect(50, 17, 12, 9, 1) | Rect(50, 25, 18, 2), Hex(0x26262E));
  c.Fill(Circle(44, 32, 1.8) | Circle(56, 32, 1.8), Hex(0x26262E));
  c.Fill(Poly({{50, 36}, {64, 39}, {50, 40}}), Hex(0xF08020));
  c.Fill(Rect(50, 50, 16, 3, 1.5), Hex(0xD03A3A));
  for (double y : {62.0, 72.0, 82.0}) c.Fill(Circle(50, y, 2), Hex(0x26262E));
}

// One row of the table. group becomes a folder below clipart and name the file name without its
// ending, so a name may repeat between groups ("Red Balloon" does) but not within one.
struct Entry {
  const char* group;
  const char* name;
  std::function<void(Canvas&)> draw;
};

// Builds the whole table in the order the pictures are listed. A function that needs nothing but
// the canvas is named directly; the others are wrapped in a lambda that supplies colours and
// options.
std::vector<Entry> Entries() {
  // The lambdas capture these colours by value, and they must: the drawings run after this
  // function has returned and its locals are gone.
  const Col red = Hex(0xE03A4A), blue = Hex(0x3A70E0), green = Hex(0x30A060), gold = Hex(0xF0C040),
            pink = Hex(0xF070A0), purple = Hex(0x8A50D0), silver = Hex(0xC0C8D4), orange = Hex(0xF08A30);
  std::vector<Entry> e = {
      // Media symbols.
      {"media", "Compact Disc", [](Canvas& c) { DiscArt(c, Hex(0xD8E0EC), 7); }},
      {"media", "Gold Disc", [](Canvas& c) { DiscArt(c, Hex(0xE8C870), 7); }},
      {"media", "Blank Disc", [](Canvas& c) { DiscArt(c, Hex(0x8A6AC0), 7); }},
      {"media", "Disc Spindle", Spindle},
      {"media", "Jewel Case", JewelCase},
      {"media", "Vinyl Record", Vinyl},
      {"media", "Cassette", Cassette},
      {"media", "Film Reel", FilmReel},
      {"media", "Film Strip", FilmStrip},
      {"media", "Clapperboard", Clapper},
      {"media", "Camera", [](Canvas& c) { Camera(c, Hex(0x30343C)); }},
      {"media", "Red Camera", [](Canvas& c) { Camera(c, Hex(0xC83A3A)); }},
      {"media", "Video Camera", VideoCamera},
      {"media", "Headphones", Headphones},
      {"media", "Microphone", Microphone},
      {"media", "Speaker", Speaker},
      {"media", "Volume", Volume},
      {"media", "Play", [](Canvas& c) { Transport(c, Hex(0x30A060), Triangle(53, 50, 40)); }},
      {"media", "Pause",
       [](Canvas& c) { Transport(c, Hex(0x3A70E0), Rect(40, 50, 5, 18, 1) | Rect(60, 50, 5, 18, 1)); }},
      {"media", "Stop", [](Canvas& c) { Transport(c, Hex(0x505A6A), Rect(50, 50, 17, 17, 2)); }},
      {"media", "Record", [](Canvas& c) { Transport(c, Hex(0x30343C), Circle(50, 50, 18)); }},
      {"media", "Next",
       [](Canvas& c) {
         Transport(c, Hex(0x3A70E0), Triangle(40, 50, 26) | Triangle(58, 50, 26) | Rect(69, 50, 3, 15));
       }},
      {"media", "Previous",
       [](Canvas& c) {
         // The mirror image of Next about x 50: the triangles at 40 and 58 move to 60 and 42, the
         // bar at 69 to 31, and kPi turns the points to the left.
         Transport(c, Hex(0x3A70E0), Triangle(60, 50, 26, kPi) | Triangle(42, 50, 26, kPi) | Rect(31, 50, 3, 15));
       }},
      {"media", "Eject",
       [](Canvas& c) { Transport(c, Hex(0x505A6A), Triangle(50, 44, 30, -kPi / 2) | Rect(50, 66, 17, 3)); }},
      {"media", "Notes", Notes},
      {"media", "Equalizer", Equalizer},
      {"media", "Memory Card", MemoryCard},
      {"media", "USB Stick", UsbStick},
      {"media", "Diskette", Diskette},
      {"media", "Folder", Folder},
      {"media", "Monitor", Monitor},
      {"media", "Television", Television},
      {"media", "Radio", Radio},
      {"media", "Picture", Picture},
      {"media", "Guitar", Guitar},
      {"media", "Drum", Drum},
      {"media", "Keyboard", Keys},
      {"media", "Ticket", Ticket},
      {"media", "Popcorn", Popcorn},
      {"media", "Playlist", Playlist},
      // Classic clip art.
      {"classic", "Red Star", [red](Canvas& c) { Flat(c, Star(50, 53, 46, 19, 5), red); }},
      {"classic", "Blue Star", [blue](Canvas& c) { Flat(c, Star(50, 53, 46, 19, 5), blue); }},
      {"classic", "Six Point Star", [gold](Canvas& c) { Flat(c, Star(50, 50, 46, 24, 6), gold); }},
      {"classic", "Starburst", [orange](Canvas& c) { Flat(c, Star(50, 50, 47, 34, 16), orange); }},
      {"classic", "Shooting Star",
       [gold](Canvas& c) {
         for (int i = 0; i < 3; ++i)
           c.Fill(Line(8, 86 - i * 8, 48, 60 - i * 6, 2.4 - i * 0.5), Hex(i == 1 ? 0xF08A30 : 0xF0C040));
         // Drawn after the three trails so that it covers their ends; the trails get thinner from
         // the first, 2.4, to the last, 1.4.
         Flat(c, Star(62, 40, 32, 13, 5, 0.3), gold);
       }},
      {"classic", "Red Heart", [red](Canvas& c) { Flat(c, Heart(50, 46, 40), red); }},
      {"classic", "Pink Heart", [pink](Canvas& c) { Flat(c, Heart(50, 46, 40), pink); }},
      {"classic", "Two Hearts",
       [red, pink](Canvas& c) {
         Flat(c, Heart(36, 44, 26, -0.3), pink);
         Flat(c, Heart(64, 56, 26, 0.3), red);
       }},
      {"classic", "Heart Outline", [red](Canvas& c) { Flat(c, Minus(Heart(50, 46, 40), Heart(50, 46, 28)), red); }},
      {"classic", "Red Balloon", [red](Canvas& c) { FlatBalloon(c, red); }},
      {"classic", "Blue Balloon", [blue](Canvas& c) { FlatBalloon(c, blue); }},
      {"classic", "Green Balloon", [green](Canvas& c) { FlatBalloon(c, green); }},
      {"classic", "Yellow Balloon", [gold](Canvas& c) { FlatBalloon(c, gold); }},
      {"classic", "Balloons", BalloonBunch},
      {"classic", "Birthday Cake", [](Canvas& c) { Cake(c, 3, Hex(0xF8C8D8)); }},
      {"classic", "First Birthday", [](Canvas& c) { Cake(c, 1, Hex(0xC8E4F8)); }},
      {"classic", "Cupcake", Cupcake},
      {"classic", "Red Gift", [](Canvas& c) { Gift(c, Hex(0xD83A3A), Hex(0xF0C040)); }},
      {"classic", "Green Gift", [](Canvas& c) { Gift(c, Hex(0x30A060), Hex(0xE03A4A)); }},
      {"classic", "Blue Gift", [](Canvas& c) { Gift(c, Hex(0x3A70E0), Hex(0xF8F0F0)); }},
      {"classic", "Party Hat", PartyHat},
      {"classic", "Ring", [](Canvas& c) { RingArt(c, true, false); }},
      {"classic", "Wedding Rings", [](Canvas& c) { RingArt(c, false, true); }},
      {"classic", "Bell", [](Canvas& c) { Bell(c, 50, 50, 52, 0); }},
      {"classic", "Wedding Bells",
       [](Canvas& c) {
         // The opposite angles lean the tops of the two bells towards each other, where the cords
         // and the bow join them.
         Bell(c, 28, 60, 30, 0.25);
         Bell(c, 72, 60, 30, -0.25);
         c.Fill(Line(33, 38, 50, 22, 0.8) | Line(67, 38, 50, 22, 0.8), kInk);
         Flat(c, Turned(Ellipse(41, 18, 9, 5), 50, 20, 0.4) | Turned(Ellipse(59, 18, 9, 5), 50, 20, -0.4),
              Hex(0xF4F4F8), 1);
         // The knot comes last, over the loops of the bow and the ends of both cords at (50, 22).
         Flat(c, Circle(50, 20, 3.5), Hex(0xF4F4F8), 1);
       }},
      {"classic", "Daisy", [](Canvas& c) { Flower(c, Hex(0xFFFFFF), Hex(0xF8C020), 10); }},
      {"classic", "Pink Flower", [pink](Canvas& c) { Flower(c, pink, Hex(0xF8E060), 6); }},
      {"classic", "Tulip", Tulip},
      {"classic", "Snowflake", [](Canvas& c) { ClassicSnowflake(c, 1, Hex(0xA8D8F8)); }},
      {"classic", "Frost Flake", [](Canvas& c) { ClassicSnowflake(c, 2, Hex(0xE0F0FF)); }},
      {"classic", "Ice Crystal", [](Canvas& c) { ClassicSnowflake(c, 3, Hex(0x70B0F0)); }},
      {"classic", "Fir Tree", [](Canvas& c) { ChristmasTree(c, false); }},
      {"classic", "Christmas Tree", [](Canvas& c) { ChristmasTree(c, true); }},
      {"classic", "Oak Tree", Oak},
      {"classic", "Sun", [](Canvas& c) { Sun(c, false); }},
      {"classic", "Bright Sun", [](Canvas& c) { Sun(c, true); }},
      {"classic", "Moon", Moon},
      {"classic", "Cloud", Cloud},
      {"classic", "Rainbow", Rainbow},
      {"classic", "Umbrella", Umbrella},
      {"classic", "Arrow Right", [blue](Canvas& c) { Flat(c, ArrowShape(0), blue); }},
      {"classic", "Arrow Left", [green](Canvas& c) { Flat(c, ArrowShape(1), green); }},
      {"classic", "Arrow Up", [orange](Canvas& c) { Flat(c, ArrowShape(2), orange); }},
      {"classic", "Arrow Both Ways", [purple](Canvas& c) { Flat(c, ArrowShape(3), purple); }},
      {"classic", "Arrow Curved", [red](Canvas& c) { Flat(c, ArrowShape(4), red); }},
      {"classic", "Chevrons", [gold](Canvas& c) { Flat(c, ArrowShape(5), gold); }},
      {"classic", "Rounded Frame", [gold](Canvas& c) { Frame(c, 0, gold); }},
      {"classic", "Scalloped Frame", [pink](Canvas& c) { Frame(c, 1, pink); }},
      {"classic", "Double Frame", [silver](Canvas& c) { Frame(c, 2, silver); }},
      {"classic", "Corner Frame", [green](Canvas& c) { Frame(c, 3, green); }},
      {"classic", "Round Frame", [blue](Canvas& c) { Frame(c, 4, blue); }},
      {"classic", "Red Banner", [red](Canvas& c) { Banner(c, red); }},
      {"classic", "Blue Banner", [blue](Canvas& c) { Banner(c, blue); }},
      {"classic", "Rosette", [blue](Canvas& c) { Rosette(c, blue); }},
      {"classic", "Red Bow", [red](Canvas& c) { Bow(c, red); }},
      {"classic", "Graduation Cap", GradCap},
      {"classic", "Pencil", Pencil},
      {"classic", "Book", Book},
      {"classic", "Apple", Apple},
      {"classic", "Briefcase", Briefcase},
      {"classic", "Bar Chart", BarChart},
      {"classic", "Light Bulb", Bulb},
      // Enhanced clip art.
      {"svg", "Glossy Heart", [red](Canvas& c) { GlossyHeart(c, red); }},
      {"svg", "Rose Heart", [pink](Canvas& c) { GlossyHeart(c, pink); }},
      {"svg", "Gold Star", [gold](Canvas& c) { GlossyStar(c, gold, 5); }},
      {"svg", "Silver Star", [silver](Canvas& c) { GlossyStar(c, silver, 5); }},
      {"svg", "Compass Star", [blue](Canvas& c) { GlossyStar(c, blue, 4); }},
      {"svg", "Red Balloon", [red](Canvas& c) { GlossyBalloon(c, red); }},
      {"svg", "Purple Balloon", [purple](Canvas& c) { GlossyBalloon(c, purple); }},
      {"svg", "Orange Balloon", [orange](Canvas& c) { GlossyBalloon(c, orange); }},
      {"svg", "Red Bauble", [red](Canvas& c) { Bauble(c, red); }},
      {"svg", "Gold Bauble", [gold](Canvas& c) { Bauble(c, gold); }},
      {"svg", "Blue Bauble", [blue](Canvas& c) { Bauble(c, blue); }},
      {"svg", "Diamond", [](Canvas& c) { Gem(c, Hex(0x80D0F8)); }},
      {"svg", "Ruby", [](Canvas& c) { Gem(c, Hex(0xD8283A)); }},
      {"svg", "Emerald", [](Canvas& c) { Gem(c, Hex(0x20A060)); }},
      {"svg", "Trophy", Trophy},
      {"svg", "Gold Medal", [gold](Canvas& c) { Medal(c, gold); }},
      {"svg", "Silver Medal", [silver](Canvas& c) { Medal(c, silver); }},
      {"svg", "Crown", Crown},
      {"svg", "Globe", Globe},
      {"svg", "Candle", Candle},
      {"svg", "Champagne", Champagne},
      {"svg", "Love Letter", Envelope},
      {"svg", "Map Pin", Pin},
      {"svg", "Speech Bubble", [blue](Canvas& c) { Bubble(c, blue); }},
      {"svg", "Chat Bubble", [green](Canvas& c) { Bubble(c, green); }},
      {"svg", "Shield", Shield},
      {"svg", "Clock", Clock},
      {"svg", "Calendar", Calendar},
      {"svg", "Magnifier", Magnifier},
      {"svg", "Rocket", Rocket},
      {"svg", "Blue Butterfly", [blue](Canvas& c) { Butterfly(c, blue); }},
      {"svg", "Orange Butterfly", [orange](Canvas& c) { Butterfly(c, orange); }},
      {"svg", "Green Leaf", [green](Canvas& c) { Leaf(c, green); }},
      {"svg", "Autumn Leaf", [orange](Canvas& c) { Leaf(c, orange); }},
      {"svg", "Snowman", Snowman},
  };
  return e;
}

}  // namespace

std::vector<Art> ClipArt() {
  std::vector<Art> out;
  // The temporary table lives until the loop ends, so each draw function can be moved out of it
  // instead of copied. The resolution is left at Art's default of 96.
  for (Entry& e : Entries())
    out.push_back({std::string("clipart/") + e.group, std::string(e.name) + ".png", kSize, kSize, std::move(e.draw)});
  return out;
}

}  // namespace art
