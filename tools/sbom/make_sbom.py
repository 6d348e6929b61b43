#!/usr/bin/env python3
"""Writes the bill of materials of the deliverables (CycloneDX 1.6 JSON).

Everything in it comes from what the build used, never from a list kept by
hand:

- the deliverables: their files as built (SHA-256 before signing, from the
  copy the build keeps of each unsigned file) and as shipped;
- what each deliverable links: the linker's map of each deliverable names every
  archive member and object file that went into it;
- who made each of those files: the dependency cache records which library
  came from which Debian source package and keeps that package's .dsc and
  debian/copyright (deps/build.sh); a file of the toolchain belongs to the
  Debian package that dpkg says installed it, whose versions dpkg-query gives.

The one thing kept here is which SPDX id stands for the license Debian's
copyright file names (LICENSES); it is checked against that file on every run,
so that a package whose license changes stops the build instead of being
listed wrongly.

Usage:
  make_sbom.py --out FILE --name PRODUCT --version VERSION --deps-prefix DIR
               --source-date FILE --link-dir DIR --own-dir DIR [--own-dir DIR...]
               --deliverable NAME FILE UNSIGNED_FILE MAP_FILE [--deliverable ...]
"""

import argparse
import datetime
import hashlib
import json
import os
import re
import subprocess
import sys
import urllib.parse
import uuid

SPEC_VERSION = "1.6"

# For each component: the entry of its Debian copyright file that covers the
# linked code ("Files:" pattern), the license name Debian gives it there, and
# the SPDX expression for that license. GCC's copyright file is not in the
# machine-readable form: for it, a sentence that must appear in the file.
LICENSES = {
    "zlib": ("*", "Zlib", "Zlib"),
    "minizip": ("contrib/minizip/*", "Zlib", "Zlib"),
    "OpenSSL": ("*", "Apache-2.0", "Apache-2.0"),
    "libcurl": ("*", "curl", "curl"),
    "Crypto++": ("*", "Boost", "BSL-1.0"),
    # Public domain where that is recognised, else MIT, at the user's choice:
    # SPDX has no id for public domain, MIT holds everywhere.
    "jsoncpp": ("*", "Expat_or_PublicDomain_or_DualExpatPD", "MIT"),
    "pugixml": ("*", "Expat", "MIT"),
    "mingw-w64 runtime": ("*", "ZPL-2.1", "ZPL-2.1"),
    "winpthreads": ("mingw-w64-libraries/winpthreads/*", "expat", "MIT"),
    "libstdc++": (None, "GCC RUNTIME LIBRARY EXCEPTION", "GPL-3.0-or-later WITH GCC-exception-3.1"),
    "libgcc": (None, "GCC RUNTIME LIBRARY EXCEPTION", "GPL-3.0-or-later WITH GCC-exception-3.1"),
}

# Which component a file of the toolchain holds, by file name; every other
# file of the MinGW-w64 development package (start-up code, C runtime, the
# import libraries of Windows) is the MinGW-w64 runtime.
TOOLCHAIN_FILES = {
    "libstdc++.a": "libstdc++",
    "libsupc++.a": "libstdc++",
    "libgcc.a": "libgcc",
    "libgcc_eh.a": "libgcc",
    "libssp.a": "libgcc",
    "libssp_nonshared.a": "libgcc",
    "crtbegin.o": "libgcc",
    "crtend.o": "libgcc",
    "crtfastmath.o": "libgcc",
    "libwinpthread.a": "winpthreads",
    "libpthread.a": "winpthreads",
}
MINGW_RUNTIME_PACKAGE_PREFIX = "mingw-w64-"


class SbomError(Exception):
    pass


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 16), b""):
            digest.update(block)
    return digest.hexdigest()


def purl(name, version):
    """A Debian source package's package URL."""
    return "pkg:deb/debian/%s@%s?arch=source" % (
        urllib.parse.quote(name, safe=""), urllib.parse.quote(version, safe=".-_~"))


def upstream_version(debian_version):
    """3.0.20-1~deb12u2 -> 3.0.20; 1:1.2.13.dfsg-1 -> 1.2.13 (no epoch, no
    Debian revision, no mark of a repacked upstream tarball)."""
    version = debian_version.split(":", 1)[-1]
    if "-" in version:
        version = version.rsplit("-", 1)[0]
    return re.sub(r"[.+~](dfsg|ds|repack)\d*$", "", version)


# --- The linker's map ---------------------------------------------------------

def parse_map(map_path, link_dir):
    """Returns (inputs, used): every file the linker was given (LOAD lines, in
    order) and the set of those it took code or data from (each object file,
    and each archive with at least one member included). Paths are absolute;
    relative ones in the map are taken from |link_dir|, where the link ran."""
    def absolute(path):
        return os.path.normpath(os.path.join(link_dir, path))
    inputs, used = [], set()
    section = None
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Archive member included"):
                section = "members"
                continue
            if line.startswith(("Discarded input sections", "Allocating common symbols",
                                "Memory Configuration", "Linker script and memory map")):
                section = "other"
            if section == "members" and line and not line[0].isspace():
                match = re.match(r"^(.+\.a)\((.+)\)$", line)
                if match:
                    used.add(absolute(match.group(1)))
            if line.startswith("LOAD "):
                path = absolute(line[5:].strip())
                inputs.append(path)
                if not path.endswith(".a"):
                    used.add(path)
    if not inputs:
        raise SbomError("%s lists no linker inputs" % map_path)
    return inputs, used


# --- Who made a file ----------------------------------------------------------

def debian_copyright_license(text, files_pattern):
    """The License: of the machine-readable copyright paragraph whose Files:
    lists |files_pattern|, or None."""
    for paragraph in re.split(r"\n\s*\n", text):
        fields, current = {}, None
        for line in paragraph.splitlines():
            match = re.match(r"^([A-Za-z-]+):\s*(.*)$", line)
            if match:
                current = match.group(1)
                fields[current] = match.group(2)
            elif current == "Files" and line.startswith((" ", "\t")):
                fields[current] += " " + line.strip()  # more patterns
        if files_pattern in fields.get("Files", "").split():
            return fields.get("License", "").strip()
    return None


def license_of(component, copyright_text, copyright_path):
    files_pattern, debian_name, spdx = LICENSES[component]
    if files_pattern is None:
        if debian_name not in copyright_text:
            raise SbomError("%s: %s no longer says %r; check the license of %s"
                            % (component, copyright_path, debian_name, component))
    else:
        found = debian_copyright_license(copyright_text, files_pattern)
        if found != debian_name:
            raise SbomError("%s: %s gives license %r for %r, not %r; check the SPDX id of %s"
                            % (component, copyright_path, found, files_pattern, debian_name,
                               component))
    if " " in spdx:
        return [{"expression": spdx}]
    return [{"license": {"id": spdx}}]


def read_dsc(path):
    fields = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = re.match(r"^(Source|Version):\s*(\S+)", line)
            if match:
                fields[match.group(1)] = match.group(2)
    if "Source" not in fields or "Version" not in fields:
        raise SbomError("%s has no Source or Version field" % path)
    return fields


class DepsPrefix:
    """The dependency cache: its libraries and the sources they came from."""

    def __init__(self, prefix):
        self.prefix = os.path.normpath(prefix)
        self.meta = os.path.join(self.prefix, "share", "pomerix-deps")
        self.libraries = {}
        table = os.path.join(self.meta, "libraries.tsv")
        if not os.path.isfile(table):
            raise SbomError("%s is missing: the dependency cache predates the bill of "
                            "materials; run deps/build.sh" % table)
        with open(table, encoding="utf-8") as f:
            for line in f:
                if line.strip():
                    file_name, component, source = line.rstrip("\n").split("\t")
                    self.libraries[file_name] = (component, source)

    def owns(self, path):
        return path.startswith(self.prefix + os.sep)

    def describe(self, path):
        relative = os.path.relpath(path, self.prefix)
        file_name = os.path.basename(path)
        if os.path.dirname(relative) != "lib" or file_name not in self.libraries:
            raise SbomError("%s is in the dependency cache but deps/build.sh records "
                            "no source for it" % path)
        component, source = self.libraries[file_name]
        dsc = read_dsc(os.path.join(self.meta, "sources", source + ".dsc"))
        copyright_path = os.path.join(self.meta, "sources", source + ".copyright")
        with open(copyright_path, encoding="utf-8") as f:
            copyright_text = f.read()
        return {
            "name": component,
            "version": upstream_version(dsc["Version"]),
            "source": dsc["Source"],
            "source_version": dsc["Version"],
            "licenses": license_of(component, copyright_text, copyright_path),
            "location": "pomerix-deps/" + relative,
            "properties": [("pomerix:debian-source-version", dsc["Version"])],
            "ancestors": [],
        }


def dpkg_query(package, fmt):
    return subprocess.run(["dpkg-query", "-W", "-f=" + fmt, package], check=True,
                          capture_output=True, text=True).stdout


def dpkg_owner(path):
    real = os.path.realpath(path)
    result = subprocess.run(["dpkg", "-S", real], capture_output=True, text=True)
    if result.returncode != 0:
        raise SbomError("no installed package holds %s (the linker took it from %s)"
                        % (real, path))
    return result.stdout.split(":", 1)[0].split(",")[0].strip(), real


def describe_toolchain_file(path):
    package, real = dpkg_owner(path)
    file_name = os.path.basename(real)
    component = TOOLCHAIN_FILES.get(file_name)
    if component is None:
        if not package.startswith(MINGW_RUNTIME_PACKAGE_PREFIX):
            raise SbomError("%s (package %s) is linked, but nothing says which component "
                            "it is" % (real, package))
        component = "mingw-w64 runtime"
    source, source_version, upstream, built_using, binary_version = dpkg_query(
        package, "${source:Package}\t${source:Version}\t${source:Upstream-Version}\t"
                 "${Built-Using}\t${Version}").split("\t")
    copyright_path = "/usr/share/doc/%s/copyright" % package
    with open(copyright_path, encoding="utf-8") as f:
        copyright_text = f.read()
    ancestors = []
    version = upstream
    # The MinGW-w64 GCC packages are built from GCC's own Debian source, which
    # they name in Built-Using: that is the runtime's real version.
    match = re.search(r"\bgcc-\d+ \(= ([^)]+)\)", built_using)
    if match and component in ("libstdc++", "libgcc"):
        gcc_source = re.search(r"\b(gcc-\d+) \(=", built_using).group(1)
        version = upstream_version(match.group(1))
        ancestors.append({"type": "library", "name": "gcc", "version": version,
                          "purl": purl(gcc_source, match.group(1))})
    return {
        "name": component,
        "version": version,
        "source": source,
        "source_version": source_version,
        "licenses": license_of(component, copyright_text, copyright_path),
        "location": real,
        "properties": [("pomerix:debian-source-version", source_version),
                       ("pomerix:debian-package", "%s %s" % (package, binary_version))],
        "ancestors": ancestors,
    }


# --- The document --------------------------------------------------------------

def bom_ref_of(name):
    return "component:" + re.sub(r"[^A-Za-z0-9+.-]+", "-", name)


def build_sbom(args):
    deps = DepsPrefix(args.deps_prefix)
    own_dirs = [os.path.normpath(d) + os.sep for d in args.own_dir]
    components = {}  # name -> {info, locations}
    deliverables = []
    for name, path, unsigned_path, map_path in args.deliverable:
        inputs, used = parse_map(map_path, args.link_dir)
        included = set()
        for linked in inputs:
            # The project's own objects and libraries are the deliverable
            # itself; the link-time optimiser's output files are made of them
            # and of the archive members listed separately.
            if linked.startswith(tuple(own_dirs)) or re.search(r"\.ltrans\d*\.ltrans\.o$", linked):
                continue
            info = deps.describe(linked) if deps.owns(linked) else describe_toolchain_file(linked)
            entry = components.setdefault(info["name"], {"info": info, "locations": set()})
            if entry["info"]["source_version"] != info["source_version"]:
                raise SbomError("%s comes from two versions: %s and %s" % (
                    info["name"], entry["info"]["source_version"], info["source_version"]))
            entry["locations"].add(info["location"])
            if linked in used:
                included.add(info["name"])
        final_hash = sha256_of(path)
        unsigned_hash = sha256_of(unsigned_path)
        deliverables.append({
            "name": name,
            "type": "library" if name.lower().endswith(".dll") else "application",
            "sha256": final_hash,
            "unsigned_sha256": unsigned_hash,
            "components": sorted(included),
        })

    linked_somewhere = {c for d in deliverables for c in d["components"]}
    component_list = []
    for name in sorted(components):
        if name not in linked_somewhere:
            continue  # on a link line, but nothing of it was taken
        info = components[name]["info"]
        component = {
            "type": "library",
            "bom-ref": bom_ref_of(name),
            "name": name,
            "version": info["version"],
            "licenses": info["licenses"],
            "purl": purl(info["source"], info["source_version"]),
        }
        if info["ancestors"]:
            component["pedigree"] = {"ancestors": info["ancestors"]}
        component["properties"] = [{"name": k, "value": v} for k, v in info["properties"]]
        component["evidence"] = {"occurrences": [
            {"location": location} for location in sorted(components[name]["locations"])]}
        component_list.append(component)

    product_ref = "product:" + args.name
    deliverable_components = []
    dependencies = [{"ref": product_ref,
                     "dependsOn": ["deliverable:" + d["name"] for d in deliverables]}]
    for d in deliverables:
        signed = d["sha256"] != d["unsigned_sha256"]
        deliverable_components.append({
            "type": d["type"],
            "bom-ref": "deliverable:" + d["name"],
            "name": d["name"],
            "version": args.version,
            "hashes": [{"alg": "SHA-256", "content": d["sha256"]}],
            "properties": [
                {"name": "pomerix:sha256-before-signing", "value": d["unsigned_sha256"]},
                {"name": "pomerix:signed", "value": "true" if signed else "false"},
            ],
        })
        dependencies.append({"ref": "deliverable:" + d["name"],
                             "dependsOn": [bom_ref_of(c) for c in d["components"]]})
    for component in component_list:
        dependencies.append({"ref": component["bom-ref"], "dependsOn": []})

    # The same inputs give the same document: its serial number is derived
    # from the deliverables and components, its time is the commit's.
    identity = json.dumps([deliverable_components, component_list], sort_keys=True)
    serial = uuid.uuid5(uuid.NAMESPACE_URL, "urn:pomerix:sbom:" + hashlib.sha256(
        identity.encode()).hexdigest())
    metadata = {}
    with open(args.source_date, encoding="utf-8") as f:
        epoch = int(f.read().strip() or "0")
    if epoch > 0:
        metadata["timestamp"] = datetime.datetime.fromtimestamp(
            epoch, datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    metadata["component"] = {"type": "application", "bom-ref": product_ref,
                             "name": args.name, "version": args.version}
    return {
        "bomFormat": "CycloneDX",
        "specVersion": SPEC_VERSION,
        "serialNumber": "urn:uuid:%s" % serial,
        "version": 1,
        "metadata": metadata,
        "components": deliverable_components + component_list,
        "dependencies": dependencies,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--deps-prefix", required=True)
    parser.add_argument("--source-date", required=True)
    parser.add_argument("--own-dir", action="append", default=[])
    parser.add_argument("--link-dir", required=True)
    parser.add_argument("--deliverable", nargs=4, action="append", required=True,
                        metavar=("NAME", "FILE", "UNSIGNED_FILE", "MAP_FILE"))
    args = parser.parse_args()
    try:
        sbom = build_sbom(args)
    except (SbomError, OSError, subprocess.CalledProcessError) as e:
        print("make_sbom: %s" % e, file=sys.stderr)
        return 1
    temporary = args.out + ".tmp"
    with open(temporary, "w", encoding="utf-8") as f:
        json.dump(sbom, f, indent=2, ensure_ascii=False)
        f.write("\n")
    os.replace(temporary, args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
