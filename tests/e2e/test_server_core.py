"""The server core against a raw TCP client: greeting, dispatcher, admission,
listeners, hook plugin loading, many clients and bad input."""

import os
import re
import resource
import socket
import time
from pathlib import Path

import pytest

from ftp_raw import FtpRaw
from tovrik_harness import wait_until

GREETING = "220 Tovrik FTP-Server v2.5n for WinSock ready..."
PLUGIN_DIR = Path(os.environ.get("TOVRIK_PLUGIN_DIR",
                                 Path(__file__).resolve().parents[2] / "build" / "plugins"))


def closed_without_reply(port):
    """True when the server drops a new connection without sending anything.
    The reset can already reach the client's connect() on loopback."""
    try:
        c = FtpRaw(port)
    except (BrokenPipeError, ConnectionResetError):
        return True
    return c.closed(timeout=5) and c.buffer == b""


def started(tovrik_server, sections=None, **kwargs):
    server = tovrik_server(sections=sections or {}, **kwargs)
    server.start()
    # Waiting for the log line, not probing the port: a probe would be a
    # connection of its own (anti-hammer counts it).
    server.wait_for_stdout(re.compile(r"FTP Server (on-line: |listening on port)"), timeout=20)
    return server


@pytest.fixture
def open_server(tovrik_server):
    return started(tovrik_server, {"GLOBAL": {"Security": "OFF"}})


def test_greeting_and_commands_in_any_letter_case(open_server):
    c = FtpRaw(open_server.port)
    assert c.reply() == GREETING
    for word in ("NOOP", "noop", "NoOp"):
        assert c.cmd(word) == "200 Command okay."
    assert c.cmd("OPEN host") == "200 Opened OK (but not really)."


@pytest.mark.parametrize("line", ["LIST", "FOO", "CWD /", "stor x"])
def test_commands_before_login_are_refused(tovrik_server, line):
    server = started(tovrik_server)
    c = FtpRaw(server.port)
    c.reply()
    assert c.cmd(line) == "530 Not logged in."


def test_after_login_unknown_words_and_prefix_matching(open_server):
    c = FtpRaw(open_server.port)
    c.reply()
    assert c.cmd("USER bob") == "230 User BOB logged in."
    assert c.cmd("FOO BAR") == "500 'FOO': command not understood."
    assert c.cmd("foo") == "500 'FOO': command not understood."
    # "STORf" and "stor f" both run STOR's handler (not the unknown reply).
    spaced = c.cmd("stor /no/such/dir/f")
    glued = c.cmd("STOR/no/such/dir/f")
    assert spaced == glued and not spaced.startswith("500"), (spaced, glued)
    assert c.cmd("ACCT x") == "202 Command not implemented, superfluous at this site."


def test_two_commands_in_one_packet_are_answered_in_order(open_server):
    c = FtpRaw(open_server.port)
    c.reply()
    c.send("USER a\r\nNOOP\r\nFOO\r\n")
    assert [c.reply(), c.reply(), c.reply()] == [
        "230 User A logged in.", "200 Command okay.", "500 'FOO': command not understood."]


def test_telnet_interrupt_before_abor_is_removed(open_server):
    c = FtpRaw(open_server.port)
    c.reply()
    c.cmd("USER a")
    c.send(b"\xff\xf4\xff\xf2ABOR\r\n")
    reply = c.reply()
    assert not reply.startswith("500"), reply  # reached ABOR, not the unknown word


def test_quit_says_goodbye_and_closes(open_server):
    c = FtpRaw(open_server.port)
    c.reply()
    assert c.cmd("QUIT") == "221 Goodbye!"
    assert c.closed(timeout=5)
    open_server.wait_for_log(re.compile(r"\(\d{6}\) Closing connection$"))


def test_commands_after_quit_get_service_closing(open_server):
    c = FtpRaw(open_server.port)
    c.reply()
    c.send("QUIT\r\nNOOP\r\n")
    assert c.reply() == "221 Goodbye!"
    assert c.reply() == "221 Service closing control connection."


def test_ip_access_deny_closes_without_reply(tovrik_server):
    server = started(tovrik_server, {"IP-ACCESS": {"IP1": "D,127.*.*.*", "IP2": "A,*.*.*.*"}})
    assert closed_without_reply(server.port)
    server.wait_for_log(re.compile(r"Connection denied to IP-number 127\.0\.0\.1$"))


def test_anti_hammer_closes_the_fifth_connection_silently(tovrik_server):
    server = started(tovrik_server, {"GLOBAL": {"AntiHammer": "TRUE", "Security": "OFF"}})
    for _ in range(4):
        c = FtpRaw(server.port)
        assert c.reply() == GREETING
        c.close()
    assert closed_without_reply(server.port)


def test_port_in_use_is_reported_after_retries(tovrik_server):
    # The test takes a port first and hands it to the server: held all along,
    # so nothing else can take or free it in between.
    blocker = socket.socket()
    blocker.bind(("0.0.0.0", 0))
    blocker.listen(1)
    try:
        server = tovrik_server(port=blocker.getsockname()[1])
        server.start()
        began = time.monotonic()
        server.wait_for_stdout(
            "SERVER IS NOT LISTENING: Port number %d is already in use!" % server.port,
            timeout=20)
        assert time.monotonic() - began > 4  # it retried before giving up
        assert server.stop() == 0
    finally:
        blocker.close()


def test_ip_home_not_on_host_is_reported_while_others_listen(tovrik_server):
    server = started(tovrik_server, {
        "GLOBAL": {"ListenToIPHomesOnly": "TRUE", "Security": "OFF"},
        "IP-HOMES": {"IP1": "127.0.0.2,home two", "IP2": "203.0.113.7"}})
    server.wait_for_stdout(
        "SERVER IS NOT LISTENING ON IP 203.0.113.7: Trying to use non-existent IP address?",
        timeout=20)
    server.wait_for_stdout("FTP Server listening on port number %d, IP 127.0.0.2" % server.port)
    c = FtpRaw(server.port, host="127.0.0.2")
    assert c.reply() == GREETING
    with pytest.raises(OSError):
        socket.create_connection(("127.0.0.1", server.port), timeout=2)


def test_hook_plugins_load_and_report_events_ignore_refusals(tovrik_server, tmp_path):
    hook_log = tmp_path / "hooks.log"
    server = started(tovrik_server, {
        "GLOBAL": {"Security": "OFF"},
        "EXTERNAL": {"EventHookDLL1": str(PLUGIN_DIR / "refuse_hook.so"),
                     "EventHookDLL2": str(tmp_path / "missing.so"),
                     "EventHookDLL3": "libm.so.6"}},
        env={"TOVRIK_HOOK_LOG": str(hook_log), "TOVRIK_REFUSE_ALL": "1"})
    out = server.stdout()
    assert "Loaded external DLL %s" % (PLUGIN_DIR / "refuse_hook.so") in out
    assert "PROBLEM: Cannot find/load DLL %s" % (tmp_path / "missing.so") in out
    assert "PROBLEM: Cannot find entry point in DLL libm.so.6" in out
    c = FtpRaw(server.port)
    assert c.reply() == GREETING  # event 2 was refused, which changes nothing
    assert c.cmd("QUIT") == "221 Goodbye!"
    assert c.closed()
    wait_until(lambda: hook_log.exists() and "event=3 " in hook_log.read_text(), 10,
               what="the close event")
    events = [line.split()[1] for line in hook_log.read_text().splitlines()]
    assert events[0] == "event=2" and "event=3" in events


def test_a_thousand_idle_clients_all_get_the_greeting(tovrik_server):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard < 1100:
        pytest.skip("the test process may not open 1000 sockets")
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))
    server = started(tovrik_server, {"GLOBAL": {"Security": "OFF"}})
    rss_before = _rss_kb(server.process.pid)
    clients = []
    try:
        for _ in range(1000):
            s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
            clients.append(s)
        for s in clients:
            data = b""
            while b"\r\n" not in data:
                chunk = s.recv(256)
                assert chunk, "closed before the greeting"
                data += chunk
            assert data.decode().startswith(GREETING)
        rss_after = _rss_kb(server.process.pid)
        print("memory per idle session: %.1f KiB" % ((rss_after - rss_before) / 1000.0))
    finally:
        for s in clients:
            s.close()
    c = FtpRaw(server.port)
    assert c.reply() == GREETING


def _rss_kb(pid):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0


def test_bad_input_does_not_hurt_the_server(open_server):
    rng = bytes((i * 7919 + 13) & 0xFF for i in range(20000))
    junk = FtpRaw(open_server.port)
    junk.reply()
    junk.send(rng + b"\r\n")
    junk.send(b"A" * 100000)  # a 100 KB line without CR
    junk.close()
    # A client that never reads its replies fills the queue; the bounds hold.
    greedy = FtpRaw(open_server.port)
    greedy.send(b"NOOP\r\n" * 20000)
    mid = FtpRaw(open_server.port)
    mid.send(b"NOO")
    mid.close()  # gone mid-line
    time.sleep(1)
    greedy.close()
    c = FtpRaw(open_server.port)
    assert c.reply() == GREETING
    assert c.cmd("NOOP") == "200 Command okay."
    assert open_server.running()
