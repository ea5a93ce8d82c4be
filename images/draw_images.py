#!/usr/bin/python3
"""Draws the window's pictures (GIF) into this folder, each at its control's size and as a
twice as large @2x copy for high-density screens, plus the program icon (PNG).

Run with Debian's Python 3 and Pillow (package python3-pil):  /usr/bin/python3 images/draw_images.py
The drawn files are committed, so a build needs no drawing step.
"""

import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIRS = ["/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/TTF"]
SUPER = 4  # drawn this many times larger, then scaled down for smooth edges

BLUE = (0, 102, 179)
DARK = (0, 66, 122)
TINT = (226, 238, 249)
WHITE = (255, 255, 255)
INK = (34, 40, 49)
GREY = (196, 201, 206)
GREY_INK = (118, 124, 130)
RED = (200, 40, 40)
PANEL = (247, 249, 251)
PANEL_EDGE = (214, 222, 230)
CAPTION_TEXT = (216, 228, 248)


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    for d in FONT_DIRS:
        path = os.path.join(d, name)
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


class Canvas:
    """A drawing surface in logical pixels of the control; scaled for supersampling."""

    def __init__(self, w, h, scale, bg):
        self.w, self.h, self.k = w, h, scale * SUPER
        self.scale = scale
        self.img = Image.new("RGB", (w * self.k, h * self.k), bg)
        self.d = ImageDraw.Draw(self.img)

    def p(self, v):
        return int(round(v * self.k))

    def box(self, x0, y0, x1, y1):
        return [self.p(x0), self.p(y0), self.p(x1) - 1, self.p(y1) - 1]

    def rrect(self, x0, y0, x1, y1, r, fill, outline=None, width=1.0):
        self.d.rounded_rectangle(self.box(x0, y0, x1, y1), radius=self.p(r), fill=fill,
                                 outline=outline, width=max(1, self.p(width)) if outline else 0)

    def rect(self, x0, y0, x1, y1, fill, outline=None, width=1.0):
        self.d.rectangle(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                         width=max(1, self.p(width)) if outline else 0)

    def line(self, pts, fill, width=1.0):
        self.d.line([(self.p(x), self.p(y)) for x, y in pts], fill=fill, width=max(1, self.p(width)),
                    joint="curve")

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.d.ellipse(self.box(x0, y0, x1, y1), fill=fill, outline=outline,
                       width=max(1, self.p(width)) if outline else 0)

    def poly(self, pts, fill):
        self.d.polygon([(self.p(x), self.p(y)) for x, y in pts], fill=fill)

    def text(self, cx, cy, s, size, fill, bold=True, anchor="mm"):
        self.d.text((self.p(cx), self.p(cy)), s, font=font(self.p(size), bold), fill=fill, anchor=anchor)

    def text_width(self, s, size, bold=True):
        return self.d.textlength(s, font=font(self.p(size), bold)) / self.k

    def save(self, path):
        out = self.img.resize((self.w * self.scale, self.h * self.scale), Image.LANCZOS)
        out = out.convert("P", palette=Image.ADAPTIVE, colors=255)
        out.save(path)


def emit(name, w, h, bg, paint):
    base = os.path.join(HERE, name)
    for scale, path in ((1, base + ".gif"), (2, base + "@2x.gif")):
        c = Canvas(w, h, scale, bg)
        paint(c)
        c.save(path)


# ---------------------------------------------------------------- icons (drawn in a box)

def icon_page(c, x, y, s, col, mark=None, paper=None):
    fold = s * 0.28
    c.poly([(x + s * 0.15, y), (x + s * 0.85 - fold, y), (x + s * 0.85, y + fold),
            (x + s * 0.85, y + s), (x + s * 0.15, y + s)], col)
    inner = paper if paper else WHITE
    t = max(0.8, s * 0.08)
    c.poly([(x + s * 0.15 + t, y + t), (x + s * 0.85 - fold - t * 0.4, y + t), (x + s * 0.85 - t, y + fold + t * 0.4),
            (x + s * 0.85 - t, y + s - t), (x + s * 0.15 + t, y + s - t)], inner)
    if mark == "lines":
        for i in range(4):
            yy = y + s * (0.38 + i * 0.15)
            c.line([(x + s * 0.3, yy), (x + s * 0.7, yy)], col, max(0.7, s * 0.06))
    elif mark:
        c.text(x + s * 0.5, y + s * 0.6, mark, s * 0.48, col)


def icon_folder(c, x, y, s, col):
    c.rrect(x, y + s * 0.18, x + s * 0.45, y + s * 0.4, s * 0.06, col)
    c.rrect(x, y + s * 0.3, x + s, y + s * 0.88, s * 0.08, col)


def icon_disk(c, x, y, s, col, hole):
    c.rrect(x + s * 0.08, y + s * 0.08, x + s * 0.92, y + s * 0.92, s * 0.1, col)
    c.rect(x + s * 0.3, y + s * 0.18, x + s * 0.62, y + s * 0.38, hole)
    c.rect(x + s * 0.22, y + s * 0.54, x + s * 0.78, y + s * 0.82, hole)


def icon_help(c, x, y, s, col, hole):
    c.ellipse(x + s * 0.06, y + s * 0.06, x + s * 0.94, y + s * 0.94, fill=col)
    c.text(x + s * 0.5, y + s * 0.52, "?", s * 0.7, hole)


def icon_globe(c, x, y, s, col):
    w = max(0.8, s * 0.09)
    c.ellipse(x + s * 0.06, y + s * 0.06, x + s * 0.94, y + s * 0.94, outline=col, width=w)
    c.ellipse(x + s * 0.3, y + s * 0.06, x + s * 0.7, y + s * 0.94, outline=col, width=w)
    c.line([(x + s * 0.08, y + s * 0.5), (x + s * 0.92, y + s * 0.5)], col, w)


def icon_list(c, x, y, s, col):
    w = max(0.8, s * 0.1)
    for i in range(3):
        yy = y + s * (0.22 + i * 0.28)
        c.ellipse(x + s * 0.04, yy - s * 0.07, x + s * 0.18, yy + s * 0.07, fill=col)
        c.line([(x + s * 0.3, yy), (x + s * 0.95, yy)], col, w)


def icon_magnifier(c, x, y, s, col):
    w = max(1.0, s * 0.13)
    c.ellipse(x + s * 0.05, y + s * 0.05, x + s * 0.68, y + s * 0.68, outline=col, width=w)
    c.line([(x + s * 0.6, y + s * 0.6), (x + s * 0.95, y + s * 0.95)], col, w * 1.3)


def icon_clipboard(c, x, y, s, col, paper):
    c.rrect(x + s * 0.15, y + s * 0.1, x + s * 0.85, y + s, s * 0.08, col)
    c.rect(x + s * 0.25, y + s * 0.25, x + s * 0.75, y + s * 0.9, paper)
    c.rrect(x + s * 0.35, y, x + s * 0.65, y + s * 0.2, s * 0.05, col)
    for i in range(3):
        yy = y + s * (0.42 + i * 0.15)
        c.line([(x + s * 0.33, yy), (x + s * 0.67, yy)], col, max(0.7, s * 0.06))


# ---------------------------------------------------------------- pictures

def titled_button(name, w, h, label, icon, styles, parent_bg, size=None, radius=4):
    """Draws one picture per (suffix, fill, ink, border) style: a rounded button with an
    optional icon left of a bold label."""
    for suffix, fill, ink, border in styles:
        def paint(c, fill=fill, ink=ink, border=border):
            c.rrect(0.5, 0.5, w - 0.5, h - 0.5, radius, fill, outline=border, width=1)
            fs = size or min(h * 0.42, 12)
            tw = c.text_width(label, fs) if label else 0
            isz = min(h * 0.55, 18) if icon else 0
            gap = 5 if icon and label else 0
            x = (w - tw - isz - gap) / 2
            if icon:
                icon(c, x, (h - isz) / 2, isz, ink, fill)
            if label:
                c.text(x + isz + gap + tw / 2, h / 2 + 0.5, label, fs, ink)
        emit(name + suffix, w, h, parent_bg, paint)


def primary(name, w, h, label, icon=None, disabled=False, size=None):
    styles = [("", BLUE, WHITE, None), ("_ovr", DARK, WHITE, None)]
    if disabled:
        styles.append(("_disable", GREY, GREY_INK, None))
    titled_button(name, w, h, label, icon, styles, WHITE, size)


def menu_button(name, w, h, label, icon):
    # On the menu bar: plain on the bar's blue, a darker rounded tile when hovered.
    def icon_on(c, x, y, s, ink, fill):
        icon(c, x, y, s, ink, fill)
    styles = [("", BLUE, WHITE, None), ("_ovr", DARK, WHITE, None)]
    titled_button(name, w, h, label, icon_on, styles, BLUE, size=11, radius=6)


def tile(name, w, h, label, icon):
    """Publishing and link buttons: a white tile with a blue border, filled dark blue on hover."""
    for suffix, fill, ink, text_ink, border in (("", WHITE, BLUE, INK, BLUE), ("_ovr", DARK, WHITE, WHITE, DARK)):
        def paint(c, fill=fill, ink=ink, text_ink=text_ink, border=border):
            c.rrect(0.5, 0.5, w - 0.5, h - 0.5, 6, fill, outline=border, width=1)
            if icon:
                fs = min(11, h * 0.17)
                isz = h - fs - 16
                # A longer label gets a smaller font rather than touch the border.
                while fs > 7 and c.text_width(label, fs) > w - 8:
                    fs -= 0.5
                icon(c, (w - isz) / 2, 5, isz, ink, fill)
                c.text(w / 2, h - min(11, h * 0.17) * 0.5 - 6, label, fs, text_ink)
            else:
                c.text(w / 2, h / 2 + 0.5, label, min(10, h * 0.3), text_ink)
        emit(name + suffix, w, h, WHITE, paint)


def caption_button(name, glyph, hover_fill):
    for suffix, fill in (("", BLUE), ("_ovr", hover_fill)):
        def paint(c, fill=fill):
            c.rrect(0, 0, 15, 15, 2, fill)
            glyph(c)
        emit(name + suffix, 15, 15, BLUE, paint)


def glyph_min(c):
    c.line([(4, 11), (11, 11)], WHITE, 1.6)


def glyph_max(c):
    c.rect(3.5, 3.5, 11.5, 11.5, None, outline=WHITE, width=1.3)
    c.line([(3.5, 4.5), (11.5, 4.5)], WHITE, 1.6)


def glyph_restore(c):
    c.rect(5.5, 2.5, 12.5, 9.5, None, outline=WHITE, width=1.1)
    c.rect(2.5, 5.5, 9.5, 12.5, BLUE, outline=WHITE, width=1.3)


def glyph_cross(c):
    c.line([(4, 4), (11, 11)], WHITE, 1.6)
    c.line([(11, 4), (4, 11)], WHITE, 1.6)


def heading(name, w, h, label):
    def paint(c):
        c.rrect(0, 0, w, h, 3, BLUE)
        c.text(10, h / 2 + 0.5, label, min(12, h * 0.5), WHITE, anchor="lm")
    emit(name, w, h, WHITE, paint)


def logo_mark(c, x, y, s, bg=BLUE, ink=WHITE):
    c.rrect(x, y, x + s, y + s, s * 0.22, bg)
    c.line([(x + s * 0.24, y + s * 0.26), (x + s * 0.5, y + s * 0.76), (x + s * 0.76, y + s * 0.26)], ink, s * 0.13)


def draw_all():
    # Title bar, its logo and the caption buttons.
    emit("title_bar", 950, 19, BLUE, lambda c: c.rect(0, 18, 950, 19, DARK))
    emit("title_logo", 20, 14, BLUE, lambda c: logo_mark(c, 3, 0, 14, bg=WHITE, ink=BLUE))
    caption_button("min_btn", glyph_min, DARK)
    caption_button("max_btn", glyph_max, DARK)
    caption_button("min_fixed_size_btn", glyph_restore, DARK)
    caption_button("cross_btn", glyph_cross, RED)

    # Product logo and the two web links.
    def sw_logo(c):
        logo_mark(c, 2, 4, 38)
        c.text(50, 20, "Velmora", 26, BLUE, anchor="lm")
        c.text(51, 39, "article writing assistant", 9.5, GREY_INK, bold=False, anchor="lm")
    emit("sw_logo", 233, 47, WHITE, sw_logo)

    def globe(c, x, y, s, ink, fill):
        icon_globe(c, x, y, s, ink)

    def support(c, x, y, s, ink, fill):
        icon_help(c, x, y, s, ink, fill)
    tile("www_website", 57, 33, "Website", None)
    tile("online_support", 83, 48, "Support", support)

    # Menu bar and its buttons.
    def bar(w):
        return lambda c: (c.rrect(0, 0, w, 42, 6, BLUE), c.line([(0, 41.5), (w, 41.5)], DARK, 1))
    emit("btn_bg_min", 924, 42, WHITE, bar(924))
    emit("btn_bg_max", 991, 42, WHITE, bar(991))
    menu_button("new_project", 112, 40, "New", lambda c, x, y, s, ink, fill: icon_page(c, x, y, s, ink, paper=fill))
    menu_button("open_project", 125, 40, "Open", lambda c, x, y, s, ink, fill: icon_folder(c, x, y, s, ink))
    menu_button("save_project", 135, 40, "Save", lambda c, x, y, s, ink, fill: icon_disk(c, x, y, s, ink, fill))
    menu_button("help", 89, 40, "Help", lambda c, x, y, s, ink, fill: icon_help(c, x, y, s, ink, fill))
    menu_button("select_lang", 160, 40, "Language", lambda c, x, y, s, ink, fill: icon_globe(c, x, y, s, ink))
    menu_button("sentence_per_search", 229, 40, "Sentences per Search",
                lambda c, x, y, s, ink, fill: icon_list(c, x, y, s, ink))

    # Search row.
    primary("search_web_btn", 98, 23, "Research", lambda c, x, y, s, ink, fill: icon_magnifier(c, x, y, s, ink),
            disabled=True, size=10.5)
    titled_button("stop_search_btn", 98, 23, "Stop",
                  lambda c, x, y, s, ink, fill: c.rrect(x + s * 0.15, y + s * 0.15, x + s * 0.85, y + s * 0.85, 1.5, ink),
                  [("", RED, WHITE, None), ("_ovr", (150, 20, 20), WHITE, None)], WHITE, size=10.5)

    # Work area.
    emit("background", 920, 439, WHITE,
         lambda c: c.rrect(0.5, 0.5, 919.5, 438.5, 8, PANEL, outline=PANEL_EDGE, width=1))
    heading("topics_for_article", 167, 30, "Topics for the article")
    heading("sentences_on_topic", 311, 30, "Sentences on the topic")
    heading("full_sentence", 311, 19, "Full sentence")
    heading("viewTextMin", 309, 30, "View text")
    heading("viewTextMax", 379, 30, "View text")

    def arrow(c, x, y, s, ink, fill):
        c.poly([(x, y + s * 0.35), (x + s * 0.5, y + s * 0.35), (x + s * 0.5, y + s * 0.1), (x + s, y + s * 0.5),
                (x + s * 0.5, y + s * 0.9), (x + s * 0.5, y + s * 0.65), (x, y + s * 0.65)], ink)
    titled_button("middle_arrow", 31, 29, None, arrow, [("", BLUE, WHITE, None), ("_ovr", DARK, WHITE, None)],
                  PANEL, radius=5)

    def plus(c, x, y, s, ink, fill):
        c.line([(x + s * 0.5, y + s * 0.1), (x + s * 0.5, y + s * 0.9)], ink, s * 0.18)
        c.line([(x + s * 0.1, y + s * 0.5), (x + s * 0.9, y + s * 0.5)], ink, s * 0.18)
    titled_button("add_btn", 25, 22, None, plus, [("", BLUE, WHITE, None), ("_ovr", DARK, WHITE, None)], PANEL)

    # Publishing, small (normal layout) and large (maximised layout). Each says what it opens: a
    # word processor (LibreOffice Writer or AbiWord), a text editor, a rich-text editor, the
    # clipboard.
    writer = lambda c, x, y, s, ink, fill: icon_page(c, x, y, s, ink, "W", paper=fill)
    text_editor = lambda c, x, y, s, ink, fill: icon_page(c, x, y, s, ink, "lines", paper=fill)
    rich_text = lambda c, x, y, s, ink, fill: icon_page(c, x, y, s, ink, "A", paper=fill)
    clip = lambda c, x, y, s, ink, fill: icon_clipboard(c, x, y, s, ink, fill)
    for suffix, sizes in (("_min", ((72, 71), (73, 70), (73, 70), (72, 70))), ("", ((88, 80),) * 4)):
        tile("publish_word" + suffix, *sizes[0], "Writer", writer)
        tile("publish_notepad" + suffix, *sizes[1], "Text Editor", text_editor)
        tile("publish_wordpad" + suffix, *sizes[2], "Rich Text", rich_text)
        tile("copy-clipboard" + suffix, *sizes[3], "Clipboard", clip)

    # Marker of a used subtopic, and the completion notice's background.
    def used(c):
        c.ellipse(1, 1, 15, 15, fill=(40, 150, 70))
        c.line([(4.5, 8.5), (7, 11), (11.5, 5)], WHITE, 1.8)
    emit("used_marker", 16, 16, WHITE, used)

    def notice(c):
        c.rect(0, 0, 288, 98, WHITE, outline=BLUE, width=2)
        c.rect(0, 0, 288, 6, BLUE)
        logo_mark(c, 12, 72, 18)
        c.text(36, 81, "Velmora 3.0", 9, GREY_INK, anchor="lm")
    emit("notice_bg", 288, 98, WHITE, notice)

    # Program icon for the desktop.
    for size in (64, 128, 256):
        c = Canvas(size, size, 1, (0, 0, 0))
        c.img = Image.new("RGBA", (size * SUPER, size * SUPER), (0, 0, 0, 0))
        c.d = ImageDraw.Draw(c.img)
        logo_mark(c, 0, 0, size)
        c.img.resize((size, size), Image.LANCZOS).save(os.path.join(HERE, "velmora-%d.png" % size))


if __name__ == "__main__":
    draw_all()
