#!/usr/bin/env python3
"""Writes the binary property lists that refer to one object from many places, next to this script.

plistlib writes a container that appears more than once in the data once, and refers to it
from each place; it reads such a list back as the same object in every place. The first
three are smaller in bytes than the objects they unfold into.

shared-dict.plist       a dictionary of five entries in a list ten times
shared-small.plist      a dictionary of three entries in a list fourteen times
shared-wide.plist       a dictionary of a hundred entries in a list twenty times
shared-diamond.plist    ten levels of a dictionary holding the level below twice: 1,024 leaves
shared-text.plist       a 32 KiB string in a list 32,768 times: 1 GiB of text from 64 KiB
self-containing.plist   a list that holds itself
"""
import os
import plistlib


def readable_lists():
    five = {'a': 1, 'b': 0.5, 'c': True, 'd': 'x', 'e': [2]}
    three = {'x': 1, 'y': 2, 'n': 'c'}
    hundred = {'key%03d' % i: i for i in range(100)}
    diamond = 'leaf'
    for _ in range(10):
        diamond = {'left': diamond, 'right': diamond}
    return {
        'shared-dict': {'list': [five] * 10},
        'shared-small': {'list': [three] * 14},
        'shared-wide': {'list': [hundred] * 20},
        'shared-diamond': {'top': diamond},
    }


def hostile_lists():
    holder = []
    holder.append(holder)
    return {
        'shared-text': {'list': ['x' * 32768] * 32768},
        'self-containing': {'list': holder},
    }


def write(path, data):
    with open(path, 'wb') as out:
        out.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, value in readable_lists().items():
        data = plistlib.dumps(value, fmt=plistlib.FMT_BINARY)
        assert plistlib.loads(data) == value, name
        write(os.path.join(here, name + '.plist'), data)
    for name, value in hostile_lists().items():
        write(os.path.join(here, name + '.plist'), plistlib.dumps(value, fmt=plistlib.FMT_BINARY))


if __name__ == '__main__':
    main()
