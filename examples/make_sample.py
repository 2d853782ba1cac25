#!/usr/bin/python3
"""Writes the sample test document examples/sample.docx and its media files.

The sample is a short school-level test in Russian that uses every block of the markup and every answer
type: two sections, a grading rule, a description with a picture, a hint, a sound and a plan-zone question
with its plan picture. Run it from anywhere (python3-docx and PIL are needed):
    /usr/bin/python3 examples/make_sample.py
The document, "signal.wav" and "plan.png" are written beside this script and committed.
"""
import datetime
import io
import math
import os
import struct
import wave

import docx
from docx.shared import Cm, Pt
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
SOUND = "signal.wav"
PLAN = "plan.png"

# The stadium on the plan: left, top, width and height in pixels. The plan-zone answer is built from it.
STADIUM = (220, 40, 150, 100)


def font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                 "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def write_sound(path, seconds=0.3, frequency=440, rate=8000):
    """A short 440 Hz tone (the note A), 16-bit mono, with soft edges so that it does not click."""
    count = int(seconds * rate)
    edge = rate // 100
    frames = bytearray()
    for i in range(count):
        gain = min(1.0, i / edge, (count - 1 - i) / edge)
        frames += struct.pack("<h", int(12000 * gain * math.sin(2 * math.pi * frequency * i / rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def write_plan(path):
    """A 400 x 300 plan of a school ground: building, stadium, garden and pond, each labelled."""
    image = Image.new("RGB", (400, 300), (245, 245, 235))
    draw = ImageDraw.Draw(image)
    label = font(14)
    x, y, w, h = STADIUM
    areas = [
        ((30, 40, 190, 150), (200, 120, 90), "Школа"),
        ((x, y, x + w, y + h), (90, 180, 90), "Стадион"),
        ((30, 190, 190, 270), (230, 200, 80), "Сад"),
        ((240, 180, 370, 270), (90, 150, 230), "Пруд"),
    ]
    for box, colour, name in areas:
        draw.rectangle(box, fill=colour, outline=(60, 60, 60), width=2)
        cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
        draw.text((cx, cy), name, fill=(20, 20, 20), font=label, anchor="mm")
    draw.rectangle((0, 0, 399, 299), outline=(60, 60, 60), width=1)
    image.save(path, optimize=True)


def banner():
    """The picture of the description: a small banner with coloured squares."""
    image = Image.new("RGB", (240, 60), (255, 255, 255))
    draw = ImageDraw.Draw(image)
    for i, colour in enumerate(((220, 60, 60), (240, 170, 40), (60, 170, 80), (60, 110, 220))):
        draw.rectangle((10 + 30 * i, 15, 35 + 30 * i, 40), fill=colour)
    draw.text((135, 28), "Тест", fill=(40, 40, 40), font=font(24), anchor="lm")
    data = io.BytesIO()
    image.save(data, format="PNG", optimize=True)
    data.seek(0)
    return data


def new_document():
    d = docx.Document()
    # Fixed metadata keeps the committed document stable between runs.
    props = d.core_properties
    props.author = "Kvarton"
    props.last_modified_by = "Kvarton"
    props.comments = ""
    props.title = "Пример теста"
    props.created = props.modified = datetime.datetime(2026, 1, 1)
    style = d.styles["Normal"]
    style.font.name = "Arial"
    style.font.size = Pt(12)
    return d


def paragraphs(d, texts):
    for t in texts:
        d.add_paragraph(t)


def sample():
    write_sound(os.path.join(HERE, SOUND))
    write_plan(os.path.join(HERE, PLAN))

    d = new_document()
    paragraphs(d, [
        "[HEADER]Пример теста Kvarton[HEADER]",
    ])
    p = d.add_paragraph("[DESCR]")
    p.add_run().add_picture(banner(), width=Cm(6))
    paragraphs(d, [
        "Этот короткий тест показывает все типы вопросов. В нём два раздела: «Математика» и «Естествознание», "
        "на каждый отводится 10 минут.",
        "Выберите вопрос в списке, введите ответ и нажмите кнопку «Ответ готов». Оценка ставится по проценту "
        "правильных ответов.[DESCR]",
        "[SECTION]1:Математика:5:0:10*2:Естествознание:6:0:10*[SECTION]",
        "[RESULT]PROC:80=Отлично:50=Хорошо:0=Нужно повторить материал[RESULT]",
    ])

    # Section 1: mathematics.
    paragraphs(d, [
        "[QUE]Какие из этих чисел простые? Отметьте все верные варианты.",
        "1) 4",
        "2) 5",
        "3) 7",
        "4) 9",
        "[DETAIL]0110:1:1[DETAIL][QUE]",

        "[QUE]Сколько будет 17 умножить на 3?",
        "[DETAIL]N51:1:1[DETAIL][QUE]",

        "[QUE]Расположите числа в порядке возрастания: на кнопке с номером числа установите его место "
        "в ряду (1 — самое маленькое).",
        "1) 0,5",
        "2) 1/3",
        "3) 0,75",
        "4) 1/10",
        "[DETAIL]R3241:2:1[DETAIL][QUE]",

        "[QUE]Найдите произведение чисел Z1 и Z2.",
        "[DETAIL]Z42,56,72=6,7*7,8*8,9:2:1[DETAIL][QUE]",

        "[QUE]Чему равна сумма углов треугольника? Выберите ответ из списка.",
        "[DETAIL]V3=90°,120°,180°,360°:1:1[DETAIL][QUE]",
    ])

    # Section 2: natural science. The square of "м/с2" is a superscript run.
    p = d.add_paragraph("[QUE]Чему равно ускорение свободного падения у поверхности Земли в м/с")
    p.add_run("2").font.superscript = True
    p.add_run("? Введите число с одним знаком после точки.")
    paragraphs(d, [
        "[DETAIL]N9.7=9.9:1:2[DETAIL][QUE]",

        "[QUE]Когда Юрий Гагарин совершил первый в мире полёт в космос? Введите дату.",
        "[DETAIL]D12.04.1961:1:2[DETAIL][QUE]",

        "[QUE]Установите соответствие между учёными и их открытиями: на кнопке с номером учёного "
        "установите букву его открытия.",
        "1) Исаак Ньютон",
        "2) Дмитрий Менделеев",
        "3) Александр Попов",
        "А) радиосвязь",
        "Б) периодический закон химических элементов",
        "В) закон всемирного тяготения",
        "[DETAIL]IВБА:2:2[DETAIL][QUE]",

        "[QUE]Как называется единица измерения силы электрического тока?",
        "[HINT]Она названа в честь французского физика Андре-Мари Ампера.[HINT]",
        "[DETAIL]SАмпер==А:1:2[DETAIL][QUE]",

        "[QUE]На плане школьного участка отметьте стадион: откройте план кнопкой «План», щёлкните "
        "по стадиону и нажмите «Ok».",
        f"[PLAN]{PLAN}[PLAN]",
        "[DETAIL]P{} {} {} {}:2:2[DETAIL][QUE]".format(*STADIUM),

        "[QUE]Нажмите кнопку «Звук» и прослушайте сигнал. Какова его частота?",
        "1) 50 Гц",
        "2) 440 Гц",
        "3) 15 000 Гц",
        f"[WAVE]{SOUND}[WAVE]",
        "[DETAIL]010:1:2[DETAIL][QUE]",
    ])
    d.save(os.path.join(HERE, "sample.docx"))


if __name__ == "__main__":
    sample()
