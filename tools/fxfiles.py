#!/usr/bin/env python3
"""Writes the effect files the designer ships ("*.fx" in the program folder).

Each file: a 12-byte header (mark "KFX1", version 1, entry count), the
display and sort names (80 UTF-16 units each), then one 172-byte entry per
envelope (80 UTF-16 units of name, id, offset of the envelope, entry
count), then the envelopes, 18 bytes an entry: kind, flags, bend, 0,
i16 amount, two i16 0, i32 value, i32 default value. All little-endian.

Usage: fxfiles.py <output folder>
"""
import os
import struct
import sys

MARK = 0x3158464B
BEND, SPACING, SIZE = 1, 3, 4
ARCH, VALLEY, PERSPECTIVE, ANGLED, CIRCLE, BUTTON, WAVE = 1, 2, 3, 4, 5, 6, 7
CENTRE = 1


def entry(kind, bend=0, amount=0, default=0):
    return struct.pack('<BBBBhhhii', kind, CENTRE, bend, 0, amount, 0, 0, 0, default)


def name(text):
    units = text.encode('utf-16-le')[:160]
    return units + b'\0' * (160 - len(units))


def fx(display, envelopes):
    head = struct.pack('<IIi', MARK, 1, len(envelopes)) + name(display) + name(display)
    at = len(head) + 172 * len(envelopes)
    table, data = b'', b''
    for ident, label, entries in envelopes:
        table += name(label) + struct.pack('<iii', ident, at + len(data), len(entries))
        data += b''.join(entries)
    return head + table + data


def bends(first, bend, amounts, label, extra=()):
    return [(first + i, '%s %d' % (label, i + 1), [entry(BEND, bend, a, 10)] + list(extra))
            for i, a in enumerate(amounts)]


FILES = {
    'angled.fx': fx('Angled', bends(101, ANGLED, [10, -10, 20, -20, 30, -30], 'Angled')),
    'circle.fx': fx('Circle', bends(201, CIRCLE, [200, 220, 240, 260], 'Circle')
                    + bends(205, CIRCLE, [280, 300, 320], 'Wide circle', [entry(SPACING, default=20)])),
    'arched.fx': fx('Arched', bends(301, ARCH, [30, 45, 60, 75, 90, 120], 'Arch')),
    'special.fx': fx('Special', bends(401, WAVE, [20, 30, 40], 'Wave')
                     + [(404, 'Plain', [entry(SIZE)])]
                     + bends(405, WAVE, [25], 'Spaced wave', [entry(SPACING, default=30)])
                     + [(406, 'Sized arch', [entry(BEND, ARCH, 40, 10), entry(SIZE)])]),
    'perspect.fx': fx('Perspective', bends(501, PERSPECTIVE, [30, 50, -30, -50], 'Perspective')),
    'toparc.fx': fx('Top arc', bends(601, ARCH, [100, 120, 140, 160, 180, 200, 220], 'Top arc')),
    'botarc.fx': fx('Bottom arc', bends(701, VALLEY, [100, 120, 140, 160, 180, 200, 220], 'Bottom arc')),
    'button.fx': fx('Button', bends(801, BUTTON, [140, 160, 180, 200, 220, 240, 260], 'Button')),
}


# Two files lie in the source tree under plainer names; the build copies
# them into the program folder under the names the program looks for.
SOURCE_NAMES = {'special.fx': 'waves.fx', 'perspect.fx': 'depth.fx'}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    os.makedirs(out, exist_ok=True)
    for file, data in FILES.items():
        with open(os.path.join(out, SOURCE_NAMES.get(file, file)), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
