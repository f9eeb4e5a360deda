#!/usr/bin/env python3
"""Lists the includes between the program's layers and fails on one that runs upward.

Usage: check_layers.py [SRC_DIR]   (default: the src folder beside tools/)

Each source file under SRC_DIR belongs to the first layer of LAYERS whose
pattern matches its path. A file may include files of its own layer and of
layers listed before it (lower ones); an include of a later layer is an
error. Driver modules may include only the driver contract and each other,
and the program's layers no system header of the real machine (only pc and
host bind to it). Includes that name no file under SRC_DIR (generated data,
assets) are not checked.
"""

import fnmatch
import os
import re
import sys
from collections import Counter

# Bottom up. Patterns are matched against paths relative to SRC_DIR.
LAYERS = [
    ("abi", ["drivers/abi/*"]),
    ("pc", ["pc/*"]),
    ("timer", ["playback/tm_server.*"]),
    ("base", ["shell/platform.*", "shell/select_list.*", "shell/code_page.*", "shell/language.*",
              "shell/vq_cfg.*", "shell/program_flags.*"]),
    ("song", ["song/*"]),
    ("dir_scan", ["app/dir_scan.*"]),
    ("gui", ["gui/*"]),
    ("drivers_host", ["drivers/host/*"]),
    ("playback", ["playback/*"]),
    ("app", ["app/*"]),
    ("shell", ["shell/*"]),
    ("host", ["host/*"]),
]
# The driver modules stand beside the program: they reach the PC only
# through the contract's service table.
DRIVER_MODULES = ("drivers", ["drivers/*/*"])
DRIVER_MODULES_MAY_INCLUDE = {"abi", "drivers"}

# Layers bound to the real machine; everyone else is the program.
MACHINE_LAYERS = {"pc", "host"}
SYSTEM_HEADER = re.compile(
    r"^(SDL|alsa/|sys/|adplug/|fluidsynth|RtMidi|rtmidi/|png\.h|X11/|"
    r"(unistd|pthread|dlfcn|fcntl|signal|termios|poll|dirent|semaphore|time)\.h$)")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cpp", ".inc")


def layer_of(path):
    for index, (name, patterns) in enumerate(LAYERS):
        if any(fnmatch.fnmatch(path, p) for p in patterns):
            return index, name
    if any(fnmatch.fnmatch(path, p) for p in DRIVER_MODULES[1]):
        return None, DRIVER_MODULES[0]
    return None, None


def source_files(src):
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")


def check(src):
    edges = Counter()
    errors = []
    for path in sorted(source_files(src)):
        index, name = layer_of(path)
        if name is None:
            errors.append(f"{path}: belongs to no layer (add it to LAYERS in {sys.argv[0]})")
            continue
        with open(os.path.join(src, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                kind, target = match.groups()
                where = f"{path}:{number}"
                if kind == "<":
                    if name not in MACHINE_LAYERS and SYSTEM_HEADER.match(target):
                        errors.append(f"{where}: {name} includes the system header <{target}>")
                    continue
                if not os.path.isfile(os.path.join(src, target)):
                    continue
                target_index, target_name = layer_of(target)
                if target_name == name:
                    continue
                edges[(name, target_name)] += 1
                if name == DRIVER_MODULES[0]:
                    if target_name not in DRIVER_MODULES_MAY_INCLUDE:
                        errors.append(f"{where}: a driver module includes {target} ({target_name})")
                elif target_index is None or target_index > index:
                    errors.append(f"{where}: {name} includes {target} of the higher layer {target_name}")
    return edges, errors


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    edges, errors = check(os.path.normpath(src))
    order = {name: i for i, (name, _) in enumerate(LAYERS)}
    order[DRIVER_MODULES[0]] = len(LAYERS)
    print("includes between layers (from -> to: count):")
    for (source, target), count in sorted(edges.items(), key=lambda e: (order[e[0][0]], order[e[0][1]])):
        print(f"  {source:>12} -> {target:<12} {count}")
    for error in errors:
        print(f"error: {error}")
    if errors:
        print(f"{len(errors)} include(s) break the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
