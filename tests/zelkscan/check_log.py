#!/usr/bin/env python3
"""Checks a log zelkscan wrote: its 4096-byte header (CP866, lines that must
be there or must not), its records' LBAs (every block once, in order, the
step the block) and their times (slow blocks at least their delay, the
others below a bound, the unreadable ones 999999999). Prints each failure
and exits 1 on any.

    check_log.py LOG --first F --end E --block B [--slow LBA:MIN_US]...
                 [--unreadable LBA]... [--fast-below US] [--header TEXT]...
                 [--no-header TEXT]... [--records-like OTHER_LOG] [--cut]"""
import argparse
import struct
import sys

UNREADABLE = 999999999


def read_log(path):
    data = open(path, "rb").read()
    length = struct.unpack_from("<I", data)[0] if len(data) >= 4 else 0
    header = data[4:length].decode("cp866").strip(" \r\n\t")
    body = data[length:]
    records = [struct.unpack_from("<qq", body, at) for at in range(0, len(body) - len(body) % 16, 16)]
    return length, header, records, len(body) % 16


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("log")
    parser.add_argument("--first", type=int, required=True)
    parser.add_argument("--end", type=int, required=True)
    parser.add_argument("--block", type=int, required=True)
    parser.add_argument("--slow", action="append", default=[])
    parser.add_argument("--unreadable", action="append", default=[], type=int)
    parser.add_argument("--fast-below", type=int)
    parser.add_argument("--header", action="append", default=[])
    parser.add_argument("--no-header", action="append", default=[])
    parser.add_argument("--records-like")
    parser.add_argument("--cut", action="store_true", help="the records are the first ones of [first, end), one at least")
    args = parser.parse_args()

    failures = []
    length, header, records, partial = read_log(args.log)
    if length != 4096:
        failures.append(f"header length {length}, not 4096")
    if partial:
        failures.append(f"a partial record of {partial} bytes at the end")
    lbas = [lba for lba, _ in records]
    expected = list(range(args.first, args.end, args.block))
    if args.cut and 0 < len(lbas) <= len(expected):
        expected = expected[:len(lbas)]
    if lbas != expected:
        failures.append(f"LBAs {lbas[:5]}...{lbas[-3:]} ({len(lbas)}), expected {expected[:5]}...{expected[-3:]} "
                        f"({len(expected)})")
    times = dict(records)
    slow = {}
    for item in args.slow:
        lba, least = (int(v) for v in item.split(":"))
        slow[lba] = least
        if times.get(lba, 0) < least:
            failures.append(f"LBA {lba}: {times.get(lba)} us, expected at least {least}")
    for lba in args.unreadable:
        if times.get(lba) != UNREADABLE:
            failures.append(f"LBA {lba}: {times.get(lba)} us, expected the unreadable {UNREADABLE}")
    if args.fast_below is not None:
        for lba, time in records:
            if lba not in slow and lba not in args.unreadable and not 0 <= time < args.fast_below:
                failures.append(f"LBA {lba}: {time} us, expected below {args.fast_below}")
    for line in args.header:
        if line not in header.splitlines():
            failures.append(f"no header line {line!r} in:\n{header}")
    for text in args.no_header:
        if text in header:
            failures.append(f"header holds {text!r}:\n{header}")
    if args.records_like:
        other = [lba for lba, _ in read_log(args.records_like)[2]]
        if lbas != other:
            failures.append(f"LBAs differ from {args.records_like}'s")
    for failure in failures:
        print(f"{args.log}: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
