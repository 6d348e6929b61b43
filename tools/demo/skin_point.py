#!/usr/bin/env python3
"""Where to click a control of the uninstall wizard, read from its skin.

    skin_point.py SKIN_DIR PAGE.xml CONTROL_NAME   ->   "X Y" (window pixels)

The wizard's window size comes from DlgMain.xml (its Window "size" and the
outer layout's "inset"); the page is a VerticalLayout whose controls below
its flexible filler are laid out upwards from the bottom, which is where the
wizard keeps its check box and buttons. The point is the left end of the
control, 12 pixels in, at its vertical middle: the box of a check box, inside
a button. Exits 1 with a message when the control is not found in that part
of the page.
"""
import sys
import xml.etree.ElementTree as ET


def numbers(text, count):
    values = [int(v) for v in (text or "").split(",") if v.strip()] if text else []
    return (values + [0] * count)[:count]


def main(skin_dir, page_file, name):
    window = ET.parse(f"{skin_dir}/DlgMain.xml").getroot()
    _, height = numbers(window.get("size"), 2)
    outer = window[0]
    o_left, _, _, o_bottom = numbers(outer.get("inset"), 4)
    page = ET.parse(f"{skin_dir}/{page_file}").getroot()
    p_left, _, _, p_bottom = numbers(page.get("inset"), 4)
    children = list(page)
    fillers = [i for i, c in enumerate(children) if c.get("height") is None]
    index = next((i for i, c in enumerate(children) if c.get("name") == name), None)
    if index is None or not fillers or index < fillers[-1]:
        sys.exit(f"skin_point: {name} is not below the filler of {page_file}")
    bottom = height - o_bottom - p_bottom
    for child in reversed(children[index + 1:]):
        _, pad_top, _, pad_bottom = numbers(child.get("padding"), 4)
        bottom -= int(child.get("height")) + pad_top + pad_bottom
    control = children[index]
    pad_left, _, _, pad_bottom = numbers(control.get("padding"), 4)
    bottom -= pad_bottom
    y = bottom - int(control.get("height")) // 2
    x = o_left + p_left + pad_left + 12
    print(x, y)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
