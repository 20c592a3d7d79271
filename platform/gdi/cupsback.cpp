// The CUPS back end: destinations, their media and jobs sent as PDF.
//
// Every call that talks to a printer opens its own connection to the
// destination (cupsConnectDest), so a scheduler queue and a printer reached
// by URI are asked the same way, and a job's requests never share their
// connection with anything else.
#include "printer_internal.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "gxwin/print.h"
#include "kvos/trace.h"

namespace {

// libcups and the thirty libraries it brings are loaded when a CUPS
// destination is first asked about, not with every program: a run that
// prints only to the file printers never maps them. The functions used
// below, bound all at once; unbound (the library cannot be loaded), each
// answers as with no scheduler: no destinations, nothing connected, an
// error for every request.
#define KV_CUPS_FUNCTIONS(X)                                                                                   \
  X(cupsAddIntegerOption) X(cupsAddOption) X(cupsCancelDestJob) X(cupsConnectDest) X(cupsCopyDestInfo)          \
  X(cupsCreateDestJob) X(cupsFindDestDefault) X(cupsFindDestSupported) X(cupsFinishDestDocument)               \
  X(cupsFreeDestInfo) X(cupsFreeDests) X(cupsFreeOptions) X(cupsGetDestMediaCount) X(cupsGetDestMediaDefault)  \
  X(cupsGetDestMediaByName) X(cupsGetDestWithURI) X(cupsGetDests2) X(cupsGetNamedDest) X(cupsGetOption) X(cupsLastErrorString)           \
  X(cupsStartDestDocument) X(cupsWriteRequestData) X(httpClose) X(ippGetCount) X(ippGetInteger) X(ippGetRange) \
  X(ippGetResolution) X(ippGetString) X(ippGetValueTag) X(ippNewRequest) X(ippAddString) X(ippAddStrings)      \
  X(cupsDoRequest) X(ippFindAttribute) X(ippDelete) X(cupsSendRequest) X(cupsGetResponse) X(cupsUser)        \
  X(ippAddInteger) X(ippAddBoolean) X(ippGetStatusCode) X(ippLength)

template <typename R>
R Unbound() {
  if constexpr (std::is_void_v<R>) return;
  else if constexpr (std::is_same_v<R, const char*>) return "the CUPS library cannot be loaded";
  else if constexpr (std::is_pointer_v<R>) return nullptr;
  else if constexpr (std::is_same_v<R, ipp_status_t>) return IPP_STATUS_ERROR_INTERNAL;
  else if constexpr (std::is_same_v<R, http_status_t>) return HTTP_STATUS_ERROR;
  else if constexpr (std::is_same_v<R, ipp_tag_t>) return IPP_TAG_ZERO;
  else return R{};  // counts and flags: 0
}
template <typename F>
struct Fallback;
template <typename R, typename... A>
struct Fallback<R (*)(A...)> {
  static R Call(A...) { return Unbound<R>(); }
};

struct CUPSAPI {
#define KV_CUPS_SLOT(name) decltype(&::name) name = Fallback<decltype(&::name)>::Call;
  KV_CUPS_FUNCTIONS(KV_CUPS_SLOT)
#undef KV_CUPS_SLOT
};

const CUPSAPI& CupsApi() {
  static const CUPSAPI api = [] {
    CUPSAPI unbound;
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      if (kvos::TraceOn()) kvos::Trace("printer: the CUPS library cannot be loaded");
      return unbound;
    }
    CUPSAPI bound;
    bool all = true;
#define KV_CUPS_BIND(name)                                       \
  if (void* f = dlsym(lib, #name)) bound.name = reinterpret_cast<decltype(bound.name)>(f); \
  else all = false;
    KV_CUPS_FUNCTIONS(KV_CUPS_BIND)
#undef KV_CUPS_BIND
    // Every function or none; the library stays loaded for the process.
    return all ? bound : unbound;
  }();
  return api;
}

}  // namespace

// The calls below reach libcups through the table.
#define KV_CUPS_CALL(name) CupsApi().name
#define cupsAddIntegerOption KV_CUPS_CALL(cupsAddIntegerOption)
#define cupsAddOption KV_CUPS_CALL(cupsAddOption)
#define cupsCancelDestJob KV_CUPS_CALL(cupsCancelDestJob)
#define cupsConnectDest KV_CUPS_CALL(cupsConnectDest)
#define cupsCopyDestInfo KV_CUPS_CALL(cupsCopyDestInfo)
#define cupsCreateDestJob KV_CUPS_CALL(cupsCreateDestJob)
#define cupsFindDestDefault KV_CUPS_CALL(cupsFindDestDefault)
#define cupsFindDestSupported KV_CUPS_CALL(cupsFindDestSupported)
#define cupsFinishDestDocument KV_CUPS_CALL(cupsFinishDestDocument)
#define cupsFreeDestInfo KV_CUPS_CALL(cupsFreeDestInfo)
#define cupsFreeDests KV_CUPS_CALL(cupsFreeDests)
#define cupsFreeOptions KV_CUPS_CALL(cupsFreeOptions)
#define cupsGetDestMediaCount KV_CUPS_CALL(cupsGetDestMediaCount)
#define cupsGetDestMediaDefault KV_CUPS_CALL(cupsGetDestMediaDefault)
#define cupsGetDestMediaByName KV_CUPS_CALL(cupsGetDestMediaByName)
#define cupsGetDestWithURI KV_CUPS_CALL(cupsGetDestWithURI)
#define cupsGetDests2 KV_CUPS_CALL(cupsGetDests2)
#define cupsGetNamedDest KV_CUPS_CALL(cupsGetNamedDest)
#define cupsGetOption KV_CUPS_CALL(cupsGetOption)
#define cupsLastErrorString KV_CUPS_CALL(cupsLastErrorString)
#define cupsStartDestDocument KV_CUPS_CALL(cupsStartDestDocument)
#define cupsWriteRequestData KV_CUPS_CALL(cupsWriteRequestData)
#define httpClose KV_CUPS_CALL(httpClose)
#define ippGetCount KV_CUPS_CALL(ippGetCount)
#define ippGetInteger KV_CUPS_CALL(ippGetInteger)
#define ippGetRange KV_CUPS_CALL(ippGetRange)
#define ippGetResolution KV_CUPS_CALL(ippGetResolution)
#define ippGetString KV_CUPS_CALL(ippGetString)
#define ippGetValueTag KV_CUPS_CALL(ippGetValueTag)
#define ippNewRequest KV_CUPS_CALL(ippNewRequest)
#define ippAddString KV_CUPS_CALL(ippAddString)
#define ippAddStrings KV_CUPS_CALL(ippAddStrings)
#define cupsDoRequest KV_CUPS_CALL(cupsDoRequest)
#define ippFindAttribute KV_CUPS_CALL(ippFindAttribute)
#define ippDelete KV_CUPS_CALL(ippDelete)
#define cupsSendRequest KV_CUPS_CALL(cupsSendRequest)
#define cupsGetResponse KV_CUPS_CALL(cupsGetResponse)
#define cupsUser KV_CUPS_CALL(cupsUser)
#define ippAddInteger KV_CUPS_CALL(ippAddInteger)
#define ippAddBoolean KV_CUPS_CALL(ippAddBoolean)
#define ippGetStatusCode KV_CUPS_CALL(ippGetStatusCode)
#define ippLength KV_CUPS_CALL(ippLength)

namespace kvgdi {

namespace {

constexpr int kConnectMs = 5000;

void TraceLine(const std::string& line) {
  if (kvos::TraceOn()) kvos::Trace("printer: " + line);
}

// The printers named in KV_IPP_PRINTERS ("name=uri;name=uri").
struct UriPrinter {
  std::string name, uri;
};
std::vector<UriPrinter> UriPrinters() {
  std::vector<UriPrinter> out;
  const char* env = std::getenv("KV_IPP_PRINTERS");
  if (!env) return out;
  std::string list = env;
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = list.find(';', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq != std::string::npos && eq > 0 && eq + 1 < item.size()) {
      UriPrinter p{item.substr(0, eq), item.substr(eq + 1)};
      // Only network printers: a file or device URI never comes from here.
      if (p.uri.rfind("ipp://", 0) == 0 || p.uri.rfind("ipps://", 0) == 0) out.push_back(p);
    }
    at = end + 1;
  }
  return out;
}

// A destination by name: a printer of KV_IPP_PRINTERS, else the
// scheduler's queue. Freed with cupsFreeDests(1, dest).
cups_dest_t* FindDest(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const UriPrinter& p : UriPrinters())
    if (p.name == name) return cupsGetDestWithURI(p.name.c_str(), p.uri.c_str());
  return cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
}

// A connection to the destination: to the scheduler for its queues, to the
// printer itself for a printer known only by its URI (such a destination
// has a device URI and no scheduler URI).
http_t* Connect(cups_dest_t* dest, std::string* resourceOut = nullptr) {
  char resource[1024] = "/";
  const bool direct = !cupsGetOption("printer-uri-supported", dest->num_options, dest->options) &&
                      cupsGetOption("device-uri", dest->num_options, dest->options);
  http_t* http = cupsConnectDest(dest, direct ? CUPS_DEST_FLAGS_DEVICE : CUPS_DEST_FLAGS_NONE, kConnectMs, nullptr,
                                 resource, sizeof resource, nullptr, nullptr);
  if (resourceOut) *resourceOut = resource;
  return http;
}

// The URI requests about the destination name it by: the scheduler's
// queue, else the printer's own address.
std::string DestUri(cups_dest_t* dest) {
  const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
  if (!uri) uri = cupsGetOption("device-uri", dest->num_options, dest->options);
  return uri ? uri : "";
}

// The copies a printer takes: a range, or a single upper bound. Values the
// printer gives that make no range leave the caller's bounds as they are.
void ReadCopiesRange(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, int* copiesMin, int* copiesMax) {
  ipp_attribute_t* a = cupsFindDestSupported(http, dest, info, "copies");
  if (!a) return;
  int upper = 1;
  const int lower = ippGetRange(a, 0, &upper);
  if (ippGetValueTag(a) == IPP_TAG_RANGE && lower >= 1 && upper >= lower) {
    *copiesMin = lower;
    *copiesMax = upper;
  } else if (ippGetValueTag(a) == IPP_TAG_INTEGER) {
    *copiesMax = std::max(1, ippGetInteger(a, 0));
  }
}

}  // namespace

std::vector<std::string> CupsDestinations(std::string* defaultName) {
  std::vector<std::string> names;
  std::string def;
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i) {
    if (dests[i].instance) continue;  // instances share their queue's name
    names.push_back(dests[i].name);
    if (dests[i].is_default) def = dests[i].name;
  }
  cupsFreeDests(n, dests);
  for (const UriPrinter& p : UriPrinters()) names.push_back(p.name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (defaultName) *defaultName = def;
  return names;
}

std::string CupsDefault() {
  std::string def;
  // The default queue alone: cupsGetNamedDest with no name asks for it.
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (dest) {
    def = dest->name;
    cupsFreeDests(1, dest);
  }
  return def;
}

bool CupsExists(const std::string& name) {
  cups_dest_t* dest = FindDest(name);
  if (!dest) return false;
  cupsFreeDests(1, dest);
  return true;
}

bool CupsQueryDriver(const std::string& name, std::string* makeAndModel, std::string* uri) {
  cups_dest_t* dest = FindDest(name);
  if (!dest) return false;
  const char* device = cupsGetOption("device-uri", dest->num_options, dest->options);
  const char* queue = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
  *uri = queue ? queue : device ? device : "";
  // A scheduler's queue says what drives it; a printer reached by URI is
  // asked.
  const char* known = cupsGetOption("printer-make-and-model", dest->num_options, dest->options);
  bool ok = false;
  if (known && known[0]) {
    *makeAndModel = known;
    ok = true;
  } else if (!uri->empty()) {
    char resource[1024] = "/";
    const bool direct = !queue && device;
    http_t* http = cupsConnectDest(dest, direct ? CUPS_DEST_FLAGS_DEVICE : CUPS_DEST_FLAGS_NONE, kConnectMs, nullptr,
                                   resource, sizeof resource, nullptr, nullptr);
    if (http) {
      ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
      if (request) {
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri->c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-make-and-model");
        // cupsDoRequest frees the request.
        if (ipp_t* response = cupsDoRequest(http, request, resource)) {
          if (ipp_attribute_t* a = ippFindAttribute(response, "printer-make-and-model", IPP_TAG_TEXT)) {
            if (const char* v = ippGetString(a, 0, nullptr)) {
              // Outside text: kept to a printer name's length.
              *makeAndModel = std::string(v).substr(0, 255);
              ok = !makeAndModel->empty();
            }
          }
          ippDelete(response);
        }
      }
      httpClose(http);
    }
  }
  cupsFreeDests(1, dest);
  return ok;
}

bool CupsQuery(const std::string& name, const std::string& media, CupsFacts* facts) {
  cups_dest_t* dest = FindDest(name);
  if (!dest) return false;
  bool ok = false;
  http_t* http = Connect(dest);
  cups_dinfo_t* info = http ? cupsCopyDestInfo(http, dest) : nullptr;
  if (info) {
    ok = true;
    cups_size_t size{};
    // The media the printer's settings chose, else (or when the printer no
    // longer knows it) the printer's default.
    if ((!media.empty() && cupsGetDestMediaByName(http, dest, info, media.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size)) ||
        cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
      facts->width = size.width;
      facts->length = size.length;
      facts->left = size.left;
      facts->top = size.top;
      facts->right = size.right;
      facts->bottom = size.bottom;
      facts->media = size.media;
    }
    facts->mediaCount = std::max(0, cupsGetDestMediaCount(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT));
    if (ipp_attribute_t* a = cupsFindDestSupported(http, dest, info, "media-source")) {
      const int count = ippGetCount(a);
      for (int i = 0; i < count; ++i)
        if (const char* s = ippGetString(a, i, nullptr)) facts->bins.push_back(s);
    }
    if (ipp_attribute_t* a = cupsFindDestDefault(http, dest, info, "printer-resolution")) {
      ipp_res_t units;
      int y = 0;
      int x = ippGetResolution(a, 0, &y, &units);
      if (units == IPP_RES_PER_CM) x = x * 254 / 100;
      if (x >= 1 && x <= 9600) facts->dpi = x;
    }
    ReadCopiesRange(http, dest, info, &facts->copiesMin, &facts->copiesMax);
    cupsFreeDestInfo(info);
  }
  if (http) httpClose(http);
  cupsFreeDests(1, dest);
  return ok;
}

namespace {

// A value of a supported or default attribute as the job option takes it:
// keywords as they are, enums and integers as decimal numbers. Empty for
// anything else, or a keyword too long or with characters no option value
// has (the printer is outside data).
std::string OptionValue(ipp_attribute_t* a, int index) {
  const ipp_tag_t tag = ippGetValueTag(a);
  if (tag == IPP_TAG_ENUM || tag == IPP_TAG_INTEGER) return std::to_string(ippGetInteger(a, index));
  if (tag != IPP_TAG_KEYWORD && tag != IPP_TAG_NAME) return std::string();
  const char* s = ippGetString(a, index, nullptr);
  if (!s) return std::string();
  const std::string v = s;
  if (v.empty() || v.size() > kCupsOptionValueMax) return std::string();
  for (char c : v)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.'))
      return std::string();
  return v;
}

}  // namespace

bool CupsQueryOptions(const std::string& name, CupsOptionSet* set) {
  cups_dest_t* dest = FindDest(name);
  if (!dest) return false;
  bool ok = false;
  http_t* http = Connect(dest);
  cups_dinfo_t* info = http ? cupsCopyDestInfo(http, dest) : nullptr;
  if (info) {
    ok = true;
    *set = CupsOptionSet{};
    for (const char* option : kCupsEditedOptions) {
      CupsOptionChoices c;
      c.name = option;
      if (ipp_attribute_t* a = cupsFindDestSupported(http, dest, info, option)) {
        const int count = std::min(ippGetCount(a), kCupsOptionValuesMax);
        for (int i = 0; i < count; ++i) {
          std::string v = OptionValue(a, i);
          if (!v.empty() && std::find(c.values.begin(), c.values.end(), v) == c.values.end())
            c.values.push_back(std::move(v));
        }
      }
      if (ipp_attribute_t* a = cupsFindDestDefault(http, dest, info, option)) c.defaultValue = OptionValue(a, 0);
      set->lists.push_back(std::move(c));
    }
    ReadCopiesRange(http, dest, info, &set->copiesMin, &set->copiesMax);
    cupsFreeDestInfo(info);
  }
  if (http) httpClose(http);
  cupsFreeDests(1, dest);
  return ok;
}

// A job exists at the printer from its start (its id, a printer busy with
// another job, a cancel all answer then), but its document travels only
// once it is whole: kept here while it is drawn, then sent as the job's one
// and last document with its length, so the printer can never take a part
// of it for the whole. A job that ends without its document is cancelled.
struct CupsJob {
  cups_dest_t* dest = nullptr;
  http_t* http = nullptr;
  cups_dinfo_t* info = nullptr;
  std::string resource, uri, title;
  int id = 0;
  bool failed = false;
  std::string document;
};

namespace {

// The largest document a job keeps before it is sent.
constexpr size_t kDocumentMax = size_t(1) << 31;

void FreeJob(CupsJob* job) {
  if (job->info) cupsFreeDestInfo(job->info);
  if (job->http) httpClose(job->http);
  if (job->dest) cupsFreeDests(1, job->dest);
  delete job;
}

// Sends the whole document as the job's last one; true when the printer
// took it.
bool SendDocument(CupsJob* job) {
  ipp_t* request = ippNewRequest(IPP_OP_SEND_DOCUMENT);
  if (!request) return false;
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, job->uri.c_str());
  ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job->id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, job->title.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
  ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
  // The length of the whole body: the request, then the document.
  http_status_t http =
      cupsSendRequest(job->http, request, job->resource.c_str(), ippLength(request) + job->document.size());
  const char* data = job->document.data();
  for (size_t left = job->document.size(); http == HTTP_STATUS_CONTINUE && left > 0;) {
    const size_t n = std::min<size_t>(left, 1u << 20);
    http = cupsWriteRequestData(job->http, data, n);
    data += n;
    left -= n;
  }
  bool ok = false;
  if (http == HTTP_STATUS_CONTINUE) {
    if (ipp_t* response = cupsGetResponse(job->http, job->resource.c_str())) {
      ok = ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
      ippDelete(response);
    }
  }
  ippDelete(request);
  return ok;
}

}  // namespace

CupsJob* CupsStartJob(const std::string& name, const CupsJobOptions& options, std::string* error, int32_t* code) {
  if (code) *code = GX_PRINT_ERR_PRINTER;
  auto* job = new CupsJob;
  job->dest = FindDest(name);
  if (!job->dest) {
    if (error) *error = "no printer named " + name;
    FreeJob(job);
    return nullptr;
  }
  job->http = Connect(job->dest, &job->resource);
  job->info = job->http ? cupsCopyDestInfo(job->http, job->dest) : nullptr;
  job->uri = DestUri(job->dest);
  if (!job->info || job->uri.empty()) {
    if (error) *error = "the printer " + name + " cannot be reached";
    FreeJob(job);
    return nullptr;
  }
  cups_option_t* opts = nullptr;
  int nopts = 0;
  nopts = cupsAddIntegerOption("copies", options.copies, nopts, &opts);
  if (!options.media.empty()) nopts = cupsAddOption("media", options.media.c_str(), nopts, &opts);
  if (!options.source.empty()) nopts = cupsAddOption("media-source", options.source.c_str(), nopts, &opts);
  nopts = cupsAddOption("orientation-requested", options.landscape ? "4" : "3", nopts, &opts);
  // The options chosen in the printer's own settings (media, sides, print
  // quality); the job's own media and source above win.
  for (const auto& [option, value] : options.settings)
    if (!cupsGetOption(option.c_str(), nopts, opts)) nopts = cupsAddOption(option.c_str(), value.c_str(), nopts, &opts);
  job->title = options.title.empty() ? std::string("Korvaline") : options.title;
  ipp_status_t st = cupsCreateDestJob(job->http, job->dest, job->info, &job->id, job->title.c_str(), nopts, opts);
  cupsFreeOptions(nopts, opts);
  if (st > IPP_STATUS_OK_CONFLICTING || job->id <= 0) {
    // A printer busy with another job says so (server-error-busy, or a
    // service that is not available for now): that is not a printer that
    // cannot be opened.
    const bool busy = st == IPP_STATUS_ERROR_BUSY || st == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ||
                      st == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS;
    if (code) *code = busy ? GX_PRINT_ERR_BUSY : GX_PRINT_ERR_REFUSED;
    if (error)
      *error = busy ? "the printer " + name + " is busy and takes no job now: " + cupsLastErrorString()
                    : "the printer " + name + " refused the job: " + cupsLastErrorString();
    FreeJob(job);
    return nullptr;
  }
  TraceLine("job " + std::to_string(job->id) + " on " + name);
  return job;
}

bool CupsWrite(CupsJob* job, const unsigned char* data, size_t length) {
  if (!job || job->failed) return false;
  if (length > kDocumentMax - job->document.size()) {
    TraceLine("job " + std::to_string(job->id) + ": the document is larger than a job takes");
    job->failed = true;
    return false;
  }
  job->document.append(reinterpret_cast<const char*>(data), length);
  return true;
}

bool CupsFinishJob(CupsJob* job) {
  if (!job) return false;
  bool ok = false;
  if (!job->failed) {
    ok = SendDocument(job);
    if (!ok) TraceLine("job " + std::to_string(job->id) + " not accepted: " + cupsLastErrorString());
  }
  if (!ok) {
    CupsCancelJob(job);
    return false;
  }
  TraceLine("job " + std::to_string(job->id) + " sent");
  FreeJob(job);
  return true;
}

void CupsCancelJob(CupsJob* job) {
  if (!job) return;
  // Over a fresh connection: the job's own may have been left in the middle
  // of a request.
  if (job->id > 0) {
    http_t* http = Connect(job->dest);
    if (http) {
      cupsCancelDestJob(http, job->dest, job->id);
      httpClose(http);
    }
    TraceLine("job " + std::to_string(job->id) + " cancelled");
  }
  FreeJob(job);
}

int32_t CupsJobId(const CupsJob* job) { return job ? job->id : 0; }

}  // namespace kvgdi
