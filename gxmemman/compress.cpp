// Compressed streams over zlib, and compression of memory blocks.
#include "gxmemman/compress.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "gxmemman/arith.h"
#include "stream_internal.h"

struct GXCOMPRESSEDSTATE {
  uint32_t writeMode;        // 1 writing, 0 reading
  GXFILE under;              // the underlying stream
  uint32_t largestRaw;       // largest block sizes (written, or from the header)
  uint32_t largestCompressed;
  uint8_t* raw;              // raw buffer
  uint32_t rawSize;
  uint8_t* comp;             // compressed buffer
  uint32_t compSize;
  uint32_t fill;             // writing: bytes waiting; reading: unused (see below)
  uint32_t blockRaw;         // reading: raw size of the current block (0: none)
  uint64_t start;            // writing: header position; reading: first block
  uint32_t blockStart;       // reading: logical position of the current block
  uint32_t logical;          // logical position
  uint32_t total;            // raw length
  uint32_t headerless;       // one zlib stream without header
  // ours
  uint64_t nextHeader;       // reading: underlying position after the current block
  uint32_t payload;          // reading: payload length from the header
  bool error;                // writing: a block was lost; the close fails
  z_stream* inflater;        // header-less reading
  uint64_t inPos;            // header-less reading: next underlying byte to feed
  bool ended;                // header-less reading: the zlib stream ended
  // One deflate (writing) or inflate (reading blocks) state serves every
  // block of the stream and is reset between blocks: making a new one per
  // block (what `compress` and `uncompress` do) costs more than compressing
  // a block of a few kilobytes. A reset state gives the same bytes.
  z_stream* deflater;
  z_stream* blockInflater;
};

namespace {

using namespace gxstream;

// Raw block size of a compressed buffer size: 10/11 of it, less 40. Sizes
// whose tenfold does not fit in 32 bits are refused (0).
constexpr uint32_t kMaxChunk = UINT32_MAX / 10 - 10;
uint32_t RawSizeFor(uint32_t chunk) {
  return chunk >= GX_COMPRESSED_MIN_CHUNK && chunk <= kMaxChunk ? gxUMulDiv(chunk, 10, 11) - 40 : 0;
}

GXFILE NewCompressed(GXFILE under, uint32_t writeMode) {
  GXFILE s = NewRecord(GX_FILETYPE_COMPRESSED);
  auto* st = static_cast<GXCOMPRESSEDSTATE*>(std::calloc(1, sizeof(GXCOMPRESSEDSTATE)));
  if (!s || !st) {
    FreeRecord(s);
    std::free(st);
    return nullptr;
  }
  st->writeMode = writeMode;
  st->under = under;
  s->compressed = st;
  s->systemObject = reinterpret_cast<void*>(static_cast<uintptr_t>(writeMode));
  s->secondObject = under;
  return s;
}

void FreeCompressed(GXFILE s) {
  GXCOMPRESSEDSTATE* st = s->compressed;
  if (st) {
    if (st->inflater) {
      inflateEnd(st->inflater);
      delete st->inflater;
    }
    if (st->deflater) {
      deflateEnd(st->deflater);
      delete st->deflater;
    }
    if (st->blockInflater) {
      inflateEnd(st->blockInflater);
      delete st->blockInflater;
    }
    std::free(st->raw);
    std::free(st->comp);
    std::free(st);
  }
  FreeRecord(s);
}

bool WriteU32s(GXFILE under, const uint32_t* v, int n) {
  uint8_t b[20];
  for (int i = 0; i < n; ++i) gxle::Put32(b + 4 * i, v[i]);
  return gxWrite(b, 1, 4 * n, under) == 4 * n;
}

// Compresses len bytes at src into dst, whose capacity *dstLen gives, as
// one zlib stream at the default level (the bytes of zlib's `compress`);
// *dstLen receives the compressed length. The deflate state is made once
// per stream and reset for every further block.
bool DeflateBlock(GXCOMPRESSEDSTATE* st, uint8_t* dst, uLongf* dstLen, const uint8_t* src,
                  uint32_t len) {
  z_stream* z = st->deflater;
  if (!z) {
    z = new (std::nothrow) z_stream{};
    if (!z) return false;
    if (deflateInit(z, Z_DEFAULT_COMPRESSION) != Z_OK) {
      delete z;
      return false;
    }
    st->deflater = z;
  } else if (deflateReset(z) != Z_OK) {
    return false;
  }
  z->next_in = const_cast<uint8_t*>(src);
  z->avail_in = len;
  z->next_out = dst;
  z->avail_out = static_cast<uInt>(*dstLen);
  // Everything in one call: a block that does not fit the buffer ends with
  // Z_OK or Z_BUF_ERROR instead of the stream end, and fails.
  if (deflate(z, Z_FINISH) != Z_STREAM_END) return false;
  *dstLen = z->total_out;
  return true;
}

// Decompresses a block of compLen bytes into exactly rawLen bytes of raw,
// as `uncompress` does, with the stream's one inflate state.
bool InflateBlock(GXCOMPRESSEDSTATE* st, uint32_t rawLen, uint32_t compLen) {
  z_stream* z = st->blockInflater;
  if (!z) {
    z = new (std::nothrow) z_stream{};
    if (!z) return false;
    if (inflateInit(z) != Z_OK) {
      delete z;
      return false;
    }
    st->blockInflater = z;
  } else if (inflateReset(z) != Z_OK) {
    return false;
  }
  z->next_in = st->comp;
  z->avail_in = compLen;
  z->next_out = st->raw;
  z->avail_out = rawLen;
  return inflate(z, Z_FINISH) == Z_STREAM_END && z->total_out == rawLen;
}

// Compresses the raw buffer into one block behind its two sizes.
bool FlushBlock(GXCOMPRESSEDSTATE* st) {
  if (st->fill == 0) return true;
  uLongf clen = st->compSize;
  bool ok = DeflateBlock(st, st->comp, &clen, st->raw, st->fill);
  if (ok) {
    uint32_t sizes[2] = {st->fill, static_cast<uint32_t>(clen)};
    ok = WriteU32s(st->under, sizes, 2) &&
         gxWrite(st->comp, 1, static_cast<uint32_t>(clen), st->under) ==
             static_cast<int32_t>(clen);
  }
  if (ok) {
    st->largestRaw = std::max(st->largestRaw, st->fill);
    st->largestCompressed = std::max(st->largestCompressed, static_cast<uint32_t>(clen));
  } else {
    st->error = true;
  }
  st->fill = 0;
  return ok;
}

// Grows a buffer to at least n bytes.
bool Reserve(uint8_t** buf, uint32_t* size, uint32_t n) {
  if (n <= *size) return true;
  auto* p = static_cast<uint8_t*>(std::realloc(*buf, n));
  if (!p) return false;
  *buf = p;
  *size = n;
  return true;
}

// Bytes of the stream from position pos to its end; -1 when it cannot tell.
int64_t BytesFrom(GXFILE under, uint64_t pos) {
  const int64_t here = gxTell64(under);
  if (here < 0 || gxSeek(under, 0, SEEK_END) != 0) return -1;
  const int64_t end = gxTell64(under);
  if (gxSeek(under, here, SEEK_SET) != 0 || end < 0) return -1;
  return static_cast<uint64_t>(end) > pos ? end - static_cast<int64_t>(pos) : 0;
}

// zlib data expands at most 1,032-fold; a block claiming more raw bytes
// than its compressed bytes can give is damaged.
constexpr uint64_t kMaxInflation = 1032;
bool RawFitsCompressed(uint64_t rawLen, uint64_t compLen) { return rawLen <= compLen * kMaxInflation + 64; }

// Reads and decompresses the block holding the logical position.
bool FindBlock(GXCOMPRESSEDSTATE* st) {
  uint64_t pos;
  uint32_t bstart;
  if (st->blockRaw == 0 || st->logical < st->blockStart) {
    pos = st->start;
    bstart = 0;
  } else {
    pos = st->nextHeader;
    bstart = st->blockStart + st->blockRaw;
  }
  st->blockRaw = 0;
  for (;;) {
    if (bstart >= st->total) return false;
    uint8_t h[8];
    if (gxSeek(st->under, static_cast<int64_t>(pos), 0) != 0 || gxRead(h, 1, 8, st->under) != 8)
      return false;
    uint32_t rawLen = gxle::Get32(h), compLen = gxle::Get32(h + 4);
    if (rawLen == 0 || rawLen > st->largestRaw || compLen > st->largestCompressed) return false;
    if (static_cast<uint64_t>(bstart) + rawLen <= st->logical) {
      pos += 8 + static_cast<uint64_t>(compLen);
      bstart += rawLen;
      continue;
    }
    // Buffers grow to what the blocks really hold, never to what a damaged
    // header claims: the compressed bytes must be there, and the raw size
    // must be one they can give.
    const int64_t left = BytesFrom(st->under, pos + 8);
    if (left < 0 || compLen > static_cast<uint64_t>(left) || !RawFitsCompressed(rawLen, compLen)) return false;
    if (!Reserve(&st->comp, &st->compSize, std::max<uint32_t>(compLen, 1)) ||
        gxRead(st->comp, 1, compLen, st->under) != static_cast<int32_t>(compLen))
      return false;
    if (!Reserve(&st->raw, &st->rawSize, rawLen)) return false;
    if (!InflateBlock(st, rawLen, compLen)) return false;
    st->blockStart = bstart;
    st->blockRaw = rawLen;
    st->nextHeader = pos + 8 + compLen;
    return true;
  }
}

// Header-less reading: feeds the zlib stream from under until n bytes came
// out or the stream ended.
int64_t InflateRead(GXCOMPRESSEDSTATE* st, uint8_t* dst, uint64_t n, bool keep) {
  uint64_t done = 0;
  uint8_t scratch[4096];
  while (done < n && !st->ended) {
    z_stream* z = st->inflater;
    if (z->avail_in == 0) {
      if (gxSeek(st->under, static_cast<int64_t>(st->inPos), 0) != 0) return -1;
      int32_t got = gxRead(st->comp, 1, st->compSize, st->under);
      if (got <= 0) return done ? static_cast<int64_t>(done) : -1;
      z->next_in = st->comp;
      z->avail_in = static_cast<uInt>(got);
      st->inPos += static_cast<uint64_t>(got);
    }
    uint64_t want = n - done;
    uint8_t* out = keep ? dst + done : scratch;
    uInt room = static_cast<uInt>(std::min<uint64_t>(want, keep ? 1u << 30 : sizeof scratch));
    z->next_out = out;
    z->avail_out = room;
    int r = inflate(z, Z_NO_FLUSH);
    uint64_t produced = room - z->avail_out;
    done += produced;
    st->logical += static_cast<uint32_t>(produced);
    if (r == Z_STREAM_END) {
      st->ended = true;
      // Leave under right behind the zlib data.
      st->inPos -= z->avail_in;
      z->avail_in = 0;
      gxSeek(st->under, static_cast<int64_t>(st->inPos), 0);
    } else if (r != Z_OK && !(r == Z_BUF_ERROR && produced)) {
      return -1;
    }
  }
  return static_cast<int64_t>(done);
}

bool InflateRestart(GXCOMPRESSEDSTATE* st) {
  if (inflateReset(st->inflater) != Z_OK) return false;
  st->inflater->avail_in = 0;
  st->inPos = st->start;
  st->logical = 0;
  st->ended = false;
  return true;
}

}  // namespace

namespace gxstream {

int64_t CmpRead(GXFILE s, void* dst, uint64_t n) {
  GXCOMPRESSEDSTATE* st = s->compressed;
  if (st->writeMode) return -1;
  auto* out = static_cast<uint8_t*>(dst);
  if (st->headerless) {
    if (st->fill != st->logical) {  // a seek happened: move to the target
      uint32_t target = st->fill;
      if (target < st->logical && !InflateRestart(st)) return -1;
      if (target > st->logical) {
        int64_t r = InflateRead(st, nullptr, target - st->logical, false);
        if (r < 0 || st->logical != target) {
          st->fill = st->logical;
          return 0;
        }
      }
    }
    int64_t r = InflateRead(st, out, n, true);
    st->fill = st->logical;
    return r < 0 ? 0 : r;
  }
  uint64_t done = 0;
  while (done < n && st->logical < st->total) {
    if (st->blockRaw == 0 || st->logical < st->blockStart ||
        st->logical >= st->blockStart + st->blockRaw) {
      if (!FindBlock(st)) break;
    }
    uint32_t off = st->logical - st->blockStart;
    uint64_t k = std::min<uint64_t>({n - done, st->blockRaw - off, st->total - st->logical});
    std::memcpy(out + done, st->raw + off, k);
    done += k;
    st->logical += static_cast<uint32_t>(k);
  }
  return static_cast<int64_t>(done);
}

int64_t CmpWrite(GXFILE s, const void* src, uint64_t n) {
  GXCOMPRESSEDSTATE* st = s->compressed;
  if (!st->writeMode || st->error) return st->writeMode ? 0 : -1;
  const auto* in = static_cast<const uint8_t*>(src);
  uint64_t done = 0;
  while (done < n) {
    if (st->total == UINT32_MAX) break;  // the raw length is a 32-bit field
    if (st->fill == st->rawSize) {
      if (st->headerless) {
        // Everything stays in one block: the buffers grow together.
        uint32_t comp = st->compSize + GX_COMPRESSED_ZLIB_CHUNK;
        uint32_t raw = comp > st->compSize ? RawSizeFor(comp) : 0;
        if (raw == 0 || !Reserve(&st->raw, &st->rawSize, raw)) {
          st->error = true;
          break;
        }
        st->compSize = comp;
      } else if (!FlushBlock(st)) {
        break;
      }
    }
    uint64_t k = std::min<uint64_t>({n - done, st->rawSize - st->fill,
                                     static_cast<uint64_t>(UINT32_MAX - st->total)});
    std::memcpy(st->raw + st->fill, in + done, k);
    st->fill += static_cast<uint32_t>(k);
    st->total += static_cast<uint32_t>(k);
    st->logical = st->total;
    done += k;
    if (!st->headerless && st->fill == st->rawSize && !FlushBlock(st)) break;
  }
  return static_cast<int64_t>(done);
}

int32_t CmpSeek(GXFILE s, int64_t offset, int32_t origin) {
  GXCOMPRESSEDSTATE* st = s->compressed;
  if (st->writeMode) return -1;
  int64_t base;
  if (origin == 0) {
    base = 0;
  } else if (origin == 1) {
    base = st->headerless ? st->fill : st->logical;
  } else if (origin == 2) {
    if (st->headerless) return -1;  // the raw length is not recorded
    base = st->total;
  } else {
    return 0;
  }
  // Positions are 32-bit: an offset beyond that range fails before any sum
  // could overflow.
  constexpr int64_t kRange = UINT32_MAX;
  if (offset > kRange || offset < -kRange) return -1;
  int64_t target = origin == 2 ? base - offset : base + offset;
  if (target < 0 || target > (st->headerless ? kRange : int64_t{st->total})) return -1;
  if (st->headerless)
    st->fill = static_cast<uint32_t>(target);
  else
    st->logical = static_cast<uint32_t>(target);
  return 0;
}

int64_t CmpTell(GXFILE s) {
  GXCOMPRESSEDSTATE* st = s->compressed;
  return st->headerless && !st->writeMode ? st->fill : st->logical;
}

int32_t CmpClose(GXFILE s) {
  GXCOMPRESSEDSTATE* st = s->compressed;
  int32_t result = 0;
  if (st->writeMode) {
    GXFILE under = st->under;
    if (st->headerless) {
      uLongf clen = compressBound(st->fill);
      auto* buf = static_cast<uint8_t*>(std::malloc(clen ? clen : 1));
      if (st->error || !buf || compress(buf, &clen, st->raw, st->fill) != Z_OK ||
          gxWrite(buf, 1, static_cast<uint32_t>(clen), under) != static_cast<int32_t>(clen))
        result = -1;
      std::free(buf);
      gxFlush(under);
    } else {
      if (!FlushBlock(st) || st->error) result = -1;
      gxFlush(under);
      int64_t end = gxTell64(under);
      uint64_t payload = end >= 0 ? static_cast<uint64_t>(end) - st->start - 20 : 0;
      uint32_t header[5] = {GX_COMPRESSED_MAGIC, st->total, static_cast<uint32_t>(payload),
                            st->largestRaw, st->largestCompressed};
      if (end < 0 || static_cast<uint64_t>(end) < st->start + 20 || payload > UINT32_MAX ||
          gxSeek(under, static_cast<int64_t>(st->start), 0) != 0 || !WriteU32s(under, header, 5))
        result = -1;
      gxFlush(under);
      if (end >= 0 && gxSeek(under, end, 0) != 0) result = -1;
    }
  }
  FreeCompressed(s);
  return result;
}

}  // namespace gxstream

GXFILE gxCreateCompressed(GXFILE under, uint32_t chunk) {
  if (!under || RawSizeFor(chunk) == 0) return nullptr;
  GXFILE s = NewCompressed(under, 1);
  if (!s) return nullptr;
  GXCOMPRESSEDSTATE* st = s->compressed;
  st->rawSize = RawSizeFor(chunk);
  st->compSize = chunk;
  st->raw = static_cast<uint8_t*>(std::malloc(st->rawSize));
  st->comp = static_cast<uint8_t*>(std::malloc(st->compSize));
  int64_t start = gxTell64(under);
  static const uint8_t zeros[20] = {};
  if (!st->raw || !st->comp || start < 0 || gxWrite(zeros, 1, 20, under) != 20) {
    FreeCompressed(s);
    return nullptr;
  }
  st->start = static_cast<uint64_t>(start);
  return s;
}

GXFILE gxCreateCompressedZLib(GXFILE under) {
  if (!under) return nullptr;
  GXFILE s = NewCompressed(under, 1);
  if (!s) return nullptr;
  GXCOMPRESSEDSTATE* st = s->compressed;
  st->headerless = 1;
  st->compSize = GX_COMPRESSED_ZLIB_CHUNK;
  st->rawSize = RawSizeFor(st->compSize);
  st->raw = static_cast<uint8_t*>(std::malloc(st->rawSize));
  if (!st->raw) {
    FreeCompressed(s);
    return nullptr;
  }
  return s;
}

GXFILE gxOpenCompressed(GXFILE under) {
  if (!under) return nullptr;
  int64_t here = gxTell64(under);
  if (here < 0) return nullptr;
  uint8_t h[20];
  uint32_t f[5] = {};
  bool ok = gxRead(h, 1, 20, under) == 20;
  if (ok) {
    for (int i = 0; i < 5; ++i) f[i] = gxle::Get32(h + 4 * i);
    // The largest sizes must fit what the header says the data holds.
    ok = f[0] == GX_COMPRESSED_MAGIC && f[3] <= f[1] &&
         (f[1] == 0 || (f[3] > 0 && static_cast<uint64_t>(f[4]) + 8 <= f[2]));
  }
  // The payload must be able to give the raw length the header claims (a
  // payload cut short still opens: its blocks are checked as they are read).
  ok = ok && RawFitsCompressed(f[1], f[2]);
  GXFILE s = ok ? NewCompressed(under, 0) : nullptr;
  if (!s) {
    gxSeek(under, here, 0);
    return nullptr;
  }
  GXCOMPRESSEDSTATE* st = s->compressed;
  st->total = f[1];
  st->payload = f[2];
  st->largestRaw = f[3];
  st->largestCompressed = f[4];
  st->start = static_cast<uint64_t>(here) + 20;
  return s;
}

GXFILE gxOpenCompressedZLib(GXFILE under) {
  if (!under) return nullptr;
  int64_t here = gxTell64(under);
  if (here < 0) return nullptr;
  GXFILE s = NewCompressed(under, 0);
  if (!s) return nullptr;
  GXCOMPRESSEDSTATE* st = s->compressed;
  st->headerless = 1;
  st->start = st->inPos = static_cast<uint64_t>(here);
  st->compSize = 4096;
  st->comp = static_cast<uint8_t*>(std::malloc(st->compSize));
  st->inflater = new (std::nothrow) z_stream{};
  if (!st->comp || !st->inflater || inflateInit(st->inflater) != Z_OK) {
    delete st->inflater;
    st->inflater = nullptr;
    FreeCompressed(s);
    return nullptr;
  }
  return s;
}

namespace {

// Data already compressed (photographs in PNG or JPEG form) hardly shrinks
// under deflate but costs most of its time there. A leading sample is tried
// at the fastest level; when it saves less than 1/32 of its size, the whole
// block is stored in deflate's stored blocks, which is still one ordinary
// zlib stream for every reader.
constexpr uint32_t kSampleBytes = 64u << 10;

bool WorthCompressing(const Bytef* src, uint32_t length) {
  if (length < kSampleBytes) return true;
  uLongf bound = compressBound(kSampleBytes);
  auto* buf = static_cast<Bytef*>(std::malloc(bound));
  if (!buf) return true;
  const bool ok = compress2(buf, &bound, src, kSampleBytes, 1) == Z_OK;
  std::free(buf);
  return !ok || bound < kSampleBytes - kSampleBytes / 32;
}

}  // namespace

void* gxCompressMem(const void* src, uint32_t length, uint32_t* outLength, GXPOOL* pool) {
  if (outLength) *outLength = 0;
  if (!src && length) return nullptr;
  // Room for the worst case of incompressible data, never less.
  uint64_t work = std::max<uint64_t>(static_cast<uint64_t>(length) * 11 / 10 + 8,
                                     compressBound(length));
  if (work > UINT32_MAX) return nullptr;
  auto* buf = static_cast<uint8_t*>(std::malloc(work));
  if (!buf) return nullptr;
  uLongf clen = static_cast<uLongf>(work);
  static const uint8_t empty = 0;
  const Bytef* from = src ? static_cast<const Bytef*>(src) : &empty;
  const int level = WorthCompressing(from, length) ? Z_DEFAULT_COMPRESSION : Z_NO_COMPRESSION;
  void* out = nullptr;
  if (compress2(buf, &clen, from, length, level) == Z_OK) {
    out = vpAlloc(pool, static_cast<uint32_t>(clen));
    if (out) {
      std::memcpy(out, buf, clen);
      if (outLength) *outLength = static_cast<uint32_t>(clen);
    }
  }
  std::free(buf);
  return out;
}

int32_t gxDeCompressMem(const void* src, uint32_t length, void* dst, uint32_t* dstLength) {
  if (!src || !dstLength || (!dst && *dstLength)) return 0;
  // zlib takes a capacity of 0 as "probe only" and reports success even when
  // bytes came out: decode into one spare byte and demand that none did.
  Bytef spare;
  Bytef* out_p = *dstLength ? static_cast<Bytef*>(dst) : &spare;
  uLongf out = *dstLength ? *dstLength : 1;
  if (uncompress(out_p, &out, static_cast<const Bytef*>(src), length) != Z_OK) return 0;
  if (*dstLength == 0 && out != 0) return 0;
  *dstLength = static_cast<uint32_t>(out);
  return 1;
}
