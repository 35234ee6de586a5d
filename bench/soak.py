#!/usr/bin/env python3
"""Soak run (not part of CI): many logged-in sessions doing mixed work
against one server for a long time, watching its resident memory and
descriptors and checking every transferred byte.

    bench/soak.py [--sessions 1000] [--seconds 600] [--warmup 60] [--bin build/tovrik]

Each session logs in and loops over: a listing (PASV + LIST), a small
download (checked against the file's digest), a small upload (read back and
checked), or idling for a while. Every --sample seconds the server's VmRSS and
descriptor count are printed; at the end the report gives the RSS after
warm-up and at the end, their difference, the descriptors before and after,
and the number of transfers and failures. The exit code is 1 when any
transfer's bytes were wrong, the server died, or descriptors grew.
"""

import argparse
import asyncio
import hashlib
import os
import random
import re
import resource
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from ftp_fixtures import FTP_ONLINE, crypt_password  # noqa: E402
from tovrik_harness import TovrikServer  # noqa: E402

FILES = {"f%02d.bin" % n: os.urandom(1024 * (1 + n)) for n in range(16)}


def rss_kb(pid):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def fd_count(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


class Session:
    def __init__(self, port, n, stats):
        self.port, self.n, self.stats = port, n, stats
        self.rng = random.Random(n)

    async def reply(self):
        line = (await self.r.readline()).decode("latin-1")
        if not line:
            raise ConnectionError("closed")
        if line[3:4] == "-":
            while True:
                more = (await self.r.readline()).decode("latin-1")
                if not more:
                    raise ConnectionError("closed")
                if more.startswith(line[:3] + " "):
                    break
        return line

    async def cmd(self, text):
        self.w.write((text + "\r\n").encode("latin-1"))
        await self.w.drain()
        return await self.reply()

    async def pasv(self):
        m = re.search(r"\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)", await self.cmd("PASV"))
        return await asyncio.open_connection("127.0.0.1", int(m.group(5)) * 256 + int(m.group(6)))

    async def download(self, name):
        dr, dw = await self.pasv()
        assert (await self.cmd("RETR " + name)).startswith("150")
        data = await dr.read()
        dw.close()
        assert (await self.reply()).startswith("226")
        return data

    async def step(self):
        action = self.rng.choice(["list", "get", "get", "put", "idle", "idle"])
        self.action = action
        if action == "idle":
            await asyncio.sleep(self.rng.uniform(1, 10))
            return
        if action == "list":
            dr, dw = await self.pasv()
            assert (await self.cmd("LIST")).startswith("150")
            await dr.read()
            dw.close()
            assert (await self.reply()).startswith("226")
        elif action == "get":
            name = self.rng.choice(list(FILES))
            if await self.download(name) != FILES[name]:
                self.stats["bad_bytes"] += 1
        else:
            data = os.urandom(self.rng.randint(1, 64 * 1024))
            name = "up-%d.bin" % self.n
            dr, dw = await self.pasv()
            assert (await self.cmd("STOR " + name)).startswith("150")
            dw.write(data)
            await dw.drain()
            dw.close()
            assert (await self.reply()).startswith("226")
            if hashlib.sha256(await self.download(name)).digest() != hashlib.sha256(data).digest():
                self.stats["bad_bytes"] += 1
        self.stats["transfers"] += 1

    async def login(self):
        self.action = "connect"
        self.r, self.w = await asyncio.open_connection("127.0.0.1", self.port)
        self.action = "greeting"
        await self.reply()
        self.action = "login"
        await self.cmd("USER alice")
        assert (await self.cmd("PASS secret")).startswith("230")
        await self.cmd("TYPE I")

    async def run(self, deadline):
        try:
            # The listen queue holds 50 connections: a ramp of 100 sessions a
            # second, not a burst of all at once (see docs/security.md).
            await asyncio.sleep(self.n * 0.01)
            # A step that takes a minute is a server that stopped answering.
            await asyncio.wait_for(self.login(), 60)
            self.stats["logged_in"] += 1
            while time.monotonic() < deadline:
                await asyncio.wait_for(self.step(), 60)
            self.action = "quit"
            await asyncio.wait_for(self.cmd("QUIT"), 60)
            self.w.close()
        except (AssertionError, ConnectionError, OSError, asyncio.IncompleteReadError,
                asyncio.TimeoutError) as e:
            self.stats["failures"] += 1
            if self.stats["failures"] <= 5:
                print("session %d (%s): %r" % (self.n, getattr(self, "action", "login"), e),
                      flush=True)


async def sample(pid, deadline, every, samples):
    start = time.monotonic()
    while time.monotonic() < deadline:
        samples.append((time.monotonic() - start, rss_kb(pid), fd_count(pid)))
        print("t=%5.0fs RSS %7d KiB fds %5d" % samples[-1], flush=True)
        await asyncio.sleep(every)


def warm_up(server):
    """One listing first: it starts the directory cache's watcher, whose two
    descriptors stay for the process's life and are no growth."""
    import ftplib
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=20)
    f.login("alice", "secret")
    f.nlst()
    f.quit()
    time.sleep(1)


async def soak(args, server):
    pid = server.process.pid
    warm_up(server)
    fds_before = fd_count(pid)
    stats = {"transfers": 0, "bad_bytes": 0, "failures": 0, "logged_in": 0}
    deadline = time.monotonic() + args.seconds
    samples = []
    sessions = [Session(server.port, n, stats) for n in range(args.sessions)]
    tasks = [asyncio.create_task(s.run(deadline)) for s in sessions]
    await asyncio.gather(sample(pid, deadline, args.sample, samples), *tasks)
    await asyncio.sleep(3)
    warm = [rss for t, rss, _ in samples if t >= args.warmup]
    rss_warm, rss_end = (warm[0], warm[-1]) if warm else (0, 0)
    fds_after = fd_count(pid)
    print("sessions %d logged in, transfers %d, bad bytes %d, failures %d" %
          (stats["logged_in"], stats["transfers"], stats["bad_bytes"], stats["failures"]))
    print("RSS after warm-up %d KiB, at the end %d KiB (%+d KiB)" %
          (rss_warm, rss_end, rss_end - rss_warm))
    print("descriptors before %d, after %d" % (fds_before, fds_after))
    ok = stats["bad_bytes"] == 0 and server.running() and fds_after <= fds_before
    return 0 if ok else 1


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--sessions", type=int, default=1000)
    p.add_argument("--seconds", type=int, default=600)
    p.add_argument("--warmup", type=int, default=60)
    p.add_argument("--sample", type=int, default=10)
    p.add_argument("--bin", default=str(ROOT / "build" / "tovrik"))
    args = p.parse_args()
    # The server runs in its own directory: a relative path is taken from here.
    os.environ["TOVRIK_BIN"] = str(Path(args.bin).resolve())
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    with tempfile.TemporaryDirectory(prefix="tovrik-soak-") as d:
        server = TovrikServer(Path(d) / "server", write_config=False)
        home = server.ftp_root / "alice"
        home.mkdir()
        for name, data in FILES.items():
            (home / name).write_bytes(data)
        server.write_config({
            "GLOBAL": {"MaxNrUsers": None},
            "USER=alice": {"Password": crypt_password("secret"), "HomeDir": str(home),
                           "Access1": str(home) + ",RWDLMCPA", "RelPaths": "YES"},
        })
        server.start()
        server.wait_for_stdout(FTP_ONLINE, timeout=20)
        try:
            return asyncio.run(soak(args, server))
        finally:
            server.stop()


if __name__ == "__main__":
    sys.exit(main())
