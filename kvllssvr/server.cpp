// The Labelflash service object: one drive object of the drive module per
// client, its texts handed out as automation strings.
#include <dlfcn.h>

#include <mutex>
#include <new>
#include <string>

#include "lls/llsserver.h"

namespace {

// Puts the drive interface of a dynamically loaded module behind a reference-counted object and
// turns the module's char16_t buffers into automation strings. kvllsCreateServer makes the object
// and runs FinalConstruct, which obtains the module's entry point and asks it for a drive object;
// if that fails, the caller gets no server. From then on each drive method checks drive_, forwards
// the call and copies returned text into a BSTR the caller owns. The entry point is shared by the
// whole process, while a drive object belongs to one server and is released with it.
constexpr int32_t kTextRoom = 512;

// The drive module, loaded once per process (the first attempt is kept,
// whether it worked or not).
LlsInitFn DriveModule() {
  static std::once_flag once;
  static LlsInitFn init = nullptr;
  std::call_once(once, [] {
    Dl_info info;
    void* lib = nullptr;
    // dladdr tells which file this library was loaded from, so the module is tried beside it
    // first: "/a/b.so" gives "/a/" plus the module's name.
    if (dladdr(reinterpret_cast<void*>(&kvllsCreateServer), &info) && info.dli_fname) {
      std::string path = info.dli_fname;
      const size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + LLS_DRIVE_MODULE;
      lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!lib) lib = dlopen(LLS_DRIVE_MODULE, RTLD_NOW | RTLD_LOCAL);
    // The handle is never closed, so the stored function stays valid for the rest of the process.
    // init stays null when the module or its symbol is not found.
    if (lib) init = reinterpret_cast<LlsInitFn>(dlsym(lib, "LlsInit"));
  });
  return init;
}

class CKVLlsServer final : public IKVLlsServer {
 public:
  HRESULT FinalConstruct() {
    const LlsInitFn init = DriveModule();
    if (!init) return LlsCode(LLS_E_NOMODULE);
    return init(&IID_ILlsDrive, &drive_);
  }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return LlsCode(LLS_E_INVALIDARG);
    if (LlsUuidCompare(iid, IID_IKVLlsServer) == 0 || LlsUuidCompare(iid, IID_IUnknown_Lls) == 0) {
      *out = static_cast<IKVLlsServer*>(this);
      AddRef();
      return 0;
    }
    *out = nullptr;
    return LlsCode(LLS_E_NOINTERFACE);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied first because refs_ no longer exists once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT EnumDrives(int32_t driveNo, BSTR* name) override {
    if (name) *name = nullptr;
    if (!drive_) return LlsCode(LLS_E_NOMODULE);
    char16_t text[kTextRoom] = {};
    const HRESULT r = drive_->EnumDrives(driveNo, text, kTextRoom);
    if (r < 0) return r;
    return Hand(text, name);
  }
  HRESULT PrintBitmap(int32_t deviceNo, int32_t speed, int32_t overlap, BSTR path) override {
    if (!drive_) return LlsCode(LLS_E_NOMODULE);
    return drive_->PrintBitmap(deviceNo, speed, overlap, path);
  }
  HRESULT GetProgress(int32_t* percent) override {
    if (!drive_) return LlsCode(LLS_E_NOMODULE);
    // A local receives the value, so the drive gets a valid pointer even when the caller passes
    // null.
    int32_t value = 0;
    const HRESULT r = drive_->GetProgress(&value);
    if (percent) *percent = value;
    return r;
  }
  HRESULT Abort() override { return drive_ ? drive_->Abort() : LlsCode(LLS_E_NOMODULE); }
  HRESULT GetTimeEstimate(int32_t driveNo, int32_t speed, int32_t overlap, double* time) override {
    return drive_ ? drive_->GetTimeEstimate(driveNo, speed, overlap, time) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT IsLlsDiscLoaded(int32_t driveNo) override {
    return drive_ ? drive_->IsLlsDiscLoaded(driveNo) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT GetDriveCount(int32_t* count) override {
    if (!drive_) return LlsCode(LLS_E_NOMODULE);
    int32_t value = 0;
    const HRESULT r = drive_->GetDriveCount(&value);
    if (count) *count = value;
    return r;
  }
  HRESULT EnumDiskSpeeds(int32_t driveNo, int32_t speedNo, BSTR* speed) override {
    if (!drive_) return LlsCode(LLS_E_NOMODULE);
    if (speed) *speed = nullptr;
    char16_t text[kTextRoom] = {};
    const HRESULT r = drive_->EnumDiskSpeeds(driveNo, speedNo, text, kTextRoom);
    if (r < 0) return r;
    return Hand(text, speed);
  }
  HRESULT EnumDriveInfo(int32_t driveNo, BSTR* vendor, BSTR* product, BSTR* revision) override {
    BSTR* outs[3] = {vendor, product, revision};
    for (BSTR* o : outs)
      if (o) *o = nullptr;
    if (!drive_) return LlsCode(LLS_E_NOMODULE);
    char16_t v[kTextRoom] = {}, p[kTextRoom] = {}, rev[kTextRoom] = {};
    const HRESULT r = drive_->EnumDriveInfo(driveNo, v, kTextRoom, p, kTextRoom, rev, kTextRoom);
    if (r < 0) return r;
    // All three strings are made before any is handed out, so a failed allocation leaves the
    // caller's pointers null and not half filled.
    BSTR made[3] = {LlsAllocString(v), LlsAllocString(p), LlsAllocString(rev)};
    if (!made[0] || !made[1] || !made[2]) {
      for (BSTR s : made) LlsFreeString(s);
      return LlsCode(LLS_E_OUTOFMEMORY);
    }
    for (int i = 0; i < 3; ++i) {
      if (outs[i])
        *outs[i] = made[i];
      else
        LlsFreeString(made[i]);
    }
    return r;
  }

  ~CKVLlsServer() {
    if (drive_) drive_->Release();
  }

 private:
  // Gives ownership of a new string to the caller, or frees it at once when the caller did not ask
  // for it.
  static HRESULT Hand(const char16_t* text, BSTR* out) {
    BSTR s = LlsAllocString(text);
    if (!s) return LlsCode(LLS_E_OUTOFMEMORY);
    if (out)
      *out = s;
    else
      LlsFreeString(s);
    return 0;
  }
  // Starts at 1 for the creator, so kvllsCreateServer hands the object over without calling
  // AddRef.
  ULONG refs_ = 1;
  ILlsDrive* drive_ = nullptr;
};

}  // namespace

HRESULT kvllsCreateServer(IKVLlsServer** server) {
  if (!server) return LlsCode(LLS_E_INVALIDARG);
  *server = nullptr;
  auto* object = new (std::nothrow) CKVLlsServer;
  if (!object) return LlsCode(LLS_E_OUTOFMEMORY);
  if (const HRESULT r = object->FinalConstruct(); r != 0) {
    // Takes the count from 1 to 0, which deletes the object and releases a drive object if one was
    // stored.
    object->Release();
    return r;
  }
  *server = object;
  return 0;
}
