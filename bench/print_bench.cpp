// Printing: the sample project's disc sheet printed through the printer
// path to a PDF file (the PDF file printer) with 1,000 and 9,999 labels
// (the design is on the sheet's first label, so each label is a page; a
// request takes at most 9,999 copies), each run as the designer's own
// command-line print under /usr/bin/time for its wall and processor time
// and peak memory; against the reference measured in the same run, the
// render tool writing the same sheet once to PDF. Then a cold start of the
// first sheet to PDF, a PDF export of 200 and 1,000 labels at 300 dpi (each
// design an image; the peak memory must not grow with the labels), and
// where a print's start-up goes, step by step, in this process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "printing/measuring.h"
#include "printing/printing.h"
#include "stocks/stocks.h"
#include "windows/docio.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

struct Measure {
  double wall = 0, cpu = 0;
  long peakKb = 0;
  int status = -1;
};

std::string Folder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p(path);
  return p.substr(0, p.rfind('/'));
}

// Runs a command line under /usr/bin/time; the figures it reports.
Measure Timed(const std::string& command) {
  const std::string out = "/tmp/kvprintbench." + std::to_string(getpid()) + ".time";
  const std::string line = "/usr/bin/time -f '%e %U %S %M' -o " + out + " " + command + " >/dev/null 2>&1";
  Measure m;
  m.status = std::system(line.c_str());
  std::ifstream in(out);
  double user = 0, sys = 0;
  in >> m.wall >> user >> sys >> m.peakKb;
  m.cpu = user + sys;
  std::remove(out.c_str());
  return m;
}

std::string ControlFile(const std::string& pdf, int copies) {
  const std::string path = "/tmp/kvprintbench." + std::to_string(getpid()) + ".xml";
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>"
                      << KV_SAMPLE_PROJECT << "</Filename><Print><ToFile>" << pdf << "</ToFile><Copies>" << copies
                      << "</Copies><HidePrintingDialog/></Print></Korvaline-Control>\n";
  return path;
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
double Cpu() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// The steps of one print's start-up in this process, each timed.
void StartupSteps(const std::string& pdf) {
  struct Step {
    const char* what;
    double wall, cpu;
  };
  std::vector<Step> steps;
  double w = Now(), c = Cpu();
  auto mark = [&](const char* what) {
    const double w2 = Now(), c2 = Cpu();
    steps.push_back({what, w2 - w, c2 - c});
    w = w2;
    c = c2;
  };
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  mark("resources");
  prnMeasuringContext();
  mark("font configuration (measuring context)");
  prnInstalledFonts(nullptr);
  mark("installed font list");
  stkScanStockFolder(kvos::ToUtf16(Folder() + "/TEMPLATE/").c_str());
  mark("stock scan");
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
  mark("document load");
  PRINTREQSTR r{};
  r.copies = 1;
  const std::u16string file = kvos::ToUtf16(pdf);
  file.copy(r.printToFile, 260);
  const int32_t printed = view ? prnPrintDocument(view, &r, nullptr) : 0;
  mark("first sheet printed to PDF");
  if (view) winFreeLoadedDocument(view);
  std::printf("\nstart-up of one print in this process (printed: %d)\n%-42s %9s %9s\n", printed, "step", "wall s",
              "cpu s");
  for (const Step& s : steps) std::printf("%-42s %9.4f %9.4f\n", s.what, s.wall, s.cpu);
}

// A PDF export of the sample with `copies` sets of each design at 300 dots
// per inch, in this process (run as a child to be timed).
int ExportPdf(int copies, const std::string& pdf) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
  if (!view) return 1;
  const int32_t ok = prnExportPdf(view, kvos::ToUtf16(pdf).c_str(), 300, copies);
  winFreeLoadedDocument(view);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = Folder();
  const std::string pdf = "/tmp/kvprintbench." + std::to_string(getpid()) + ".pdf";
  if (argc > 2 && std::string(argv[1]) == "--export") {
    const int rc = ExportPdf(std::atoi(argv[2]), pdf);
    std::remove(pdf.c_str());
    return rc;
  }
  if (argc > 1 && std::string(argv[1]) == "--steps") {
    StartupSteps(pdf);
    std::remove(pdf.c_str());
    return 0;
  }
  std::printf("%-40s %9s %9s %10s %9s\n", "run", "wall s", "cpu s", "peak MB", "status");
  auto row = [](const std::string& what, const Measure& m) {
    std::printf("%-40s %9.3f %9.3f %10.1f %9d\n", what.c_str(), m.wall, m.cpu, m.peakKb / 1024.0, m.status);
  };
  const Measure reference = Timed(bin + "/kvrender --print --layout 0 --dpi 300 " + KV_SAMPLE_PROJECT + " " + pdf);
  row("reference: kvrender, one sheet to PDF", reference);
  const Measure cold = Timed(bin + "/kvl -@:" + ControlFile(pdf, 1));
  row("kvl: first sheet to PDF (cold start)", cold);
  Measure at[2];
  const int counts[2] = {1000, 9999};
  for (int i = 0; i < 2; ++i) {
    at[i] = Timed(bin + "/kvl -@:" + ControlFile(pdf, counts[i]));
    row("kvl: " + std::to_string(counts[i]) + " labels to PDF (printer path)", at[i]);
  }
  // PDF export: every design rasterised at 300 dpi and placed as a PNG
  // image (two designs on each sheet of the sample).
  Measure exported[2];
  const int sets[2] = {100, 500};
  for (int i = 0; i < 2; ++i) {
    exported[i] = Timed(std::string("'") + argv[0] + "' --export " + std::to_string(sets[i]));
    row("PDF export, 300 dpi: " + std::to_string(2 * sets[i]) + " labels", exported[i]);
  }
  std::printf("\n%-52s %9s %9s\n", "target", "measured", "met");
  std::printf("%-52s %9.3f %9s\n", "9,999 labels, printer path: wall under 10 s", at[1].wall,
              at[1].wall < 10 ? "yes" : "MISSED");
  std::printf("%-52s %9.1f %9s\n", "9,999 labels, printer path: peak under 200 MB", at[1].peakKb / 1024.0,
              at[1].peakKb < 200 * 1024 ? "yes" : "MISSED");
  const double growth = at[0].peakKb ? static_cast<double>(at[1].peakKb) / at[0].peakKb : 0;
  std::printf("%-52s %9.2f %9s\n", "peak at 9,999 within 1.2x of peak at 1,000", growth,
              growth <= 1.2 ? "yes" : "MISSED");
  const double exportGrowth = exported[0].peakKb ? static_cast<double>(exported[1].peakKb) / exported[0].peakKb : 0;
  std::printf("%-52s %9.2f %9s\n", "PDF export: peak at 1,000 within 1.2x of peak at 200", exportGrowth,
              exportGrowth <= 1.2 ? "yes" : "MISSED");
  std::printf("%-52s %9.3f %9s\n", "cold start, first sheet to PDF: wall under 0.1 s", cold.wall,
              cold.wall < 0.1 ? "yes" : "MISSED");
  std::printf("%-52s %9.2f\n", "cold start against the reference (wall ratio)",
              reference.wall > 0 ? cold.wall / reference.wall : 0);
  std::remove(pdf.c_str());
  std::remove(("/tmp/kvprintbench." + std::to_string(getpid()) + ".xml").c_str());
  // The steps of a print's start-up, in a fresh process of its own.
  return std::system((std::string("'") + argv[0] + "' --steps").c_str()) == 0 ? 0 : 1;
}
