// The tables of the shipped adaptive designs (designs.h).
#include "designs.h"

namespace designbuild {

namespace {

// Shorthands for the parts of the layouts below.
Part Front(Field f, double x0, double y0, double x1, double y1, double points, bool bold = false,
           bool centred = true) {
  // The braces fill Part by position, so the order must stay that of its declaration: field, side,
  // box, points, then the two flags. Swapping bold and centred would still compile. x1 and y1 are
  // the far corner, not a size; the writer subtracts, so a title from (16, 11) to (101, 25) gets a
  // frame of 85 by 14 mm.
  return Part{f, 0, x0, y0, x1, y1, points, bold, centred};
}
// Only a label type with sides set to 2 can show such a part: WriteLayout skips the frame of a
// part whose side is not below type.sides, without any error.
Part Back(Field f, double x0, double y0, double x1, double y1, double points, bool bold = false,
          bool centred = true) {
  // Side 1 gives the field a format slot of its own, so one layout may hold the title on both
  // sides in different sizes. Within one side a field should appear once, as the writer keeps one
  // slot per side and field and the later part's size and flags would serve both.
  return Part{f, 1, x0, y0, x1, y1, points, bold, centred};
}
// The picture's box on the front: a square `size` across from its top-left
// corner, which the square clip art fills and which stays square on a
// label turned on its sheet.
Part Picture(double x0, double y0, double size) {
  // The points and the two flags are fillers: the writer gives a picture format 0 and reads only
  // its box. Picture(8, 46, 26) spans 8 to 34 mm across and 46 to 72 mm down.
  return Part{kPicture, 0, x0, y0, x0 + size, y0 + size, 0, false, true};
}

// Disc labels keep every part clear of the centre hole (41 mm across, the
// larger of the shipped holes) and inside the rim, less the margin the
// text keeps from both: the picture beside the hole. A title of about 25
// characters takes two lines, and twelve tracks with their times fit
// above or below the hole, each on one line.
LabelType Disc() {
  return {"disc",
          u"DiscLabel",
          u"Disc",
          117,
          117,
          1,
          {{u"Classic",
            {Front(kTitle, 16, 11, 101, 25, 15, true), Front(kArtist, 20, 26, 97, 33, 11),
             Front(kContents, 10, 82, 107, 110, 5), Picture(8, 46, 26)}},
           {u"Title below",
            {Front(kContents, 12, 8, 105, 35, 5), Front(kTitle, 16, 82, 101, 96, 15, true),
             Front(kArtist, 22, 97, 95, 104, 11), Picture(83, 45, 26)}},
           {u"Headline",
            {Front(kTitle, 12, 12, 105, 29, 18, true), Front(kArtist, 18, 29, 99, 35, 10, true),
             Front(kContents, 10, 82, 107, 110, 5), Picture(9, 42, 26)}}}};
}

// The jewel case's front insert: its front and its inside (the back).
LabelType Insert() {
  // This is the one type with two sides, so only its layouts use Back. The pictures are centred on
  // the 120 mm width, which ties x0 to the size: x0 = (120 - size) / 2, as in 32 for 56, 30 for 60
  // and 42 for 36. Change both together.
  return {"insert",
          u"JewelInsert",
          u"Jewel case",
          120,
          120,
          2,
          {{u"Classic",
            {Front(kTitle, 8, 65, 112, 87, 24, true), Front(kArtist, 8, 88, 112, 98, 14), Back(kTitle, 8, 8, 112, 17, 14, true),
             Back(kContents, 12, 20, 108, 112, 10, false, false), Picture(32, 8, 56)}},
           {u"Title above",
            {Front(kTitle, 8, 7, 112, 29, 24, true), Front(kArtist, 8, 30, 112, 39, 14),
             Back(kContents, 12, 10, 108, 100, 10, false, false), Back(kArtist, 8, 103, 112, 112, 11),
             Picture(30, 42, 60)}},
           {u"Centred",
            {Front(kTitle, 6, 44, 114, 67, 26, true), Front(kArtist, 8, 68, 112, 77, 12),
             Back(kTitle, 8, 8, 112, 17, 14, true), Back(kContents, 10, 20, 110, 112, 10), Picture(42, 6, 36)}}}};
}

// The tray card: the spines (6.5 mm at either end) stay free.
LabelType Tray() {
  // Between the spines, x may run from 6.5 to 144.5 mm; the boxes here stay within 9 to 143. The
  // group is the same as the insert's, so the type name is what keeps the two catalogue entries of
  // a design apart.
  return {"tray",
          u"TrayCard",
          u"Jewel case",
          151,
          118,
          1,
          {{u"Classic",
            {Front(kTitle, 12, 8, 139, 19, 18, true), Front(kArtist, 12, 20, 139, 27, 11),
             Front(kContents, 14, 31, 102, 110, 9, false, false), Picture(104, 38, 35)}},
           {u"List first",
            {Front(kContents, 14, 8, 102, 88, 9, false, false), Front(kTitle, 12, 91, 139, 102, 18, true),
             Front(kArtist, 12, 103, 139, 110, 11), Picture(105, 14, 33)}},
           {u"Two columns",
            {Front(kTitle, 9, 10, 71, 40, 14, true), Front(kArtist, 9, 42, 71, 51, 11),
             Front(kContents, 73, 10, 143, 110, 7.5, false, false), Picture(16, 56, 50)}}}};
}

// The DVD case's cover: its back (left), the spine and its front (right).
LabelType Dvd() {
  // The cover is one printed side, so its back panel is also laid out with Front, and x alone
  // chooses the panel: 12 to 122 mm for the back, 150 to 266 for the front, with the spine in the
  // gap. The pictures are centred at x = 208, the middle of the front's text boxes. The width
  // becomes 12898 template units; the writer's 16-bit units would hold about 693 mm.
  return {"dvd",
          u"DVDCover",
          u"DVD case",
          273,
          183,
          1,
          {{u"Classic",
            {Front(kTitle, 150, 16, 266, 43, 28, true), Front(kArtist, 150, 44, 266, 56, 16),
             Front(kContents, 12, 20, 122, 170, 11, false, false), Picture(163, 64, 90)}},
           {u"Title below",
            {Front(kTitle, 150, 124, 266, 151, 28, true), Front(kArtist, 150, 152, 266, 164, 16),
             Front(kContents, 12, 14, 122, 170, 11, false, false), Picture(168, 22, 80)}},
           {u"Poster",
            {Front(kTitle, 150, 68, 266, 99, 28, true), Front(kArtist, 12, 12, 122, 24, 14, true),
             Front(kContents, 12, 28, 122, 174, 11), Picture(176, 104, 64)}}}};
}

// The track numbers are part of the text itself. Designs() copies this string when it is first
// called, so that call must not come from a static initialiser of another source file, which could
// run before the string exists.
const std::u16string kTracks =
    u"1  Opening\n2  Second Light\n3  Long Road Home\n4  Paper Boats\n5  Night Train\n6  Last Song";

}  // namespace

// The list is built on the first call and then shared, so references to its entries stay good
// while the program runs. Its order is the order in which each design's files are written. A new
// type needs an entry here and a file suffix of its own, or its files would replace another
// type's.
const std::vector<LabelType>& LabelTypes() {
  static const std::vector<LabelType> types = {Disc(), Insert(), Tray(), Dvd()};
  return types;
}

// The music design is the preferred one: the design a block of a new
// project takes on every label type when its user has chosen none.
const std::vector<Design>& Designs() {
  // Entries are filled by position in the order of Design. Each needs its own file stem and kind,
  // and at least one scheme, because the writer takes the first scheme's colours for the text
  // formats without checking for an empty list. The number after the kind selects the playlist
  // record: 2 audio, 1 data, 0 none. Only the first entry gives a preference, 100; the others keep
  // the default of 0. A picture that cannot be read from the clip-art folder ends the whole run.
  static const std::vector<Design> designs = {
      {"music", u"Music", 20, 2, u"Summer Songs", u"The Harbour Band", kTracks,
       u"DejaVu Serif", u"DejaVu Sans", u"Liberation Sans",
       {{u"Midnight", 0x1B2A6B, 0x3A4A9A, 0x202020},
        {u"Sunset", 0xC2410C, 0xB45309, 0x4A2511},
        {u"Forest", 0x1F6B3A, 0x3F7F4F, 0x1E3B2A},
        {u"Berry", 0x8E1E5C, 0xA8467A, 0x3B1028}},
       "media/Notes.png", 100},
      {"photo", u"Photo album", 21, 0, u"Our Photos 2026", u"Spring to autumn",
       u"Spring in the park\nThe lake in June\nGrandparents' garden\nAutumn walk", u"Liberation Serif",
       u"DejaVu Sans", u"DejaVu Serif",
       {{u"Film", 0x222222, 0x555555, 0x333333},
        {u"Sepia", 0x704214, 0x8B5A2B, 0x5A3A1A},
        {u"Sky", 0x1E5A96, 0x4A7FB5, 0x23405E},
        {u"Meadow", 0x3D7A1F, 0x5E8F3A, 0x2C4A1A}},
       "media/Camera.png"},
      {"data", u"Data disc", 22, 1, u"Backup", u"Documents and projects",
       u"Documents\nProjects\nPictures\nSettings", u"DejaVu Sans", u"DejaVu Sans", u"Liberation Mono",
       {{u"Steel", 0x2F3E4E, 0x51606F, 0x222B35},
        {u"Circuit", 0x0B6E4F, 0x2E8B6B, 0x0A3D2C},
        {u"Amber", 0xB45F06, 0xC77C2E, 0x4D2A03},
        {u"Signal", 0xB91C1C, 0x6B7280, 0x1F2937}},
       "media/Folder.png"},
      {"video", u"Video", 23, 0, u"Home Movies", u"Summer holiday 2026",
       u"Arrival\nThe beach\nBoat trip\nFarewell dinner", u"Liberation Sans", u"DejaVu Sans",
       u"DejaVu Serif",
       {{u"Cinema", 0x7F1D1D, 0x991B1B, 0x27272A},
        {u"Night", 0x1E1B4B, 0x3730A3, 0x1F2937},
        {u"Gold", 0x92660A, 0xA67C1B, 0x3F2E06},
        {u"Teal", 0x0F5E63, 0x2A7E84, 0x12373A}},
       "media/Film Reel.png"},
      {"birthday", u"Birthday", 24, 0, u"Happy Birthday!", u"Emma turns ten",
       u"Balloons\nCake and candles\nParty games\nPresents", u"DejaVu Serif", u"DejaVu Sans",
       u"Liberation Serif",
       {{u"Confetti", 0xC2185B, 0x7B1FA2, 0x311B92},
        {u"Sunny", 0xE65100, 0xF57C00, 0x5D4037},
        {u"Ocean", 0x0277BD, 0x00838F, 0x01579B},
        {u"Mint", 0x2E7D32, 0x00897B, 0x1B5E20}},
       "classic/Balloons.png"},
      {"wedding", u"Wedding", 25, 0, u"Anna & James", u"12 June 2026",
       u"The ceremony\nFirst dance\nSpeeches\nThe evening", u"Liberation Serif", u"DejaVu Serif",
       u"DejaVu Sans",
       {{u"Ivory", 0x8A6D3B, 0xA08050, 0x4A3B22},
        {u"Rose", 0xA8325E, 0xC0587F, 0x4F1A30},
        {u"Sage", 0x4E6E58, 0x6F8F78, 0x2F4436},
        {u"Navy", 0x1F2F5A, 0x3A4D80, 0x1A2238}},
       "classic/Wedding Rings.png"},
      {"holiday", u"Holiday", 26, 0, u"Winter Holidays", u"With love from all of us",
       u"Carols\nThe tree\nSnow day\nNew Year's Eve", u"DejaVu Serif", u"DejaVu Sans",
       u"Liberation Sans",
       {{u"Holly", 0xB71C1C, 0x1B5E20, 0x3E2723},
        {u"Frost", 0x1565C0, 0x42A5F5, 0x0D47A1},
        {u"Candle", 0xBF6A02, 0xD4A017, 0x4E342E},
        {u"Pine", 0x1B5E20, 0x33691E, 0x263238}},
       "classic/Christmas Tree.png"},
      {"business", u"Business", 27, 1, u"Annual Report", u"Northwind Trading",
       u"Report 2026\nFigures\nPresentation\nContacts", u"Liberation Sans", u"Liberation Sans",
       u"DejaVu Serif",
       {{u"Corporate", 0x0B3D91, 0x4A6FA5, 0x1F2937},
        {u"Graphite", 0x2D2D2D, 0x5A5A5A, 0x1A1A1A},
        {u"Emerald", 0x046C4E, 0x2F8F6F, 0x0B2F24},
        {u"Crimson", 0x8B1A1A, 0x5A5A5A, 0x2A0E0E}},
       "classic/Bar Chart.png"},
      {"school", u"School", 28, 0, u"Class of 2026", u"Hillside School",
       u"First day\nSports day\nSchool play\nGraduation", u"DejaVu Sans", u"DejaVu Sans",
       u"Liberation Serif",
       {{u"Chalkboard", 0x1E4D2B, 0x3C6E47, 0x17301E},
        {u"Crayon", 0xD32F2F, 0x1976D2, 0x212121},
        {u"Pencil", 0xB26A00, 0x5D4037, 0x3E2723},
        {u"Ink", 0x1A237E, 0x283593, 0x0D1240}},
       "classic/Graduation Cap.png"},
      {"travel", u"Travel", 29, 0, u"Our Journey", u"Lisbon to Porto",
       u"Lisbon\nSintra\nCoimbra\nPorto", u"Liberation Serif", u"DejaVu Sans", u"DejaVu Serif",
       {{u"Passport", 0x1B3A6B, 0x8B1E1E, 0x202020},
        {u"Terracotta", 0xA0441F, 0xB86A3C, 0x4A2210},
        {u"Atlantic", 0x005F73, 0x0A9396, 0x002B33},
        {u"Olive", 0x556B2F, 0x6B8E23, 0x2F3B1A}},
       "svg/Globe.png"},
      {"sport", u"Sport", 30, 0, u"Season Highlights", u"Riverside Rovers",
       u"Opening match\nDerby day\nCup final\nAwards night", u"DejaVu Sans", u"Liberation Sans",
       u"DejaVu Serif",
       {{u"Home", 0x0D47A1, 0xC62828, 0x1A1A1A},
        {u"Away", 0xE65100, 0x263238, 0x212121},
        {u"Pitch", 0x1B5E20, 0x2E7D32, 0x102E12},
        {u"Trophy", 0x9A7D0A, 0xB7950B, 0x3D3204}},
       "svg/Trophy.png"},
      {"baby", u"Baby", 31, 0, u"Welcome, Little One", u"Born 3 March 2026",
       u"First day home\nFirst smile\nBath time\nFirst steps", u"DejaVu Serif", u"DejaVu Sans",
       u"Liberation Serif",
       {{u"Blush", 0xC2587F, 0xD98BA8, 0x5A2A3C},
        {u"Powder", 0x3C78B4, 0x6FA0D0, 0x1E3C5A},
        {u"Lemon", 0xB08A00, 0xC9A227, 0x4A3A00},
        {u"Lilac", 0x7B4FA0, 0x9B77BD, 0x3A2450}},
       "classic/Moon.png"},
  };
  // main walks this list outside and LabelTypes() inside, so twelve designs and four label types
  // make 48 files.
  return designs;
}

}  // namespace designbuild
