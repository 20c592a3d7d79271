// Records and services shared by the files of the drawing layer.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "gxwin/gdi.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

// A decoded picture (gxDecodeImage): an image surface of premultiplied
// ARGB pixels.
struct GXIMAGE {
  cairo_surface_t* surface;
};
typedef struct _cairo_pattern cairo_pattern_t;
typedef struct FT_FaceRec_* FT_Face;

namespace kvgdi {

// One lock guards the catalogue, the FreeType faces, the font and context
// registries and the advance caches. Measuring takes it once per call.
std::mutex& Lock();

// Rounded a * b / c, half away from zero (c > 0).
int64_t MulDivRound(int64_t a, int64_t b, int64_t c);

// ---------------------------------------------------------------------------
// Installed faces (fontcat.cpp)

struct FaceFile {
  std::string path;
  int index = 0;
  int weight = 400;    // OpenType weight class, 100-900
  bool italic = false;
  int width = 100;     // fontconfig width, 100 normal
  // Loaded on first use.
  FT_Face face = nullptr;
  bool loadFailed = false;
  bool symbol = false;   // measured through its symbol cmap
  // Filled when the face is loaded.
  int32_t em = 0;
  int32_t ascent = 0, descent = 0, leading = 0;  // font units
  int32_t aveWidth = 0, maxWidth = 0;
  uint16_t firstChar = 0, charCount = 0, defaultChar = 0;
  // The glyphs of codes below 256 as FaceGlyph found them (fontcat.cpp;
  // 0xFFFFFFFF: not looked up yet): a print looks the same letters up for
  // every line of every label.
  mutable std::vector<uint32_t> lowGlyphs;
};

struct Family {
  std::string name;        // UTF-8, as spelled by the face
  std::u16string name16;
  std::u16string folded;   // name16 as FoldName gives it: the catalogue's order
  std::vector<int> files;  // indexes into Catalog::files
  int kind = GX_FK_ANY;
  bool kindKnown = false;
};

struct Catalog {
  std::vector<FaceFile> files;
  std::vector<Family> families;  // sorted by name without regard to case
};

// The installed faces, read from fontconfig on first use. Lock held.
Catalog& Faces();

// Lower-case form of a face name for comparisons without regard to case.
std::u16string FoldName(std::u16string_view s);

// Family of a face name: the installed family of that name, else the face
// our table or fontconfig's rules put in its place, else the standard face
// of the kind, else any installed face. -1 only when nothing is installed.
// Lock held.
int ResolveFamily(std::u16string_view face, int kind);

// The family's face closest to the weight (100-900) and slant. Lock held.
int PickFace(const Family& family, int weight, bool italic);

// Loads the FreeType face of a file and its metrics; false when it cannot
// be read. Lock held.
bool LoadFace(FaceFile& file);

// Advance of a code in font units (glyph 0's when the face lacks it).
// Lock held, face loaded.
int32_t FaceAdvance(FaceFile& file, uint32_t code);

// Glyph of a code in a loaded face (0 when the face lacks it). Lock held.
uint32_t FaceGlyph(const FaceFile& file, uint32_t code);

// The file that draws a code the face of `file` lacks: fontconfig's
// choice for the face among the installed faces that hold the code, kept
// per face and block of 256 codes (a code the block's face lacks is looked
// up on its own). `file` itself when it has the glyph, -1 when no
// installed face has it or the face is a symbol face. Lock held.
int FallbackFile(int file, uint32_t code);

// Installed family of exactly this name without regard to case, or -1.
// Lock held.
int FindFamily(std::u16string_view face);

// Kind (GX_FK_*) of a family, read from its regular face's classification
// on first use. Lock held.
int FamilyKind(Family& family);

// Upper-case form of a character (the character itself when it has no
// single upper-case form).
uint32_t UpperCase(uint32_t code);

// The names our table gives a stand-in for, with the family that stands in
// (-1 when none is installed). Lock held.
struct AliasEntry {
  std::u16string name;
  int family;
};
std::vector<AliasEntry> InstalledAliases();

extern uint64_t g_advanceLookups;

// ---------------------------------------------------------------------------
// Fonts and contexts (font.cpp, dc.cpp)

}  // namespace kvgdi

struct GXFONTOBJ {
  GXFONTSPEC spec{};
  bool stock = false;
  bool testFont = false;
  int family = -1;  // Catalog::families index
  int file = -1;    // Catalog::files index
  uint32_t height = 0;
  uint32_t capsHeight = 0;   // height used for small capitals
  int32_t widthPct = 100;
  int32_t spacingExtra = 0;
  GXTEXTMETRIC metric{};
  // Advance cache: pages of 256 codes of the basic plane made on demand,
  // a map for the other planes.
  std::unique_ptr<int32_t[]> pages[256];
  std::unordered_map<uint32_t, int32_t> astral;
};

struct GXPENOBJ {
  int32_t style = 0;
  int32_t width = 0;
  COLORREF colour = 0;
  bool stock = false;
};

struct GXBRUSHOBJ {
  GXLOGBRUSH log{};
  bool stock = false;
  // A pattern brush made from a caller's 8 x 8 picture carries its rows
  // (bit 7 leftmost) instead of naming one of the library's patterns.
  bool ownRows = false;
  uint8_t rows[8] = {};
};

// A text effect as a context keeps it: copies of its brushes and pen.
struct GXTEXTFXSTATE {
  bool on = false;
  uint32_t flags = 0;
  bool hasFill = false, hasShadow = false, hasOutline = false;
  GXBRUSHOBJ fill, shadow;
  GXPENOBJ outline;
  int32_t dx = 0, dy = 0;
  RECT bounds{};  // device pixels
  int32_t opacity = 255;
};

// The part of a context's state that gxSaveDC keeps (the clip is kept by
// cairo's own save).
struct GXDCSTATE {
  int32_t mapMode;
  int32_t windowOrgX, windowOrgY, windowExtX, windowExtY;
  int32_t viewportOrgX, viewportOrgY, viewportExtX, viewportExtY;
  HFONT font;
  HPEN pen;
  HBRUSH brush;
  COLORREF textColour;
  int32_t textAlign;
  int32_t writeMode;
  GXROTATEPARAMS rotation;
  POINT current;
  GXTEXTFXSTATE textFx;
  int32_t brushAngle;
  bool clipPath = false;  // pushed by gxClipPathDefine, not by gxSaveDC
  // The level holds curved clips a PDF context keeps aside (clip.cpp).
  bool clipGroup = false;
  double innerClip[4] = {0, 0, 0, 0};  // the context's at the save
};

// One element of a copied cairo path (the layout of cairo_path_data_t).
union GXPATHDATA {
  struct {
    int type;
    int length;
  } header;
  struct {
    double x, y;
  } point;
};

struct GXDC {
  int kind = 0;             // 1 information context, 2 window context, 3 image, 4 PDF
  uint32_t window = 0;      // window contexts: the window's handle value
  int32_t logPixelsX = 0, logPixelsY = 0;
  int32_t horzRes = 0, vertRes = 0;
  HFONT font = nullptr;     // null: the stock font 32
  cairo_t* cr = nullptr;    // drawing target; none for information contexts
  // Mapping of logical to device units (mapping.cpp). A new context maps
  // design units (1/1200 inch) onto its pixels.
  int32_t mapMode = GX_MM_ANISOTROPIC;
  int32_t windowOrgX = 0, windowOrgY = 0;
  int32_t windowExtX = 1200, windowExtY = 1200;
  int32_t viewportOrgX = 0, viewportOrgY = 0;
  int32_t viewportExtX = 0, viewportExtY = 0;  // set to the pixels per inch
  // Drawing state (draw.cpp).
  cairo_surface_t* surface = nullptr;
  // Something was drawn (a window context shows its window's part anew
  // when it is handed back only then).
  bool drew = false;
  bool pseudoPrint = false;
  HPEN pen = nullptr;       // null: the stock black pen
  HBRUSH brush = nullptr;   // null: hollow
  COLORREF textColour = 0;
  int32_t textAlign = 0;
  int32_t writeMode = 0;
  GXROTATEPARAMS rotation{};
  POINT current{};
  std::vector<GXDCSTATE> saved;
  int32_t layers = 0;       // open transparency layers
  GXTEXTFXSTATE textFx;     // effect of gxExtTextOut (gxSetTextEffect)
  int32_t brushAngle = 0;   // turn of blend brushes, 1/100 degree
  // Printer contexts (printer.cpp): the printer an information context or
  // a job context belongs to, and the job of a job context.
  std::u16string printer;
  struct GXPRINTJOB* job = nullptr;
  // An open clip path (gxClipPathStart): its shapes in surface
  // coordinates, each a copy of cairo's path data.
  bool clipPathOpen = false;
  std::vector<std::vector<GXPATHDATA>> clipShapes;
  // The curved clips a PDF context keeps aside, a set for each saved level
  // that has some, innermost last (clip.cpp): paths in surface coordinates
  // with their fill rules, applied one after the other, each also as the
  // polygons of its flattened outline; and the box that holds them. What
  // is drawn inside them all goes on the page as it is; from the first
  // drawing at the level itself that reaches outside, the rest of the
  // level goes into a group painted through the clips when the level ends
  // (grouped); what reaches outside elsewhere is clipped on its own.
  struct GroupClip {
    std::vector<GXPATHDATA> path;
    bool evenOdd = false;
    std::vector<std::vector<double>> outline;  // x, y, x, y, ... per closed polygon
    bool outlined = false;                     // outline holds the path
    double inner[4] = {0, 0, -1, -1};          // a box inside the outline (left, top, right, bottom), or empty
  };
  struct ClipGroup {
    std::vector<GroupClip> clips;
    double box[4] = {0, 0, 0, 0};  // left, top, right, bottom
    bool grouped = false;
    size_t saved = 0, stamps = 0;  // the saved levels and open stamps at its start
  };
  std::vector<ClipGroup> clipGroups;
  // A box of surface coordinates known to lie inside the clip on the cairo
  // state (left, top, right, bottom; empty when none is known), and the
  // boxes of the levels of open layers (clip.cpp).
  double innerClip[4] = {-1e9, -1e9, 1e9, 1e9};
  std::vector<std::vector<double>> layerInnerClips;
  // The font matrix on the device of the last glyph run drawn in a clip
  // group, and the device point its first glyph stood on (clip.cpp).
  double lastRun[4] = {0, 0, 0, 0};  // xx, yx, xy, yy
  double lastRunOrigin[2] = {0, 0};
  bool lastRunKnown = false;
  // Stamps (stamp.cpp): the drawings kept by key, and for each stamp being
  // drawn the depth of the context's saves, layers and clip groups when it
  // began.
  // A kept stamp holds what was drawn as it showed, clipped by the curved
  // clips kept aside then (their paths and fill rules, outermost first).
  struct KeptStamp {
    cairo_pattern_t* pattern = nullptr;  // null: a stamp of no ink
    std::vector<GroupClip> clips;
  };
  std::unordered_map<std::string, KeptStamp> stamps;
  struct OpenStamp {
    size_t saved, clipGroups;
    int32_t layers;
  };
  std::vector<OpenStamp> openStamps;
};

namespace kvgdi {

// Registries (lock held).
bool IsFont(HFONT font);
bool IsDC(HDC dc);
std::unordered_set<HDC>& Contexts();
// The stock font 32, made on first use (lock held).
HFONT StockFont();

// Advance of a code in a font, cached (lock held, font valid).
int32_t CharWidth(GXFONTOBJ* font, uint32_t code);

// Logical to device and back on one axis (mapping.cpp).
int32_t ToDevice(int32_t l, int32_t wOrg, int32_t wExt, int32_t vOrg, int32_t vExt);
int32_t ToLogical(int32_t d, int32_t wOrg, int32_t wExt, int32_t vOrg, int32_t vExt);

// Releases the drawing target of a context that is being deleted (lock
// held).
void ReleaseDrawing(GXDC* dc);

// The allocator's thresholds for the process's large buffers, set again at
// every call: blocks up to 32 MB (a label's or a page's pixels at 300 dots
// per inch, a page stream's compressor) come from the heap, and freed heap
// up to 64 MB is kept. Left to itself the allocator moves its mapping
// threshold as blocks are freed, and the order of the first frees decides
// whether every label's pixels are mapped afresh and faulted in page by
// page (twice the time of a long image export) or reused; a fixed
// trimming threshold, as the printer jobs once set alone, stops the
// threshold at 128 KB for good.
void HoldLargeBuffersInHeap();
// Lets go of a context's stamps (stamp.cpp; lock held).
void DropStamps(GXDC* dc);

// A new context drawing on a surface (taken over; null when it failed),
// registered; kind 3 image or 4 PDF (lock held).
HDC NewDrawingDC(cairo_surface_t* surface, int kind, int32_t width, int32_t height, int32_t dpi);
// Puts the context's base scale and rotation back on its cairo matrix
// (lock held).
void ResetMatrix(GXDC* dc);
// Abandons the print job of a context that is being deleted: its output
// is removed or cancelled (printer.cpp; lock held).
void DropPrintJob(GXDC* dc);
// The information context of a named printer (printer.cpp; lock not
// held): null when there is no such printer.
HDC NewPrinterIC(std::u16string_view printer);
// Sets the cairo matrix of a context from its base scale and rotation
// (draw.cpp); the base scale alone when bare.
void ApplyContextMatrix(GXDC* dc, bool bare);

// Clips of a PDF context (clip.cpp; lock held). cairo's PDF surface writes
// a clip that is not a set of rectangles out again, whole, with every
// drawing operation beneath it: on a printed label that would be most of
// the page's content. So on a PDF context a clip path of a saved level does
// not go on the cairo state, only its box does: what is drawn inside the
// path needs no clip and goes on the page as it is; from the first drawing
// at the level that reaches outside, the rest of the level goes into a
// group, painted once through the path when the level ends, so the page
// holds the path at most once per label. A drawing that reaches outside
// while a deeper level, a stamp or a layer is open is clipped on its own.
// ClipPath takes the current path (in user space; cleared) as a clip of
// the context: kept aside when the context is a PDF page with a saved
// level and the path is not made of rectangles, else clipped straight
// away. evenOdd is the fill rule.
void ClipPath(GXDC* dc, bool evenOdd);
// Ends the cairo state of a saved level being popped: paints its group
// through its clips first when it has one.
void EndCairoLevel(GXDC* dc, const GXDCSTATE& level);
// Before a drawing whose marks lie in the box (l, t, r, b) of the current
// user space: when the box reaches outside the curved clips of the level
// being drawn at, the rest of the level goes into its group.
void ReachClips(GXDC* dc, double l, double t, double r, double b);
// cairo's drawing operations on a context, each clipped on its own by the
// curved clips kept aside that what it draws reaches outside of: filling
// and stroking the current path (cleared), painting the source (at an
// alpha), showing glyphs.
void FillPath(GXDC* dc);
void StrokePath(GXDC* dc);
void PaintSource(GXDC* dc, double alpha);
void ShowGlyphs(GXDC* dc, const cairo_glyph_t* glyphs, int count);
// The box known to lie inside the clip on the cairo state: narrowed to a
// rectangle of the current user space clipped to (forgotten when the
// context's matrix turns it), forgotten (a clip of another shape), or
// narrowed to what of it lies outside a rectangle taken out of the clip.
void NarrowInnerClip(GXDC* dc, double l, double t, double r, double b);
void ForgetInnerClip(GXDC* dc);
void ExcludeFromInnerClip(GXDC* dc, double l, double t, double r, double b);
// The curved clips kept aside and not grouped, outermost first.
std::vector<GXDC::GroupClip> PendingClips(const GXDC* dc);
// Whether the curved clips kept aside and not grouped are those given.
bool PendingClipsAre(const GXDC* dc, const std::vector<GXDC::GroupClip>& clips);
// Before a run of glyphs on a PDF page under a curved clip kept aside, or
// shown without its clip (unclipped), saves the cairo state and nudges the
// font matrix when the run would share the last run's matrix and line (or
// is a piece cut from a run: `cut`), so that the run starts a text matrix
// of its own (see clip.cpp); true when it did, and the caller restores the
// state after the run. ShowGlyphs calls it.
bool BeginGlyphRun(GXDC* dc, bool unclipped, const cairo_glyph_t& first, bool cut);

}  // namespace kvgdi
