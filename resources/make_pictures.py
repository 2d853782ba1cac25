#!/usr/bin/python3
"""Draws the built-in pictures of the authoring window: bitmap/FOLDER.png (the button of the file boxes),
bitmap/TIT.png (the emblem in the title band) and bitmap/MAIN.png (the window icon).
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


def main():
    os.makedirs(OUT, exist_ok=True)
    folder(16).save(os.path.join(OUT, "FOLDER.png"))
    emblem(64).save(os.path.join(OUT, "TIT.png"))
    answer_sheet(32).save(os.path.join(OUT, "MAIN.png"))


if __name__ == "__main__":
    main()
