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
them all. No kvl file outside windows/ and frame/, tests included, includes
windows/docwin.h. The tools of the block "tools" keep the level of the
subsystem each names: their sources (tests apart) include no kvl header of
a subsystem above it. Prints each offending line and exits 1; exits 0
when there is none. Usage: check_layers.py <source root>
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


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


def kvl_includes(kvl, top_dir, skip_tests=False):
    """Every include line of the sources below top_dir that names a header
    of kvl/: (path, dirpath, line number, the include as written, the header
    as a path under kvl/)."""
    for dirpath, dirnames, files in os.walk(top_dir):
        if skip_tests:
            dirnames[:] = [d for d in dirnames if d != 'tests']
        for file in sorted(files):
            if not file.endswith(('.h', '.cpp')):
                continue
            path = os.path.join(dirpath, file)
            with open(path, encoding='utf-8') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1) or m.group(2)
                    resolved = kvl_target(kvl, dirpath, target, m.group(1) is not None)
                    if resolved is not None:
                        yield path, dirpath, number, target, resolved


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
        for path, _, number, target, resolved in kvl_includes(kvl, top_dir, skip_tests=True):
            top = resolved.split('/', 1)[0]
            if '/' in resolved and top in folders | set(layers) and top not in allowed:
                rel = os.path.relpath(path, root)
                bad.append(f'{rel}:{number}: tool {tool} keeps to {sub} but includes "{target}"')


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
    for sub in sorted(folders & set(layers)):
        allowed = layers[sub] | {sub}
        for path, dirpath, number, target, resolved in kvl_includes(kvl, os.path.join(kvl, sub)):
            rel = os.path.relpath(path, root)
            top = resolved.split('/', 1)[0]
            is_test = os.sep + 'tests' in os.path.relpath(dirpath, kvl)
            if '/' in resolved and top in folders | set(layers) and top not in allowed and not is_test:
                bad.append(f'{rel}:{number}: {sub} includes "{target}" against the direction')
            elif resolved == 'windows/docwin.h' and sub not in ('windows', 'frame'):
                bad.append(f'{rel}:{number}: only windows and frame include windows/docwin.h')
    check_tools(root, layers, folders, bad)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
