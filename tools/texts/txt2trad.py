#!/usr/bin/env python3
"""Builds the UI text tables (*.trad) from their UTF-8 sources.

Source: resources/texts/src/<name>.txt, one entry per line, "<line number>\t<text>".
Numbers without an entry become empty lines (the program then shows English);
trailing empty lines are dropped. languages.txt holds the native names, one per
line, without numbers.

Table: UTF-16LE with BOM, CR LF between lines, none after the last one.

Usage: tools/texts/txt2trad.py [repo root]
"""
import os
import sys

LINES = 484


def read_numbered(path):
    texts = {}
    with open(path, encoding='utf-8') as f:
        for no, raw in enumerate(f, 1):
            raw = raw.rstrip('\n')
            if not raw.strip():
                continue
            num, sep, text = raw.partition('\t')
            if not sep or not num.isdigit():
                sys.exit(f'{path}:{no}: expected "<number>\\t<text>"')
            n = int(num)
            if n >= LINES or n in texts:
                sys.exit(f'{path}:{no}: line number {n} out of range or repeated')
            texts[n] = text
    lines = [texts.get(i, '') for i in range(LINES)]
    while lines and not lines[-1]:
        lines.pop()
    return lines


def write_trad(path, lines):
    data = '\r\n'.join(lines).encode('utf-16-le')
    with open(path, 'wb') as f:
        f.write(b'\xff\xfe' + data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
    texts = os.path.join(root, 'resources', 'texts')
    src = os.path.join(texts, 'src')
    for name in sorted(os.listdir(src)):
        base, ext = os.path.splitext(name)
        if ext != '.txt':
            continue
        path = os.path.join(src, name)
        if base == 'languages':
            with open(path, encoding='utf-8') as f:
                lines = f.read().splitlines()
        else:
            lines = read_numbered(path)
        write_trad(os.path.join(texts, base + '.trad'), lines)


if __name__ == '__main__':
    main()
