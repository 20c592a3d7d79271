#!/usr/bin/env python3
"""Checks the link direction of kvl/: which symbols each subsystem's archive
needs from the archives of subsystems it may not use.

The include check (check_layers.py) sees only include lines; a declaration
written by hand, or a header that declares a service of a higher
subsystem, passes it. The linker sees every call: for each archive
kvl_<sub>, the symbols it leaves undefined (nm) that another subsystem's
archive defines are its calls into that subsystem. A call into a subsystem
that is not below <sub> in the block "layers" of docs/architecture.md is
allowed only when the table of services there lists the name with <sub> as
a caller and that subsystem as the owner. Weak definitions (inline
functions, templates) are code every user compiles in and count for no
owner.

Prints each offending symbol and exits 1; exits 0 when there is none.
With --circles it prints instead the circles of the archives' actual
link graph (an archive calls another when a symbol it leaves undefined is
defined there), each with one symbol per step, and exits 1 when there is
one: an upward call that goes round the seams.
Usage: check_links.py <source root> <sub>=<archive> ... [--nm NM] [--circles]
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers import read_layers  # noqa: E402

STRONG = set('TDBRGS')


def service_entries(lines):
    """(names, caller, owner) texts of the services list: each item
    "- `name`, ... — caller: ...; owner: ...; kind: ...", its lines joined
    (a table row "| names | caller | owner | kind |" is read too)."""
    items, current, indent = [], None, 0
    for raw in lines:
        line = raw.rstrip('\n')
        stripped = line.lstrip()
        if stripped.startswith('- `'):
            if current is not None:
                items.append(current)
            current, indent = stripped[2:], len(line) - len(stripped)
        elif current is not None and stripped and len(line) - len(stripped) > indent:
            current += ' ' + stripped
        else:
            if current is not None:
                items.append(current)
            current = None
            if stripped.startswith('| `'):
                cells = [c.strip() for c in stripped.strip('|').split('|')]
                if len(cells) >= 3:
                    yield cells[0], cells[1], cells[2]
    if current is not None:
        items.append(current)
    for item in items:
        m = re.match(r'(.*?) — caller: (.*); owner: (.*?)(?:; kind: .*)?$', item)
        if m:
            yield m.group(1), m.group(2), m.group(3)


def read_services(root, layers):
    """{(name, caller, owner)} of the list of services in
    docs/architecture.md: the backticked names before the dash, every
    subsystem named in the caller part (outside parentheses), and every
    subsystem named in the owner part (the owner, and the subsystem that
    keeps a stand-in for it until it lands)."""
    allowed = set()
    with open(os.path.join(root, 'docs', 'architecture.md'), encoding='utf-8') as f:
        for first, caller, owner in service_entries(f):
            names = re.findall(r'`([A-Za-z_][A-Za-z0-9_:]*)`', first)
            callers = set(re.findall(r'[a-z]+', re.sub(r'\([^)]*\)', '', caller))) & set(layers)
            owners = set(re.findall(r'[a-z]+', re.sub(r'`[^`]*`', '', owner))) & set(layers)
            for name in names:
                for c in callers:
                    for o in owners:
                        allowed.add((name, c, o))
    return allowed


def bare_name(symbol):
    """A demangled symbol without its parameter list: the name the list of
    services writes."""
    if symbol.startswith(('operator', 'vtable', 'typeinfo')):
        return symbol
    return symbol.split('(', 1)[0]


def symbols(nm, archive):
    """(defined strong symbols, undefined symbols) of an archive, as whole
    demangled signatures: an overload of a name the archive defines itself
    is still a call of the other overload's owner."""
    out = subprocess.run([nm, '-C', '-g', archive], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        m = re.match(r'^\s*(?:[0-9a-fA-F]+)?\s+([A-Za-z])\s+(.+)$', line)
        if not m:
            continue
        kind, name = m.group(1), m.group(2).strip()
        if kind == 'U':
            undefined.add(name)
        elif kind in STRONG:
            defined.add(name)
    return defined, undefined - defined


def check(root, archives, nm='nm'):
    layers = read_layers(root)
    allowed = read_services(root, layers)
    tables = {sub: symbols(nm, path) for sub, path in archives.items()}
    owners = {}
    for sub, (defined, _) in tables.items():
        for name in defined:
            owners.setdefault(name, set()).add(sub)
    bad = []
    for sub, (_, undefined) in sorted(tables.items()):
        below = layers.get(sub, set())
        for name in sorted(undefined):
            for owner in sorted(owners.get(name, set()) - {sub}):
                if owner in below:
                    continue
                bare = bare_name(name)
                if (bare.split('::')[-1], sub, owner) in allowed or (bare, sub, owner) in allowed:
                    continue
                bad.append(f'kvl_{sub} needs {name} from kvl_{owner}, which is not below it '
                           f'(declare the service in docs/architecture.md or move it)')
    return bad


def link_graph(archives, nm='nm'):
    """{(caller, owner): sorted symbols} of the archives: every symbol an
    archive leaves undefined that another defines (strongly)."""
    tables = {sub: symbols(nm, path) for sub, path in archives.items()}
    owners = {}
    for sub, (defined, _) in tables.items():
        for name in defined:
            owners.setdefault(name, set()).add(sub)
    edges = {}
    for sub, (_, undefined) in tables.items():
        for name in undefined:
            for owner in owners.get(name, set()) - {sub}:
                edges.setdefault((sub, owner), []).append(name)
    return {k: sorted(v) for k, v in edges.items()}


def circles(edges):
    """The strongly connected groups of more than one archive in a graph
    {(caller, owner): symbols}, each as a sorted list, and for each group
    the steps (caller, owner, first symbol) that run inside it."""
    succ = {}
    for a, b in edges:
        succ.setdefault(a, set()).add(b)
        succ.setdefault(b, set())
    index, low, stack, on, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on.add(v)
        for w in sorted(succ[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(succ):
        if v not in index:
            visit(v)
    found = []
    for group in sorted(groups):
        steps = [(a, b, names[0]) for (a, b), names in sorted(edges.items()) if a in group and b in group]
        found.append((group, steps))
    return found


def main():
    args = sys.argv[1:]
    nm = 'nm'
    want_circles = '--circles' in args
    if want_circles:
        args.remove('--circles')
    if '--nm' in args:
        i = args.index('--nm')
        nm = args[i + 1]
        del args[i:i + 2]
    if not args:
        print(__doc__)
        return 2
    root = args[0]
    archives = {}
    for a in args[1:]:
        sub, _, path = a.partition('=')
        archives[sub] = path
    if want_circles:
        found = circles(link_graph(archives, nm))
        for group, steps in found:
            print('circle: ' + ' '.join(f'kvl_{sub}' for sub in group))
            for a, b, name in steps:
                print(f'  kvl_{a} -> kvl_{b} ({name})')
        return 1 if found else 0
    bad = check(root, archives, nm)
    for line in bad:
        print(line)
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main())
