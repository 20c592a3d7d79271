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
    # Continued lines are joined before the include is read.
    '#include \\\n  "windows/winerror.h"',
    '# \\\n include <windows/winerror.h>',
    # An include through a macro is followed to the macro's string; one the
    # check cannot follow fails outside tests.
    ('#define KV_WINERR "windows/winerror.h"\n#include KV_WINERR', 1),
    '#include KV_NOWHERE_H',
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


def run(check, plant, where='kvl/text/layout.cpp', extra=None):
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
        if where not in sources:
            sources[where] = ALLOWED
        sources.update(extra or {})
        for name in sources:
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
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
    # Every source kind: headers and included fragments as well as .cpp.
    places = [('kvl/text/layout.cpp', 8), ('tools/dump/main.cpp', 9), ('kvl/text/layout.inc', 8),
              ('kvl/text/layout.hpp', 8), ('kvl/text/layout.hh', 8), ('kvl/text/layout.cc', 8)]
    for where, line in places:
        for plant in PLANTS:
            plant, offset = plant if isinstance(plant, tuple) else (plant, 0)
            if where.startswith('tools/') and '..' in plant:
                continue  # relative to a tool's folder, it names no kvl header
            code, out = run(check, plant, where)
            if code != 1 or f'{where}:{line + offset}' not in out:
                failures.append(f'{plant!r} in {where} passed the check (exit {code}): {out}')
    # A header under tests/ is a test's fixture only while tests alone use
    # it: included by code, what it includes is checked as code.
    fixture = {'kvl/text/tests/fixture.h': ['#include "windows/winerror.h"'],
               'kvl/text/tests/fixture_test.cpp': ['#include "fixture.h"']}
    code, out = run(check, None, extra=fixture)
    if code != 0:
        failures.append(f'a fixture used by tests alone was rejected: {out}')
    code, out = run(check, '#include "tests/fixture.h"', extra=fixture)
    if code != 1 or 'kvl/text/tests/fixture.h:1' not in out:
        failures.append(f'a fixture included by code passed the check (exit {code}): {out}')
    # Through a second fixture header.
    chained = dict(fixture)
    chained['kvl/text/tests/outer.h'] = ['#include "fixture.h"']
    code, out = run(check, '#include "tests/outer.h"', extra=chained)
    if code != 1 or 'kvl/text/tests/fixture.h:1' not in out:
        failures.append(f'a fixture included by code through another passed the check (exit {code}): {out}')
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
