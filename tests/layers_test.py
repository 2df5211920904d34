#!/usr/bin/env python3
"""Every entry the build tree registers with ctest names exactly one of the test layers in its
labels, so that a tier of the test command (tools/test.sh --quick) neither misses nor repeats it.

    layers_test.py CTEST BUILD_TREE LAYER...
"""
import json
import subprocess
import sys


def main():
    ctest, tree, layers = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    listing = subprocess.run([ctest, "--test-dir", tree, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    wrong = []
    for test in tests:
        labels = set()
        for prop in test.get("properties", []):
            if prop["name"] == "LABELS":
                labels.update(prop["value"])
        named = sorted(labels & layers)
        if len(named) != 1:
            wrong.append(f"{test['name']}: {', '.join(named) if named else 'no layer'}")
    for line in wrong:
        print(line)
    print(f"{len(tests)} entries, {len(wrong)} not in exactly one of: {' '.join(sorted(layers))}")
    return 1 if wrong or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
