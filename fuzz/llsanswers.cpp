// Fuzz target: a drive's answers as the Labelflash drive module reads them.
// The input is split into the drive's INQUIRY data (56 bytes), its vendor
// page (200 bytes) and its READ TOC data (the rest); a simulated drive gives
// them, and the module lists the drive and runs every query on it.
#include <algorithm>
#include <cstdlib>

#include "fuzztarget.h"
#include "lls/llsdrive.h"
#include "lls/simdrive.h"

KV_FUZZ_TARGET(llsanswers) {
  if (size > 4096) return 0;
  aspi::SimDriveSetup setup;
  const size_t inquiry = std::min<size_t>(size, 56);
  setup.inquiry.assign(data, data + inquiry);
  const size_t page = std::min<size_t>(size - inquiry, 200);
  std::copy(data + inquiry, data + inquiry + page, setup.page.begin());
  setup.toc.assign(data + inquiry + page, data + size);
  if (setup.inquiry.empty()) setup.inquiry.push_back(0);
  if (setup.toc.empty()) setup.toc.push_back(0);
  aspi::SimDrive drive(setup);
  aspi::aspiUseSimulatedDrives({&drive});
  ILlsDrive* lls = nullptr;
  if (LlsInit(&IID_ILlsDrive, &lls) == 0) {
    int32_t count = 0;
    lls->GetDriveCount(&count);
    if (count < 0 || count > 1) std::abort();
    for (int32_t d = 0; d < count; ++d) {
      char16_t name[64], v[16], p[16], r[8], speed[32];
      lls->EnumDrives(d, name, 64);
      lls->EnumDriveInfo(d, v, 16, p, 16, r, 8);
      for (int32_t s = -1; s <= 8; ++s) lls->EnumDiskSpeeds(d, s, speed, 32);
      double minutes = 0;
      for (int32_t s = 0; s < 8; ++s)
        for (int32_t overlap : {0, 1, 16, 70000}) lls->GetTimeEstimate(d, s, overlap, &minutes);
      lls->IsLlsDiscLoaded(d);
    }
    lls->Release();
  }
  aspi::aspiUseDevices(nullptr);
  return 0;
}
