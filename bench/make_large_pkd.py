#!/usr/bin/python3
"""Writes a test file (.pkd) with N media entries of a few bytes each: make_large_pkd.py N OUT.pkd

Ten text questions, a description showing the first picture, and the pictures pic000001.gif on.
"""
import bz2
import sys


def masked(text, mark26, mark0):
    data = bz2.compress(text.encode("cp1251"), 9)
    return data.replace(b"\x1a", mark26).replace(b"\x00", mark0)


def main():
    count = int(sys.argv[1])
    out = sys.argv[2]
    index = "\r\n".join("%d|1|%d|1 |S|answer| | | |" % (q, q) for q in range(1, 11))
    content = "<style></style></head>\r\n[DESCR]<p>Many pictures <img src=\"pic000001.gif\"></p>[DESCR]"
    for q in range(1, 11):
        content += "[QUE%d]<p><img src=\"pic%06d.gif\"></p>[QUE%d]\r\n" % (q, q, q)
    content += "[RESULT]BALL:5=good:0=poor[RESULT]"
    entries = [(b"pic%06d.gif" % i, b"GIF89a%d" % i) for i in range(1, count + 1)]
    entries.append((b"testd", masked(index, b"%DATA", b"%RND0")))
    entries.append((b"testc", masked(content, b"%QUE0", b"%TEST")))
    comment = "Large archive:Kvarton-QZ=3.5=pk10~htmdb!!1:All:10:10:5*".encode("cp1251")
    descr = b"CMNT#%d^" % len(comment) + b"".join(b"%s#%d^" % (n, len(d)) for n, d in entries)
    with open(out, "wb") as f:
        f.write(b"%8d" % len(descr))
        f.write(descr)
        f.write(comment)
        for _, d in entries:
            f.write(d)


if __name__ == "__main__":
    main()
