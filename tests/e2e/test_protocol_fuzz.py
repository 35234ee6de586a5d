"""The live protocol fuzzer against the real binary, for a bounded time
(TOVRIK_PROTOCOL_FUZZ_SECONDS, 40 by default): the server stays up, greets
every client, is still usable afterwards, holds no more descriptors than
before, its resident memory does not grow past its warm-up level, and its
configuration file is untouched."""

import os
import time
from pathlib import Path

import protocol_fuzzer
from ftp_fixtures import start_ftp_server
from ftp_raw import FtpRaw
from tovrik_harness import wait_until

FUZZ_SECONDS = int(os.environ.get("TOVRIK_PROTOCOL_FUZZ_SECONDS", "40"))


def fd_count(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def rss_kb(pid):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def sanitized(pid):
    """A sanitizer build keeps freed memory in quarantine: its RSS says nothing."""
    return "libasan" in Path("/proc/%d/maps" % pid).read_text()


def usable(server):
    c = FtpRaw(server.port, timeout=15)
    try:
        assert c.reply().startswith("220")
        assert c.cmd("USER alice").startswith("331")
        assert c.cmd("PASS secret").startswith("230")
        assert c.cmd("NOOP") == "200 Command okay."
    finally:
        c.close()


def settled_fds(pid, target):
    """Waits for the descriptor count to fall back to `target` (sessions end
    asynchronously after their clients go); returns the last count."""
    try:
        return wait_until(lambda: fd_count(pid) <= target and fd_count(pid), 30,
                          what="descriptors back to %d" % target)
    except TimeoutError:
        return fd_count(pid)


def test_random_command_streams_from_many_clients(tovrik_server):
    server = start_ftp_server(tovrik_server, {
        # No execute right anywhere: SITE EXEC must not start what was uploaded.
        "USER=alice": {"Access1": None},
        "GLOBAL": {"PacketTimeOut": "5"},
    })
    root = server.ftp_root
    server.set_config_value("USER=alice", "Access1", str(root / "alice") + ",RWDLMCPA")
    server.set_config_value("USER=alice", "Access2", str(root / "pub") + ",RL")
    (root / "pub" / "a.txt").write_bytes(b"some text\r\n" * 100)
    (root / "alice" / "a.txt").write_bytes(os.urandom(100000))
    pid = server.process.pid
    usable(server)

    # Warm-up: the allocator, the directory cache and the log reach their
    # working size before anything is measured.
    warm = protocol_fuzzer.run(server.port, min(10, FUZZ_SECONDS // 4), seed=7)
    assert not warm.problems, warm.problems[:5]
    usable(server)
    ini_before = server.config_path.read_bytes()
    fds_before = settled_fds(pid, fd_count(pid))
    rss_before = rss_kb(pid)

    stats = protocol_fuzzer.run(server.port, FUZZ_SECONDS, seed=11)
    print("clients %d, greeted %d, logins %d" % (stats.clients, stats.greeted, stats.logins))
    assert server.running()
    assert not stats.problems, stats.problems[:5]
    assert stats.greeted == stats.clients and stats.logins > 0
    usable(server)

    fds_after = settled_fds(pid, fds_before)
    assert fds_after <= fds_before, os.listdir("/proc/%d/fd" % pid)
    rss_after = rss_kb(pid)
    print("RSS %d KiB before, %d KiB after" % (rss_before, rss_after))
    if not sanitized(pid):
        assert rss_after <= rss_before * 1.25 + 4096
    assert server.config_path.read_bytes() == ini_before
    time.sleep(0.1)
    assert server.running()
