#!/usr/bin/python3
"""Reads back what a Windows program of the cross build carries, from the
file itself (Debian's python3-pefile): its subsystem (a window program or a
console one), its icon, its version information and its manifest.

  scripts/windows-check-exe.py VERSION FILE gui|console [FILE gui|console]...

Prints one line a file and exits 1 when anything is missing or wrong.
"""
import sys

import pefile

SUBSYSTEMS = {"gui": pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
              "console": pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]}
RT_ICON = pefile.RESOURCE_TYPE["RT_ICON"]
RT_GROUP_ICON = pefile.RESOURCE_TYPE["RT_GROUP_ICON"]
RT_MANIFEST = pefile.RESOURCE_TYPE["RT_MANIFEST"]


def resources(pe, kind):
    """The data of every resource of `kind`."""
    found = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id != kind:
            continue
        for name in entry.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                found.append(pe.get_data(data.OffsetToData, data.Size))
    return found


def strings(pe):
    """The version information's strings, by name."""
    table = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            for st in getattr(entry, "StringTable", []):
                for key, value in st.entries.items():
                    table[key.decode()] = value.decode()
    return table


def check(version, path, subsystem):
    problems = []
    pe = pefile.PE(path)
    if pe.OPTIONAL_HEADER.Subsystem != SUBSYSTEMS[subsystem]:
        problems.append(f"subsystem {pe.OPTIONAL_HEADER.Subsystem}, not {subsystem}")
    icons = resources(pe, RT_ICON)
    if not resources(pe, RT_GROUP_ICON) or not icons:
        problems.append("no icon")
    info = strings(pe)
    for key in ("CompanyName", "FileDescription", "FileVersion", "LegalCopyright", "ProductName",
                "ProductVersion", "OriginalFilename"):
        if not info.get(key):
            problems.append(f"no {key} in its version information")
    if info.get("FileVersion") != version:
        problems.append(f"FileVersion {info.get('FileVersion')!r}, not {version!r}")
    if info.get("OriginalFilename") != path.rsplit("/", 1)[-1]:
        problems.append(f"OriginalFilename {info.get('OriginalFilename')!r}")
    manifests = resources(pe, RT_MANIFEST)
    manifest = manifests[0].decode("utf-8", "replace") if manifests else ""
    for needed in ("PerMonitorV2", "Microsoft.Windows.Common-Controls", "asInvoker"):
        if needed not in manifest:
            problems.append(f"no {needed} in its manifest")
    name = path.rsplit("/", 1)[-1]
    if problems:
        print(f"{name}: " + "; ".join(problems))
        return False
    print(f"{name}: a {subsystem} program; {len(icons)} icon images; "
          f"\"{info['ProductName']}\" {info['FileVersion']}, \"{info['FileDescription']}\", "
          f"{info['CompanyName']}, \"{info['LegalCopyright']}\"; manifest: PerMonitorV2, "
          f"common controls 6, asInvoker")
    return True


def main():
    if len(sys.argv) < 4 or len(sys.argv) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    version = sys.argv[1]
    ok = True
    for path, subsystem in zip(sys.argv[2::2], sys.argv[3::2]):
        ok = check(version, path, subsystem) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
