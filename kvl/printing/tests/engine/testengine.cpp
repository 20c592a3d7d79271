// A print-engine module for the printing tests: it keeps a line per call,
// which the tests read through TestEngineLog. Device 0 prints one copy per
// call, device 1 every copy asked in one call; device 2 refuses to print.
#include <cstdio>
#include <cstring>
#include <string>

#include "kvprint/engine.h"
#include "win32/wintypes.h"

namespace {

std::string g_log;
std::u16string g_params;

struct TestEngine : KorvalineBitmapPrintEngine {
  int32_t refs = 1;
};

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
    const int32_t hh = b[22] | (b[23] << 8) | (b[24] << 16) | (b[25] << 24);
    *h = hh < 0 ? -hh : hh;
  }
  std::fclose(f);
}

int32_t AddRef(KorvalineBitmapPrintEngine* e) { return ++static_cast<TestEngine*>(e)->refs; }
int32_t Release(KorvalineBitmapPrintEngine* e) {
  auto* t = static_cast<TestEngine*>(e);
  const int32_t n = --t->refs;
  if (n == 0) {
    g_log += "deleted\n";
    delete t;
  }
  return n;
}
int32_t Geometry(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device, int32_t, IMAGEGEOMSTR* g, int32_t, int32_t) {
  *g = IMAGEGEOMSTR{0, 0, 0, 0, device == 3 ? 22 : 15, 200, 200 * 10000 / 254};
  g_log += "geometry " + std::to_string(device) + "\n";
  return 1;
}
int32_t SetParams(KorvalineBitmapPrintEngine*, uintptr_t, const char16_t* xml) {
  g_params = xml ? xml : u"";
  return 1;
}
int32_t PrintImage(KorvalineBitmapPrintEngine*, uintptr_t, int32_t device, int32_t, const char16_t* file,
                   const RECT* page, void*, int32_t copy, int32_t total, int32_t, const char16_t*, int32_t* copies,
                   const char16_t*) {
  int32_t w = 0, h = 0;
  PngSize(file, &w, &h);
  if (device == 3) BmpSize(file, &w, &h);
  g_log += "print copy " + std::to_string(copy) + "/" + std::to_string(total) + " due " + std::to_string(*copies) +
           " png " + std::to_string(w) + "x" + std::to_string(h) + " page " + std::to_string(page->left) + "," +
           std::to_string(page->top) + "," + std::to_string(page->right) + "," + std::to_string(page->bottom) +
           (g_params.find(u"<xml>") == 0 ? " params" : "") + "\n";
  if (device == 2) return 0;
  if (device == 0 || device == 3) *copies = 1;
  return 1;
}
int32_t CanClose(KorvalineBitmapPrintEngine*, uintptr_t, int32_t) { return 1; }

const KorvalineBitmapPrintEngineOps kOps{AddRef, Release, Geometry, SetParams, PrintImage, CanClose};

}  // namespace

extern "C" __attribute__((visibility("default"))) KorvalineBitmapPrintEngine* InitBitmapPrintEngineUnicode(
    const char16_t*, const char16_t*) {
  auto* e = new TestEngine;
  e->ops = &kOps;
  e->callback = nullptr;
  g_log += "made\n";
  return e;
}

extern "C" __attribute__((visibility("default"))) const char* TestEngineLog() { return g_log.c_str(); }
extern "C" __attribute__((visibility("default"))) void TestEngineReset() { g_log.clear(); }
