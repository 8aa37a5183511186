#!/usr/bin/env python3
"""pitwright-cli from outside: `pix info --json` and `fli info --json` parsed back by a JSON parser
and compared with the text listing, the progress bar of long commands, which shows on a terminal and
nowhere else, and `--`, after which every command takes a word that starts with a dash as a name.

Usage: cli_output_test.py BIN_DIR   (the folder with pitwright-cli and pitwr.dat)
"""
import json
import os
import pty
import struct
import subprocess
import sys
import tempfile

CLI = os.path.abspath(os.path.join(sys.argv[1], "pitwright-cli"))
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(*args, stderr=subprocess.PIPE, cwd=None):
    return subprocess.run([CLI, *args], stdout=subprocess.PIPE, stderr=stderr, cwd=cwd)


def pix_file(frames, tail=b""):
    """A PIX file as the frame scan reads it: a header without byte 3, then per frame the marker,
    big-endian width and height, NAME + '.', 16 bytes, a byte 1 and the pixels."""
    out = bytearray(b"TESTPIX\x00")
    for name, w, h in frames:
        out += bytes([3, 0, 0, 0, 0, 8]) + struct.pack(">HHHHH", w, w, h, 0, 0)
        out += name + b".PIX" + bytes(13) + bytes([1]) + bytes((i * 7) & 0xFF or 2 for i in range(w * h))
    return bytes(out + tail)


def text_frames(listing):
    """(number, width, height, offset) of each line of the text listing, and the total."""
    rows, total = [], None
    for line in listing.decode("latin-1").splitlines():
        if line.startswith("Total Frames = "):
            total = int(line.split("= ")[1])
        else:
            n, _name, w, h, off = line.split("\t")
            rows.append((int(n), int(w), int(h), int(off)))
    return rows, total


with tempfile.TemporaryDirectory() as tmp:
    game = os.path.join(tmp, "game")
    check(run("make-demo", game).returncode == 0, "make-demo")

    # --- pix info --json: the same facts as the listing, for every demo file ---
    pixdir = os.path.join(game, "data", "pixelmap")
    for name in sorted(os.listdir(pixdir)):
        path = os.path.join(pixdir, name)
        text, js = run("pix", "info", path), run("pix", "info", path, "--json")
        check(js.returncode == text.returncode == 0, f"{name}: status")
        obj = json.loads(js.stdout)
        rows, total = text_frames(text.stdout)
        check(obj["total_frames"] == total == len(obj["frames"]), f"{name}: frame count")
        check([(f["number"], f["width"], f["height"], f["offset"]) for f in obj["frames"]] == rows,
              f"{name}: frames differ from the listing")
        check(obj["file"] == path and obj["damaged"] is False and obj["problem"] is None, f"{name}: file facts")
        check(js.stdout.count(b"\n") == 1 and js.stderr == b"", f"{name}: one line, nothing on stderr")

    # Names with what a JSON string must escape, 8-bit bytes, and a file cut short in frame 3.
    odd = [b'QU"OTE', b"BACK\\SL", b"TAB\tNL\nCR\r", b"CTRL\x01\x1f\x7f", b"LATIN\xe9\xff", b"/etc/x"]
    path = os.path.join(tmp, "odd \"name\" \xe9.pix")
    data = pix_file([(n, 3, 2) for n in odd])
    with open(path, "wb") as f:
        f.write(data)
    js = run("pix", "info", path, "--json")
    obj = json.loads(js.stdout)
    check(js.returncode == 0, "odd names: status")
    check([f["name"] for f in obj["frames"]] == [n.decode("latin-1") for n in odd], "odd names: names")
    check(obj["file"] == path, "odd names: the path")

    cut = os.path.join(tmp, "cut.pix")
    with open(cut, "wb") as f:
        f.write(pix_file([(b"A", 4, 4), (b"B", 4, 4), (b"C", 40, 40)])[:-100])
    js = run("pix", "info", cut, "--json")
    obj = json.loads(js.stdout)
    check(js.returncode == 1 and js.stderr.startswith(b"pitwright-cli: "), "cut PIX: status and message")
    check(obj["total_frames"] == 2 and obj["damaged"] is True and "3" in obj["problem"], f"cut PIX: {obj}")

    # --- fli info --json ---
    animdir = os.path.join(game, "data", "anim")
    for name in sorted(os.listdir(animdir)):
        path = os.path.join(animdir, name)
        text, js = run("fli", "info", path), run("fli", "info", path, "--json")
        obj = json.loads(js.stdout)
        lines = text.stdout.decode().splitlines()
        check(js.returncode == text.returncode, f"{name}: status")
        check(lines[:3] == [f"Frames = {obj['frames']}", f"Width = {obj['width']}", f"Height = {obj['height']}"],
              f"{name}: header facts")
        check(lines[3:] == [f"chunk {c['type']}: {c['count']}" for c in obj["chunks"]], f"{name}: chunks")
        check(obj["damaged"] is (text.returncode == 1), f"{name}: damaged")
    first = os.path.join(animdir, sorted(os.listdir(animdir))[0])
    with open(first, "rb") as f:
        whole = f.read()
    cutfli = os.path.join(tmp, "cut.fli")
    with open(cutfli, "wb") as f:
        f.write(whole[: len(whole) * 2 // 3])
    js = run("fli", "info", cutfli, "--json")
    obj = json.loads(js.stdout)
    check(js.returncode == 1 and obj["damaged"] is True and obj["problem"], f"cut FLI: {obj}")

    # --- the progress bar: on a terminal only ---
    frames = os.path.join(tmp, "frames")
    os.mkdir(frames)
    check(run("fli", "export", first, frames).returncode == 0, "fli export")
    pictures = sorted(os.path.join(frames, p) for p in os.listdir(frames))
    check(len(pictures) > 1, "the demo animation has frames to build from")
    out = os.path.join(tmp, "built.fli")

    def on_terminal(*args):
        """Runs the command with stderr on a pseudo-terminal; returns (status, what it showed)."""
        master, slave = pty.openpty()
        p = subprocess.Popen([CLI, *args], stdout=subprocess.PIPE, stderr=slave)
        os.close(slave)
        shown = b""
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        p.stdout.read()
        os.close(master)
        return p.wait(), shown

    for args, label in [
        (("fli", "build", out, *pictures), b"Encoding frames"),
        (("fli", "export", first, frames), b"Writing pictures"),
        (("pix", "export", os.path.join(pixdir, "CARS9.PIX"), frames), b"Writing pictures"),
    ]:
        plain = run(*args)
        check(plain.returncode == 0 and plain.stderr == b"", f"{args[:2]}: nothing extra when stderr is no terminal")
        rc, shown = on_terminal(*args)
        check(rc == 0 and label in shown, f"{args[:2]}: no bar on a terminal: {shown!r}")
        check(b"100%" in shown and shown.endswith(b"\r\x1b[K"), f"{args[:2]}: the bar does not end cleared: {shown!r}")
    # A failure in the middle starts its message on a line of its own.
    bad = os.path.join(tmp, "bad.bmp")
    with open(bad, "wb") as f:
        f.write(b"BM not a picture")
    rc, shown = on_terminal("fli", "build", out, *pictures[:3], bad)
    check(rc == 1 and b"\r\x1b[Kpitwright-cli: " in shown, f"a failure's message after the bar: {shown!r}")

    # --- `--` ends the options: names that start with a dash, in the working directory ---
    dashes = os.path.join(tmp, "dashes")
    os.mkdir(dashes)
    cars = os.path.join(pixdir, "CARS9.PIX")
    for name in ("--help", "--json"):
        with open(cars, "rb") as f, open(os.path.join(dashes, name), "wb") as g:
            g.write(f.read())
    pal = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "..", "assets", "race.pal")
    for args, made in [
        (("make-demo", "--", "-game"), "-game/data/sound"),
        (("pix", "bmp", cars, "1", "--", "-dash.bmp"), "-dash.bmp"),
        (("fli", "bmp", "--palette", "menu", "--", first, "1", "-anim.bmp"), "-anim.bmp"),
        (("picture", "map", "--palette", "race", "--", "-dash.bmp", "-mapped.png"), "-mapped.png"),
        (("palettes", "build", "--race", pal, "--menu", pal, "-o", "-pitwr.dat", "--"), "-pitwr.dat"),
    ]:
        r = run(*args, cwd=dashes)
        check(r.returncode == 0 and os.path.exists(os.path.join(dashes, made)),
              f"{' '.join(args)}: status {r.returncode}, {r.stderr!r}")
    # Files named --help and --json after `--` are files; before it, the words are options.
    for name in ("--help", "--json"):
        r = run("pix", "info", "--", name, cwd=dashes)
        check(r.returncode == 0 and b"Total Frames" in r.stdout, f"pix info -- {name}: {r.returncode} {r.stdout[:80]!r}")
    r = run("pix", "info", "-dash.bmp", cwd=dashes)
    check(r.returncode == 2 and b"unknown option -dash.bmp" in r.stderr, f"pix info -dash.bmp: {r.stderr!r}")

print("FAILED" if failures else "cli output test passed")
sys.exit(1 if failures else 0)
