#!/usr/bin/python3
"""A whole test as a teacher and a candidate take it, with the real programs and synthetic input.

kvarton-cli builds the sample document (with a protocol template) in a scratch work folder; the built test
program is started there as a candidate starts it, on the X server of tests/support/xvfb-test.sh, and is
driven by xdotool: the name typed, both sections chosen, one question of every answer type answered (some
right, some wrong; a number with decimals typed with the desktop's decimal comma), the hint opened in the page, the marker set on the plan, the sound of the last question
played and the test stopped with that question unanswered. The protocol, the journal and the results table in
"DOCUM" are then read and checked. Both programs run as on a Russian teacher's desktop, in the locale
ru_RU.UTF-8 (decimal comma), in which every number they write or read must stay as in any other.

The main window is found by its title. The places of the controls come from the program's own layout report
(KVARTON_LAYOUT, see src/forms/layoutprobe.h), which the program writes whenever it waits for input; it names
every window and control with its rectangle on the screen, its state and its text, and the elements of the
page on show. Questions are drawn in random order: each one is recognised by its number in the window and its
entry controls are checked against its answer type before it is answered.

Usage: e2e_test.py BUILD_DIR SOURCE_DIR   (DISPLAY must name an X server of the test's own)
"""
import csv
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

BUILD, SOURCE = (os.path.abspath(a) for a in sys.argv[1:3])
TIMEOUT = 60  # seconds for any one thing the program is waited for

GROUP = "9Б"
POSITION = "ученик"
NAME = "Петров Иван Сергеевич"

# The desktop's locale: a decimal comma, as a Russian teacher's and candidate's.
LOCALE = "ru_RU.UTF-8"

# The sample's questions by their numbers: answer type as the window shows it, and what the candidate does.
# 11 questions; 8 answered right, 2 wrong, number 11 left unanswered.
TYPES = {1: "options", 2: "number", 3: "sequence", 4: "number", 5: "list", 6: "number", 7: "date",
         8: "correspondence", 9: "text", 10: "plan", 11: "options"}
RIGHT = {1, 3, 5, 6, 7, 8, 9, 10}
WRONG = {2, 4}
POINTS = {1: 1, 2: 1, 3: 2, 4: 2, 5: 1, 6: 1, 7: 1, 8: 2, 9: 1, 10: 2, 11: 1}


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


# ------------------------------------------------------------------------------------------------------------
# The layout report and the input

class Player:
    def __init__(self, layout_file):
        self.layout_file = layout_file
        self.process = None

    def report(self):
        try:
            with open(self.layout_file, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, json.JSONDecodeError):
            return None

    def wait(self, what, predicate, timeout=TIMEOUT):
        """Waits until predicate(report) gives a true value (which is returned)."""
        deadline = time.monotonic() + timeout
        last = None
        while time.monotonic() < deadline:
            if self.process and self.process.poll() is not None:
                raise Failure(f"the test program ended (status {self.process.returncode}) waiting for {what}")
            last = self.report()
            if last:
                try:
                    value = predicate(last)
                except (KeyError, IndexError, TypeError):
                    value = None
                if value:
                    return value
            time.sleep(0.05)
        raise Failure(f"timed out waiting for {what}; last layout: {json.dumps(last, ensure_ascii=False)[:3000]}")

    @staticmethod
    def window(report, name):
        for w in report["windows"]:
            if w["name"].lower() == name.lower():
                return w
        return None

    @staticmethod
    def control(report, window, name):
        w = Player.window(report, window)
        if not w:
            return None
        for c in w["controls"]:
            if c["name"].lower() == name.lower():
                return c
        return None

    def wait_control(self, window, name, condition=lambda c: True, what=None):
        return self.wait(what or f"{window}.{name}",
                         lambda r: (lambda c: c if c and condition(c) else None)(self.control(r, window, name)))

    def click_at(self, x, y, clicks=1):
        xdotool("mousemove", "--sync", str(x), str(y))
        xdotool("click", "--repeat", str(clicks), "--delay", "120", "1")

    def click(self, window, name, clicks=1):
        c = self.wait_control(window, name, lambda c: c["visible"] and c["enabled"],
                              f"{window}.{name} shown and enabled")
        self.click_at(c["x"] + c["w"] // 2, c["y"] + c["h"] // 2, clicks)
        return c


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=TIMEOUT)


def type_text(text):
    xdotool("type", "--delay", "40", text)


def key(name):
    xdotool("key", name)


# ------------------------------------------------------------------------------------------------------------
# The teacher's side

def patch_settings(path, values):
    """Sets fields of the one-record settings table (dBase) in place."""
    with open(path, "r+b") as f:
        data = bytearray(f.read())
        header_len, = struct.unpack_from("<H", data, 8)
        offset, pos = 1, 32
        fields = {}
        while data[pos] != 0x0D:
            name = data[pos:pos + 11].split(b"\0")[0].decode("ascii")
            fields[name] = (offset, data[pos + 16])
            offset += data[pos + 16]
            pos += 32
        for name, value in values.items():
            start, length = fields[name]
            data[header_len + start:header_len + start + length] = value.encode("ascii").rjust(length)
        f.seek(0)
        f.write(data)


def rtf(text):
    """Cyrillic text as RTF escapes of Windows-1251."""
    return "".join(c if ord(c) < 128 else "\\'%02x" % c.encode("cp1251")[0] for c in text)


def protocol_template():
    head = ("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0\\fs20\n"
            "fio:[SURNAME]\\par\ngroup:[GROUP]\\par\nposition:[DOLGN]\\par\ntest:[NAMETEST]\\par\n"
            "sections:[SECTION]\\par\nall:[QUEALL]\\par\nright:[QUETRUE]\\par\nwrong:[QUEFALSE]\\par\n"
            "missed:[QUEMISSED]\\par\npercent:[PERCENT]\\par\npoints:[BALLT]\\par\ngrade:[RESULT]\\par\n"
            "hints:[HINTON]\\par\n")
    # The first "\\par " of the row template is dropped from every row; the second ends the row.
    row = "[TABLEA]\\par row:[NUMTHEME];[TYPEANS];[COUNTATT];[FACTANS];[HINTUS];[BALLQ]\\par [TABLEA]\n"
    return head + row + "end\\par\n}\n"


def build_test(work, tmp):
    for name in ("sample.docx", "plan.png", "signal.wav"):
        shutil.copy(os.path.join(SOURCE, "examples", name), work)
    shutil.copy(os.path.join(BUILD, "TPTL.dbf"), work)
    # Sections chosen by the candidate, questions shuffled but labelled with their own numbers, no automatic
    # advance (the candidate picks every question), one attempt, hints, statistics and the journal on.
    patch_settings(os.path.join(work, "TPTL.dbf"),
                   {"T_SECT": "T", "Q_MIX": "3", "Q_AUTO": "F", "Q_REP": "1", "Q_HINT": "T", "Q_NEXT": "F",
                    "T_STAT": "T", "P_SSET": "T", "T_TIME": "T", "CMD_": "1"})
    with open(os.path.join(work, "protocol.rtf"), "w", encoding="ascii") as f:
        f.write(protocol_template())
    env = dict(os.environ, TMPDIR=tmp, LANG=LOCALE, LC_ALL=LOCALE)
    r = subprocess.run([os.path.join(BUILD, "kvarton-cli"), "build", "sample.docx", "--template", "protocol.rtf"],
                       cwd=work, env=env, capture_output=True, text=True, timeout=600)
    check(r.returncode == 0, f"kvarton-cli build failed ({r.returncode}):\n{r.stdout}\n{r.stderr}")
    check("Исполняемый тест создан!" in r.stdout, f"no success message:\n{r.stdout}")
    # The key check after the build finds every question answerable (a key such as 9.7=9.9 too).
    problems = [line for line in r.stdout.splitlines() if line.startswith("Вопрос ")]
    check(not problems, "the key check found questions that cannot be answered right:\n" + "\n".join(problems))
    program = os.path.join(work, "READYTEST", "sample_1")
    check(os.access(program, os.X_OK), "no READYTEST/sample_1")
    return program


# ------------------------------------------------------------------------------------------------------------
# The candidate's side

def question_number(text):
    m = re.search(r"Вопрос\s+(\d+)", text or "")
    return int(m.group(1)) if m else None


def shown_type(p, report):
    """The answer type of the open question, as its entry controls in the window show it."""
    c = lambda name: Player.control(report, "WinTest", name)
    if c("lblPla"):
        return "plan"
    if c("cboSpis"):
        return "list"
    if c("lblAn1"):
        return "correspondence" if "–" in c("lblAn1")["text"] else "sequence"
    if c("txtDV"):
        return {"string": "text"}.get(c("txtDV")["mask"], c("txtDV")["mask"])
    if c("LOt1")["visible"]:
        return "options"
    return None


def numbered_tiles(report):
    return [n for n in range(1, 10) if Player.control(report, "WinTest", f"LOt{n}")["visible"]]


def page(report):
    return Player.control(report, "WinTest", "Browser")["page"]


def element(report, ident):
    for e in page(report).get("elements", []):
        if e["id"].lower() == ident.lower():
            return e
    return None


def set_label(p, name, target):
    """Clicks a sequence or correspondence label until its last character is target."""
    for _ in range(10):
        c = p.wait_control("WinTest", name)
        if c["text"].endswith(target):
            return
        before = c["text"]
        p.click("WinTest", name)
        p.wait_control("WinTest", name, lambda c: c["text"] != before, f"{name} to change from {before}")
    raise Failure(f"{name} never showed {target}")


def answer(p, number):
    """Enters the answer of the open question (right or wrong as planned)."""
    if number == 1:  # 0110: options 2 and 3
        for n in (2, 3):
            p.click("WinTest", f"LOt{n}")
            p.wait_control("WinTest", f"BOt{n}", lambda c: c["text"].endswith("OT_1"), f"tile {n} pressed")
    elif number == 2:  # 51; 52 is wrong
        type_text("52")
        p.wait_control("WinTest", "txtDV", lambda c: c["text"] == "52")
    elif number == 3:  # 3241
        for n, digit in zip(range(1, 5), "3241"):
            set_label(p, f"lblAn{n}", digit)
    elif number == 4:  # the product of the drawn numbers; 1 is none of them
        # The page's text comes in the report a moment after the page changes.
        text = p.wait("the variant question's page", lambda r: (lambda t: t if "Найдите произведение" in t else None)(
            page(r).get("text", "")))
        check("Z1" not in text and "Z2" not in text, f"variant not substituted: {text!r}")
        type_text("1")
        p.wait_control("WinTest", "txtDV", lambda c: c["text"] == "1")
    elif number == 5:  # 180° from the shuffled list, chosen by keyboard search in the open list
        p.click("WinTest", "cboSpis")
        time.sleep(0.3)  # the list opens as a popup, which has no layout of its own
        type_text("18")
        key("Return")
        p.wait_control("WinTest", "cboSpis", lambda c: c["text"] == "180°", "180° chosen")
    elif number == 6:  # 9.7 to 9.9, typed with the desktop's decimal comma
        type_text("9,8")
        p.wait_control("WinTest", "txtDV", lambda c: c["text"] == "9,8")
    elif number == 7:  # 12.04.1961
        key("Home")
        type_text("12041961")
        p.wait_control("WinTest", "txtDV", lambda c: c["text"] == "12.04.1961")
    elif number == 8:  # ВБА
        for n, letter in zip(range(1, 4), "ВБА"):
            set_label(p, f"lblAn{n}", letter)
    elif number == 9:  # Ампер, after opening the hint in the page
        hint = p.wait("the hint button in the page", lambda r: (lambda e: e if e and e["shown"] else None)(
            element(r, "HBUT")))
        block = element(p.report(), "OBV")
        check(block is not None and not block["shown"], f"hint block shown before the click: {block}")
        p.click_at(hint["x"] + hint["w"] // 2, hint["y"] + hint["h"] // 2)
        p.wait("the hint block to open", lambda r: (lambda e: e and e["shown"])(element(r, "OBV")))
        check(element(p.report(), "HBUT")["height"] == "25px", "hint button not marked as used")
        p.click("WinTest", "txtDV")
        type_text("ампер")
        p.wait_control("WinTest", "txtDV", lambda c: c["text"].strip() == "ампер")
    elif number == 10:  # the stadium on the plan: 220, 40, 150 x 100 pixels of the picture
        p.click("WinTest", "twinPlan")
        img = p.wait_control("WinImage", "imgPlan", lambda c: c["visible"], "the plan picture")
        p.click_at(img["x"] + 295, img["y"] + 90)
        p.wait_control("WinImage", "lblZona", lambda c: abs(c["x"] - (img["x"] + 285)) <= 2
                       and abs(c["y"] - (img["y"] + 78)) <= 2, "the marker at the click")
        p.click("WinPlan", "ButOk")
        p.wait("the plan window to close", lambda r: Player.window(r, "WinPlan") is None)
        p.wait_control("WinTest", "lblPla", lambda c: c["text"] == "Маркер установлен!")
    else:
        raise Failure(f"no answer planned for question {number}")


def statistics_counts(report):
    out = []
    for name in ("lblQwR", "lblQwN", "lblQwO"):
        m = re.search(r"(\d+)\s*\(", Player.control(report, "WinTest", name)["text"])
        out.append(int(m.group(1)) if m else 0)
    return out


def take_test(p):
    title = "Kvarton-QZ (sample_1)"
    deadline = time.monotonic() + TIMEOUT
    while True:
        r = subprocess.run(["xdotool", "search", "--name", "^" + re.escape(title) + "$"], capture_output=True,
                           text=True)
        if r.returncode == 0 and r.stdout.strip():
            xid = r.stdout.split()[0]
            break
        check(time.monotonic() < deadline, f"no window titled {title}")
        time.sleep(0.1)
    report = p.wait("the test window", lambda r: (lambda w: r if w and w["title"] == title else None)(
        Player.window(r, "WinTest")))
    check(Player.window(report, "WinTest")["xid"] == xid, "the titled window is not the test window")
    p.wait("the title page", lambda r: "Тестирование знаний" in page(r).get("text", ""))

    for box, text in (("txtGrup", GROUP), ("txtDolgn", POSITION), ("txtFio", NAME)):
        p.click("WinTest", box)
        type_text(text)
        p.wait_control("WinTest", box, lambda c: c["text"] == text, f"{box} to read {text}")

    # Start, and both sections chosen in the section window.
    p.click("WinTest", "Start")
    grid = p.wait_control("WinSect", "Grid1", lambda c: len(c["rows"]) == 2, "the section window")
    check([row["cells"][1].split()[-1] for row in grid["rows"]] == ["Математика", "Естествознание"],
          f"sections: {grid['rows']}")
    for n in (1, 2):
        p.click_at(*centre(p.wait_control("WinSect", "Grid1")["rows"][n - 1]), clicks=2)
        p.wait_control("WinSect", "Grid1", lambda c: c["rows"][n - 1]["cells"][0] == "1", f"section {n} chosen")
    p.click("WinSect", "twinOk")
    report = p.wait_control("WinTest", "Start", lambda c: c["text"] == "Стоп тест", "the test to start")
    report = p.report()
    check(Player.control(report, "WinTest", "lblBrw")["text"].strip() == "11 вопросов",
          "question count: " + Player.control(report, "WinTest", "lblBrw")["text"])
    check(Player.control(report, "WinTest", "lblTema")["text"] == " (Раздел: 1 2 )",
          "section line: " + Player.control(report, "WinTest", "lblTema")["text"])
    check(not Player.control(report, "WinTest", "txtFio")["enabled"], "name box still enabled")
    p.wait("the description page", lambda r: "Этот короткий тест" in page(r).get("text", ""))

    rows = p.wait_control("WinTest", "Grid1", lambda c: len(c["rows"]) == 11 and all(
        question_number(row["cells"][0]) for row in c["rows"]), "the question list")["rows"]
    order = [question_number(row["cells"][0]) for row in rows]
    check(sorted(order) == list(range(1, 12)), f"question list: {order}")

    answered = []
    for row_index, number in enumerate(order):
        if number == 11:
            continue
        row = p.wait_control("WinTest", "Grid1")["rows"][row_index]
        p.click_at(*centre(row), clicks=2)
        report = p.wait("question %d to open" % number, lambda r: r if question_number(
            Player.control(r, "WinTest", "lblNQ")["text"]) == number and Player.control(
            r, "WinTest", "OtR")["enabled"] else None)
        kind = shown_type(p, report)
        check(kind == TYPES[number], f"question {number}: the window shows {kind}, expected {TYPES[number]}")
        if number == 1:
            check(numbered_tiles(report) == [1, 2, 3, 4], f"numbered tiles: {numbered_tiles(report)}")
        if number in (1, 5, 10):
            check(Player.control(report, "WinTest", "twinPlan")["enabled"] == (number == 10), "plan button state")
        answer(p, number)
        before = statistics_counts(p.report())
        p.click("WinTest", "OtR")
        answered.append(number)
        right = len([n for n in answered if n in RIGHT])
        wrong = len(answered) - right
        p.wait(f"question {number} to be judged", lambda r: statistics_counts(r) == [right, wrong, 11 - len(answered)]
               and not Player.control(r, "WinTest", "OtR")["enabled"])
        check(before != statistics_counts(p.report()), "statistics unchanged")

    # The last question is opened and its sound played, and it is left without an answer: the test is stopped
    # with it open, and the confirmation is answered "Да".
    last = p.wait_control("WinTest", "Grid1")["rows"][order.index(11)]
    p.click_at(*centre(last), clicks=2)
    report = p.wait("question 11 to open", lambda r: r if question_number(
        Player.control(r, "WinTest", "lblNQ")["text"]) == 11 and Player.control(r, "WinTest", "OtR")["enabled"]
        else None)
    check(shown_type(p, report) == "options" and numbered_tiles(report) == [1, 2, 3],
          f"question 11: {shown_type(p, report)} with tiles {numbered_tiles(report)}")
    p.click("WinTest", "twinSound")
    p.click("WinTest", "Start")
    box = p.wait("the confirmation", lambda r: next((w for w in r["windows"] if w["name"].startswith("WinMsg")),
                                                    None))
    message = Player.control(p.report(), box["name"], "lblMess")["text"]
    check(message == "Вы хотите прервать тестирование ?", f"confirmation text: {message!r}")
    check(Player.control(p.report(), box["name"], "But1")["text"] == "Да", "first button is not Да")
    p.click(box["name"], "But1")
    p.wait_control("WinTest", "Start", lambda c: c["text"] == "Старт тест", "the test to end")
    result = p.wait("the result page", lambda r: page(r)["text"] if "Вопросов 11" in page(r).get("text", "")
                    else None)
    for expected in ("Пример теста Kvarton", NAME, "Верно - 8", "Неверно - 2", "Осталось - 1", "Процент - 73",
                     "Балл - 11", "Хорошо"):
        check(expected in re.sub(r"\s+", " ", result), f"result page lacks {expected!r}: {result!r}")
    check(Player.control(p.report(), "WinTest", "txtFio")["text"] == "", "name box not cleared")

    # The close button ends the program.
    p.click("WinTest", "ButClose")
    try:
        status = p.process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure("the test program did not end after its close button")
    check(status == 0, f"the test program ended with status {status}")
    return order


def centre(c):
    return c["x"] + c["w"] // 2, c["y"] + c["h"] // 2


# ------------------------------------------------------------------------------------------------------------
# The files left in DOCUM

def read_rtf(path):
    """The text of an RTF file in Windows-1251, its \\'xx escapes turned into the characters they stand for."""
    with open(path, "rb") as f:
        data = f.read()
    return re.sub(rb"\\'([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]), data).decode("cp1251")


def check_documents(docum):
    names = sorted(os.listdir(docum))
    protocol = os.path.join(docum, NAME + "_1.rtf")
    check(os.path.exists(protocol), f"no protocol {NAME}_1.rtf in DOCUM: {names}")
    text = read_rtf(protocol)
    for expected in (f"fio: {NAME}\\par", f"group: {GROUP}\\par", f"position: {POSITION}\\par",
                     "test: Пример теста Kvarton\\par", "sections: 1.Математика 2.Естествознание",
                     "all:  11\\par", "right:   8\\par", "wrong:   2\\par", "missed:   1\\par",
                     "percent:  72.7\\par", "points:   11\\par", "grade: Хорошо\\par", "hints: Включено\\par"):
        check(expected in text, f"protocol lacks {expected!r}:\n{text}")
    rows = {}
    for m in re.finditer(r"row:(\d+);([^;]*);(\d+);([^;]*);([^;]*);([^\\]*)\\par", text):
        rows[int(m.group(1))] = m.groups()[1:]
    check(sorted(rows) == list(range(1, 12)), f"protocol rows: {sorted(rows)}\n{text}")
    for n, (state, attempts, given, hint, points) in rows.items():
        want = "Верно" if n in RIGHT else "Неверно" if n in WRONG else ""
        check(state.strip() == want, f"question {n}: state {state!r}, expected {want!r}")
        check(attempts == ("0" if n == 11 else "1"), f"question {n}: attempts {attempts}")
        check(hint.strip() == ("Да" if n == 9 else "Нет"), f"question {n}: hint {hint!r}")
        check(int(points) == POINTS[n], f"question {n}: points {points}")
    for n, given in ((1, "0110"), (2, "52"), (3, "3241"), (4, "1"), (5, "180°"), (6, "9.8"), (7, "12.04.1961"),
                     (8, "ВБА"), (9, "АМПЕР"), (11, "")):
        check(rows[n][2] == given, f"question {n}: answer given {rows[n][2]!r}, expected {given!r}")
    check(rows[10][2].startswith("PLAN: "), f"plan answer {rows[10][2]!r}")

    journal = os.path.join(docum, "sample_1.rtf")
    check(os.path.exists(journal), f"no journal sample_1.rtf in DOCUM: {names}")
    text = read_rtf(journal)
    for expected in ("ВЕДОМОСТЬ ПРОВЕРКИ ЗНАНИЙ", "Пример теста Kvarton", NAME, GROUP, POSITION, "72.7", "Хорошо",
                     "%%%"):
        check(expected in text, f"journal lacks {expected!r}")
    check(text.count(NAME) == 1, "the journal has more than one row of the candidate")

    table = os.path.join(docum, "sample_1.csv")
    check(os.path.exists(table), f"no results table sample_1.csv in DOCUM: {names}")
    with open(table, encoding="utf-8-sig", newline="") as f:
        lines = list(csv.DictReader(f, delimiter=";"))
    check(len(lines) == 1, f"results table rows: {lines}")
    got = lines[0]
    want = {"Группа": GROUP, "Должность": POSITION, "Фамилия Имя Отчество": NAME, "Тест": "Пример теста Kvarton",
            "Разделы": "1.Математика 2.Естествознание", "Вопросов": "11", "Верно": "8", "Неверно": "2",
            "Без ответа": "1", "Баллы": "11", "Процент": "72,7", "Оценка": "Хорошо", "Подсказки": "1"}
    for k, v in want.items():
        check(got.get(k) == v, f"results table {k}: {got.get(k)!r}, expected {v!r}")
    check(re.fullmatch(r"\d\d\.\d\d\.\d{4}", got["Дата"]) and re.fullmatch(r"\d\d:\d\d:\d\d", got["Начало"])
          and got["Начало"] <= got["Окончание"], f"results table times: {got}")

    # The answers table: every question of the run under the key that ends its results-table row.
    answers = os.path.join(docum, "sample_1-answers.csv")
    check(os.path.exists(answers), f"no answers table sample_1-answers.csv in DOCUM: {names}")
    with open(answers, encoding="utf-8-sig", newline="") as f:
        rows = {int(r["Вопрос"]): r for r in csv.DictReader(f, delimiter=";")}
    check(sorted(rows) == list(range(1, 12)), f"answers table questions: {sorted(rows)}")
    given = {1: "0110", 2: "52", 3: "3241", 4: "1", 5: "180°", 6: "9.8", 7: "12.04.1961", 8: "ВБА", 9: "АМПЕР", 11: ""}
    for n, r in rows.items():
        verdict = "верно" if n in RIGHT else "неверно" if n in WRONG else "нет ответа"
        check(r["Ключ прогона"] == got["Ключ прогона"] and r["Фамилия Имя Отчество"] == NAME,
              f"answers row {n}: {r}")
        check(r["Результат"] == verdict and r["Подсказка"] == ("да" if n == 9 else "нет")
              and r["Попыток"] == ("0" if n == 11 else "1"), f"answers row {n}: {r}")
        check(int(r["Баллов получено"]) == (POINTS[n] if n in RIGHT else 0), f"answers row {n} points: {r}")
        check(r["Ответ"] == given[n] if n in given else r["Ответ"].startswith("PLAN: "), f"answers row {n}: {r}")
    # Besides the folder's hidden lock file, nothing else.
    check({n for n in names if not n.startswith(".")} ==
          {NAME + "_1.rtf", "sample_1.rtf", "sample_1.csv", "sample_1-answers.csv"}, f"DOCUM holds {names}")


def main():
    if not os.environ.get("DISPLAY"):
        print("e2e_test.py: no DISPLAY (run it through tests/support/xvfb-test.sh)", file=sys.stderr)
        return 1
    installed = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    if not any(name.lower().replace("-", "") == LOCALE.lower().replace("-", "") for name in installed):
        print(f"e2e_test.py: the locale {LOCALE} is missing (scripts/packages.sh generates it)", file=sys.stderr)
        return 1
    scratch = tempfile.mkdtemp(prefix="kv-e2e-")
    work = os.path.join(scratch, "work")
    tmp = os.path.join(scratch, "tmp")
    os.makedirs(work)
    os.makedirs(tmp)
    p = Player(os.path.join(scratch, "layout.json"))
    log = open(os.path.join(scratch, "player.log"), "w+")
    try:
        program = build_test(work, tmp)
        # Typed text is Cyrillic: the keyboard of this X server gets the Russian layout, so that every
        # character has a key of its own (a key remapped for one character on the fly races the program's
        # reading of the keyboard map).
        subprocess.run(["setxkbmap", "-layout", "ru"], check=True, timeout=TIMEOUT)
        folder = os.path.dirname(program)
        env = dict(os.environ, TMPDIR=tmp, KVARTON_LAYOUT=p.layout_file, LANG=LOCALE, LC_ALL=LOCALE)
        p.process = subprocess.Popen([program], cwd=folder, env=env, stdout=log, stderr=subprocess.STDOUT)
        order = take_test(p)
        check_documents(os.path.join(folder, "DOCUM"))
        # The shared parent of the private scratch folders stays; the program's own folder is gone.
        kvts = os.path.join(tmp, "kvts")
        check(not os.path.isdir(kvts) or os.listdir(kvts) == [], f"scratch folders left behind: {os.listdir(kvts)}")
        print("end-to-end test passed; questions in the order", order)
        return 0
    except Failure as e:
        print("FAIL:", e, file=sys.stderr)
        log.seek(0)
        print("--- test program output ---\n" + log.read()[-4000:], file=sys.stderr)
        return 1
    finally:
        if p.process and p.process.poll() is None:
            p.process.terminate()
            try:
                p.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.process.kill()
        log.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
