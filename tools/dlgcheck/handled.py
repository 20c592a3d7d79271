#!/usr/bin/env python3
"""Finds the buttons a dialog procedure handles that its dialog does not show.

A data-driven dialog's window has a control for each item of its template
and its own buttons (OK and Cancel, or what its look names). A procedure
that answers a command of a control the template lacks waits for a press
its user can never make. This check reads the sources: every run of a
data-driven dialog (gxGenDialogBox, gxGenCreateDialog) that names its
template and its procedure; in the procedure (and in the functions it
hands the command's control id to) the control ids it compares the
command with (`case`, `==`, `!=` on the variable that holds LOWORD(wParam)
or wParam & 0xFFFF, or on that expression itself); each id is resolved
through the constants of the file and the headers it includes (enumerators,
constexpr and #define numbers) and looked for among the template's item
controls and the dialog's own buttons (a choice's radio buttons are
numbered on from its control). A run whose template is a choice of two
constants is checked against both; one whose template is chosen at run
time is not followed. Prints "dialog D: procedure P handles control C,
which the dialog does not show" for each and exits 1; exits 0 when there
is none.

Controls listed in unshown.txt beside this script (dialog, control and
why it has no control of its own) are not reported.

Usage: handled.py <source root> [<folder> ...]
The folders (default: kvl and platform/gxwin) are searched for runs and
procedures; templates are read from every .gxr file below them.
"""
import os
import re
import sys

SOURCE_KINDS = ('.h', '.cpp')
RUNS = re.compile(r'\b(gxGenDialogBox|gxGenCreateDialog)\s*\(')
NUMBER = r'(0[xX][0-9a-fA-F]+|\d+)[uUlL]*'
CONSTANT = re.compile(r'\b([A-Za-z_]\w*)\s*=\s*' + NUMBER + r'\s*[,;}]')
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)\s+\(?' + NUMBER + r'\)?\s*$', re.M)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# The command's control id, as a procedure takes it from wParam.
CONTROL_EXPR = r'(?:static_cast<\w+>\s*\()?\s*(?:LOWORD\s*\(\s*wParam\s*\)|\(?\s*wParam\s*&\s*0[xX][fF]{4}\s*\)?)\s*\)?'
CONTROL_VAR = re.compile(r'\b(?:const\s+)?(?:u?int32_t|int|uint16_t|WORD|auto)\s+(\w+)\s*=\s*' + CONTROL_EXPR + r'\s*;')
# A wizard's page in its table: {template, index, procedure}.
WIZARD_PAGE = re.compile(r'\{\s*([A-Za-z_]\w*|\d+)\s*,\s*[^,{}]+,\s*([A-Za-z_]\w*)\s*\}')
# The dialog's own buttons: OK, Cancel, Help, and Back where an item has it.
OWN_BUTTONS = {'okcancel': {1, 2}, 'ok': {1}, 'close': {2}, 'none': set(), 'okcancelhelp': {1, 2, 9}}


def strip_comments(text):
    """The text with comments and string literals blanked (lengths kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + ' ' * (min(j, n) - i - 1) + (c if j < n else ''))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def matching(text, at, open_c, close_c):
    """The index after the bracket that closes the one at `at`."""
    depth = 0
    for i in range(at, len(text)):
        if text[i] == open_c:
            depth += 1
        elif text[i] == close_c:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def split_args(text):
    """The top-level arguments of a call's argument text."""
    args, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in '([{<' and not (c == '<' and not re.search(r'(static_cast|reinterpret_cast|const_cast)\s*$', text[:i])):
            depth += 1
        elif c in ')]}>' and (c != '>' or depth > 0):
            depth -= 1
        elif c == ',' and depth == 0:
            args.append(text[start:i].strip())
            start = i + 1
    args.append(text[start:].strip())
    return args


def gxr_tokens(text):
    for m in re.finditer(r'"(?:[^"\\]|\\.)*"|#[^\n]*|\S+', text):
        t = m.group(0)
        if t.startswith('#'):
            continue
        yield t


def add_item(controls, item):
    """The controls an item shows: its own, and for a choice one radio
    button a value, numbered on from it."""
    if 'control' not in item:
        return
    first = int(item['control'], 0)
    count = 1
    if item.get('kind') == 'choice':
        low, high = int(item.get('min', '0'), 0), int(item.get('max', '0'), 0)
        count = max(1, min(high - low + 1, 32))
    controls.update(range(first, first + count))


def read_templates(folders):
    """{dialog id: set of the controls its window has}."""
    templates = {}
    for folder in folders:
        for dirpath, dirnames, files in os.walk(folder):
            dirnames[:] = sorted(d for d in dirnames if d != 'tests')
            for f in sorted(files):
                if not f.endswith('.gxr'):
                    continue
                with open(os.path.join(dirpath, f), encoding='utf-8') as h:
                    toks = list(gxr_tokens(h.read()))
                i = 0
                while i < len(toks):
                    if toks[i] == 'dialog' and i + 1 < len(toks) and toks[i + 1].isdigit():
                        dialog = int(toks[i + 1])
                        controls, buttons = set(), 'okcancel'
                        i += 2
                        item = {}
                        while i < len(toks) and toks[i] != 'end':
                            if toks[i] == 'item':
                                add_item(controls, item)
                                item = {}
                            elif toks[i] in ('control', 'kind', 'min', 'max') and i + 1 < len(toks):
                                item[toks[i]] = toks[i + 1]
                                i += 1
                            elif toks[i] == 'buttons' and i + 1 < len(toks):
                                buttons = toks[i + 1]
                                i += 1
                            i += 1
                        add_item(controls, item)
                        templates[dialog] = controls | OWN_BUTTONS.get(buttons, set())
                    i += 1
    return templates


class Sources:
    def __init__(self, root, folders):
        self.root = root
        self.files = {}  # path: text without comments
        self.constants = {}  # path: {name: value}
        self.includes = {}  # path: [paths]
        self.cache = {}
        for folder in folders:
            for dirpath, dirnames, files in os.walk(folder):
                dirnames[:] = sorted(d for d in dirnames if d != 'tests')
                for f in sorted(files):
                    if f.endswith(SOURCE_KINDS):
                        self.add(os.path.join(dirpath, f))
        include_dir = os.path.join(root, 'include')
        for dirpath, _, files in os.walk(include_dir):
            for f in sorted(files):
                if f.endswith('.h'):
                    self.add(os.path.join(dirpath, f))
        for path, text in self.files.items():
            found = []
            for name in INCLUDE.findall(text_raw(path)):
                for base in (os.path.dirname(path), include_dir, os.path.join(root, 'kvl')):
                    p = os.path.normpath(os.path.join(base, name))
                    if p in self.files:
                        found.append(p)
                        break
            self.includes[path] = found

    def add(self, path):
        with open(path, encoding='utf-8', errors='replace') as h:
            text = strip_comments(h.read())
        self.files[path] = text
        values = {}
        for m in CONSTANT.finditer(text):
            values.setdefault(m.group(1), int(m.group(2), 0))
        for m in DEFINE.finditer(text):
            values.setdefault(m.group(1), int(m.group(2), 0))
        self.constants[path] = values

    def resolve(self, path, expr):
        """The numbers an id expression can be (empty: unknown)."""
        expr = expr.strip()
        if '?' in expr:
            parts = re.split(r'[?:]', expr)[1:]
            values = set()
            for p in parts:
                values |= self.resolve(path, p)
            return values
        expr = re.sub(r'^static_cast<\w+>\((.*)\)$', r'\1', expr)
        expr = expr.strip('() ')
        if re.fullmatch(NUMBER, expr):
            return {int(re.match(r'0[xX][0-9a-fA-F]+|\d+', expr).group(0), 0)}
        if not re.fullmatch(r'[A-Za-z_]\w*', expr):
            return set()
        seen, todo = set(), [path]
        while todo:
            p = todo.pop(0)
            if p in seen:
                continue
            seen.add(p)
            if expr in self.constants.get(p, {}):
                return {self.constants[p][expr]}
            todo.extend(self.includes.get(p, []))
        return set()

    def function(self, name, near):
        """(path, parameter text, body) of the function defined by that name:
        in the file `near` first, then in the files it includes, then
        anywhere."""
        key = (name, near)
        if key not in self.cache:
            self.cache[key] = self.find_function(name, near)
        return self.cache[key]

    def find_function(self, name, near):
        pattern = re.compile(r'\b' + re.escape(name) + r'\s*\(')
        order = [near] + self.includes.get(near, []) + [p for p in self.files if p != near]
        for path in order:
            text = self.files[path]
            if name not in text:
                continue
            for m in pattern.finditer(text):
                close = matching(text, m.end() - 1, '(', ')')
                after = text[close:close + 40]
                if not re.match(r'\s*(const\s*)?\{', after):
                    continue
                # A definition: its name is preceded by a type, not an operator.
                before = text[max(0, m.start() - 60):m.start()]
                if re.search(r'(return|[=(,!&|?:]|\bcase)\s*$', before):
                    continue
                brace = text.index('{', close)
                return path, text[m.end():close - 1], text[brace:matching(text, brace, '{', '}')]
        return None


def text_raw(path):
    with open(path, encoding='utf-8', errors='replace') as h:
        return h.read()


def compared_ids(body, var):
    """The expressions a control variable (or the command expression when
    var is None) is compared with in a body, and the calls it is handed to
    as (function, argument index)."""
    subject = r'\b' + re.escape(var) + r'\b' if var else CONTROL_EXPR
    found = []
    for m in re.finditer(subject + r'\s*[=!]=\s*([A-Za-z_]\w*|' + NUMBER + r')', body):
        found.append(m.group(1))
    for m in re.finditer(r'([A-Za-z_]\w*|' + NUMBER + r')\s*[=!]=\s*' + subject, body):
        found.append(m.group(1))
    for m in re.finditer(r'\bswitch\s*\(\s*' + subject + r'\s*\)\s*\{', body):
        start = m.end() - 1
        block = body[start:matching(body, start, '{', '}')]
        # Only the cases of this switch, not of a switch inside it.
        depth, level = 0, []
        for k, c in enumerate(block):
            if c == '{':
                depth += 1
            elif c == '}':
                depth -= 1
            level.append(depth)
        for cm in re.finditer(r'\bcase\s+([^:]+?)\s*:(?!:)', block):
            if level[cm.start()] == 1:
                found.append(cm.group(1))
    calls = []
    for m in re.finditer(r'\b([A-Za-z_]\w*)\s*\(', body):
        if m.group(1) in ('if', 'switch', 'while', 'for', 'return', 'static_cast', 'LOWORD', 'sizeof'):
            continue
        close = matching(body, m.end() - 1, '(', ')')
        args = split_args(body[m.end():close - 1])
        for k, a in enumerate(args):
            if (var and re.fullmatch(re.escape(var), a)) or (not var and re.fullmatch(CONTROL_EXPR, a)):
                calls.append((m.group(1), k))
    return found, calls


def handled_controls(sources, proc, near):
    """{id expression: path} a procedure handles, following the control id
    into the functions it is handed to."""
    found = {}
    todo, seen = [(proc, None, near)], set()
    while todo:
        name, param, near = todo.pop()
        if (name, param, near) in seen:
            continue
        seen.add((name, param, near))
        fn = sources.function(name, near)
        if not fn:
            continue
        path, params, body = fn
        variables = []
        if param is None:
            variables = [None] + CONTROL_VAR.findall(body)
        else:
            names = [re.findall(r'(\w+)\s*(?:=[^,]*)?$', p.strip()) for p in split_args(params)]
            if param < len(names) and names[param]:
                variables = [names[param][0]]
        for var in variables:
            ids, calls = compared_ids(body, var)
            for i in ids:
                found.setdefault(i, path)
            for call, k in calls:
                todo.append((call, k, path))
    return found


def dialog_runs(sources):
    """(path, template ids, procedure) of every run that names both."""
    runs = []
    for path, text in sources.files.items():
        for m in RUNS.finditer(text):
            close = matching(text, m.end() - 1, '(', ')')
            args = split_args(text[m.end():close - 1])
            if len(args) < 4 or not re.fullmatch(r'[A-Za-z_]\w*', args[3]) or args[3] in ('nullptr', 'NULL'):
                continue
            ids = sources.resolve(path, args[1])
            if not ids:
                continue  # a template chosen at run time: not followed
            runs.append((path, ids, [(args[3], path)]))
    # The pages of a wizard: each a run of its template with its own
    # procedure under the library's page frame (wizard.cpp), which takes
    # the Back button.
    frame = [p for p in sources.files if p.endswith(os.path.join('gxwin', 'wizard.cpp'))]
    for path, text in sources.files.items():
        if not re.search(r'\bgxWizard\s*\(', text):
            continue
        for m in WIZARD_PAGE.finditer(text):
            ids = sources.resolve(path, m.group(1))
            if ids:
                runs.append((path, ids, [(m.group(2), path)] + [('PageFrameProc', f) for f in frame]))
    return runs


def main(argv):
    if len(argv) < 2:
        print('usage: handled.py <source root> [<folder> ...]', file=sys.stderr)
        return 2
    root = os.path.abspath(argv[1])
    folders = [os.path.join(root, f) for f in (argv[2:] or ['kvl', 'platform/gxwin'])]
    for f in folders:
        if not os.path.isdir(f):
            print(f'handled.py: no folder {f}', file=sys.stderr)
            return 2
    templates = read_templates(folders)
    # The controls known to have no control of their own, with the reason.
    known = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'unshown.txt')
    if os.path.isfile(known):
        with open(known, encoding='utf-8') as h:
            for line in h:
                parts = line.split(None, 2)
                if len(parts) == 3 and parts[0].isdigit() and parts[1].isdigit() and int(parts[0]) in templates:
                    templates[int(parts[0])].add(int(parts[1]))
    sources = Sources(root, folders)
    problems = []
    for path, ids, procs in dialog_runs(sources):
        for proc, near in procs:
            check_run(sources, templates, path, ids, proc, near, problems)
    for p in sorted(set(problems)):
        print(p)
    return 1 if problems else 0


def check_run(sources, templates, path, ids, proc, near, problems):
    """Adds a line to problems for each control the procedure handles that
    a template the run names does not show."""
    handled = handled_controls(sources, proc, near)
    for dialog in sorted(ids):
        if dialog not in templates:
            continue
        for expr, where in sorted(handled.items()):
            values = sources.resolve(where, expr) or sources.resolve(path, expr)
            for v in sorted(values):
                if v not in templates[dialog]:
                    problems.append(f'dialog {dialog}: procedure {proc} handles control {v} ({expr}), '
                                    f'which the dialog does not show')


if __name__ == '__main__':
    sys.exit(main(sys.argv))
