// The drive object behind LlsInit: the list of Labelflash drives, the
// queries on them and the label write.
#include <cstdio>
#include <cstring>
#include <new>

#include "llsbridge.h"

namespace lls {

namespace {

// Writes an 8-bit format's output as wide characters.
void Widen(const char* text, char16_t* to, int32_t room) {
  // room counts the terminator, so at most room - 1 characters are copied; going through uint8_t
  // keeps bytes above 0x7F from being sign-extended.
  int32_t i = 0;
  for (; text[i] && i < room - 1; ++i) to[i] = char16_t(uint8_t(text[i]));
  if (room > 0) to[i] = 0;
}

}  // namespace

CLlsDrive::CLlsDrive() {
  page_.Bind(&io_);
  writer_.Bind(&io_, &page_);
}

// A running write uses io_ and page_, so it has to end before those members are destroyed.
CLlsDrive::~CLlsDrive() { writer_.StopAndWait(); }

// A negative count means the layer gave nothing usable; zero drives still counts as success.
HRESULT CLlsDrive::Init() {
  driveCount_ = io_.EnumDrives();
  return driveCount_ < 0 ? LlsCode(LLS_E_NOLAYER) : 0;
}

HRESULT CLlsDrive::QueryInterface(const GUID& iid, void** out) {
  if (!out) return LlsCode(LLS_E_INVALIDARG);
  if (LlsUuidCompare(iid, IID_ILlsDrive) == 0 || LlsUuidCompare(iid, IID_IUnknown_Lls) == 0) {
    *out = static_cast<ILlsDrive*>(this);
    // The caller now holds a reference of its own and gives it back with Release, which deletes
    // the object at zero.
    AddRef();
    return 0;
  }
  *out = nullptr;
  return LlsCode(LLS_E_NOINTERFACE);
}

ULONG CLlsDrive::AddRef() { return ++refs_; }

ULONG CLlsDrive::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT CLlsDrive::EnumDrives(int32_t driveNo, char16_t* name, int32_t length) {
  // Five is the four-character prefix, such as " 1: ", plus the terminator.
  if (!ValidDrive(driveNo) || !name || length < 5) return LlsCode(LLS_E_INVALIDARG);
  char prefix[16];
  const int32_t letter = io_.DriveLetter(driveNo);
  if (letter >= 0)
    std::snprintf(prefix, sizeof prefix, "%c: ", char('A' + letter));
  else
    std::snprintf(prefix, sizeof prefix, "%2d: ", int(driveNo + 1));
  int32_t at = 0;
  for (const char* p = prefix; *p; ++p) name[at++] = char16_t(*p);
  const std::u16string text = DisplayText(io_.Drives()[driveNo]);
  int32_t remaining = length;
  // Stopping at 5 keeps back those same five places: with length 20 at most 15 characters of text
  // follow a four-character prefix, and the terminator takes the last place.
  for (size_t i = 0; i < text.size() && remaining > 5; ++i, --remaining) name[at++] = text[i] == u'\t' ? u' ' : text[i];
  name[at] = 0;
  return 0;
}

HRESULT CLlsDrive::PrintBitmap(int32_t deviceNo, int32_t rotEncSpeed, int32_t overlap, const char16_t* path) {
  if (!ValidDrive(deviceNo)) return LlsCode(LLS_E_INVALIDARG);
  return writer_.PrintBitmap(deviceNo, rotEncSpeed, overlap, path);
}

HRESULT CLlsDrive::GetProgress(int32_t* pPercentComplete) { return writer_.GetProgress(pPercentComplete); }

HRESULT CLlsDrive::Abort() { return writer_.Abort(); }

HRESULT CLlsDrive::GetTimeEstimate(int32_t driveNo, int32_t rotEncSpeed, int32_t overlap, double* pTime) {
  if (!ValidDrive(driveNo)) return LlsCode(LLS_E_INVALIDARG);
  return writer_.GetTimeEstimate(driveNo, rotEncSpeed, overlap, pTime);
}

HRESULT CLlsDrive::IsLlsDiscLoaded(int32_t driveNo) {
  if (!ValidDrive(driveNo)) return LlsCode(LLS_E_INVALIDARG);
  // The drive belongs to a running write until it ends.
  if (writer_.Running()) return LlsCode(LLS_E_LOCKED);
  io_.SelectDrive(driveNo);
  io_.LoadMedium();
  // A failed read and a disc of another kind both end in LLS_S_FALSE, so callers cannot tell them
  // apart.
  if (io_.ReadToc(2, 0, 260) && io_.ReadBuffer()[8] == 0x70) return 0;
  return LlsCode(LLS_S_FALSE);
}

HRESULT CLlsDrive::GetDriveCount(int32_t* pCount) {
  if (pCount) *pCount = driveCount_;
  return 0;
}

HRESULT CLlsDrive::EnumDiskSpeeds(int32_t driveNo, int32_t speedNo, char16_t* speed, int32_t length) {
  if (!ValidDrive(driveNo)) return LlsCode(LLS_E_INVALIDARG);
  if (writer_.Running()) return LlsCode(LLS_E_LOCKED);
  // The page is read from the drive selected here, so the order matters: the entry count and
  // speeds must belong to driveNo.
  io_.SelectDrive(driveNo);
  if (!page_.Read()) return LlsCode(LLS_E_NOPAGE);
  // The unsigned comparison also refuses a negative speedNo, which becomes a huge value.
  if (uint32_t(speedNo) >= uint32_t(page_.EntryCount())) return LlsCode(LLS_E_SPEED);
  double rpm, factor;
  // An entry with a zero denominator leaves speed unwritten although the call returns 0; otherwise
  // 4500 and 45 become " 4500rpm / 45.00x".
  if (page_.SpeedEntry(speedNo, &rpm, &factor) && speed && length > 0) {
    char text[64];
    std::snprintf(text, sizeof text, " %04drpm / %.02fx", int(rpm), factor);
    Widen(text, speed, length);
  }
  return 0;
}

HRESULT CLlsDrive::EnumDriveInfo(int32_t driveNo, char16_t* vendor, int32_t vendorLength, char16_t* product,
                                 int32_t productLength, char16_t* revision, int32_t revisionLength) {
  if (!ValidDrive(driveNo)) return LlsCode(LLS_E_INVALIDARG);
  const std::u16string text = DisplayText(io_.Drives()[driveNo]);
  char16_t* buffers[3] = {vendor, product, revision};
  const int32_t lengths[3] = {vendorLength, productLength, revisionLength};
  size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    // The text is vendor, product and revision joined by tabs; min turns a missing tab into the
    // end of the text, so absent fields come out as empty strings.
    const size_t end = std::min(text.find(u'\t', at), text.size());
    if (buffers[part] && lengths[part] > 0) {
      int32_t n = 0;
      for (size_t i = at; i < end && n < lengths[part] - 1; ++i) buffers[part][n++] = text[i];
      buffers[part][n] = 0;
    }
    at = end < text.size() ? end + 1 : text.size();
  }
  return 0;
}

}  // namespace lls

HRESULT LlsInit(const GUID* iid, ILlsDrive** drive) {
  if (!iid || !drive || LlsUuidCompare(*iid, IID_ILlsDrive) != 0) return LlsCode(LLS_E_NOINTERFACE);
  auto* object = new (std::nothrow) lls::CLlsDrive;
  if (!object) return LlsCode(LLS_E_OUTOFMEMORY);
  // *drive is set only after Init succeeds, so on failure the caller's pointer keeps its former
  // value.
  if (const HRESULT r = object->Init(); r != 0) {
    object->Release();
    return r;
  }
  *drive = object;
  return 0;
}
