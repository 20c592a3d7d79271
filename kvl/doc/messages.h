// String ids of the designer's module that several subsystems show, kept
// under one name each. Messages that belong to one subsystem stay with it
// (the store's in store/docfile.h).
#pragma once

#include <cstdint>

inline constexpr uint32_t DOC_MSG_ERROR_TITLE = 2257;  // "Error", the title of error messages
