// Stand-in until playlist columns are built: nothing is loaded (playlists
// show no default columns).
#include "designs/playlistcols.h"

void mfLoadPlaylistColumns() {}
