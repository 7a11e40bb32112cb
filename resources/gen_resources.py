#!/usr/bin/env python3
"""Build step for the resources that a resource script names.

  gen_resources.py windows|posix RC OUT_DIR [--version A.B.C.D] [--icon ICO FIRST_NUMBER]
                   [--manifest TEMPLATE ARCHITECTURE] [--list inputs|outputs]

windows: writes the include files the resource script takes from the build: the version
numbers and string tables (--version), the icon group with its images numbered from
FIRST_NUMBER (--icon), and the manifest for the target's processor (--manifest).
posix: writes OUT_DIR/<rc name>_resources.cpp, a C++ table of every resource that the script
names on one line (NAME TYPE "file"), and with --version the version block in the binary
layout that a Windows resource compiler gives it.
--list prints the files read or written, as a CMake list, and writes nothing.
"""
import argparse
import re
import struct
import sys
from pathlib import Path

# The include line of the generated C++ table.
POSIX_TABLE_INCLUDE = '#include "web/module_resources_posix.hpp"'

RT_ICON, RT_VERSION, RT_MANIFEST = 3, 16, 24

# The version block's string tables, in order; "{version}" is the version as "a, b, c, d".
# Texts are printable ASCII.
_PRODUCT_STRINGS = [
    ("CompanyName", "Dorix"),
    ("FileDescription", "KorvelHTTP"),
    ("FileVersion", "{version}"),
    ("InternalName", "KorvelHTTP"),
    ("LegalCopyright", "Copyright (C) 2026 Dorix"),
    ("OriginalFilename", "KorvelHTTP.exe"),
    ("ProductName", "KorvelHTTP"),
    ("ProductVersion", "{version}"),
]
VERSION_STRING_TABLES = [
    ("040904b0", _PRODUCT_STRINGS),
    ("041904e3", [("Comments", "KorvelHTTP")] + _PRODUCT_STRINGS),
]
# The Translation value: (language, code page) pairs.
VERSION_TRANSLATION = [(0x0409, 1200), (0x0419, 1251)]

# The placeholder of the manifest template that takes the processor architecture.
MANIFEST_ARCHITECTURE = "@ARCHITECTURE@"

_WORD = r"[A-Za-z_][A-Za-z0-9_]*|[0-9]+"
_ENTRY = re.compile(r'^[ \t]*(%s)[ \t]+(%s)[ \t]+"([^"]+)"[ \t]*$' % (_WORD, _WORD))
_FIXED_INFO = ("FILEFLAGSMASK", "FILEFLAGS", "FILEOS", "FILETYPE", "FILESUBTYPE")


def rc_entries(rc_text):
    """(name, type, file) of each resource named by a one-line statement NAME TYPE "file"."""
    lines = (re.sub(r"//.*$", "", line) for line in rc_text.splitlines())
    return [m.groups() for m in map(_ENTRY.match, lines) if m]


def rc_fixed_info(rc_text):
    """The name and the flag, system and type numbers of the script's VERSIONINFO statement."""
    m = re.search(r"^[ \t]*(\w+)[ \t]+VERSIONINFO\b(.*?)^[ \t]*BEGIN\b", rc_text, re.M | re.S)
    if not m:
        raise ValueError("the resource script has no VERSIONINFO statement")
    fields = dict(re.findall(r"^[ \t]*(\w+)[ \t]+(\S+)", m.group(2), re.M))
    return m.group(1), [int(fields[f], 0) for f in _FIXED_INFO]


def version_numbers(version):
    """The four numbers of a version "a.b[.c[.d]]"."""
    parts = [int(p) for p in version.split(".")]
    return parts + [0] * (4 - len(parts))


def version_strings(numbers):
    text = ", ".join(map(str, numbers))
    return [(table, [(k, v.format(version=text)) for k, v in rows])
            for table, rows in VERSION_STRING_TABLES]


def utf16z(text):
    if not re.fullmatch(r"[ -~]*", text):
        raise ValueError("version block texts must be printable ASCII: %r" % text)
    return (text + "\0").encode("utf-16-le")


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def version_node(key, value, value_length, value_type, children=()):
    """One node of the version block: wLength, wValueLength, wType, the key, its value and its
    children, each on a 32-bit boundary; wLength leaves out the padding after the last child."""
    node = struct.pack("<HHH", 0, value_length, value_type) + utf16z(key)
    if value:
        node = pad4(node) + value
    for child in children:
        node = pad4(node) + child
    return struct.pack("<H", len(node)) + node[2:]


def version_block(name, fixed_info, numbers):
    """The version block (VS_VERSIONINFO) as a Windows resource compiler lays it out."""
    a, b, c, d = numbers
    ms, ls = (a << 16) | b, (c << 16) | d
    # dwSignature, dwStrucVersion, the file and product versions, the script's flags, system
    # and types, and the file date (0)
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, ms, ls, ms, ls, *fixed_info, 0, 0)
    tables = [
        version_node(table, b"", 0, 1,
                     [version_node(k, utf16z(v), len(v) + 1, 1) for k, v in rows])
        for table, rows in version_strings(numbers)
    ]
    translation = b"".join(struct.pack("<HH", *pair) for pair in VERSION_TRANSLATION)
    var = version_node("Translation", translation, len(translation), 0)
    return version_node(name, fixed, len(fixed), 0, [
        version_node("StringFileInfo", b"", 0, 1, tables),
        version_node("VarFileInfo", b"", 0, 1, [var]),
    ])


def icon_group_and_images(ico, first_number):
    """The icon group resource (GRPICONDIR) and the images, numbered from first_number, of an
    .ico file."""
    _, kind, count = struct.unpack_from("<HHH", ico, 0)
    if kind != 1:
        raise ValueError("not an icon file")
    group = struct.pack("<HHH", 0, 1, count)
    images = []
    for i in range(count):
        entry = ico[6 + 16 * i:6 + 16 * i + 16]
        size, offset = struct.unpack_from("<II", entry, 8)
        group += entry[:12] + struct.pack("<H", first_number + i)
        images.append((first_number + i, ico[offset:offset + size]))
    return group, images


def rc_words(data):
    """The word list of a resource-script data block holding these bytes."""
    if len(data) % 2:
        raise ValueError("a data block of odd length")
    words = ["0x%04x" % w for (w,) in struct.iter_unpack("<H", data)]
    return ",\n".join(", ".join(words[i:i + 12]) for i in range(0, len(words), 12))


def c_array(data):
    hexes = ["0x%02x," % b for b in data or b"\0"]
    return "\n".join("    " + "".join(hexes[i:i + 16]) for i in range(0, len(hexes), 16))


def posix_table(rc_name, resources):
    """The C++ table of the resources, each as (type, name, bytes)."""
    arrays, rows = [], []
    for i, (rtype, name, data) in enumerate(resources):
        arrays.append("const unsigned char r%d[] = {\n%s\n};\n" % (i, c_array(data)))
        name = "#" + name if name.isdigit() else name
        type_id, type_name = (rtype, "") if isinstance(rtype, int) else (0, rtype.upper())
        rows.append('    {%d, "%s", "%s", r%d, %d},\n' % (type_id, type_name, name, i, len(data)))
    return ("// Generated from %s by gen_resources.py.\n%s\n\nnamespace {\n\n%s\n"
            "const korvel::ResourceEntry entries[] = {\n%s};\n\n"
            "const korvel::ResourceTableRegistration registration(entries, sizeof entries / "
            "sizeof entries[0]);\n\n}  // namespace\n"
            % (rc_name, POSIX_TABLE_INCLUDE, "".join(arrays), "".join(rows)))


class Build:
    """What one run reads and writes."""

    def __init__(self, args):
        self.args = args
        self.rc = Path(args.rc).resolve()
        self.out_dir = Path(args.out_dir).resolve()
        self.rc_text = self.rc.read_text(encoding="utf-8")
        self.entries = rc_entries(self.rc_text)
        self.manifest = None  # (file name in the script, template)
        if args.manifest:
            names = [f for _, t, f in self.entries if t == str(RT_MANIFEST)]
            if len(names) != 1:
                raise ValueError("%s must name exactly one manifest" % self.rc)
            if (self.rc.parent / names[0]).exists():
                raise ValueError("%s: the manifest %s is written by the build, not kept beside "
                                 "the script" % (self.rc, names[0]))
            self.manifest = (names[0], Path(args.manifest[0]).resolve())

    def manifest_bytes(self):
        template = self.manifest[1].read_bytes()
        placeholder = MANIFEST_ARCHITECTURE.encode()
        if placeholder not in template:
            raise ValueError("%s lacks %s" % (self.manifest[1], MANIFEST_ARCHITECTURE))
        return template.replace(placeholder, self.args.manifest[1].encode())

    def inputs(self):
        files = [self.rc]
        for _, _, f in self.entries:
            files.append(self.manifest[1] if self.manifest and f == self.manifest[0]
                         else self.rc.parent / f)
        if self.args.icon:
            files.append(Path(self.args.icon[0]).resolve())
        return files

    def outputs(self):
        """The files written, each with the function that makes its text or bytes."""
        if self.args.target == "posix":
            return {self.out_dir / (self.rc.stem + "_resources.cpp"): self.posix_source}
        out = {}
        if self.args.version:
            numbers = version_numbers(self.args.version)
            out[self.out_dir / "korvel_version.rch"] = lambda: (
                "// Written by gen_resources.py.\n#define KORVEL_FILEVERSION %s\n"
                % ",".join(map(str, numbers)))
            out[self.out_dir / "korvel_version_strings.rch"] = lambda: "".join(
                '    BLOCK "%s"\n    BEGIN\n%s    END\n'
                % (table, "".join('      VALUE "%s", "%s"\n' % kv for kv in rows))
                for table, rows in version_strings(numbers))
            out[self.out_dir / "korvel_version_translation.rch"] = lambda: (
                '      VALUE "Translation", %s\n'
                % ", ".join("0x%04x, %d" % pair for pair in VERSION_TRANSLATION))
        if self.args.icon:
            ico = Path(self.args.icon[0])
            group, images = icon_group_and_images(ico.read_bytes(), int(self.args.icon[1]))
            out[self.out_dir / (ico.stem + "_group.rch")] = lambda: rc_words(group) + "\n"
            out[self.out_dir / (ico.stem + "_image.rch")] = lambda: "".join(
                "%d %d\nBEGIN\n%s\nEND\n" % (n, RT_ICON, rc_words(data)) for n, data in images)
        if self.manifest:
            out[self.out_dir / self.manifest[0]] = self.manifest_bytes
        return out

    def posix_source(self):
        resources = []
        for name, rtype, f in self.entries:
            if self.manifest and f == self.manifest[0]:
                data = self.manifest_bytes()
            else:
                data = (self.rc.parent / f).read_bytes()
            resources.append((int(rtype) if rtype.isdigit() else rtype, name, data))
        if self.args.version:
            name, fixed_info = rc_fixed_info(self.rc_text)
            numbers = version_numbers(self.args.version)
            resources.append((RT_VERSION, name, version_block(name, fixed_info, numbers)))
        if not resources:
            raise ValueError("%s names no resource" % self.rc)
        return posix_table(self.rc.name, resources)


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("target", choices=["windows", "posix"])
    p.add_argument("rc")
    p.add_argument("out_dir")
    p.add_argument("--version")
    p.add_argument("--icon", nargs=2, metavar=("ICO", "FIRST_NUMBER"))
    p.add_argument("--manifest", nargs=2, metavar=("TEMPLATE", "ARCHITECTURE"))
    p.add_argument("--list", choices=["inputs", "outputs"])
    args = p.parse_args(argv)
    build = Build(args)
    if args.list:
        files = build.inputs() if args.list == "inputs" else build.outputs()
        sys.stdout.write(";".join(f.as_posix() for f in files))
        return 0
    build.out_dir.mkdir(parents=True, exist_ok=True)
    for path, content in build.outputs().items():
        data = content()
        data = data.encode() if isinstance(data, str) else data
        if not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
