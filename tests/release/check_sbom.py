#!/usr/bin/env python3
"""Checks a build's bill of materials against the build itself.

- Each deliverable in the installation folder is listed with the SHA-256 of
  the shipped file, and of the file before signing (the build keeps a copy in
  unsigned/); a signed file is marked signed.
- Every library on each deliverable's link line appears in it: the line the
  compiler driver hands the linker (the build's own link command, run with -###
  so that the driver names its implicit libraries too, and nothing is linked).
  Each archive or object file there, other than the build's own, must be the
  location of a listed component; and where the linker's map shows that
  something of it was linked in, the deliverable must depend on that component.
- Nothing else is listed as shipped: every component is depended on by a
  deliverable.

  check_sbom.py --build DIR --deps-prefix DIR --source-dir DIR --compiler CXX --ninja NINJA
                --deliverable TARGET FILE_NAME [--deliverable ...]
"""

import argparse
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def link_command(ninja, build, target, file_name):
    """The build's command that links |file_name|, as an argument list."""
    commands = subprocess.run([ninja, "-C", build, "-t", "commands", target], check=True,
                              capture_output=True, text=True).stdout.splitlines()
    for line in reversed(commands):
        for part in line.split(" && "):
            words = shlex.split(part)
            if "-o" in words and words[words.index("-o") + 1].endswith(file_name):
                return words
    raise AssertionError("no link command for %s in ninja's commands" % file_name)


def linker_inputs(build, compiler, words):
    """Every library and object file the linker is given for the link |words|:
    the driver run with -### prints the linker's command line."""
    start = next(i for i, w in enumerate(words) if os.path.basename(w) == os.path.basename(compiler))
    driver = words[start:]
    result = subprocess.run(driver[:1] + ["-###"] + driver[1:], cwd=build, check=True,
                            capture_output=True, text=True)
    line = [l for l in result.stderr.splitlines() if "collect2" in l or l.lstrip().startswith('"/usr/bin/')]
    if not line:
        raise AssertionError("the driver printed no linker command:\n" + result.stderr)
    args = shlex.split(line[-1])
    search_dirs, files = [], []
    for arg in args:
        if arg.startswith("-L"):
            search_dirs.append(os.path.join(build, arg[2:]))
    for arg in args:
        if arg.startswith("-l"):
            name = arg[2:]
            for directory in search_dirs:
                candidate = os.path.join(directory, "lib%s.a" % name)
                if os.path.isfile(candidate):
                    files.append(os.path.normpath(candidate))
                    break
            else:
                raise AssertionError("no static library for %s in %s" % (arg, search_dirs))
        elif arg.endswith((".a", ".o", ".obj")) and not arg.startswith("-"):
            files.append(os.path.normpath(os.path.join(build, arg)))
    return list(dict.fromkeys(files))  # each once, in link order


def map_usage(map_path, build):
    """Archives with a member linked in, per the linker's map."""
    used, in_members = set(), False
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("Archive member included"):
                in_members = True
            elif line.startswith(("Discarded input sections", "Memory Configuration")):
                in_members = False
            elif in_members and line[:1] not in ("", " ", "\n"):
                match = re.match(r"^(.+\.a)\(.+\)$", line.rstrip("\n"))
                if match:
                    used.add(os.path.normpath(os.path.join(build, match.group(1))))
    return used


def location_of(path, deps_prefix):
    if path.startswith(deps_prefix + os.sep):
        return "pomerix-deps/" + os.path.relpath(path, deps_prefix)
    return os.path.realpath(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--deps-prefix", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--ninja", required=True)
    parser.add_argument("--deliverable", nargs=2, action="append", required=True,
                        metavar=("TARGET", "FILE_NAME"))
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    deps_prefix = os.path.normpath(args.deps_prefix)
    own = (build + os.sep, os.path.normpath(args.source_dir) + os.sep)

    sbom_path = os.path.join(build, "sbom.cdx.json")
    if not os.path.isfile(sbom_path):
        print("no bill of materials in %s (scripts/build.sh --release makes it)" % build)
        return 77
    with open(sbom_path, encoding="utf-8") as f:
        sbom = json.load(f)
    by_ref = {c["bom-ref"]: c for c in sbom["components"]}
    depends = {d["ref"]: set(d.get("dependsOn", [])) for d in sbom["dependencies"]}
    where = {}
    for component in sbom["components"]:
        for occurrence in component.get("evidence", {}).get("occurrences", []):
            where.setdefault(occurrence["location"], set()).add(component["bom-ref"])

    failures = []
    reached = set()
    for target, file_name in args.deliverable:
        ref = "deliverable:" + file_name
        component = by_ref.get(ref)
        if component is None:
            failures.append("%s is not listed" % file_name)
            continue
        reached |= depends.get(ref, set())
        # The hashes of the file as shipped and as linked.
        shipped = sha256_of(os.path.join(build, "dist", file_name))
        unsigned = sha256_of(os.path.join(build, "unsigned", file_name))
        properties = {p["name"]: p["value"] for p in component.get("properties", [])}
        if component.get("hashes") != [{"alg": "SHA-256", "content": shipped}]:
            failures.append("%s: hash %s, the file's is %s" % (file_name, component.get("hashes"), shipped))
        if properties.get("pomerix:sha256-before-signing") != unsigned:
            failures.append("%s: hash before signing %s, the unsigned file's is %s" % (
                file_name, properties.get("pomerix:sha256-before-signing"), unsigned))
        if properties.get("pomerix:signed") != ("true" if shipped != unsigned else "false"):
            failures.append("%s: marked signed=%s" % (file_name, properties.get("pomerix:signed")))

        # Every library on the link line.
        words = link_command(args.ninja, build, target, file_name)
        map_path = next(w[len("-Wl,-Map="):] for w in words if w.startswith("-Wl,-Map="))
        used = map_usage(os.path.join(build, map_path), build)
        for path in linker_inputs(build, args.compiler, words):
            if path.startswith(own):
                continue
            location = location_of(path, deps_prefix)
            owners = where.get(location, set())
            linked_in = path in used or not path.endswith(".a")
            if not owners:
                if linked_in:
                    failures.append("%s links %s, which no listed component holds" % (file_name, location))
                else:
                    print("%s: %s is on the link line, nothing of it linked in, not listed" % (
                        file_name, location))
                continue
            if linked_in and not owners & depends.get(ref, set()):
                failures.append("%s links %s (%s) but does not depend on it" % (
                    file_name, location, ", ".join(sorted(owners))))
            print("%s: %s -> %s%s" % (file_name, location, ", ".join(sorted(owners)),
                                      "" if linked_in else " (nothing linked in)"))

    for component in sbom["components"]:
        ref = component["bom-ref"]
        if not ref.startswith("deliverable:") and ref not in reached:
            failures.append("%s is listed, but no deliverable depends on it" % ref)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
