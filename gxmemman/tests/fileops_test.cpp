// File operations: checksums, copy pumps, per-path locks between threads,
// moves within and across file systems, directories, trees, copies,
// comparisons and file times.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../path_internal.h"
#include "gxmemman/fileops.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Tests build paths as UTF-8 for the POSIX calls and convert them here for the gx calls. The
// result is a temporary, so W(x).c_str() is good only until the end of the full expression; a
// pointer that is used longer needs a named string, as p in the lock tests.
std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }

// Whole seconds of the modification time, following links. A path that cannot be queried gives 0,
// the same value as a file dated 1970-01-01.
time_t MTime(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 ? st.st_mtim.tv_sec : 0;
}

// Uses lstat, so a link counts as existing by itself, even if its target is gone. The checks that
// a link was not copied or stayed in place depend on this.
bool Exists(const std::string& p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// ---------------------------------------------------------------------------
// Checksums and copy pumps.

std::string Bytes(size_t n) {
  std::string s(n, 0);
  // Byte i is (7i + 3) mod 256: 3, 10, 17, and so on up to 255 at i = 36, then 6 at i = 37. As 7
  // is odd, 256 neighbouring bytes are all different, so a lost or shifted block shows up in a
  // comparison.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// CRC-64 computed independently of the library's table: bit by bit, most
// significant bit first, with the polynomial 0xAD93D23594C935A9 unreflected;
// input bytes and the result are bit-reversed, which is what the library's
// reflected table computes.
uint64_t Reverse(uint64_t v, int bits) {
  // Bit i of the input lands at bits - 1 - i, so Reverse(0x01, 8) is 0x80. Bits of v above the
  // given width are not read.
  uint64_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1) << (bits - 1 - i);
  return r;
}

// The start value and the result are in the library's bit order and are turned only inside, so the
// result of one call can be the start of the next. Nothing is inverted at either end: no data and
// a start of 0 give 0.
uint64_t Crc64Reference(uint64_t crc, const std::string& data) {
  uint64_t r = Reverse(crc, 64);
  for (unsigned char c : data) {
    // The register is consumed from its top bit, so the reversed byte goes into the top eight
    // bits. For 'a', 0x61 reversed is 0x86, which is combined at bit 56.
    r ^= Reverse(c, 8) << 56;
    // One round per input bit: the bit about to be shifted out decides whether the polynomial is
    // applied. It has to be tested before the shift, which drops it.
    for (int k = 0; k < 8; ++k) r = (r >> 63) ? (r << 1) ^ 0xAD93D23594C935A9ULL : r << 1;
  }
  return Reverse(r, 64);
}

TEST(Checksums, Crc64AgainstAnIndependentComputation) {
  // The reference itself against the published check value.
  ASSERT_EQ(Crc64Reference(0, "123456789"), 0xE9C6D914C4B8D9CAULL);
  // Chosen for the edges: no data, one byte, a zero byte, a long run of bytes with the high bit
  // set, and data of several thousand bytes.
  const std::string inputs[] = {"", "a", "123456789", std::string(1, '\0'), std::string(300, '\xFF'),
                                "The quick brown fox jumps over the lazy dog", Bytes(5000)};
  for (const std::string& in : inputs) {
    EXPECT_EQ(gxCRC64(0, in.data(), in.size()), Crc64Reference(0, in)) << in.size();
    // The start other than 0 is needed for the zero byte: from a start of 0 it leaves the CRC at
    // 0, so an implementation that skipped it would still agree in the check above.
    EXPECT_EQ(gxCRC64(0x0123456789ABCDEFULL, in.data(), in.size()),
              Crc64Reference(0x0123456789ABCDEFULL, in))
        << in.size();
  }
}

TEST(Checksums, Crc64CheckValueAndChaining) {
  const char digits[] = "123456789";
  EXPECT_EQ(gxCRC64(0, digits, 9), 0xE9C6D914C4B8D9CAULL);
  // Cutting the digits into 4 and 5 and passing the first result on must give the CRC of all nine.
  // That works because the value returned is the plain register state.
  uint64_t part = gxCRC64(0, digits, 4);
  EXPECT_EQ(gxCRC64(part, digits + 4, 5), 0xE9C6D914C4B8D9CAULL);
  // A length of 0 hands the start value back unchanged.
  EXPECT_EQ(gxCRC64(0x1234, digits, 0), 0x1234u);
}

// Adler-32 by its definition, from a start of 0 instead of 1.
uint32_t AdlerFromZero(const std::string& s) {
  uint32_t a = 0, b = 0;
  for (unsigned char c : s) {
    // Reducing after each byte keeps both sums below 65521, so they cannot overflow and each fits
    // the 16 bits it gets in the result.
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

// Reader callback over a string. It hands out at most n bytes, returns how many, and returns 0 at
// the end. The position stays in the object, so each call under test needs a fresh source, and pos
// afterwards tells how much was consumed.
struct MemSource {
  std::string data;
  size_t pos = 0;
  static int64_t Read(void* ctx, void* buf, size_t n) {
    auto* s = static_cast<MemSource*>(ctx);
    // pos grows by at most what is left, so it cannot pass the size and the subtraction cannot
    // wrap.
    size_t k = std::min(n, s->data.size() - s->pos);
    memcpy(buf, s->data.data() + s->pos, k);
    s->pos += k;
    return static_cast<int64_t>(k);
  }
};

// Writer callback that collects what it is given. failAfter is the largest total it accepts; the
// default sets no practical limit.
struct MemSink {
  std::string data;
  size_t failAfter = SIZE_MAX;
  static int64_t Write(void* ctx, const void* buf, size_t n) {
    auto* s = static_cast<MemSink*>(ctx);
    // A block that would exceed the limit is refused whole: nothing is appended and 0 is returned.
    // With a limit of 100, a first block of 101 bytes leaves the sink empty.
    if (s->data.size() + n > s->failAfter) return 0;
    s->data.append(static_cast<const char*>(buf), n);
    return static_cast<int64_t>(n);
  }
};

TEST(Checksums, AdlerStartsFromZero) {
  MemSource empty;
  // No data must give 0, where the usual start of 1 would give 1. The count of 0 means reading to
  // the end of the source, as the next call on a full source shows.
  EXPECT_EQ(gxfileops::Adler(MemSource::Read, &empty, 0), 0u);
  for (const std::string& s : {std::string("Wikipedia"), Bytes(5000)}) {
    MemSource src{s};
    EXPECT_EQ(gxfileops::Adler(MemSource::Read, &src, 0), AdlerFromZero(s));
    MemSource cut{s};
    // A count above 0 limits the reading: the sum covers the first five bytes, though more are
    // there.
    EXPECT_EQ(gxfileops::Adler(MemSource::Read, &cut, 5), AdlerFromZero(s.substr(0, 5)));
  }
  // Ties the reference to a known value. The standard Adler-32 of "Wikipedia" is 0x11E60398;
  // without the initial 1 the low sum is 1 smaller and the high sum, which adds it once for each
  // of nine bytes, is 9 smaller: 0x11DD and 0x0397.
  EXPECT_EQ(AdlerFromZero("Wikipedia"), 0x11DD0397u);
}

TEST(Checksums, CopyCountsAndCrc) {
  const std::string data = Bytes(5000);
  struct Case {
    uint64_t count;
    BOOL ok;
    size_t written;
  } cases[] = {
      {10, 1, 10},        // exactly the count, the source read no further
      {4097, 1, 4097},
      {5000, 1, 5000},
      {6000, 0, 5000},    // the source ends first
      {0, 1, 5000},       // to the end
  };
  // Source and sink are made anew for each case, because the read position and the collected data
  // would carry over.
  for (const auto& c : cases) {
    MemSource src{data};
    MemSink dst;
    uint64_t crc = 0;
    EXPECT_EQ(gxfileops::CopyCRC64(MemSource::Read, &src, MemSink::Write, &dst, c.count, &crc), c.ok)
        << c.count;
    EXPECT_EQ(dst.data, data.substr(0, c.written)) << c.count;
    // Pins that the pump does not read ahead. For a count of 4097 the source must stand at 4097,
    // so a caller can go on reading from the same source right after the copied part.
    EXPECT_EQ(src.pos, c.written) << c.count;
    // The CRC covers the bytes delivered, also when the copy fails: asking for 6000 of 5000
    // returns 0, yet the CRC of the 5000 is expected.
    EXPECT_EQ(crc, Crc64Reference(0, data.substr(0, c.written))) << c.count;
  }
  MemSource src{data};
  MemSink broken;
  // The data is 5000 bytes and the sink takes 100 at most, so it must refuse at some point
  // whatever the block size. The failed write has to make the whole copy fail; this call also
  // passes no place for the CRC.
  broken.failAfter = 100;
  EXPECT_EQ(gxfileops::CopyCRC64(MemSource::Read, &src, MemSink::Write, &broken, 0, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Per-path locks.

TEST(Locks, RecursiveAndExclusiveBetweenThreads) {
  std::string d = kvtest::NewTempDir("lock");
  // The file is not created: a lock needs just a path.
  std::u16string p = W(d + "/file");
  // Taken twice by the same thread, which must not block itself. Each success counts and needs its
  // own unlock further down.
  ASSERT_EQ(gxLock(p.c_str()), 1);
  ASSERT_EQ(gxLock(p.c_str()), 1);
  std::atomic<bool> got{false};
  std::thread other([&] {
    EXPECT_EQ(gxLock(p.c_str()), 1);
    got = true;
    EXPECT_EQ(gxUnlock(p.c_str()), 1);
  });
  // Gives the other thread time to get through if the lock did not hold. A slow start of that
  // thread cannot fail the test, since got is then false as well; the delay only affects how
  // surely an error is seen.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(got.load());
  EXPECT_EQ(gxUnlock(p.c_str()), 1);
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(got.load());  // still held once
  // The second unlock matches the second lock and lets the other thread in. It must come before
  // the join, or the join would wait forever.
  EXPECT_EQ(gxUnlock(p.c_str()), 1);
  other.join();
  EXPECT_TRUE(got.load());
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);
  // The freed entry serves the next new path.
  size_t entries = gxfileops::LockTableSize();
  ASSERT_EQ(gxLock(W(d + "/another").c_str()), 1);
  // An unchanged table size shows that the entry freed above was taken again, so the table does
  // not grow with the number of paths used one after another.
  EXPECT_EQ(gxfileops::LockTableSize(), entries);
  EXPECT_EQ(gxUnlock(W(d + "/another").c_str()), 1);
}

TEST(Locks, OneEntryPerFileWhateverItsName) {
  std::string d = kvtest::NewTempDir("lockid");
  ASSERT_TRUE(kvtest::WriteFile(d + "/f", "x"));
  // The hard link has a different path but the same inode, so tidying up the path text is not
  // enough to find the common entry.
  ASSERT_EQ(link((d + "/f").c_str(), (d + "/hard").c_str()), 0);
  // Five spellings of one file: plain, with a "." component, with a doubled slash, through the
  // hard link, and with a backslash as separator.
  const std::vector<std::string> names = {d + "/f", d + "/./f", d + "//f", d + "/hard",
                                          d + "\\f"};
  // One thread takes all five. They are repeated locks of a single entry, so each name must be
  // unlocked once before the entry is free.
  for (const auto& n : names) ASSERT_EQ(gxLock(W(n).c_str()), 1) << n;
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 1u);
  for (const auto& n : names) EXPECT_EQ(gxUnlock(W(n).c_str()), 1) << n;
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);

  // A name that does not exist yet is locked by its path, also once created.
  std::string fresh = d + "/new";
  ASSERT_EQ(gxLock(W(fresh).c_str()), 1);
  // From here on the path has an inode, which it lacked when it was locked. The unlock must still
  // find the entry made from the path, or the lock would stay held.
  ASSERT_TRUE(kvtest::WriteFile(fresh, "x"));
  EXPECT_EQ(gxUnlock(W(fresh).c_str()), 1);
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);
}

TEST(Locks, UnlockNeedsTheHolder) {
  std::string d = kvtest::NewTempDir("lockun");
  std::u16string p = W(d + "/f");
  EXPECT_EQ(gxUnlock(W(d + "/never").c_str()), 0);
  ASSERT_EQ(gxLock(p.c_str()), 1);
  // Another thread is refused, and its attempt must not use up the holder's lock: the unlock after
  // it still succeeds, and the one after that fails because nothing is held any more.
  std::thread([&] { EXPECT_EQ(gxUnlock(p.c_str()), 0); }).join();
  EXPECT_EQ(gxUnlock(p.c_str()), 1);
  EXPECT_EQ(gxUnlock(p.c_str()), 0);
}

TEST(Locks, OppositeMovesDoNotDeadlock) {
  std::string d = kvtest::NewTempDir("opp");
  std::u16string a = W(d + "/a"), b = W(d + "/b");
  ASSERT_TRUE(kvtest::WriteFile(d + "/a", "payload"));
  // Takes the names by value so that each thread has its own. It counts the moves that worked;
  // many fail because the file is at the other name at that moment.
  auto mover = [](std::u16string from, std::u16string to) {
    int moved = 0;
    for (int i = 0; i < 300; ++i) moved += gxMoveFile(from.c_str(), to.c_str());
    return moved;
  };
  // The launch policy is needed: a deferred task would run only inside get(), one after the other,
  // and the waits below would not report ready.
  auto f1 = std::async(std::launch::async, mover, a, b);
  auto f2 = std::async(std::launch::async, mover, b, a);
  ASSERT_EQ(f1.wait_for(30s), std::future_status::ready);
  ASSERT_EQ(f2.wait_for(30s), std::future_status::ready);
  int m1 = f1.get(), m2 = f2.get();
  // The file starts at a, so successful moves alternate and the first goes from a to b. The
  // difference is therefore 0 when it ends at a and 1 when it ends at b, for example 7 against 6.
  EXPECT_GE(m1 - m2, 0);
  EXPECT_LE(m1 - m2, 1);
  EXPECT_EQ(Exists(d + "/a") + Exists(d + "/b"), 1);  // exactly one name holds it
  EXPECT_EQ(kvtest::ReadFile(d + (Exists(d + "/a") ? "/a" : "/b")), "payload");
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);
}

// Two files named through other names (hard links, symbolic links, a linked
// folder) so that the names sort in the opposite order of the files' keys.
// While this thread holds the first file's lock, a move between the aliases
// must wait for it without holding the second file's lock: taking the locks
// by name order would hold the second and wait for the first, and a holder
// of the first that then needs the second would deadlock.
TEST(Locks, MovesTakeLocksInTheOrderOfTheFilesNotTheirNames) {
  enum Alias { kHardLinks, kSymlinks, kLinkedFolder };
  for (Alias kind : {kHardLinks, kSymlinks, kLinkedFolder}) {
    SCOPED_TRACE(kind);
    // A new folder for each kind of alias, since the moves change the files and the names repeat.
    std::string d = kvtest::NewTempDir("lockorder");
    fs::create_directories(d + "/real");
    ASSERT_TRUE(kvtest::WriteFile(d + "/real/one", "1"));
    ASSERT_TRUE(kvtest::WriteFile(d + "/real/two", "2"));
    struct stat s1, s2;
    ASSERT_EQ(stat((d + "/real/one").c_str(), &s1), 0);
    ASSERT_EQ(stat((d + "/real/two").c_str(), &s2), 0);
    // On one device the inode number alone decides the order of the two files.
    ASSERT_EQ(s1.st_dev, s2.st_dev);
    // "lo" is the file whose lock comes first.
    const bool oneFirst = s1.st_ino < s2.st_ino;
    // Creation order does not promise ascending inode numbers, so the roles are given out from
    // what stat reported.
    const std::string lo = d + (oneFirst ? "/real/one" : "/real/two");
    const std::string hi = d + (oneFirst ? "/real/two" : "/real/one");
    const std::string leaf = oneFirst ? "two" : "one";
    // Aliases: the one for "hi" sorts before the one for "lo".
    std::string loName, hiName;
    switch (kind) {
      case kHardLinks:
        // For the hard and symbolic links the names are picked to be the wrong way round: "a"
        // leads to the file locked second and "z" to the one locked first.
        loName = d + "/z";
        hiName = d + "/a";
        ASSERT_EQ(link(lo.c_str(), loName.c_str()), 0);
        ASSERT_EQ(link(hi.c_str(), hiName.c_str()), 0);
        break;
      case kSymlinks:
        loName = d + "/z";
        hiName = d + "/a";
        ASSERT_EQ(symlink(lo.c_str(), loName.c_str()), 0);
        ASSERT_EQ(symlink(hi.c_str(), hiName.c_str()), 0);
        break;
      case kLinkedFolder:
        // Here only the path to the second file goes through the link. "/alias/..." sorts before
        // "/real/..." because 'a' comes before 'r', whichever file has the lower inode.
        ASSERT_EQ(symlink("real", (d + "/alias").c_str()), 0);
        loName = lo;
        hiName = d + "/alias/" + leaf;
        break;
    }
    // Precondition of the whole test: if the names sorted like the files, locking by name would
    // pass too and nothing would be shown.
    ASSERT_LT(gxpath::Native(gxpath::FullPath(W(hiName))), gxpath::Native(gxpath::FullPath(W(loName))));

    // This thread takes the first file's lock under its real name, while the move uses the
    // aliases, so the two meet only if the aliases lead to the same entry.
    ASSERT_EQ(gxLock(W(lo).c_str()), 1);
    auto move = std::async(std::launch::async,
                           [&] { return gxMoveFile(W(loName).c_str(), W(hiName).c_str()); });
    // The move has reached the first file's lock when it counts a second user.
    while (gxfileops::LockUsers(W(lo).c_str()) < 2) std::this_thread::yield();
    // A third thread takes and releases the second file's lock. It would block here if the waiting
    // move already held it.
    auto other = std::async(std::launch::async, [&] {
      if (!gxLock(W(hi).c_str())) return false;
      return gxUnlock(W(hi).c_str()) == 1;
    });
    // The move holds nothing while it waits, so the second file is free.
    EXPECT_EQ(other.wait_for(20s), std::future_status::ready);
    // Released before either result is fetched: the move needs this lock to finish, so get() on it
    // would otherwise not return.
    EXPECT_EQ(gxUnlock(W(lo).c_str()), 1);
    EXPECT_EQ(move.get(), 1);
    EXPECT_TRUE(other.get());
    EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);
  }
}

// ---------------------------------------------------------------------------
// Delete, move, rename.

class Moves : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    d = kvtest::NewTempDir("mv");
    // With true, moves behave as if source and target were on different file systems, so the
    // copying path can be tested inside one temporary folder.
    gxfileops::SetForceCrossDevice(GetParam());
  }
  // The switch belongs to the library and not to the fixture, so it must be turned off again, or
  // later tests would move by copying.
  void TearDown() override { gxfileops::SetForceCrossDevice(false); }
  std::string d;
};

TEST_P(Moves, ReplaceTargetKeepModeAndTimes) {
  ASSERT_TRUE(kvtest::WriteFile(d + "/src", "new"));
  ASSERT_TRUE(kvtest::WriteFile(d + "/dst", "old contents"));
  // Mode and times are set to values that a freshly written copy would not have by itself. A
  // rename keeps them anyway, but a copy has to transfer them.
  ASSERT_EQ(chmod((d + "/src").c_str(), 0640), 0);
  struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (d + "/src").c_str(), times, 0), 0);

  // Success is 0 here, whereas gxMoveFile returns 1 for it. The missing source further down shows
  // the reverse pair: 0 from gxMoveFile and 1 from gxRename.
  EXPECT_EQ(gxRename(W(d + "/src").c_str(), W(d + "/dst").c_str()), 0);
  EXPECT_FALSE(Exists(d + "/src"));
  EXPECT_EQ(kvtest::ReadFile(d + "/dst"), "new");
  struct stat st;
  ASSERT_EQ(stat((d + "/dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(st.st_mtim.tv_sec, 946684800);
  // No half-made copy is left next to the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 1);
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);
}

TEST_P(Moves, MissingSourceNeverCostsTheTarget) {
  ASSERT_TRUE(kvtest::WriteFile(d + "/dst", "keep"));
  EXPECT_EQ(gxMoveFile(W(d + "/absent").c_str(), W(d + "/dst").c_str()), 0);
  EXPECT_EQ(gxRename(W(d + "/absent").c_str(), W(d + "/dst").c_str()), 1);
  EXPECT_EQ(kvtest::ReadFile(d + "/dst"), "keep");
  // The other way to fail: the target's folder is missing, and the source has to survive.
  EXPECT_EQ(gxMoveFile(W(d + "/dst").c_str(), W(d + "/nofolder/x").c_str()), 0);
  EXPECT_EQ(kvtest::ReadFile(d + "/dst"), "keep");
}

// Runs each Moves test twice, with the forced crossing off and on. Both must have the same visible
// outcome.
INSTANTIATE_TEST_SUITE_P(WithinAndAcrossDevices, Moves, ::testing::Bool());

// A move across file systems whose source cannot be deleted (its folder is
// not writable for the moving process) fails and leaves source and target
// as they were, instead of reporting success with two copies.
std::string g_undeletable, g_target;

// Handed over as a plain function, so it gets its paths from the globals, which must be set first.
// The result is turned round: 0 means that the move was refused, as wanted.
int MoveUndeletable() {
  gxfileops::SetForceCrossDevice(true);
  return gxMoveFile(W(g_undeletable).c_str(), W(g_target).c_str()) == 0 ? 0 : 1;
}

TEST(MovesAcross, SourceThatCannotBeDeletedFailsTheMove) {
  for (bool targetExists : {false, true}) {
    SCOPED_TRACE(targetExists);
    std::string d = kvtest::NewTempDir("mvro");
    fs::create_directories(d + "/from");
    fs::create_directories(d + "/to");
    g_undeletable = d + "/from/f";
    g_target = d + "/to/g";
    ASSERT_TRUE(kvtest::WriteFile(g_undeletable, "source"));
    // The source stays readable, so the copy itself can be made and the move has to fail at the
    // deletion.
    ASSERT_EQ(chmod(g_undeletable.c_str(), 0644), 0);
    // Removing a name needs write permission on its folder, not on the file, so 0555 here is what
    // blocks the deletion.
    ASSERT_EQ(chmod((d + "/from").c_str(), 0555), 0);  // no deleting in it
    if (targetExists) {
      ASSERT_TRUE(kvtest::WriteFile(g_target, "old target"));
      ASSERT_EQ(chmod(g_target.c_str(), 0666), 0);
      // The mover owns it, so it may keep it under a second name.
      if (geteuid() == 0) {
        ASSERT_EQ(chown(g_target.c_str(), 65534, 65534), 0);
      }
    }
    const std::string dummy = d + "/unreadable";
    ASSERT_TRUE(kvtest::WriteFile(dummy, ""));
    // Root passes over permission bits, so the move has to run without root's rights for the 0555
    // folder to have an effect.
    const int rc = kvtest::RunWithoutReadRight(d + "/to", dummy, MoveUndeletable);
    // Made writable again before the assertions, since a failing ASSERT leaves the function at
    // once and the folder would stay locked against removal.
    chmod((d + "/from").c_str(), 0755);
    // Giving up the rights failed, so the move proved nothing. This is told apart from a move with
    // the wrong outcome.
    ASSERT_NE(rc, kvtest::kNoDrop) << "root rights could not be given up";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(kvtest::ReadFile(g_undeletable), "source");
    if (targetExists) {
      EXPECT_EQ(kvtest::ReadFile(g_target), "old target");
    } else {
      EXPECT_FALSE(Exists(g_target));
    }
    // Nothing private is left next to the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(d + "/to"), fs::directory_iterator()),
              targetExists ? 1 : 0);
  }
}

TEST(MovesAcross, FoldersAndLinksAreNotCopied) {
  std::string d = kvtest::NewTempDir("mvx");
  fs::create_directories(d + "/folder");
  ASSERT_TRUE(kvtest::WriteFile(d + "/folder/f", "x"));
  // The link is relative and resolves from its own folder, so it is a valid link to a file; it
  // must be refused for being a link, not for being broken.
  ASSERT_EQ(symlink("folder/f", (d + "/link").c_str()), 0);
  gxfileops::SetForceCrossDevice(true);
  EXPECT_EQ(gxMoveFile(W(d + "/folder").c_str(), W(d + "/moved").c_str()), 0);
  EXPECT_EQ(gxMoveFile(W(d + "/link").c_str(), W(d + "/moved").c_str()), 0);
  // Turned off by hand, as no fixture does it here. The last move needs it off: the same folder
  // that was refused must then go through as a rename.
  gxfileops::SetForceCrossDevice(false);
  EXPECT_TRUE(Exists(d + "/folder/f"));
  EXPECT_TRUE(Exists(d + "/link"));
  EXPECT_FALSE(Exists(d + "/moved"));
  // Within a device a folder is renamed.
  EXPECT_EQ(gxMoveFile(W(d + "/folder").c_str(), W(d + "/moved").c_str()), 1);
  EXPECT_TRUE(Exists(d + "/moved/f"));
}

// Replacing a file: the replacement takes the target's permissions (or the
// umask's for a new name) and the rename is the only way it moves: names on
// two file systems fail with both files as they were.
TEST(Replace, KeepsTheTargetsModeAndNeverCopies) {
  const std::string d = kvtest::NewTempDir("replace");
  // umask returns the previous mask, which is put back at the end because it applies to the whole
  // process. With 027 a new file of 0666 becomes 0640, the mode expected for the case without a
  // target.
  const mode_t mask = umask(027);
  struct Case {
    const char* name;
    mode_t oldMode;  // 0: no target yet
    bool acrossDevices;
    int expected;
    mode_t mode;
  } cases[] = {
      {"new name", 0, false, 1, 0640},
      {"0644 target", 0644, false, 1, 0644},
      {"0600 target", 0600, false, 1, 0600},
      {"across file systems", 0644, true, 0, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string src = d + "/new", dst = d + "/target";
    // Clears the target of the previous case, whose mode would otherwise be inherited. Removing a
    // missing file is no error for fs::remove.
    fs::remove(dst);
    ASSERT_TRUE(kvtest::WriteFile(src, "new"));
    // The replacement starts with 0600, so the 0640 and 0644 results can only come from the
    // replacing call.
    ASSERT_EQ(chmod(src.c_str(), 0600), 0);
    if (c.oldMode) {
      ASSERT_TRUE(kvtest::WriteFile(dst, "old"));
      // Set after writing, because the mask above would cut a file created with 0644 down to 0640.
      ASSERT_EQ(chmod(dst.c_str(), c.oldMode), 0);
    }
    gxfileops::SetForceCrossDevice(c.acrossDevices);
    EXPECT_EQ(gxReplaceFile(W(src).c_str(), W(dst).c_str()), c.expected);
    gxfileops::SetForceCrossDevice(false);
    EXPECT_EQ(kvtest::ReadFile(dst), c.expected ? "new" : "old");
    EXPECT_EQ(Exists(src), !c.expected);
    struct stat st;
    ASSERT_EQ(stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    // Success leaves the target alone in the folder; failure leaves source and target. Any
    // temporary file left behind would raise the number.
    EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), c.expected ? 1 : 2);
    fs::remove(src);
  }
  EXPECT_EQ(gxReplaceFile(W(d + "/absent").c_str(), W(d + "/target").c_str()), 0);
  // Depends on the order of the cases: the last one fails and leaves "old" in place, and a missing
  // source must not change that.
  EXPECT_EQ(kvtest::ReadFile(d + "/target"), "old");
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);
  umask(mask);
}

TEST(Remove, FilesAndReadOnlyFiles) {
  std::string d = kvtest::NewTempDir("rm");
  ASSERT_TRUE(kvtest::WriteFile(d + "/f", "x"));
  ASSERT_TRUE(kvtest::WriteFile(d + "/ro", "x"));
  // On Linux a file's own mode does not stop its deletion, so the call with 1 is expected to
  // remove it like a writable one.
  chmod((d + "/ro").c_str(), 0444);
  EXPECT_NE(gxRemove(W(d + "/f").c_str()), 0);
  EXPECT_FALSE(Exists(d + "/f"));
  EXPECT_EQ(gxRemove(W(d + "/f").c_str()), 0);
  EXPECT_EQ(gxRemoveFile(W(d + "/ro").c_str(), 1), 1);
  EXPECT_FALSE(Exists(d + "/ro"));
  EXPECT_EQ(gxRemoveFile(W(d + "/absent").c_str(), 1), 0);
  EXPECT_EQ(gxfileops::LockEntriesInUse(), 0u);
}

// ---------------------------------------------------------------------------
// Directories.

TEST(Directories, CreateDirAndPaths) {
  std::string d = kvtest::NewTempDir("mk");
  // Kept because gxCreateDir with 1 as its second argument also enters the new folder, and the
  // current directory is shared by all tests in the process.
  std::string before = gxpath::Cwd();
  EXPECT_EQ(gxCreateDir(W(d + "/one").c_str(), 0), 1);
  EXPECT_EQ(gxpath::Cwd(), before);
  // An existing folder is a failure for gxCreateDir, but a success for gxCreatePath and
  // gxCreateDirectoryRecursive below.
  EXPECT_EQ(gxCreateDir(W(d + "/one").c_str(), 0), 0);
  EXPECT_EQ(gxCreateDir(W(d + "/w*ld").c_str(), 0), 0);
  EXPECT_EQ(gxCreateDir(W(d + "/stay").c_str(), 1), 1);
  // Compared in resolved form, since the temporary folder may itself be reached through a link
  // while the current directory is reported without links.
  EXPECT_EQ(gxpath::Cwd(), fs::canonical(d + "/stay").string());
  ASSERT_EQ(chdir(before.c_str()), 0);

  ASSERT_TRUE(kvtest::WriteFile(d + "/file", "x"));
  struct Case {
    std::string path;
    BOOL ok;
  } cases[] = {
      {"relative/path", 0},                 // not rooted
      {d + "/one", 1},                      // exists already
      {d + "/a/b/c", 1},
      {d + "\\x\\y\\", 1},
      {d + "/file/sub", 0},                 // a file is in the way
      {d + "/" + std::string(300, 'l'), 0},  // over 260 characters
  };
  for (const auto& c : cases) EXPECT_EQ(gxCreatePath(W(c.path).c_str()), c.ok) << c.path;
  EXPECT_TRUE(fs::is_directory(d + "/a/b/c"));
  EXPECT_TRUE(fs::is_directory(d + "/x/y"));

  EXPECT_EQ(gxCreateDirectoryRecursive(W(d + "/r/s/t/").c_str()), 1);
  EXPECT_TRUE(fs::is_directory(d + "/r/s/t"));
  EXPECT_EQ(gxCreateDirectoryRecursive(W(d + "/r/s").c_str()), 1);
  EXPECT_EQ(gxCreateDirectoryRecursive(W(d + "/file/z").c_str()), 0);
}

TEST(Directories, CopyDirTopLevelRecursiveAndTimes) {
  std::string d = kvtest::NewTempDir("cp");
  std::string src = d + "/src";
  fs::create_directories(src + "/sub/deeper");
  ASSERT_TRUE(kvtest::WriteFile(src + "/top.kvd", "top"));
  ASSERT_TRUE(kvtest::WriteFile(src + "/.hidden", "h"));
  ASSERT_TRUE(kvtest::WriteFile(src + "/sub/inner", "in"));
  ASSERT_TRUE(kvtest::WriteFile(src + "/sub/deeper/deep", "dp"));
  // The link leads to the folder that holds both source and targets. Following it would copy the
  // tree into itself without end.
  ASSERT_EQ(symlink(d.c_str(), (src + "/loop").c_str()), 0);  // a link back up
  struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (src + "/top.kvd").c_str(), times, 0), 0);

  // With flags 0 just the visible files of the top level are copied, and they keep their times.
  EXPECT_EQ(gxCopyDir(W(src).c_str(), W(d + "/flat").c_str(), 0), 1);
  EXPECT_EQ(kvtest::ReadFile(d + "/flat/top.kvd"), "top");
  EXPECT_FALSE(Exists(d + "/flat/sub"));
  EXPECT_FALSE(Exists(d + "/flat/.hidden"));
  struct stat st;
  ASSERT_EQ(stat((d + "/flat/top.kvd").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 946684800);

  // With both flags the copy goes into the subfolders and the copied files get new times. The link
  // is left out here too.
  EXPECT_EQ(gxCopyDir(W(src).c_str(), W(d + "/deep").c_str(), 1 | 2), 1);
  EXPECT_EQ(kvtest::ReadFile(d + "/deep/sub/inner"), "in");
  EXPECT_EQ(kvtest::ReadFile(d + "/deep/sub/deeper/deep"), "dp");
  EXPECT_FALSE(Exists(d + "/deep/loop"));
  ASSERT_EQ(stat((d + "/deep/top.kvd").c_str(), &st), 0);
  EXPECT_NE(st.st_mtim.tv_sec, 946684800);
}

// Progress callback that records each percentage and can cancel. A result other than 0 asks the
// caller to stop.
struct Progress {
  std::vector<int32_t> calls;
  int32_t cancelAt = -1;  // index of the call that cancels
  static int32_t Proc(int32_t percent, void* user) {
    auto* p = static_cast<Progress*>(user);
    p->calls.push_back(percent);
    // The call is recorded first, so size - 1 is its own index: with cancelAt 0 the first call
    // cancels. The default -1 matches no index.
    return static_cast<int32_t>(p->calls.size()) - 1 == p->cancelAt ? 1 : 0;
  }
};

TEST(DeleteTree, RemovesWithoutFollowingLinks) {
  std::string d = kvtest::NewTempDir("del");
  std::string outside = kvtest::NewTempDir("outside");
  ASSERT_TRUE(kvtest::WriteFile(outside + "/precious", "keep"));
  std::string t = d + "/tree";
  fs::create_directories(t + "/a/b");
  ASSERT_TRUE(kvtest::WriteFile(t + "/f1", "x"));
  ASSERT_TRUE(kvtest::WriteFile(t + "/a/f2", "x"));
  ASSERT_TRUE(kvtest::WriteFile(t + "/a/b/f3", "x"));
  ASSERT_EQ(symlink(outside.c_str(), (t + "/a/link").c_str()), 0);

  Progress cancel;
  cancel.cancelAt = 0;
  EXPECT_EQ(gxDeleteTree(W(t).c_str(), Progress::Proc, &cancel), 0);
  // The callback is asked before anything is deleted and not again after it cancels, so the tree
  // is still whole for the second run.
  EXPECT_EQ(cancel.calls.size(), 1u);
  EXPECT_TRUE(Exists(t + "/a/b/f3"));
  EXPECT_TRUE(Exists(t + "/f1"));

  Progress p;
  EXPECT_EQ(gxDeleteTree(W(t).c_str(), Progress::Proc, &p), 1);
  EXPECT_FALSE(Exists(t));
  EXPECT_EQ(kvtest::ReadFile(outside + "/precious"), "keep");
  ASSERT_FALSE(p.calls.empty());
  // The percentages may repeat but must not go back.
  for (size_t i = 1; i < p.calls.size(); ++i) EXPECT_GE(p.calls[i], p.calls[i - 1]);
  EXPECT_LE(p.calls.back(), 100);
  EXPECT_GT(p.calls.back(), 0);

  // The tree's own name being a link: nothing behind it is touched.
  ASSERT_EQ(symlink(outside.c_str(), (d + "/tolink").c_str()), 0);
  // The result is not checked, because the point is just that the files behind the link survive.
  gxDeleteTree(W(d + "/tolink").c_str(), nullptr, nullptr);
  EXPECT_EQ(kvtest::ReadFile(outside + "/precious"), "keep");
}

TEST(DeleteTree, HiddenEntriesStayAndLongPathsCancel) {
  std::string d = kvtest::NewTempDir("delh");
  ASSERT_TRUE(kvtest::WriteFile(d + "/.keep", "x"));
  ASSERT_TRUE(kvtest::WriteFile(d + "/gone", "x"));
  EXPECT_EQ(gxDeleteTree(W(d).c_str(), nullptr, nullptr), 1);
  EXPECT_TRUE(Exists(d + "/.keep"));
  EXPECT_FALSE(Exists(d + "/gone"));

  std::string deep = kvtest::NewTempDir("dell");
  // Each round adds 41 characters until the path has at least 300. That is over the 260 that the
  // gx calls accept, but well within what Linux can create.
  std::string p = deep;
  while (p.size() < 300) p += "/" + std::string(40, 'd');
  fs::create_directories(p);
  ASSERT_TRUE(kvtest::WriteFile(deep + "/short", "x"));
  EXPECT_EQ(gxDeleteTree(W(deep).c_str(), nullptr, nullptr), 0);
  EXPECT_TRUE(Exists(deep + "/short"));  // the count cancelled: nothing deleted
}

// ---------------------------------------------------------------------------
// Copy, compare, times.

TEST(Files, CompareFiles) {
  std::string d = kvtest::NewTempDir("cmpf");
  const std::string data = Bytes(3000);
  std::string last = data;
  // One bit of the last byte differs, so the comparison must read to the very end to notice it.
  last.back() = static_cast<char>(last.back() ^ 1);
  ASSERT_TRUE(kvtest::WriteFile(d + "/a", data));
  ASSERT_TRUE(kvtest::WriteFile(d + "/same", data));
  ASSERT_TRUE(kvtest::WriteFile(d + "/last", last));
  // Equal to the start of the other file, so only the length tells them apart.
  ASSERT_TRUE(kvtest::WriteFile(d + "/short", data.substr(0, 2999)));
  fs::create_directories(d + "/dir1");
  fs::create_directories(d + "/dir2");
  struct Case {
    const char *a, *b;
    BOOL same;
  } cases[] = {
      {"a", "a", 1}, {"a", "same", 1}, {"a", "last", 0}, {"a", "short", 0},
      {"a", "absent", 0}, {"dir1", "dir2", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gxCompareFiles(W(d + "/" + c.a).c_str(), W(d + "/" + c.b).c_str()), c.same)
        << c.a << " " << c.b;
  }
}

TEST(Files, CopyNamedFileAndTimes) {
  std::string d = kvtest::NewTempDir("cpf");
  const std::string data = Bytes(10000);
  ASSERT_TRUE(kvtest::WriteFile(d + "/src", data));
  struct timespec times[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (d + "/src").c_str(), times, 0), 0);
  // The last argument decides about the times: 1 carries them over, 0 leaves the copy with the
  // time of copying.
  EXPECT_EQ(gxCopyNamedFile(W(d + "/src").c_str(), W(d + "/dst").c_str(), 1), 1);
  EXPECT_EQ(kvtest::ReadFile(d + "/dst"), data);
  EXPECT_EQ(MTime(d + "/dst"), 946684800);
  EXPECT_EQ(gxCopyNamedFile(W(d + "/src").c_str(), W(d + "/dst2").c_str(), 0), 1);
  EXPECT_NE(MTime(d + "/dst2"), 946684800);
  // Onto itself (by any name) the copy is refused and the source kept.
  ASSERT_EQ(link((d + "/src").c_str(), (d + "/hard").c_str()), 0);
  EXPECT_EQ(gxCopyNamedFile(W(d + "/src").c_str(), W(d + "/./src").c_str(), 0), 0);
  EXPECT_EQ(gxCopyNamedFile(W(d + "/src").c_str(), W(d + "/hard").c_str(), 0), 0);
  EXPECT_EQ(kvtest::ReadFile(d + "/src"), data);
  EXPECT_EQ(gxCopyNamedFile(W(d + "/absent").c_str(), W(d + "/x").c_str(), 0), 0);
  // The missing source must be noticed before the target is created, or an empty file would
  // remain.
  EXPECT_FALSE(Exists(d + "/x"));

  // gxSetFileTime: a null time is left as it is.
  GXFILETIME ft = gxpath::ToFileTime({1000000000, 0});
  // The access time is read just before the call, so that it can be shown to be unchanged; the
  // modification time alone is passed.
  struct stat before, st;
  ASSERT_EQ(stat((d + "/dst").c_str(), &before), 0);
  EXPECT_NE(gxSetFileTime(W(d + "/dst").c_str(), nullptr, nullptr, &ft), 0);
  ASSERT_EQ(stat((d + "/dst").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(gxSetFileTime(W(d + "/absent").c_str(), nullptr, &ft, &ft), 0);
}

}  // namespace
