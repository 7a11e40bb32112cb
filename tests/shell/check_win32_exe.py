#!/usr/bin/env python3
"""Checks the shipped 32-bit executable from its PE headers (objdump -p): a 32-bit console
program, linked statically (it imports only Windows system DLLs), whose resources hold every
resource the program reads, under the type, name and language it reads them by, and whose
manifest names the 32-bit processor."""
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

# Windows' own DLLs that a static MinGW-w64 program may import.
SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ws2_32.dll", "msvcrt.dll",
    "advapi32.dll", "ole32.dll", "oleaut32.dll", "comctl32.dll", "comdlg32.dll", "version.dll",
    "shlwapi.dll", "mswsock.dll", "iphlpapi.dll", "bcrypt.dll", "crypt32.dll", "secur32.dll",
    "winmm.dll", "rpcrt4.dll", "ntdll.dll", "userenv.dll", "dbghelp.dll",
}

EN_US = 0x409
NEUTRAL = 0
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_HTML, RT_MANIFEST = 3, 14, 16, 23, 24
EXPECTED = {
    (RT_HTML, "BIGDIGITPG", EN_US), (RT_HTML, "INFOPG", EN_US), (RT_HTML, "PRIEMPG", EN_US),
    (RT_HTML, "SHTDWNPG", EN_US), (RT_HTML, "STOPPINGPG", EN_US), (RT_HTML, "TFDIAGR", EN_US),
    ("JSCRIPT", "TFDIAGRJS", EN_US), ("PNG", "DORIXPNG", EN_US),
    (RT_VERSION, "VS_VERSION_INFO", EN_US), (RT_MANIFEST, 1, EN_US),
    (RT_GROUP_ICON, "MAINICO", NEUTRAL), (RT_ICON, 50, NEUTRAL),
}

MANIFEST = (RT_MANIFEST, 1, EN_US)
ARCHITECTURE = "X86"
IDENTITY = "{urn:schemas-microsoft-com:asm.v1}assemblyIdentity"

ENTRY = re.compile(r"^[0-9a-f]+ ( +)Entry: (?:name: \[[^\]]*\]: (\S+)|ID: (?:0x)?([0-9a-f]+)), Value")
LEAF = re.compile(r"^[0-9a-f]+ +Leaf: Addr: 0x([0-9a-f]+), Size: 0x([0-9a-f]+)")
SECTION = re.compile(r"^ *\d+ \.rsrc +[0-9a-f]+ +([0-9a-f]+) +[0-9a-f]+ +([0-9a-f]+)", re.M)


def resources(dump):
    """{(type, name, language): (address, size)} of every resource in the dump's resource
    directory; the address is relative to the image base."""
    found = {}
    level = {}
    inside = False
    for line in dump.splitlines():
        if "Resource Directory section" in line:
            inside = True
            continue
        if not inside:
            continue
        leaf = LEAF.match(line)
        if leaf and len(level) == 3:
            found[(level[1], level[2], level[3])] = (int(leaf.group(1), 16),
                                                      int(leaf.group(2), 16))
            continue
        m = ENTRY.match(line)
        if not m:
            continue
        depth = len(m.group(1)) // 2  # 1: type, 2: name, 3: language
        key = m.group(2) if m.group(2) is not None else int(m.group(3), 16)
        level = {d: k for d, k in level.items() if d < depth}
        level[depth] = key
    return found


def manifest_architecture(exe, dump, headers, leaf):
    """The processorArchitecture of the manifest stored at leaf (address, size)."""
    image_base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", dump, re.M).group(1), 16)
    vma, file_offset = (int(x, 16) for x in SECTION.search(headers).groups())
    with open(exe, "rb") as f:
        f.seek(leaf[0] - (vma - image_base) + file_offset)
        manifest = ET.fromstring(f.read(leaf[1]))
    return manifest.find(IDENTITY).get("processorArchitecture")


def main(exe, objdump):
    dump = subprocess.run([objdump, "-p", exe], check=True, capture_output=True,
                          text=True).stdout
    failures = []
    if not re.search(r"^Magic\s+010b\s+\(PE32\)", dump, re.M):
        failures.append("not a 32-bit (PE32) executable")
    if not re.search(r"^Subsystem\s+00000003\s+\(Windows CUI\)", dump, re.M):
        failures.append("subsystem is not the console")
    dlls = [d.lower() for d in re.findall(r"DLL Name: (\S+)", dump)]
    if not dlls:
        failures.append("no import table found")
    others = sorted(set(d for d in dlls if d not in SYSTEM_DLLS and not d.startswith("api-ms-")))
    if others:
        failures.append("imports DLLs that are not Windows' own: " + ", ".join(others))
    found = resources(dump)
    missing = EXPECTED - found.keys()
    for m in sorted(missing, key=str):
        failures.append("resource missing: type %s, name %s, language 0x%x" % m)
    if MANIFEST in found:
        headers = subprocess.run([objdump, "-h", exe], check=True, capture_output=True,
                                 text=True).stdout
        arch = manifest_architecture(exe, dump, headers, found[MANIFEST])
        if arch != ARCHITECTURE:
            failures.append("manifest names processor %s, not %s" % (arch, ARCHITECTURE))
    print("%s: imports %s" % (exe, ", ".join(sorted(set(dlls)))))
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("ok: PE32 console program, system DLLs only, %d resources present, manifest for %s"
              % (len(EXPECTED), ARCHITECTURE))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "i686-w64-mingw32-objdump"))
