// Background folders and picture libraries: which sub-folders of a
// background folder serve an adaptive-design type (its "backgrnd.ini"),
// and indexes of every picture file below a list of folders with the tree
// of their sub-folders and picture counts.
//
// Folder lists are double-null-terminated lists of wide strings allocated
// with vmAlloc and freed by the receiver with vmFree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BLOCKSTR;
struct LABELDESIGNSTR;
struct LAYOUTSETSTR;

// One picture library. Per-picture lists share their index (the order of
// the file names, sorted without regard to case); folder 0 is "<All
// Backgrounds>" and counts every picture, the others are sub-folders as
// paths relative to their root ("a", "a/b").
struct MFPICLIBSTR {
  std::vector<std::u16string> displayNames, fileNames, pictureFolders;
  std::vector<int32_t> pictureFolder;
  std::vector<std::u16string> folderNames;
  std::vector<int32_t> pictureCounts, parents;
  std::u16string roots;  // the folder list it was built from, terminators included
  int32_t built = 0;       // set by every build; the property panel clears it once it refilled
  int32_t currentFolder = 0;  // the folder named "default", else 0
  int32_t buildCount = 0;
  int32_t references = 0;
};

// One entry of a "backgrnd.ini": the type it serves (empty with isDefault
// for the fallback) and the sub-folder.
struct MFBGINIPAIR {
  std::u16string type;
  bool isDefault = false;
  std::u16string folder;
};

// Limits of what a "backgrnd.ini" may make the reader do: bytes read, and
// the highest section and entry numbers looked at.
enum { MF_BGINI_MAX_BYTES = 1 << 20, MF_BGINI_MAX_INDEX = 4096 };

// Reads the pairs of a "backgrnd.ini" held in memory (UTF-8, with or
// without a byte-order mark, or UTF-16LE with its mark), in file order
// with repeated pairs left out. Bytes beyond MF_BGINI_MAX_BYTES are not
// read. 1 when at least one pair resulted.
int32_t mfParseBackgroundIni(const uint8_t* bytes, size_t size, std::vector<MFBGINIPAIR>* pairs);

// The background root folder (the "BackgroundDir" setting as a full path),
// set by the application at start-up; "" until then.
void mfSetBackgroundRoot(const char16_t* folder);
const char16_t* mfBackgroundRoot();
// The folders of the art: the background root, the user's program folder
// (its "favorite" folder holds the favourite backgrounds), the online
// backgrounds and the clip-art root. Null leaves one as it was.
void mfSetArtFolders(const char16_t* backgroundRoot, const char16_t* userFolder, const char16_t* onlineBackgrounds,
                     const char16_t* clipartRoot);
const char16_t* mfUserArtFolder();
const char16_t* mfOnlineBackgroundFolder();
const char16_t* mfClipartRoot();
// The clip art downloaded from the online content, in the user's folder
// (set by the application at start-up; "" until then).
void mfSetOnlineClipartFolder(const char16_t* folder);
const char16_t* mfOnlineClipartFolder();
// The extensions that count as pictures in a library (a double-null list,
// without dots); by default those of the first entry of the picture filter
// list 2045. Tests may set their own (null: back to the default).
void mfSetPictureExtensions(const char16_t* list);

// Folder lists.
int32_t mfMultiStringSize(const char16_t* list);  // characters, the closing empty string included
char16_t* artMultiStringAppend(char16_t* list, const char16_t* text);
char16_t* mfAppendFolder(char16_t* list, const char16_t* subFolder, const char16_t* folder);
void mfPathWithBackslash(const char16_t* path, char16_t* out);  // a trailing separator added (261 units)
int32_t mfSameFolderList(const char16_t* a, const char16_t* b);
char16_t* artExistingSubfolders(const char16_t* roots, const char16_t* name);

// The sub-folders of a background folder that serve an adaptive-design
// type (never null).
char16_t* mfBackgroundFolders(const char16_t* folder, const char16_t* typeName);
char16_t* mfBlockBackgroundFolders(const char16_t* root, LAYOUTSETSTR* set, int32_t block, int32_t layout);

// Libraries, numbered from 1.
int32_t mfBuildPictureLibrary(const char16_t* folders, int32_t rebuild);
int32_t mfLibraryNumber(const char16_t* folders);
MFPICLIBSTR* mfLibraryForFolders(char16_t* folders);
int32_t mfLibraryCount();
int32_t mfLibraryHasFolder(const MFPICLIBSTR* library, const char16_t* path);
int32_t mfFolderWithin(const MFPICLIBSTR* library, int32_t ancestor, int32_t folder);
void mfLibraryAddRef(int32_t n);
void mfLibraryRelease(int32_t n);
// The number of a library record (0 for none).
int32_t mfLibraryIndexOf(const MFPICLIBSTR* library);

// Names of background pictures: the display name, the browser's item
// text and the key of a background layout name; for any other file the
// file name (and no key). Results of 261 units.
void mfBackgroundDisplayName(const char16_t* file, char16_t* result);
void mfBackgroundItemName(const char16_t* file, char16_t* result);
void mfBackgroundKeyName(const char16_t* name, char16_t* result);
