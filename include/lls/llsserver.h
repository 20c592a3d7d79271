// The Labelflash service's object and the proxy's road to it. The service
// object (kvllssvr.so) hosts the drive module in its own process and answers
// the nine drive operations with automation strings; the proxy
// (llsbridgesvr.so) gives callers the plain drive contract on top of it, or
// on top of the drive module loaded beside itself when no service answers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lls/llsdrive.h"

// {808A7903-9D96-43FB-9F41-4C376FB87620}
inline constexpr GUID CLSID_CKVLlsServer = {0x808A7903, 0x9D96, 0x43FB, {0x9F, 0x41, 0x4C, 0x37, 0x6F, 0xB8, 0x76, 0x20}};
// {1712E79B-1AA3-4FEC-8747-82CC02317147}
inline constexpr GUID IID_IKVLlsServer = {0x1712E79B, 0x1AA3, 0x4FEC, {0x87, 0x47, 0x82, 0xCC, 0x02, 0x31, 0x71, 0x47}};
// {67385CD6-F66E-4793-928A-66CF5B069121}
inline constexpr GUID LIBID_kvllssvrLib = {0x67385CD6, 0xF66E, 0x4793, {0x92, 0x8A, 0x66, 0xCF, 0x5B, 0x06, 0x91, 0x21}};

// The service's name, as it registers and logs.
#define KVLLS_SERVICE_NAME "Korvaline Labelflash service"

// The class is not registered: no service answers.
constexpr uint32_t LLS_REGDB_E_CLASSNOTREG = 0x80040154;

// Automation strings: zero-terminated wide texts allocated by the side that
// hands them out and freed by the side that receives them.
typedef char16_t* BSTR;

inline BSTR LlsAllocString(const char16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  auto* s = static_cast<char16_t*>(std::malloc((n + 1) * sizeof(char16_t)));
  if (!s) return nullptr;
  if (n) std::memcpy(s, text, n * sizeof(char16_t));
  s[n] = 0;
  return s;
}
inline void LlsFreeString(BSTR s) { std::free(s); }

class IKVLlsServer {
 public:
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
  virtual HRESULT EnumDrives(int32_t driveNo, BSTR* name) = 0;
  virtual HRESULT PrintBitmap(int32_t deviceNo, int32_t rotEncSpeed, int32_t overlap, BSTR pBitmapFileName) = 0;
  virtual HRESULT GetProgress(int32_t* pPercentComplete) = 0;
  virtual HRESULT Abort() = 0;
  virtual HRESULT GetTimeEstimate(int32_t driveNo, int32_t rotEncSpeed, int32_t overlap, double* pTime) = 0;
  virtual HRESULT IsLlsDiscLoaded(int32_t driveNo) = 0;
  virtual HRESULT GetDriveCount(int32_t* pCount) = 0;
  virtual HRESULT EnumDiskSpeeds(int32_t driveNo, int32_t speedNo, BSTR* bSpeed) = 0;
  virtual HRESULT EnumDriveInfo(int32_t driveNo, BSTR* bVendor, BSTR* bProductID, BSTR* bRevision) = 0;

 protected:
  ~IKVLlsServer() = default;
};

#define LLSAPI extern "C" __attribute__((visibility("default")))

// kvllssvr.so: creates one service object (its own drive object from the
// drive module); the creation's answer, the object in *server on success.
LLSAPI HRESULT kvllsCreateServer(IKVLlsServer** server);
typedef HRESULT (*KvllsCreateServerFn)(IKVLlsServer**);

// llsbridgesvr.so: how the proxy reaches a service object. The proxy asks
// this connector first; without one (the default) it asks the system's
// service activation, and falls back to the drive module in its own
// process when that fails. Tests put a connector here that hands out an
// object in the same process.
typedef HRESULT (*LlsServiceConnector)(IKVLlsServer** server);
LLSAPI void llsSetServiceConnector(LlsServiceConnector connector);
