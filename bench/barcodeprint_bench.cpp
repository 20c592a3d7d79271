// Merge printing with a barcode: the sample project with a merge text frame
// on its first disc design, printed once per record of a CSV file to PDF
// through the designer's control file, 10,000 records, with and without a
// Code 128 barcode bound to the same field beside the frame. The barcode
// may cost at most half as much again as the labels without it.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "canvas/barcode.h"
#include "canvas/objtypes.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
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
  const std::string out = "/tmp/kvbarcodeprint." + std::to_string(getpid()) + ".time";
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

// The sample with a text frame "<Name>" on its first disc design and,
// with `barcode`, a Code 128 barcode of the same field below it.
bool MakeProject(const std::string& path, bool barcode) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(KV_SAMPLE_PROJECT).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  bool ok = benchframe::AddMergeFrame(d, benchframe::MergeField(0), 0);
  if (ok && barcode) {
    const RECT area{6500, 8200, 10300, 9800};
    BARCODESTR* b = objNewBarcode(v, &area, 0);
    const std::u16string field{1, 5 + 32, 0 + 32, 1};
    auto* text = static_cast<char16_t*>(vpAlloc(d->pools[DOCPOOL_MAIN], (field.size() + 1) * 2));
    ok = b && text;
    if (ok) {
      std::copy(field.begin(), field.end(), text);
      text[field.size()] = 0;
      vmFree(b->text);
      b->text = text;
      b->settings[0] = GX_BC_CODE128;
      b->layout = b->block = b->design = 0;
      ok = objLinkToPage(d, b, nullptr, 0, 0) == 1;
    }
  }
  ok = ok && docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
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
  // --project PATH [plain]: write one of the two projects alone (for profiling).
  if (argc > 2 && std::string(argv[1]) == "--project")
    return MakeProject(argv[2], !(argc > 3 && std::string(argv[3]) == "plain")) ? 0 : 1;
  const std::string bin = Folder();
  char tmpl[] = "/tmp/kvbarcodeprint.XXXXXX";
  const std::string dir = mkdtemp(tmpl) ? tmpl : "/tmp";
  const std::string plain = dir + "/plain.kvd", coded = dir + "/coded.kvd", pdf = dir + "/merged.pdf";
  if (!MakeProject(plain, false) || !MakeProject(coded, true)) {
    std::fprintf(stderr, "the merge projects could not be made\n");
    return 1;
  }
  const std::string csv = WriteCsv(dir, 10000);
  std::printf("%-44s %9s %9s %10s %9s\n", "run", "wall s", "cpu s", "peak MB", "status");
  auto row = [](const std::string& what, const Measure& m) {
    std::printf("%-44s %9.3f %9.3f %10.1f %9d\n", what.c_str(), m.wall, m.cpu, m.peakKb / 1024.0, m.status);
  };
  const Measure without = Timed(bin + "/kvl -@:" + ControlFile(dir, plain, csv, pdf));
  row("10,000 merge labels to PDF", without);
  const Measure with = Timed(bin + "/kvl -@:" + ControlFile(dir, coded, csv, pdf));
  row("10,000 merge labels with a barcode to PDF", with);
  const double ratio = without.cpu > 0 ? with.cpu / without.cpu : 0;
  std::printf("\n%-52s %9s %9s\n", "target", "measured", "met");
  std::printf("%-52s %9.2f %9s\n", "with a barcode within 1.5x of without (cpu)", ratio,
              ratio <= 1.5 ? "yes" : "MISSED");
  std::printf("%-52s %9.2f\n", "with a barcode against without (wall)", without.wall > 0 ? with.wall / without.wall : 0);
  for (const std::string& f : {pdf, plain, coded, csv, dir + "/control.xml"}) std::remove(f.c_str());
  rmdir(dir.c_str());
  return with.status == 0 && without.status == 0 ? 0 : 1;
}
