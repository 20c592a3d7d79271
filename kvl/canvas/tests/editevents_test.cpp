// Random event scripts against a headless view, the bad inputs a user can
// make: presses, drags and releases of the text tool, the pointer tools and
// the rotation tool at points before, on and far past the page and on pages
// that do not exist; drags that lose the mouse capture; keys, characters,
// pastes and undo; objects deleted while a text or object selection spans
// them (a frame whose story is being edited among them); tool changes; an
// empty document; and keys on a view that does not edit text. The store's
// and the object lists' invariants are checked after every event.
//
// Each form runs a set of fixed seeds, then fresh seeds until its time is
// up (KV_EDIT_EVENTS_SEED repeats one session; KV_EDIT_EVENTS_SECONDS sets
// the time of the fresh ones, 2 seconds by default).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "canvas/objinline.h"
#include "canvas/objscript.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/rottool.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "edit/undo.h"
#include "text/editscript.h"
#include "text/framefit.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "text/textcaret.h"
#include "text/textedit.h"
#include "text/textenter.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const char* const kStory =
    "pages 1200 2400 100\npara : one two \\s300three\npara : \\- four\\tfive\\nsix\npara : seven\n";
const char* const kEmpty = "pages 1200 2400 100\n";

// A view of a fixture's document with the caret at the story's start, and
// (with objects) rectangles, a line, a picture and a text frame on page 0.
struct Session {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TEXTSTORESTR* story = nullptr;
  VIEWSTR v{};
  OBJECTSTR* frame = nullptr;

  Session(const char* fixture, bool objects) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    std::string error;
    fx = txtFixtureLoad(fixture, &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    d = txtFixtureDocument(fx);
    story = txtFixtureStore(fx);
    gxClearUndo(nullptr);
    txtSetOverwriteMode(0);
    viewResetTracking();
    v.document = d;
    v.zoom = 1200;
    v.caretAllowed = 1;
    v.focus = 1;
    v.toolMode = 1;
    v.textValues[TXTV_INSERT_FORMAT] = -1;
    v.currentPage = 0;
    v.design = v.block = -1;
    v.nextOfDocument = d->firstView;
    d->firstView = &v;
    d->cellExtent[0] = 1200;
    d->cellExtent[1] = 2400;
    d->gridDistance = 5;
    txtFormatStoreFully(story, nullptr, 0);
    if (objects && d->pages && d->pageCount > 0) {
      struct Made {
        uint8_t type;
        int32_t x, y, w, h;
      } const made[] = {{OBJ_RECTANGLE, 100, 100, 300, 200}, {OBJ_RECTANGLE, 200, 150, 300, 300},
                        {OBJ_ELLIPSE, 600, 1000, 400, 400},   {OBJ_LINE, 700, 200, 400, 400},
                        {OBJ_PICTURE, 100, 1500, 400, 300}};
      for (const Made& m : made) {
        OBJECTSTR* o = objAllocate(d, m.type);
        if (!o) continue;
        o->x = m.x;
        o->y = m.y;
        o->width = m.w;
        o->height = m.h;
        Link(o);
      }
      const RECT r{300, 600, 1000, 900};
      const int16_t none[4] = {0, 0, 0, 0};
      TEXTFRAMESTR* f = txtCreateFrameObject(d, &v, &r, none, none, 0, 0, 0);
      if (f) {
        Link(f);
        frame = f;
        txtFrameEnterText(&v, f, 0);
        std::string out;
        txtRunEditScript(&v, "type frame text\nlayout\n", &out);
        gxClearUndo(nullptr);
      }
    }
    txtActivateStore(story, &v);
    txtLocateEndInLine(story, &v, SELEND_CARET);
    v.selEnds[SELEND_ANCHOR] = v.selEnds[SELEND_CARET];
    v.selectionMode = 0;
  }
  void Link(OBJECTSTR* o) {
    o->page = 0;
    o->design = -1;
    o->block = -1;
    o->layout = 0;
    o->next = d->pages[0].firstObject;
    if (o->next) o->next->previous = o;
    o->previous = nullptr;
    d->pages[0].firstObject = o;
  }
  ~Session() {
    if (!fx) return;
    gxClearUndo(nullptr);
    viewResetTracking();
    txtSetOverwriteMode(0);
    v.editStore = nullptr;
    v.currentObject = nullptr;
    for (int32_t p = 0; d->pages && p < d->pageCount; ++p) {
      OBJECTSTR* o = d->pages[p].firstObject;
      d->pages[p].firstObject = nullptr;
      while (o) {
        OBJECTSTR* next = o->next;
        objFree(d, o);
        o = next;
      }
    }
    d->firstView = v.nextOfDocument;
    txtFixtureFree(fx);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

// Points of the test-level events: before, on and past the 1200 x 2400
// page, and the far ends of the coordinate range.
int32_t PointOf(uint8_t b, int32_t span) {
  switch (b & 0x0F) {
    case 0: return INT32_MIN;
    case 1: return INT32_MAX;
    case 2: return -1;
    case 3: return span;
    default: return static_cast<int32_t>(b) * span / 200 - span / 4;
  }
}
int32_t PageOf(uint8_t b) {
  static const int32_t pages[] = {0, 0, 0, 1, 7, -1, 0x7FFF, 0};
  return pages[b & 7];
}

// Events of the test itself, three bytes each: byte 0 mod 16 picks the
// event; 0-8 hand bytes 1-2 to the object event runner (which hands text
// events on to the text engine's), the others are the text tool's and
// rotation tool's mouse, deletes, frame entry and tool changes.
bool Step(Session& s, const uint8_t* e, std::string* why) {
  VIEWSTR* v = &s.v;
  const uint8_t kind = e[0] % 16, a = e[1], b = e[2];
  const int32_t x = PointOf(a, 1200), y = PointOf(b, 2400), page = PageOf(static_cast<uint8_t>(e[0] >> 4));
  const int32_t keys = ((e[0] & 0x40) ? TRACK_KEY_SHIFT : 0) | ((e[0] & 0x80) ? TRACK_KEY_CTRL : 0);
  switch (kind) {
    case 9:
      txtMouseDownInText(v, x, y, page, keys & TRACK_KEY_SHIFT);
      break;
    case 10:
      if (v->editStore) txtMouseMoveInText(v->editStore, v, x, y, page, 1);
      break;
    case 11:
      if (a & 1) {
        if (v->editStore) txtMouseUpInText(v->editStore, v);
      } else {
        txtSelectWord(v);
      }
      break;
    case 12: {
      // The rotation tool's press, move or release.
      const int8_t before = v->toolMode;
      v->toolMode = 18;
      switch (b % 3) {
        case 0: rotToolDownAt(v, x, y, page, keys); break;
        case 1: rotToolMoveAt(v, x, y, keys); break;
        default: rotToolUpAt(v, x, y, keys); break;
      }
      if (v->toolMode == 18) v->toolMode = before;
      break;
    }
    case 13:
      // The selected objects deleted (undo gives them back).
      txtDeleteSelectedObjects(s.d, v, 2, UNDO_DELETE_OBJECTS);
      break;
    case 14:
      // Into the frame's story, when the frame is still on the page.
      for (OBJECTSTR* o = s.d->pages ? s.d->pages[0].firstObject : nullptr; o; o = o->next)
        if (o == s.frame) {
          txtFrameEnterText(v, o, 1 + (a & 3));
          break;
        }
      break;
    case 15: {
      static const int8_t tools[] = {1, 1, 5, 10, 16, 18, 0, 4};
      v->toolMode = tools[a & 7];
      if (a & 8) v->selectionMode = v->selectionMode == 3 ? 0 : (v->currentObject ? 3 : v->selectionMode);
      break;
    }
    default:
      if (!objRunEventBytes(v, e + 1, 2, why)) return false;
      break;
  }
  // The design view's route gives a store that lost its frame the main
  // story; every event leaves the view a store to edit.
  if (!v->editStore) {
    *why = "the view has no store";
    return false;
  }
  std::string broken;
  if (!txtCheckEditInvariants(v, &broken) || !objCheckInvariants(v, &broken)) {
    *why = broken;
    return false;
  }
  return true;
}

// One session: 300 events of the seed.
bool RunSession(const char* fixture, bool objects, uint32_t seed, std::string* why) {
  Session s(fixture, objects);
  if (!s.fx) {
    *why = "fixture";
    return false;
  }
  std::mt19937 random(seed);
  std::vector<uint8_t> events(900);
  for (uint8_t& b : events) b = static_cast<uint8_t>(random());
  for (size_t i = 0; i + 2 < events.size(); i += 3) {
    if (!Step(s, events.data() + i, why)) {
      *why = "event " + std::to_string(i / 3) + " (" + std::to_string(events[i]) + " " +
             std::to_string(events[i + 1]) + " " + std::to_string(events[i + 2]) + "): " + *why;
      return false;
    }
  }
  return true;
}

double FreshSeconds() {
  if (const char* s = std::getenv("KV_EDIT_EVENTS_SECONDS")) return std::strtod(s, nullptr);
  return 2.0;
}

void RunForm(const char* name, const char* fixture, bool objects, std::initializer_list<uint32_t> found = {}) {
  if (const char* s = std::getenv("KV_EDIT_EVENTS_SEED")) {
    const uint32_t seed = static_cast<uint32_t>(std::strtoul(s, nullptr, 10));
    std::string why;
    EXPECT_TRUE(RunSession(fixture, objects, seed, &why)) << name << " KV_EDIT_EVENTS_SEED=" << seed << ": " << why;
    return;
  }
  std::vector<uint32_t> seeds(found);
  for (uint32_t seed = 1; seed <= 12; ++seed) seeds.push_back(seed);
  for (uint32_t seed : seeds) {
    std::string why;
    EXPECT_TRUE(RunSession(fixture, objects, seed, &why)) << name << " KV_EDIT_EVENTS_SEED=" << seed << ": " << why;
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(FreshSeconds());
  std::random_device device;
  while (std::chrono::steady_clock::now() < end) {
    const uint32_t seed = device();
    // Up front as well: a sanitizer report ends the run before any trace.
    std::fprintf(stderr, "%s: KV_EDIT_EVENTS_SEED=%u\n", name, seed);
    std::string why;
    if (!RunSession(fixture, objects, seed, &why)) {
      ADD_FAILURE() << name << " KV_EDIT_EVENTS_SEED=" << seed << ": " << why;
      return;
    }
  }
}

// Seeds that once found a fault run every time: a frame entered while an
// object in the text was selected (2224060491); objects deleted during a
// drag that held them (3248132644, 153231259, 1574172694); undo taking out
// a selected object in the text (3567988248, 3914843734, 790535728); undo
// of an object edit while the view showed another page (3496672916,
// 2017768696); undo of a range over paragraphs putting the caret at its
// offset in the range's first paragraph, inside an object's element, where
// the next insert broke the element (326968255, 100232); an object put
// back by undo while a picture in the text was selected (3864088727); a
// picture put in over a range across paragraphs that started behind a
// format change, inserted at the range's old offset, inside an object's
// element of the joined text (1631543661); a rubber band released over
// page objects while a picture in the text was selected (3764476604); text
// typed over a range across paragraphs holding the picture selected in the
// text, which left the view holding the freed picture (3567179223); a
// rotation press far off the page, turned back about an object's pivot
// past the coordinate range (49932488).
TEST(EditEvents, RandomScriptsOnAStoryWithObjectsAndAFrame) {
  RunForm("story with objects", kStory, true,
          {2224060491u, 3248132644u, 153231259u, 1574172694u, 3567988248u, 3914843734u, 790535728u, 3496672916u,
           2017768696u, 326968255u, 100232u, 3864088727u, 1631543661u, 3764476604u,
           3567179223u, 49932488u});
}

// A picture put into the text and selected, then every object deselected:
// the picture kept its selected bit, and a later click made it current
// with a selection count of 0 (1786258364); an undo undone again (a redo
// of pasted text ending in a format change) put the caret back at the
// offset it had after the undo, now inside the restored format element
// (2981786469).
TEST(EditEvents, RandomScriptsOnAnEmptyDocument) {
  RunForm("empty document", kEmpty, false, {1786258364u, 2981786469u});
}

// An object put back by undo or a paste replaces a picture selected in the
// text as the view's selection: the picture lets go of its selected bit
// and the count keeps to the selected objects (3864088727).
TEST(EditEvents, AnObjectPutBackReplacesAPictureSelectedInTheText) {
  Session s(kStory, true);
  ASSERT_NE(s.fx, nullptr);
  VIEWSTR* v = &s.v;
  OBJECTSTR* picture = objAllocate(s.d, OBJ_PICTURE);
  ASSERT_NE(picture, nullptr);
  picture->width = 200;
  picture->height = 100;
  picture->page = -1;
  picture->design = picture->block = -1;
  ASSERT_EQ(objInsertInline(v, picture, 1), 1);
  // A rectangle of the page deleted, then the picture selected in the text
  // (a range over it, and the picture made the selection).
  OBJECTSTR* rectangle = s.d->pages[0].firstObject;
  while (rectangle && rectangle->type != OBJ_RECTANGLE) rectangle = rectangle->next;
  ASSERT_NE(rectangle, nullptr);
  v->toolMode = 5;
  ASSERT_EQ(viewSelectObject(v, rectangle, 0), 1);
  ASSERT_EQ(txtDeleteSelectedObjects(s.d, v, 2, UNDO_DELETE_OBJECTS), 1);
  v->toolMode = 1;
  txtActivateStore(s.story, v);
  std::string out;
  txtRunEditScript(v, "key ctrl+home\nkey shift+right\n", &out);
  viewSelectObject(v, picture, 0);
  ASSERT_EQ(v->currentObject, picture);
  ASSERT_TRUE(picture->state & OS_SELECTED);
  std::string why;
  ASSERT_TRUE(objCheckInvariants(v, &why)) << why;
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(objCheckInvariants(v, &why)) << why;
  EXPECT_FALSE(picture->state & OS_SELECTED);
  EXPECT_EQ(v->selectedCount, 1);
}

// A rubber band over page objects replaces a picture selected in the text,
// with Shift as without: the picture lets go of its selected bit and the
// count keeps to the objects the band took (3764476604).
TEST(EditEvents, ARubberBandReplacesAPictureSelectedInTheText) {
  for (const int32_t keys : {0, static_cast<int32_t>(SEL_KEY_SHIFT)}) {
    SCOPED_TRACE(keys);
    Session s(kStory, true);
    ASSERT_NE(s.fx, nullptr);
    VIEWSTR* v = &s.v;
    OBJECTSTR* picture = objAllocate(s.d, OBJ_PICTURE);
    ASSERT_NE(picture, nullptr);
    picture->width = 200;
    picture->height = 100;
    picture->page = -1;
    picture->design = picture->block = -1;
    ASSERT_EQ(objInsertInline(v, picture, 1), 1);
    std::string out;
    txtRunEditScript(v, "key ctrl+home\nkey shift+right\n", &out);
    viewSelectObject(v, picture, 0);
    ASSERT_EQ(v->currentObject, picture);
    std::string why;
    ASSERT_TRUE(objCheckInvariants(v, &why)) << why;
    // The band around the two rectangles at the page's top left.
    v->toolMode = 5;
    const RECT band{50, 50, 650, 500};
    viewSelectInRect(v, &band, keys);
    EXPECT_TRUE(objCheckInvariants(v, &why)) << why;
    EXPECT_FALSE(picture->state & OS_SELECTED);
    EXPECT_EQ(v->selectedCount, 2);
    ASSERT_NE(v->currentObject, nullptr);
    EXPECT_EQ(v->currentObject->type, OBJ_RECTANGLE);
  }
}

// Text typed over a range across paragraphs that holds the picture
// selected in the text: the picture goes with the cut paragraphs, and the
// view lets go of it first (3567179223).
TEST(EditEvents, ARangeOverParagraphsTakesThePictureSelectedInItAway) {
  Session s(kStory, true);
  ASSERT_NE(s.fx, nullptr);
  VIEWSTR* v = &s.v;
  std::string out;
  txtRunEditScript(v, "key ctrl+end\n", &out);
  OBJECTSTR* picture = objAllocate(s.d, OBJ_PICTURE);
  ASSERT_NE(picture, nullptr);
  picture->width = 200;
  picture->height = 100;
  picture->page = -1;
  picture->design = picture->block = -1;
  ASSERT_EQ(objInsertInline(v, picture, 1), 1);
  // The whole story, the picture at its end selected.
  txtRunEditScript(v, "key ctrl+home\nkey shift+ctrl+end\n", &out);
  viewSelectObject(v, picture, 0);
  ASSERT_EQ(v->currentObject, picture);
  ASSERT_EQ(v->selectionMode, 1);
  ASSERT_NE(v->selEnds[SELEND_ANCHOR].position.paragraph, v->selEnds[SELEND_CARET].position.paragraph);
  std::string why;
  ASSERT_TRUE(objCheckInvariants(v, &why)) << why;
  txtRunEditScript(v, "type x\n", &out);
  ASSERT_EQ(v->currentObject, nullptr);
  EXPECT_EQ(v->selectedCount, 0);
  EXPECT_TRUE(objCheckInvariants(v, &why)) << why;
  EXPECT_EQ(objDumpInlineObjects(v), "");
}

// Keys and characters reach the text only in a text tool with no whole
// object or cell selection: in every other state of the view they leave
// the story as it was.
TEST(EditEvents, KeysOnAViewThatDoesNotEditText) {
  struct Case {
    const char* name;
    int8_t tool;
    int8_t selectionMode;
    uint8_t kinds;  // the event kinds sent: keys and characters, or characters alone
  } const cases[] = {
      {"pointer tool", 5, 0, 5},  {"crop tool", 10, 0, 5}, {"rotation tool", 18, 0, 5},
      {"zoom tool", 9, 0, 5},     {"frame tool", 6, 0, 5},
      // Ctrl+Tab and Ctrl+minus are keys that type: with a whole object
      // selected they go back to the caret (the primitive's rule), so only
      // characters are sent here.
      {"text tool, object selected", 1, 3, 2},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    Session s(kStory, true);
    ASSERT_NE(s.fx, nullptr);
    std::string out;
    txtRunEditScript(&s.v, "key right 2\nkey shift+right 3\n", &out);
    s.v.toolMode = c.tool;
    if (c.selectionMode == 3) {
      viewSelectObject(&s.v, s.d->pages[0].firstObject, 0);
      s.v.selectionMode = 3;
    }
    const std::string before = txtDumpEditState(&s.v);
    const std::string text = before.substr(0, before.find('\n'));
    for (int32_t i = 0; i < 400; ++i) {
      // Keys (0-2) and characters (3-4) of the text engine's events.
      const uint8_t kind = static_cast<uint8_t>(c.kinds == 5 ? random() % 5 : 3 + random() % 2);
      uint8_t e[2] = {kind, static_cast<uint8_t>(random())};
      std::string why;
      ASSERT_TRUE(txtRunEventBytes(&s.v, e, 2, &why)) << c.name << ": " << why;
      const std::string now = txtDumpEditState(&s.v);
      ASSERT_EQ(now.substr(0, now.find('\n')), text) << c.name << " after " << int(e[0]) << " " << int(e[1]);
    }
  }
}

}  // namespace
