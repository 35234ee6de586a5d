#!/usr/bin/env python3
"""The server's own CPU time per unit of work: what a transfer, a listing or
a small file costs the server, read from /proc/<pid>/stat around each run.
Unlike a rate, this hardly depends on what else the machine is doing, so it
compares two builds fairly on a busy machine.

Starts each binary named on the command line (label=path) in turn on a
temporary configuration with one account, and runs, in ROUNDS interleaved
rounds (default 3):

  download   curl RETR of a 1 GiB file (TYPE I), CPU seconds per GiB;
  upload     curl STOR of 512 MiB, per GiB;
  list_miss  LIST of a 10000-entry directory after it changed, ms per LIST;
  list_hit   the same LIST again (directory cache hit), ms per LIST;
  small      200 RETRs of 4 KiB files in one curl session, ms per file.

Usage:  python3 bench/server_cpu_cost.py after=build/tovrik before=/path/tovrik
        (the files go to a directory in $DIR, default /dev/shm)
Prints the median over the rounds per binary and test (CPU and wall time).
"""

import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROUNDS = int(os.environ.get("ROUNDS", "3"))
TICK = os.sysconf("SC_CLK_TCK")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_seconds(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def prepare(work):
    root = work / "root"
    (root / "list10k").mkdir(parents=True)
    (root / "small").mkdir()
    (root / "up").mkdir()
    with open(root / "big.bin", "wb") as f:
        chunk = os.urandom(1 << 20)
        for _ in range(1024):
            f.write(chunk)
    for i in range(10000):
        (root / "list10k" / ("entry-%05d.txt" % i)).write_bytes(b"")
    for i in range(200):
        (root / "small" / ("f%03d.bin" % i)).write_bytes(os.urandom(4096))
    with open(work / "up.bin", "wb") as f:
        chunk = os.urandom(1 << 20)
        for _ in range(512):
            f.write(chunk)


def start(binary, work, port):
    ini = work / ("TOVRIK-%d.INI" % port)
    ini.write_text(
        "[GLOBAL]\nVersion=2.5.13.0\nPortNr=%d\nListenToIPHomesOnly=YES\nLogfile=%s\n"
        "[IP-HOMES]\nIP1=127.0.0.1\n"
        "[USER=anonymous]\nHomeDir=%s\nAccess1=%s,RWDLMCPA\nTimeOut=600\n"
        % (port, work / ("ftp-%d.log" % port), work / "root", work / "root"))
    out = open(work / ("stdout-%d.txt" % port), "wb")
    server = subprocess.Popen([binary, "-h", str(ini)], stdout=out, stderr=subprocess.STDOUT,
                              cwd=work)
    deadline = time.monotonic() + 20
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return server
        except OSError:
            if time.monotonic() > deadline or server.poll() is not None:
                raise SystemExit("%s did not start" % binary)
            time.sleep(0.05)


def curl(*args):
    subprocess.run(["curl", "-s", "--disable-epsv", "-o", "/dev/null", *args], check=True)


def run_tests(pid, port, work):
    url = "ftp://anonymous:bench@127.0.0.1:%d/" % port
    tests = {
        "download": (1.0, lambda: curl(url + "big.bin")),
        "upload": (0.5, lambda: curl("-T", str(work / "up.bin"), url + "up/up.bin")),
        "list_miss": (1.0, lambda: ((work / "root" / "list10k" / "entry-00000.txt").touch(),
                                    time.sleep(0.3), curl(url + "list10k/"))),
        "list_hit": (1.0, lambda: curl(url + "list10k/")),
        "small": (200.0, lambda: curl(*[a for i in range(200)
                                        for a in ("-o", "/dev/null", url + "small/f%03d.bin" % i)])),
    }
    result = {}
    for name, (units, action) in tests.items():
        cpu0, wall0 = cpu_seconds(pid), time.monotonic()
        action()
        # the touch-and-wait before a miss is not the server's work
        wall = time.monotonic() - wall0 - (0.3 if name == "list_miss" else 0)
        result[name] = ((cpu_seconds(pid) - cpu0) / units, wall / units)
    return result


def main():
    binaries = [arg.split("=", 1) for arg in sys.argv[1:]]
    if not binaries:
        raise SystemExit(__doc__)
    # Everything on a memory file system (2.5 GiB): a disk's write-back
    # would dominate the upload.
    work = Path(tempfile.mkdtemp(prefix="tovrik-cpu-cost-", dir=os.environ.get("DIR", "/dev/shm")))
    prepare(work)
    samples = {label: {} for label, _ in binaries}
    for r in range(ROUNDS):
        order = binaries[r % len(binaries):] + binaries[:r % len(binaries)]
        for label, binary in order:
            port = free_port()
            server = start(binary, work, port)
            try:
                curl("ftp://anonymous:bench@127.0.0.1:%d/big.bin" % port)  # warm the cache
                for name, value in run_tests(server.pid, port, work).items():
                    samples[label].setdefault(name, []).append(value)
            finally:
                server.send_signal(signal.SIGTERM)
                server.wait(timeout=20)
    shutil.rmtree(work)
    units = {"download": "s/GiB", "upload": "s/GiB", "list_miss": "ms", "list_hit": "ms",
             "small": "ms/file"}
    scale = {"download": 1, "upload": 1, "list_miss": 1000, "list_hit": 1000, "small": 1000}
    print("%d rounds, load average %.2f; medians of server CPU and wall time per unit"
          % (ROUNDS, os.getloadavg()[0]))
    for name in units:
        for label, _ in binaries:
            values = samples[label][name]
            cpu = statistics.median(v[0] for v in values) * scale[name]
            wall = statistics.median(v[1] for v in values) * scale[name]
            print("%-10s %-8s cpu %9.4f %-8s wall %9.4f %s" % (name, label, cpu, units[name],
                                                            wall, units[name]))


if __name__ == "__main__":
    main()
