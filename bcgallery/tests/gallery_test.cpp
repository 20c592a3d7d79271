// The gallery control against a local HTTP server the test starts over a
// folder it writes: the listing shown as the page, installs through the
// progress dialog, packages already present, failures and cancels, and the
// error shown once for a page that is not the gallery.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "bcgallery/gallerywin.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "kvhttpserver.h"
#include "kvos/utf.h"

namespace {

// Drives the real gallery window through its messages, with a local HTTP server and two temporary
// folders: one served, one taking the downloads. The fixture builds server, window and monitor for
// each test, and the monitor writes down every call it gets, so tests compare whole call lists.
// Most tests publish a listing, show it, pick an item by position, then look at the calls, the
// download folder and the number of message boxes. The later tests subclass the install dialog to
// watch it or act from within while it runs.
std::string Temp(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Names that start with a dot are left out, which also drops the "." and ".." entries, so an empty
// result means an empty folder.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Files left by an earlier run are removed, since tests count what lies in the folder. If the
// folder exists already, mkdir fails and its result is not needed.
void Fresh(const std::string& folder) {
  for (const std::string& n : FilesIn(folder)) std::remove((folder + "/" + n).c_str());
  mkdir(folder.c_str(), 0700);
}

// A monitor that records what the gallery asks of it.
class RecordingMonitor final : public bcIGalleryMonitor {
 public:
  HRESULT QueryInterface(const GUID&, void** out) override {
    if (out) *out = nullptr;
    return static_cast<HRESULT>(0x80004002u);
  }
  ULONG AddRef() override { return static_cast<ULONG>(++count); }
  // Only counts and never deletes, because the fixture owns the monitor as a member. The count
  // starts at 1 for that owner, and TearDown expects to find it there again.
  ULONG Release() override { return static_cast<ULONG>(--count); }
  HRESULT PageNote(GXCSTR a, GXCSTR b) override {
    calls.push_back("note " + kvos::ToUtf8(a) + " " + kvos::ToUtf8(b));
    return 0;
  }
  HRESULT PackageInstalled(GXCSTR package, GXCSTR file) override {
    calls.push_back("installed " + kvos::ToUtf8(package));
    installedFile = kvos::ToUtf8(file);
    return 0;
  }
  HRESULT OpenPackage(GXCSTR package) override {
    calls.push_back("open " + kvos::ToUtf8(package));
    return 0;
  }
  HRESULT IsPackagePresent(GXCSTR package, int32_t* present) override {
    calls.push_back("present? " + kvos::ToUtf8(package));
    *present = present_.count(kvos::ToUtf8(package)) ? 1 : 0;
    return 0;
  }
  HRESULT CloseGallery() override {
    calls.push_back("close");
    return 0;
  }
  int32_t count = 1;
  std::vector<std::string> calls;
  std::string installedFile;
  std::set<std::string> present_;
};

class GalleryControl : public ::testing::Test {
 protected:
  // The order matters: the window class must be registered before the window is created, and the
  // server must be running before its port can go into base_.
  void SetUp() override {
    gxScriptClear();
    ASSERT_TRUE(gxGalleryWindowInit(HINSTANCE()));
    served_ = Temp("gallery_served");
    local_ = Temp("gallery_local");
    Fresh(served_);
    Fresh(local_);
    WriteFile(served_ + "/a.kvt", "template bytes");
    WriteFile(served_ + "/b.png", std::string(3000, 'p'));
    server_ = std::make_unique<bctest::LocalHttpServer>(served_);
    ASSERT_GT(server_->Port(), 0);
    base_ = "http://127.0.0.1:" + std::to_string(server_->Port()) + "/";
    const RECT r{0, 0, 600, 400};
    control_ = gxCreateWindow(u"BCGalleryWindowClass", u"", 0, &r, HWND(), 10, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(control_));
    SendMessage(control_, BCGW_SETMONITOR, 0, reinterpret_cast<LPARAM>(static_cast<bcIGalleryMonitor*>(&monitor_)));
    const std::u16string local = kvos::ToUtf16(local_);
    // The text only has to live through this call, as the control copies it into its own buffer.
    SendMessage(control_, BCGW_SETLOCALPATH, 0, reinterpret_cast<LPARAM>(local.c_str()));
  }
  void TearDown() override {
    if (IsWindow(control_)) DestroyWindow(control_);
    // The control held one reference while it lived, and gave it back.
    EXPECT_EQ(monitor_.count, 1);
    gxScriptClear();
  }
  // The address is handled within SendMessage, but the failure notice and the close order are
  // posted. Without the pump neither the message box nor the monitor's close call would be seen.
  void Show(const std::string& url) {
    const std::u16string u = kvos::ToUtf16(url);
    SendMessage(control_, BCGW_SETURL, 0, reinterpret_cast<LPARAM>(u.c_str()));
    gxPump();
  }
  void Publish(const std::string& listing) { WriteFile(served_ + "/gallery.txt", listing); }
  std::vector<std::string> PageItems() {
    // Id 1 is the one the gallery gives its browser child.
    HWND browser = bcBasicDialog::FindControl(control_, 1);
    std::vector<std::string> names;
    for (GXWEBNODE* e : gxWebElements(browser, "a")) {
      std::u16string name;
      if (gxWebGetAttribute(e, "data-package", &name)) names.push_back(kvos::ToUtf8(name));
    }
    return names;
  }
  // The server has files for the first two items only; the third is listed so that its download
  // fails.
  std::string Listing() {
    return "KVGALLERY 1\na.kvt\t" + base_ + "a.kvt\tSpring\nb.png\t" + base_ + "b.png\tFlowers\nmissing.png\t" +
           base_ + "missing.png\tGone\n";
  }

  std::string served_, local_, base_;
  std::unique_ptr<bctest::LocalHttpServer> server_;
  RecordingMonitor monitor_;
  HWND control_;
};

}  // namespace

TEST_F(GalleryControl, ListsTheServedItemsAndInstallsThePickedOne) {
  Publish(Listing());
  // Message boxes are compared with the count at this point, so boxes shown earlier do not disturb
  // the test.
  const uint32_t boxes = gxMessageBoxCount();
  Show(base_ + "gallery.txt");
  EXPECT_EQ(PageItems(), (std::vector<std::string>{"a.kvt", "b.png", "missing.png"}));
  EXPECT_EQ(gxMessageBoxCount(), boxes);

  // Before any install there is no package, and the buffer is left as it was.
  char16_t buffer[261] = u"untouched";
  EXPECT_EQ(SendMessage(control_, BCGW_GETPACKAGE, 261, reinterpret_cast<LPARAM>(buffer)), 0);
  EXPECT_EQ(std::u16string(buffer), u"untouched");

  // Position 1 is b.png, as counting starts at 0. The call returns only after the modal dialog has
  // ended, so the results can be checked at once.
  ASSERT_EQ(SendMessage(control_, BCGW_PICKITEM, 1, 0), 1);
  EXPECT_EQ(monitor_.calls, (std::vector<std::string>{"present? b.png", "installed b.png"}));
  // The package lies in a new file of the download folder.
  const std::vector<std::string> files = FilesIn(local_);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].rfind("bctw", 0), 0u) << files[0];
  EXPECT_EQ(monitor_.installedFile, local_ + "/" + files[0]);
  EXPECT_EQ(ReadFile(monitor_.installedFile), std::string(3000, 'p'));
  ASSERT_EQ(SendMessage(control_, BCGW_GETPACKAGE, 261, reinterpret_cast<LPARAM>(buffer)), 1);
  EXPECT_EQ(kvos::ToUtf8(buffer), monitor_.installedFile);
  // A small buffer takes what fits.
  char16_t small[5];
  // Five places take the first four characters and the terminator.
  ASSERT_EQ(SendMessage(control_, BCGW_GETPACKAGE, 5, reinterpret_cast<LPARAM>(small)), 1);
  EXPECT_EQ(std::u16string(small), kvos::ToUtf16(monitor_.installedFile.substr(0, 4)));
  EXPECT_EQ(gxMessageBoxCount(), boxes);
  EXPECT_EQ(SendMessage(control_, BCGW_PICKITEM, 3, 0), 0);  // no fourth item
}

TEST_F(GalleryControl, APackageAlreadyPresentIsOnlyOpened) {
  Publish(Listing());
  Show(base_ + "gallery.txt");
  monitor_.present_.insert("a.kvt");
  ASSERT_EQ(SendMessage(control_, BCGW_PICKITEM, 0, 0), 1);
  // The presence question is followed by the open call alone: no dialog runs, so the download
  // folder stays empty.
  EXPECT_EQ(monitor_.calls, (std::vector<std::string>{"present? a.kvt", "open a.kvt"}));
  EXPECT_TRUE(FilesIn(local_).empty());
}

TEST_F(GalleryControl, AFailedDownloadSaysSoAndACancelledOneSaysNothing) {
  Publish(Listing());
  Show(base_ + "gallery.txt");
  const uint32_t boxes = gxMessageBoxCount();
  // The pick still answers 1, because it reports that the item exists and not how the install
  // ended.
  ASSERT_EQ(SendMessage(control_, BCGW_PICKITEM, 2, 0), 1);  // the server has no such file
  EXPECT_EQ(gxMessageBoxCount(), boxes + 1);
  char16_t text[300];
  gxLastMessageBoxText(text, 300);
  EXPECT_EQ(std::u16string(text), u"Installation was unsuccessful. We are sorry for the inconvenience.");

  // Cancel pressed before the download began ends the dialog at once.
  ASSERT_TRUE(gxScriptAdd("dialog 9: press 2; cancel"));
  ASSERT_EQ(SendMessage(control_, BCGW_PICKITEM, 1, 0), 1);
  // The script has been used up, which proves that the dialog did appear and was cancelled, rather
  // than never having been shown.
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxMessageBoxCount(), boxes + 1);
  // The monitor heard of neither.
  EXPECT_EQ(monitor_.calls, (std::vector<std::string>{"present? missing.png", "present? b.png"}));
  char16_t buffer[261] = u"untouched";
  // Only a finished download fills the package path, so after a failure and a cancel there is
  // still none.
  EXPECT_EQ(SendMessage(control_, BCGW_GETPACKAGE, 261, reinterpret_cast<LPARAM>(buffer)), 0);
}

TEST_F(GalleryControl, WithoutAMonitorInstallDoesNothing) {
  Publish(Listing());
  Show(base_ + "gallery.txt");
  SendMessage(control_, BCGW_SETMONITOR, 0, 0);
  // Detaching gave back the control's reference at once, not first at the window's end.
  EXPECT_EQ(monitor_.count, 1);
  // InvokeProc refuses without a monitor, but PickItem does not pass that on: it found the item
  // and answers 1.
  EXPECT_EQ(SendMessage(control_, BCGW_PICKITEM, 0, 0), 1);
  EXPECT_TRUE(monitor_.calls.empty());
  EXPECT_TRUE(FilesIn(local_).empty());
}

TEST_F(GalleryControl, ADamagedListingShowsTheItemsBeforeTheDamage) {
  // The line for b.png has one tab instead of two. Reading ends there, so c.png is not shown
  // either, although its own line is sound.
  Publish("KVGALLERY 1\na.kvt\t" + base_ + "a.kvt\tSpring\nb.png\t" + base_ + "b.png\n" + "c.png\t" + base_ +
          "c.png\tC\n");
  const uint32_t boxes = gxMessageBoxCount();
  Show(base_ + "gallery.txt");
  EXPECT_EQ(PageItems(), std::vector<std::string>{"a.kvt"});
  EXPECT_EQ(gxMessageBoxCount(), boxes);
  // A shortened listing is still a gallery: no box is shown and no close is asked for.
  EXPECT_TRUE(std::find(monitor_.calls.begin(), monitor_.calls.end(), "close") == monitor_.calls.end());
}

TEST_F(GalleryControl, AGalleryThatCannotBeShownSaysSoOnceAndCloses) {
  struct Case {
    const char* what;
    std::string url;
  };
  // This text has neither the header nor a line feed, so the reader refuses it as a whole and no
  // page is made from it.
  WriteFile(served_ + "/notalisting.txt", "<html><body>hello</body></html>");
  WriteFile(local_ + "/other.html", "<html><body><p>not the gallery</p></body></html>");
  // The first three addresses fail on the listing route, the last two on the local page route.
  // Both must end in the same message and the same close call.
  const Case cases[] = {
      {"no listing there", base_ + "nothing.txt"},
      {"not a listing", base_ + "notalisting.txt"},
      {"a server that does not answer", "http://127.0.0.1:1/gallery.txt"},
      {"a page without the gallery", local_ + "/other.html"},
      {"a local page that is missing", local_ + "/missing.html"},
  };
  for (const Case& c : cases) {
    // Each case needs a new window, because the mark that an error was shown stays set for the
    // life of the window. Destroying the old one also returns its monitor reference.
    DestroyWindow(control_);
    monitor_.calls.clear();
    const RECT r{0, 0, 600, 400};
    control_ = gxCreateWindow(u"BCGalleryWindowClass", u"", 0, &r, HWND(), 10, nullptr, nullptr);
    SendMessage(control_, BCGW_SETMONITOR, 0, reinterpret_cast<LPARAM>(static_cast<bcIGalleryMonitor*>(&monitor_)));
    const uint32_t boxes = gxMessageBoxCount();
    Show(c.url);
    EXPECT_EQ(gxMessageBoxCount(), boxes + 1) << c.what;
    char16_t text[300];
    gxLastMessageBoxText(text, 300);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and leaves the rest open.
    EXPECT_EQ(kvos::ToUtf8(text).rfind("The Tarnwell is currently unavailable.", 0), 0u) << c.what;
    EXPECT_EQ(monitor_.calls, std::vector<std::string>{"close"}) << c.what;
    // A later failure shows nothing more.
    Show(c.url);
    EXPECT_EQ(gxMessageBoxCount(), boxes + 1) << c.what;
  }
}

TEST_F(GalleryControl, ALoadedNoticeWithoutADocumentToSearchShowsNothing) {
  // The browser child has shown no page: its document cannot be had, so a
  // page-loaded notice says nothing and leaves the gallery open.
  HWND browser = bcBasicDialog::FindControl(control_, 1);
  ASSERT_TRUE(IsWindow(browser));
  const uint32_t boxes = gxMessageBoxCount();
  // The low word holds the child's id and the high word the notice code, the way OnCommand
  // receives them from the browser.
  SendMessage(control_, WM_COMMAND, MAKEWPARAM(1, 103), static_cast<LPARAM>(browser.id));
  gxPump();
  EXPECT_EQ(gxMessageBoxCount(), boxes);
  EXPECT_TRUE(monitor_.calls.empty());
  // Once a page without the gallery is shown, the same notice says why.
  const char page[] = "<html><body><p>elsewhere</p></body></html>";
  // The length leaves out the terminator that sizeof counts.
  ASSERT_TRUE(gxWebLoadPage(browser, page, sizeof page - 1));
  gxPump();
  EXPECT_EQ(gxMessageBoxCount(), boxes + 1);
  EXPECT_EQ(monitor_.calls, std::vector<std::string>{"close"});
}

TEST_F(GalleryControl, PageCommandsCloseAndInstall) {
  Publish(Listing());
  Show(base_ + "gallery.txt");
  HWND browser = bcBasicDialog::FindControl(control_, 1);
  std::u16string answer;
  const std::string close = "[\"close\"]";
  // A request is a JSON array with the command name first and its arguments after it. Closing is
  // posted by the control, so the monitor hears of it only after the pump.
  ASSERT_TRUE(gxWebPageRequest(browser, close.data(), close.size(), &answer));
  gxPump();
  EXPECT_EQ(monitor_.calls, std::vector<std::string>{"close"});
  const std::string install = "[\"InstallPackage\",\"" + base_ + "a.kvt\",\"a.kvt\"]";
  // No pump is needed here: the install dialog runs inside the request, and the file is complete
  // when it returns.
  ASSERT_TRUE(gxWebPageRequest(browser, install.data(), install.size(), &answer));
  EXPECT_EQ(monitor_.calls, (std::vector<std::string>{"close", "present? a.kvt", "installed a.kvt"}));
  EXPECT_EQ(ReadFile(monitor_.installedFile), "template bytes");
}

namespace {

// An install dialog whose Cancel is pressed while the first chunk arrives.
class CancellingDialog : public bcGalleryInstallDialog {
 public:
  // The download's callback calls this through the base pointer, once for each progress report, so
  // the override sees the real sequence.
  int32_t UpdateProgress(const BCGALLERYPROGRESS* progress) override {
    ++chunks;
    // Posted before the base method runs, because that method handles pending messages. Cancel is
    // therefore pressed within the first chunk, and the returned flag already stops the transfer.
    if (chunks == 1) PostMessage(GetWindow(), WM_COMMAND, MAKEWPARAM(IDCANCEL, 5), 0);
    const int32_t cancel = bcGalleryInstallDialog::UpdateProgress(progress);
    HWND bar = FindControl(GetWindow(), BCGW_PROGRESS_ID);
    // Read after the base method has moved the bar, so position, total and received at one index
    // belong to the same chunk.
    positions.push_back(static_cast<int32_t>(SendMessage(bar, GX_PBM_GETPOS, 0, 0)));
    lengths.push_back(progress->totalBytes);
    received.push_back(progress->received);
    return cancel;
  }
  int32_t chunks = 0;
  std::vector<int32_t> positions, lengths, received;
};

// One that lets the download run and records the bar.
class WatchingDialog : public CancellingDialog {
 public:
  int32_t UpdateProgress(const BCGALLERYPROGRESS* progress) override {
    // The base raises this to 3 before comparing it with 1, so the cancel message is never posted.
    chunks = 2;  // never cancels
    return CancellingDialog::UpdateProgress(progress);
  }
};

}  // namespace

TEST_F(GalleryControl, CancelDuringTheDownloadEndsAfterTheChunkAndTheBarFollowsTheBytes) {
  // Four MiB, 4194304 bytes, are meant to take more than one chunk, so that a cancel in the first
  // has something left to stop.
  const std::string big(4 << 20, 'x');
  WriteFile(served_ + "/big.png", big);
  {
    CancellingDialog d;
    d.SetURL(kvos::ToUtf16(base_ + "big.png").c_str());
    d.SetLocalPath(kvos::ToUtf16(local_).c_str());
    // 0 is the cancelled result; a transfer that had failed by itself would give 2.
    EXPECT_EQ(d.DoModal(bcGalleryInstance(), HWND(), BCGW_INSTALL_DIALOG), 0);
    EXPECT_EQ(d.chunks, 1);
    // The file stays where it is for the caller.
    EXPECT_EQ(FilesIn(local_).size(), 1u);
  }
  {
    WatchingDialog d;
    d.SetURL(kvos::ToUtf16(base_ + "b.png").c_str());
    d.SetLocalPath(kvos::ToUtf16(local_).c_str());
    EXPECT_EQ(d.DoModal(bcGalleryInstance(), HWND(), BCGW_INSTALL_DIALOG), 1);
    ASSERT_FALSE(d.positions.empty());
    for (size_t i = 0; i < d.positions.size(); ++i) {
      EXPECT_EQ(d.lengths[i], 3000);
      // The share is cut, not rounded: 1000 of 3000 bytes give 333.
      EXPECT_EQ(d.positions[i], static_cast<int32_t>(d.received[i] * 1000.0 / 3000));
    }
    EXPECT_EQ(d.positions.back(), 1000);
  }
  // Addresses that cannot be split, and texts too long, fail.
  {
    bcGalleryInstallDialog d;
    // With the terminator 261 letters need 262 places, one more than the dialog has.
    EXPECT_FALSE(d.SetURL(std::u16string(261, u'u').c_str()));
    d.SetURL(u"not an address");
    EXPECT_EQ(d.DoModal(bcGalleryInstance(), HWND(), BCGW_INSTALL_DIALOG), 2);
    bcGalleryInstallDialog empty;
    // Without an address no split is tried and no file is created; the dialog ends with the
    // failure result it started from.
    EXPECT_EQ(empty.DoModal(bcGalleryInstance(), HWND(), BCGW_INSTALL_DIALOG), 2);
  }
}

TEST_F(GalleryControl, PageNotesReachTheMonitor) {
  // This dialog is never run and only shows the reference count. It and the one below are
  // destroyed at the end of the test body, before TearDown expects the count to be 1 again.
  bcGalleryInstallDialog d;
  d.SetMonitor(&monitor_);
  EXPECT_EQ(monitor_.count, 3);  // the test's, the control's and the dialog's
  // The dialog answers a page note while it runs: the note is handed over
  // as the download starts (before it, the URL is empty and it fails).
  struct Noting : bcGalleryInstallDialog {
    int32_t OnShowWindow(HWND dialog, WPARAM w, LPARAM l) override {
      // Two texts of up to 31 characters share the block, the second starting at 32. The zero fill
      // supplies both terminators.
      char16_t texts[64] = {};
      std::char_traits<char16_t>::copy(texts, u"kind", 4);
      std::char_traits<char16_t>::copy(texts + 32, u"value", 5);
      BCGALLERYNOTIFY n{3, texts};
      // Sent before the base method posts the start of the download, so the dialog is certain to
      // be still running. The answer is 1 because the monitor's PageNote returned 0.
      answer = static_cast<int32_t>(SendMessage(dialog, 0x004E, 1, reinterpret_cast<LPARAM>(&n)));
      // The same answer must also stand in the dialog's message result, where it is stored besides
      // being returned.
      result = static_cast<int32_t>(gxGetWindowData(dialog, GX_DWL_MSGRESULT));
      return bcGalleryInstallDialog::OnShowWindow(dialog, w, l);
    }
    int32_t answer = -1, result = -1;
  } noting;
  noting.SetMonitor(&monitor_);
  // No address was set, so the run itself ends as failed; the note has reached the monitor by
  // then.
  EXPECT_EQ(noting.DoModal(bcGalleryInstance(), HWND(), BCGW_INSTALL_DIALOG), 2);
  EXPECT_EQ(noting.answer, 1);
  EXPECT_EQ(noting.result, 1);
  EXPECT_EQ(monitor_.calls, std::vector<std::string>{"note kind value"});
}
