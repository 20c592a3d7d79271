#!/usr/bin/env python3
"""Runs the circle finder of check_links.py on small link graphs: each
circle among the archives is found whole, with the steps that run inside
it, and a graph in one direction has none. Then the link check itself on
planted symbol tables (read through a stand-in for nm): a call into a
higher archive is found even when the caller defines an overload of the
same name, and a declared service passes whatever its parameters.
Usage: check_links_test.py <check_links.py>"""
import importlib.util
import os
import stat
import sys
import tempfile

# (graph {(caller, owner): symbols}, the circles expected as sorted groups)
CASES = [
    ('one direction', {('text', 'doc'): ['a'], ('canvas', 'text'): ['b'], ('canvas', 'doc'): ['c']}, []),
    ('two archives calling each other', {('text', 'canvas'): ['objFree'], ('canvas', 'text'): ['txtFree']},
     [['canvas', 'text']]),
    # The circle is entered from an archive outside it, and reached again
    # through a node the walk has already finished with.
    ('a circle of three behind a tail',
     {('frame', 'windows'): ['w'], ('windows', 'designs'): ['d'], ('designs', 'printing'): ['p'],
      ('printing', 'windows'): ['back'], ('frame', 'printing'): ['q']},
     [['designs', 'printing', 'windows']]),
    ('two circles apart',
     {('a', 'b'): ['x'], ('b', 'a'): ['y'], ('c', 'd'): ['z'], ('d', 'c'): ['w'], ('b', 'c'): ['v']},
     [['a', 'b'], ['c', 'd']]),
]

ARCHITECTURE = """# Layers

```layers
doc:
windows: doc
frame: doc windows
```

- `winDeclared` — caller: windows; owner: frame; kind: seam: nothing
"""

# (name, {archive: nm lines}, the offending names expected)
LINK_CASES = [
    ('a call downward', {'frame': ['                 U winPaint(int)'], 'windows': ['0000 T winPaint(int)']}, []),
    ('an undeclared call upward', {'windows': ['                 U appOpen(int)'], 'frame': ['0000 T appOpen(int)']},
     ['appOpen']),
    # The windows define appOpen(char16_t const*) themselves; the call of
    # the frame's appOpen(int) must not hide behind it.
    ('an upward call beside an overload of its own',
     {'windows': ['0000 T appOpen(char16_t const*)', '                 U appOpen(int)'],
      'frame': ['0000 T appOpen(int)']},
     ['appOpen']),
    ('a declared call with its parameters',
     {'windows': ['                 U winDeclared(HWND__*, int)'], 'frame': ['0000 T winDeclared(HWND__*, int)']}, []),
    ('a call the caller answers itself',
     {'windows': ['0000 T appOpen(int)', '                 U appOpen(int)'], 'frame': ['0000 T appOpen(int)']}, []),
]


def run_link_cases(module):
    failed = 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, 'docs'))
        with open(os.path.join(root, 'docs', 'architecture.md'), 'w', encoding='utf-8') as f:
            f.write(ARCHITECTURE)
        nm = os.path.join(root, 'nm')
        with open(nm, 'w') as f:
            f.write('#!/bin/sh\nfor a; do last="$a"; done\nexec cat "$last"\n')
        os.chmod(nm, os.stat(nm).st_mode | stat.S_IXUSR)
        for name, tables, expected in LINK_CASES:
            archives = {}
            for sub, lines in tables.items():
                path = os.path.join(root, f'{sub}.txt')
                with open(path, 'w') as f:
                    f.write('\n'.join(lines) + '\n')
                archives[sub] = path
            bad = module.check(root, archives, nm)
            found = sorted(line.split(' needs ', 1)[1].split(' from ', 1)[0].split('(', 1)[0] for line in bad)
            if found != sorted(expected):
                print(f'{name}: offending {found}, expected {expected}')
                failed += 1
    return failed


def main():
    spec = importlib.util.spec_from_file_location('check_links', sys.argv[1])
    module = importlib.util.module_from_spec(spec)
    sys.path.insert(0, __import__('os').path.dirname(sys.argv[1]))
    spec.loader.exec_module(module)
    failed = 0
    for name, graph, expected in CASES:
        found = module.circles(graph)
        groups = [group for group, _ in found]
        if groups != expected:
            print(f'{name}: circles {groups}, expected {expected}')
            failed += 1
            continue
        for group, steps in found:
            inside = sorted((a, b, names[0]) for (a, b), names in graph.items() if a in group and b in group)
            if sorted(steps) != inside:
                print(f'{name}: steps {steps}, expected {inside}')
                failed += 1
    failed += run_link_cases(module)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
