#!/usr/bin/env python3
"""Runs check_layers.py on small planted trees: every way of naming a
header of a higher subsystem from kvl/text, or from a tool that keeps to
text, must fail the check, and the tree without the plant must pass. Usage: check_layers_test.py <check_layers.py>"""
import os
import subprocess
import sys
import tempfile

# dialogs is a subsystem of the block without a kvl folder: naming it from
# below is still against the direction.
LAYERS = '```layers\ndoc:\ntext: doc\ndialogs: doc text\nwindows: doc text dialogs\n```\n```tools\ndump: text\n```\n'

PLANTS = [
    '#include "windows/winerror.h"',
    '#include <windows/winerror.h>',
    '#include "../windows/winerror.h"',
    '#include "./../windows/winerror.h"',
    '#  include   <windows/docwin.h>',
    '#include "dialogs/box.h"',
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


def run(check, plant, where='kvl/text/layout.cpp'):
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'docs'))
        with open(os.path.join(root, 'docs', 'architecture.md'), 'w') as f:
            f.write(LAYERS)
        for sub in ('doc', 'text', 'windows'):
            os.makedirs(os.path.join(root, 'kvl', sub))
        for name in ('windows/winerror.h', 'windows/docwin.h', 'text/para.h', 'doc/document.h'):
            open(os.path.join(root, 'kvl', name), 'w').close()
        os.makedirs(os.path.join(root, 'tools', 'dump', 'tests'))
        open(os.path.join(root, 'tools', 'dump', 'dump.h'), 'w').close()
        sources = {'kvl/text/layout.cpp': ALLOWED, 'tools/dump/main.cpp': ALLOWED + ['#include "dump.h"'],
                   # A tool's tests may use the fixtures of any subsystem.
                   'tools/dump/tests/dump_test.cpp': ['#include "windows/winerror.h"']}
        for name, lines in sources.items():
            with open(os.path.join(root, name), 'w') as f:
                f.write('\n'.join(lines + ([plant] if plant and name == where else [])) + '\n')
        r = subprocess.run([sys.executable, check, root], capture_output=True, text=True)
        return r.returncode, r.stdout


def main():
    check = sys.argv[1]
    failures = []
    code, out = run(check, None)
    if code != 0:
        failures.append(f'clean tree rejected: {out}')
    for where, line in (('kvl/text/layout.cpp', 8), ('tools/dump/main.cpp', 9)):
        for plant in PLANTS:
            if where.startswith('tools/') and '..' in plant:
                continue  # relative to a tool's folder, it names no kvl header
            code, out = run(check, plant, where)
            if code != 1 or f'{where}:{line}' not in out:
                failures.append(f'{plant!r} in {where} passed the check (exit {code}): {out}')
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
