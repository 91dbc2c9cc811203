"""The host programs of README.txt, as a host developer copies them.

README.txt holds each language's declaration as a whole program between
scissors lines ("----8<---- NAME" ... "----8<----").  This takes them out of
the README given and builds and runs each where this machine has the
language:

  windows DIST   (the unpacked ZIP, under Wine): the C program with gcc and
                 as C++ with g++, against libalbers.dll.a and against import
                 libraries made from albers-import.def by GNU dlltool and by
                 LLVM's (lib.exe is not to be had here); the Pascal program in every Free Pascal mode, set
                 by a directive at its top (never -M); Albers.cs compiled by
                 mcs (there is no .NET under Wine here to run it).
  native LIB     (the Linux module, libalbers.so.1): Albers.cs compiled by
                 mcs and run by mono, and albers_ctypes.py run by python3,
                 each with the unchanged declaration: "albers.dll" beside
                 the program names the Linux library, ctypes.WinDLL is
                 CDLL (on x86-64 Linux, as on 64-bit Windows, there is one
                 calling convention, so StdCall changes nothing).

VBA has no runtime here; its module is checked for nothing but presence.

Every program must print EXPECTED: Moscow on the cone 0/100/52/64 of
Krassovsky 1940 as PROJ gives it (proj +proj=aea +lat_0=0 +lon_0=100
+lat_1=52 +lat_2=64 +ellps=krass: -3374132.708707 7295224.758840, rounded
to centimetres) and the point back (the inverse's truncation, 2e-8
degrees, is far below the sixth decimal).
"""
import argparse
import os
import shutil
import subprocess
import sys

EXPECTED = "-3374132.71 7295224.76\n55.755800 37.617300\n"
SCISSORS = "----8<----"
PROGRAMS = ["albers_example.c", "albers_example.pas", "Albers.cs", "Albers.bas",
            "albers_ctypes.py"]
# Free Pascal's modes a host may be written in ("" is the default mode), those
# whose units tools/build-fpc-win builds (macpas, iso and delphiunicode need
# more).
PASCAL_MODES = ["", "fpc", "objfpc", "delphi", "tp"]


def extract(readme):
    """The README's programs: name -> text, the two-space indent removed."""
    with open(readme, encoding="utf-8", newline="") as f:
        lines = f.read().replace("\r\n", "\n").split("\n")
    programs, name, body = {}, None, []
    for line in lines:
        marker = line.strip()
        if marker.startswith(SCISSORS):
            if name is None:
                name = marker[len(SCISSORS):].strip()
                body = []
            else:
                programs[name] = "".join(l[2:] + "\n" if l.startswith("  ") else l.lstrip() + "\n"
                                         for l in body)
                name = None
        elif name is not None:
            body.append(line)
    missing = [p for p in PROGRAMS if p not in programs]
    if missing or name is not None:
        sys.exit("README.txt: programs missing or unclosed: %s" % (missing or [name]))
    return programs


def run(what, cmd, cwd, env=None):
    result = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit("%s failed (%d): %s\n%s%s" % (what, result.returncode, " ".join(cmd),
                                                result.stdout, result.stderr))
    return result.stdout.replace("\r\n", "\n")


def expect(what, output):
    if output != EXPECTED:
        sys.exit("%s printed %r, expected %r" % (what, output, EXPECTED))
    print("%s: as expected" % what)


def write(folder, name, text):
    with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
        f.write(text)


def windows(args, programs):
    dist, wine = args.dist, args.wine
    write(dist, "albers_example.c", programs["albers_example.c"])
    # The import libraries a host developer makes from the import definition.
    run("dlltool", [args.dlltool, "-k", "-d", "albers-import.def", "-D", "albers.dll",
                    "-l", "dlltool-import.a"], dist)
    run("llvm-dlltool", [args.llvm_dlltool, "-m", args.machine, "-k", "-d", "albers-import.def",
                         "-D", "albers.dll", "-l", "llvm-import.lib"], dist)
    for compiler, lang in ((args.cc, "c"), (args.cxx, "c++")):
        for lib in ("libalbers.dll.a", "dlltool-import.a", "llvm-import.lib"):
            exe = "example-%s-%s.exe" % (lang.replace("+", "x"), lib.split(".")[0])
            run("%s with %s" % (lang, lib), [compiler, "-O2", "-Wall", "-Werror", "-x", lang,
                "albers_example.c", "-x", "none", lib, "-static", "-o", exe], dist)
            expect("%s program, %s" % (lang, lib), run(exe, [wine, exe], dist))

    pascal = args.pascal.split("|")
    for mode in PASCAL_MODES:
        label = mode or "default"
        name = "albers_example_%s.pas" % label
        directive = "{$mode %s}\n" % mode if mode else ""
        write(dist, name, directive + programs["albers_example.pas"])
        units = os.path.join(dist, "units-" + label)
        os.makedirs(units, exist_ok=True)
        run("Pascal (%s mode)" % label, pascal + ["-Fu.", "-FU" + units, name], dist)
        exe = name[:-4] + ".exe"
        expect("Pascal program, %s mode" % label, run(exe, [wine, exe], dist))

    write(dist, "Albers.cs", programs["Albers.cs"])
    run("mcs", [args.mcs, "-nologo", "-warnaserror+", "-out:AlbersExample.exe", "Albers.cs"],
        dist)
    print("C# program: compiled")


def native(args, programs):
    work = args.work
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    # The name the declarations use, here naming the Linux module.
    os.symlink(os.path.abspath(args.lib), os.path.join(work, "albers.dll"))
    write(work, "Albers.cs", programs["Albers.cs"])
    run("mcs", [args.mcs, "-nologo", "-warnaserror+", "-out:AlbersExample.exe", "Albers.cs"], work)
    expect("C# program under mono", run("mono", [args.mono, "AlbersExample.exe"], work))

    write(work, "albers_ctypes.py", programs["albers_ctypes.py"])
    launcher = ("import ctypes, runpy, sys; ctypes.WinDLL = ctypes.CDLL; "
                "runpy.run_path(sys.argv[1], run_name='__main__')")
    # From another folder: the program must find the DLL by its own path.
    expect("Python ctypes program",
           run("python", [sys.executable, "-c", launcher, os.path.join(work, "albers_ctypes.py")],
               os.path.dirname(work)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("readme")
    sub = parser.add_subparsers(dest="where", required=True)
    w = sub.add_parser("windows")
    w.add_argument("dist")
    for option in ("cc", "cxx", "dlltool", "llvm-dlltool", "machine", "pascal", "wine", "mcs"):
        w.add_argument("--" + option, required=True)
    n = sub.add_parser("native")
    n.add_argument("lib")
    for option in ("work", "mcs", "mono"):
        n.add_argument("--" + option, required=True)
    args = parser.parse_args()
    programs = extract(args.readme)
    (windows if args.where == "windows" else native)(args, programs)
    print("passed")


if __name__ == "__main__":
    main()
