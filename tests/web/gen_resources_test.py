#!/usr/bin/env python3
"""Checks resources/gen_resources.py on the program's own resource script: the POSIX table
holds each resource's bytes, the version block has the layout and the values the program and
Windows read from it, the icon group describes the images of mainico.ico, the manifest names
the processor asked for; with a Windows resource compiler at hand, the table holds exactly what
that compiler makes of the script.

  gen_resources_test.py <gen_resources.py> <resources folder> [<windres>]
"""
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

GENERATOR = RESOURCES = WINDRES = None

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_HTML, RT_MANIFEST = 3, 14, 16, 23, 24
# The resources the program reads, with the files they are made of.
PROGRAM_RESOURCES = [
    (RT_HTML, "BIGDIGITPG", "BIGDIGITPG.html"), (RT_HTML, "INFOPG", "INFOPG.html"),
    (RT_HTML, "TFDIAGR", "TFDIAGR.html"), (RT_HTML, "SHTDWNPG", "SHTDWNPG.html"),
    (RT_HTML, "STOPPINGPG", "STOPPINGPG.html"), (RT_HTML, "PRIEMPG", "PRIEMPG.html"),
    ("JSCRIPT", "TFDIAGRJS", "ToolfaceDiagr.js"), ("PNG", "DORIXPNG", "dorix.png"),
]
FIXED_FIELDS = ["dwSignature", "dwStrucVersion", "dwFileVersionMS", "dwFileVersionLS",
                "dwProductVersionMS", "dwProductVersionLS", "dwFileFlagsMask", "dwFileFlags",
                "dwFileOS", "dwFileType", "dwFileSubtype", "dwFileDateMS", "dwFileDateLS"]
# (version given to the build, the fixed part's version words, the version text)
VERSIONS = [
    ("0.6", (0x00000006, 0), "0, 6, 0, 0"),
    ("10.20.3.4", (0x000A0014, 0x00030004), "10, 20, 3, 4"),
]
STRING_KEYS = ["CompanyName", "FileDescription", "FileVersion", "InternalName",
               "LegalCopyright", "OriginalFilename", "ProductName", "ProductVersion"]
ARCHITECTURE = "{urn:schemas-microsoft-com:asm.v1}assemblyIdentity"


def generate(out, target, *options):
    subprocess.run([sys.executable, str(GENERATOR), target, str(RESOURCES / "korvel.rc"),
                    str(out), *options], check=True)


def posix_table(text):
    """{(type, name): bytes} of a generated C++ table."""
    arrays = {int(i): bytes(int(x, 16) for x in re.findall(r"0x([0-9a-f]{2})", body))
              for i, body in re.findall(r"unsigned char r(\d+)\[\] = \{(.*?)\};", text, re.S)}
    table = {}
    for type_id, type_name, name, i, size in re.findall(
            r'\{(\d+), "([^"]*)", "([^"]*)", r(\d+), (\d+)\}', text):
        key = (int(type_id) or type_name, int(name[1:]) if name.startswith("#") else name)
        table[key] = arrays[int(i)][:int(size)]
    return table


def utf16z_at(data, pos):
    """The NUL-terminated UTF-16 text at pos, and the position after it."""
    end = pos
    while data[end:end + 2] != b"\0\0":
        assert end < len(data), "a text without its NUL"
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def version_nodes(data, offset=0):
    """The version block's node at offset as (key, wType, value, children), read by its own
    lengths; asserts that each node lies within its parent."""
    length, value_length, kind = struct.unpack_from("<HHH", data, offset)
    assert 6 <= length and offset + length <= len(data), "a node runs past its parent"
    key, pos = utf16z_at(data, offset + 6)
    pos = (pos + 3) & ~3
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = data[pos:pos + value_bytes]
    pos = (pos + value_bytes + 3) & ~3
    children = []
    while pos < offset + length:
        children.append(version_nodes(data, pos))
        pos = (pos + struct.unpack_from("<H", data, pos)[0] + 3) & ~3
    return key, kind, value, children


def rc_data_words(text):
    return b"".join(struct.pack("<H", int(w, 16)) for w in re.findall(r"0x([0-9a-f]{4})", text))


def res_file(data):
    """{(type, name): bytes} of a .res file (32-bit resource file records)."""
    def name_or_id(pos):
        if struct.unpack_from("<H", data, pos)[0] == 0xFFFF:
            return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
        return utf16z_at(data, pos)
    out, pos = {}, 0
    while pos < len(data):
        size, header = struct.unpack_from("<II", data, pos)
        rtype, p = name_or_id(pos + 8)
        name, _ = name_or_id(p)
        if size:
            out[(rtype, name)] = data[pos + header:pos + header + size]
        pos = (pos + header + size + 3) & ~3
    return out


class PosixTable(unittest.TestCase):
    def table(self, version, architecture="X86"):
        with tempfile.TemporaryDirectory() as out:
            generate(out, "posix", "--version", version,
                     "--manifest", str(RESOURCES / "korvel.manifest"), architecture)
            return posix_table((Path(out) / "korvel_resources.cpp").read_text())

    def test_every_file_is_held_byte_for_byte(self):
        table = self.table("0.6")
        for rtype, name, path in PROGRAM_RESOURCES:
            with self.subTest(name=name):
                self.assertEqual(table[(rtype, name)], (RESOURCES / path).read_bytes())
        self.assertEqual(len(table), len(PROGRAM_RESOURCES) + 2)  # the manifest and the version

    def test_version_block(self):
        for version, (ms, ls), text in VERSIONS:
            with self.subTest(version=version):
                data = self.table(version)[(RT_VERSION, "VS_VERSION_INFO")]
                key, kind, fixed, (sfi, vfi) = version_nodes(data)
                self.assertEqual((key, kind, len(fixed)), ("VS_VERSION_INFO", 0, 52))
                self.assertEqual(struct.unpack_from("<H", data)[0], len(data))
                expected = [0xFEEF04BD, 0x00010000, ms, ls, ms, ls, 0x3F, 0, 4, 1, 0, 0, 0]
                self.assertEqual(dict(zip(FIXED_FIELDS, struct.unpack("<13I", fixed))),
                                 dict(zip(FIXED_FIELDS, expected)))
                self.assertEqual(sfi[0], "StringFileInfo")
                tables = {t[0]: [(k, v.decode("utf-16-le")) for k, _, v, _ in t[3]]
                          for t in sfi[3]}
                self.assertEqual(list(tables), ["040904b0", "041904e3"])
                for table_name, rows in tables.items():
                    keys = [k for k, _ in rows]
                    self.assertEqual(
                        keys, (["Comments"] if table_name == "041904e3" else []) + STRING_KEYS)
                    values = dict(rows)
                    for k in ["FileVersion", "ProductVersion"]:
                        self.assertEqual(values[k], text + "\0")
                    self.assertEqual(values["OriginalFilename"], "KorvelHTTP.exe\0")
                self.assertEqual(vfi[0], "VarFileInfo")
                (tkey, tkind, translation, _), = vfi[3]
                self.assertEqual((tkey, tkind), ("Translation", 0))
                self.assertEqual(struct.unpack("<4H", translation), (0x0409, 1200, 0x0419, 1251))

    def test_manifest_names_the_processor(self):
        template = (RESOURCES / "korvel.manifest").read_bytes()
        for architecture in ["X86", "amd64"]:
            with self.subTest(architecture=architecture):
                manifest = self.table("0.6", architecture)[(RT_MANIFEST, 1)]
                expected = ET.fromstring(template)
                expected.find(ARCHITECTURE).set("processorArchitecture", architecture)
                self.assertEqual(ET.tostring(ET.fromstring(manifest)), ET.tostring(expected))

    def test_same_bytes_as_the_resource_compiler(self):
        if not WINDRES:
            self.skipTest("no Windows resource compiler")
        with tempfile.TemporaryDirectory() as out:
            generate(out, "windows", "--version", "0.6", "--icon",
                     str(RESOURCES / "mainico.ico"), "50",
                     "--manifest", str(RESOURCES / "korvel.manifest"), "X86")
            res = Path(out) / "korvel.res"
            subprocess.run([WINDRES, "-O", "res", "-I", str(RESOURCES), "-I", out,
                            str(RESOURCES / "korvel.rc"), str(res)], check=True)
            compiled = res_file(res.read_bytes())
        for key, data in self.table("0.6").items():
            with self.subTest(resource=key):
                self.assertEqual(data, compiled[key])


class WindowsIncludes(unittest.TestCase):
    def test_icon_group_describes_the_icon_file(self):
        ico = (RESOURCES / "mainico.ico").read_bytes()
        reserved, kind, count = struct.unpack_from("<3H", ico)
        entries = [struct.unpack_from("<4B2H2I", ico, 6 + 16 * i) for i in range(count)]
        with tempfile.TemporaryDirectory() as out:
            generate(out, "windows", "--icon", str(RESOURCES / "mainico.ico"), "50")
            group = rc_data_words((Path(out) / "mainico_group.rch").read_text())
            images = (Path(out) / "mainico_image.rch").read_text()
        self.assertEqual(struct.unpack_from("<3H", group), (0, 1, count))
        self.assertEqual(len(group), 6 + 14 * count)
        blocks = re.findall(r"^(\d+) 3\s*BEGIN(.*?)END", images, re.S | re.M)
        self.assertEqual(len(blocks), count)
        for i, (w, h, colors, res, planes, bits, size, offset) in enumerate(entries):
            with self.subTest(image=i):
                self.assertEqual(struct.unpack_from("<4B2HIH", group, 6 + 14 * i),
                                 (w, h, colors, res, planes, bits, size, 50 + i))
                self.assertEqual(int(blocks[i][0]), 50 + i)
                self.assertEqual(rc_data_words(blocks[i][1]), ico[offset:offset + size])

    def test_manifest_file_for_the_resource_compiler(self):
        with tempfile.TemporaryDirectory() as out:
            generate(out, "windows", "--manifest", str(RESOURCES / "korvel.manifest"), "amd64")
            manifest = ET.parse(Path(out) / "KorvelHTTP.exe.manifest").getroot()
        self.assertEqual(manifest.find(ARCHITECTURE).get("processorArchitecture"), "amd64")


if __name__ == "__main__":
    GENERATOR, RESOURCES = Path(sys.argv[1]), Path(sys.argv[2])
    WINDRES = sys.argv[3] if len(sys.argv) > 3 else None
    unittest.main(argv=sys.argv[:1])
