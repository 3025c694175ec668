"""Writes a zip of the given files, in the given order, each dated at the
given time (seconds since 1970, UTC) and with fixed permissions, and no
other attribute: the same files make the same zip.
Usage: make_zip.py OUTPUT EPOCH FOLDER NAME..."""

import sys
import time
import zipfile

output, epoch, folder, names = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
when = time.gmtime(max(epoch, 315532800))[:6]  # a zip cannot date before 1980
with zipfile.ZipFile(output, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
    for name in names:
        entry = zipfile.ZipInfo(name, when)
        entry.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
        entry.compress_type = zipfile.ZIP_DEFLATED
        with open(f"{folder}/{name}", "rb") as file:
            archive.writestr(entry, file.read())
