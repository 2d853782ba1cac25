#!/usr/bin/env python3
"""Writes the built-in RTF texts: text/THLP.rtf (help for the candidate, ends in a zero byte) and
text/TLOG.rtf (template of the testing journal). Run from this folder after editing the texts below."""


def rtf(text):
    """Cyrillic letters as \\'hh escapes of code page 1251."""
    out = []
    for ch in text:
        b = ch.encode("cp1251")[0]
        out.append(ch if b < 0x80 else "\\'%02x" % b)
    return "".join(out)


HEAD = (r"{\rtf1\ansi\ansicpg1251\deff0\deflang1049"
        r"{\fonttbl{\f0\fswiss\fcharset204 Arial;}{\f1\fswiss\fcharset204 Arial CYR;}}"
        r"{\colortbl;\red0\green0\blue0;\red0\green0\blue128;}" "\r\n")

HELP = [
    ("b", "Как проходить тестирование"),
    ("", "1. Введите группу, должность и фамилию, имя, отчество и нажмите кнопку начала теста."),
    ("", "2. Выберите вопрос в списке слева. Текст вопроса появится в центре окна."),
    ("", "3. Дайте ответ: отметьте варианты, введите текст, число или дату, расставьте порядок "
         "или соответствие, выберите значение из списка или укажите зону на плане."),
    ("", "4. Нажмите кнопку готовности ответа. Число попыток на вопрос может быть ограничено."),
    ("", "5. Подсказка, если она разрешена, открывается кнопкой над текстом вопроса; "
         "её использование отмечается в протоколе."),
    ("", "6. Время теста и время вопроса показаны на панели таймера. "
         "По истечении времени тест завершается сам."),
    ("", "7. Тест заканчивается, когда даны ответы на все вопросы, или по кнопке остановки. "
         "После этого показывается результат."),
]


def write_help():
    body = [HEAD, r"\viewkind4\uc1\pard\f0\fs22" "\r\n"]
    for style, line in HELP:
        if style == "b":
            body.append(r"\qc\b\fs26 " + rtf(line) + r"\b0\fs22\par\ql\par" "\r\n")
        else:
            body.append(rtf(line) + r"\par" "\r\n")
    body.append("}")
    data = "".join(body).encode("ascii") + b"\0"
    open("text/THLP.rtf", "wb").write(data)


def cells(widths):
    out, edge = [], 0
    for w in widths:
        edge += w
        out.append(r"\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10"
                   r"\cellx%d" % (edge - 426))
    return "".join(out)


def write_journal():
    """The journal's head, row template and foot. The row template runs from the first TABLEA to the end of the
    last one; the writer turns each TABLEA into a blank and deletes the first "\\par " of it, so the template
    holds "TABLEA\\par " with the blank, and the rows then follow each other as one table. The blank left at
    the start of every row falls into the narrow empty first column."""
    widths = [142, 1135, 1843, 4110, 993, 1984]
    row = r"\trowd\trgaph70\trleft-426" + cells(widths)
    heading = ["", "Дата", "Группа\\line Должность", "Фамилия Имя Отчество", "Процент", "Оценка"]
    parts = [HEAD,
             r"\paperw11906\paperh16838\margl1701\margr850\margt1134\margb1134" "\r\n",
             r"\pard\plain\brdrb\brdrs\brdrw10\brsp20\b\f0\fs24 Kvarton-QZ\b0\par" "\r\n",
             r"\pard\plain\qc\f1\fs24 " + rtf("ВЕДОМОСТЬ ПРОВЕРКИ ЗНАНИЙ") + r"\par" "\r\n",
             r"\par" "\r\n",
             r"{\cf2 NAMETEST}\par" "\r\n",
             r"\par" "\r\n",
             row + "\r\n"]
    for text in heading:
        parts.append(r"\pard\plain\intbl\qc\b\f0\fs20 " + rtf(text) + r"\cell" "\r\n")
    parts.append(r"\row" "\r\n")
    parts.append(r"\pard\plain\f0\fs20 TABLEA\par " "\r\n")
    parts.append(row + "\r\n")
    for align, text in [("qc", ""), ("qc", "DATETEST"), ("ql", "GROUP DOLGN"), ("ql", "SURNAME"),
                        ("qc", "PERCENT"), ("qc", "RESULT")]:
        parts.append(r"\pard\plain\intbl\%s\f0\fs18\cf2 %s\cell" % (align, text) + "\r\n")
    parts.append(r"\row" "\r\n")
    parts.append(r"\pard\plain\f0\fs20 TABLEA\par " "\r\n")
    parts.append(r"\pard\plain\f0\fs20\par" "\r\n}")
    open("text/TLOG.rtf", "wb").write("".join(parts).encode("ascii"))


write_help()
write_journal()
