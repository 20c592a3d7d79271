// A disc-label merge print: two 117 mm disc labels on an A4 sheet (the
// shipped two-up sheet), each label a filled box across the disc, a title
// of two lines, an artist line and a track list of eight lines, every line
// a merge field of one CSV record; 1,000 and 10,000 records printed through
// the designer's control-file print to a PDF file (the PDF file printer).
// The reference, measured in the same run, is cairo alone drawing the same
// boxes and the same lines, already broken, in the same faces (through
// fontconfig and FreeType, as the printer's text is) on the same number of
// PDF pages. Each run is a child process whose processor time and peak
// resident memory come from wait4; the files are written to /dev/shm when
// it is there, so that the disc's speed does not enter the figures.
//
//   bench_disclabels_bench                    all of it
//   bench_disclabels_bench --project PATH     only makes the project
//   bench_disclabels_bench --csv PATH COUNT   only writes the records
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "gxwin/gxres.h"
#include "kvos/utf.h"
#include "ratio_report.h"
#include "sampleproject.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int kTracks = 8;

// The label's pieces, in design units (1/1200 inch) from the label's
// top-left corner; the reference draws them at the same places.
constexpr int32_t kDisc = 5575;
constexpr int32_t kBoxY = 800, kBoxH = 1100;
constexpr int32_t kTitleX = 800, kTitleY = 850, kTitleW = 3975, kTitleH = 1000;
constexpr int32_t kArtistX = 800, kArtistY = 1950, kArtistW = 3975, kArtistH = 350;
constexpr int32_t kTrackX = 1300, kTrackY = 3300, kTrackW = 2975, kTrackH = 1900;

// Record i's fields: two title lines, the artist, the tracks.
std::vector<std::string> Record(int i) {
  std::vector<std::string> f = {"Record " + std::to_string(i), "Volume " + std::to_string(i % 37),
                                "Artist " + std::to_string(i % 500)};
  for (int t = 1; t <= kTracks; ++t) f.push_back(std::to_string(t) + "  Song " + std::to_string(t) + " of " +
                                                 std::to_string(i));
  return f;
}

std::string WriteCsv(const std::string& path, int records) {
  std::ofstream f(path, std::ios::binary);
  f << "Title,Subtitle,Artist";
  for (int t = 1; t <= kTracks; ++t) f << ",Track" << t;
  f << "\r\n";
  for (int i = 0; i < records; ++i) {
    const std::vector<std::string> r = Record(i);
    for (size_t k = 0; k < r.size(); ++k) f << (k ? "," : "") << r[k];
    f << "\r\n";
  }
  return f ? path : "";
}

// A text frame of one paragraph a line on the first disc design.
bool AddLinesFrame(DOCUMENTSTR* d, const std::vector<std::u16string>& lines, int32_t x, int32_t y, int32_t w,
                   int32_t h, OBJECTSTR** last, uint16_t paraFormat) {
  auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  if (!frame) return false;
  frame->store = sampleobjects::NewStore(d, TS_KIND_FRAME, frame);
  if (!frame->store) return false;
  frame->content = OBJROTRECT{0, 0, w, h};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);
  std::vector<PARAGRAPHSTR*> chain;
  for (const std::u16string& line : lines) chain.push_back(sampleproject::Paragraph(d, line));
  chain.push_back(sampleproject::Paragraph(d, u""));
  for (size_t i = 0; i < chain.size(); ++i) {
    if (!chain[i]) return false;
    chain[i]->paraFormat = paraFormat;
    chain[i]->sequence = static_cast<uint32_t>(i);
    if (i) {
      chain[i - 1]->next = chain[i];
      chain[i]->previous = chain[i - 1];
    }
  }
  docFreeParagraphChain(d, frame->store->first);
  frame->store->first = chain[0];
  LAYOUTENTRYSTR& area = frame->store->layout[0];
  area.paragraph = chain[0];
  area.right = static_cast<int16_t>(area.left + w);
  area.bottom = static_cast<int16_t>(area.top + h);
  area.width = w;
  frame->x = STK_DESIGN_ORIGIN + x;
  frame->y = STK_DESIGN_ORIGIN + y;
  frame->width = w;
  frame->height = h;
  if (objLinkToPage(d, frame, *last, 0, 0) != 1) return false;
  *last = frame;
  return true;
}

// The project: one design for every disc of the two-up A4 sheet (each disc
// takes the next record) with the box and the three frames.
bool BuildProject(VIEWSTR* view) {
  using namespace sampleproject;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || d->charFormats.count < 1 || d->paraFormats.count < 1) return false;
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* title = AppendEntry(d, d->charFormats);
  if (!title) return false;
  *title = base;
  title->size = static_cast<int16_t>(base.size * 2);
  title->attributes = static_cast<uint16_t>((base.attributes & ~CF_WEIGHT) | 7);
  const uint16_t titleIndex = static_cast<uint16_t>(d->charFormats.count - 1);
  CHARFMTSTR* artist = AppendEntry(d, d->charFormats);
  if (!artist) return false;
  *artist = base;
  artist->size = static_cast<int16_t>(base.size * 3 / 2);
  const uint16_t artistIndex = static_cast<uint16_t>(d->charFormats.count - 1);
  PARAFMTSTR centred = d->paraFormats.entries[0];
  centred.flags = static_cast<uint16_t>((centred.flags & ~0x0007u) | 2);
  const int32_t centredIndex = docInternParaFormat(d, &centred, -1);
  if (centredIndex < 0) return false;
  const uint16_t centre = static_cast<uint16_t>(centredIndex);
  if (d->frameAttributes && !docConvertShade(d, &d->frameAttributes->shade1)) return false;
  if (d->frameShade && !docConvertShade(d, d->frameShade)) return false;
  const std::u16string ref = ShippedRef("KV-FF2-A4");
  if (ref.empty()) return false;
  LAYOUTSETSTR* set = winSetupLayoutSet(nullptr, nullptr, d, view, ref.c_str(), -1, 0, 0, nullptr, nullptr, nullptr,
                                        0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 1);
  if (!set) return false;
  for (int32_t b = 0; b < stkBlockCount(set, 0); ++b) {
    BLOCKSTR* block = mfBlock(set, 0, b);
    if (!mfSetDefaultRows(d, block, 1)) return false;
    LABELDESIGNSTR& row = block->rows[0];
    row.flags = MFROW_WRAP;
    row.playlist = -1;
    // No background: the label is the box and the lines alone.
    for (int32_t side = 0; side < 2; ++side) row.sides[side].flags = 0;
  }
  if (d->pageCount < 2 && !mfAddPages(d, 2 - d->pageCount)) return false;
  OBJECTSTR* last = d->pages[0].firstObject;
  while (last && last->next) last = last->next;
  std::vector<std::u16string> tracks;
  for (int t = 0; t < kTracks; ++t) tracks.push_back(MergeField(3 + t));
  if (!AddLinesFrame(d, {FormatCode(titleIndex) + MergeField(0), FormatCode(titleIndex) + MergeField(1)}, kTitleX,
                     kTitleY, kTitleW, kTitleH, &last, centre) ||
      !AddLinesFrame(d, {FormatCode(artistIndex) + MergeField(2)}, kArtistX, kArtistY, kArtistW, kArtistH, &last,
                     centre) ||
      !AddLinesFrame(d, tracks, kTrackX, kTrackY, kTrackW, kTrackH, &last, 0) ||
      !AddLabelBand(d, NearestColour(d, 0xFFFF00), 0, kBoxY, kDisc, kBoxH, &last))
    return false;
  d->modified = 1;
  return true;
}

bool MakeProject(const std::string& path) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(nullptr);
  bool ok = view && BuildProject(view);
  if (ok) {
    DOCUMENTSTR* d = view->document;
    winPlacePageObjects(d, view);
    const std::u16string name = kvos::ToUtf16(path);
    gxCopyString(d->path, name.c_str(), 261);
    ok = sampleproject::SaveWithPreview(view, name.c_str()) == 1;
  }
  if (view) winFreeLoadedDocument(view);
  return ok;
}

// The reference: the same boxes and lines straight on a cairo PDF surface,
// the labels where the A4 sheet puts them (centred across, 1/1200 inch).
constexpr double kSheetW = 9921, kSheetH = 14031, kLabelTop[2] = {1100, 7600};

void DrawLabel(cairo_t* cr, double left, double top, const std::vector<std::string>& r) {
  cairo_set_source_rgb(cr, 0, 1, 1);
  cairo_rectangle(cr, left, top + kBoxY, kDisc, kBoxH);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  auto line = [&](const std::string& s, double x, double w, double y, bool centred) {
    cairo_text_extents_t e{};
    if (centred) cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, left + x + (centred ? (w - e.x_advance) / 2 : 0), top + y);
    cairo_show_text(cr, s.c_str());
  };
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 400);
  line(r[0], kTitleX, kTitleW, kTitleY + 380, true);
  line(r[1], kTitleX, kTitleW, kTitleY + 840, true);
  cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 300);
  line(r[2], kArtistX, kArtistW, kArtistY + 280, true);
  cairo_set_font_size(cr, 200);
  for (int t = 0; t < kTracks; ++t) line(r[3 + t], kTrackX, kTrackW, kTrackY + 190 + 230 * t, false);
}

// With `discClip` each label is drawn into a group painted through the
// disc's circle, as a print clips a label to its shape: the part of the
// gap that cairo's handling of such a clip takes.
int PrintReference(int records, const std::string& path, bool discClip) {
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), kSheetW * 0.06, kSheetH * 0.06);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, 0.06, 0.06);
  const double left = (kSheetW - kDisc) / 2;
  for (int i = 0; i < records; i += 2) {
    for (int k = 0; k < 2 && i + k < records; ++k) {
      if (discClip) cairo_push_group(cr);
      DrawLabel(cr, left, kLabelTop[k], Record(i + k));
      if (!discClip) continue;
      cairo_pop_group_to_source(cr);
      cairo_save(cr);
      cairo_arc(cr, left + kDisc / 2.0, kLabelTop[k] + kDisc / 2.0, kDisc / 2.0, 0, 2 * M_PI);
      cairo_clip(cr);
      cairo_paint(cr);
      cairo_restore(cr);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(s);
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok ? 0 : 1;
}

struct Measure {
  double wall = 0, cpu = 0;
  long peakKb = 0;
  int status = -1;
};

// Runs `child` in a child process: its wall and processor time, its peak
// resident memory and its exit status.
template <typename F>
Measure InChild(F child) {
  Measure m;
  const double t0 = kvbench::WallNow();
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  if (pid < 0) return m;
  int status = 0;
  rusage u{};
  if (wait4(pid, &status, 0, &u) != pid) return m;
  m.wall = kvbench::WallNow() - t0;
  m.cpu = double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  m.peakKb = u.ru_maxrss;
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m;
}

Measure Designer(const std::string& kvl, const std::string& control) {
  return InChild([&] {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    const std::string arg = "-@:" + control;
    execl(kvl.c_str(), kvl.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
}

std::string Folder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  std::string p(path);
  return p.substr(0, p.rfind('/'));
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

long PdfPages(const std::string& pdf) {
  std::ifstream in(pdf, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  long pages = 0;
  for (size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
    if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--project") return MakeProject(argv[2]) ? 0 : 1;
  if (argc > 3 && std::string(argv[1]) == "--csv") return WriteCsv(argv[2], std::atoi(argv[3])).empty() ? 1 : 0;
  struct stat shm{};
  char tmpl[64];
  std::snprintf(tmpl, sizeof tmpl, "%s/kvdisclabels.XXXXXX", stat("/dev/shm", &shm) == 0 ? "/dev/shm" : "/tmp");
  if (!mkdtemp(tmpl)) {
    std::fprintf(stderr, "no folder for the run\n");
    return 1;
  }
  const std::string dir = tmpl, project = dir + "/labels.kvd", pdf = dir + "/labels.pdf";
  if (InChild([&] { return MakeProject(project) ? 0 : 1; }).status != 0) {
    std::fprintf(stderr, "the label project could not be made\n");
    return 1;
  }
  const std::string kvl = Folder() + "/kvl";
  std::printf("%-44s %9s %9s %9s %7s %7s\n", "run", "wall s", "cpu s", "peak MB", "pages", "status");
  auto row = [&](const std::string& what, const Measure& m) {
    std::printf("%-44s %9.3f %9.3f %9.1f %7ld %7d\n", what.c_str(), m.wall, m.cpu, m.peakKb / 1024.0, PdfPages(pdf),
                m.status);
    std::remove(pdf.c_str());
  };
  const int counts[2] = {1000, 10000};
  Measure ours[2], cairo[2], clipped[2];
  bool ok = true;
  for (int i = 0; i < 2; ++i) {
    const std::string n = std::to_string(counts[i]);
    const std::string csv = WriteCsv(dir + "/records" + n + ".csv", counts[i]);
    cairo[i] = InChild([&] { return PrintReference(counts[i], pdf, false); });
    row("cairo alone: " + n + " labels", cairo[i]);
    clipped[i] = InChild([&] { return PrintReference(counts[i], pdf, true); });
    row("cairo, each label clipped to its disc: " + n, clipped[i]);
    ours[i] = Designer(kvl, ControlFile(dir, project, csv, pdf));
    row("kvl merge print: " + n + " labels", ours[i]);
    ok = ok && ours[i].status == 0 && cairo[i].status == 0;
    std::remove(csv.c_str());
  }
  const double ratio = cairo[1].cpu > 0 ? ours[1].cpu / cairo[1].cpu : 0;
  const double wallRatio = cairo[1].wall > 0 ? ours[1].wall / cairo[1].wall : 0;
  const double growth = ours[0].peakKb ? double(ours[1].peakKb) / ours[0].peakKb : 0;
  std::printf("\n%-56s %9s %7s\n", "target", "measured", "met");
  auto target = [](const char* what, double v, bool met) {
    std::printf("%-56s %9.3f %7s\n", what, v, met ? "yes" : "MISSED");
  };
  target("10,000 labels: cpu within 1.5x of cairo alone", ratio, ratio <= 1.5);
  std::printf("%-56s %9.3f\n", "10,000 labels: wall against cairo alone", wallRatio);
  std::printf("%-56s %9.3f\n", "10,000 labels: cpu against cairo clipping each disc",
              clipped[1].cpu > 0 ? ours[1].cpu / clipped[1].cpu : 0);
  target("10,000 labels: cpu under 1 s", ours[1].cpu, ours[1].cpu < 1);
  target("10,000 labels: peak under 32 MB", ours[1].peakKb / 1024.0, ours[1].peakKb < 32 * 1024);
  target("peak at 10,000 within 1.1x of peak at 1,000", growth, growth <= 1.1);
  std::printf("%-56s %9.3f\n", "cairo clipping each disc: peak growth 1,000 to 10,000",
              clipped[0].peakKb ? double(clipped[1].peakKb) / clipped[0].peakKb : 0);
  // The machine's load as the runs ended: the figures hold for an unloaded
  // core only when it is low.
  double load = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  std::printf("%-56s %9.2f\n", "load average over the last minute", load);
  std::remove(project.c_str());
  std::remove((dir + "/control.xml").c_str());
  rmdir(dir.c_str());
  return ok ? 0 : 1;
}
