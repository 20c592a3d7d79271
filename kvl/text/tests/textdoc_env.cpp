/*
 * Registers the pinned fonts during static initialization.
 */
#include "textdoc.h"

namespace {
// googletest takes ownership, so nothing here deletes it.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);
}
