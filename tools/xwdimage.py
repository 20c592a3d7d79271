"""Reads screenshots of xwd (X window dumps) and PNG files into plain RGB
rows, writes PNG, and compares two images (for the desktop suite)."""
import struct
import zlib


class Image:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows  # rows: bytes of R, G, B per pixel

    def pixel(self, x, y):
        r = self.rows[y]
        return tuple(r[3 * x:3 * x + 3])


def _shift(mask):
    s = 0
    while mask and not mask & 1:
        mask >>= 1
        s += 1
    return s


def read_xwd(path):
    """A ZPixmap dump of 24 or 32 bits per pixel (what xwd writes of a
    true-colour window)."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 100:
        raise ValueError(path + ": too short for an xwd header")
    h = struct.unpack(">25I", data[:100])
    header_size, version, fmt = h[0], h[1], h[2]
    width, height, byte_order = h[4], h[5], h[7]
    bpp, bpl = h[11], h[12]
    masks = h[14:17]
    ncolors = h[19]
    if version != 7 or fmt != 2 or bpp not in (24, 32):
        raise ValueError(path + ": not a true-colour ZPixmap xwd dump")
    if not (0 < width <= 32767 and 0 < height <= 32767) or bpl < width * bpp // 8:
        raise ValueError(path + ": bad size in the header")
    start = header_size + 12 * ncolors
    if len(data) < start + bpl * height:
        raise ValueError(path + ": the pixels are cut short")
    step = bpp // 8
    shifts = [_shift(m) for m in masks]
    rows = []
    for y in range(height):
        line = data[start + y * bpl:start + y * bpl + width * step]
        out = bytearray(3 * width)
        for x in range(width):
            px = line[x * step:(x + 1) * step]
            v = int.from_bytes(px, "big" if byte_order == 1 else "little")
            for c in range(3):
                out[3 * x + c] = (v & masks[c]) >> shifts[c]
        rows.append(bytes(out))
    return Image(width, height, rows)


def crop(image, x, y, width, height):
    """The part of an image at (x, y) of the size (cut to the image)."""
    x, y = max(x, 0), max(y, 0)
    width, height = min(width, image.width - x), min(height, image.height - y)
    rows = [image.rows[y + r][3 * x:3 * (x + width)] for r in range(max(height, 0))]
    return Image(max(width, 0), max(height, 0), rows)


def read_png(path):
    """An 8-bit RGB or RGBA PNG without interlacing (what cairo writes)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG file")
    pos, idat, ihdr = 8, b"", None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    if not ihdr:
        raise ValueError(path + ": no header")
    width, height, depth, colour, _, _, interlace = ihdr
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(path + ": only 8-bit RGB or RGBA without interlacing is read")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * step
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = prev[i]
            c = prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if step == 3:
            rows.append(bytes(line))
        else:
            rgb = bytearray(3 * width)
            for x in range(width):
                rgb[3 * x:3 * x + 3] = line[4 * x:4 * x + 3]
            rows.append(bytes(rgb))
    return Image(width, height, rows)


def write_png(image, path):
    raw = b"".join(b"\x00" + r for r in image.rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw)))
        f.write(chunk(b"IEND", b""))


def differences(a, b):
    """The pixels where two images of one size differ: (count, first few)."""
    if (a.width, a.height) != (b.width, b.height):
        return -1, [("size", (a.width, a.height), (b.width, b.height))]
    count, first = 0, []
    for y in range(a.height):
        if a.rows[y] == b.rows[y]:
            continue
        for x in range(a.width):
            if a.rows[y][3 * x:3 * x + 3] != b.rows[y][3 * x:3 * x + 3]:
                count += 1
                if len(first) < 5:
                    first.append((x, y, a.pixel(x, y), b.pixel(x, y)))
    return count, first


if __name__ == "__main__":
    import sys
    write_png(read_xwd(sys.argv[1]), sys.argv[2])
