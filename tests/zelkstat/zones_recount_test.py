#!/usr/bin/env python3
"""zelkstat zones against a recount of the raw log in plain Python: the
zones cut by record count, each zone's times sorted and the nearest ranks
read off, unreadable blocks counted apart. Logs: a flat one, sample logs
(one with the rescan's slow band), a copy with unreadable blocks (one zone
wholly), a log shorter than the zones. Then the report's graph of the same
zones, parsed as XML: a point a zone with times in each series, in their
order, the bounds' lines in the categories' colours; and the report of one
log the same bytes from any folder.
    zones_recount_test.py ZELKSTAT MAKE_SAMPLE_LOG"""
import json
import re
import shutil
import os
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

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


def report(path, html):
    run = subprocess.run([ZELKSTAT, "report", path, "-o", html], capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit("FAIL: report %s: exit code %d: %s" % (path, run.returncode, run.stderr))
    return open(html, encoding="utf-8").read()


def graph_points(path):
    """The report's zone graph: each series' runs of points, and the bound lines' colours."""
    page = report(path, path + ".html")
    found = re.search(r'<svg[^>]*id="zones".*?</svg>', page, re.S)
    if not found:
        sys.exit("FAIL: %s: the report has no zone graph" % path)
    svg = ElementTree.fromstring(found.group(0))  # raises on anything not well-formed
    space = "{http://www.w3.org/2000/svg}"
    series = {}
    for element in svg.iter(space + "path"):
        runs = [re.findall(r"(-?[\d.]+),(-?[\d.]+)", run) for run in element.get("d").split("M")[1:]]
        series[element.get("id")] = [[(float(x), float(y)) for x, y in run] for run in runs]
    bounds = [line.get("stroke") for line in svg.iter(space + "line") if line.get("class") == "bound"]
    texts = [text.text for text in svg.iter(space + "text")]
    swatches = re.findall(r'<span class="sw" style="background:(#[0-9A-F]{6})">', page)
    return series, bounds, texts, swatches


def check_graph(name, path, expected):
    series, bounds, texts, swatches = graph_points(path)
    if sorted(series) != ["zone-max", "zone-median", "zone-p99"]:
        sys.exit("FAIL: %s: the graph's series are %s" % (name, sorted(series)))
    with_times = [at for at, row in enumerate(expected) if row[4] != ""]
    for id, runs in series.items():
        points = [point for run in runs for point in run]
        if len(points) != len(with_times):
            sys.exit("FAIL: %s: %s has %d points, %d zones have times" % (name, id, len(points), len(with_times)))
        if any(a[0] >= b[0] for a, b in zip(points, points[1:])):
            sys.exit("FAIL: %s: %s does not go along the disk" % (name, id))
        gaps = sum(1 for a, b in zip(with_times, with_times[1:]) if b != a + 1)
        if len(runs) != gaps + 1:
            sys.exit("FAIL: %s: %s in %d runs, the zones without times make %d" % (name, id, len(runs), gaps + 1))
    # Higher is slower: the maximum never under the 99 %, that never under the median.
    for zone, (median, p99, top) in enumerate(zip(*[[p for run in series[id] for p in run]
                                                    for id in ("zone-median", "zone-p99", "zone-max")])):
        if not top[1] <= p99[1] <= median[1]:
            sys.exit("FAIL: %s: zone %d drawn median %s, 99%% %s, max %s" % (name, zone, median, p99, top))
    if bounds != swatches[:5]:
        sys.exit("FAIL: %s: the bounds' lines are %s, the categories' colours %s" % (name, bounds, swatches))
    for label in ("мс", "LBA (первый в зоне)", expected[0][0]):
        if label not in texts:
            sys.exit("FAIL: %s: the graph has no label %r" % (name, label))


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
    check_graph("sample", log("sample.bin"), check("sample", log("sample.bin")))
    check_graph("rescan", log("rescan.bin"), check("rescan", log("rescan.bin")))
    check_graph("unreadable", log("unreadable.bin"), expected)
    check_graph("short", log("short.bin"), check("short", log("short.bin")))

    # The report names the log by its file name only: the same bytes from another folder.
    os.mkdir(log("elsewhere"))
    shutil.copy(log("sample.bin"), log("elsewhere/sample.bin"))
    if report(log("sample.bin"), log("here.html")) != report(log("elsewhere/sample.bin"), log("there.html")):
        sys.exit("FAIL: the report of one log differs between two folders")
    if folder in open(log("here.html"), encoding="utf-8").read():
        sys.exit("FAIL: the report names the folder of the log")
print("zones agree with the recount; the report's graph draws them")
