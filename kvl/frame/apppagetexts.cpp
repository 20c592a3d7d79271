// The pages the frame authors for its hosted windows. The start page's
// links carry the ids of the page lists (res/pages.gxr); their texts,
// visibility and enabled state are written by the refresh pass.
#include "apppages.h"

// The page is one string literal, so the pointer stays valid for the whole run and the caller must
// not free it. The script functions have empty bodies: a call to one of these names finds its
// function and changes nothing on the page. The two div sections carry opposite classes,
// hidewhen-nodocsopen and hidewhen-docsopen, so the window links and the "No project is open."
// line are meant to take turns. Link ids are the binding to the commands, so renaming one here
// without its list entry cuts that link off; the numbers shown as link texts are only
// placeholders.
const char* appStartPageHtml() {
  return R"HTML(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" "http://www.w3.org/TR/html4/strict.dtd">
<html>
<head>
<title>Korvaline Navigator</title>
<script type="text/javascript">
function gxcallback(name) { }
function page_loaded(text) { }
function page_activate(text) { }
function settag(tag, text) { }
function updateprogress(percent) { }
</script>
</head>
<body width="720" height="540">
<h2 id="hdrStart">Start</h2>
<ul>
<li><a id="lnkNew" href="#">New</a></li>
<li><a id="lnkOpen" href="#">Open</a></li>
<li><a id="lnkOpenTemplate" href="#">Open Template</a></li>
</ul>
<h2 id="hdrRecent">Recent</h2>
<ul>
<li><a id="lnkRecent1" href="#">1</a></li>
<li><a id="lnkRecent2" href="#">2</a></li>
<li><a id="lnkRecent3" href="#">3</a></li>
<li><a id="lnkRecent4" href="#">4</a></li>
<li><a id="lnkRecent5" href="#">5</a></li>
<li><a id="lnkRecent6" href="#">6</a></li>
<li><a id="lnkRecent7" href="#">7</a></li>
<li><a id="lnkRecent8" href="#">8</a></li>
<li><a id="lnkRecent9" href="#">9</a></li>
<li><a id="lnkRecent10" href="#">10</a></li>
</ul>
<h2 id="hdrQuick">Quick</h2>
<ul>
<li><a id="lnkQuick1" href="#">1</a></li>
<li><a id="lnkQuick2" href="#">2</a></li>
<li><a id="lnkQuick3" href="#">3</a></li>
<li><a id="lnkQuick4" href="#">4</a></li>
<li><a id="lnkQuick5" href="#">5</a></li>
<li><a id="lnkQuick6" href="#">6</a></li>
<li><a id="lnkQuick7" href="#">7</a></li>
<li><a id="lnkQuick8" href="#">8</a></li>
<li><a id="lnkQuick9" href="#">9</a></li>
<li><a id="lnkQuick10" href="#">10</a></li>
<li><a id="lnkBrowse" href="#">Browse</a></li>
</ul>
<div id="windows" class="section hidewhen-nodocsopen">
<h2 id="hdrWindows">Windows</h2>
<ul>
<li><a id="lnkWindow1" href="#">1</a></li>
<li><a id="lnkWindow2" href="#">2</a></li>
<li><a id="lnkWindow3" href="#">3</a></li>
<li><a id="lnkWindow4" href="#">4</a></li>
<li><a id="lnkWindow5" href="#">5</a></li>
<li><a id="lnkWindow6" href="#">6</a></li>
<li><a id="lnkWindow7" href="#">7</a></li>
<li><a id="lnkWindow8" href="#">8</a></li>
</ul>
</div>
<div id="nodocs" class="section hidewhen-docsopen">
<p>No project is open.</p>
</div>
<h2 id="hdrHelp">Help</h2>
<ul>
<li><a id="lnkHelp" href="#">Help</a></li>
<li><a id="lnkWeb" href="#">Web</a></li>
<li><a id="lnkAnnouncements" href="#">Announcements</a></li>
</ul>
<p><a id="lnkAbout" href="#">About</a></p>
</body>
</html>
)HTML";
}

// The position in the table is the panel kind, and app::CreateLeftPanel pairs it with the same
// position in kKindParts: kind 3, the text page, is registered under theme part 20. A page
// inserted in the middle would shift every later kind onto another part, so both tables must
// change together. The height on a body is a fixed number, so it needs another look when links are
// added or removed.
const char* appPanelPageHtml(int32_t kind) {
  // Each page gives its height on its body, so that its tab fits it, and
  // binds its links to the page lists by id.
  static const char* const kPages[] = {
      // 0: actions
      R"HTML(<html><head><title>Actions</title></head>
<body height="150">
<ul>
<li><a id="lnkPrevDesign" href="#">Previous Design</a></li>
<li><a id="lnkNextDesign" href="#">Next Design</a></li>
<li><a id="lnkAddDesign" href="#">Add Design</a></li>
<li><a id="lnkDeleteDesign" href="#">Delete Design</a></li>
</ul>
</body></html>
)HTML",
      // 1: backgrounds
      R"HTML(<html><head><title>Backgrounds</title></head>
<body height="110">
<ul>
<li><a id="lnkClearBackground" href="#">Clear Background</a></li>
<li><a id="lnkSizeBackground" href="#">Size and Position Background</a></li>
</ul>
</body></html>
)HTML",
      // 2: clip art
      R"HTML(<html><head><title>Clip Art</title></head>
<body height="90">
<p>Pictures for your labels.</p>
</body></html>
)HTML",
      // 3: text
      R"HTML(<html><head><title>Text</title></head>
<body height="110">
<ul>
<li><a id="lnkInsertText" href="#">Insert Text</a></li>
<li><a id="lnkWrapMargins" href="#">Wrap Margins</a></li>
</ul>
</body></html>
)HTML",
      // 4: playlist
      R"HTML(<html><head><title>Playlist</title></head>
<body height="90">
<ul>
<li><a id="lnkPlaylist" href="#">Playlist Fields</a></li>
</ul>
</body></html>
)HTML",
      // 5: merge
      R"HTML(<html><head><title>Merge</title></head>
<body height="90">
<p>Merge fields from a list of records.</p>
</body></html>
)HTML",
      // 6: tickets
      R"HTML(<html><head><title>Tickets</title></head>
<body height="90">
<ul>
<li><a id="lnkTickets" href="#">Ticket Numbers</a></li>
</ul>
</body></html>
)HTML",
  };
  // The bound comes from the table's own size, so it follows when a page is added. With seven
  // pages, 6 is the last kind that passes, while -1 and 7 give null, which app::CreateLeftPanel
  // skips.
  if (kind < 0 || kind >= static_cast<int32_t>(sizeof kPages / sizeof kPages[0])) return nullptr;
  // The caller gets a zero-terminated literal it does not own; app::CreateLeftPanel measures it
  // with strlen, so a page must not contain a zero character.
  return kPages[kind];
}
