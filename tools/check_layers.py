#!/usr/bin/env python3
"""Checks the include lines of kvl/ against the subsystem direction.

The direction is the block "layers" of docs/architecture.md: each line names
a subsystem (a folder of kvl/) and the subsystems below it that it may use.
A file of kvl/<sub>/ may include "<sub>/..." and "<dep>/..." for each
listed dep; an include naming another kvl folder, or a subsystem of the
block that has no folder yet, is against the direction.
Quoted and angle-bracket includes are both checked; a quoted include is
first taken relative to the including file (so "../windows/x.h" names
windows/), otherwise, like an angle-bracket one, relative to kvl/.
Tests (kvl/<sub>/tests/) may use fixtures of any subsystem, as they link
them all; a header under tests/ that code outside tests/ includes (directly
or through other such headers) is checked as code.
Every source kind counts (.h, .hpp, .hh, .inc, .ipp, .cpp, .cc, .cxx);
lines continued with a backslash are joined first, and an include through
a macro (#include NAME) is followed to the string of its #define (any
kvl or tool source may define it); one the check cannot follow fails
outside tests. No kvl file outside windows/ and frame/, tests included, includes
windows/docwin.h. The tools of the block "tools" keep the level of the
subsystem each names: their sources (tests apart) include no kvl header of
a subsystem above it. Prints each offending line and exits 1; exits 0
when there is none. Usage: check_layers.py <source root>
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>|([A-Za-z_][A-Za-z0-9_]*))')
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_][A-Za-z0-9_]*)\s+(?:"([^"]+)"|<([^>]+)>)\s*$')
SOURCE_KINDS = ('.h', '.hpp', '.hh', '.inc', '.ipp', '.cpp', '.cc', '.cxx')


def logical_lines(path):
    """The lines of a file with backslash continuations joined, each with
    the number of its first physical line."""
    with open(path, encoding='utf-8', errors='replace') as f:
        physical = f.read().split('\n')
    number, pending, start = 0, '', 1
    for number, line in enumerate(physical, 1):
        if not pending:
            start = number
        if line.endswith('\\'):
            pending += line[:-1]
            continue
        yield start, pending + line
        pending = ''
    if pending:
        yield start, pending


def source_files(top_dir, skip_tests=False):
    for dirpath, dirnames, files in os.walk(top_dir):
        dirnames.sort()
        if skip_tests:
            dirnames[:] = [d for d in dirnames if d != 'tests']
        for file in sorted(files):
            if file.endswith(SOURCE_KINDS):
                yield dirpath, os.path.join(dirpath, file)


_MACROS = {}


def macros(root):
    """#define NAME "path" (or <path>) of every source of kvl/ and tools/:
    {NAME: (path, quoted)}."""
    if root not in _MACROS:
        found = {}
        for top in ('kvl', 'tools'):
            for _, path in source_files(os.path.join(root, top)):
                for _, line in logical_lines(path):
                    m = DEFINE.match(line)
                    if m:
                        found[m.group(1)] = (m.group(2) or m.group(3), m.group(2) is not None)
        _MACROS[root] = found
    return _MACROS[root]


def raw_includes(root, path):
    """(line number, the include as written, quoted, resolved?) of a file;
    an include through a macro is replaced by the macro's string."""
    for number, line in logical_lines(path):
        m = INCLUDE.match(line)
        if not m:
            continue
        if m.group(3):
            target = macros(root).get(m.group(3))
            if target is None:
                yield number, m.group(3), False, False
            else:
                yield number, target[0], target[1], True
        else:
            yield number, m.group(1) or m.group(2), m.group(1) is not None, True


def kvl_target(kvl, dirpath, target, quoted):
    """The include as a path under kvl/ ('windows/winerror.h'), or None when
    it leaves kvl/. A quoted include is looked up beside the including file
    first; a path starting with '.' is always taken from there."""
    if quoted:
        beside = os.path.normpath(os.path.join(dirpath, target))
        if target.startswith('.') or os.path.isfile(beside):
            rel = os.path.relpath(beside, kvl)
            return None if rel.startswith('..') else rel.replace(os.sep, '/')
    rel = os.path.normpath(target).replace(os.sep, '/')
    return None if rel.startswith('..') else rel


def kvl_includes(kvl, top_dir, skip_tests=False, unresolved=None):
    """Every include line of the sources below top_dir that names a header
    of kvl/: (path, dirpath, line number, the include as written, the header
    as a path under kvl/). Includes through a macro the check cannot follow
    are added to unresolved as (path, line number, macro)."""
    root = os.path.dirname(os.path.normpath(kvl))
    for dirpath, path in source_files(top_dir, skip_tests):
        for number, target, quoted, ok in raw_includes(root, path):
            if not ok:
                if unresolved is not None:
                    unresolved.append((path, number, target))
                continue
            resolved = kvl_target(kvl, dirpath, target, quoted)
            if resolved is not None:
                yield path, dirpath, number, target, resolved


def is_test_path(rel):
    """True for a path under kvl/ that lies in a tests/ folder."""
    return 'tests' in rel.split('/')[:-1]


def test_headers_used_by_code(kvl, folders):
    """The headers under tests/ folders of kvl/ that code outside tests/
    includes, directly or through other such headers (paths under kvl/)."""
    edges = {}
    for sub in sorted(folders):
        for path, _, _, _, resolved in kvl_includes(kvl, os.path.join(kvl, sub)):
            rel = os.path.relpath(path, kvl).replace(os.sep, '/')
            edges.setdefault(rel, set()).add(resolved)
    used = set()
    todo = [h for rel, hs in edges.items() if not is_test_path(rel) for h in hs if is_test_path(h)]
    while todo:
        h = todo.pop()
        if h in used:
            continue
        used.add(h)
        todo.extend(x for x in edges.get(h, ()) if is_test_path(x))
    return used


def read_block(root, name):
    """The lines 'key: words' of the block ```name of docs/architecture.md,
    in order, as {key: set of words}."""
    block = {}
    inside = False
    with open(os.path.join(root, 'docs', 'architecture.md'), encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line == '```' + name:
                inside = True
            elif inside and line == '```':
                break
            elif inside:
                m = re.match(r'^([a-z0-9_]+):(.*)$', line)
                if m:
                    block[m.group(1)] = set(m.group(2).split())
    return block


def read_layers(root):
    return read_block(root, 'layers')


def check_tools(root, layers, folders, bad):
    """Each tool of the block "tools" keeps the level of the subsystem it
    names: its sources (tests apart) include no kvl header from above it."""
    kvl = os.path.join(root, 'kvl')
    for tool, subs in read_block(root, 'tools').items():
        if len(subs) != 1 or next(iter(subs)) not in layers:
            bad.append(f'docs/architecture.md: tool {tool} names no one subsystem of the layers')
            continue
        sub = next(iter(subs))
        allowed = layers[sub] | {sub}
        top_dir = os.path.join(root, 'tools', tool)
        if not os.path.isdir(top_dir):
            bad.append(f'docs/architecture.md: no folder tools/{tool}')
            continue
        unresolved = []
        for path, _, number, target, resolved in kvl_includes(kvl, top_dir, True, unresolved):
            top = resolved.split('/', 1)[0]
            if '/' in resolved and top in folders | set(layers) and top not in allowed:
                rel = os.path.relpath(path, root)
                bad.append(f'{rel}:{number}: tool {tool} keeps to {sub} but includes "{target}"')
        for path, number, macro in unresolved:
            rel = os.path.relpath(path, root)
            bad.append(f'{rel}:{number}: include through macro {macro}, which the check cannot follow')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    layers = read_layers(root)
    if not layers:
        print('docs/architecture.md: no layers block')
        return 1
    bad = []
    # Every listed dependency must itself be a listed subsystem, and the
    # order must be a direction (no subsystem reaches one listed after it).
    order = list(layers)
    for i, sub in enumerate(order):
        for dep in layers[sub]:
            if dep not in layers:
                bad.append(f'docs/architecture.md: {sub} uses unknown {dep}')
            elif order.index(dep) >= i:
                bad.append(f'docs/architecture.md: {sub} uses {dep}, which is not below it')
    kvl = os.path.join(root, 'kvl')
    folders = {d for d in os.listdir(kvl) if os.path.isdir(os.path.join(kvl, d))}
    for folder in sorted(folders - set(layers)):
        bad.append(f'kvl/{folder}: a folder not in the layers of docs/architecture.md')
    used_by_code = test_headers_used_by_code(kvl, folders & set(layers))
    unresolved = []
    for sub in sorted(folders & set(layers)):
        allowed = layers[sub] | {sub}
        for path, dirpath, number, target, resolved in kvl_includes(kvl, os.path.join(kvl, sub),
                                                                     unresolved=unresolved):
            rel = os.path.relpath(path, root)
            top = resolved.split('/', 1)[0]
            under_kvl = os.path.relpath(path, kvl).replace(os.sep, '/')
            is_test = is_test_path(under_kvl) and under_kvl not in used_by_code
            if '/' in resolved and top in folders | set(layers) and top not in allowed and not is_test:
                bad.append(f'{rel}:{number}: {sub} includes "{target}" against the direction')
            elif resolved == 'windows/docwin.h' and sub not in ('windows', 'frame'):
                bad.append(f'{rel}:{number}: only windows and frame include windows/docwin.h')
    # Tests may include anything (a system library's include macros, for
    # one); elsewhere a macro the check cannot follow could name any header.
    for path, number, macro in unresolved:
        under_kvl = os.path.relpath(path, kvl).replace(os.sep, '/')
        if is_test_path(under_kvl) and under_kvl not in used_by_code:
            continue
        rel = os.path.relpath(path, root)
        bad.append(f'{rel}:{number}: include through macro {macro}, which the check cannot follow')
    check_tools(root, layers, folders, bad)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
