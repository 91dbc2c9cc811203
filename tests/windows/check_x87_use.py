#!/usr/bin/env python3
"""Checks the 32-bit module's machine code for x87 instructions.

The library computes in SSE2 registers and calls none of the C runtime's
elementary functions (which compute on the x87 unit on Windows); the x87
unit belongs to the host, with the host's precision control, rounding mode
and exception masks.  No instruction of the module's own functions may
touch it: an x87 fabs, a binary64 returned from one of the module's own
functions in st(0), an integer conversion through fild.

Usage: check_x87_use.py OBJDUMP DLL"""
import re
import subprocess
import sys

# The module's own functions: the entry points and the albers namespace.
OWN = re.compile(r"^(_ALB(inv)?@60(\.cold)?|__ZN6albers.*)$")
X87 = re.compile(r"^f(?!emms|xsave|xrstor)[a-z0-9]*$")


def main():
    objdump, dll = sys.argv[1], sys.argv[2]
    text = subprocess.run([objdump, "-d", "--no-show-raw-insn", dll], check=True,
                          capture_output=True, text=True).stdout
    function, own = None, False
    bad, functions = [], set()
    for line in text.splitlines():
        head = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if head:
            function = head.group(1)
            own = bool(OWN.match(function))
            if own:
                functions.add(function)
            continue
        m = re.match(r"^\s*([0-9a-f]+):\s+(\S+)\s*(.*)$", line)
        if not m or not own:
            continue
        address, mnemonic, operands = m.groups()
        if X87.match(mnemonic):
            bad.append(f"{function} {address}: {mnemonic} {operands}")
    if not any(f.startswith("_ALB@60") for f in functions):
        print("no _ALB@60 in the disassembly: not the 32-bit module?")
        return 1
    for b in bad:
        print("x87 instruction:", b)
    print(f"{len(functions)} functions of the module, {len(bad)} x87 instructions")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
