"""Running under a service manager (systemd, Type=notify), with a fake
NOTIFY_SOCKET: PID 1 of the test machines is no service manager, so the
notifications are received by the test itself."""

import os
import signal
import socket
import time

import pytest

from ftp_raw import FtpRaw
from tovrik_harness import STARTED_TEXT, wait_until


class FakeManager:
    """A datagram socket as the service manager holds it."""

    def __init__(self, name):
        self.name = name
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind("\0" + name[1:] if name.startswith("@") else name)
        self.sock.setblocking(False)
        self.messages = []

    def drain(self):
        while True:
            try:
                self.messages.append(self.sock.recv(4096).decode())
            except BlockingIOError:
                return self.messages

    def saw(self, assignment):
        return any(assignment in m.split("\n") for m in self.drain())

    def close(self):
        self.sock.close()


@pytest.fixture(params=["path", "abstract"])
def manager(request, tmp_path):
    name = (str(tmp_path / "notify.sock") if request.param == "path"
            else f"@tovrik-test-{os.getpid()}-{time.monotonic_ns()}")
    m = FakeManager(name)
    yield m
    m.close()


def test_ready_after_listening_and_watchdog_fed(tovrik_server, manager):
    server = tovrik_server(env={"NOTIFY_SOCKET": manager.name, "WATCHDOG_USEC": "200000"})
    server.start()
    wait_until(lambda: manager.saw("READY=1"), 20, what="READY=1")
    # READY comes only once the port accepts connections.
    with socket.create_connection(("127.0.0.1", server.port), timeout=5):
        pass
    wait_until(lambda: manager.saw("WATCHDOG=1"), 10, what="WATCHDOG=1")
    assert server.stop() == 0
    assert manager.saw("STOPPING=1")
    # The journal takes standard output and standard error: each line once.
    assert (server.stdout() + server.stderr()).count(STARTED_TEXT) == 1


def test_no_listener_under_a_manager_is_a_failed_start(tovrik_server, manager):
    held = socket.socket()
    held.bind(("0.0.0.0", 0))
    held.listen()
    port = held.getsockname()[1]
    try:
        server = tovrik_server(env={"NOTIFY_SOCKET": manager.name}, port=port)
        server.start()
        # The listener retries for seven seconds before it gives up.
        assert server.process.wait(timeout=30) == 3
        assert not manager.saw("READY=1")
        assert "No listener could be opened" in server.stdout()
    finally:
        held.close()


def test_without_a_manager_a_missing_listener_keeps_the_server_running(tovrik_server):
    held = socket.socket()
    held.bind(("0.0.0.0", 0))
    held.listen()
    try:
        server = tovrik_server(port=held.getsockname()[1])
        server.start()
        server.wait_for_stdout("in use", timeout=30)
        time.sleep(0.5)
        assert server.running()
        assert server.stop() == 0
    finally:
        held.close()


def test_hangup_reloads_the_settings(tovrik_server):
    server = tovrik_server()
    server.start()
    port = server.port
    server.set_config_value("GLOBAL", "LogFTPCommands", "TRUE")
    server.send_signal(signal.SIGHUP)
    server.wait_for_stdout("Reloading settings... (SIGHUP)")
    # The re-read log switch is in force: a command is logged now.
    c = FtpRaw(port)
    c.reply()
    c.cmd("NOOP")
    server.wait_for_stdout("NOOP")
    assert server.stop() == 0
