"""What the programs that compare a kernel tool's output with the exact
formulas share: the command line ([BUILD_DIR] [SEED], default build/ci and
seed 23), the 60-digit evaluator (tests/reference/albers_exact.py), and a
run of a tool of BUILD_DIR/tools on lines of input."""
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tests", "reference"))
import albers_exact as exact  # noqa: E402,F401

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build/ci"
SEED = int(sys.argv[2]) if len(sys.argv) > 2 else 23


def run(tool, lines):
    """The output lines of BUILD_DIR/tools/`tool` fed `lines`."""
    path = os.path.join(ROOT, BUILD, "tools", tool)
    return subprocess.run([path], input="".join(lines), capture_output=True, text=True,
                          check=True).stdout.split("\n")
