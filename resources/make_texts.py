#!/usr/bin/env python3
"""Writes the built-in texts: text/THLP.html (help for the candidate, HTML for the test window's rich-text
box, ends in a zero byte) and text/TLOG.rtf (template of the testing journal). Run from this folder after editing the texts below."""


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

# The candidate's help in the test window, shown in a read-only rich-text box: HTML in code page 1251,
# ending in a zero byte like every text resource.
HELP_HEAD = ("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
             "</head><body style=\"font-family: Arial; font-size: 10pt; color: #000000\">\r\n")
HELP = [
    ("h", "Порядок работы"),
    ("", "Введите название группы, при необходимости должность, и фамилию, имя, отчество."),
    ("", "Если тест состоит из нескольких разделов, выберите нужные разделы."),
    ("", "Нажмите кнопку [Старт тест] - начнётся отсчёт времени тестирования."),
    ("", "Откройте вопрос двойным щелчком в списке вопросов справа."),
    ("", "Выбрав или введя ответ, нажмите кнопку [Ответ готов]. До этого выбор можно изменить, "
         "введя ответ заново."),
    ("", "Чтобы закончить тестирование досрочно, нажмите кнопку [Стоп тест]."),
    ("h", "Выбор, ввод ответов"),
    ("", "Выбор правильных вариантов: каждое нажатие кнопки включает или выключает её."),
    ("", "Ввод ответа: наберите ответ в поле ввода."),
    ("", "Выбор правильной последовательности: каждое нажатие кнопки меняет её номер."),
    ("", "Установление соответствия: каждое нажатие кнопки меняет сопоставленное значение."),
    ("", "Выбор из списка: выберите ответ в раскрывающемся списке."),
]


def write_help():
    body = [HELP_HEAD]
    for style, line in HELP:
        text = line.encode("cp1251").decode("latin-1")
        if style == "h":
            body.append("<p align=\"center\" style=\"color: #000080; font-size: 13pt\"><b>%s</b></p>\r\n" % text)
        else:
            body.append("<p style=\"margin: 2px 10px\">%s</p>\r\n" % text)
    body.append("</body></html>")
    data = "".join(body).encode("latin-1") + b"\0"
    open("text/THLP.html", "wb").write(data)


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
