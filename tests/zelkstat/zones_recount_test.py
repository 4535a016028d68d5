#!/usr/bin/env python3
"""zelkstat zones against a recount of the raw log in plain Python: the
zones cut by record count, each zone's times sorted and the nearest ranks
read off, unreadable blocks counted apart. Logs: a flat one, sample logs
(one with the rescan's slow band), a copy with unreadable blocks (one zone
wholly), a log shorter than the zones.
    zones_recount_test.py ZELKSTAT MAKE_SAMPLE_LOG"""
import json
import os
import struct
import subprocess
import sys
import tempfile

UNREADABLE = 999999999
ZELKSTAT, MAKE_LOG = sys.argv[1], sys.argv[2]


def read_log(path):
    data = open(path, "rb").read()
    start = struct.unpack_from("<I", data, 0)[0]
    return [struct.unpack_from("<qq", data, at) for at in range(start, len(data) - 15, 16)]


def write_log(path, records, header=b"flat"):
    body = b"".join(struct.pack("<qq", lba, time) for lba, time in records)
    open(path, "wb").write(struct.pack("<I", 4 + len(header)) + header + body)


def rank(n, percent):
    return max(1, -(-n * percent // 100))


def ms(us):
    return "%.2f" % (us / 1000)


def recount(records, zones):
    zones = min(zones, len(records))
    size = len(records) // zones
    rows = []
    for z in range(zones):
        part = records[z * size:len(records) if z == zones - 1 else (z + 1) * size]
        times = sorted(t for _, t in part if t != UNREADABLE)
        figures = [ms(times[rank(len(times), 50) - 1]), ms(times[rank(len(times), 99) - 1]), ms(times[-1])] \
            if times else ["", "", ""]
        rows.append([str(part[0][0]), str(part[-1][0]), str(len(part)), str(len(part) - len(times))] + figures)
    return rows


def zelkstat(*arguments):
    run = subprocess.run([ZELKSTAT, "zones", *arguments], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("FAIL: zones %s: exit code %d: %s" % (" ".join(arguments), run.returncode, run.stderr))
    return run.stdout


def check(name, path, zones=None):
    option = ["--zones", str(zones)] if zones else []
    lines = zelkstat(path, "--format", "csv", *option).splitlines()
    expected = recount(read_log(path), zones or 200)
    if lines[0] != "first_lba,last_lba,records,unreadable,median_ms,p99_ms,max_ms":
        sys.exit("FAIL: %s: CSV header %r" % (name, lines[0]))
    for at, (got, want) in enumerate(zip([line.split(",") for line in lines[1:]], expected)):
        if got != want:
            sys.exit("FAIL: %s: zone %d is %s, the recount gives %s" % (name, at, got, want))
    if len(lines) - 1 != len(expected):
        sys.exit("FAIL: %s: %d zones, the recount has %d" % (name, len(lines) - 1, len(expected)))
    if zelkstat(path, "--format", "csv", "--threads", "1", *option) != "\n".join(lines) + "\n":
        sys.exit("FAIL: %s: one thread gives other zones" % name)
    return expected


with tempfile.TemporaryDirectory() as folder:
    def log(name):
        return os.path.join(folder, name)

    subprocess.run([MAKE_LOG, log("sample.bin"), "--records", "100000"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run([MAKE_LOG, log("rescan.bin"), "--records", "100000", "--rescan"], check=True,
                   stdout=subprocess.DEVNULL)
    write_log(log("flat.bin"), [(8 * i, 1500) for i in range(1003)])
    records = read_log(log("sample.bin"))
    # Zone 7 (records 3500 to 3999) wholly unreadable, and every 97th record elsewhere.
    records = [(lba, UNREADABLE if 3500 <= i < 4000 or i % 97 == 0 else time) for i, (lba, time) in enumerate(records)]
    write_log(log("unreadable.bin"), records)
    write_log(log("short.bin"), [(8 * i, 1000 * i - 5) for i in range(50)])

    check("flat", log("flat.bin"))
    check("sample", log("sample.bin"))
    check("sample in 7 zones", log("sample.bin"), 7)
    check("sample in 1 zone", log("sample.bin"), 1)
    check("rescan", log("rescan.bin"))
    check("short", log("short.bin"))
    expected = check("unreadable", log("unreadable.bin"))
    if expected[7][3:] != ["500", "", "", ""]:
        sys.exit("FAIL: the recount's zone 7 is %s" % expected[7])
    # The zone of no times says so in text and JSON too.
    row = [line for line in zelkstat(log("unreadable.bin")).splitlines() if line.split()[:2] == expected[7][:2]]
    if len(row) != 1 or row[0].split()[2:] != ["500", "500", "нет", "нет", "нет"]:
        sys.exit("FAIL: the text's zone 7: %s" % row)
    zone = json.loads(zelkstat(log("unreadable.bin"), "--format", "json"))["zones"][7]
    if zone["unreadable"] != 500 or [zone["median_ms"], zone["p99_ms"], zone["max_ms"]] != [None, None, None]:
        sys.exit("FAIL: the JSON's zone 7: %s" % zone)
print("zones agree with the recount")
