#!/usr/bin/env python3
"""Draws the pictures of the built-in remote-control layouts: the two remote backgrounds, the
key pictures and the default item picture. Run it from anywhere; it rewrites the files in
remoteeditor/pictures/ (GIF and one BMP), which are committed and compiled into Kestrom."""

import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "remoteeditor", "pictures")

# A 3x5 pixel font for the few characters the keys carry.
FONT = {
    "0": ["111", "101", "101", "101", "111"], "1": ["010", "110", "010", "010", "111"],
    "2": ["111", "001", "111", "100", "111"], "3": ["111", "001", "111", "001", "111"],
    "4": ["101", "101", "111", "001", "001"], "5": ["111", "100", "111", "001", "111"],
    "6": ["111", "100", "111", "101", "111"], "7": ["111", "001", "010", "010", "010"],
    "8": ["111", "101", "111", "101", "111"], "9": ["111", "101", "111", "001", "111"],
    "+": ["000", "010", "111", "010", "000"], "-": ["000", "000", "111", "000", "000"],
    "<": ["001", "010", "100", "010", "001"], ">": ["100", "010", "001", "010", "100"],
    "P": ["110", "101", "110", "100", "100"], "T": ["111", "010", "010", "010", "010"],
    "V": ["101", "101", "101", "101", "010"], "C": ["011", "100", "100", "100", "011"],
    "S": ["011", "100", "010", "001", "110"], "A": ["010", "101", "111", "101", "101"],
    "G": ["011", "100", "101", "101", "011"], "O": ["010", "101", "101", "101", "010"],
    "K": ["101", "101", "110", "101", "101"], "H": ["101", "101", "111", "101", "101"],
    "U": ["101", "101", "101", "101", "111"], "I": ["111", "010", "010", "010", "111"],
    "D": ["110", "101", "101", "101", "110"], "E": ["111", "100", "110", "100", "111"],
    " ": ["000", "000", "000", "000", "000"],
}


class Picture:
    def __init__(self, width, height, background):
        self.width, self.height = width, height
        self.pixels = [[background] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, colour)

    def rounded(self, x0, y0, x1, y1, radius, colour):
        for y in range(y0, y1):
            for x in range(x0, x1):
                dx = max(x0 + radius - x, 0, x - (x1 - 1 - radius))
                dy = max(y0 + radius - y, 0, y - (y1 - 1 - radius))
                if dx * dx + dy * dy <= radius * radius:
                    self.put(x, y, colour)

    def text(self, s, colour, scale=1):
        width = (len(s) * 4 - 1) * scale
        x = (self.width - width) // 2
        y = (self.height - 5 * scale) // 2
        for ch in s:
            for row, bits in enumerate(FONT[ch]):
                for col, bit in enumerate(bits):
                    if bit == "1":
                        self.rect(x + col * scale, y + row * scale,
                                  x + (col + 1) * scale, y + (row + 1) * scale, colour)
            x += 4 * scale


def lzw(indices, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bit_buffer, bit_count = bytearray(), 0, 0
    code_size = min_code_size + 1

    def emit(code):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += code_size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            code_size = min_code_size + 1
        current = (index,)
    if current:
        emit(table[current])
    emit(end)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


# The colour around a picture's rounded corners, written as the GIF's transparent colour.
CLEAR = (254, 254, 254)


def write_gif(picture, name):
    colours = sorted({c for row in picture.pixels for c in row})
    bits = 1
    while (1 << bits) < len(colours):
        bits += 1
    palette = colours + [(0, 0, 0)] * ((1 << bits) - len(colours))
    lookup = {c: i for i, c in enumerate(palette[:len(colours)])}
    indices = [lookup[c] for row in picture.pixels for c in row]
    min_code_size = max(2, bits)
    data = lzw(indices, min_code_size)
    gif = bytearray(b"GIF89a")
    gif += struct.pack("<HHBBB", picture.width, picture.height, 0x80 | (bits - 1), 0, 0)
    for r, g, b in palette:
        gif += bytes((r, g, b))
    if CLEAR in lookup:
        gif += b"\x21\xf9\x04\x01\x00\x00" + bytes((lookup[CLEAR],)) + b"\x00"
    gif += b"," + struct.pack("<HHHHB", 0, 0, picture.width, picture.height, 0)
    gif.append(min_code_size)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        gif.append(len(chunk))
        gif += chunk
    gif += b"\x00;"
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(gif)


def write_bmp(picture, name):
    row_size = (picture.width * 3 + 3) & ~3
    image = bytearray()
    for row in reversed(picture.pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        image += line + b"\x00" * (row_size - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(image), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, picture.width, picture.height, 1, 24, 0, len(image),
                       2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + image)


SILVER, GREY, DARK, WHITE = (200, 200, 208), (128, 128, 136), (40, 40, 48), (255, 255, 255)
RED, GREEN, YELLOW, BLUE = (200, 32, 32), (32, 150, 60), (220, 190, 40), (40, 90, 200)


def background(body, edge, name):
    p = Picture(131, 416, CLEAR)
    p.rounded(2, 2, 129, 414, 24, edge)
    p.rounded(6, 6, 125, 410, 20, body)
    p.rect(20, 395, 111, 397, edge)
    write_gif(p, name)


def key(name, label, width=20, height=18, face=SILVER, ink=DARK, scale=1):
    p = Picture(width, height, CLEAR)
    p.rounded(0, 0, width, height, 4, GREY)
    p.rounded(1, 1, width - 1, height - 1, 3, face)
    p.text(label, ink, scale)
    write_gif(p, name)


def main():
    os.makedirs(OUT, exist_ok=True)
    background((60, 90, 170), (30, 50, 110), "MediumBlue.gif")
    background((48, 48, 52), (20, 20, 22), "MediumBlack.gif")
    key("power4.gif", "O", width=22, face=RED, ink=WHITE)
    key("chanbp.gif", "+", face=BLUE, ink=WHITE)
    key("chanbm.gif", "-", face=BLUE, ink=WHITE)
    key("volminus.gif", "-", face=GREEN, ink=WHITE)
    key("volplus.gif", "+", face=GREEN, ink=WHITE)
    for digit in range(10):
        key("chb_%d.gif" % digit, str(digit))
    key("preseti2.gif", "P", width=24)
    for number, label in enumerate(["TV", "CA", "SA", "AU"], start=1):
        key("TV_CBL_SAT_%d.gif" % number, label, width=17, height=14, face=YELLOW)
    key("change5.gif", "OK", width=40, height=15, face=GREEN, ink=WHITE)
    key("guide_5.gif", "GUIDE", width=66, height=16, face=SILVER)
    key("priorc.gif", "<", face=BLUE, ink=WHITE)
    key("nextc.gif", ">", face=BLUE, ink=WHITE)
    for number in range(1, 4):
        key("prebb_%d.gif" % number, "P%d" % number, width=60, height=16, face=SILVER)
    for number in range(1, 6):
        key("preb_%d.gif" % number, "P%d" % number, width=60, height=20, face=YELLOW)
    button = Picture(32, 32, (255, 255, 255))
    button.rounded(1, 1, 31, 31, 6, GREY)
    button.rounded(3, 3, 29, 29, 5, SILVER)
    button.text("K", DARK, 3)
    write_bmp(button, "button.bmp")


if __name__ == "__main__":
    main()
