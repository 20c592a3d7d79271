// An adaptive design of up to three layouts with two fields, built in
// memory for the design tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "canvas/objects.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "store/tests/sampledoc.h"
#include "store/tests/sampleobjects.h"

namespace designtest {

// An adaptive design built in memory. Layouts "Wide", "Tall" and
// "Square"; each has two accents, two colours and its own fonts (two point
// sizes each): Wide "Serif", "Sans"; Tall "Sans", "Serif", "Mono"; Square
// "Mono". Fields: "Title" (plain text) and "Motto" (a fixed text of the
// design). Each accent's front chain is a frame bound to Title, a frame
// bound to Motto and a rectangle; the frames stand further right the
// higher the layout and accent, so the objects show what generated them.
class Design {
 public:
  explicit Design(std::vector<std::u16string> layoutNames) : layoutNames_(std::move(layoutNames)) {
    sampledoc::Build(&templ_.d);
    DOCUMENTSTR* t = &templ_.d;
    fields_[0] = MFDESIGNFIELDSTR{MFKIND_PLAIN, 0, Text(u"Title"), nullptr, nullptr, Text(u"Happy birthday"), nullptr};
    fields_[1] = MFDESIGNFIELDSTR{MFKIND_PLAIN, MFDF_FIXED, Text(u"Motto"), nullptr, nullptr, Text(u"Cheers"), nullptr};
    design.templateDoc = t;
    design.fieldCount = 2;
    design.slotCount = 2;
    design.fields = fields_;
    design.values[1] = design.values[2] = 3600;
    const std::vector<std::vector<std::u16string>> fonts = {{u"Serif", u"Sans"}, {u"Sans", u"Serif", u"Mono"}, {u"Mono"}};
    const int32_t n = static_cast<int32_t>(layoutNames_.size());
    for (int32_t l = 0; l < n; ++l) {
      MFLAYOUTSTR& layout = layouts_[l];
      layout.name = Text(layoutNames_[l]);
      layout.accentCount = 2;
      layout.accents = accents_[l];
      for (int32_t a = 0; a < 2; ++a) {
        chains_[l][a][0] = Chain(l * 100 + a * 10);
        accents_[l][a] = MFACCENTSTR{Text(a ? u"Bold" : u"Plain"), chains_[l][a], nullptr};
      }
      const auto& names = fonts[static_cast<size_t>(l) % fonts.size()];
      layout.fontCount = static_cast<int32_t>(names.size());
      layout.fonts = fonts_[l];
      for (int32_t f = 0; f < layout.fontCount; ++f) {
        sizes_[l][f][0] = MFPOINTSIZESTR{Text(u"10"), nullptr};
        sizes_[l][f][1] = MFPOINTSIZESTR{Text(u"12"), nullptr};
        fonts_[l][f] = MFFONTSTR{Text(names[static_cast<size_t>(f)]), 0, nullptr, 2, sizes_[l][f]};
      }
      colours_[l][0] = MFCOLOURSTR{Text(u"Red"), nullptr};
      colours_[l][1] = MFCOLOURSTR{Text(u"Blue"), nullptr};
      layout.colourCount = 2;
      layout.colours = colours_[l];
    }
    design.layoutCount = n;
    design.layouts = layouts_;
  }
  ~Design() {
    for (OBJECTSTR* o : objects_) objFree(&templ_.d, o);
  }

  MFDESIGNSTR design{};

 private:
  char16_t* Text(const std::u16string& s) { return sampleobjects::PoolText(&templ_.d, s); }
  OBJECTSTR* Object(uint8_t type, int32_t field, int32_t x) {
    DOCUMENTSTR* t = &templ_.d;
    OBJECTSTR* o = objAllocate(t, type);
    o->x = x, o->y = 600, o->width = 1200, o->height = 600;
    o->fieldNumber = field;
    if (type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      f->store = sampleobjects::NewStore(t, TS_KIND_FRAME, f);
      f->content = OBJROTRECT{0, 0, 1200, 600};
      f->store->storedValue = field;
    }
    objects_.push_back(o);
    return o;
  }
  OBJECTSTR* Chain(int32_t shift) {
    OBJECTSTR* objs[] = {Object(OBJ_TEXTFRAME, 1, 300 + shift), Object(OBJ_TEXTFRAME, 2, 300 + shift),
                         Object(OBJ_RECTANGLE, 0, 0)};
    for (int i = 0; i + 1 < 3; ++i) {
      objs[i]->next = objs[i + 1];
      objs[i + 1]->previous = objs[i];
    }
    return objs[0];
  }

  std::vector<std::u16string> layoutNames_;
  sampledoc::Document templ_;
  MFDESIGNFIELDSTR fields_[2] = {};
  MFLAYOUTSTR layouts_[3] = {};
  MFACCENTSTR accents_[3][2] = {};
  OBJECTSTR* chains_[3][2][2] = {};
  MFFONTSTR fonts_[3][3] = {};
  MFPOINTSIZESTR sizes_[3][3][2] = {};
  MFCOLOURSTR colours_[3][2] = {};
  std::vector<OBJECTSTR*> objects_;
};

}  // namespace designtest
