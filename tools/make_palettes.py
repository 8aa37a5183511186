#!/usr/bin/env python3
"""Writes assets/race.pal and assets/menu.pal, our own two palettes, from ramp definitions.

Each ramp fills `count` entries by linear steps from one colour to another. Run it again after
changing a ramp; the build turns the .pal files into pitwr.dat."""
import os

RACE = [  # (first index, count, from rgb, to rgb)
    (0, 1, (0, 0, 0), (0, 0, 0)),
    (1, 15, (255, 0, 0), (255, 0, 0)),  # replaced below by the bright set
    (16, 32, (8, 8, 8), (252, 252, 252)),      # greys
    (48, 32, (60, 30, 15), (255, 214, 180)),   # skin and leather
    (80, 32, (20, 28, 40), (200, 215, 235)),   # metal
    (112, 32, (60, 0, 0), (255, 250, 140)),    # fire
    (144, 32, (10, 30, 90), (190, 225, 255)),  # sky
    (176, 32, (5, 40, 5), (170, 240, 120)),    # grass and paint green
    (208, 32, (40, 0, 50), (250, 160, 255)),   # purple
    (240, 15, (90, 10, 10), (255, 90, 70)),    # car red
    (255, 1, (255, 255, 255), (255, 255, 255)),
]
BRIGHT = [(255, 0, 0), (0, 200, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255),
          (255, 128, 0), (128, 64, 0), (128, 128, 128), (64, 64, 64), (192, 192, 192),
          (0, 128, 128), (128, 0, 128), (255, 192, 203), (255, 255, 255)]

MENU = [
    (0, 1, (0, 0, 0), (0, 0, 0)),
    (1, 31, (0, 0, 30), (60, 110, 250)),       # menu blues
    (32, 32, (50, 35, 0), (255, 235, 120)),    # gold
    (64, 32, (0, 0, 0), (230, 230, 230)),      # greys
    (96, 32, (40, 0, 0), (255, 120, 100)),     # reds
    (128, 32, (0, 30, 35), (160, 255, 250)),   # cyan
    (160, 32, (0, 35, 10), (150, 255, 130)),   # green
    (192, 32, (45, 15, 0), (255, 190, 80)),    # orange
    (224, 31, (25, 0, 40), (230, 170, 255)),   # violet
    (255, 1, (255, 255, 255), (255, 255, 255)),
]


def build(ramps, bright=None):
    pal = [(0, 0, 0)] * 256
    for first, count, a, b in ramps:
        for i in range(count):
            t = i / (count - 1) if count > 1 else 0
            pal[first + i] = tuple(round(a[c] + (b[c] - a[c]) * t) for c in range(3))
    if bright:
        for i, c in enumerate(bright):
            pal[1 + i] = c
    return pal


def write(path, pal):
    with open(path, "w", newline="\r\n") as f:
        f.write("JASC-PAL\n0100\n256\n")
        for r, g, b in pal:
            f.write(f"{r} {g} {b}\n")


here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
write(os.path.join(here, "race.pal"), build(RACE, BRIGHT))
write(os.path.join(here, "menu.pal"), build(MENU))
