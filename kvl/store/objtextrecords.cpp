// Object records of the types that carry text: text frames, text effects,
// barcodes and circular text. Their type records follow the object head;
// texts and text stores follow in the stream; a few extra fields live in
// the document's versioned data block at the stream position reached.
#include <algorithm>
#include <cstring>
#include <string>

#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxwin/effects.h"
#include "gxwin/gxwin.h"
#include "kvos/codepage.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/frameattrs.h"
#include "store/docui.h"
#include "store/objfields.h"
#include "store/objrecordsint.h"
#include "store/ownedptr.h"
#include "store/pararecords.h"
#include "text/framestore.h"
#include "text/textstore.h"
#include "doc/document.h"

namespace {

// These four sizes equal the largest record the size functions below return, so a buffer of this
// size holds the newest layout. Older, shorter records leave the tail of the buffer zeroed.
constexpr uint32_t kFrameBytes = 118;
constexpr uint32_t kEffectBytes = 120;
constexpr uint32_t kBarcodeBytes = 46;
constexpr uint32_t kBarcodeExtraBytes = 36;
constexpr uint32_t kCircTextBytes = 80;
// The largest int32_t, stored in both fit start fields of a text frame when it is read.
constexpr int32_t kNoFit = 0x7FFFFFFF;

// True from 8.3 upwards, majors above 8 included. V81 covers just 8.1 and 8.2, so 8.0 matches
// neither and falls through to the rules for older majors: FrameSize(8, 0) is 114.
bool V83(int32_t M, int32_t m) { return M > 8 || (M == 8 && m >= 3); }
bool V81(int32_t M, int32_t m) { return M == 8 && (m == 1 || m == 2); }

// The tests run from newest to oldest and their order matters. 5.3 is sized like 3.x and 4.x (92),
// while 5.2 and 5.4 give 114. Once majors below 2 have left with 52, the minor tests see major 2
// alone, where a higher minor means a smaller record: 2.81 gives 92 and 2.95 gives 62.
uint32_t FrameSize(int32_t M, int32_t m) {
  if (V83(M, m)) return 118;
  if (V81(M, m)) return 116;
  if (M >= 3) return (M <= 4 || (M == 5 && m == 3)) ? 92 : 114;
  if (M < 2) return 52;
  if (m <= 81) return 92;
  if (m <= 86) return 90;
  if (m <= 91) return 86;
  if (m <= 94) return 72;
  if (m == 95) return 62;
  if (m <= 97) return 60;
  return 58;
}

// Below major 3 the minor alone decides, so majors 1 and 2 share the same three sizes. 3.0 is a
// case of its own, two bytes shorter than 3.1.
uint32_t EffectSize(int32_t M, int32_t m) {
  if (V83(M, m)) return 120;
  if (V81(M, m)) return 118;
  if (M >= 3) return (M == 3 && m == 0) ? 114 : 116;
  if (m <= 81) return 110;
  if (m <= 96) return 102;
  return 100;
}

uint32_t CircTextSize(int32_t M, int32_t m) {
  if (V83(M, m)) return 80;
  if (V81(M, m)) return 78;
  if (M >= 6) return 76;
  return 72;
}

// Two 16-bit words as the versioned data block holds them.
// A text of n units as UTF-16 (what the writer always writes).
int32_t WriteText(GXFILE stream, const char16_t* text, uint32_t n) {
  // An empty text adds no bytes and counts as success. The pointer is not touched then, so it may
  // be null.
  if (!n) return 1;
  // Two bytes per unit and no terminator: the reader learns the length from the type record
  // written before the text.
  std::string bytes(size_t(n) * 2, '\0');
  for (uint32_t i = 0; i < n; ++i)
    gxle::Put16(reinterpret_cast<uint8_t*>(&bytes[2 * i]), static_cast<uint16_t>(text[i]));
  return docObjWriteBuffer(stream, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Null counts as length 0, so absent texts need no test in the writers. Counting stops at the
// first zero unit, which the effect reader uses to find where the second text begins.
uint32_t Length(const char16_t* text) {
  uint32_t n = 0;
  while (text && text[n]) ++n;
  return n;
}

// A copy of n units in the document's pool, terminated; null on failure.
char16_t* PoolText(DOCUMENTSTR* document, const char16_t* text, uint32_t n) {
  // The block has room for n + 1 units, but this function does not store the last one. Both
  // callers write the zero at index n themselves.
  auto* copy = static_cast<char16_t*>(vpAlloc(document->pools[0], (n + 1) * 2));
  if (copy && n) std::memcpy(copy, text, size_t(n) * 2);
  return copy;
}

// Reads a text of n units into a new pool block; null (message shown on a
// short read) on failure.
char16_t* ReadPoolText(DOCUMENTSTR* document, GXFILE stream, uint32_t n) {
  // The guard gives the block back if the read fails. A text of length 0 still gets a block
  // holding just its terminator, so null means failure and never an empty text.
  DocPoolPtr<char16_t> text(static_cast<char16_t*>(vpAlloc(document->pools[0], (n + 1) * 2)));
  if (!text || !docReadObjectText(document, stream, text.get(), n)) return nullptr;
  return text.release();
}

void MarkByte(DOCUMENTSTR* document, uint8_t index) { docMarkColorUsed(document, &index, 1); }

void MarkCellBorder(DOCUMENTSTR* document, const CELLBORDERSTR& border) {
  docMarkSideColors(document, border.sides);
  docMarkShadeColors(document, &border.shade, 1);
}

// The colour index is the low byte of values[0]; higher bits are dropped, so 0x0102 marks colour
// 2.
void MarkFrameAttrs(DOCUMENTSTR* document, const FRAMEATTRSTR& attrs) {
  docMarkShadeColors(document, &attrs.shade1, 1);
  docMarkShadeColors(document, &attrs.shade2, 1);
  MarkByte(document, static_cast<uint8_t>(attrs.values[0]));
}

// The frame-attribute record as read: its defaults for bodies before 5.0
// and for 5.3, else unpacked with its shades converted; the trailing words
// from the versioned data block.
bool ReadFrameAttrs(DOCUMENTSTR* document, const uint8_t* packed, FRAMEATTRSTR* attrs,
                    bool resetOld) {
  int32_t M, m;
  docObjVersion(document, &M, &m);
  // In these versions the packed bytes are not looked at, so callers may pass the zeroed field of
  // a shorter record.
  if (M < 5 || (M == 5 && m == 3)) {
    winInitFrameSpec(attrs);
  } else {
    docUnpackFrameAttrs(packed, attrs);
    // The two trailing words are not part of the packed record. They get starting values here, and
    // both callers then call docReadBlockWords on them.
    attrs->trailing[0] = 0;
    attrs->trailing[1] = 255;
    if (!docConvertShade(document, &attrs->shade1) || !docConvertShade(document, &attrs->shade2))
      return false;
    // With resetOld, frames from 5.0 to 5.2 give up the attributes just unpacked and take the
    // defaults. The document then differs from its file, so it is marked modified. The text frame
    // reader asks for this; the circular text reader does not.
    if (resetOld && M == 5 && m <= 2) {
      winInitFrameSpec(attrs);
      document->modified = 1;
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text frames.

int32_t docWriteTextFrameRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, TEXTFRAMESTR* f,
                       GXFILE stream) {
  // Tested before the first write, so a frame without a store leaves no partial record in the
  // stream.
  if (!f->store) return 0;
  MarkCellBorder(document, f->border);
  MarkFrameAttrs(document, f->attrs);
  uint8_t buf[kFrameBytes];
  gxle::Writer w(buf, sizeof(buf));
  // Reserved words 0: the no-text switch stays off, the store follows.
  DOCFRAMEEXTRA extra{};
  // The store's spare value travels in the frame record, not through the store writer call; the
  // reader puts it back once the store exists.
  extra.storeValue = f->store->spare;
  docPackFrameAttrs(&f->attrs, extra.packed);
  // The same field list runs with a Writer here and a Reader in docReadTextFrameRecord, which
  // keeps order and widths equal on both sides. The packed attributes must be filled in before
  // this call.
  docTextFrameFields(w, *f, extra);
  if (!docWriteObjectHead(head, stream, 1) || !docObjWriteBuffer(stream, buf, w.pos())) return 0;
  // The block belongs to the stream position reached, so it has to be written between the record
  // and the store, where the reader asks for it.
  docWriteBlockWords(stream, OBJ_FVB_ID, 0, f->attrs.trailing[0], f->attrs.trailing[1]);
  return docWriteTextStore(f->store, stream);
}

OBJECTSTR* docReadTextFrameRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR path) {
  int32_t M, m;
  docObjVersion(document, &M, &m);
  uint8_t buf[kFrameBytes];
  auto owned = docObjReadTypeRecord<TEXTFRAMESTR>(document, OBJ_TEXTFRAME, stream, buf);
  TEXTFRAMESTR* f = owned.get();
  if (!f) return nullptr;
  f->fitStartSize = f->fitStartPos = kNoFit;
  // The reader spans the whole buffer even when the record was shorter. A 2.95 record fills 62 of
  // the 118 bytes, and fields in the other 56 come out as zero.
  gxle::Reader r(buf, sizeof(buf));
  DOCFRAMEEXTRA extra{};
  docTextFrameFields(r, *f, extra);
  const uint16_t* reserved = extra.reserved;
  const int32_t storeValue = extra.storeValue;
  bool ok = docConvertShade(document, &f->border.shade) &&
            ReadFrameAttrs(document, extra.packed, &f->attrs, true);
  // Runs after ReadFrameAttrs, which would otherwise overwrite these words with its starting
  // values, and before the store moves the stream on.
  docReadBlockWords(stream, OBJ_FVB_ID, 0, &f->attrs.trailing[0], &f->attrs.trailing[1]);
  // Before major 4 the content position did not include the margins, so they are added. For majors
  // up to 2 the rectangle is rebuilt just below, which leaves this shift effective for major 3.
  if (M < 4) {
    f->content.x += f->marginLeft;
    f->content.y += f->marginTop;
  }
  if (M <= 2) {
    // First-generation frames: quarter turns in flag bits 7 and 8, the
    // content rectangle the object less its margins.
    const int32_t q = (head->flags >> 7) & 3;
    // The turn now lives in the rotation, in hundredths of a degree: flags 0x100 give q = 2 and
    // 18000. The bits are cleared in the caller's head so that they do not keep their old meaning.
    head->flags &= static_cast<uint16_t>(~0x180);
    f->rotation = q * 9000;
    const int32_t w = head->width - f->marginLeft - f->marginRight;
    const int32_t h = head->height - f->marginTop - f->marginBottom;
    // An odd number of quarter turns swaps the sides. An object of 1000 by 400 with margins of 50
    // leaves 900 by 300; with q = 1 the content becomes 300 by 900 at (50, 50).
    f->content = OBJROTRECT{f->marginLeft, f->marginTop, (q & 1) ? h : w, (q & 1) ? w : h};
    // Bit 0x400 counts here just together with 0x800: both set give mode 3, 0x800 alone gives mode
    // 1. Both are cleared once converted; without 0x800 neither is touched.
    if (M < 2 && (head->flags & 0x800)) {
      f->heightMode = (head->flags & 0x400) ? 3 : 1;
      head->flags &= static_cast<uint16_t>(~0xC00);
    }
  }
  // The entry index names a layout entry of the frame's own store.
  if (ok && (f->entry < 0 || f->entry > 0xFFFF)) {
    docErrorBox(DOC_MSG_READ_ERROR);
    ok = false;
  }
  if (ok) {
    DocPoolPtr<TEXTSTORESTR> store(static_cast<TEXTSTORESTR*>(vpAlloc(document->pools[0], sizeof(TEXTSTORESTR))));
    // The no-text switch means that no store follows in the stream, so a fresh one is set up in
    // the size of the content rectangle. A failed allocation goes to the other branch, where it
    // turns ok off.
    if (store && reserved[2]) {
      const RECT rect{0, 0, f->content.width, f->content.height};
      ok = txtInitStore(document, store.get(), TS_KIND_FRAME, &rect, 1, f, 0) != 0;
    } else {
      ok = store && docReadTextStore(document, store.get(), TS_KIND_FRAME, f, stream, path);
    }
    if (ok) {
      // Set after the store has been initialised or read, so that neither step can overwrite it.
      // Ownership passes to the frame with the release on the next line.
      store->spare = storeValue;
      f->store = store.release();
    }
  }
  // Entry 0 is accepted even for a store without entries. Any other index must be below the count:
  // with 3 entries, 1 and 2 pass and 3 is refused.
  if (ok && f->entry >= f->store->entryCount && f->entry != 0) {
    docErrorBox(DOC_MSG_READ_ERROR);
    ok = false;
  }
  if (!ok) {
    f->entry = 0;  // the store, if any, is the frame's own
    return nullptr;
  }
  return owned.release();
}

// ---------------------------------------------------------------------------
// Text effects.

int32_t docWriteEffectRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, TEXTEFFECTSTR* e,
                    GXFILE stream) {
  // An effect not drawn yet holds no envelope: it takes the one of its
  // effect number now, so that its shape is saved with it.
  if (!e->envelope || e->envelopeCount <= 0) {
    int32_t count = 0;
    uint16_t id = 0;
    if (GXENVELOPE* envelope = objLegacyEffectEnvelopes(e->legacyEffect, document->pools[0], &count, &id)) {
      // The old pointer can be non-null with a count of 0 or less, so it is released before being
      // replaced. If the lookup found nothing, the effect stays as it was.
      vmFree(e->envelope);
      e->envelope = envelope;
      e->envelopeCount = count;
      e->envelopeId = id;
    }
  }
  const uint32_t first = Length(e->text);
  const uint32_t second = Length(e->secondText);
  // Both texts are stored as one run with a zero unit between them: "AB" and "CDE" count 2 + 1 + 3
  // = 6. An empty but present second text still adds the separator, which lets the reader tell it
  // from an absent one.
  const uint32_t total = e->secondText ? first + 1 + second : first;
  // The record holds the length in 16 bits and the envelope count in 8. Larger values are refused
  // before anything reaches the stream.
  if (total > 0xFFFF || e->envelopeCount < 0 || e->envelopeCount > 255) return 0;
  MarkCellBorder(document, e->border);
  MarkByte(document, e->lineColour);
  MarkByte(document, e->appearance.outlineColour);
  docMarkShadeColors(document, &e->appearance.textFill, 1);
  docMarkShadeColors(document, &e->appearance.shadowFill, 1);
  docMarkShadeColors(document, &e->backFill, 1);
  docUseFont(document, e->font);
  uint8_t buf[kEffectBytes];
  gxle::Writer w(buf, sizeof(buf));
  // Legacy effect number 0: the envelopes are written. Without them (its
  // effect file could not be read) the number stays, for the reader to
  // look the envelope up again.
  const uint16_t legacy = e->envelopeCount > 0 ? 0 : e->legacyEffect;
  const DOCEFFECTCOUNTS counts{legacy, static_cast<uint16_t>(total), static_cast<uint8_t>(e->envelopeCount)};
  docTextEffectFields(w, *e, counts);
  // Stream order is head, record, texts, envelopes, then the block words. The reader takes them in
  // the same order.
  if (!docWriteObjectHead(head, stream, 1) || !docObjWriteBuffer(stream, buf, w.pos()) ||
      !WriteText(stream, e->text, first))
    return 0;
  if (e->secondText) {
    const char16_t zero = 0;
    if (!WriteText(stream, &zero, 1) || !WriteText(stream, e->secondText, second)) return 0;
  }
  if (!gxWriteEffectEnvelopes(stream, e->envelope, e->envelopeCount)) {
    docErrorBox(DOC_MSG_WRITE_ERROR);
    return 0;
  }
  // The opacity is signed, but the block holds unsigned words. The reader casts it back, so the
  // bit pattern survives: -1 travels as 65535.
  docWriteBlockWords(stream, OBJ_FVB_ID, 0, e->appearance.shadowValue,
                     static_cast<uint16_t>(e->appearance.shadowOpacity));
  return 1;
}

OBJECTSTR* docReadEffectRecord(DOCUMENTSTR* document, OBJHEADSTR*, GXFILE stream, GXCSTR) {
  int32_t M, m;
  docObjVersion(document, &M, &m);
  uint8_t buf[kEffectBytes];
  auto owned = docObjReadTypeRecord<TEXTEFFECTSTR>(document, OBJ_TEXTEFFECT, stream, buf);
  TEXTEFFECTSTR* e = owned.get();
  if (!e) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  DOCEFFECTCOUNTS counts{};
  docTextEffectFields(r, *e, counts);
  // The number comes from the counts, not from the effect's own field, because the writer may
  // store 0 there while the effect in memory keeps its number.
  e->legacyEffect = counts.legacyEffect;
  const uint16_t length = counts.length;
  const uint8_t envelopes = counts.envelopes;
  // Starting values for the two words that docReadBlockWords is asked for further down.
  e->appearance.shadowValue = 30;
  e->appearance.shadowOpacity = 128;
  // Drawing looks the font up in the document's font table.
  if (!document->fonts.entries || e->font >= document->fonts.count) {
    docErrorBox(DOC_MSG_READ_ERROR);
    return nullptr;
  }
  // The length covers both texts and the zero between them; they are separated below.
  e->text = ReadPoolText(document, stream, length);
  if (!e->text) return nullptr;
  // In 3.0 to 3.2 this field is a count of bytes lying between the text and the envelopes. They
  // are skipped, and the field is cleared so that the count is not taken for an envelope id.
  if (M == 3 && m <= 2 && e->envelopeId) {
    if (!docObjSkip(stream, e->envelopeId)) return nullptr;
    e->envelopeId = 0;
    e->spare = 0;
  }
  if (envelopes) {
    e->envelope = gxReadEffectEnvelopes(stream, envelopes, document->pools[0]);
    if (!e->envelope) {
      docErrorBox(DOC_MSG_READ_ERROR);
      return nullptr;
    }
    e->envelopeCount = envelopes;
  } else {
    int32_t count = 0;
    // A count of 0 means the record relies on its legacy effect number. An effect whose envelope
    // cannot be found either way is not loaded.
    e->envelope = objLegacyEffectEnvelopes(e->legacyEffect, document->pools[0], &count, &e->envelopeId);
    if (!e->envelope) return nullptr;
    e->envelopeCount = count;
  }
  if (!docConvertShade(document, &e->border.shade)) return nullptr;
  uint16_t opacity = static_cast<uint16_t>(e->appearance.shadowOpacity);
  docReadBlockWords(stream, OBJ_FVB_ID, 0, &e->appearance.shadowValue, &opacity);
  e->appearance.shadowOpacity = static_cast<int16_t>(opacity);
  // A terminator inside the text starts the second text.
  const uint32_t first = Length(e->text);
  // For "AB", zero, "CDE" the length is 6 and first is 2, so the second text starts at index 3 and
  // has 6 - 2 - 1 = 3 units. A zero in the last place gives an empty second text, not a null one.
  if (first < length) {
    e->secondText = PoolText(document, e->text + first + 1, length - first - 1);
    if (!e->secondText) return nullptr;
    e->secondText[length - first - 1] = 0;
    document->showPlaylistValues = 1;
  }
  if (M < 4) {
    e->content.x += e->marginLeft;
    e->content.y += e->marginTop;
  }
  if (M < 7) {
    // This must follow the split, since the conversion sees a text up to its first zero and may
    // change its length. It may also free the old block, so the result always replaces the
    // pointer.
    e->text = docConvertLegacyFieldMarks(document, e->text);
    if (e->secondText) e->secondText = docConvertLegacyFieldMarks(document, e->secondText);
    // A null second text is an error just where the stored run had one; first and length still
    // describe the run before conversion.
    if (!e->text || (first < length && !e->secondText)) return nullptr;
  }
  return owned.release();
}

// ---------------------------------------------------------------------------
// Barcodes.

int32_t docWriteBarcodeRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, BARCODESTR* b,
                     GXFILE stream) {
  const uint32_t length = Length(b->text);
  if (length > 0xFFFF) return 0;
  docMarkShadeColors(document, &b->shade, 1);
  // The printed text's format (setting 8) and the bars' colour (value 4)
  // are in use: left free, a document read back would offer their slots to
  // the next new format or colour, and the barcode would change with it.
  docUseCharFormat(document, static_cast<uint16_t>(b->settings[7]));
  // Values outside 0 to 255 do not fit a colour index and are not marked.
  if (b->values[3] >= 0 && b->values[3] <= 0xFF) {
    const uint8_t colour = static_cast<uint8_t>(b->values[3]);
    docMarkColorUsed(document, &colour, 1);
  }
  // The angle and the content rectangle the canvas keeps are saved in
  // value 5 and in the barcode area.
  auto i16 = [](int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); };
  b->values[4] = b->rotation;
  // The area fields are 16 bits wide, so the content rectangle is clamped: a width of 40000 is
  // saved as 32767. The rectangle in memory keeps its value.
  b->areaLeft = i16(b->content.x);
  b->areaTop = i16(b->content.y);
  b->areaWidth = i16(b->content.width);
  b->areaHeight = i16(b->content.height);
  uint8_t buf[kBarcodeBytes];
  gxle::Writer w(buf, sizeof(buf));
  const uint16_t storedLength = static_cast<uint16_t>(length);
  docBarcodeFields(w, *b, storedLength);
  if (!docWriteObjectHead(head, stream, 1) || !docObjWriteBuffer(stream, buf, w.pos()) ||
      !WriteText(stream, b->text, length))
    return 0;
  uint8_t extra[kBarcodeExtraBytes];
  gxle::Writer x(extra, sizeof(extra));
  docBarcodeExtraFields(x, *b);
  // Kept under index 4 at the position after the text. The reader must ask at the same point with
  // the same index and size.
  gxFVBWrite(extra, sizeof(extra), 1, stream, OBJ_FVB_ID, 4);
  return 1;
}

OBJECTSTR* docReadBarcodeRecord(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream, GXCSTR) {
  uint8_t buf[kBarcodeBytes];
  auto owned = docObjReadTypeRecord<BARCODESTR>(document, OBJ_BARCODE, stream, buf);
  BARCODESTR* b = owned.get();
  if (!b) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  uint16_t length = 0;
  docBarcodeFields(r, *b, length);
  b->text = ReadPoolText(document, stream, length);
  if (!b->text) return nullptr;
  uint8_t extra[kBarcodeExtraBytes];
  if (gxFVBRead(extra, sizeof(extra), 1, stream, OBJ_FVB_ID, 4) == 1) {
    gxle::Reader x(extra, sizeof(extra));
    docBarcodeExtraFields(x, *b);
  } else {
    // Without its block the barcode area covers the whole object.
    b->areaWidth = head->width;
    b->areaHeight = head->height;
  }
  // The reverse of what the writer does before saving. It has to follow both field lists and the
  // fallback above, so that the angle and area are final.
  b->rotation = b->values[4];
  b->content = OBJROTRECT{b->areaLeft, b->areaTop, b->areaWidth, b->areaHeight};
  return owned.release();
}

// ---------------------------------------------------------------------------
// Circular text.

int32_t docWriteCircTextRecord(DOCUMENTSTR* document, const OBJHEADSTR* head, CIRCTEXTSTR* c,
                      GXFILE stream) {
  const uint32_t l1 = Length(c->text), l2 = Length(c->secondText), l3 = Length(c->thirdText);
  // Each length has 16 bits in the record, so a longer text refuses the whole object before the
  // head is written.
  if (l1 > 0xFFFF || l2 > 0xFFFF || l3 > 0xFFFF) return 0;
  docUseCharFormat(document, c->charFormat);
  docMarkLineColors(document, &c->line, 1);
  docMarkShadeColors(document, &c->shade, 1);
  MarkFrameAttrs(document, c->attrs);
  uint8_t buf[kCircTextBytes];
  gxle::Writer w(buf, sizeof(buf));
  // The legacy text is never written.
  DOCCIRCEXTRA extra{{static_cast<uint16_t>(l1), static_cast<uint16_t>(l2), 0, static_cast<uint16_t>(l3)}, {}};
  docPackFrameAttrs(&c->attrs, extra.packed);
  docCircTextFields(w, *c, extra);
  if (!docWriteObjectHead(head, stream, 1) || !docObjWriteBuffer(stream, buf, w.pos()) ||
      !WriteText(stream, c->text, l1) || !WriteText(stream, c->secondText, l2) ||
      !WriteText(stream, c->thirdText, l3))
    return 0;
  docWriteBlockWords(stream, OBJ_FVB_ID, 0, c->attrs.trailing[0], c->attrs.trailing[1]);
  return 1;
}

OBJECTSTR* docReadCircTextRecord(DOCUMENTSTR* document, OBJHEADSTR*, GXFILE stream, GXCSTR) {
  int32_t M, m;
  docObjVersion(document, &M, &m);
  uint8_t buf[kCircTextBytes];
  auto owned = docObjReadTypeRecord<CIRCTEXTSTR>(document, OBJ_CIRCTEXT, stream, buf);
  CIRCTEXTSTR* c = owned.get();
  if (!c) return nullptr;
  gxle::Reader r(buf, sizeof(buf));
  DOCCIRCEXTRA extra{};
  docCircTextFields(r, *c, extra);
  // The third text's length sits in the last slot, behind the legacy text's. The texts follow in
  // the stream in slot order.
  const uint16_t l1 = extra.lengths[0], l2 = extra.lengths[1], legacy = extra.lengths[2], l3 = extra.lengths[3];
  const uint8_t* packed = extra.packed;
  // Drawing looks the character format up in the document's table.
  if (!document->charFormats.entries || c->charFormat >= document->charFormats.count) {
    docErrorBox(DOC_MSG_READ_ERROR);
    return nullptr;
  }
  c->text = ReadPoolText(document, stream, l1);
  if (!c->text) return nullptr;
  // The second and third texts stay null when their length is 0, while the first gets a block even
  // when empty.
  if (l2 && !(c->secondText = ReadPoolText(document, stream, l2))) return nullptr;
  if (legacy) {
    // Read just to move the stream past it; the guard frees it at once. Going through the text
    // reader keeps the byte count right for both encodings.
    const DocPoolPtr<char16_t> dropped(ReadPoolText(document, stream, legacy));
    if (!dropped) return nullptr;
  }
  if (l3 && !(c->thirdText = ReadPoolText(document, stream, l3))) return nullptr;
  if (!ReadFrameAttrs(document, packed, &c->attrs, false)) return nullptr;
  // The writer puts this block after the last text, so every text must have been consumed before
  // it is asked for.
  docReadBlockWords(stream, OBJ_FVB_ID, 0, &c->attrs.trailing[0], &c->attrs.trailing[1]);
  if (M < 7) {
    c->text = docConvertLegacyFieldMarks(document, c->text);
    if (!c->text) return nullptr;
    // An absent second text is fine and stays null; null after the conversion is a failure.
    if (c->secondText && !(c->secondText = docConvertLegacyFieldMarks(document, c->secondText)))
      return nullptr;
  }
  return owned.release();
}


// ---------------------------------------------------------------------------

int32_t docReadObjectText(DOCUMENTSTR* document, GXFILE stream, char16_t* buffer, uint32_t n) {
  // The caller's buffer must hold n + 1 units. With encoding 1 a unit takes two bytes in the
  // stream, otherwise n counts single ANSI bytes.
  if (document->bodyEncoding == 1) {
    std::string bytes(size_t(n) * 2, '\0');
    if (!docReadBytes(stream, bytes.data(), static_cast<uint32_t>(bytes.size()))) return 0;
    for (uint32_t i = 0; i < n; ++i)
      buffer[i] = static_cast<char16_t>(gxle::Get16(reinterpret_cast<uint8_t*>(&bytes[2 * i])));
    buffer[n] = 0;
    return 1;
  }
  std::string bytes(n, '\0');
  if (!docReadBytes(stream, bytes.data(), n)) return 0;
  // A zero byte splits the text: the second part lands behind the first's
  // terminator. The units never exceed n.
  const size_t zero = bytes.find('\0');
  // The bytes 41 00 42 become "A", a zero unit and "B". Without a zero, substr takes the whole
  // text and the second step is skipped.
  std::u16string text = kvos::FromAnsi(std::string_view(bytes).substr(0, zero));
  if (zero != std::string::npos) {
    text.push_back(0);
    text += kvos::FromAnsi(std::string_view(bytes).substr(zero + 1));
  }
  if (text.size() > n) text.resize(n);
  std::memcpy(buffer, text.data(), text.size() * 2);
  // Clears from the end of the text through index n: 3 units converted out of n = 5 leave 3 units
  // to zero. Even a full text gets its terminator here.
  std::memset(buffer + text.size(), 0, (n + 1 - text.size()) * 2);
  return 1;
}

// Turns the old field marks %name% and {name} into the form {kind?name}. The result may be the
// same pointer, a new block, or null on failure; in the last two cases the old block has been
// given up and must not be used again.
char16_t* docConvertLegacyFieldMarks(DOCUMENTSTR* document, char16_t* text) {
  if (!text) return nullptr;
  std::u16string out;
  // Copies up to the first zero, so texts joined by one must be converted separately.
  std::u16string in(text);
  int32_t names = 0;
  const char16_t* const* kinds = gxLoadStringArray(gxGetAppRes(), 2054, &names);
  bool changed = false;
  for (size_t i = 0; i < in.size(); ++i) {
    const char16_t open = in[i];
    // A percent sign closes itself, while an opening brace needs a closing one. Other characters
    // get 0 and are copied unchanged.
    const char16_t close = open == u'%' ? u'%' : open == u'{' ? u'}' : 0;
    const size_t end = close ? in.find(close, i + 1) : std::u16string::npos;
    const int32_t kind = open == u'%' ? 4 : 11;
    // A mark without its closing partner stays plain text, as do marks whose kind name is not in
    // the loaded array.
    if (end == std::u16string::npos || !kinds || kind >= names) {
      out.push_back(open);
      continue;
    }
    // With x as the name, %x% gives an opening brace, kinds[4], then "?x" and a closing brace; {x}
    // does the same with kinds[11].
    out += u'{';
    out += kinds[kind];
    out += u'?';
    out.append(in, i + 1, end - i - 1);
    out += u'}';
    // The loop's increment then steps past the closing mark, so a closing percent sign is not
    // taken for the start of another field.
    i = end;
    changed = true;
  }
  if (!changed) return text;
  // The text is given up either way: replaced by the copy, or dropped.
  DocPoolPtr<char16_t> old(text);
  char16_t* copy = PoolText(document, out.data(), static_cast<uint32_t>(out.size()));
  if (!copy) return nullptr;
  copy[out.size()] = 0;
  return copy;
}

// Types without texts of their own are passed on to the picture sizes. Barcode records have one
// size in all versions.
uint32_t docObjTextRecordSize(uint8_t type, int32_t M, int32_t m) {
  switch (type) {
    case OBJ_TEXTFRAME: return FrameSize(M, m);
    case OBJ_TEXTEFFECT: return EffectSize(M, m);
    case OBJ_BARCODE: return kBarcodeBytes;
    case OBJ_CIRCTEXT: return CircTextSize(M, m);
    default: return docObjPictureRecordSize(type, M, m);
  }
}

int32_t docWriteTextObject(DOCUMENTSTR* document, const OBJHEADSTR* head, OBJECTSTR* object,
                           GXFILE stream) {
  // The object's own type picks the writer, and the casts rely on it matching the real structure.
  // Reading dispatches on the head's type instead, as no object exists yet.
  switch (object->type) {
    case OBJ_TEXTFRAME:
      return docWriteTextFrameRecord(document, head, static_cast<TEXTFRAMESTR*>(object), stream);
    case OBJ_TEXTEFFECT:
      return docWriteEffectRecord(document, head, static_cast<TEXTEFFECTSTR*>(object), stream);
    case OBJ_BARCODE:
      return docWriteBarcodeRecord(document, head, static_cast<BARCODESTR*>(object), stream);
    case OBJ_CIRCTEXT:
      return docWriteCircTextRecord(document, head, static_cast<CIRCTEXTSTR*>(object), stream);
    case OBJ_PICTURE:
      return docWritePictureRecord(document, head, object, stream);
    case OBJ_OLE:
      return docWriteOleRecord(document, head, object, stream);
    default:
      return 0;  // type 9 and unknown types are never written
  }
}

OBJECTSTR* docReadTextObject(DOCUMENTSTR* document, OBJHEADSTR* head, GXFILE stream,
                             GXCSTR path) {
  switch (head->type) {
    case OBJ_TEXTFRAME: return docReadTextFrameRecord(document, head, stream, path);
    case OBJ_TEXTEFFECT: return docReadEffectRecord(document, head, stream, path);
    case OBJ_BARCODE: return docReadBarcodeRecord(document, head, stream, path);
    case OBJ_CIRCTEXT: return docReadCircTextRecord(document, head, stream, path);
    case OBJ_PICTURE: return docReadPictureRecord(document, head, stream, path);
    case OBJ_OLE: return docReadOleRecord(document, head, stream);
    // An unknown type reads nothing from the stream, which stays where the head ended.
    default: return nullptr;
  }
}
