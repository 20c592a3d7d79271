// Compound files: structured storage holding the stream "CONTENTS".
//
// The stream is held in memory while open. A commit writes a whole new
// compound file (the stream and every other entry of the current file) to
// a temporary file created exclusively in the target's folder, syncs it and
// renames it over the target, so the target is always either the old or the
// new file. A revert reloads the stream from the file.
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

void InitGsf() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

// Opens the compound file at path for reading; null when it is none.
GsfInfile* OpenInfile(const std::string& path) {
  InitGsf();
  GsfInput* input = gsf_input_stdio_new(path.c_str(), nullptr);
  if (!input) return nullptr;
  GsfInfile* infile = gsf_infile_msole_new(input, nullptr);
  g_object_unref(input);
  return infile;
}

// Reads the whole "CONTENTS" stream. 1 read, 0 absent, -1 unreadable.
int ReadContents(GsfInfile* infile, std::vector<uint8_t>* out) {
  GsfInput* child = gsf_infile_child_by_name(infile, kContents);
  if (!child) return 0;
  int r = 1;
  if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
    r = 0;  // a storage of that name is not the stream
  } else {
    gsf_off_t size = gsf_input_size(child);
    try {
      out->assign(static_cast<size_t>(size), 0);
      if (size > 0 && !gsf_input_read(child, static_cast<size_t>(size), out->data())) r = -1;
    } catch (...) {
      r = -1;
    }
  }
  g_object_unref(child);
  return r;
}

bool CopyInput(GsfInput* in, GsfOutput* out) {
  uint8_t buf[16384];
  gsf_off_t left = gsf_input_remaining(in);
  while (left > 0) {
    size_t n = left > static_cast<gsf_off_t>(sizeof buf) ? sizeof buf : static_cast<size_t>(left);
    if (!gsf_input_read(in, n, buf) || !gsf_output_write(out, n, buf)) return false;
    left -= static_cast<gsf_off_t>(n);
  }
  return true;
}

// Copies every entry of in except the top-level "CONTENTS" into out.
bool CopyEntries(GsfInfile* in, GsfOutfile* out, bool top, int depth) {
  if (depth > 64) return false;
  int n = gsf_infile_num_children(in);
  for (int i = 0; i < n; ++i) {
    const char* name = gsf_infile_name_by_index(in, i);
    if (!name || (top && std::strcmp(name, kContents) == 0)) continue;
    GsfInput* child = gsf_infile_child_by_index(in, i);
    if (!child) return false;
    bool dir = GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0;
    GsfOutput* oc = gsf_outfile_new_child(out, name, dir);
    bool ok = oc != nullptr;
    if (ok) ok = dir ? CopyEntries(GSF_INFILE(child), GSF_OUTFILE(oc), false, depth + 1)
                     : CopyInput(child, oc);
    if (oc) {
      if (!gsf_output_close(oc)) ok = false;
      g_object_unref(oc);
    }
    g_object_unref(child);
    if (!ok) return false;
  }
  return true;
}

// Writes the compound file: "CONTENTS" from data and, with keepOthers,
// the other entries of the current file at path (when it is a compound file).
bool WriteCompound(const std::string& path, const std::vector<uint8_t>& data, bool keepOthers) {
  InitGsf();
  GsfOutput* mem = gsf_output_memory_new();
  if (!mem) return false;
  bool ok = false;
  GsfOutfile* out = gsf_outfile_msole_new(mem);
  if (out) {
    ok = true;
    if (GsfInfile* old = keepOthers && IsCompoundFile(path) ? OpenInfile(path) : nullptr) {
      ok = CopyEntries(old, out, true, 0);
      g_object_unref(old);
    }
    GsfOutput* child = ok ? gsf_outfile_new_child(out, kContents, FALSE) : nullptr;
    if (!child) {
      ok = false;
    } else {
      if (!data.empty() && !gsf_output_write(child, data.size(), data.data())) ok = false;
      if (!gsf_output_close(child)) ok = false;
      g_object_unref(child);
    }
    if (!gsf_output_close(GSF_OUTPUT(out))) ok = false;
    g_object_unref(out);
  }
  if (ok) {
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(mem));
    size_t size = static_cast<size_t>(gsf_output_size(mem));
    ok = bytes != nullptr || size == 0;

    // Replaced whole: a crash leaves the old file or the new one. The file
    // keeps the permissions it had.
    ok = ok && kvos::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes), size),
                                 kvos::ReplaceMode::KeepOld);
  }
  g_object_unref(mem);
  return ok;
}

// Holds the file open so that its device and inode stay its own.
void Pin(Compound* c) {
  if (c->pin >= 0) ::close(c->pin);
  c->pin = ::open(c->nativePath.c_str(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

bool IsCompoundFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
  GsfInfile* infile = OpenInfile(path);
  if (!infile) return -1;
  auto* c = new (std::nothrow) Compound;
  if (!c) {
    g_object_unref(infile);
    return -1;
  }
  int r;
  try {
    c->nativePath = path;
    r = ReadContents(infile, &c->data);
  } catch (...) {
    r = -1;
  }
  g_object_unref(infile);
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
  GsfInfile* infile = OpenInfile(c->nativePath);
  if (!infile) return false;
  std::vector<uint8_t> data;
  int r = ReadContents(infile, &data);
  g_object_unref(infile);
  if (r < 0) return false;
  c->data.swap(data);  // a file without the stream reverts to empty
  return true;
}

void CompoundFree(Compound* c) {
  if (c && c->pin >= 0) ::close(c->pin);
  delete c;
}

}  // namespace gxstream
