#!/usr/bin/env python3
"""NOOP latency of the FTP side with many idle sessions, with and without one
client downloading as fast as it can: a fast data connection must not
starve the control connections of others.

Starts build/tovrik (or $TOVRIK_BIN) on a temporary configuration, logs in
SESSIONS idle anonymous sessions, then measures the round trip of NOOP on
one more session in two phases:

  quiet     nothing else runs;
  download  curl downloads a 2 GiB file (sparse, on tmpfs where there is
            one, so that nothing is read from a disk)
            again and again in binary mode, as fast as it can.

The phases run in ROUNDS interleaved rounds (default 6, order alternating),
so that load from elsewhere on the machine spreads over both.

Usage:  python3 bench/noop_during_download.py [SESSIONS] [NOOPS]
        (defaults 1000 sessions and 500 NOOPs per phase and round; needs
        about 2 * SESSIONS open files)
Prints one line per phase: median, p99 and mean in microseconds over all
rounds, the range of the rounds' medians, and the download's rate (the
loopback interface's bytes during the phase: anything else on the machine
using the loopback counts too).
"""

import os
import resource
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from ftp_probe import free_port, ftp_session, measure_noops

REPO = Path(__file__).resolve().parents[1]
PHASES = ["quiet", "download"]
ROUNDS = int(os.environ.get("ROUNDS", "6"))
BIG = 2 << 30


class Downloader(threading.Thread):
    """Downloads big.bin with curl (another process, so that this one's
    interpreter lock does not stall the probe) again and again until
    stopped."""

    def __init__(self, port):
        super().__init__(daemon=True)
        self.url = "ftp://anonymous:bench@127.0.0.1:%d/big.bin" % port
        self.stop = False
        self.process = None
        self.start()

    def run(self):
        while not self.stop:
            self.process = subprocess.Popen(["curl", "-s", "-o", "/dev/null", self.url])
            self.process.wait()

    def halt(self):
        self.stop = True
        if self.process:
            self.process.terminate()
        self.join(timeout=20)


def loopback_bytes():
    """Bytes sent over the loopback interface so far (all of this machine's)."""
    for line in open("/proc/net/dev"):
        name, _, fields = line.partition(":")
        if name.strip() == "lo":
            return int(fields.split()[8])
    return 0


def summary(name, samples, round_medians, rate):
    ordered = sorted(samples)
    p99 = ordered[int(len(ordered) * 0.99) - 1]
    print(f"{name:8s} n={len(samples)}  median {statistics.median(samples):7.1f} us  "
          f"p99 {p99:8.1f} us  mean {statistics.mean(samples):7.1f} us  "
          f"round medians {min(round_medians):.1f}..{max(round_medians):.1f} us"
          + (f"  download {rate:.0f} MB/s" if rate else ""))


def main():
    sessions = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    noops = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    binary = os.environ.get("TOVRIK_BIN") or str(REPO / "build" / "tovrik")
    # On tmpfs the file's holes read as shared zero pages; a sparse file on
    # ext4 reads at a few hundred MB/s until it is cached, and the figure
    # would be the file system's.
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = Path(tempfile.mkdtemp(prefix="tovrik-noop-bench-", dir=shm))
    (work / "root").mkdir()
    with open(work / "root" / "big.bin", "wb") as f:
        f.truncate(BIG)
    ftp_port = free_port()
    (work / "TOVRIK.INI").write_text(
        "[GLOBAL]\nVersion=2.5.13.0\nPortNr=%d\nLogfile=%s\n"
        "[USER=anonymous]\nHomeDir=%s\nAccess1=%s,RLP\nTimeOut=600\n"
        % (ftp_port, work / "ftp.log", work / "root", work / "root"))
    out = open(work / "stdout.txt", "wb")
    server = subprocess.Popen([binary, str(work / "TOVRIK.INI")], stdout=out,
                              stderr=subprocess.STDOUT, cwd=work)
    try:
        deadline = time.monotonic() + 20
        while "FTP Server on-line" not in (work / "stdout.txt").read_text(errors="replace"):
            if time.monotonic() > deadline or server.poll() is not None:
                raise SystemExit("the server did not start")
            time.sleep(0.05)
        idle = [ftp_session(ftp_port) for _ in range(sessions)]
        probe = ftp_session(ftp_port)
        time.sleep(1)
        measure_noops(probe, 200)  # warm-up
        print(f"{sessions} idle sessions; {ROUNDS} interleaved rounds of {noops} NOOPs per phase; "
              f"load average {os.getloadavg()[0]:.2f}")
        samples = {name: [] for name in PHASES}
        round_medians = {name: [] for name in PHASES}
        moved, seconds = 0, 0.0
        for round_number in range(ROUNDS):
            order = PHASES if round_number % 2 == 0 else PHASES[::-1]
            for name in order:
                downloader = Downloader(ftp_port) if name == "download" else None
                time.sleep(0.5)
                start, sent = time.monotonic(), loopback_bytes()
                got = measure_noops(probe, noops)
                if downloader:
                    seconds += time.monotonic() - start
                    moved += loopback_bytes() - sent
                    downloader.halt()
                samples[name] += got
                round_medians[name].append(statistics.median(got))
        for name in PHASES:
            rate = moved / seconds / 1e6 if name == "download" and seconds else 0
            summary(name, samples[name], round_medians[name], rate)
        for s in idle + [probe]:
            s.close()
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=20)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
