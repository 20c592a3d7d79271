// The default playlist field columns (string array 1038), loaded at start.
#pragma once

void mfLoadPlaylistColumns();
