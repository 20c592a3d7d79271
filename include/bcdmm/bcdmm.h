// The media manager's functions and records, as the media manager exports
// them and as the designer's forwarders of the same names take them.
//
// Records are made, filled and freed by whoever made them (the media manager
// or, for its own data playlists, the designer); readers hand them back to
// the matching free function. Texts are UTF-16 in the utility library's
// global pool; an absent field is an empty text.
#pragma once

#include <cstdint>

#include "bcdmm/mm5.h"

struct GXSTRLIST;

struct MMPLAYLISTSTR {
  int32_t kind;    // 0 in the media manager's records
  int32_t marker;  // 0 in the media manager's records, 1 in the designer's own
  char16_t* artist;
  char16_t* title;
  char16_t* type;
  char16_t* playtime;  // minutes:seconds
  char16_t* filename;
  int32_t count;  // items, as the playlist answered when the record was made
  void* owner;    // the holder
};

struct MMITEMSTR {
  int32_t marker;  // 0 in the media manager's records
  char16_t* artist;
  char16_t* title;
  char16_t* album;
  char16_t* type;
  char16_t* reserved;  // always null in the media manager's records
  char16_t* playtime;
  char16_t* filename;
  void* owner;
};

struct MMIMAGESTR {
  char16_t* path;  // null when the importer gave no picture file
  void* owner;
};

// The designer's status callback: kind 0 an application's library changed
// (text its name), kind 1 progress (the text argument carries 0..1000).
typedef int32_t (*BCDMMCALLBACK)(int32_t kind, const char16_t* text, intptr_t user);

// bcdmmIsAvailable kinds.
enum : int32_t {
  BCDMM_ANY = 0,
  BCDMM_APPLICATIONS = 1,
  BCDMM_PLAYLIST_FILES = 2,
  BCDMM_MEDIA_FILES = 3,
  BCDMM_MEDIA_FILES2 = 4,
};
// bcdmmReset flags.
enum : uint16_t { BCDMM_RESET_IMAGES = 1, BCDMM_RESET_ITEMS = 2 };

// The 26 functions, in the order the designer binds them.
#define BCDMM_FUNCTIONS(X)                                                                   \
  X(bcdmmInit, int32_t, (), ())                                                              \
  X(bcdmmShutdown, int32_t, (), ())                                                          \
  X(bcdmmReset, int32_t, (uint16_t flags), (flags))                                          \
  X(bcdmmIsAvailable, int32_t, (int32_t kind), (kind))                                       \
  X(bcdmmGetPlaylistApplications, int32_t, (GXSTRLIST * list), (list))                       \
  X(bcdmmGetCDDVDList, IBcdMM5CDDVD**, (int32_t * count), (count))                           \
  X(bcdmmGetPlaylistFileExts, int32_t, (GXSTRLIST * list), (list))                           \
  X(bcdmmGetPlaylistAppHList, GXHLIST*, (int32_t application), (application))                \
  X(bcdmmGetCDDVDPlaylistHList, GXHLIST*, (int32_t index), (index))                          \
  X(bcdmmFreePlaylistAppHList, int32_t, (int32_t application, GXHLIST * tree),               \
    (application, tree))                                                                     \
  X(bcdmmGetApplicationPlaylist, MMPLAYLISTSTR*, (int32_t application, GXHLISTITEM * item,   \
                                                  int32_t loadNow),                          \
    (application, item, loadNow))                                                            \
  X(bcdmmGetPlaylistFile, MMPLAYLISTSTR*, (const char16_t* path, int32_t filter,             \
                                           int32_t loadNow),                                 \
    (path, filter, loadNow))                                                                 \
  X(bcdmmGetPlaylist, MMPLAYLISTSTR*, (IBcdMM5Playlist * playlist), (playlist))              \
  X(bcdmmFreePlaylist, int32_t, (MMPLAYLISTSTR * record), (record))                          \
  X(bcdmmCalcPlaylist, int32_t, (MMPLAYLISTSTR * record), (record))                          \
  X(bcdmmGetPlaylistItem, MMITEMSTR*, (MMPLAYLISTSTR * record, int32_t index),               \
    (record, index))                                                                         \
  X(bcdmmGetMediaItemImage, MMIMAGESTR*, (const char16_t* path), (path))                     \
  X(bcdmmFreeMediaItemImage, int32_t, (MMIMAGESTR * image), (image))                         \
  X(bcdmmMediaItemImageSupported, int32_t, (const char16_t* path), (path))                   \
  X(bcdmmGetPlaylistFileExtCount, int32_t, (), ())                                           \
  X(bcdmmGetPlaylistAppCount, int32_t, (), ())                                               \
  X(bcdmmSetCallback, int32_t, (BCDMMCALLBACK function, intptr_t user), (function, user))    \
  X(bcdmmGetMediaItemExts, int32_t, (GXSTRLIST * list), (list))                              \
  X(bcdmmGetMediaItemFile, MMITEMSTR*, (int32_t filter, const char16_t* path), (filter, path)) \
  X(bcdmmFreeMediaItem, int32_t, (MMITEMSTR * item), (item))                                 \
  X(bcdmmOpenItem, int32_t, (int32_t application, GXHLIST * tree, GXHLISTITEM * item),       \
    (application, tree, item))

#define BCDMM_DECLARE(name, result, params, args) extern "C" __attribute__((visibility("default"))) result name params;
BCDMM_FUNCTIONS(BCDMM_DECLARE)
#undef BCDMM_DECLARE
