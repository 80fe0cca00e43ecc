#!/usr/bin/env python3
"""Builds the UI text tables (*.trad) from their UTF-8 sources.

Source: resources/texts/src/<name>.txt, one entry per line, "<line number>\t<text>".
Numbers without an entry become empty lines (the program then shows English);
trailing empty lines are dropped. languages.txt holds the native names, one per
line, without numbers.

Table: UTF-16LE with BOM, CR LF between lines, none after the last one.

Usage: tools/texts/txt2trad.py [--check] [repo root]
With --check nothing is written; the exit status is 1 when a table differs from
its source.
"""
import os
import sys

LINES = 503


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


def encode(lines):
    return b'\xff\xfe' + '\r\n'.join(lines).encode('utf-16-le')


def main():
    args = sys.argv[1:]
    check = '--check' in args
    args = [a for a in args if a != '--check']
    root = args[0] if args else os.path.join(os.path.dirname(__file__), '..', '..')
    stale = []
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
        data = encode(lines)
        target = os.path.join(texts, base + '.trad')
        if check:
            old = open(target, 'rb').read() if os.path.exists(target) else None
            if old != data:
                stale.append(base + '.trad')
        else:
            with open(target, 'wb') as f:
                f.write(data)
    if stale:
        sys.exit('out of date: ' + ', '.join(stale))


if __name__ == '__main__':
    main()
