#!/usr/bin/env python3
"""Every caption the program shows has its translation in each .ts file: lupdate, run on the
sources as the build runs it, would add nothing to a copy of the file, and no message of the
copy is unfinished or empty.

Usage: translations_check.py LUPDATE SOURCE_LIST TS_FILE... -- LUPDATE_OPTIONS..."""
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def main():
    args = sys.argv[1:]
    split = args.index("--")
    lupdate, sources, ts_files, options = args[0], args[1], args[2:split], args[split + 1:]
    failed = False
    with tempfile.TemporaryDirectory() as work:
        for ts in ts_files:
            copy = os.path.join(work, os.path.basename(ts))
            shutil.copyfile(ts, copy)
            run = subprocess.run([lupdate, *options, "@" + sources, "-ts", copy], capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{ts}: lupdate failed:\n{run.stdout}{run.stderr}")
                failed = True
                continue
            for context in ET.parse(copy).getroot().iter("context"):
                name = context.findtext("name")
                for message in context.iter("message"):
                    translation = message.find("translation")
                    kind = translation.get("type", "")
                    if kind in ("vanished", "obsolete"):
                        continue
                    if kind == "unfinished" or not (translation.text or "").strip():
                        comment = message.findtext("comment")
                        print(f"{os.path.basename(ts)}: {name}: \"{message.findtext('source')}\""
                              + (f" ({comment})" if comment else "") + ": no translation")
                        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
