// The per-user program folder of the window library.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"

// The per-user program folder, $XDG_DATA_HOME/korvaline (without a
// trailing '/'): XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share when HOME is absolute, else the user's home folder
// from the password database. Writes it into buffer (size units with the
// terminator) and answers its length; 0 with an empty buffer when no home
// is known or the folder does not fit. The folder is not created.
GXAPI int32_t gxGetUserProgPath(char16_t* buffer, int32_t size);
