// Printing: a two-up disc-label sheet project (the sample with one design
// left on its disc block, and a text frame on it holding a merge field)
// printed to a PDF file with 1,000 and 10,000 labels, one CSV record per
// label, so the same design prints on every label with one text that
// changes:
// - through the printer path: the designer's own control-file print on the
//   PDF file printer;
// - as a PDF export at 300 dots per inch (every label an image), in a
//   child process of this program.
// Each run is timed under /usr/bin/time for its wall and processor time and
// peak memory. The reference, measured the same way in the same run, is
// the render tool writing one sheet of the same project to PDF (its time
// times the sheets gives the per-sheet comparison). Then the cold start:
// the sample project's first sheet printed to a PDF file, the median of ten
// runs against the render tool's median, and where one print's start-up
// goes, step by step, in a fresh process.
//
//   bench_print_bench            all of it
//   bench_print_bench --quick    1,000 labels only (no 10,000-label runs)
//   bench_print_bench --project PATH    only makes the project
//   bench_print_bench --export PROJECT CSV PDF    one PDF export
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas/objtypes.h"
#include "data/merge.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "printing/measuring.h"
#include "printing/printing.h"
#include "mergeframe.h"
#include "sampleproject.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/frameattrs.h"
#include "windows/docio.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

struct Measure {
  double wall = 0, cpu = 0;
  long peakKb = 0;
  long minorFaults = 0;  // pages the run faulted in (fresh memory)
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

std::string g_dir;  // this run's temporary folder

// Runs a command line under /usr/bin/time; the figures it reports.
Measure Timed(const std::string& command) {
  const std::string out = g_dir + "/time.txt";
  const std::string line = "/usr/bin/time -f '%e %U %S %M %R' -o " + out + " " + command + " >/dev/null 2>&1";
  Measure m;
  m.status = std::system(line.c_str());
  std::ifstream in(out);
  double user = 0, sys = 0;
  in >> m.wall >> user >> sys >> m.peakKb >> m.minorFaults;
  m.cpu = user + sys;
  std::remove(out.c_str());
  return m;
}

// The median of `runs` timed runs, wall and processor time taken apart.
Measure Median(const std::string& command, int runs) {
  std::vector<double> wall, cpu;
  Measure last;
  for (int i = 0; i < runs; ++i) {
    last = Timed(command);
    wall.push_back(last.wall);
    cpu.push_back(last.cpu);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  const size_t h = wall.size() / 2;
  last.wall = wall.size() % 2 ? wall[h] : (wall[h - 1] + wall[h]) / 2;
  last.cpu = cpu.size() % 2 ? cpu[h] : (cpu[h - 1] + cpu[h]) / 2;
  return last;
}

// The project: the sample's disc block keeps its first design only, which
// gets a text frame "<Name>" below the centre hole.
bool MakeProject(const std::string& path) {
  winInstallStoreUi();
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = d->layoutSet;
  bool ok = set && set->blocks[0] && set->blocks[0][0].designCount >= 1 && d->charFormats.count > 0;
  if (ok && set->blocks[0][0].designCount > 1)
    ok = mfDeleteDesignRows(set, 0, 0, 1, set->blocks[0][0].designCount - 1, 0, 0) == 1;
  ok = ok &&
       benchframe::AddMergeFrame(d, u"No " + benchframe::MergeField(0), stkDesignPageIndex(set, 0, 0, 5, 0)) &&
       docSaveFile(nullptr, d, set, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  if (ok) {
    std::printf("project: layout 0 has %d block(s); disc block: %d design(s), %d labels per sheet\n",
                stkBlockCount(set, 0), set->blocks[0][0].designCount, stkBlockLabelCount(set, 0, 0));
  }
  winFreeLoadedDocument(v);
  return ok;
}

std::string WriteCsv(int records) {
  const std::string path = g_dir + "/labels" + std::to_string(records) + ".csv";
  std::ofstream f(path, std::ios::binary);
  // Two columns: a delimited file must show its separator early on.
  f << "Name,Number\r\n";
  for (int i = 0; i < records; ++i) f << "Label " << (i + 1) << "," << (i + 1) << "\r\n";
  return path;
}

std::string ControlFile(const std::string& document, const std::string& pdf, const std::string& csv) {
  const std::string path = g_dir + "/control.xml";
  std::ofstream f(path);
  f << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" << document
    << "</Filename><Print><ToPrinter>Korvaline PDF File</ToPrinter><ToFile>" << pdf
    << "</ToFile><HidePrintingDialog/>";
  if (!csv.empty())
    f << "<Merge><File>" << csv << "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>CSV</Type></Merge>";
  f << "</Print></Korvaline-Control>\n";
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
  gxSetCurrentPrinter(u"Korvaline PDF File");
  prnMeasuringContext();
  mark("measuring context (PDF file printer)");
  prnInstalledFonts(nullptr);
  mark("installed font list");
  stkScanStockFolder(kvos::ToUtf16(Folder() + "/TEMPLATE/").c_str());
  mark("stock scan");
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
  mark("document load");
  PRINTREQSTR r{};
  r.copies = 1;
  r.hideProgressDialog = 1;
  const std::u16string file = kvos::ToUtf16(pdf);
  file.copy(r.printToFile, 260);
  const int32_t printed = view ? prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr) : 0;
  mark("first sheet printed to PDF");
  if (view) winFreeLoadedDocument(view);
  std::printf("\nstart-up of one print in this process (printed: %d)\n%-42s %9s %9s\n", printed, "step", "wall s",
              "cpu s");
  for (const Step& s : steps) std::printf("%-42s %9.4f %9.4f\n", s.what, s.wall, s.cpu);
}

// A PDF export of the project with one label per record of the CSV file
// at 300 dots per inch, in this process (run as a child to be timed).
int ExportPdf(const std::string& project, const std::string& csv, const std::string& pdf) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(project).c_str());
  if (!view) return 1;
  DOCUMENTSTR* d = view->document;
  // The merge source attached as a control file attaches it.
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(d->pools[DOCPOOL_MAIN], kvos::ToUtf16(csv).c_str());
  d->flags = static_cast<uint16_t>(d->flags | DOCF_FIELD_NAMES);
  d->mergeDriver = 3;  // delimited text
  d->sourceMissing = 0;
  mrgLoadPreviewRecord(d, nullptr);
  const int32_t ok = prnExportPdf(view, kvos::ToUtf16(pdf).c_str(), 300, 1);
  winFreeLoadedDocument(view);
  return ok ? 0 : 1;
}

int32_t PdfPages(const std::string& pdf) {
  const std::string out = g_dir + "/pages.txt";
  if (std::system(("pdfinfo '" + pdf + "' 2>/dev/null | sed -n 's/^Pages: *//p' > '" + out + "'").c_str()) != 0)
    return -1;
  std::ifstream in(out);
  int32_t pages = -1;
  in >> pages;
  std::remove(out.c_str());
  return pages;
}

void Row(const std::string& what, const Measure& m, int32_t pages = -1) {
  std::printf("%-50s %9.3f %9.3f %10.1f %7d", what.c_str(), m.wall, m.cpu, m.peakKb / 1024.0, m.status);
  if (pages >= 0) std::printf(" %7d", pages);
  std::printf("\n");
}

bool g_missed = false;  // a target was missed: the run exits non-zero

void Target(const char* what, double measured, bool met, const char* format = "%9.3f") {
  if (!met) g_missed = true;
  std::printf("%-60s ", what);
  std::printf(format, measured);
  std::printf(" %9s\n", met ? "yes" : "MISSED");
}

// A fontconfig setup of a machine with many faces installed: the machine's
// own configuration and, beside its faces, links to each of them until
// there are at least `wanted` faces, with a cache folder of its own (built
// here, as installing faces builds it). The configuration file, or "" when
// the machine lists no faces; *faces is how many the setup holds.
std::string ManyFaces(int wanted, int* faces) {
  *faces = 0;
  std::set<std::string> files;
  if (FILE* p = popen("fc-list --format '%{file}\\n' 2>/dev/null", "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
      std::string f(line);
      while (!f.empty() && (f.back() == '\n' || f.back() == '\r')) f.pop_back();
      if (!f.empty()) files.insert(f);
    }
    pclose(p);
  }
  if (files.empty()) return "";
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(g_dir) / "faces";
  const int copies = (wanted + int(files.size()) - 1) / int(files.size());
  std::error_code ec;
  for (int k = 1; k <= copies; ++k) {
    const fs::path folder = dir / std::to_string(k);
    fs::create_directories(folder, ec);
    for (const std::string& f : files)
      fs::create_symlink(f, folder / (std::to_string(k) + "-" + fs::path(f).filename().string()), ec);
  }
  const std::string conf = g_dir + "/fonts.conf";
  std::ofstream c(conf);
  // The cache folder comes first: the caches of the linked faces go there,
  // not into the machine's.
  c << "<?xml version=\"1.0\"?>\n<fontconfig>\n  <cachedir>" << g_dir << "/fontcache"
    << "</cachedir>\n  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n  <dir>" << dir.string()
    << "</dir>\n</fontconfig>\n";
  c.close();
  if (std::system(("FONTCONFIG_FILE='" + conf + "' fc-cache >/dev/null 2>&1").c_str()) != 0) return "";
  *faces = int(files.size()) * (copies + 1);
  return conf;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string bin = Folder();
  char tmpl[] = "/tmp/kvprintbench.XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_dir = tmpl;
  const std::string pdf = g_dir + "/out.pdf";
  if (argc > 4 && std::string(argv[1]) == "--export") {
    // --export PROJECT CSV PDF
    const int rc = ExportPdf(argv[2], argv[3], argv[4]);
    rmdir(g_dir.c_str());
    return rc;
  }
  if (argc > 2 && std::string(argv[1]) == "--project") {
    // --project PATH: only makes the project (for profiling by hand).
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    rmdir(g_dir.c_str());
    return MakeProject(argv[2]) ? 0 : 1;
  }
  if (argc > 1 && std::string(argv[1]) == "--steps") {
    StartupSteps(pdf);
    std::remove(pdf.c_str());
    rmdir(g_dir.c_str());
    return 0;
  }
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string project = g_dir + "/labels.kvd";
  if (!MakeProject(project)) {
    std::fprintf(stderr, "the project could not be made\n");
    return 1;
  }
  std::printf("%-50s %9s %9s %10s %7s %7s\n", "run", "wall s", "cpu s", "peak MB", "status", "pages");
  const Measure reference = Timed(bin + "/kvrender --print --layout 0 --dpi 300 " + project + " " + pdf);
  Row("reference: kvrender, one sheet to PDF", reference, PdfPages(pdf));
  std::vector<int> counts = {1000};
  if (!quick) counts.push_back(10000);
  std::vector<Measure> printed, exported;
  // Two labels a sheet, one sheet a page: every run must give that many
  // pages, or its times say nothing.
  std::vector<std::pair<int32_t, int32_t>> pages;
  for (int labels : counts) {
    const std::string csv = WriteCsv(labels);
    std::remove(pdf.c_str());
    printed.push_back(Timed(bin + "/kvl -@:" + ControlFile(project, pdf, csv)));
    const int32_t printedPages = PdfPages(pdf);
    Row("kvl: " + std::to_string(labels) + " labels to PDF (printer path)", printed.back(), printedPages);
    std::remove(pdf.c_str());
    exported.push_back(Timed("'" + std::string(argv[0]) + "' --export " + project + " " + csv + " " + pdf));
    const int32_t exportedPages = PdfPages(pdf);
    Row("PDF export, 300 dpi: " + std::to_string(labels) + " labels", exported.back(), exportedPages);
    pages.emplace_back(printedPages, exportedPages);
    std::remove(pdf.c_str());
    std::remove(csv.c_str());
  }
  // The cold start: the sample's first sheet through the printer path.
  const std::string sampleControl = ControlFile(KV_SAMPLE_PROJECT, pdf, "");
  const Measure cold = Median(bin + "/kvl -@:" + sampleControl, 10);
  Row("kvl: sample's first sheet to PDF, median of 10", cold);
  const Measure coldReference =
      Median(bin + "/kvrender --print --layout 0 --dpi 300 " + KV_SAMPLE_PROJECT + " " + pdf, 10);
  Row("reference: kvrender, the same sheet, median of 10", coldReference);
  // The same cold start on a machine with thousands of faces installed.
  int faces = 0;
  const std::string manyFaces = ManyFaces(3000, &faces);
  Measure coldMany;
  if (!manyFaces.empty()) {
    coldMany = Median("env FONTCONFIG_FILE='" + manyFaces + "' " + bin + "/kvl -@:" + sampleControl, 10);
    Row("kvl: the same, " + std::to_string(faces) + " faces installed, median of 10", coldMany);
  }

  std::printf("\n%-60s %9s %9s\n", "target", "measured", "met");
  for (size_t i = 0; i < counts.size(); ++i) {
    const int32_t want = counts[i] / 2;
    const std::string l = std::to_string(counts[i]);
    Target(("printer path, " + l + " labels: " + std::to_string(want) + " pages, exit 0").c_str(), pages[i].first,
           pages[i].first == want && printed[i].status == 0, "%9.0f");
    Target(("PDF export, " + l + " labels: " + std::to_string(want) + " pages, exit 0").c_str(), pages[i].second,
           pages[i].second == want && exported[i].status == 0, "%9.0f");
  }
  const Measure& top = printed.back();
  const int topLabels = counts.back();
  const std::string n = topLabels == 10000 ? "10,000" : "1,000";
  Target(("printer path, " + n + " labels: wall under 5 s").c_str(), top.wall, top.wall < 5);
  Target(("printer path, " + n + " labels: peak under 200 MB").c_str(), top.peakKb / 1024.0,
         top.peakKb < 200 * 1024, "%9.1f");
  if (printed.size() > 1) {
    const double growth = printed[0].peakKb ? static_cast<double>(printed[1].peakKb) / printed[0].peakKb : 0;
    Target("printer path: peak at 10,000 within 1.2x of peak at 1,000", growth, growth <= 1.2, "%9.2f");
    const double exportGrowth =
        exported[0].peakKb ? static_cast<double>(exported[1].peakKb) / exported[0].peakKb : 0;
    Target("PDF export: peak at 10,000 within 1.2x of peak at 1,000", exportGrowth, exportGrowth <= 1.2, "%9.2f");
  }
  // A label's pixels at 300 dpi are about 1,900 pages of memory: an export
  // that takes them afresh for every label faults them all in again.
  const double faultsPerLabel = static_cast<double>(exported.back().minorFaults) / topLabels;
  Target(("PDF export, " + n + " labels: pages faulted in per label under 500").c_str(), faultsPerLabel,
         faultsPerLabel < 500, "%9.0f");
  Target("cold start, first sheet to PDF: median wall under 0.1 s", cold.wall, cold.wall < 0.1);
  if (!manyFaces.empty())
    Target(("cold start, " + std::to_string(faces) + " faces installed: median wall under 0.1 s").c_str(),
           coldMany.wall, coldMany.wall < 0.1);
  const double sheets = topLabels / 2.0;
  std::printf("%-60s %9.4f\n", ("printer path, " + n + " labels, per sheet against the reference (wall)").c_str(),
              reference.wall > 0 ? top.wall / sheets / reference.wall : 0);
  std::printf("%-60s %9.4f\n", ("printer path, " + n + " labels, per sheet against the reference (cpu)").c_str(),
              reference.cpu > 0 ? top.cpu / sheets / reference.cpu : 0);
  std::printf("%-60s %9.2f\n", "cold start against the reference (median wall ratio)",
              coldReference.wall > 0 ? cold.wall / coldReference.wall : 0);
  std::printf("%-60s %9.2f\n", "cold start against the reference (median cpu ratio)",
              coldReference.cpu > 0 ? cold.cpu / coldReference.cpu : 0);
  if (!manyFaces.empty())
    std::printf("%-60s %9.2f\n", "cold start, many faces against the machine's own (median wall ratio)",
                cold.wall > 0 ? coldMany.wall / cold.wall : 0);
  std::remove(pdf.c_str());
  std::remove(project.c_str());
  std::remove((g_dir + "/control.xml").c_str());
  std::remove((g_dir + "/fonts.conf").c_str());
  std::error_code gone;
  std::filesystem::remove_all(std::filesystem::path(g_dir) / "faces", gone);
  std::filesystem::remove_all(std::filesystem::path(g_dir) / "fontcache", gone);
  rmdir(g_dir.c_str());
  // The steps of a print's start-up, in a fresh process of its own.
  std::fflush(stdout);
  const bool steps = std::system((std::string("'") + argv[0] + "' --steps").c_str()) == 0;
  if (g_missed) std::printf("a target was MISSED\n");
  return steps && !g_missed ? 0 : 1;
}
