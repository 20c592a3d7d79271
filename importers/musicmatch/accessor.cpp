// Finding the MUSICMATCH player, binding its accessor library and the
// holder the importer's objects share.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <elf.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "gxmemman/version.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "musicmatch.h"
#include "win32/registry.h"

namespace musicmatch {

namespace {

char16_t g_playerFolder[260];  // 520 bytes, as the App Paths value is read

std::string Utf8(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string(); }

}  // namespace

bool accessorFailed = false;

bool mmIsBrowserTooNew() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", 0, 1, &key) != ERROR_SUCCESS)
    return false;
  BYTE buffer[128] = {};
  DWORD type = 0, size = sizeof buffer - 2;
  bool tooNew = false;
  if (RegQueryValueExW(key, u"Version", nullptr, &type, buffer, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The leading integer of the text.
    const char16_t* text = reinterpret_cast<const char16_t*>(buffer);
    int32_t major = 0;
    const DWORD n = size / 2;
    DWORD i = 0;
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    while (i < n && text[i] >= u'0' && text[i] <= u'9' && major < 100000) major = major * 10 + (text[i++] - u'0');
    tooNew = !negative && major > 6;
  }
  RegCloseKey(key);
  return tooNew;
}

const char16_t* mmFindPlayerFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\MMJB.exe", 0, 1,
                    &key) != ERROR_SUCCESS)
    return nullptr;
  std::memset(g_playerFolder, 0, sizeof g_playerFolder);
  DWORD type = 0, size = sizeof g_playerFolder - 2;  // the last character stays the end
  const LONG read = RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(g_playerFolder), &size);
  const bool closed = RegCloseKey(key) == ERROR_SUCCESS;
  if (read != ERROR_SUCCESS || !closed || (type != REG_SZ && type != REG_EXPAND_SZ)) return nullptr;
  return g_playerFolder;
}

namespace {

bool ReadAt(int fd, uint64_t offset, void* buffer, size_t size) {
  if (offset > uint64_t(INT64_MAX) - size) return false;
  auto* out = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t n = pread(fd, out, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += uint64_t(n);
    size -= size_t(n);
  }
  return true;
}

// The major version of the module open on fd; -1 when it has no record.
int32_t ModuleMajorVersion(int fd) {
  // The record is the module's section ".kvversion" (gxmemman/version.h),
  // found through the section headers of the ELF file.
  Elf64_Ehdr eh{};
  if (!ReadAt(fd, 0, &eh, sizeof eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 ||
      eh.e_shnum > 4096 || eh.e_shstrndx >= eh.e_shnum)
    return -1;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(fd, eh.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr))) return -1;
  const Elf64_Shdr& names = sections[eh.e_shstrndx];
  if (names.sh_size > (1u << 20)) return -1;
  std::string table(names.sh_size, '\0');
  if (!ReadAt(fd, names.sh_offset, table.data(), table.size())) return -1;
  for (const Elf64_Shdr& s : sections) {
    if (s.sh_name >= table.size() || std::strcmp(table.c_str() + s.sh_name, ".kvversion") != 0) continue;
    if (s.sh_size < sizeof(GXMODULEVERSION) || s.sh_type == SHT_NOBITS) return -1;
    GXMODULEVERSION v{};
    if (!ReadAt(fd, s.sh_offset, &v, sizeof v)) return -1;
    return v.major;
  }
  return -1;
}

}  // namespace

int32_t mmModuleMajorVersion(const std::string& path) {
  // Opened without waiting: a FIFO or device in the player's folder is no
  // module and cannot hold the importer.
  const int fd = kvos::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return -1;
  const int32_t major = ModuleMajorVersion(fd);
  close(fd);
  return major;
}

// The debug output goes to the trace.
template <typename T>
AccessorFactory<T>::AccessorFactory() {
  if (kvos::TraceOn()) kvos::Trace("AccessorFactory() created!");
}

template <typename T>
T* AccessorFactory<T>::mmStartAccessor(const char16_t* clientName, const char* fileName) {
  const char16_t* folder = mmFindPlayerFolder();
  if (!folder) return nullptr;
  const std::string dir = Utf8(folder);
  if (MMLength(folder) + std::strlen(fileName) + 2 > 260) return nullptr;
  if (chdir(dir.c_str()) != 0) return nullptr;
  const std::string path = dir + (dir.empty() || dir.back() == '/' ? "" : "/") + fileName;
  // Only a regular file is a library: the file opened here is the one
  // whose version is read and the one loaded (through its descriptor, so
  // nothing put in its place meanwhile is loaded instead).
  const int fd = kvos::OpenRegularFile(path, O_RDONLY);
  if (fd < 0) return nullptr;
  if (ModuleMajorVersion(fd) >= 10) {
    close(fd);
    return nullptr;
  }
  const std::string opened = "/proc/self/fd/" + std::to_string(fd);
  library = dlopen(access(opened.c_str(), R_OK) == 0 ? opened.c_str() : path.c_str(), RTLD_NOW | RTLD_LOCAL);
  close(fd);
  if (!library) return nullptr;
  create = reinterpret_cast<MMACCESSORCREATEPROC>(dlsym(library, "Create"));
  destroy = reinterpret_cast<MMACCESSORDESTROYPROC>(dlsym(library, "Destroy"));
  if (create && destroy) return create(clientName);
  create = nullptr;
  destroy = nullptr;
  const int closed = dlclose(library);
  library = nullptr;
  if (closed != 0) throw std::runtime_error("the accessor library could not be freed");
  return nullptr;
}

template <typename T>
void AccessorFactory<T>::mmStopAccessor(T* accessor) {
  if (destroy) destroy(accessor);
  if (library && dlclose(library) != 0) {
    library = nullptr;
    throw std::runtime_error("the accessor library could not be freed");
  }
  library = nullptr;
  create = nullptr;
  destroy = nullptr;
}

template struct AccessorFactory<iKorvalineAccessor>;

// ---------------------------------------------------------------------------

CPopDir::CPopDir() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer)) remembered_ = buffer;
}

CPopDir::CPopDir(const char16_t* folder) : CPopDir() {
  if (folder && folder[0] && chdir(Utf8(folder).c_str()) != 0) {
    // The folder stays what it was: the accessor's calls see that folder.
  }
}

CPopDir::~CPopDir() {
  if (!remembered_.empty() && chdir(remembered_.c_str()) != 0) {
    // Nothing more can be done; the folder stays where the accessor left it.
  }
}

bool AccessorHolder::Start() {
  CPopDir keep;
  if (accessorFailed) return false;
  try {
    accessor_ = factory_.mmStartAccessor(kClientName, kAccessorFile);
    if (!accessor_) return false;
    MMCopy(work_, accessor_->GetWorkFolder(), 256);
    MMCopy(playlists_, accessor_->GetPlaylistFolder(), 256);
  } catch (...) {
    accessorFailed = true;
  }
  return !accessorFailed;
}

void AccessorHolder::Release() {
  if (--refs_ > 0) return;
  if (accessor_ && !accessorFailed) {
    try {
      factory_.mmStopAccessor(accessor_);
    } catch (...) {
      accessorFailed = true;
    }
  }
  accessor_ = nullptr;
  delete this;
}

HolderRef::HolderRef(AccessorHolder* h) {
  if (h && !accessorFailed) {
    holder = h;
    holder->AddRef();
  }
}

// Given back also after a failure: the holder then frees itself without
// calling the accessor again.
HolderRef::~HolderRef() {
  if (holder) {
    try {
      holder->Release();
    } catch (...) {
      accessorFailed = true;
    }
  }
}

bool mmInit(IBcdMM5Notify* notify) {
  if (!notify) return false;
  if (mmIsBrowserTooNew() || accessorFailed) return true;
  try {
    auto* holder = new AccessorHolder;
    if (holder->Start()) {
      notify->RegisterApplication(new IApplication(notify, holder));
      notify->RegisterMediaFile(new IMediaFile(notify, holder));
      notify->RegisterPlaylistFile(new IPlaylistFile(notify, holder));
    }
    holder->Release();
  } catch (...) {
    accessorFailed = true;
  }
  return true;
}

}  // namespace musicmatch
