#!/usr/bin/env python3
"""Writes the binary property lists whose objects the reader must tell apart, next to this script.

typed-binary.plist        a dictionary of every kind of object: 32-bit and 64-bit reals, UIDs,
                          integers of every width, UTF-16 text (a key among it), dates, data,
                          and the same kinds again inside an array and a nested dictionary.
typed-array-binary.plist  an array at the top: a 32-bit real, a 64-bit real, a UID, text.

Python's plistlib writes every real in 64 bits; Apple's writers keep a float in 32, so the
writer here does the same for the values marked Float32. plistlib reads both lists back.
"""
import datetime
import io
import os
import plistlib
import struct


class Float32(float):
    """A real written in 32 bits."""


class Writer(plistlib._BinaryPlistWriter):
    def _write_object(self, value):
        if type(value) is not Float32:
            return super()._write_object(value)
        self._object_offsets[self._getrefnum(value)] = self._fp.tell()
        self._fp.write(struct.pack('>Bf', 0x22, value))


def binary(value):
    out = io.BytesIO()
    Writer(out, sort_keys=False, skipkeys=False).write(value)
    return out.getvalue()


TYPED = {
    'single': Float32(0.25),
    'double': 3.5,
    'uid': plistlib.UID(7),
    'count': 7,
    'wide': 2**32 + 5,
    'huge': 2**63 + 9,
    'negative': -3,
    'enabled': True,
    'name': 'Tilvan',
    'text': 'h\u00e9llo \u65e5\u672c \U0001f40d',
    'cl\u00e9': 'key in UTF-16',
    'when': datetime.datetime(2020, 1, 2, 3, 4, 5),
    'blob': b'\x00\x01\x02',
    'nested': {
        'list': [Float32(1.5), 2.5, plistlib.UID(1), {'deep': Float32(-0.75)}],
        'archived': {'$class': plistlib.UID(3)},
    },
}

ARRAY = [Float32(0.5), 0.5, plistlib.UID(0), 'x']


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, value in (('typed-binary.plist', TYPED), ('typed-array-binary.plist', ARRAY)):
        data = binary(value)
        assert plistlib.loads(data) == value, name
        with open(os.path.join(here, name), 'wb') as out:
            out.write(data)


if __name__ == '__main__':
    main()
