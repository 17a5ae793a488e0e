#!/usr/bin/env python3
"""Finds `co_await (c ? a() : b())` in the sources: GCC 12 destroys the chosen sequence twice.
Write `if (c) co_await a(); else co_await b();` instead. Arguments: the folders to read.
A file given with --sample is read instead and must hold exactly the faults it is marked with."""
import os
import re
import sys


def operand(text, start):
    """The co_await's operand from `start` up to the end of its expression."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth < 0:
                break
        elif c in ';,' and depth == 0:
            break
        i += 1
    return text[start:i]


def strip_literals(text):
    text = re.sub(r'//[^\n]*', lambda m: ' ' * len(m.group()), text)
    text = re.sub(r'/\*.*?\*/', lambda m: re.sub(r'[^\n]', ' ', m.group()), text, flags=re.S)
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', lambda m: '"' + ' ' * (len(m.group()) - 2) + '"', text)


def chooses_a_sequence(expr):
    """A ?: at the operand's own level (inside one pair of brackets around it at most)."""
    e = expr.strip()
    if e.startswith('(') and e.endswith(')'):
        e = e[1:-1]
    depth = 0
    for i, c in enumerate(e):
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif c == '?' and depth == 0:
            return True
    return False


def faults(path):
    text = strip_literals(open(path, encoding='utf-8', errors='replace').read())
    for m in re.finditer(r'\bco_await\b', text):
        if chooses_a_sequence(operand(text, m.end())):
            yield text.count('\n', 0, m.start()) + 1


def main(argv):
    if len(argv) == 3 and argv[1] == '--sample':
        found = list(faults(argv[2]))
        marked = [n for n, line in enumerate(open(argv[2], encoding='utf-8'), 1) if 'FAULT' in line]
        if found != marked:
            print(f'{argv[2]}: found {found}, marked {marked}')
            return 1
        return 0
    bad = 0
    for root in argv[1:]:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if name.endswith(('.cpp', '.hpp')):
                    path = os.path.join(folder, name)
                    for line in faults(path):
                        print(f'{path}:{line}: co_await of a ?: between sequences; GCC 12 destroys the chosen one '
                              'twice: write if (c) co_await a(); else co_await b();')
                        bad += 1
    return 1 if bad else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
