#!/usr/bin/python3
"""Writes a test document with N questions, for timing the build: make_questions_doc.py N OUT.docx

Option-choice and text questions take turns; one section holds them all.
"""
import sys

import docx


def main():
    count = int(sys.argv[1])
    out = sys.argv[2]
    d = docx.Document()
    d.core_properties.author = "Kvarton"
    for text in [
        "[HEADER]Timing test, %d questions[HEADER]" % count,
        "[DESCR]Answer every question.[DESCR]",
        "[SECTION]1:Main:%d:0:60*[SECTION]" % count,
        "[RESULT]PROC:80=good:50=fair:0=poor[RESULT]",
    ]:
        d.add_paragraph(text)
    for n in range(1, count + 1):
        if n % 2:
            d.add_paragraph("[QUE]Question %d: which of these numbers are odd? 1) %d 2) %d 3) %d" % (n, 2 * n, 2 * n + 1, 2 * n + 3))
            d.add_paragraph("[DETAIL]011:2:1[DETAIL][QUE]")
        else:
            d.add_paragraph("[QUE]Question %d: write the word \"answer%d\".[HINT]It ends with %d.[HINT]" % (n, n, n))
            d.add_paragraph("[DETAIL]Sanswer%d:1:1[DETAIL][QUE]" % n)
    d.save(out)


if __name__ == "__main__":
    main()
