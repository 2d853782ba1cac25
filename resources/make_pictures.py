#!/usr/bin/python3
"""Draws the built-in pictures: bitmap/FOLDER.png (the button of the file boxes), bitmap/TIT.png (the emblem
in the title band of the authoring window), bitmap/MAIN.png (the window icon), and those of the test window:
the answer tiles _1OT_0 .. _9OT_1 (raised and pressed, one pair per colour scheme), CLOSE (the close
button), INFO (the help button), NU16 and PLUS (a section not chosen and chosen) and HAND (the hand cursor).
Needs python3-pil. Run from this folder after changing the drawings below."""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "bitmap")

CLEAR = (0, 0, 0, 0)
OUTLINE = (60, 60, 60, 255)
FOLDER_BACK = (214, 170, 60, 255)
FOLDER_FRONT = (246, 206, 96, 255)
SHEET = (255, 255, 255, 255)
SHEET_LINE = (150, 150, 150, 255)
BLUE = (54, 102, 187, 255)
GREEN = (40, 150, 60, 255)
RED = (190, 50, 40, 255)


def folder(size=16):
    """A closed yellow folder with a tab, drawn at 4x and scaled down for smooth edges."""
    k = 4
    s = size * k
    img = Image.new("RGBA", (s, s), CLEAR)
    d = ImageDraw.Draw(img)
    # Back with its tab.
    d.rectangle([1 * k, 3 * k, 7 * k, 5 * k], fill=FOLDER_BACK, outline=OUTLINE, width=k // 2)
    d.rectangle([1 * k, 4 * k, 15 * k - 1, 14 * k], fill=FOLDER_BACK, outline=OUTLINE, width=k // 2)
    # Front flap, slanted a little.
    d.polygon([(2 * k, 7 * k), (15 * k, 7 * k), (14 * k, 14 * k), (1 * k, 14 * k)], fill=FOLDER_FRONT,
              outline=OUTLINE)
    return img.resize((size, size), Image.LANCZOS)


def answer_sheet(size, marks=True):
    """A sheet of paper with three answer lines, ticks and a cross: the emblem of a test."""
    k = 4
    s = size * k
    img = Image.new("RGBA", (s, s), CLEAR)
    d = ImageDraw.Draw(img)
    u = s / 32.0  # drawing unit: the picture is designed on a 32 x 32 grid

    def box(x0, y0, x1, y1):
        return [round(x0 * u), round(y0 * u), round(x1 * u), round(y1 * u)]

    # Shadow and sheet with a folded corner.
    d.polygon([(7 * u, 3 * u), (24 * u, 3 * u), (29 * u, 8 * u), (29 * u, 31 * u), (7 * u, 31 * u)],
              fill=(0, 0, 0, 60))
    d.polygon([(5 * u, 1 * u), (22 * u, 1 * u), (27 * u, 6 * u), (27 * u, 29 * u), (5 * u, 29 * u)], fill=SHEET,
              outline=OUTLINE, width=max(1, round(u)))
    d.polygon([(22 * u, 1 * u), (22 * u, 6 * u), (27 * u, 6 * u)], fill=(220, 220, 220, 255), outline=OUTLINE)
    # Three questions: a box and a line each.
    line_w = max(1, round(u * 1.2))
    for i, row in enumerate((8, 15, 22)):
        d.rectangle(box(8, row, 12, row + 4), outline=OUTLINE, width=max(1, round(u * 0.6)))
        d.line([(14 * u, (row + 2) * u), (24 * u, (row + 2) * u)], fill=SHEET_LINE, width=line_w)
        if not marks:
            continue
        if i < 2:
            d.line([(8.5 * u, (row + 2) * u), (10 * u, (row + 3.6) * u), (13.5 * u, (row - 1) * u)], fill=GREEN,
                   width=max(1, round(u * 1.6)), joint="curve")
        else:
            d.line([(8.5 * u, (row + 0.5) * u), (11.5 * u, (row + 3.5) * u)], fill=RED, width=max(1, round(u * 1.6)))
            d.line([(11.5 * u, (row + 0.5) * u), (8.5 * u, (row + 3.5) * u)], fill=RED, width=max(1, round(u * 1.6)))
    return img.resize((size, size), Image.LANCZOS)


def emblem(size=64):
    """The title band's emblem: the answer sheet on a blue disc."""
    k = 4
    s = size * k
    img = Image.new("RGBA", (s, s), CLEAR)
    d = ImageDraw.Draw(img)
    d.ellipse([2 * k, 2 * k, s - 2 * k, s - 2 * k], fill=BLUE, outline=(30, 60, 120, 255), width=2 * k)
    sheet = answer_sheet(size * 3 // 4 * k // k).resize((s * 3 // 4, s * 3 // 4), Image.LANCZOS)
    img.alpha_composite(sheet, (s // 8 + k, s // 8))
    return img.resize((size, size), Image.LANCZOS)


# The colour schemes of the test window: light, medium and dark colour of each.
SCHEMES = [
    ((205, 225, 255), (170, 196, 240), (54, 102, 187)),
    ((255, 215, 245), (230, 180, 220), (140, 80, 140)),
    ((250, 245, 200), (235, 210, 170), (180, 130, 31)),
    ((235, 236, 246), (196, 196, 228), (120, 118, 148)),
    ((225, 218, 202), (207, 198, 182), (132, 124, 96)),
    ((190, 255, 245), (160, 230, 220), (20, 140, 130)),
    ((222, 222, 222), (202, 202, 202), (112, 112, 112)),
    ((235, 245, 214), (215, 225, 194), (135, 164, 73)),
    ((238, 246, 221), (198, 202, 180), (125, 134, 108)),
]


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def tile(scheme, pressed, w=40, h=30):
    """An answer tile: a bevelled face in the scheme's hue, lit from the top left when raised, from the
    bottom right and darker when pressed. The digit is drawn over it by the window."""
    light, medium, dark = scheme
    img = Image.new("RGB", (w, h), medium)
    d = ImageDraw.Draw(img)
    face_top, face_bottom = (mix(light, (255, 255, 255), 0.5), medium) if not pressed else (medium, light)
    for y in range(h):
        d.line([(0, y), (w - 1, y)], fill=mix(face_top, face_bottom, y / (h - 1)))
    hi, lo = (255, 255, 255), dark
    if pressed:
        hi, lo = dark, mix(light, (255, 255, 255), 0.6)
    for i in range(3):
        d.line([(i, i), (w - 1 - i, i)], fill=mix(hi, medium, i / 3))
        d.line([(i, i), (i, h - 1 - i)], fill=mix(hi, medium, i / 3))
        d.line([(i, h - 1 - i), (w - 1 - i, h - 1 - i)], fill=mix(lo, medium, i / 3))
        d.line([(w - 1 - i, i), (w - 1 - i, h - 1 - i)], fill=mix(lo, medium, i / 3))
    d.rectangle([0, 0, w - 1, h - 1], outline=mix(dark, (0, 0, 0), 0.4))
    return img


def close_button(w=30, h=14):
    """The close button of the caption-less test window: a red plate with a white cross."""
    k = 4
    img = Image.new("RGB", (w * k, h * k), (200, 60, 50))
    d = ImageDraw.Draw(img)
    for y in range(h * k):
        d.line([(0, y), (w * k, y)], fill=mix((232, 110, 96), (170, 40, 32), y / (h * k)))
    d.rectangle([0, 0, w * k - 1, h * k - 1], outline=(110, 20, 16), width=k)
    cx, cy, r = w * k // 2, h * k // 2, 4 * k
    d.line([(cx - r, cy - r), (cx + r, cy + r)], fill=(255, 255, 255), width=int(1.6 * k))
    d.line([(cx - r, cy + r), (cx + r, cy - r)], fill=(255, 255, 255), width=int(1.6 * k))
    return img.resize((w, h), Image.LANCZOS)


def info(size=24):
    """The help button: a white "i" on a blue disc, transparent around it."""
    k = 4
    s = size * k
    img = Image.new("RGBA", (s, s), CLEAR)
    d = ImageDraw.Draw(img)
    d.ellipse([k, k, s - k, s - k], fill=(40, 110, 200, 255), outline=(255, 255, 255, 255), width=2 * k)
    d.ellipse([s / 2 - 2 * k, 5 * k, s / 2 + 2 * k, 9 * k], fill=(255, 255, 255, 255))
    d.rounded_rectangle([s / 2 - 1.8 * k, 10.5 * k, s / 2 + 1.8 * k, 19 * k], radius=k, fill=(255, 255, 255, 255))
    return img.resize((size, size), Image.LANCZOS)


def mark(chosen, size=16):
    """A section's mark in the section choice: an empty box, or a box with a green plus."""
    k = 4
    s = size * k
    img = Image.new("RGBA", (s, s), CLEAR)
    d = ImageDraw.Draw(img)
    d.rectangle([2 * k, 2 * k, 14 * k - 1, 14 * k - 1], fill=(255, 255, 255, 255), outline=(90, 90, 90, 255),
                width=k)
    if chosen:
        d.rectangle([7 * k, 4 * k, 9 * k - 1, 12 * k - 1], fill=GREEN)
        d.rectangle([4 * k, 7 * k, 12 * k - 1, 9 * k - 1], fill=GREEN)
    return img.resize((size, size), Image.LANCZOS)


def hand(size=32):
    """The hand cursor over clickable pictures: a pointing hand, its fingertip at the top left (6, 1)."""
    k = 4
    s = size * k
    img = Image.new("RGBA", (s, s), CLEAR)
    d = ImageDraw.Draw(img)
    white, black = (255, 255, 255, 255), (0, 0, 0, 255)
    u = k
    # Index finger, then the fist with three folded fingers and the thumb.
    d.rounded_rectangle([4 * u, 1 * u, 9 * u, 16 * u], radius=2.5 * u, fill=white, outline=black, width=u)
    d.rounded_rectangle([8 * u, 9 * u, 13 * u, 17 * u], radius=2.5 * u, fill=white, outline=black, width=u)
    d.rounded_rectangle([12 * u, 10 * u, 17 * u, 18 * u], radius=2.5 * u, fill=white, outline=black, width=u)
    d.rounded_rectangle([16 * u, 11 * u, 21 * u, 19 * u], radius=2.5 * u, fill=white, outline=black, width=u)
    d.polygon([(0 * u, 13 * u), (4 * u, 12 * u), (5 * u, 16 * u)], fill=white, outline=black)
    d.rounded_rectangle([3 * u, 14 * u, 21 * u, 27 * u], radius=4 * u, fill=white, outline=black, width=u)
    d.rectangle([5 * u, 14 * u, 20 * u, 16 * u], fill=white)
    return img.resize((size, size), Image.LANCZOS)


def main():
    os.makedirs(OUT, exist_ok=True)
    folder(16).save(os.path.join(OUT, "FOLDER.png"))
    emblem(64).save(os.path.join(OUT, "TIT.png"))
    answer_sheet(32).save(os.path.join(OUT, "MAIN.png"))
    for n, scheme in enumerate(SCHEMES, start=1):
        for pressed in (0, 1):
            tile(scheme, pressed).save(os.path.join(OUT, "_%dOT_%d.png" % (n, pressed)))
    close_button().save(os.path.join(OUT, "CLOSE.png"))
    info().save(os.path.join(OUT, "INFO.png"))
    mark(False).save(os.path.join(OUT, "NU16.png"))
    mark(True).save(os.path.join(OUT, "PLUS.png"))
    hand().save(os.path.join(OUT, "HAND.png"))


if __name__ == "__main__":
    main()
