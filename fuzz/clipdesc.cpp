// Fuzz target: the descriptor the private clipboard format carries, as
// another process or version of the designer may have put it. A descriptor
// that is taken must be written back to the same bytes; put on the system
// clipboard by another program, it never counts as this program's content.
#include <cstdlib>
#include <cstring>

#include "fuzztarget.h"
#include "gxwin/clipboard.h"
#include "edit/objclipboard.h"

KV_FUZZ_TARGET(clipdesc) {
  if (size > (1u << 12)) return 0;
  CLIPDESCSTR d{};
  if (txtReadClipboardDescriptor(data, static_cast<uint32_t>(size), &d)) {
    uint8_t again[CLIPDESC_BYTES];
    txtWriteClipboardDescriptor(&d, again);
    if (size != CLIPDESC_BYTES || std::memcmp(again, data, CLIPDESC_BYTES) != 0) std::abort();
  }
  gxTestResetClipboard();
  if (!gxTestSetForeignClipboardData(txtPrivateClipboardFormat(), data, static_cast<uint32_t>(size))) std::abort();
  if (txtClipboardIsOwn(txtPrivateClipboardFormat())) std::abort();
  gxTestResetClipboard();
  return 0;
}
