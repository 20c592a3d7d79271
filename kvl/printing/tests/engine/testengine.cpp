// A print-engine module for the printing tests: it keeps a line per call,
// which the tests read through TestEngineLog, and the quality each print
// was asked in (TestEngineQualities). Device 0 prints one copy per
// call, device 1 every copy asked in one call; device 2 refuses to print.
// Built three times: the engine the job tests load by name (four devices),
// a disc-drive add-on with two drives of two setups (TEST_ENGINE_DRIVES),
// and an add-on that finds no device (TEST_ENGINE_NONE).
#include <cstdio>
#include <cstring>
#include <string>

#include "kvprint/engine.h"
#include "win32/wintypes.h"

namespace {

// Module-wide, not per engine: every engine made here appends to the same log, so the "deleted"
// line can still be read after the engine it tells of is gone.
std::string g_log;
std::string g_qualities;  // the quality of each PrintImage call, a line each
// The last text given to SetParams. It outlives the engine and TestEngineReset; PrintImage only
// looks at whether it begins with "<xml>".
std::u16string g_params;

// The count starts at 1, the reference held by whoever called the init function. AddRef and
// Release cast the base pointer back to this type, so they may only be given engines made here.
struct TestEngine : KorvalineBitmapPrintEngine {
  int32_t refs = 1;
};

// Characters outside ASCII become '?', so a file is found only if its path is plain ASCII. Null
// gives an empty string.
std::string Narrow(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s < 128 ? *s : '?');
  return out;
}

// Width and height from a PNG file's header; 0 when it is no PNG.
void PngSize(const char16_t* file, int32_t* w, int32_t* h) {
  *w = *h = 0;
  FILE* f = std::fopen(Narrow(file).c_str(), "rb");
  if (!f) return;
  unsigned char b[24];
  // The 24 bytes are the 8-byte signature, the first chunk's length and type, then width at 16 and
  // height at 20, high byte first: 00 00 01 2C is 300. A shorter file leaves both sizes 0.
  if (std::fread(b, 1, 24, f) == 24 && std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) {
    *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  }
  std::fclose(f);
}

// Width and height from a BMP file's header (height as stored, sign
// dropped); 0 when it is no BMP.
void BmpSize(const char16_t* file, int32_t* w, int32_t* h) {
  *w = *h = 0;
  FILE* f = std::fopen(Narrow(file).c_str(), "rb");
  if (!f) return;
  unsigned char b[26];
  if (std::fread(b, 1, 26, f) == 26 && b[0] == 'B' && b[1] == 'M') {
    *w = b[18] | (b[19] << 8) | (b[20] << 16) | (b[21] << 24);
    // BMP numbers are stored low byte first. A negative height marks rows stored from the top
    // down, so -300 is reported as 300.
    const int32_t hh = b[22] | (b[23] << 8) | (b[24] << 16) | (b[25] << 24);
    *h = hh < 0 ? -hh : hh;
  }
  std::fclose(f);
}

int32_t AddRef(KorvalineBitmapPrintEngine* e) { return ++static_cast<TestEngine*>(e)->refs; }
int32_t Release(KorvalineBitmapPrintEngine* e) {
  auto* t = static_cast<TestEngine*>(e);
  // The count is copied out because t no longer exists when the result is returned.
  const int32_t n = --t->refs;
  if (n == 0) {
    g_log += "deleted\n";
    delete t;
  }
  return n;
}
// Multiplying before dividing keeps the precision: 2000000 / 254 is 7874 in whole numbers, while
// 10000 / 254 first would give 39 and then 7800. Device 3 differs from the others in one field,
// and PrintImage measures its file as a BMP.
int32_t Geometry(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device, int32_t, IMAGEGEOMSTR* g, int32_t, int32_t) {
  *g = IMAGEGEOMSTR{0, 0, 0, 0, device == 3 ? 22 : 15, 200, 200 * 10000 / 254};
  g_log += "geometry " + std::to_string(device) + "\n";
  return 1;
}
int32_t SetParams(KorvalineBitmapPrintEngine*, uintptr_t, const char16_t* xml) {
  g_params = xml ? xml : u"";
  return 1;
}
// On entry *copies is the number still due, on return the number this call printed. With 3 due,
// devices 0 and 3 set it to 1, while device 1 leaves the 3 standing for all of them. Both page and
// copies are read without a check and must not be null.
int32_t PrintImage(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device, int32_t quality, const char16_t* file,
                   const RECT* page, void*, int32_t copy, int32_t total, int32_t, const char16_t*, int32_t* copies,
                   const char16_t*) {
  g_qualities += std::to_string(quality) + "\n";
  int32_t w = 0, h = 0;
  PngSize(file, &w, &h);
  // Replaces the PNG sizes, which are 0 for a BMP file; the log line keeps the word "png" for
  // either format.
  if (device == 3) BmpSize(file, &w, &h);
  g_log += "print copy " + std::to_string(copy) + "/" + std::to_string(total) + " due " + std::to_string(*copies) +
           " png " + std::to_string(w) + "x" + std::to_string(h) + " page " + std::to_string(page->left) + "," +
           std::to_string(page->top) + "," + std::to_string(page->right) + "," + std::to_string(page->bottom) +
           (g_params.find(u"<xml>") == 0 ? " params" : "") + "\n";
  // The refusal comes after the logging, so a refused print still has its line and its quality
  // entry, and *copies stays as it was.
  if (device == 2) return 0;
  if (device == 0 || device == 3) *copies = 1;
  return 1;
}
int32_t CanClose(KorvalineBitmapPrintEngine*, uintptr_t, int32_t) { return 1; }

#if defined(TEST_ENGINE_NONE)
// No device at all; every setup name asked for is empty.
const char16_t* const kDevices[] = {nullptr};
// An array cannot have zero length, hence the single null entry; the count of 0 keeps the loops
// from reaching it.
const char16_t* const kSetups[] = {nullptr};
constexpr int32_t kDeviceCount = 0;
constexpr int32_t kType = 1;
const char16_t* const kName = u"Absent Engine";
#elif defined(TEST_ENGINE_DRIVES)
const char16_t* const kDevices[] = {u"Drive A", u"Drive B"};
// Paired with kDevices by index: "Drive B" is the drive of "DiscA_wide". Lookups by either name
// return that shared index.
const char16_t* const kSetups[] = {u"DiscA", u"DiscA_wide"};
constexpr int32_t kDeviceCount = 2;
constexpr int32_t kType = 1;
const char16_t* const kName = u"Test Disc Drives";
#else
const char16_t* const kDevices[] = {u"Test Device 0", u"Test Device 1", u"Test Device 2", u"Test Device 3"};
const char16_t* const kSetups[] = {u"", u"", u"", u""};
constexpr int32_t kDeviceCount = 4;
constexpr int32_t kType = 3;
const char16_t* const kName = u"Test Engine";
#endif
const char16_t* const kQualities[] = {u"Fast", u"Best!"};

// Text that does not fit is cut and still answers 1: "Drive A" into 4 characters gives "Dri" and
// the terminator. The answer is 0 only when there is no room at all. The text itself must not be
// null.
int32_t Copy(const char16_t* text, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  int32_t n = 0;
  for (; text[n] && n < capacity - 1; ++n) buffer[n] = text[n];
  buffer[n] = 0;
  return 1;
}
// Folds only A to Z. The end is tested after the comparison, so both texts must end together:
// "DISCA" matches "DiscA", but against "DiscA_wide" the terminator meets '_' and fails.
bool SameText(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (fold(*a) != fold(*b)) return false;
    if (!*a) return true;
  }
}

int32_t CheckDevice(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device) {
  return device >= 0 && device < kDeviceCount ? 1 : 0;
}
// Previews: device 0 makes a picture of its own (8 x 8 pixels of pure
// blue), device 1 answers that it can but fails to; the others make none.
int32_t CreatePreview(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device, int32_t, const char16_t* source,
                      const char16_t* preview, void*) {
  g_log += "preview " + std::to_string(device) + (source && source[0] ? " source" : "") + "\n";
  // Device 1 leaves here too, although SupportsPreview says yes for it, which gives the tests a
  // preview that fails after being promised.
  if (device != 0 || !preview) return 0;
  FILE* f = std::fopen(Narrow(preview).c_str(), "wb");
  if (!f) return 0;
  // BMP rows are padded to a multiple of 4 bytes; 8 pixels of 3 bytes make 24, so no padding is
  // needed. The pixels take 192 bytes and the whole file 246.
  constexpr int32_t kSide = 8, kRow = kSide * 3, kPixels = kRow * kSide;
  // The bytes not set below stay 0, which among other things means uncompressed pixels.
  unsigned char head[54] = {'B', 'M'};
  // Writes the low byte first, as BMP requires: 246 at offset 2 becomes F6 00 00 00.
  auto put32 = [&](int at, int32_t v) {
    for (int i = 0; i < 4; ++i) head[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
  };
  put32(2, 54 + kPixels);
  put32(10, 54);
  put32(14, 40);
  put32(18, kSide);
  put32(22, kSide);
  head[26] = 1;
  head[28] = 24;
  put32(34, kPixels);
  std::fwrite(head, 1, sizeof head, f);
  for (int32_t i = 0; i < kSide * kSide; ++i) {
    // BMP stores a pixel as blue, green, red.
    const unsigned char blue[3] = {255, 0, 0};
    std::fwrite(blue, 1, 3, f);
  }
  std::fclose(f);
  return 1;
}
// Opens no window: it answers at once as if the user had picked quality 1, so a caller starting
// from 0 can see the change come back.
int32_t SetupDialog(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device, int32_t* quality, const char16_t*) {
  g_log += "setup " + std::to_string(device) + "\n";
  if (quality) *quality = 1;
  return 1;
}
int32_t SupportsPreview(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device) { return device == 0 || device == 1; }
int32_t DisplayName(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device, char16_t* buffer, int32_t capacity) {
  if (device < 0 || device >= kDeviceCount) return 0;
  return Copy(kDevices[device], buffer, capacity);
}
// A matching setup name wins over the saved index; otherwise the saved index is brought into
// range. With two drives, "disca_wide" and 0 give 1, no name and 5 give 1, and no name and -1 give
// 0. Without devices the result is 0 as well, so it does not prove that a device exists.
int32_t DeviceIndex(KorvalineBitmapPrintEngine*, uintptr_t, int32_t saved, const char16_t* setup) {
  for (int32_t i = 0; setup && setup[0] && i < kDeviceCount; ++i)
    if (SameText(kSetups[i], setup)) return i;
  return saved < 0 ? 0 : saved >= kDeviceCount ? (kDeviceCount > 0 ? kDeviceCount - 1 : 0) : saved;
}
int32_t GetString(KorvalineBitmapPrintEngine*, uintptr_t, int32_t kind, char16_t* buffer, int32_t capacity) {
  static const char16_t* const kTexts[] = {u"",        u"Drives",     u"Drive:",       u"Quality:", u"Options...",
                                           u"Discs:", u"Disc drive", u"Discs needed", nullptr,     u"Disc type:"};
  // The range check guards the table index. Kind 8 is null in the table because its text is the
  // engine's name, which depends on the build.
  if (kind < 1 || kind > 9) return 0;
  return Copy(kind == 8 ? kName : kTexts[kind], buffer, capacity);
}
// An unknown name gives 0, the same as the first device, unlike FindBySetupName, which answers -1.
int32_t FindByDisplayName(KorvalineBitmapPrintEngine*, uintptr_t, const char16_t* name) {
  for (int32_t i = 0; name && i < kDeviceCount; ++i)
    if (SameText(kDevices[i], name)) return i;
  return 0;
}
uintptr_t GetIcon(KorvalineBitmapPrintEngine*) { return 0; }
// The strings go out through the callback, which is null until the host sets it after loading;
// before that the answer is 0. Every device has the same qualities.
int32_t EnumQualities(KorvalineBitmapPrintEngine* e, uintptr_t, int32_t, PRNCOLLECTORSTR* c) {
  if (!e->callback) return 0;
  for (const char16_t* q : kQualities) e->callback->ops->AddString(e->callback, 0, q, c);
  return 1;
}
int32_t EnumDevices(KorvalineBitmapPrintEngine* e, uintptr_t, PRNCOLLECTORSTR* c) {
  if (!e->callback) return 0;
  for (int32_t i = 0; i < kDeviceCount; ++i) e->callback->ops->AddDevice(e->callback, i, kDevices[i], c);
  return 1;
}
int32_t EngineType(KorvalineBitmapPrintEngine*) { return kType; }
// The device count is tested first, so an engine without devices is unavailable even when no setup
// is named. Otherwise no name means that any drive will do.
int32_t IsAvailable(KorvalineBitmapPrintEngine*, const char16_t* setup) {
  if (kDeviceCount == 0) return 0;
  if (!setup || !setup[0]) return 1;
  for (int32_t i = 0; i < kDeviceCount; ++i)
    if (SameText(kSetups[i], setup)) return 1;
  return 0;
}
int32_t SetupName(KorvalineBitmapPrintEngine*, int32_t index, char16_t* buffer, int32_t capacity) {
  // Must come before the range check, which would turn down every index when the count is 0.
  if (kDeviceCount == 0) return Copy(u"", buffer, capacity);  // always yes, always empty
  if (index < 0 || index >= kDeviceCount) return 0;
  return Copy(kSetups[index], buffer, capacity);
}
int32_t FindBySetupName(KorvalineBitmapPrintEngine*, const char16_t* name) {
  for (int32_t i = 0; name && name[0] && i < kDeviceCount; ++i)
    if (SameText(kSetups[i], name)) return i;
  return -1;
}

// Without a setup name only the range limiting of DeviceIndex is left.
int32_t NoNameIndex(KorvalineBitmapPrintEngine* e, uintptr_t w, int32_t saved) {
  return DeviceIndex(e, w, saved, nullptr);
}
int32_t TestDevice(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device) { return device >= 0 && device < kDeviceCount; }
int32_t FaceCount(KorvalineBitmapPrintEngine*) { return 1; }
// Copy runs first, so the buffer, which needs room for 32 characters, is written for any face;
// only face 0 answers 1.
int32_t FaceName(KorvalineBitmapPrintEngine*, int32_t face, char16_t* buffer) {
  return Copy(face == 0 ? u"CD FACE" : u"", buffer, 32) && face == 0;
}
int32_t Category(KorvalineBitmapPrintEngine*, char16_t* buffer) { return Copy(u"Test", buffer, 32); }
int32_t MenuEntry(KorvalineBitmapPrintEngine*, uintptr_t* icon, char16_t* buffer) {
  if (icon) *icon = 0;
  return Copy(kName, buffer, 128);
}

// One constant table serves all engines. Designated initializers have to follow the order in which
// the members are declared.
const KorvalineBitmapPrintEngineOps kOps{.AddRef = AddRef,
                                         .Release = Release,
                                         .CheckDevice = CheckDevice,
                                         .PrintImage = PrintImage,
                                         .CreatePreview = CreatePreview,
                                         .SetupDialog = SetupDialog,
                                         .GetImageGeometry = Geometry,
                                         .SupportsPreview = SupportsPreview,
                                         .GetDeviceDisplayName = DisplayName,
                                         .DeviceIndexNoName = NoNameIndex,
                                         .DeviceIndex = DeviceIndex,
                                         .GetString = GetString,
                                         .TestDevice = TestDevice,
                                         .FindDeviceByDisplayName = FindByDisplayName,
                                         .GetIcon = GetIcon,
                                         .EnumQualities = EnumQualities,
                                         .EnumDevices = EnumDevices,
                                         .SetParams = SetParams,
                                         .CanClose = CanClose,
                                         .GetEngineType = EngineType,
                                         .GetFaceCount = FaceCount,
                                         .GetFaceName = FaceName,
                                         .GetCategory = Category,
                                         .GetMenuEntry = MenuEntry,
                                         .IsAvailable = IsAvailable,
                                         .GetDeviceSetupName = SetupName,
                                         .FindDeviceBySetupName = FindBySetupName};

}  // namespace

// The caller owns the one reference and gives it up through Release. It must set the callback
// before asking for devices or qualities.
extern "C" __attribute__((visibility("default"))) KorvalineBitmapPrintEngine* InitBitmapPrintEngineUnicode(
    const char16_t*, const char16_t*) {
  auto* e = new TestEngine;
  e->ops = &kOps;
  e->callback = nullptr;
  g_log += "made\n";
  return e;
}

// Answers without making an engine, so nothing is logged. The menu name is written even when there
// is no device, and its buffer must hold 128 characters.
extern "C" __attribute__((visibility("default"))) int32_t PrintEngineAvailableUnicode(char16_t* menu,
                                                                                     const char16_t*,
                                                                                     const char16_t*) {
  if (menu) Copy(kName, menu, 128);
  return kDeviceCount > 0 ? 1 : 0;
}

// The pointer goes into the live string: a later engine call or a reset may make it invalid, so
// the text should be copied before either.
extern "C" __attribute__((visibility("default"))) const char* TestEngineLog() { return g_log.c_str(); }
extern "C" __attribute__((visibility("default"))) const char* TestEngineQualities() { return g_qualities.c_str(); }
extern "C" __attribute__((visibility("default"))) void TestEngineReset() {
  g_log.clear();
  g_qualities.clear();
}
