// Compound files: structured storage holding the stream "CONTENTS".
//
// The stream is held in memory while open. A commit writes a whole new
// compound file (the stream and every other entry of the current file) to
// a temporary file created exclusively in the target's folder, syncs it and
// renames it over the target, so the target is always either the old or the
// new file. A revert reloads the stream from the file.
//
// libgsf (with glib, gobject, gio and libxml2 behind it) is loaded the first
// time a compound file is opened or written, not with every program that
// links this library: a run that never touches one, a command-line print
// among them, no longer maps and relocates that chain at start. Without the
// library every compound-file operation fails as an unreadable file does.
#include <dlfcn.h>
#include <fcntl.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "kvos/fileio.h"
#include "path_internal.h"
#include "stream_internal.h"

namespace gxstream {
namespace {

const char kContents[] = "CONTENTS";
const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The libgsf and gobject functions used here, bound on first use.
struct GsfApi {
  decltype(&::gsf_init) init = nullptr;
  decltype(&::gsf_input_stdio_new) input_stdio_new = nullptr;
  decltype(&::gsf_infile_msole_new) infile_msole_new = nullptr;
  decltype(&::gsf_infile_child_by_name) infile_child_by_name = nullptr;
  decltype(&::gsf_infile_child_by_index) infile_child_by_index = nullptr;
  decltype(&::gsf_infile_name_by_index) infile_name_by_index = nullptr;
  decltype(&::gsf_infile_num_children) infile_num_children = nullptr;
  decltype(&::gsf_infile_get_type) infile_get_type = nullptr;
  decltype(&::gsf_input_size) input_size = nullptr;
  decltype(&::gsf_input_read) input_read = nullptr;
  decltype(&::gsf_input_remaining) input_remaining = nullptr;
  decltype(&::gsf_output_memory_new) output_memory_new = nullptr;
  decltype(&::gsf_output_memory_get_bytes) output_memory_get_bytes = nullptr;
  decltype(&::gsf_output_write) output_write = nullptr;
  decltype(&::gsf_output_close) output_close = nullptr;
  decltype(&::gsf_output_size) output_size = nullptr;
  decltype(&::gsf_outfile_msole_new) outfile_msole_new = nullptr;
  decltype(&::gsf_outfile_new_child) outfile_new_child = nullptr;
  decltype(&::g_object_unref) object_unref = nullptr;
  decltype(&::g_type_check_instance_is_a) type_is_a = nullptr;
};

template <typename F>
bool Bind(void* library, const char* name, F* slot) {
  void* f = dlsym(library, name);
  if (f) *slot = reinterpret_cast<F>(f);
  return f != nullptr;
}

// The bound table, or null when the library cannot be loaded or lacks one
// of the functions. The library stays loaded for the rest of the process.
const GsfApi* Gsf() {
  static const GsfApi* api = [] () -> const GsfApi* {
    void* lib = dlopen("libgsf-1.so.114", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static GsfApi a;
    // gobject's functions are found through the library's own dependencies.
    const bool all = Bind(lib, "gsf_init", &a.init) && Bind(lib, "gsf_input_stdio_new", &a.input_stdio_new) &&
                     Bind(lib, "gsf_infile_msole_new", &a.infile_msole_new) &&
                     Bind(lib, "gsf_infile_child_by_name", &a.infile_child_by_name) &&
                     Bind(lib, "gsf_infile_child_by_index", &a.infile_child_by_index) &&
                     Bind(lib, "gsf_infile_name_by_index", &a.infile_name_by_index) &&
                     Bind(lib, "gsf_infile_num_children", &a.infile_num_children) &&
                     Bind(lib, "gsf_infile_get_type", &a.infile_get_type) &&
                     Bind(lib, "gsf_input_size", &a.input_size) && Bind(lib, "gsf_input_read", &a.input_read) &&
                     Bind(lib, "gsf_input_remaining", &a.input_remaining) &&
                     Bind(lib, "gsf_output_memory_new", &a.output_memory_new) &&
                     Bind(lib, "gsf_output_memory_get_bytes", &a.output_memory_get_bytes) &&
                     Bind(lib, "gsf_output_write", &a.output_write) &&
                     Bind(lib, "gsf_output_close", &a.output_close) &&
                     Bind(lib, "gsf_output_size", &a.output_size) &&
                     Bind(lib, "gsf_outfile_msole_new", &a.outfile_msole_new) &&
                     Bind(lib, "gsf_outfile_new_child", &a.outfile_new_child) &&
                     Bind(lib, "g_object_unref", &a.object_unref) &&
                     Bind(lib, "g_type_check_instance_is_a", &a.type_is_a);
    if (!all) return nullptr;
    a.init();
    return &a;
  }();
  return api;
}

// Whether an entry read from a compound file is a storage (it has children).
bool IsStorage(const GsfApi& g, GsfInput* entry) {
  return g.type_is_a(reinterpret_cast<GTypeInstance*>(entry), g.infile_get_type()) &&
         g.infile_num_children(reinterpret_cast<GsfInfile*>(entry)) >= 0;
}

// Opens the compound file at path for reading; null when it is none.
GsfInfile* OpenInfile(const GsfApi& g, const std::string& path) {
  GsfInput* input = g.input_stdio_new(path.c_str(), nullptr);
  if (!input) return nullptr;
  GsfInfile* infile = g.infile_msole_new(input, nullptr);
  g.object_unref(input);
  return infile;
}

// Reads the whole "CONTENTS" stream. 1 read, 0 absent, -1 unreadable.
// A stream is stored inside its file, so one that says it is longer than
// the file is damaged and is not allocated.
int ReadContents(const GsfApi& g, GsfInfile* infile, const std::string& path, std::vector<uint8_t>* out) {
  GsfInput* child = g.infile_child_by_name(infile, kContents);
  if (!child) return 0;
  int r = 1;
  if (IsStorage(g, child)) {
    r = 0;  // a storage of that name is not the stream
  } else {
    gsf_off_t size = g.input_size(child);
    struct stat st;
    if (size < 0 || ::stat(path.c_str(), &st) != 0 || size > st.st_size) {
      r = -1;
    } else {
      try {
        out->assign(static_cast<size_t>(size), 0);
        if (size > 0 && !g.input_read(child, static_cast<size_t>(size), out->data())) r = -1;
      } catch (...) {
        r = -1;
      }
    }
  }
  g.object_unref(child);
  return r;
}

bool CopyInput(const GsfApi& g, GsfInput* in, GsfOutput* out) {
  uint8_t buf[16384];
  gsf_off_t left = g.input_remaining(in);
  while (left > 0) {
    size_t n = left > static_cast<gsf_off_t>(sizeof buf) ? sizeof buf : static_cast<size_t>(left);
    if (!g.input_read(in, n, buf) || !g.output_write(out, n, buf)) return false;
    left -= static_cast<gsf_off_t>(n);
  }
  return true;
}

// Copies every entry of in except the top-level "CONTENTS" into out.
bool CopyEntries(const GsfApi& g, GsfInfile* in, GsfOutfile* out, bool top, int depth) {
  if (depth > 64) return false;
  int n = g.infile_num_children(in);
  for (int i = 0; i < n; ++i) {
    const char* name = g.infile_name_by_index(in, i);
    if (!name || (top && std::strcmp(name, kContents) == 0)) continue;
    GsfInput* child = g.infile_child_by_index(in, i);
    if (!child) return false;
    bool dir = IsStorage(g, child);
    GsfOutput* oc = g.outfile_new_child(out, name, dir);
    bool ok = oc != nullptr;
    if (ok) ok = dir ? CopyEntries(g, reinterpret_cast<GsfInfile*>(child), reinterpret_cast<GsfOutfile*>(oc), false,
                                   depth + 1)
                     : CopyInput(g, child, oc);
    if (oc) {
      if (!g.output_close(oc)) ok = false;
      g.object_unref(oc);
    }
    g.object_unref(child);
    if (!ok) return false;
  }
  return true;
}

// Writes the compound file: "CONTENTS" from data and, with keepOthers,
// the other entries of the current file at path (when it is a compound file).
bool WriteCompound(const std::string& path, const std::vector<uint8_t>& data, bool keepOthers) {
  const GsfApi* api = Gsf();
  if (!api) return false;
  const GsfApi& g = *api;
  GsfOutput* mem = g.output_memory_new();
  if (!mem) return false;
  bool ok = false;
  GsfOutfile* out = g.outfile_msole_new(mem);
  if (out) {
    ok = true;
    if (GsfInfile* old = keepOthers && IsCompoundFile(path) ? OpenInfile(g, path) : nullptr) {
      ok = CopyEntries(g, old, out, true, 0);
      g.object_unref(old);
    }
    GsfOutput* child = ok ? g.outfile_new_child(out, kContents, FALSE) : nullptr;
    if (!child) {
      ok = false;
    } else {
      if (!data.empty() && !g.output_write(child, data.size(), data.data())) ok = false;
      if (!g.output_close(child)) ok = false;
      g.object_unref(child);
    }
    if (!g.output_close(reinterpret_cast<GsfOutput*>(out))) ok = false;
    g.object_unref(out);
  }
  if (ok) {
    const guint8* bytes = g.output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(mem));
    gsf_off_t written = g.output_size(mem);
    ok = written >= 0 && (bytes != nullptr || written == 0);
    size_t size = ok ? static_cast<size_t>(written) : 0;

    // Replaced whole: a crash leaves the old file or the new one. The file
    // keeps the permissions it had.
    ok = ok && kvos::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes), size),
                                 kvos::ReplaceMode::KeepOld);
  }
  g.object_unref(mem);
  return ok;
}

// Holds the file open so that its device and inode stay its own.
void Pin(Compound* c) {
  if (c->pin >= 0) ::close(c->pin);
  c->pin = kvos::OpenRegularFile(c->nativePath, O_RDONLY);
}

}  // namespace

bool IsCompoundFile(const std::string& path) {
  // Never waits on a FIFO or device: only a regular file is looked at.
  int fd = kvos::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return false;
  uint8_t head[8];
  ssize_t n;
  do {
    n = ::read(fd, head, sizeof head);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n == 8 && std::memcmp(head, kSignature, 8) == 0;
}

Compound* CompoundCreate(const std::string& path) {
  auto* c = new (std::nothrow) Compound;
  if (!c) return nullptr;
  try {
    c->nativePath = path;
  } catch (...) {
    delete c;
    return nullptr;
  }
  c->hasContents = true;
  // Creating replaces any file at the path with an empty compound file; a
  // failure leaves the old file as it was and no half-made file behind.
  if (!WriteCompound(path, c->data, false)) {
    delete c;
    return nullptr;
  }
  Pin(c);
  return c;
}

int CompoundOpen(const std::string& path, Compound** out) {
  *out = nullptr;
  const GsfApi* g = Gsf();
  if (!g) return -1;
  GsfInfile* infile = OpenInfile(*g, path);
  if (!infile) return -1;
  auto* c = new (std::nothrow) Compound;
  if (!c) {
    g->object_unref(infile);
    return -1;
  }
  int r;
  try {
    c->nativePath = path;
    r = ReadContents(*g, infile, path, &c->data);
  } catch (...) {
    r = -1;
  }
  g->object_unref(infile);
  if (r <= 0) {
    delete c;
    return r;
  }
  c->hasContents = true;
  Pin(c);
  *out = c;
  return 1;
}

bool CompoundCommit(Compound* c) {
  if (!c || !WriteCompound(c->nativePath, c->data, true)) return false;
  Pin(c);
  return true;
}

bool CompoundRevert(Compound* c) {
  if (!c) return false;
  const GsfApi* g = Gsf();
  if (!g) return false;
  GsfInfile* infile = OpenInfile(*g, c->nativePath);
  if (!infile) return false;
  std::vector<uint8_t> data;
  int r;
  try {
    r = ReadContents(*g, infile, c->nativePath, &data);
  } catch (...) {
    r = -1;
  }
  g->object_unref(infile);
  if (r < 0) return false;
  c->data.swap(data);  // a file without the stream reverts to empty
  return true;
}

void CompoundFree(Compound* c) {
  if (c && c->pin >= 0) ::close(c->pin);
  delete c;
}

}  // namespace gxstream
