"""The manual page against the command's own --help: every option the
command takes has an entry in albers.1 and the page names no option the
command lacks, for albers, albers suggest, albers info and albers geojson; the facts --help states
in figures (the line limit, the exit codes, the ellipsoids' axes) are the
page's too; and the page renders without a warning.

Environment: ALBERS_CLI, the tool; ALBERS_MANUAL, albers.1."""
import os
import re
import subprocess
import unittest

CLI = os.environ["ALBERS_CLI"]
with open(os.environ["ALBERS_MANUAL"], encoding="utf-8") as f:
    PAGE = f.read()

# An option in --help: at the start of an entry, "-r,--lonlat" or "--lat0".
HELP_OPTION = re.compile(r"^  ((?:-\w,)?--[\w-]+)", re.M)
# An option entry in the page: a .TP paragraph whose tag is an option.
PAGE_ENTRY = re.compile(r"^\.TP\n\.B[IR]? (.+)$", re.M)


def help_text(*args):
    return subprocess.run([CLI, *args, "--help"], capture_output=True, text=True,
                          check=True, timeout=30).stdout


def help_options(text):
    names = set()
    for tag in HELP_OPTION.findall(text):
        names.update(tag.split(","))
    return names


def page_options(section):
    names = set()
    for tag in PAGE_ENTRY.findall(section):
        # ".BR \-I ", " \-\-inverse" or ".BI \-\-lat0 " D"": the option words.
        names.update(re.findall(r"(?<![\w\\-])(\\-(?:\\-)?[\w-]+)", tag))
    return {n.replace("\\-", "-") for n in names if n.startswith("\\-")}


def section(title, until):
    start = PAGE.index(title)
    return PAGE[start:PAGE.index(until, start)]


class ManualMatchesHelp(unittest.TestCase):
    def test_every_option_and_no_other(self):
        for args, part in (((), section(".SH OPTIONS", ".SS albers suggest")),
                           (("suggest",), section(".SS albers suggest", ".SS albers info")),
                           (("info",), section(".SS albers info", ".SS albers geojson")),
                           (("geojson",), section(".SS albers geojson", ".SH ELLIPSOIDS"))):
            with self.subTest(command=" ".join(("albers",) + args)):
                self.assertEqual(page_options(part), help_options(help_text(*args)))

    def test_the_figures_help_states(self):
        text = help_text()
        for fact in ("1048576", "100", "6356755.2882", "6356752.314", "2e-8", "1e-5"):
            self.assertIn(fact, text)
            self.assertIn(fact.replace("-", "\\-"), PAGE, fact)
        for status in ("0", "1", "2"):
            self.assertRegex(PAGE, rf"\.SH EXIT STATUS[\s\S]*\.TP\n\.B {status}\n")

    def test_the_page_renders_without_warnings(self):
        p = subprocess.run(["groff", "-t", "-man", "-ww", "-z"], input=PAGE, capture_output=True,
                           text=True, timeout=30)
        self.assertEqual((p.returncode, p.stderr), (0, ""))
