#!/usr/bin/env python3
"""The README and every page under docs/ read in a terminal and a diff: no
line is 100 characters or longer. Prints each line that is, with its file
and number, and exits 1; exits 0 when none is."""
import glob
import os
import sys

LIMIT = 100


def long_lines(path):
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if len(line) >= LIMIT:
                yield number, len(line)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    pages = [os.path.join(root, 'README.md')] + sorted(glob.glob(os.path.join(root, 'docs', '*.md')))
    bad = 0
    for page in pages:
        for number, length in long_lines(page):
            print(f'{os.path.relpath(page, root)}:{number}: {length} characters (under {LIMIT}, please)')
            bad += 1
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
