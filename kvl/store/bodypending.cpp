// Least behaviour of the services declared in bodypending.h until their
// owners land: every record writer and reader fails, the rest does nothing.
#include "store/bodypending.h"

int32_t docWriteMergeSource(DOCUMENTSTR*, GXFILE) { return 0; }
int32_t docReadMergeSource(GXFILE, DOCUMENTSTR*, int32_t) { return 0; }
int32_t docWriteMergeSelection(DOCUMENTSTR*, GXFILE) { return 0; }
int32_t docReadMergeSelection(GXFILE, DOCUMENTSTR*) { return 0; }
int32_t docWritePlaylistRows(GXFILE, PLAYLISTSTR*, int32_t) { return -1; }
int32_t docReadPlaylists(GXFILE, DOCUMENTSTR*, int32_t) { return 0; }
int32_t docWriteCounters(DOCUMENTSTR*, GXFILE) { return -1; }
int32_t docWriteCounterFormats(DOCUMENTSTR*, GXFILE) { return -1; }
int32_t docReadCounters(DOCUMENTSTR*, int32_t, GXFILE) { return 0; }
int32_t docReadCounterFormats(DOCUMENTSTR*, int32_t, GXFILE) { return 0; }

void* objCreateOleDocument(DOCUMENTSTR*) { return nullptr; }
