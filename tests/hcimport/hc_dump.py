#!/usr/bin/env python3
"""An independent reader of HyperCard stack files for the import tests.

    hc_dump.py STACK      prints what the stack holds, one record a line, in
                          the form the C++ tests print the importer's records
    hc_dump.py --resources OUT
                          writes OUT.bin, a MacBinary stack whose resource fork
                          holds icons, cursors, sounds and a PICT, and OUT.txt,
                          what each of those should read as

Strings print as "..." with bytes outside printable ASCII, quote and
backslash as \\xHH.
"""

import struct
import sys


def esc(raw):
    out = []
    for b in raw:
        if 32 <= b < 127 and b not in (0x22, 0x5C):
            out.append(chr(b))
        else:
            out.append('\\x%02X' % b)
    return '"' + ''.join(out) + '"'


def cstr(data, at, end):
    """Bytes from at to the next NUL before end; and the offset after it."""
    if at >= end:
        return b'', end
    nul = data.find(b'\0', at, end)
    if nul < 0:
        return data[at:end], end
    return data[at:nul], nul + 1


def blocks(data):
    at = 0
    while at + 8 <= len(data):
        size = struct.unpack_from('>I', data, at)[0] & 0xFFFFFF
        kind = data[at + 4:at + 8].decode('latin-1')
        yield kind, data[at:at + size]
        if kind == 'TAIL':
            return
        at += size


def parts_and_texts(b, v, is_card, first, nparts, ntexts, card_id):
    lines = []
    at = first
    for _ in range(nparts):
        size, pid, ptype, _flags, top, left, bottom, right, _f2, style = struct.unpack_from('>HhBBhhhhBB', b, at)
        name, after = cstr(b, at + 30, at + size)
        script, _ = cstr(b, after + 1, at + size)
        if ptype in (1, 2):
            lines.append(' part type=%d id=%d rect=%d,%d,%d,%d style=%d name=%s script=%s' % (
                ptype, pid, left, top, right, bottom, style, esc(name), esc(script)))
        at += size
    for _ in range(ntexts):
        pid = struct.unpack_from('>h', b, at)[0]
        runs = ''
        if v == 1:
            text, at = cstr(b, at + 2, len(b))
        else:
            length = struct.unpack_from('>H', b, at + 2)[0]
            body = b[at + 4:at + 4 + length]
            if length and body[0] & 0x80:
                ssize = struct.unpack_from('>H', body, 0)[0] & 0x7FFF
                words = struct.unpack_from('>%dH' % (ssize // 2 - 1), body, 2)
                runs = ' runs=' + ','.join('%d:%d' % (words[i], words[i + 1]) for i in range(0, len(words) - 1, 2))
                text = body[ssize:]
            else:
                text = body[1:]
            text = text.split(b'\0')[0]
            at += 4 + length + (length & 1)
        lines.append(' text card=%d part=%d cardPart=%d text=%s%s' % (
            card_id, abs(pid), 1 if pid < 0 else 0, esc(text), runs))
    name, after = cstr(b, at, len(b))
    script, _ = cstr(b, after, len(b))
    return lines, name, script


def dump(path):
    data = open(path, 'rb').read()
    fmt = struct.unpack_from('>I', data, 16)[0]
    v = 1 if fmt <= 8 else 2
    cards, bkgds, pages = {}, [], {}
    card_file_order = []
    page_table, entry_size = [], 0
    out, tables = [], []
    for kind, b in blocks(data):
        if kind == 'STAK':
            h, w = struct.unpack_from('>HH', b, 440)
            if v == 1 or h == 0 or w == 0:
                h, w = 342, 512
            script, _ = cstr(b, 1536, len(b))
            out.append('stack version=%d width=%d height=%d script=%s' % (v, w, h, esc(script)))
        elif kind == 'LIST':
            npages = struct.unpack_from('>I', b, 12 if v == 1 else 16)[0]
            entry_size = struct.unpack_from('>H', b, 24 if v == 1 else 28)[0]
            table = 48  # in both layouts
            page_table = [struct.unpack_from('>IH', b, table + 6 * i) for i in range(npages)]
        elif kind == 'FTBL':
            at = 24
            for _ in range(struct.unpack_from('>H', b, 18)[0]):
                fid, = struct.unpack_from('>H', b, at)
                name, at = cstr(b, at + 2, len(b))
                at += at & 1
                tables.append('font id=%d name=%s' % (fid, esc(name)))
        elif kind == 'STBL':
            for i in range(struct.unpack_from('>H', b, 18)[0]):
                number, = struct.unpack_from('>H', b, 24 + 24 * i + 2)
                font, style, size = struct.unpack_from('>hHh', b, 24 + 24 * i + 12)
                tables.append('style number=%d font=%d style=%d size=%d' % (number, font, style, size))
        elif kind == 'BMAP':
            bid, = struct.unpack_from('>I', b, 8)
            rects = []
            for at in ((28, 36) if v == 1 else (32, 40)):
                top, left, bottom, right = struct.unpack_from('>hhhh', b, at)
                if right <= left or bottom <= top:
                    rects.append('none')
                    continue
                left -= left % 32
                width = (right - left + 31) // 32 * 32
                rects.append('%d,%d,%d,%d' % (left, top, left + width, bottom))
            tables.append('bitmap id=%d mask=%s image=%s' % (bid, rects[0], rects[1]))
        elif kind == 'PAGE':
            pages[struct.unpack_from('>I', b, 8)[0]] = b
        elif kind in ('CARD', 'BKGD'):
            cid, = struct.unpack_from('>I', b, 8)
            shift = 4 if v == 1 else 0
            bitmap, = struct.unpack_from('>I', b, 16 - shift)
            flags = b[20 - shift]
            if kind == 'CARD':
                bkgd, = struct.unpack_from('>I', b, 36 - shift)
                nparts, = struct.unpack_from('>H', b, 40 - shift)
                ntexts, = struct.unpack_from('>H', b, 48 - shift)
                lines, name, script = parts_and_texts(b, v, True, 54 - shift, nparts, ntexts, cid)
                cards[cid] = (bkgd, bitmap, flags, name, script, lines)
                card_file_order.append(cid)
            else:
                nparts, = struct.unpack_from('>H', b, 36 - shift)
                ntexts, = struct.unpack_from('>H', b, 44 - shift)
                lines, name, script = parts_and_texts(b, v, False, 50 - shift, nparts, ntexts, 0)
                bkgds.append('bkgd id=%d bitmap=%d flags=%d name=%s script=%s' % (
                    cid, bitmap, flags, esc(name), esc(script)))
                bkgds.extend(lines)
    for page_id, count in page_table:
        b = pages[page_id]
        for i in range(count):
            cid, mark = struct.unpack_from('>IB', b, 24 + i * entry_size)
            bkgd, bitmap, flags, name, script, lines = cards[cid]
            out.append('card id=%d bkgd=%d bitmap=%d flags=%d marked=%d name=%s script=%s' % (
                cid, bkgd, bitmap, flags, 1 if mark & 0x10 else 0, esc(name), esc(script)))
            out.extend(lines)
    out.extend(bkgds)
    out.extend(line for line in tables if line.startswith('font'))
    out.extend(line for line in tables if line.startswith('style'))
    out.extend(line for line in tables if line.startswith('bitmap'))
    print('\n'.join(out))


# --- A stack with a resource fork, for the resource tests

def snd_resource(fmt, rate, base_note, encoding, samples, declared=None):
    """A "snd " resource: format 1 with fmt // 10 + 1 data formats and a
    sound command giving the header's offset, or format 2 with one command."""
    if fmt % 10 == 1:
        formats = fmt // 10 + 1
        head = struct.pack('>HH', 1, formats) + struct.pack('>HI', 5, 0x80) * formats + struct.pack('>H', 1)
        head += struct.pack('>HHI', 0x8051, 0, len(head) + 8)
    else:
        head = struct.pack('>HHH', 2, 0, 1) + struct.pack('>HHI', 0x8051, 0, 14)
    length = len(samples) if declared is None else declared
    header = struct.pack('>IIIIIBB', 0, length, rate << 16, 0, 0, encoding, base_note)
    return head + header + bytes(samples)


def resource_fork(resources):
    """resources: list of (type, id, name or None, data)."""
    data = b''
    offsets = []
    for _, _, _, body in resources:
        offsets.append(len(data))
        data += struct.pack('>I', len(body)) + body
    types = []
    for kind, _, _, _ in resources:
        if kind not in types:
            types.append(kind)
    names = b''
    type_list = struct.pack('>H', len(types) - 1)
    refs = b''
    ref_start = 2 + 8 * len(types)
    for kind in types:
        mine = [i for i, r in enumerate(resources) if r[0] == kind]
        type_list += kind.encode('latin-1') + struct.pack('>HH', len(mine) - 1, ref_start + len(refs))
        for i in mine:
            _, rid, name, _ = resources[i]
            name_at = 0xFFFF
            if name is not None:
                name_at = len(names)
                names += bytes([len(name)]) + name.encode('latin-1')
            refs += struct.pack('>hHII', rid, name_at, offsets[i] & 0xFFFFFF, 0)
    map_body = type_list + refs
    data_at = 256
    map_at = data_at + len(data)
    map_len = 28 + len(map_body) + len(names)
    header = struct.pack('>IIII', data_at, map_at, len(data), map_len).ljust(256, b'\0')
    rmap = header[:16] + struct.pack('>IHH', 0, 0, 0) + struct.pack('>HH', 28, 28 + len(map_body))
    return header + data + rmap + map_body + names


def macbinary(name, kind, data, rsrc):
    h = bytearray(128)
    h[1] = len(name)
    h[2:2 + len(name)] = name.encode('latin-1')
    h[65:69] = kind.encode('latin-1')
    h[69:73] = b'WILD'
    struct.pack_into('>II', h, 83, len(data), len(rsrc))
    pad = lambda b: b + b'\0' * (-len(b) % 128)
    return bytes(h) + pad(data) + pad(rsrc)


def make_resources(out, stack):
    icon = bytes((i * 7 + 3) & 0xFF for i in range(128))
    curs = bytes((i * 5 + 1) & 0xFF for i in range(64)) + struct.pack('>hh', 3, 5)
    sounds = [  # (id, name, format, rate, base note, encoding, samples, declared length)
        (1, 'plain', 2, 22254, 60, 0, [0x80, 0xFF, 0x00, 0x7F, 0x81], None),
        (2, 'octave down', 1, 22254, 48, 0, [0x10, 0x20], None),
        (3, 'octave up', 2, 22254, 72, 0, [0x90], None),
        (-4, 'cut', 2, 11025, 60, 0, [1, 2, 3], 1000),
        (5, 'extended', 2, 22254, 60, 0xFF, [0x80], None),
        (6, 'far off', 2, 65000, 0, 0, [0x80], None),
        (7, 'two formats', 11, 8000, 60, 0, [0x80, 0x70, 0x60], None),
    ]
    resources = []
    for n in range(20):
        resources.append(('ICON', 1000 + n, 'icon %d' % n, bytes(b ^ n for b in icon)))
    resources.append(('CURS', 128, 'hand', curs))
    resources.append(('CURS', 129, None, curs[:40]))  # too short
    for rid, name, fmt, rate, note, enc, samples, declared in sounds:
        resources.append(('snd ', rid, name, snd_resource(fmt, rate, note, enc, samples, declared)))
    resources.append(('PICT', 7, 'picture', b'\0' * 10))
    resources.append(('PICT', 8, None, b'\0' * 10))
    data = open(stack, 'rb').read()
    open(out + '.bin', 'wb').write(macbinary('Resource Stack', 'STAK', data, resource_fork(resources)))
    with open(out + '.txt', 'w') as f:
        # icon id name x y first-row-bytes
        for kind, rid, name, body in resources:
            if kind == 'ICON':
                n = rid - 1000
                f.write('icon %d %s %d %d %s\n' % (rid, esc(name.encode()), n % 16 * 32, n // 16 * 32,
                                                  body.hex()))
        f.write('cursor 128 %s 0 0 %s %d %d\n' % (esc(b'hand'), curs[:64].hex(), 5, 3))
        for rid, name, fmt, rate, note, enc, samples, declared in sounds:
            if enc != 0:
                continue
            # One semitone as the Sound Manager's documents give it, a hair
            # below the twelfth root of two.
            exact = rate / (1.05946309434 ** (note - 60))
            played = int(exact) if 1 <= exact < 65536 else rate
            signed = [(s + 128) % 256 for s in samples]
            f.write('sound %d %s %d %s\n' % (rid, esc(name.encode()), played,
                                            ','.join(str(v - 256 if v > 127 else v) for v in signed)))
        f.write('other PICT 7 %s\n' % esc(b'picture'))
        f.write('other PICT 8 %s\n' % esc(b''))


if __name__ == '__main__':
    if sys.argv[1] == '--resources':
        make_resources(sys.argv[2], sys.argv[3])
    else:
        dump(sys.argv[1])
