#!/usr/bin/env python3
"""Checks that no deliverable names a folder of the machine that built it.

Looks through each file's bytes, as narrow and as UTF-16 text, for:
- every folder given with --host-path (the checkout, the build folder, the
  dependency cache), with either kind of separator;
- any path into a dependency cache (".cache/pomerix-deps");
- OpenSSL's built-in folders: every "X:/..." path the file carries must lie
  under C:/Windows/, which only administrators can create folders in.
With --expect FILE=TEXT, TEXT must appear in FILE (a source file name that the
log lines give, relative to the checkout).

  check_no_host_paths.py --host-path DIR... [--expect FILE=TEXT...] FILE...
Exits 77 (skipped) when a FILE is missing (that build was not made).
"""

import argparse
import os
import re
import sys

GENERIC_PATTERNS = [b".cache/pomerix-deps", b".cache\\pomerix-deps"]
# A whole string "X:/..." (between NULs or quotes, as a program keeps it).
WINDOWS_FORWARD_PATH = re.compile(rb'(?<=[\x00"])[A-Za-z]:/[\x20-\x7e]{3,}(?=[\x00"])')
ALLOWED_FORWARD_PREFIX = b"C:/Windows/"


def encodings(text):
    """|text| as the bytes a program may carry it in."""
    return [text.encode("utf-8"), text.encode("utf-16-le")]


def forms_of(path):
    path = os.path.normpath(path)
    forms = {path, path.replace("/", "\\")}
    return [form for form in forms if len(form) > 1]


def problems_in(name, data, host_paths):
    found = []
    for path in host_paths:
        for form in forms_of(path):
            for encoded in encodings(form):
                if encoded in data:
                    found.append("%s names the build machine's folder %s" % (name, form))
                    break
    for pattern in GENERIC_PATTERNS:
        for encoded in encodings(pattern.decode()):
            if encoded in data:
                found.append("%s names a dependency cache (%s)" % (name, pattern.decode()))
    for match in WINDOWS_FORWARD_PATH.finditer(data):
        if not match.group(0).startswith(ALLOWED_FORWARD_PREFIX):
            found.append("%s carries the path %s outside %s" % (
                name, match.group(0).decode("ascii"), ALLOWED_FORWARD_PREFIX.decode()))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host-path", action="append", default=[])
    parser.add_argument("--expect", action="append", default=[])
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    expected = {}
    for item in args.expect:
        file_name, text = item.split("=", 1)
        expected.setdefault(file_name, []).append(text)

    missing = [path for path in args.files if not os.path.isfile(path)]
    if missing:
        print("not built: %s" % ", ".join(missing))
        return 77
    failures = []
    for path in args.files:
        name = os.path.basename(path)
        with open(path, "rb") as f:
            data = f.read()
        failures += problems_in(name, data, args.host_path)
        for text in expected.get(name, []):
            if not any(encoded in data for encoded in encodings(text)):
                failures.append("%s does not carry %r" % (name, text))
        print("checked %s (%d bytes)" % (path, len(data)))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
