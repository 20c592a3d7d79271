#!/usr/bin/env python3
"""Every program follows the command-line conventions: --help prints the usage
on standard output with exit 0, --version prints the program's name and
version, an unknown option is refused with the usage on standard error and
exit 2, and no option is ever taken for a file name (nothing is written)."""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = os.environ.get("KV_BIN_DIR", "")
VERSION = os.environ.get("KV_VERSION", "")

# Each program and a call that is otherwise well formed, to which a bad option
# is added.
PROGRAMS = [
    ("kvl", []),
    ("kvrender", ["in.kvd", "out.png"]),
    ("kvmerge", ["people.csv"]),
    ("kvcatalog", ["disc"]),
    ("kvedit", ["in.kvd", "script.txt"]),
    ("kvdesigns", ["in.kvd"]),
    ("kvproject", ["in.kvd"]),
    ("kvddump", ["in.kvd"]),
    ("kvdsample", ["out.kvd"]),
    ("kvlayout", ["fixture.txt"]),
    ("stockbuild", ["in.txt", "out.dbx"]),
    ("artbuild", ["folder"]),
    ("designbuild", ["folder", "clipart"]),
    ("gxres", ["kvl", "out.cpp", "in.gxr"]),
    ("kvfuzzseeds", ["src", "out"]),
    ("kvmedia", ["item", "song.mp3"]),
    ("bcUpdater", ["name", "folder"]),
    ("kvcd4ctl", ["script.txt"]),
    ("kvthumbnail", ["in.kvd", "out.png"]),
    ("kvwmplaunch", []),
    ("kvlabelflash", ["label.png"]),
    ("kvprnsvr", ["--jobs"]),
]


# The programs that read the user's files (documents, stock files, merge
# sources) and a call each that reads a file that is not there.
READERS = [
    ("kvl", ["in.kvd"]),
    ("kvrender", ["in.kvd", "out.png"]),
    ("kvmerge", ["people.csv"]),
    ("kvedit", ["in.kvd", "script.txt"]),
    ("kvproject", ["in.kvd"]),
    ("kvdesigns", ["in.kvd"]),
    ("kvcatalog", ["--program", "stocks", "--index", "index", "disc"]),
    ("kvddump", ["in.kvd"]),
    ("kvmedia", ["import", "in.kvd", "list.m3u", "out.kvd"]),
]


# Each program, a call, and which of its operands stands for a name that
# begins with "-" when the call is made after "--".
OPERANDS = [
    ("kvl", ["in.kvd"], 0),
    ("kvrender", ["in.kvd", "out.png"], 0),
    ("kvmerge", ["people.csv"], 0),
    ("kvcatalog", ["disc"], 0),
    ("kvedit", ["in.kvd", "script.txt"], 1),
    ("kvdesigns", ["in.kvd"], 0),
    ("kvproject", ["in.kvd"], 0),
    ("kvddump", ["in.kvd"], 0),
    ("kvdsample", ["out.kvd"], 0),
    ("kvlayout", ["fixture.txt"], 0),
    ("stockbuild", ["in.txt", "out.dbx"], 0),
    ("gxres", ["kvl", "out.cpp", "in.gxr"], 2),
    ("kvfuzzseeds", ["src", "out"], 0),
    ("kvmedia", ["playlist", "list.m3u"], 1),
    ("kvlabelflash", ["label.png"], 0),
]


# The programs run with a home and settings of their own, made empty for
# the run: what a user's settings hold (a start-up item, remembered
# folders) must not change what a program says.
HOME = tempfile.mkdtemp(prefix="kvcli.")
atexit.register(shutil.rmtree, HOME, True)
ENVIRONMENT = dict(os.environ, HOME=HOME, XDG_CONFIG_HOME=os.path.join(HOME, "config"),
                   XDG_DATA_HOME=os.path.join(HOME, "data"), XDG_CACHE_HOME=os.path.join(HOME, "cache"))


def run(name, args, cwd):
    return subprocess.run([os.path.join(BIN, name)] + args, cwd=cwd, capture_output=True, text=True,
                          timeout=60, stdin=subprocess.DEVNULL, env=ENVIRONMENT)


# Programs that take every word as an operand (the updater: its mode
# "-safe" or "-basic" starts with "-"), with the usage line a refused call
# prints on standard output, part of their interface.
OPERANDS_ONLY = {"bcUpdater": "Usage: bcUpdater <mode> <url> <localpath> <name>\n"}


class Conventions(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def written(self):
        return sorted(os.listdir(self.dir.name))

    def test_every_program_of_the_folder_is_checked(self):
        # A program added to the folder without the conventions would
        # otherwise go unseen; the shared libraries are no programs.
        # The imaging kit's modules keep the names the core classes bind
        # them by (".dll").
        found = sorted(n for n in os.listdir(BIN) if not n.endswith((".so", ".dll")) and
                       os.path.isfile(os.path.join(BIN, n)) and os.access(os.path.join(BIN, n), os.X_OK))
        checked = {name for name, _ in PROGRAMS}
        self.assertEqual([n for n in found if n not in checked], [])

    def test_help(self):
        for name, _ in PROGRAMS:
            with self.subTest(program=name):
                r = run(name, ["--help"], self.dir.name)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertTrue(r.stdout.startswith("usage: " + name), r.stdout)
                self.assertEqual(r.stderr, "")
                self.assertEqual(self.written(), [])

    def test_version(self):
        for name, _ in PROGRAMS:
            with self.subTest(program=name):
                r = run(name, ["--version"], self.dir.name)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout, f"{name} {VERSION}\n")

    def test_programs_that_read_files_take_the_locales_code_page(self):
        # 8-bit text of older documents, stock files and merge sources is in
        # the user's character set: every reader takes it from the locale as
        # the designer does, also one the system lacks (its name says the
        # set), never the built-in Windows-1252.
        home = os.path.join(self.dir.name, "home")
        for sub in ("config", "cache", "data", "run"):
            os.makedirs(os.path.join(home, sub))
        env = {k: v for k, v in os.environ.items() if not k.startswith(("GX_", "LC_", "LANG"))}
        env.update(GX_TRACE="1", HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_RUNTIME_DIR=os.path.join(home, "run"))
        for locale, page in (("xx_YY.KOI8-R", 20866), ("xx_YY.ISO-8859-15", 28605), ("C.UTF-8", 65001)):
            for name, args in READERS:
                with self.subTest(program=name, locale=locale):
                    r = subprocess.run([os.path.join(BIN, name)] + args, cwd=self.dir.name, capture_output=True,
                                       text=True, errors="replace", timeout=120, stdin=subprocess.DEVNULL,
                                       env=dict(env, LC_ALL=locale))
                    self.assertIn("code page %d from the locale" % page, r.stderr)

    def test_unknown_options_are_refused(self):
        for name, args in PROGRAMS:
            for bad in (["--bogus"], ["-Z"], ["--help-me"]):
                for call in (bad + args, args + bad):
                    with self.subTest(program=name, call=call):
                        r = run(name, call, self.dir.name)
                        self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
                        if name in OPERANDS_ONLY:
                            # Its words starting with "-" are operands (its
                            # mode is one): the call is refused for them, its
                            # usage line on standard output as the programs
                            # that start it expect, the reason on standard
                            # error.
                            self.assertEqual(r.stdout, OPERANDS_ONLY[name])
                            self.assertIn(f"{name}: ", r.stderr)
                        else:
                            self.assertEqual(r.stdout, "")
                            self.assertIn(f"{name}: unknown option {bad[0]}", r.stderr)
                        self.assertIn("usage: " + name, r.stderr)
                        self.assertEqual(self.written(), [])

    def test_double_dash_ends_the_options(self):
        # After "--" a name that begins with "-" is read as any other name
        # is: the call gives what the same call with the plain name gives,
        # and writes what it writes under the name given.
        # Each call starts from settings of its own: what a first call
        # leaves there (the designer's daily content check, for one) must
        # not make the second call differ.
        def fresh_env(home):
            return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))
        env = fresh_env(self.dir.name)
        for name, args, at in OPERANDS:
            dashed = list(args)
            dashed[at] = "-" + args[at]
            results = []
            for call, folder in ((args, "plain"), (["--"] + dashed, "dashed")):
                cwd = os.path.join(self.dir.name, folder)
                home = os.path.join(self.dir.name, "home-" + folder)
                os.makedirs(cwd)
                os.makedirs(home)
                r = subprocess.run([os.path.join(BIN, name)] + call, cwd=cwd, capture_output=True, text=True,
                                   errors="replace", timeout=120, stdin=subprocess.DEVNULL, env=fresh_env(home))
                shutil.rmtree(home)
                err = r.stderr.replace(cwd + "/", "").replace("./" + dashed[at], args[at])
                err = err.replace(dashed[at], args[at])
                results.append((r.returncode, err, sorted(n.replace(dashed[at], args[at]) for n in os.listdir(cwd))))
                shutil.rmtree(cwd)
            with self.subTest(program=name, call=["--"] + dashed):
                self.assertNotIn("unknown option", results[1][1])
                self.assertEqual(results[1], results[0])
            # A file named "--help" is a file too.
            named = list(args)
            named[at] = "--help"
            with self.subTest(program=name, call=["--"] + named):
                r = subprocess.run([os.path.join(BIN, name), "--"] + named, cwd=self.dir.name, capture_output=True,
                                   text=True, errors="replace", timeout=120, stdin=subprocess.DEVNULL, env=env)
                self.assertNotIn("usage: ", r.stdout)

    def test_a_lister_writes_only_where_it_is_told(self):
        # kvproject lists a project; it saves a copy only under a name the
        # user gives, and never over the project itself (by any name).
        sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "summer.kvd")
        project = os.path.join(self.dir.name, "summer.kvd")
        shutil.copyfile(sample, project)
        os.symlink("summer.kvd", os.path.join(self.dir.name, "link.kvd"))
        with open(project, "rb") as f:
            before = f.read()
        for call, status, written in ((["summer.kvd"], 0, []), (["summer.kvd", "summer.kvd"], 1, []),
                                      (["summer.kvd", "./summer.kvd"], 1, []), (["summer.kvd", "link.kvd"], 1, []),
                                      (["summer.kvd", "copy.kvd"], 0, ["copy.kvd"])):
            with self.subTest(call=call):
                r = run("kvproject", call, self.dir.name)
                self.assertEqual(r.returncode, status, r.stderr)
                self.assertEqual(self.written(), sorted(["summer.kvd", "link.kvd"] + written))
                if status:
                    self.assertIn("is the project itself", r.stderr)
                else:
                    self.assertTrue(r.stdout.startswith('project "'), r.stdout)
                with open(project, "rb") as f:
                    self.assertEqual(f.read(), before)

    def test_a_bundle_holds_its_projects_and_never_replaces_one(self):
        # kvproject bundle writes the projects one after the other behind a
        # head and a directory (u32 offset and length per project), and
        # refuses an output that is one of its projects.
        sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "summer.kvd")
        project = os.path.join(self.dir.name, "summer.kvd")
        shutil.copyfile(sample, project)
        with open(project, "rb") as f:
            before = f.read()
        r = run("kvproject", ["bundle", "both.kvb", "summer.kvd", "summer.kvd"], self.dir.name)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(self.dir.name, "both.kvb"), "rb") as f:
            bundle = f.read()
        n = len(before)
        head = bytes([2, 0]) + bytes(12) + bytes([2, 0])
        entries = (32).to_bytes(4, "little") + n.to_bytes(4, "little") + (32 + n).to_bytes(4, "little") + \
            n.to_bytes(4, "little")
        self.assertEqual(bundle, head + entries + before + before)
        r = run("kvproject", ["bundle", "summer.kvd", "summer.kvd"], self.dir.name)
        self.assertEqual(r.returncode, 1)
        self.assertIn("is one of its own documents", r.stderr)
        with open(project, "rb") as f:
            self.assertEqual(f.read(), before)

    def test_the_sample_print_never_replaces_its_input(self):
        # The main command's print script refuses, before it starts the
        # designer, an output that is the project (by another name) or a
        # read-only file, and leaves both as they were.
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "print-sample.sh")
        project = os.path.join(self.dir.name, "summer.kvd")
        with open(project, "wb") as f:
            f.write(b"project bytes")
        locked = os.path.join(self.dir.name, "locked.pdf")
        with open(locked, "wb") as f:
            f.write(b"old print")
        os.chmod(locked, 0o444)
        os.symlink(".", os.path.join(self.dir.name, "here"))
        for out, says in ((project, "is the project itself"),
                          (os.path.join(self.dir.name, "here", "summer.kvd"), "is the project itself"),
                          (locked, "is read-only")):
            with self.subTest(out=out):
                r = subprocess.run(["bash", script, BIN, project, "1", out], capture_output=True, text=True,
                                   timeout=60)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(says, r.stderr)
                self.assertEqual(self.written(), ["here", "locked.pdf", "summer.kvd"])
        with open(project, "rb") as f:
            self.assertEqual(f.read(), b"project bytes")
        with open(locked, "rb") as f:
            self.assertEqual(f.read(), b"old print")

    def test_an_empty_switch_says_what_is_missing(self):
        # An item with nothing after its colon names what it lacks, in a
        # sentence without a gap where a name would go.
        for item, says in (("-@:", "-@: names no control file"), ("-p:", "-p: names no document to print")):
            with self.subTest(item=item):
                r = run("kvl", [item], self.dir.name)
                self.assertNotEqual(r.returncode, 0)
                self.assertIn(says, r.stderr)
                self.assertNotIn("  ", r.stderr)

    def test_a_missing_value_is_refused(self):
        for name, call in (("kvrender", ["--dpi"]), ("kvmerge", ["-d"]), ("kvedit", ["--frame"]),
                           ("kvcatalog", ["--preview", "#1,1"]), ("kvdesigns", ["--design"])):
            with self.subTest(program=name):
                r = run(name, call, self.dir.name)
                self.assertEqual(r.returncode, 2)
                self.assertIn("usage: " + name, r.stderr)
                self.assertEqual(self.written(), [])

    def test_wrong_operands_say_why(self):
        for name, call in (("kvrender", ["only-one.kvd"]), ("kvproject", ["make"]), ("kvddump", []),
                           ("kvdsample", []), ("kvlayout", []), ("kvedit", ["--frame", "x", "a", "b"]),
                           ("stockbuild", ["one"]), ("gxres", ["kvl"]), ("designbuild", [])):
            with self.subTest(program=name, call=call):
                r = run(name, call, self.dir.name)
                self.assertEqual(r.returncode, 2)
                self.assertTrue(r.stderr.startswith(name + ": "), r.stderr)
                self.assertIn("usage: " + name, r.stderr)

    def test_a_bad_script_line_says_why(self):
        # kvedit's script: a line it cannot run stops the script with exit 2
        # and a word on standard error naming the line; nothing is saved.
        sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "summer.kvd")
        for script, named in (("view-command abc\n", "line 1"), ("view-command 504x\n", "line 1"),
                              ("view-command\n", "line 1"), ("bogus-command 1\n", "line 1"),
                              ("view-command 504\nview-command -3\n", "line 2"),
                              ("view-command 504\ndump\nbogus\n", "from line 2")):
            with self.subTest(script=script):
                path = os.path.join(self.dir.name, "script.txt")
                with open(path, "w") as f:
                    f.write(script)
                r = run("kvedit", [sample, path, "saved.kvd"], self.dir.name)
                self.assertEqual(r.returncode, 2, r.stdout + r.stderr)
                self.assertTrue(r.stderr.startswith("kvedit: "), r.stdout + r.stderr)
                self.assertIn(named, r.stderr)
                self.assertEqual(self.written(), ["script.txt"])


if __name__ == "__main__":
    if not BIN:
        sys.exit("KV_BIN_DIR names the program folder")
    unittest.main(verbosity=2)
