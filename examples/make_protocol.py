#!/usr/bin/python3
"""Writes examples/protocol.rtf, a protocol form a teacher can use as it is or start from.

The form is an RTF document in Windows-1251 whose values are marked by words in square brackets: the candidate,
the test and its result at the top, then a table with a row per question (the part between the two [TABLEA]
marks, repeated for each question) and a table with a row per chosen section (between the [TABLES] marks). The
repeated parts hold nothing but a table row, so that the rows make one table; the first column is centred,
as the program puts a blank where each mark stood.
Run it from anywhere:
    /usr/bin/python3 examples/make_protocol.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# A4 with margins of 3 cm on the left and 1.5 cm on the right: the width of the text in twips.
TEXT_WIDTH = 11906 - 1701 - 850


def text(s):
    """RTF text: ASCII as it is, the rest as Windows-1251 escapes."""
    out = []
    for ch in s:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("\\'%02x" % ch.encode("cp1251")[0])
    return "".join(out)


def table_row(cells, widths, header=False):
    """One row of a bordered table: cells are (RTF content, alignment) pairs, widths in twips."""
    border = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
    shade = "\\clcbpat2\\clshdng2500" if header else ""
    row = "\\trowd\\trgaph70\\trleft0" + ("\\trhdr" if header else "")
    edge = 0
    for width in widths:
        edge += width
        row += "%s%s\\clvertalc\\cellx%d" % (border, shade, edge)
    row += "\n"
    for content, align in cells:
        row += "\\pard\\intbl\\%s{\\fs20%s %s}\\cell\n" % (align, "\\b" if header else "", content)
    return row + "\\row\n"


def columns(*fixed):
    """Column widths in twips: the first column takes what the others leave of the text width."""
    return [TEXT_WIDTH - sum(fixed)] + list(fixed)


def protocol():
    head = (
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\n"
        "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green200\\blue200;}\n"
        "\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134\n"
        "\\f0\\fs22\n"
    )
    body = [
        "\\pard\\qc\\sa60{\\b\\fs32 %s}\\par\n" % text("Протокол тестирования"),
        "\\pard\\qc\\sa240{\\fs26 [NAMETEST]}\\par\n",
        "\\pard\\sa60\\tx3400\\tx6400 %s{\\b [SURNAME]}\\par\n" % text("Испытуемый:"),
        "%s[GROUP]\\tab %s[DOLGN]\\par\n" % (text("Группа:"), text("Должность:")),
        "%s [DATETEST]\\tab %s[TIMESTART] -[TIMEEND]\\tab %s[TIMETEST] %s\\par\n"
        % (text("Дата:"), text("Время:"), text("Отведено:"), text("мин")),
        "\\pard\\sa240 %s[SECTION]\\par\n" % text("Разделы:"),
        "\\pard\\sa60\\tx2300\\tx4400\\tx6600 %s[QUEALL]\\tab %s[QUETRUE]\\tab %s[QUEFALSE]\\tab %s[QUEMISSED]\\par\n"
        % (text("Вопросов:"), text("Верно:"), text("Неверно:"), text("Без ответа:")),
        "%s[PERCENT] %%\\tab %s[BALLT]\\tab %s[HINTCNT]\\par\n"
        % (text("Верных ответов:"), text("Баллы:"), text("Подсказок:")),
        "\\pard\\sb120\\sa240{\\b\\fs26 %s[RESULT]}\\par\n" % text("Оценка:"),
    ]

    # Number, question, answer, verdict, attempts, hint, points; the question takes the rest.
    q_widths = columns(1800, 1050, 1100, 1200, 900)
    q_widths = [450, q_widths[0] - 450] + q_widths[1:]
    body.append("\\pard\\keepn\\sa120{\\b %s}\\par\n" % text("Ответы на вопросы"))
    body.append(table_row([(text("№"), "qc"), (text("Вопрос"), "ql"), (text("Ответ"), "ql"),
                           (text("Итог"), "qc"), (text("Попыток"), "qc"), (text("Подсказка"), "qc"),
                           (text("Баллы"), "qc")], q_widths, header=True))
    body.append("[TABLEA]" + table_row(
        [("[NUMTEST]", "qc"), ("{\\fs18 [TEXTQUE]}", "ql"), ("[FACTANS]", "ql"), ("[TYPEANS]", "qc"),
         ("[COUNTATT]", "qc"), ("[HINTUS]", "qc"), ("[BALLQ]", "qr")], q_widths) + "[TABLEA]")

    # Section, questions, right, wrong, unanswered, percent, points.
    s_widths = columns(1250, 850, 1000, 1150, 1050, 900)
    body.append("\\pard\\keepn\\sb360\\sa120{\\b %s}\\par\n" % text("Итоги по разделам"))
    body.append(table_row([(text("Раздел"), "qc"), (text("Вопросов"), "qc"), (text("Верно"), "qc"),
                           (text("Неверно"), "qc"), (text("Без ответа"), "qc"), (text("Процент"), "qc"),
                           (text("Баллы"), "qc")], s_widths, header=True))
    body.append("[TABLES]" + table_row(
        [("[SECTNAME]", "qc"), ("[SECTQUE]", "qr"), ("[SECTTRUE]", "qr"), ("[SECTFALSE]", "qr"),
         ("[SECTMISS]", "qr"), ("[SECTPERC]", "qr"), ("[SECTBALL]", "qr")], s_widths) + "[TABLES]")

    body.append("\\pard\\sb720 %s\\tab ____________________\\par\n" % text("Преподаватель:"))
    return head + "".join(body) + "}\n"


def main():
    data = protocol()
    data.encode("ascii")  # everything outside ASCII is escaped
    with open(os.path.join(HERE, "protocol.rtf"), "w", newline="\r\n") as f:
        f.write(data)


if __name__ == "__main__":
    main()
