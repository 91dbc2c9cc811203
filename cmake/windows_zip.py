"""Writes the Windows distribution's ZIP so that the same files give the same
bytes: the entries in name order under one top folder, each stamped with
the same date (1 January 1980, the first a ZIP's DOS date can hold), the
same permissions and no extra fields (the ones archivers add carry access
and creation times, which change from one build to the next).

Usage: windows_zip.py OUTPUT TOP_FOLDER FILE..."""
import os
import sys
import zipfile


def main():
    out, top, files = sys.argv[1], sys.argv[2], sys.argv[3:]
    tmp = out + ".tmp"
    with zipfile.ZipFile(tmp, "w") as z:
        for path in sorted(files, key=os.path.basename):
            info = zipfile.ZipInfo(top + "/" + os.path.basename(path), (1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3  # Unix, so that the permissions below are read
            info.external_attr = 0o100644 << 16  # a regular file, rw-r--r--
            with open(path, "rb") as f:
                z.writestr(info, f.read(), compresslevel=9)
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
