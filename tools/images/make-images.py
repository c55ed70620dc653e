#!/usr/bin/env python3
"""Writes the program's data tables: the image table "Images.xml" from the key
map and an icon theme, and the empty cores table "cores.cds".

    make-images.py KEYS THEME_DIR OUT_DIR

Each key gets its theme icon in 16, 24 and 32 pixels (the theme's PNGs) and
48 pixels (rendered from the theme's SVG with rsvg-convert), each stored as a
one-picture ICO. Both files are client data set packets. A missing icon or
a failed rendering stops the build, naming the key.
"""
import base64
import os
import struct
import subprocess
import sys

SIZES = (16, 24, 32, 48)


def text(value):
    """A packet text: ASCII, with references for markup and non-ASCII."""
    out = []
    for ch in value:
        code = ord(ch)
        if ch == '&':
            out.append('&amp;')
        elif ch == '<':
            out.append('&lt;')
        elif ch == '>':
            out.append('&gt;')
        elif code == 13 or code >= 0x7F:
            out.append('&#%d;' % code)
        else:
            out.append(ch)
    return ''.join(out)


def packet(fields, rows):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', '<DATAPACKET Version="1">', '  <METADATA>', '    <FIELDS>']
    for name, kind, size in fields:
        lines.append('      <FIELD Name="%s" Type="%s" Size="%d" Precision="0" Required="False" ReadOnly="False"/>'
                     % (name, kind, size))
    lines += ['    </FIELDS>', '    <INDEXES>', '    </INDEXES>', '  </METADATA>', '  <ROWDATA>']
    for row in rows:
        cells = ''.join('<N/>' if v is None else '<V>%s</V>' % text(str(v)) for v in row)
        lines.append('    <ROW>%s</ROW>' % cells)
    lines += ['  </ROWDATA>', '  <CHANGELOG>', '  </CHANGELOG>', '</DATAPACKET>', '']
    return '\n'.join(lines)


def png_size(png, where):
    if png[:8] != b'\x89PNG\r\n\x1a\n' or png[12:16] != b'IHDR':
        sys.exit('make-images: %s is no PNG picture' % where)
    return struct.unpack('>II', png[16:24])


def ico_of_png(png, where):
    """A one-picture icon holding the PNG as it is."""
    width, height = png_size(png, where)
    if not (0 < width <= 256 and 0 < height <= 256):
        sys.exit('make-images: %s is %d x %d pixels' % (where, width, height))
    header = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(png), 6 + 16)
    return header + entry + png


def picture(theme, icon, size, key):
    if size == 48:
        svg = os.path.join(theme, 'scalable', icon + '.svg')
        if not os.path.isfile(svg):
            sys.exit('make-images: %s: no picture %s' % (key, svg))
        done = subprocess.run(['rsvg-convert', '-w', '48', '-h', '48', '-f', 'png', svg], capture_output=True)
        if done.returncode != 0:
            sys.exit('make-images: %s: rsvg-convert failed on %s: %s' % (key, svg, done.stderr.decode(errors='replace')))
        return ico_of_png(done.stdout, svg)
    path = os.path.join(theme, '%dx%d' % (size, size), icon + '.png')
    if not os.path.isfile(path):
        sys.exit('make-images: %s: no picture %s' % (key, path))
    with open(path, 'rb') as f:
        return ico_of_png(f.read(), path)


def read_keys(path):
    keys = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            parts = line.split(';')
            if len(parts) != 4 or not all(parts):
                sys.exit('make-images: %s:%d: expected key;group;description;icon' % (path, number))
            keys.append(parts)
    return keys


def write(path, content):
    # Written aside and renamed, so a build stopped midway leaves no half file.
    temp = path + '.tmp'
    with open(temp, 'w', encoding='ascii', newline='\n') as f:
        f.write(content)
    os.replace(temp, path)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    keys_path, theme, out = sys.argv[1:]
    rows = []
    for key, group, description, icon in read_keys(keys_path):
        pictures = [base64.b64encode(picture(theme, icon, size, key)).decode('ascii') for size in SIZES]
        rows.append([key, description, group] + pictures + [-1, -1, -1, -1])
    image_fields = [('Id', 'ftString', 38), ('Description', 'ftString', 100), ('Grupa', 'ftString', 20)]
    image_fields += [('Img%d' % s, 'ftGraphic', 0) for s in SIZES]
    image_fields += [('IL_Idx%d' % s, 'ftInteger', 0) for s in SIZES]
    write(os.path.join(out, 'Images.xml'), packet(image_fields, rows))
    core_fields = [('Core_Id', 'ftString', 50), ('Caption', 'ftString', 250), ('Hint', 'ftString', 250),
                   ('Img_Id', 'ftString', 50), ('Disabled', 'ftInteger', 0), ('UnVisible', 'ftInteger', 0),
                   ('upr_rodzaj', 'ftInteger', 0), ('Default_Upr_Poziom', 'ftInteger', 0), ('Poziom', 'ftInteger', 0)]
    write(os.path.join(out, 'cores.cds'), packet(core_fields, []))


if __name__ == '__main__':
    main()
