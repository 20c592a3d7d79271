#!/usr/bin/env python3
"""Runs the circle finder of check_links.py on small link graphs: each
circle among the archives is found whole, with the steps that run inside
it, and a graph in one direction has none. Usage: check_links_test.py <check_links.py>"""
import importlib.util
import sys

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
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
