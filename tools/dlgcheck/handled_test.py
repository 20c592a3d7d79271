#!/usr/bin/env python3
"""Runs handled.py on small planted trees: each way a procedure answers a
control (a case of a switch on the command's id, a comparison, a helper
the id is handed to, a wizard page's Back) is reported when the dialog
shows no such control and passes when it does. Usage: handled_test.py
<handled.py>"""
import os
import subprocess
import sys
import tempfile

TEMPLATE = '''# A dialog with a text, a choice of three and a button.
dialog 500
  item 0 control 10 kind text size 20 label "&Name:"
  item 1 control 20 kind choice min 1 max 3 value 1 label "Mode|A|B|C"
  item 2 control 30 kind none label "&More..." button
end
'''

RUN = '''
enum : int32_t { kMore = 30, kLess = 31 };
int32_t Open() {
  return gxGenDialogBox(gxGetAppRes(), 500, nullptr, Proc, items, count, 0);
}
'''

# (what, procedure body, the controls reported)
CASES = [
    ('a case of a switch on the id',
     'const int32_t control = LOWORD(wParam);\n switch (control) {\n case kMore: return 1;\n case kLess: return 1;\n }',
     [31]),
    ('a comparison with the masked id',
     'if (static_cast<int32_t>(wParam & 0xFFFF) == 33) return 1;', [33]),
    ('a switch on the expression itself',
     'switch (LOWORD(wParam)) {\n case 30: case 10: return 1;\n }', []),
    # The radio buttons of a choice are numbered on from its control.
    ('the buttons of a choice', 'const int32_t id = LOWORD(wParam);\n if (id == 22 || id == 23) return 1;', [23]),
    ('OK and Cancel are the dialog\'s own', 'if (LOWORD(wParam) == 1 || LOWORD(wParam) == 2) return 1;', []),
    ('a helper handed the id', 'return Helper(nullptr, LOWORD(wParam));', [44]),
    # An item index compared in another message is no control.
    ('an item index', 'const auto* n = Notify(lParam);\n if (n->item == 77) return 1;', []),
]

HELPER = '''
int32_t Helper(void* s, int32_t which) {
  if (which == 44) return 1;
  return 0;
}
'''

WIZARD = '''
static const GXWIZARDPAGE kPages[1] = {{500, 0, Proc}};
int32_t Run() { return gxWizard(gxGetAppRes(), 9, nullptr, kPages, 1, nullptr); }
LRESULT Proc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) { return 0; }
'''

FRAME = '''
LRESULT PageFrameProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && static_cast<int32_t>(wParam & 0xFFFF) == 3) back = true;
  return 0;
}
'''


def plant(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)


def run(check, root):
    r = subprocess.run([sys.executable, check, root, 'src'], capture_output=True, text=True)
    return r.returncode, r.stdout


def main(argv):
    check = argv[1]
    failures = 0
    for what, body, want in CASES:
        with tempfile.TemporaryDirectory() as root:
            proc = 'LRESULT Proc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {\n ' + body + '\n return 0;\n}\n'
            plant(root, {'src/res/d.gxr': TEMPLATE, 'src/d.cpp': HELPER + proc + RUN})
            code, out = run(check, root)
            got = sorted(int(line.split('handles control ')[1].split()[0]) for line in out.splitlines())
            if got != want or code != (1 if want else 0):
                print(f'{what}: reported {got} (exit {code}), expected {want}\n{out}')
                failures += 1
    # A wizard page whose template has no Back is reported; with a Back
    # item it passes.
    for back, want in (('', 1), ('  item 3 control 3 kind none label "< &Back"\n', 0)):
        with tempfile.TemporaryDirectory() as root:
            plant(root, {'src/res/d.gxr': TEMPLATE.replace('end\n', back + 'end\n'), 'src/w.cpp': WIZARD,
                         'src/gxwin/wizard.cpp': FRAME})
            code, out = run(check, root)
            if code != want or (want and 'handles control 3 ' not in out):
                print(f'wizard page with{"" if back else "out"} Back: exit {code}\n{out}')
                failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
