#!/usr/bin/env python3
"""NOOP latency of the FTP side with many idle sessions, with and without the
web console watching.

Starts build/tovrik (or $TOVRIK_BIN) on a temporary configuration with its
console on a free loopback port, logs in SESSIONS idle anonymous sessions,
then measures the round trip of NOOP on one more session in three phases:

  none      no console client at all;
  stream    one open event stream (what a browser page keeps open), read
            as fast as it arrives;
  busy      sixteen event streams plus a client reading /api/state ten
            times a second (more than any page does).

The phases run in ROUNDS interleaved rounds (default 10, order rotating),
so that load from elsewhere on the machine spreads over all of them.

Usage:  python3 bench/console_noop_latency.py [SESSIONS] [NOOPS]
        (defaults 1000 sessions and 500 NOOPs per phase and round; needs
        about 2 * SESSIONS open files)
Prints one line per phase: median, p99 and mean in microseconds over all
rounds, and the range of the rounds' medians.
"""

import http.client
import os
import re
import resource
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
PHASES = ["none", "stream", "busy"]
ROUNDS = int(os.environ.get("ROUNDS", "10"))
READY = re.compile(r"^Web console: http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64})$", re.M)


class ConsoleReader(threading.Thread):
    """Reads one event stream until stopped; counts the bytes."""

    def __init__(self, port, cookie):
        super().__init__(daemon=True)
        self.sock = socket.create_connection(("127.0.0.1", port))
        self.sock.sendall(f"GET /events HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                          f"Cookie: {cookie}\r\n\r\n".encode())
        self.bytes = 0
        self.start()

    def run(self):
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    return
                self.bytes += len(data)
        except OSError:
            return

    def close(self):
        self.sock.close()


class StatePoller(threading.Thread):
    def __init__(self, port, cookie):
        super().__init__(daemon=True)
        self.port, self.cookie, self.stop, self.count = port, cookie, False, 0
        self.start()

    def run(self):
        while not self.stop:
            conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
            conn.request("GET", "/api/state", headers={"Cookie": self.cookie})
            conn.getresponse().read()
            conn.close()
            self.count += 1
            time.sleep(0.1)


def summary(name, samples, round_medians):
    ordered = sorted(samples)
    p99 = ordered[int(len(ordered) * 0.99) - 1]
    print(f"{name:7s} n={len(samples)}  median {statistics.median(samples):6.1f} us  "
          f"p99 {p99:7.1f} us  mean {statistics.mean(samples):7.1f} us  "
          f"round medians {min(round_medians):.1f}..{max(round_medians):.1f} us")


def main():
    sessions = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    noops = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    binary = os.environ.get("TOVRIK_BIN") or str(REPO / "build" / "tovrik")
    work = Path(tempfile.mkdtemp(prefix="tovrik-console-bench-"))
    (work / "root").mkdir()
    ftp_port = free_port()
    (work / "TOVRIK.INI").write_text(
        "[GLOBAL]\nVersion=2.5.13.0\nPortNr=%d\nConsolePort=0\nLogfile=%s\n"
        "[USER=anonymous]\nHomeDir=%s\nAccess1=%s,RLP\nTimeOut=600\n"
        % (ftp_port, work / "ftp.log", work / "root", work / "root"))
    out = open(work / "stdout.txt", "wb")
    server = subprocess.Popen([binary, str(work / "TOVRIK.INI")], stdout=out,
                              stderr=subprocess.STDOUT, cwd=work)
    try:
        deadline = time.monotonic() + 20
        def started():
            text = (work / "stdout.txt").read_text(errors="replace")
            return READY.search(text) and "FTP Server on-line" in text

        while not started():
            if time.monotonic() > deadline or server.poll() is not None:
                raise SystemExit("the server did not start its console")
            time.sleep(0.05)
        console_port, token = READY.search((work / "stdout.txt").read_text()).groups()
        console_port = int(console_port)
        conn = http.client.HTTPConnection("127.0.0.1", console_port)
        conn.request("GET", "/?token=" + token)
        cookie = conn.getresponse().getheader("Set-Cookie").split(";")[0]
        conn.close()

        idle = [ftp_session(ftp_port) for _ in range(sessions)]
        probe = ftp_session(ftp_port)
        time.sleep(2)  # let the logins' log lines and status updates settle
        measure_noops(probe, 200)  # warm-up
        print(f"{sessions} idle sessions; {ROUNDS} interleaved rounds of {noops} NOOPs per phase; "
              f"load average {os.getloadavg()[0]:.2f}")
        samples = {name: [] for name in PHASES}
        round_medians = {name: [] for name in PHASES}
        streamed = 0
        for round_number in range(ROUNDS):
            # The order rotates, so that a burst of load elsewhere on the
            # machine does not always hit the same phase.
            order = PHASES[round_number % 3:] + PHASES[:round_number % 3]
            for name in order:
                readers, poller = [], None
                if name != "none":
                    readers = [ConsoleReader(console_port, cookie)
                               for _ in range(1 if name == "stream" else 16)]
                if name == "busy":
                    poller = StatePoller(console_port, cookie)
                time.sleep(0.5)
                got = measure_noops(probe, noops)
                samples[name] += got
                round_medians[name].append(statistics.median(got))
                if poller:
                    poller.stop = True
                    poller.join()
                streamed += sum(r.bytes for r in readers)
                for r in readers:
                    r.close()
        for name in PHASES:
            summary(name, samples[name], round_medians[name])
        print(f"(the streams read {streamed} bytes in all)")
        for s in idle + [probe]:
            s.close()
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=20)


if __name__ == "__main__":
    main()
