#!/usr/bin/env python3
"""Writes small crafted ICC profiles into fuzz/seeds/fuzz_cms_profile/ so
that the fuzzer starts from every tag type the reader understands (the
system's profiles hardly use lutAtoB/lutBtoA or lut8)."""

import os
import struct

OUT = os.path.join(os.path.dirname(__file__), "..", "seeds", "fuzz_cms_profile")


def s15(v):
    return struct.pack(">i", int(round(v * 65536)))


def pad4(b):
    return b + b"\0" * (-len(b) % 4)


def xyz(x, y, z):
    return b"XYZ \0\0\0\0" + s15(x) + s15(y) + s15(z)


def curv(entries):
    return b"curv\0\0\0\0" + struct.pack(">I", len(entries)) + b"".join(struct.pack(">H", e) for e in entries)


def para(kind, params):
    return b"para\0\0\0\0" + struct.pack(">HH", kind, 0) + b"".join(s15(p) for p in params)


SRGB = [2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045]


def mluc(text):
    data = text.encode("utf-16-be")
    return b"mluc\0\0\0\0" + struct.pack(">II", 1, 12) + b"enUS" + struct.pack(">II", len(data), 28) + data


def desc(text):
    a = text.encode() + b"\0"
    return b"desc\0\0\0\0" + struct.pack(">I", len(a)) + a + b"\0" * 79


def sf32(m):
    return b"sf32\0\0\0\0" + b"".join(s15(v) for v in m)


def curve_set(curves):
    return b"".join(pad4(c) for c in curves)


def clut_block(grid, outputs, precision):
    n = outputs
    for g in grid:
        n *= g
    head = bytes(grid) + b"\0" * (16 - len(grid)) + bytes([precision, 0, 0, 0])
    if precision == 1:
        body = bytes((k * 37) % 256 for k in range(n))
    else:
        body = b"".join(struct.pack(">H", (k * 9973) % 65536) for k in range(n))
    return pad4(head + body)


def matrix_block(m, offsets):
    return b"".join(s15(v) for v in m) + b"".join(s15(v) for v in offsets)


def lut_ab(a_to_b, i, o, b=None, matrix=None, m=None, clut=None, a=None):
    offsets = [0] * 5
    body = b""
    for slot, block in enumerate([b, matrix, m, clut, a]):
        if block is not None:
            offsets[slot] = 32 + len(body)
            body += pad4(block)
    head = (b"mAB " if a_to_b else b"mBA ") + b"\0" * 4 + bytes([i, o, 0, 0]) + struct.pack(">5I", *offsets)
    return head + body


def mft(lut16, i, o, g, matrix=(1, 0, 0, 0, 1, 0, 0, 0, 1), n=3, m=5):
    out = (b"mft2" if lut16 else b"mft1") + b"\0" * 4 + bytes([i, o, g, 0])
    out += b"".join(s15(v) for v in matrix)
    if lut16:
        out += struct.pack(">HH", n, m)
        val = lambda k, top: struct.pack(">H", k)
    else:
        n = m = 256
        val = lambda k, top: bytes([k % 256])
    top = 65535 if lut16 else 255
    out += b"".join(val(k * top // (n - 1), top) for _ in range(i) for k in range(n))
    out += b"".join(val((k * 7919) % (top + 1), top) for k in range(g ** i * o))
    out += b"".join(val(k * top // (m - 1), top) for _ in range(o) for k in range(m))
    return out


def profile(cls, space, pcs, tags, version=(4, 0x30)):
    head = bytearray(128)
    head[8], head[9] = version
    head[12:16], head[16:20], head[20:24] = cls, space, pcs
    head[36:40] = b"acsp"
    table = struct.pack(">I", len(tags))
    data = b""
    start = 128 + 4 + 12 * len(tags)
    for sig, blob in tags:
        table += sig + struct.pack(">II", start + len(data), len(blob))
        data += pad4(blob)
    out = bytes(head) + table + data
    return struct.pack(">I", len(out)) + out[4:]


def main():
    common = [(b"desc", mluc("crafted seed")), (b"cprt", b"text\0\0\0\0No copyright\0"),
              (b"wtpt", xyz(0.9642, 1.0, 0.8249))]
    ident3 = curve_set([curv([])] * 3)
    seeds = {
        "crafted_rgb_lutab.icc": profile(b"mntr", b"RGB ", b"XYZ ", common + [
            (b"chad", sf32([1.04, 0.02, -0.05, 0.03, 0.99, -0.01, -0.01, 0.01, 0.75])),
            (b"A2B0", lut_ab(True, 3, 3, b=curve_set([para(3, SRGB), curv([0x0233]), curv([0, 0x4000, 0xFFFF])]),
                             matrix=matrix_block([0.4, 0.35, 0.18, 0.2, 0.7, 0.07, 0.02, 0.1, 0.7], [0.01, 0, -0.01]),
                             m=curve_set([para(1, [2.2, 1, 0]), para(2, [2, 1, -0.1, 0.05]), para(4, [2.4, 0.9, 0.1, 0.08, 0.04, 0.01, 0.0])]),
                             clut=clut_block([2, 3, 2], 3, 2), a=ident3)),
            (b"B2A0", lut_ab(False, 3, 3, b=ident3, matrix=matrix_block([3.1, -1.6, -0.5, -0.9, 1.9, 0.03, 0.05, -0.2, 1.4], [0, 0, 0]),
                             m=ident3, clut=clut_block([3, 3, 3], 3, 1), a=curve_set([curv([0x0180]), para(0, [0.45]), curv([])]))),
        ]),
        "crafted_cmyk_luts.icc": profile(b"prtr", b"CMYK", b"Lab ", common + [
            (b"bkpt", xyz(0.003, 0.0034, 0.002)),
            (b"A2B0", lut_ab(True, 4, 3, b=ident3, clut=clut_block([3, 3, 3, 3], 3, 2), a=curve_set([curv([])] * 4))),
            (b"B2A0", lut_ab(False, 3, 4, b=ident3, clut=clut_block([5, 5, 5], 4, 2), a=curve_set([curv([])] * 4))),
            (b"A2B1", mft(False, 4, 3, 2)),
            (b"B2A1", mft(True, 3, 4, 3, matrix=(1.1, 0, 0, 0, 1, 0, 0, 0, 0.9))),
            (b"A2B2", mft(True, 4, 3, 3)),
        ], version=(2, 0x20)),
        "crafted_gray.icc": profile(b"mntr", b"GRAY", b"Lab ", common + [
            (b"kTRC", para(4, [2.4, 0.95, 0.05, 0.077, 0.04, 0.0, 0.0])),
            (b"A2B0", lut_ab(True, 1, 3, b=ident3, clut=clut_block([9], 3, 2), a=curve_set([curv([])]))),
            (b"B2A0", lut_ab(False, 3, 1, b=ident3, clut=clut_block([4, 4, 4], 1, 2), a=curve_set([curv([0, 0xFFFF])]))),
        ]),
        "crafted_rgb_matrix_trc.icc": profile(b"mntr", b"RGB ", b"XYZ ", [
            (b"desc", desc("crafted v2")), (b"wtpt", xyz(0.9505, 1.0, 1.089)),
            (b"rXYZ", xyz(0.4361, 0.2225, 0.0139)), (b"gXYZ", xyz(0.3851, 0.7169, 0.0971)),
            (b"bXYZ", xyz(0.1431, 0.0606, 0.7141)),
            (b"rTRC", para(3, SRGB)), (b"gTRC", curv([0x0233])), (b"bTRC", curv([k * 257 for k in range(256)])),
        ], version=(2, 0x10)),
        "crafted_link.icc": profile(b"link", b"RGB ", b"CMYK", [
            (b"desc", mluc("link")),
            (b"A2B0", lut_ab(True, 3, 4, b=curve_set([curv([])] * 4), clut=clut_block([3, 3, 3], 4, 1), a=ident3)),
        ]),
        "crafted_5clr.icc": profile(b"prtr", b"5CLR", b"Lab ", [
            (b"A2B0", lut_ab(True, 5, 3, b=ident3, clut=clut_block([2, 3, 2, 2, 2], 3, 2), a=curve_set([curv([])] * 5))),
            (b"B2A0", lut_ab(False, 3, 5, b=ident3, clut=clut_block([3, 3, 3], 5, 2), a=curve_set([curv([])] * 5))),
        ]),
        "crafted_lab_identity.icc": profile(b"spac", b"Lab ", b"Lab ", common + [
            (b"A2B0", lut_ab(True, 3, 3, b=ident3)),
            (b"B2A0", lut_ab(False, 3, 3, b=ident3)),
        ]),
    }
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
