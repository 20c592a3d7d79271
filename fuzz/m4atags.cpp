// Fuzz target: M4A files. The bytes are walked for the track header and
// the metadata; a cover found must lie inside the bytes.
#include <cstdlib>

#include "fuzztarget.h"
#include "m4a.h"

KV_FUZZ_TARGET(m4atags) {
  if (size > (4u << 20)) return 0;
  itunes::M4aTags tags;
  itunes::m4aReadTags(data, size, &tags);
  if (tags.coverOffset + tags.coverLength > size) std::abort();  // a cover past the end
  if (tags.title.size() > 2047 || tags.seconds > 59) std::abort();
  return 0;
}
