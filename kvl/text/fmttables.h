// Operations on the document's format tables: find-or-add of each table,
// the free marks written with a document, summary records of the property
// dialogs and the style shortcut keys. The records themselves are part of
// the model (doc/fmttables.h).
//
// Entries are never edited in place; a changed record is interned again and
// the new index used. Indexes stay valid for the life of the document
// (tables never shrink).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/fmttables.h"

struct GXGENDIALOGSTR;
struct PARAGRAPHSTR;

// Find-or-add: index of the entry, or -1 when memory runs out.
int32_t docInternParaFormat(DOCUMENTSTR* document, const PARAFMTSTR* record, int32_t hint);
int32_t docInternBorder(DOCUMENTSTR* document, const BORDERSTR* record);
int32_t docInternCellBorder(DOCUMENTSTR* document, const CELLBORDERSTR* record);
int32_t docInternBullet(DOCUMENTSTR* document, const BULLETSTR* record);
int32_t docAddPageFormat(DOCUMENTSTR* document, const PAGEFMTSTR* record);
int32_t docStoreParaStyle(DOCUMENTSTR* document, const PARASTYLESTR* style);
int32_t docFindParaStyle(DOCUMENTSTR* document, const char16_t* name);
int32_t docParaStyleCount(DOCUMENTSTR* document);
// A paragraph style deleted (the default style 0, deleted entries and
// indexes outside the table are refused: -1): the entry is marked deleted
// and takes its heir's format, the heir as base and no difference masks;
// styles based on it and paragraph formats naming it move to the heir.
// The heir is the nearest ancestor that is not deleted (style 0 when the
// chain loops or leaves the table). Returns the heir.
int32_t dlgRemoveParaStyle(DOCUMENTSTR* document, int32_t style);
// A paragraph style given a new name (at most 23 units): 1, or 0 for an
// empty name, a deleted or missing style, or a name another style has.
int32_t dlgRenameParaStyle(DOCUMENTSTR* document, int32_t style, const char16_t* name);
int32_t docEqualParaFormat(const PARAFMTSTR* a, const PARAFMTSTR* b);
int32_t docEqualParaStyle(DOCUMENTSTR* document, const PARASTYLESTR* a, const PARASTYLESTR* b);
CHARSTYLESTR** docListCharStyles(DOCUMENTSTR* document, CHARSTYLESTR** array, int32_t* count);
// The paragraph difference mask of a style's format against its base's.
uint32_t docParaFormatMask(const PARAFMTSTR* format, const PARAFMTSTR* base);

// Changes applied to an entry: index of the interned result, or -1.
int32_t docApplyBorderChange(DOCUMENTSTR* document, int32_t index, const BORDERSTR* summary);
int32_t docChangeBullet(DOCUMENTSTR* document, int32_t index, const BULLETSTR* change);
// Applies a character-format summary to the default character format of a
// paragraph's format and gives the paragraph the interned result: 1, or 0
// (the paragraph unchanged) when either format cannot be interned.
int32_t docApplyCharChangeToPara(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, const CHARFMTSTR* summary);

// Summary operations.
void docMergeBorder(const BORDERSTR* border, BORDERSTR* summary);
uint32_t docMergeSideLineSpecs(const BORDERLINESTR* lines, BORDERLINESTR* summary);
void docMergeLineSpec(const BORDERLINESTR* line, BORDERLINESTR* summary);
void docMergeShadeSpec(const SHADESTR* shade, SHADESTR* summary);
void docMergeBullet(const BULLETSTR* bullet, BULLETSTR* summary);
void docSetLineSpecsMixed(BORDERLINESTR* lines, int32_t n);
void docSetSideLineSpecsMixed(BORDERLINESTR* lines);
void docSetShadeSpecMixed(SHADESTR* shade);
void docSetBorderMixed(BORDERSTR* border);
void docSetBulletMixed(BULLETSTR* bullet);
void docApplyLineSpecs(const BORDERLINESTR* summary, BORDERLINESTR* lines, int32_t n);
void docApplySideLineSpecs(const BORDERLINESTR* summary, BORDERLINESTR* lines);
void docApplyShadeSpec(const SHADESTR* summary, SHADESTR* shade);
int32_t docEqualLineMixed(const BORDERLINESTR* a, const BORDERLINESTR* b);
int32_t docEqualBytesMixed(const uint8_t* a, const uint8_t* b, int32_t n);
int32_t docEqualMixedWords(const uint16_t* a, const uint16_t* b, int32_t n);
int32_t docEqualShadeMixed(const SHADESTR* a, const SHADESTR* b);
int32_t docEqualBorderMixed(const BORDERSTR* a, const BORDERSTR* b);
void docResolveMixedParaFormat(PARAFMTSTR* summary, const PARAFMTSTR* concrete);
void docResolveMixedBullet(BULLETSTR* summary, const BULLETSTR* concrete);
void docResetCellBorder(CELLBORDERSTR* record);

// Free marks (see fmttables.cpp for the protocol).
void docMarkTablesFree(DOCUMENTSTR* document);
void docClearUsedMarks(DOCUMENTSTR* document);
// Clearing the mark of one used entry; out-of-range indexes are ignored.
void docUseFont(DOCUMENTSTR* document, int32_t index);
void docUseCharFormat(DOCUMENTSTR* document, int32_t index);
void docUseParaFormat(DOCUMENTSTR* document, int32_t index);
void docUseSectionFormat(DOCUMENTSTR* document, int32_t index);
void docUseTabList(DOCUMENTSTR* document, int32_t index);
void docUseBullet(DOCUMENTSTR* document, int32_t index);
void docUseBorder(DOCUMENTSTR* document, int32_t index);
void docUseCellBorder(DOCUMENTSTR* document, int32_t index);
void docUsePageFormat(DOCUMENTSTR* document, int32_t index);
void docUseColor(DOCUMENTSTR* document, int32_t index);
void docUseLineColors(DOCUMENTSTR* document, const BORDERLINESTR* lines, int32_t n);
void docUseShadeColors(DOCUMENTSTR* document, const SHADESTR* shade);

// Style shortcut keys.
void docDecodeStyleKey(uint16_t word, GXGENDIALOGSTR* keyItem, GXGENDIALOGSTR* modifier200,
                       GXGENDIALOGSTR* modifier100);
uint16_t docEncodeStyleKey(const GXGENDIALOGSTR* keyItem, const GXGENDIALOGSTR* modifier200,
                           const GXGENDIALOGSTR* modifier100);
