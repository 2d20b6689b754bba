#!/usr/bin/env python3
"""Writes a gzip file of generated astorb.dat records until the compressed file reaches a size.

The records follow the published layout (267 characters, fixed columns) with varied numbers,
names and elements, so that they compress about as well as the real file (about 3.7 : 1).
Usage: make-astorb-gz.py OUT.gz COMPRESSED_BYTES
"""

import gzip
import random
import sys

SYLLABLES = ["ce", "res", "pal", "las", "ju", "no", "ves", "ta", "as", "trae", "he", "be", "iris", "flo", "ra",
             "me", "tis", "hy", "gie", "par", "the", "nope", "vic", "to", "ria", "ege", "ria", "ire", "ne", "eu",
             "no", "mia", "psy", "che", "thet", "is", "mel", "po", "me", "for", "tu", "na", "mas", "sa", "lia"]
COMPUTERS = ["E. Bowell", "MPC", "Williams", "Marsden", "K. Muinonen", "Sato"]


def name(rng, number):
    if rng.random() < 0.6:
        word = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4)))
        return word.capitalize()[:18]
    letters = "ABCDEFGHJKLMNOPQRSTUVWXY"
    return "%d %s%s%d" % (rng.randint(1990, 2024), rng.choice(letters), rng.choice(letters), rng.randint(1, 250))


def date(rng):
    return "%04d%02d%02d" % (rng.randint(1995, 2024), rng.randint(1, 12), rng.randint(1, 28))


def record(rng, number, epoch):
    first = "%6d %-18s %-15s %5.2f %5.2f %4s %5s %4s " % (
        number, name(rng, number), rng.choice(COMPUTERS), rng.uniform(3, 20), rng.choice([0.15, 0.15, 0.12, 0.25]),
        "" if rng.random() < 0.9 else "%4.2f" % rng.uniform(0.5, 1), "" if rng.random() < 0.95 else
        "%5.1f" % rng.uniform(1, 900), "" if rng.random() < 0.95 else rng.choice(["C", "S", "G?", "M"]))
    codes = "".join("%4d" % (0 if rng.random() < 0.8 else rng.randint(1, 99)) for _ in range(6))
    elements = " %5d%5d %s %10.6f %10.6f %10.6f%10.6f %10.8f%13.8f %s" % (
        rng.randint(1, 60000), rng.randint(3, 9999), epoch, rng.uniform(0, 360), rng.uniform(0, 360),
        rng.uniform(0, 360), rng.uniform(0, 40), rng.uniform(0, 0.4), rng.uniform(1.5, 5.5), date(rng))
    uncertainties = " %7.1E  %7.1E %s %7.1E %s %7.1E %s %7.1E %s" % (
        rng.uniform(0.01, 9), rng.uniform(1e-4, 1e-2), date(rng), rng.uniform(0.01, 9), date(rng),
        rng.uniform(0.01, 9), date(rng), rng.uniform(0.01, 9), date(rng))
    line = first + codes + elements + uncertainties
    assert len(line) == 267, (len(line), line)
    return line


def main():
    out_path, target = sys.argv[1], int(sys.argv[2])
    rng = random.Random(20240611)
    epoch = "20240601"
    with open(out_path, "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=6, mtime=0) as packed:
        number = 0
        while raw.tell() < target:
            lines = []
            for _ in range(10000):
                number += 1
                lines.append(record(rng, number % 1000000, epoch))
            packed.write(("\n".join(lines) + "\n").encode("ascii"))
    print("%d records" % number)


if __name__ == "__main__":
    main()
