#!/usr/bin/env python3
"""Checks from the outside where a built Sweepora.exe sends its report and
what it trusts, for the two presets:

  development  posts to the local receiver on the loopback address and carries
               the build's report test CA, which the demo and the end-to-end
               tests need
  release      posts to the built-in endpoint, carries no loopback address and
               no certificate of its own (the Windows root store only), and no
               file of its installation folder is signed with the test
               code-signing certificate

The URL and the CA are built in as plain narrow text, so they are searched for
as bytes. A release folder that was never built is skipped (77):
scripts/test.sh always builds it.

Usage: check_report_endpoint.py --mode development|release --dist DIR
           --local-url URL --builtin-url URL --report-test-ca PEM
           [--codesign-test-ca PEM --osslsigncode TOOL]
"""

import argparse
import os
import subprocess
import sys

SKIPPED = 77


def expectations(args):
    """(what, bytes, must be present) for the mode."""
    loopbacks = [b"://127.", b"://localhost", b"://[::1]"]
    if args.mode == "development":
        with open(args.report_test_ca, "rb") as f:
            test_ca = f.read().strip()
        return [("the local receiver's URL", args.local_url.encode(), True),
                ("the report test CA", test_ca, True)]
    return ([("the built-in URL", args.builtin_url.encode(), True),
             ("a PEM certificate", b"-----BEGIN CERTIFICATE-----", False)] +
            [("a loopback URL (%s)" % l.decode(), l, False) for l in loopbacks])


def signed_with_test_cert(args, path):
    run = subprocess.run([args.osslsigncode, "verify", "-CAfile", args.codesign_test_ca,
                          "-in", path], capture_output=True, check=False)
    return run.returncode == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["development", "release"], required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--local-url", required=True)
    parser.add_argument("--builtin-url", required=True)
    parser.add_argument("--report-test-ca", required=True)
    parser.add_argument("--codesign-test-ca")
    parser.add_argument("--osslsigncode")
    args = parser.parse_args()

    sweepora = os.path.join(args.dist, "Sweepora.exe")
    if not os.path.isfile(sweepora):
        if args.mode == "release":
            print("no release build in %s (scripts/build.sh --release makes it); skipped" %
                  args.dist)
            return SKIPPED
        print("FAIL: %s is not built" % sweepora)
        return 1
    with open(sweepora, "rb") as f:
        program = f.read()

    failures = []
    for what, needle, present in expectations(args):
        if (needle in program) != present:
            failures.append("%s %s %s" % (sweepora, "lacks" if present else "carries", what))
    if args.mode == "release" and args.codesign_test_ca:
        for name in sorted(os.listdir(args.dist)):
            if signed_with_test_cert(args, os.path.join(args.dist, name)):
                failures.append("%s is signed with the test code-signing certificate" % name)
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("ok: the %s build's Sweepora.exe reports as it must" % args.mode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
