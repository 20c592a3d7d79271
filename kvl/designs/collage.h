// The album-art collage: one picture made of many in a grid, set as the
// background of the current design side; the rules of its grid, order and
// repeats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// The 20 grid sizes a label of extent w x h offers: i columns (or rows,
// for a label higher than wide) and the other side in proportion, at
// least 1.
void artCollageGridSizes(int32_t w, int32_t h, int32_t columns[20], int32_t rows[20]);
// A number below n from the C runtime's generator, as the collage draws
// them.
int32_t artCollageRandom(int32_t n);
// The shuffled order of n entries (kept when it already has n).
void artCollageShuffle(std::vector<int32_t>* order, int32_t n);
// The repeat pattern for `tiles` tiles and `found` pictures (kept when its
// period and length fit): runs of `found` entries, each a random order of
// the pictures.
void artCollagePattern(std::vector<int32_t>* pattern, int32_t* period, int32_t tiles, int32_t found);
// The picture of every tile: arrangement 1 repeats pictures (in the
// pattern's order when shuffled), any other leaves the tiles past the
// pictures empty (-1).
std::vector<int32_t> artCollageTiles(int32_t arrangement, int32_t shuffle, int32_t found, int32_t tiles,
                                     const std::vector<int32_t>& pattern);
// The grid size index arrangement 2 takes for `found` pictures: the first
// size with at least as many tiles, or the one before it when that leaves
// tiles empty or none is large enough (never before the first).
int32_t artCollageFitGrid(const int32_t columns[20], const int32_t rows[20], int32_t found);
// Composes the collage picture file (PNG) of tile pictures `tiles` (indexes
// into files, -1 empty) on the background colour (0x00BBGGRR): tiles of
// tile x tile pixels, row by row. 1 when written.
// The progress callback is told how many pictures are done after each new
// one; when it answers 0 the work stops and nothing is written.
typedef int32_t (*ARTCOLLAGEPROGRESS)(int32_t done, void* user);
int32_t artComposeCollage(const char16_t* path, int32_t columns, int32_t rows, uint32_t colour, int32_t tile,
                          const std::vector<int32_t>& tiles, const std::vector<std::u16string>& files,
                          ARTCOLLAGEPROGRESS progress = nullptr, void* user = nullptr);

// The progress of the composing step: pictures done of those found (the
// builder's), shown on its progress dialog; 0 once the user cancelled.
int32_t artCollageProgress(int32_t done, void* composing);

// The entry of the document's colour table holding the colour, else the
// entry holding white, else 0.
int32_t artColourIndex(DOCUMENTSTR* document, uint32_t colour);

// The command "Create a Collage..." on the view's current design side: 1
// when the dialog ended with OK.
int32_t artCollageCommand(HWND owner, VIEWSTR* view);
