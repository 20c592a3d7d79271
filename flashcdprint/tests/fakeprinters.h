// A printing system of the tests' own for the disc-printer engine: printers
// with a driver, a default record, papers and forms, and a log of what was
// printed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "prsetupdb.h"

namespace flashcd::test {

// Answers questions about printers from records a test has filled in, and logs print calls instead
// of printing. Queries for a driver, default record, papers or forms look the printer up by exact
// name; an unknown printer, or a field set to stand for a failure, makes them return false and
// leaves the output as it was. PrintBitmap and PropertiesDialog do not look the printer up and
// answer from the test's own settings.
struct FakePrinter {
  std::u16string driver = u"Disc Writer 9";
  std::u16string path = u"/usr/lib/drivers/discwriter9.drv";
  Bytes devMode;
  bool papersReadable = true;
  std::vector<PRPAPER> papers;
  std::vector<PRFORM> forms;
};

struct PrintCall {
  std::u16string printer;
  Bytes devMode;
  int32_t width = 0, height = 0;
  int32_t rect[4] = {0, 0, 0, 0};
  std::u16string document;
  std::vector<uint8_t> firstRow;  // the bottom row as stored
};

class FakePrinters : public PRPRINTERSYS {
 public:
  std::vector<std::pair<std::u16string, FakePrinter>> printers;
  std::vector<PrintCall> prints;
  int32_t papersAsked = 0;
  bool dialogConfirms = true;
  Bytes dialogResult;
  int32_t printAnswer = 1;

  // The pointer leads into the vector's storage, so adding a printer can invalidate it. Of two
  // printers with the same name the first is found.
  FakePrinter* Find(const std::u16string& name) {
    for (auto& [n, p] : printers)
      if (n == name) return &p;
    return nullptr;
  }
  std::vector<std::pair<std::u16string, std::u16string>> Printers() override {
    std::vector<std::pair<std::u16string, std::u16string>> out;
    for (auto& [n, p] : printers) out.emplace_back(n, u"spool,port:");
    return out;
  }
  bool Exists(const std::u16string& printer) override { return Find(printer) != nullptr; }
  bool Driver(const std::u16string& printer, std::u16string* name, std::u16string* path) override {
    FakePrinter* p = Find(printer);
    if (!p || p->driver.empty()) return false;
    *name = p->driver;
    *path = p->path;
    return true;
  }
  bool DefaultDevMode(const std::u16string& printer, Bytes* out) override {
    FakePrinter* p = Find(printer);
    if (!p || p->devMode.empty()) return false;
    *out = p->devMode;
    return true;
  }
  bool Papers(const std::u16string& printer, std::vector<PRPAPER>* out) override {
    ++papersAsked;
    FakePrinter* p = Find(printer);
    if (!p || !p->papersReadable) return false;
    *out = p->papers;
    return true;
  }
  bool Forms(const std::u16string& printer, std::vector<PRFORM>* out) override {
    FakePrinter* p = Find(printer);
    if (!p) return false;
    *out = p->forms;
    return true;
  }
  int32_t PrintBitmap(const std::u16string& printer, const Bytes& devMode, const uint8_t* pixels, int32_t width,
                      int32_t height, int32_t stride, const int32_t rect[4], const std::u16string& document) override {
    PrintCall c;
    c.printer = printer;
    c.devMode = devMode;
    c.width = width;
    c.height = height;
    for (int i = 0; i < 4; ++i) c.rect[i] = rect[i];
    c.document = document;
    // Takes stride bytes, padding included: three 24-bit pixels in rows padded to four bytes give
    // 12 bytes, not 9. Being a copy, the row can be checked after the caller's pixels are gone.
    c.firstRow.assign(pixels, pixels + stride);
    prints.push_back(c);
    return printAnswer;
  }
  bool PropertiesDialog(uintptr_t, const std::u16string&, Bytes* devMode) override {
    if (!dialogConfirms) return false;
    // An empty dialogResult stands for a dialog confirmed without a change: the caller's record
    // stays as it came in.
    if (!dialogResult.empty()) *devMode = dialogResult;
    return true;
  }
  // A constant, so that a value derived from the time is the same in each run.
  uint64_t LocalFileTime() override { return 0x01D9000012345678ULL; }
};

}  // namespace flashcd::test
