// The Labelflash proxy: the drive contract for callers outside the system,
// served by the Labelflash service when one answers, else by the drive
// module loaded beside this library. A caller cannot tell the roads apart.
#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "lls/llsserver.h"

namespace {

// Read once by each proxy in Init. A null value means ActivateService is asked instead.
std::atomic<LlsServiceConnector> g_connector{nullptr};

// The system's activation of the service class. No service process is
// registered here: it would reach the drives with its caller's own rights,
// so the proxy takes the drive module in its caller's process.
HRESULT ActivateService(IKVLlsServer** server) {
  *server = nullptr;
  return LlsCode(LLS_REGDB_E_CLASSNOTREG);
}

// The drive module beside this library, loaded on the first attempt only.
LlsInitFn LocalDriveModule() {
  // A failed load is remembered as well: init stays null and later calls return it without another
  // attempt.
  static std::once_flag once;
  static LlsInitFn init = nullptr;
  std::call_once(once, [] {
    Dl_info info;
    // The address of a function in this library leads dladdr to the library's own file, whose
    // directory is then searched for the module.
    if (!dladdr(reinterpret_cast<void*>(&ActivateService), &info) || !info.dli_fname) return;
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + LLS_DRIVE_MODULE;
    // The handle is not closed, because the returned function and the objects it makes live in
    // that module. dlsym is given this handle so that it looks in the module and not in this
    // library, which has an LlsInit too.
    if (void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
      init = reinterpret_cast<LlsInitFn>(dlsym(lib, "LlsInit"));
  });
  return init;
}

// Copies an automation string into the caller's buffer (at most `length`
// characters, the terminating NUL included).
void CopyOut(const char16_t* text, char16_t* to, int32_t length) {
  // Without a buffer or any room nothing is written. Otherwise the result is terminated, even for
  // a null text, which becomes an empty string; a length of 4 cuts "ABCDE" to "ABC".
  if (!to || length <= 0) return;
  int32_t i = 0;
  for (; text && text[i] && i < length - 1; ++i) to[i] = text[i];
  to[i] = 0;
}

constexpr size_t kMostPath = 259;

// Holds either a service or a drive object, chosen once in Init, and passes each call to it. The
// service hands out strings it allocates, so those methods copy them into the caller's buffers and
// free them.
class CLlsDrive final : public ILlsDrive {
 public:
  // Tries the service first and the local module after it. If the module cannot be loaded, the
  // caller gets the answer of the service attempt.
  HRESULT Init() {
    HRESULT answer = LlsCode(LLS_E_NOMODULE);
    const LlsServiceConnector connect = g_connector.load();
    answer = connect ? connect(&service_) : ActivateService(&service_);
    if (answer == 0 && service_) return 0;
    // The other methods pick their road by this pointer, so it must be null before the drive
    // module takes over.
    service_ = nullptr;
    if (const LlsInitFn init = LocalDriveModule()) answer = init(&IID_ILlsDrive, &drive_);
    return answer;
  }

  // Both accepted interfaces give the same pointer with a reference added; for any other, *out is
  // set to null.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return LlsCode(LLS_E_INVALIDARG);
    if (LlsUuidCompare(iid, IID_ILlsDrive) == 0 || LlsUuidCompare(iid, IID_IUnknown_Lls) == 0) {
      *out = static_cast<ILlsDrive*>(this);
      AddRef();
      return 0;
    }
    *out = nullptr;
    return LlsCode(LLS_E_NOINTERFACE);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is kept in a local variable because the object no longer exists after the delete.
    // The service or drive reference taken in Init is given back first.
    const ULONG left = --refs_;
    if (left == 0) {
      if (service_) service_->Release();
      if (drive_) drive_->Release();
      delete this;
    }
    return left;
  }

  HRESULT EnumDrives(int32_t driveNo, char16_t* name, int32_t length) override {
    if (service_) {
      BSTR text = nullptr;
      const HRESULT r = service_->EnumDrives(driveNo, &text);
      // Success codes other than 0 also carry a name, hence the test for r >= 0. The string is
      // handed to LlsFreeString whatever the result.
      if (r >= 0) CopyOut(text, name, length);
      LlsFreeString(text);
      return r;
    }
    return drive_ ? drive_->EnumDrives(driveNo, name, length) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT PrintBitmap(int32_t deviceNo, int32_t speed, int32_t overlap, const char16_t* path) override {
    if (service_) {
      std::u16string cut;
      // The service gets a copy of at most kMostPath characters, and a null path reaches it as an
      // empty string. The drive module is given the caller's pointer as it is.
      for (size_t i = 0; path && path[i] && i < kMostPath; ++i) cut += path[i];
      BSTR text = LlsAllocString(cut.c_str());
      if (!text) return LlsCode(LLS_E_OUTOFMEMORY);
      const HRESULT r = service_->PrintBitmap(deviceNo, speed, overlap, text);
      LlsFreeString(text);
      return r;
    }
    return drive_ ? drive_->PrintBitmap(deviceNo, speed, overlap, path) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT GetProgress(int32_t* percent) override {
    if (service_) {
      // The service writes to a local value, so a caller may pass null. If the service leaves it
      // alone, the caller reads 0.
      int32_t value = 0;
      const HRESULT r = service_->GetProgress(&value);
      if (percent) *percent = value;
      return r;
    }
    return drive_ ? drive_->GetProgress(percent) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT Abort() override {
    if (service_) return service_->Abort();
    return drive_ ? drive_->Abort() : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT GetTimeEstimate(int32_t driveNo, int32_t speed, int32_t overlap, double* time) override {
    if (service_) return service_->GetTimeEstimate(driveNo, speed, overlap, time);
    return drive_ ? drive_->GetTimeEstimate(driveNo, speed, overlap, time) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT IsLlsDiscLoaded(int32_t driveNo) override {
    if (service_) return service_->IsLlsDiscLoaded(driveNo);
    return drive_ ? drive_->IsLlsDiscLoaded(driveNo) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT GetDriveCount(int32_t* count) override {
    if (service_) {
      int32_t value = 0;
      const HRESULT r = service_->GetDriveCount(&value);
      if (count) *count = value;
      return r;
    }
    return drive_ ? drive_->GetDriveCount(count) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT EnumDiskSpeeds(int32_t driveNo, int32_t speedNo, char16_t* speed, int32_t length) override {
    if (service_) {
      BSTR text = nullptr;
      const HRESULT r = service_->EnumDiskSpeeds(driveNo, speedNo, &text);
      // Unlike in EnumDrives, a null text leaves the caller's buffer as it was instead of emptying
      // it.
      if (r >= 0 && text) CopyOut(text, speed, length);
      LlsFreeString(text);
      return r;
    }
    return drive_ ? drive_->EnumDiskSpeeds(driveNo, speedNo, speed, length) : LlsCode(LLS_E_NOMODULE);
  }
  HRESULT EnumDriveInfo(int32_t driveNo, char16_t* vendor, int32_t vendorLength, char16_t* product,
                        int32_t productLength, char16_t* revision, int32_t revisionLength) override {
    if (service_) {
      // Each string is cut to the length of its own buffer, and all three are released even when
      // the call failed.
      BSTR v = nullptr, p = nullptr, rev = nullptr;
      const HRESULT r = service_->EnumDriveInfo(driveNo, &v, &p, &rev);
      if (r >= 0) {
        CopyOut(v, vendor, vendorLength);
        CopyOut(p, product, productLength);
        CopyOut(rev, revision, revisionLength);
      }
      LlsFreeString(v);
      LlsFreeString(p);
      LlsFreeString(rev);
      return r;
    }
    return drive_ ? drive_->EnumDriveInfo(driveNo, vendor, vendorLength, product, productLength, revision,
                                          revisionLength)
                  : LlsCode(LLS_E_NOMODULE);
  }

 private:
  // Starts at 1 for the creator; LlsInit passes that reference on to its caller.
  std::atomic<ULONG> refs_{1};
  IKVLlsServer* service_ = nullptr;
  ILlsDrive* drive_ = nullptr;
};

}  // namespace

// Affects proxies made after this call; existing ones keep the road they took in Init.
void llsSetServiceConnector(LlsServiceConnector connector) { g_connector = connector; }

// Only ILlsDrive can be asked for here. On failure *drive is left untouched, and releasing the
// proxy's single reference deletes it.
HRESULT LlsInit(const GUID* iid, ILlsDrive** drive) {
  if (!iid || !drive || LlsUuidCompare(*iid, IID_ILlsDrive) != 0) return LlsCode(LLS_E_NOINTERFACE);
  auto* proxy = new (std::nothrow) CLlsDrive;
  if (!proxy) return LlsCode(LLS_E_OUTOFMEMORY);
  if (const HRESULT r = proxy->Init(); r != 0) {
    proxy->Release();
    return r;
  }
  *drive = proxy;
  return 0;
}
