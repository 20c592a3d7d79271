// Design generation: the objects of a design row made from its adaptive
// design for the label the row sits on. The template objects of the chosen
// layout and accent are copied, bound to the row's field values, fitted to
// the label and linked to what the user changed before (generate.cpp,
// bind.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"

struct OBJECTSTR;
struct PARAGRAPHSTR;
struct PLSECTIONSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// What one regeneration chose: the row's choice set clamped into the
// design, the per-side object chains and per-field lists of that choice,
// and the variation (and its entry) kept for it.
struct MFCHOICESTR {
  MFSELECTIONSTR chosen;
  MFSELECTIONSTR generated;
  OBJECTSTR* chains[2];                  // template objects per side
  const uint16_t* paraFormats[2];        // per field: paragraph format (accent)
  const uint16_t* charFormats[2];        // per field: character format (font)
  const uint16_t* pointSizes[2];         // per field: point size (size entry)
  const uint32_t* colours[2];            // per field: colour record (colour entry)
  MFVARIATIONSTR* variation;             // kept for (layout, accent), or null
  int32_t variationIndex;
  MFVARENTRYSTR* entry;                  // its entry of the whole chosen set, or null
  int32_t entryIndex;
  int32_t fieldCount;                    // entries of the row's field list
  int32_t reset;
  int32_t layoutMargin;                  // the layout's wrap margin
  int32_t layoutBit;                     // the layout's flag bit 0
  const MFLAYOUTSTR* layout;             // null when the design has no layouts
  const MFFONTSTR* font;                 // null when the layout has no fonts
};

// The generation context of one side: the link and override context the
// link and override steps take, and what binding and fitting need.
struct MFGENCTXSTR {
  MFGENCONTEXTSTR base;       // document, view, overrides, links, cell, rebuild
  MFDESIGNSTR* design;
  DOCUMENTSTR* templateDoc;   // where the source objects and defaults come from
  DOCUMENTSTR* sourceDoc;     // templateDoc, or the target for a variation's objects
  LABELDESIGNSTR* row;
  const MFCHOICESTR* choice;
  int32_t side, page;
  int32_t templateWidth, templateHeight;
  int32_t labelX, labelY, labelWidth, labelHeight;
  const uint16_t* paraFormats;
  const uint16_t* charFormats;
  const uint16_t* pointSizes;
  const uint32_t* colours;
  int32_t emptySeen;
  // The row's variation that keeps the old objects of this generation
  // (index into the row's variations), or -1 when they are not kept.
  int32_t recordIndex;
  const char16_t* fontName;   // the chosen font entry's name (overrides)
  // The names of the layout and font entries the old objects were made
  // with (the row's generated set): what the user changed on them is
  // recorded against that pair, not against the one being chosen.
  const char16_t* generatedLayoutName;
  const char16_t* generatedFontName;
  // While old objects are captured: the texts the row's field entries held
  // before (main and second text per entry; null: not kept) and which
  // entries took a text handed on from their group.
  const std::vector<std::u16string>* before;
  std::vector<char>* handed;
  // Copies of the side's old objects kept for the recorded variation, in
  // page order, relative to the label (mfStashGeneratedObject); they take
  // the variation's place for this side once the side is generated.
  OBJECTSTR* stash;
  OBJECTSTR* stashTail;
  // The playlist the row shows (its bound document playlist, the sample
  // playlist without one; null: none) and the columns of its kind: new
  // text of playlist objects is built with those columns and takes the
  // playlist's values.
  PLSECTIONSTR* playlist;
  int32_t playlistCount;
  int32_t playlistKind;
  uint32_t columnSet;
};

// Generates the side of the context from the selection (the chosen set,
// its template chains and per-field lists, the variation kept for it): the
// old objects' contents are captured, the objects are made anew from the
// template or the kept variation (or re-bound where they stand when the
// context does not rebuild), bound, fitted and linked. 0 on failure, the
// page then left as it was.
int32_t mfGenerateDesign(MFGENCTXSTR* context, const MFCHOICESTR* selection);
// An old generated object of the side: with a variation being recorded a
// copy of it, moved by minus the label origin (kept relative to the label,
// not scaled), joins the context's stash; the page keeps the object itself
// until the new objects stand, so that a failure leaves the page as it
// was. Without a variation the object, which has left the page, is freed.
// 0 when the copy cannot be made.
int32_t mfStashGeneratedObject(MFGENCTXSTR* context, DOCUMENTSTR* document, OBJECTSTR* object);

// Frees what a kept variation holds (object chains, entries and their
// format slots) and zeroes it; the array it sits in is the caller's.
void mfFreeVariation(DOCUMENTSTR* document, MFVARIATIONSTR* variation);

// Clamps the chosen set into the design and fills the choice: 0 when the
// design or the row is missing. With reset, the variation kept for the
// chosen layout and accent is freed (document: the row's).
int32_t mfResolveDesignChoice(DOCUMENTSTR* document, MFDESIGNSTR* design, LABELDESIGNSTR* row, MFCHOICESTR* choice,
                              int32_t reset);

// Scales and moves one object (groups with their members) from a template
// of the given extent to a label of the given extent at (x, y). A template
// extent of 0 or less leaves the sizes as they are.
void mfFitObjectToLabel(OBJECTSTR* object, int32_t x, int32_t y, int32_t labelWidth, int32_t labelHeight,
                        int32_t templateWidth, int32_t templateHeight);
// One coordinate: the rule of the object's type (scaled whole, or scaled
// up to the template extent with the rest added unscaled).
int32_t mfFitCoordinate(int32_t type, int32_t v, int32_t label, int32_t templ);

// Binds one generated object to the row's field values; the object, or
// null on failure (the object is then left for the caller to free).
OBJECTSTR* mfBindFieldObject(MFGENCTXSTR* context, OBJECTSTR* object);
int32_t mfBindObjectChain(MFGENCTXSTR* context, OBJECTSTR* first);
// Puts new paragraph chains into a text frame's store in place of its own
// (freed; the old first paragraph's section start goes to the new one) and
// leaves the store to be laid out again from the top.
void mfReplaceStoreTexts(TEXTSTORESTR* store, PARAGRAPHSTR* first, PARAGRAPHSTR* second);
// The row's entry of the field (exact name and kind); when missing and a
// document is given, a new entry is appended (index -1). Null otherwise.
MFFIELDSTR* mfFindFieldEntry(DOCUMENTSTR* document, const MFDESIGNFIELDSTR* field, LABELDESIGNSTR* row,
                             int32_t* index);
// The frame width and height the field entry of a generated field object
// keeps (the frame a fitted picture was placed into); 0 when the object is
// not a generated field object of a label document or its row has no
// entry for the field.
int32_t mfObjectFieldState(DOCUMENTSTR* document, const OBJECTSTR* object, int32_t* width, int32_t* height);
// Sets the entry's shown flag from the field's default text (text fields).
void mfFieldHasContent(MFFIELDSTR* entry, const MFDESIGNFIELDSTR* field);
// Paragraph i of the chain takes format i of the field's slot of the
// variation entry (its last format past the end). 0 without a slot.
int32_t mfApplyParagraphFormats(MFGENCTXSTR* context, PARAGRAPHSTR* chain, int32_t field);

// Moves the samples of marked fields (flag 0x2) out of the template objects
// into the field definitions. 1 when every field was handled.
int32_t mfTakeFieldSamples(MFDESIGNSTR* design);
int32_t mfTakeFieldSample(DOCUMENTSTR* templateDoc, MFDESIGNSTR* design, int32_t field);

// Before an old generated object goes: its texts and pictures become the
// row's field values and its changes the field's overrides. 0 when memory
// runs out.
int32_t mfCaptureOldObject(MFGENCTXSTR* context, OBJECTSTR* object);
// A text value of a field entry as one string (lines joined by "\r\n").
std::u16string mfFieldValueText(int32_t kind, const void* value);

// What the user typed into a bound text frame of the view's current cell
// reaches the project's other labels: every row of every layout and block
// whose design has a text field of the same name, and which still shows
// what the edited row showed before (or its design's own default), takes
// the typed text and is generated again; a row with a text of its own
// keeps it. The edited row keeps the text as its value. The change is one
// undo step joined with the typing below it. 1 when some row took a text.
// editedToo: the text the caret is in counts as well (a save: the user has
// not left it, but what is written must show it everywhere).
int32_t mfHandOnTypedFields(VIEWSTR* view, int32_t editedToo = 0);
// Removes the hand-on steps of the document (every document for null)
// from the undo store.
void mfDropHandOnSteps(DOCUMENTSTR* document);

// A hidden attached item: the object's part is listed in the row's list.
int32_t mfSkipHiddenItem(OBJECTSTR* object, LABELDESIGNSTR* row);
// Marks every group whose members are all empty; 1 when the whole chain is.
int32_t mfMarkFullGroups(OBJECTSTR* first);
// Deletes the cell's objects marked empty on the page. 1 when any went.
int32_t mfDeleteEmptyObjects(DOCUMENTSTR* document, int32_t page, int32_t layout, int32_t block, int32_t design);

// Whether a design row's objects must be made on opening a document: its
// block has an adaptive design and the row holds no generated object on
// any side (it was never generated, or its design was not open when the
// document was written), or the choices its objects were generated with
// are not the row's (a saved choice that the design no longer has).
int32_t mfRowNeedsGenerating(LAYOUTSETSTR* set, DOCUMENTSTR* document, int32_t layout, int32_t block,
                             int32_t design);
// Generates every row of every layout that needs it (above), as a design
// row is generated when it is made. The view's current cell is used while
// each row is generated and restored afterwards. The number of rows whose
// generation failed (each left as it was), -1 without a view.
int32_t mfGenerateStaleRows(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);

// Makes a design row's objects anew from the block's adaptive design (the
// template's objects copied, bound and fitted), as after a layout change,
// whatever the row's choices: mfRebuildDesignRow alone re-binds the objects
// where they stand unless the block, a reset, a kept variation or recording
// asks for new ones. The layout is the view's; 0 when generation fails.
int32_t mfRegenerateDesignRow(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t block,
                              int32_t design);

// Formats every object of a design cell again (layout, block and design,
// each -1 for any) along the chain, and fits groups to their members; with
// suspend the document's format flag 0x0800 is set meanwhile. 0 when some
// object could not be formatted (the others are), or without a view.
int32_t mfReformatCellObjects(VIEWSTR* view, OBJECTSTR* first, int32_t layout, int32_t block, int32_t design,
                              int32_t suspend);
