// Merge printing: the sample project with two merge fields on its first
// disc design, printed once per record of a CSV file through the printer
// path to a PDF file (the PDF file printer), with 1,000 and 10,000
// records; each run is the designer's own control-file print under
// /usr/bin/time for its wall and processor time and peak memory, against
// the reference measured in the same run: the render tool writing the
// same sheet once to PDF. The sample's disc block has two designs, so each
// record fills the two labels of one sheet, front and back.
//
//   bench_mergeprint_bench                 all of it
//   bench_mergeprint_bench --project PATH  only makes the project (for
//                                          profiling by hand)
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "mergeframe.h"
#include "sampleproject.h"
#include "store/frameattrs.h"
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

Measure Timed(const std::string& command) {
  const std::string out = "/tmp/kvmergeprint." + std::to_string(getpid()) + ".time";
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

// The sample with a text frame "<Name> <City>" on its first disc design.
bool MakeProject(const std::string& path) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  const bool ok =
      benchframe::AddMergeFrame(d, benchframe::MergeField(0) + u" " + benchframe::MergeField(1), 0) &&
      docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  winFreeLoadedDocument(v);
  return ok;
}

std::string WriteCsv(const std::string& dir, int records) {
  const std::string path = dir + "/people" + std::to_string(records) + ".csv";
  std::ofstream f(path, std::ios::binary);
  f << "Name,City\r\n";
  for (int i = 0; i < records; ++i) f << "Person " << i << ",\"Town " << (i % 500) << ", Region\"\r\n";
  return path;
}

std::string ControlFile(const std::string& dir, const std::string& project, const std::string& csv,
                        const std::string& pdf) {
  const std::string path = dir + "/control.xml";
  std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" << project
                      << "</Filename><Print><ToFile>" << pdf << "</ToFile><HidePrintingDialog/><Merge><File>" << csv
                      << "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>CSV</Type></Merge></Print>"
                      << "</Korvaline-Control>\n";
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--project") return MakeProject(argv[2]) ? 0 : 1;
  const std::string bin = Folder();
  char tmpl[] = "/tmp/kvmergeprint.XXXXXX";
  const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  const std::string project = dir + "/merge.kvd";
  const std::string pdf = dir + "/merged.pdf";
  if (!MakeProject(project)) {
    std::fprintf(stderr, "the merge project could not be made\n");
    return 1;
  }
  std::printf("%-44s %9s %9s %10s %9s\n", "run", "wall s", "cpu s", "peak MB", "status");
  auto row = [](const std::string& what, const Measure& m) {
    std::printf("%-44s %9.3f %9.3f %10.1f %9d\n", what.c_str(), m.wall, m.cpu, m.peakKb / 1024.0, m.status);
  };
  const Measure reference = Timed(bin + "/kvrender --print --layout 0 --dpi 300 " + project + " " + pdf);
  row("reference: kvrender, one sheet to PDF", reference);
  Measure at[2];
  const int counts[2] = {1000, 10000};
  for (int i = 0; i < 2; ++i) {
    const std::string csv = WriteCsv(dir, counts[i]);
    at[i] = Timed(bin + "/kvl -@:" + ControlFile(dir, project, csv, pdf));
    row("kvl: " + std::to_string(counts[i]) + " merge records to PDF", at[i]);
    std::remove(csv.c_str());
  }
  std::printf("\n%-52s %9s %9s\n", "target", "measured", "met");
  std::printf("%-52s %9.3f %9s\n", "10,000 records: wall under 5 s", at[1].wall, at[1].wall < 5 ? "yes" : "MISSED");
  std::printf("%-52s %9.1f %9s\n", "10,000 records: peak under 200 MB", at[1].peakKb / 1024.0,
              at[1].peakKb < 200 * 1024 ? "yes" : "MISSED");
  const double growth = at[0].peakKb ? static_cast<double>(at[1].peakKb) / at[0].peakKb : 0;
  std::printf("%-52s %9.2f %9s\n", "peak at 10,000 within 1.2x of peak at 1,000", growth,
              growth <= 1.2 ? "yes" : "MISSED");
  std::printf("%-52s %9.2f\n", "10,000 records against the reference (wall ratio)",
              reference.wall > 0 ? at[1].wall / reference.wall : 0);
  std::printf("%-52s %9.2f\n", "10,000 records against the reference (cpu ratio)",
              reference.cpu > 0 ? at[1].cpu / reference.cpu : 0);
  std::remove(pdf.c_str());
  std::remove(project.c_str());
  std::remove((dir + "/control.xml").c_str());
  rmdir(dir.c_str());
  return at[1].status == 0 && at[0].status == 0 ? 0 : 1;
}
