#!/usr/bin/env python3
"""Checks the 32-bit module's machine code for x87 instructions outside the
isolation of the C runtime's functions.

The library computes in SSE2 registers; the x87 unit belongs to the host,
with the host's precision control, rounding mode and exception masks.  The
only x87 instructions the module's own functions may contain are those of
platform::CallGuard (fnstenv, fldcw, fldenv) and the store of a C runtime
function's result (fstp right after the call), between the guard's save and
restore.  Anything else -- an x87 fabs, a double returned from one of the
module's own functions in st(0) -- would load values onto the host's unit.

Usage: check_x87_use.py OBJDUMP DLL"""
import re
import subprocess
import sys

# The module's own functions: the entry points and the albers namespace.
OWN = re.compile(r"^(_ALB(inv)?@60(\.cold)?|__ZN6albers.*)$")
RUNTIME = {"_sin", "_cos", "_log", "_asin", "_atan2"}
GUARD = {"fnstenv", "fldcw", "fldenv"}
X87 = re.compile(r"^f(?!emms|xsave|xrstor)[a-z0-9]*$")


def main():
    objdump, dll = sys.argv[1], sys.argv[2]
    text = subprocess.run([objdump, "-d", "--no-show-raw-insn", dll], check=True,
                          capture_output=True, text=True).stdout
    function, own, previous, guarded = None, False, None, False
    bad, functions = [], set()
    for line in text.splitlines():
        head = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if head:
            function = head.group(1)
            own = bool(OWN.match(function))
            if own:
                functions.add(function)
            previous, guarded = None, False
            continue
        m = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if not m or not own:
            continue
        address, mnemonic, operands = m.groups()
        if X87.match(mnemonic):
            if mnemonic == "fnstenv":
                guarded = True
            elif mnemonic == "fldenv":
                guarded = False
            allowed = mnemonic in GUARD or (
                mnemonic == "fstpl" and guarded and previous is not None and
                previous[0] == "call" and re.search(r"<(\w+)>", previous[1]) and
                re.search(r"<(\w+)>", previous[1]).group(1) in RUNTIME)
            if not allowed:
                bad.append(f"{function} {address}: {mnemonic} {operands}"
                           f" (after {previous[0] if previous else '-'} "
                           f"{previous[1] if previous else ''})")
        previous = (mnemonic, operands)
    if not any(f.startswith("_ALB@60") for f in functions):
        print("no _ALB@60 in the disassembly: not the 32-bit module?")
        return 1
    for b in bad:
        print("x87 outside the guard:", b)
    print(f"{len(functions)} functions of the module, {len(bad)} x87 instructions outside the guard")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
