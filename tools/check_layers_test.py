#!/usr/bin/env python3
"""Runs check_layers.py on small planted trees: every way of naming a
header of a higher subsystem from kvl/text must fail the check, and the
tree without the plant must pass. Usage: check_layers_test.py <check_layers.py>"""
import os
import subprocess
import sys
import tempfile

LAYERS = '```layers\ndoc:\ntext: doc\nwindows: doc text\n```\n'

PLANTS = [
    '#include "windows/winerror.h"',
    '#include <windows/winerror.h>',
    '#include "../windows/winerror.h"',
    '#include "./../windows/winerror.h"',
    '#  include   <windows/docwin.h>',
]

ALLOWED = [
    '#include "text/para.h"',
    '#include "doc/document.h"',
    '#include "para.h"',
    '#include "../doc/document.h"',
    '#include <string>',
    '#include <gtest/gtest.h>',
    '#include "gxmemman/stream.h"',
]


def run(check, plant):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'docs'))
        with open(os.path.join(root, 'docs', 'architecture.md'), 'w') as f:
            f.write(LAYERS)
        for sub in ('doc', 'text', 'windows'):
            os.makedirs(os.path.join(root, 'kvl', sub))
        for name in ('windows/winerror.h', 'windows/docwin.h', 'text/para.h', 'doc/document.h'):
            open(os.path.join(root, 'kvl', name), 'w').close()
        with open(os.path.join(root, 'kvl', 'text', 'layout.cpp'), 'w') as f:
            f.write('\n'.join(ALLOWED + ([plant] if plant else [])) + '\n')
        r = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        return r.returncode, r.stdout


def main():
    check = sys.argv[1]
    failures = []
    code, out = run(check, None)
    if code != 0:
        failures.append(f'clean tree rejected: {out}')
    for plant in PLANTS:
        code, out = run(check, plant)
        if code != 1 or 'kvl/text/layout.cpp:8' not in out:
            failures.append(f'{plant!r} passed the check (exit {code}): {out}')
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
