// Small text fixtures for the layout developer tool and the golden line
// dumps: a document built from a few lines of text, laid out, and every
// line record printed.
//
// Fixture lines (one directive each; '#' starts a comment):
//   face NAME                 (first line only) the font; the test face otherwise
//   area W H                  a text frame's store of W x H
//   pages W H M [gutter G]    the main flow on pages W x H with margins M
//   size N                    text size of the default format (design units)
//   tabs NAME D [KIND POS [leader]]...   a tab list (kinds L R C D)
//   bullet NAME KIND POS      a bullet or numbering entry of that kind whose
//                             horizontal position (indent) is POS
//   section NAME COLUMNS GAP [balanced] [restart] [height=H]  a section format
//                             (restart: automatic numbers start again)
//                             (its columns H high; the page's height otherwise)
//   wrap MODE rect|ellipse X Y W H      an object the frame text wraps around
//   wrap MODE rotrect X Y W H ANGLE     a text effect whose content W x H at
//                             X, Y is turned by ANGLE (1/100 degree)
//   show E                    the dump leaves out the entries before E
//   para [key=value]... : TEXT
// Paragraph keys: align (l r c j), left, right, first, before, after,
// spacing, outline (the outline level), tabs, bullet, section, page (a page break before), format (a page
// format starts; parity 0 odd, 1 even). Text escapes: \t tab, \n line break,
// \- optional hyphen, \sN size change, \fK,L a field of kind K
// with L units of data, \uXXXX the unit of that hexadecimal number,
// \\ backslash; other bytes are the characters of their numbers.
#pragma once

#include <cstdint>
#include <string>

struct DOCUMENTSTR;
struct TEXTSTORESTR;

struct TXTFIXTURE;

// Builds the document and store of a fixture; null with a message on error.
TXTFIXTURE* txtFixtureLoad(const std::string& text, std::string* error);
void txtFixtureFree(TXTFIXTURE* fixture);
TEXTSTORESTR* txtFixtureStore(TXTFIXTURE* fixture);
DOCUMENTSTR* txtFixtureDocument(TXTFIXTURE* fixture);

// One line per piece: paragraph, piece, entry, column, x, line top, text
// top, ascent, height, width, stretch, offset, length, flags, advance and
// the overflow mark; then the entry table.
std::string txtDumpLines(TEXTSTORESTR* store, int32_t firstEntry = 0);
int32_t txtFixtureFirstShown(TXTFIXTURE* fixture);
// Lays the fixture out from the top by idle layout: a view with a window
// shows the document and the window library's pump runs the idle
// procedure until no document waits.
void txtFixtureIdleLayout(TXTFIXTURE* fixture);
