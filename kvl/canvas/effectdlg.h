// The text effect properties dialog (dialog data 2062), its two galleries
// of previews (the effect shapes of the effect files and the appearance
// presets), and the small line dialog (2065, or 2192 with a none choice)
// that the effect, circular-text and text-frame dialogs use for outlines
// and borders. The dialogs are data-driven: their items are filled from
// the object, the window library runs them (headless: from a script), and
// OK writes the items back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "doc/objtypes.h"
#include "gxwin/effects.h"
#include "gxwin/gxwin.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;

enum : uint32_t {
  OBJ_EFFECT_DIALOG = 2062,
  OBJ_LINE_DIALOG = 2065,
  OBJ_LINE_DIALOG_NONE = 2192,
  OBJ_EFFECT_PRESETS = 2000,  // data resource of the appearance presets
  OBJ_EFFECT_MODE_LIST = 2062,
  OBJ_EFFECT_STYLE_NAMES = 2063,
  MSG_EFFECT_OFF_DESIGN = 2598,
  // Tips of the alignment choices and of the five appearance buttons
  // (2584 to 2588, in the order of controls 12 to 16).
  MSG_TIP_LEFT = 2045, MSG_TIP_RIGHT = 2046, MSG_TIP_CENTRE = 2047, MSG_TIP_TEXT_COLOUR = 2584,
};

// Items of the text effect dialog.
enum : int32_t {
  EDI_TEXT = 0, EDI_SIZE = 8, EDI_FACE = 9, EDI_STYLE = 10, EDI_MODE = 11, EDI_ALIGN = 13,
  EDI_X = 14, EDI_Y = 15, EDI_WIDTH = 16, EDI_HEIGHT = 17,
  EDI_INSET_LEFT = 18, EDI_INSET_RIGHT = 19, EDI_INSET_TOP = 20, EDI_INSET_BOTTOM = 21,
  EDI_MARGIN_LEFT = 22, EDI_MARGIN_RIGHT = 23, EDI_MARGIN_TOP = 24, EDI_MARGIN_BOTTOM = 25,
  EDI_ROTATION = 28, EDI_VALUE1 = 29, EDI_VALUE3 = 30, EDI_VALUE2 = 31, EDI_VALUE4 = 32,
  EDI_SHADOW_DX = 33, EDI_SHADOW_DY = 34, EDI_WRAP = 35, EDI_SIZE_COMPANION = 36,
  EDI_APPLY_FILL = 37, EDI_APPLY_OUTLINE = 38, EDI_APPLY_SHADOW = 39, EDI_APPLY_BORDER = 40, EDI_APPLY_SHADE = 41,
  // Owner-drawn: the sample (control 23), the shape gallery (25) and the
  // style gallery (35).
  EDI_SAMPLE = 42, EDI_SHAPES = 43, EDI_STYLES = 44,
  EDI_KEEP_PROPORTIONS = 46, EDI_DOUBLE_MARK = 48,
  EDI_COUNT = 49,
};
// Controls of the text effect dialog that its procedure answers.
enum : int32_t {
  EDC_TEXT_COLOUR = 12, EDC_OUTLINE = 13, EDC_SHADOW_COLOUR = 14, EDC_BACK_SHADE = 15, EDC_BACK_BORDER = 16,
  EDC_SAMPLE = 23, EDC_SHAPES = 25, EDC_PAGE_BACK = 26, EDC_PAGE_FORWARD = 27, EDC_STYLES = 35,
  EDC_SHADOW_LEFT = 44, EDC_SHADOW_UP = 45, EDC_SHADOW_RIGHT = 46, EDC_SHADOW_DOWN = 47, EDC_FIELD = 50,
  EDC_FRAME_SHADE = 122, EDC_FRAME_LINES = 123, EDC_SQUARE = 133,
  // The three alignment choices and the face.
  EDC_ALIGN_LEFT = 32, EDC_ALIGN_CENTRE = 33, EDC_ALIGN_RIGHT = 34, EDC_FACE = 20,
};
// How much wider the face's control is made as the dialog opens.
constexpr int32_t OBJ_EFFECT_FACE_WIDENING = 40;
// Items and controls of the line dialog: the width, the colour, the eight
// width samples (radio buttons, controls 13 to 20) and the none check of
// template 2192 (control 21).
enum : int32_t {
  LNI_WIDTH = 0, LNI_COLOUR = 1, LNI_SAMPLE = 2, LNI_NONE = 10,
  LNC_COLOUR = 11, LNC_FIRST_SAMPLE = 13, LNC_LAST_SAMPLE = 20, LNC_NONE = 21,
};

// ---------------------------------------------------------------------------
// Galleries

// One envelope of an effect file as a gallery offers it.
struct GALLERYENTRYSTR {
  char16_t file[513];    // the file name as found
  char16_t second[80];   // the file's second name (the sort key)
  int32_t id;            // the envelope's id in the file
  GXENVELOPE* envelope;  // its entries (general heap)
  int32_t count;
};

struct GALLERYLISTSTR;
// One cell of a gallery list: a file of the shape gallery (its first
// envelope, and a second level when it holds several) or one envelope of
// the second level.
struct GALLERYITEMSTR {
  char16_t name[128];
  GALLERYENTRYSTR* entry;
  int32_t hasSecondLevel;
  GALLERYLISTSTR* secondLevel;
};
struct GALLERYLISTSTR {
  int32_t current;
  int32_t firstVisible;
  GALLERYLISTSTR* parent;  // a second-level list: the first-level list
  int32_t secondLevel;
  int32_t count;
  std::vector<GALLERYITEMSTR> items;
};

// The appearance presets: a 26-byte record each.
struct EFFECTPRESETSTR {
  int16_t borderWidth;
  uint8_t borderColour;
  uint8_t outlineColour;
  int16_t outlineWidth;
  int8_t shadowDx, shadowDy;
  SHADESTR textFill;
  SHADESTR shadowFill;
  SHADESTR backShade;
};

struct EFFECTDLGSTR;
// A gallery of preview cells: the shape gallery (two levels of lists) or
// the style gallery (the distinct presets). Cells are laid out in rows of
// `columns`, `rows` rows a page; a click chooses the cell under it, a
// click on the current cell is a double selection.
struct GALLERYSTR {
  int32_t control;
  int32_t style;   // 0 the shape gallery, 1 the style gallery
  int32_t columns, rows;
  EFFECTDLGSTR* state;
  // Shape gallery: the first level and the list shown (it or a second level).
  std::unique_ptr<GALLERYLISTSTR> top;
  GALLERYLISTSTR* shown;
  std::vector<std::unique_ptr<GALLERYLISTSTR>> levels;
  std::vector<std::unique_ptr<GALLERYENTRYSTR>> entries;
  // Style gallery: the current cell and first visible cell.
  int32_t current;
  int32_t firstVisible;
  ~GALLERYSTR();  // frees the envelopes of its entries
};

// ---------------------------------------------------------------------------
// The dialog's state

struct EFFECTDLGSTR {
  VIEWSTR* view;
  EFFECTDLGSTR* self;
  DOCUMENTSTR* document;
  TEXTEFFECTSTR* object;
  int32_t page;
  TEXTEFFECTSTR copy;  // the effect description edited (own text and envelope)
  TEXTEFFECTSTR* description;
  int16_t margins[4];  // left, top, right, bottom
  int16_t insets[4];
  CELLBORDERSTR frame;  // the frame's lines and fill as they were
  int32_t rotation;
  int32_t frameX, frameY, frameWidth, frameHeight;
  int32_t keepProportions;
  int32_t wrap;
  CELLBORDERSTR frameWork;  // what the frame buttons edit; copied back on OK
  // The styles of the face in item 9 and their names (item 10's entries).
  struct Style {
    uint16_t style;
    std::u16string name;
  };
  std::vector<Style> styles;
  std::vector<const char16_t*> styleNames;
  std::vector<const char16_t*> faceNames;  // item 9's entries
  const char16_t* const* modeList;         // the template's list of item 11
  int32_t modeListCount;
  int32_t changed;
  std::unique_ptr<GALLERYSTR> shapes, styleGallery;
  GXGENDIALOGSTR* items;
  int32_t count;
  RECT pageRect;
  POINT origin;
  // Presets the style gallery shows (indexes into the presets).
  std::vector<int32_t> distinct;
  // The preset the current style cell stands for, -1 none.
  int32_t currentPreset;
  // The dialog as its procedure hears it, kept once its controls are shown
  // (their tips given, the face's control widened).
  HWND window{};
  int32_t shown = 0;
};

// ---------------------------------------------------------------------------
// Operations

// The properties dialog of a text effect: 1 when OK changed the object,
// else 0 (cancelled, refused, or it could not open).
int32_t objTextEffectProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
LRESULT objTextEffectDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
void objEffectStateToItems(GXGENDIALOGSTR* items, const EFFECTDLGSTR* state);
void objEffectItemsToState(GXGENDIALOGSTR* items, EFFECTDLGSTR* state);
// Text (field codes back from their shown form), shadow offsets,
// alignment and style word of the items into a description. 0 when the
// text cannot be stored.
int32_t objStoreEffectDialogText(DOCUMENTSTR* document, GXGENDIALOGSTR* items, TEXTEFFECTSTR* description,
                                 EFFECTDLGSTR* state, OBJECTSTR* object);
void objRefreshEffectSample(HWND dialog, GXGENDIALOGSTR* items, EFFECTDLGSTR* state);
void objDrawEffectSample(GXGENDIALOGSTR* items, HDC dc, const RECT* rect, EFFECTDLGSTR* state, int32_t faceItem);
// The distinct styles of an installed face (regular, italic, bold, bold
// italic, with the face's kind in bits 13-15); empty for a face that is not
// installed.
std::vector<EFFECTDLGSTR::Style> objListFontStyles(const char16_t* face);
void objNudgeEffectShadow(HWND dialog, GXGENDIALOGSTR* items, EFFECTDLGSTR* state, int32_t control);
// What the field chooser of an object's dialog works for: the view and the
// object whose text the field goes into.
struct OBJFIELDCHOOSERSTR {
  VIEWSTR* view;
  OBJECTSTR* object;
};
// The field chooser's option flags for a document: its first two pages
// (3), and its playlist page too (11) when the current design is bound to
// a playlist of a kind.
int32_t objFieldChooserFlags(DOCUMENTSTR* document);
// The field chooser: the chosen field code is appended to the item's text
// after one space, both cut to the item's buffer, and the item is marked
// changed. 1 when a field was chosen, else 0 (the item as it was).
int32_t objInsertFieldIntoItem(HWND dialog, GXGENDIALOGSTR* item, const OBJFIELDCHOOSERSTR* chooser);
// The check of OK while the document shows playlist values: when the
// text item holds a playlist field the user is asked to show the fields
// (string 2614, titled 2615); 1 when OK may go on (no such field, or the
// fields are now shown), 0 when the dialog is to stay.
int32_t objTextEffectCheckPlaylistFields(HWND dialog, GXGENDIALOGSTR* items, EFFECTDLGSTR* state);
// The mode choice (item 11) and the size items set up for the envelope of
// the description.
void objEnableEffectControls(EFFECTDLGSTR* state);

// The line dialog on a width and a colour, titled with string title; with
// a none flag (template 2192) the colour can be switched off, showing
// noneColour. 1 on OK with the values written back.
int32_t objLineDialog(HWND parent, DOCUMENTSTR* document, uint32_t title, int16_t* width, uint8_t* colour,
                      int32_t* none, uint8_t noneColour);
// The title the line dialog showed last (its string), for tests.
const char16_t* objLineDialogLastTitle();

// Galleries.
// A gallery's selection-control record, empty, for the control and the
// dialog state, with its grid of cells (style 0 the shape gallery, 1 the
// style gallery); null when memory runs out. Freed (with what its lists
// hold) by gxFreeGraphSelectData.
GALLERYSTR* gxAllocGraphSelectData(int32_t control, EFFECTDLGSTR* state, int32_t style, int32_t columns,
                                   int32_t rows);
void gxFreeGraphSelectData(GALLERYSTR* gallery);
GALLERYSTR* objBuildShapeGallery(int32_t control, EFFECTDLGSTR* state, int32_t style);
GALLERYSTR* objBuildStyleGallery(int32_t control, EFFECTDLGSTR* state);
int32_t objLoadStylePresets();
// The presets as loaded (null before), with their count.
const EFFECTPRESETSTR* objStylePresets(int32_t* count);
GALLERYENTRYSTR* objLoadGalleryEntry(const char16_t* file, const char16_t* path, const char16_t* second, int32_t id);
int32_t objCompareGalleryItems(const GALLERYITEMSTR* a, const GALLERYITEMSTR* b);
int32_t objMatchStylePreset(EFFECTDLGSTR* state);
void objDedupeStylePresets(GXGENDIALOGSTR* items, EFFECTDLGSTR* state);
int32_t objStylePresetsEqual(const EFFECTPRESETSTR* a, const EFFECTPRESETSTR* b, int32_t fill, int32_t outline,
                             int32_t shadow, int32_t border, int32_t background);
void objApplyStylePreset(GALLERYSTR* gallery, int32_t twice);
void objMaskPresetByChecks(const EFFECTDLGSTR* state, TEXTEFFECTSTR* description);
void objCopyPresetShade(SHADESTR* target, const SHADESTR* preset);
// The description of a style cell's preview: the dialog's copy with the
// preset applied and masked by the apply checks.
void objStylePresetSpec(const EFFECTDLGSTR* state, const EFFECTPRESETSTR& preset, TEXTEFFECTSTR* out);
// One visible cell of a gallery: ODA_FOCUS alone draws only a focus
// rectangle; otherwise the cell's preview, the current cell framed in the
// selection colour, and with ODA_SELECT (its control has the focus) the
// current cell's focus rectangle inside the frame.
void objDrawGalleryCell(HDC dc, const RECT* cell, int32_t index, GALLERYSTR* gallery, uint32_t drawFlags);
// The shape gallery's current list and item; the name a second-level list
// shows (its file's), empty at the first level.
const GALLERYITEMSTR* objGalleryCurrent(const GALLERYSTR* gallery);
const char16_t* objGalleryLevelName(const GALLERYSTR* gallery);
// A click on a gallery at a point of its item; 1 when a cell was chosen.
int32_t objGalleryClick(GALLERYSTR* gallery, POINT point, const RECT* itemRect);
// Page back (1) or forward (2); back on the first page of a second level
// returns to the first level.
void objGalleryPage(GALLERYSTR* gallery, int32_t direction);
// The rectangle of visible cell n of a gallery drawn into rect.
RECT objGalleryCellRect(const GALLERYSTR* gallery, const RECT* rect, int32_t n);
