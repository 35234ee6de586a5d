"""The web console of the real binary over HTTP (no browser): the start-up
link and the password, the state panes after real FTP logins, the event
stream, the exit dialog and pending exit, the on-line switch, the limits,
and when there is no console at all."""

import ftplib
import signal
import socket
import subprocess

import pytest

from console_client import Console, EventStream, ready_url
from ftp_fixtures import FTP_ONLINE, crypt_password
from ftp_raw import FtpRaw
from tovrik_harness import GOING_DOWN_TEXT, tovrik_binary, wait_until

ONE_USER = "There is still 1 user logged in\n\rAre you sure you want to stop Tovrik?"
TWO_USERS = "There are still 2 users logged in\n\rAre you sure you want to stop Tovrik?"


def start_console_server(tovrik_server, extra_global=None, name="server", start=True):
    """A server with its console on a port the system chooses, the user
    limit 10, anonymous read access and user alice (password "secret")."""
    server = tovrik_server(name=name, write_config=False, args=())
    root = server.ftp_root
    (root / "alice").mkdir(exist_ok=True)
    sections = {
        "GLOBAL": {"ConsolePort": "0", "MaxNrUsers": "10", **(extra_global or {})},
        "USER=anonymous": {"HomeDir": str(root), "Access1": str(root) + ",RLP",
                           "RelPaths": "YES"},
        "USER=alice": {"Password": crypt_password("secret"), "HomeDir": str(root / "alice"),
                       "Access1": str(root / "alice") + ",RWDLMCPAE", "RelPaths": "YES"},
    }
    server.write_config(sections)
    if start:
        server.start()
        server.wait_for_stdout(FTP_ONLINE, timeout=20)
    return server


def logged_in_console(server):
    port, token = ready_url(server)
    console = Console(port)
    console.login_with_token(token)
    return console


def ftp_login(server, user="alice", password="secret"):
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", server.port, timeout=20)
    ftp.login(user, password)
    return ftp


def users_pane(text):
    return lambda state: state["panes"]["users"] == text


def test_state_panes_and_exit_dialog_follow_real_ftp_logins(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    console.wait_for_state(users_pane("0 (0) of 10 Users"))

    alice = ftp_login(server)
    state = console.wait_for_state(users_pane("1 (0) of 10 Users"))
    assert state["title"] == "Tovrik [1]"
    assert "User ALICE logged in" in state["log"]
    assert state["tray"]["icon"] == "TrayUserIcon"
    assert console.command(102) == (200, {"dialog": {
        "kind": "exit", "group": "Stop Server", "text": ONE_USER,
        "wait_label": "&Wait until current users log out", "wait": False}})

    guest = ftp_login(server, "anonymous", "guest@example.org")
    console.wait_for_state(users_pane("2 (1) of 10 Users"))
    assert console.command(102)[1]["dialog"]["text"] == TWO_USERS
    # Cancel: the server runs on.
    assert console.post("/api/exit", {"ok": False, "wait": False}) == (200, {"ok": True})
    alice.quit()
    guest.quit()
    console.wait_for_state(users_pane("0 (0) of 10 Users"))
    assert server.running()
    assert server.stop() == 0


def test_no_page_or_stream_without_the_credential(tovrik_server):
    server = start_console_server(tovrik_server)
    port, token = ready_url(server)
    stranger = Console(port)
    for path in ("/api/state", "/events"):
        status, _, body = stranger.request("GET", path)
        assert (status, body) == (401, b'{"error":"login required"}')
    status, _, body = stranger.request("GET", "/?token=" + "0" * 64)
    assert status == 401
    assert b"Log in" in body
    # Neither the token nor a wrong one reaches the log.
    server.wait_for_log("Web console: wrong password from 127.0.0.1")
    assert token not in server.log_text()
    assert token in server.stdout()
    assert server.stdout().count(token) == 1


def test_event_stream_shows_a_login_and_ends_with_the_exit(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    stream = EventStream(console)
    assert stream.wait_for("event: state\ndata: {")
    ftp = ftp_login(server)
    assert stream.wait_for("User ALICE logged in")
    assert stream.wait_for('"users":"1 (0) of 10 Users"')
    ftp.quit()
    console.wait_for_state(users_pane("0 (0) of 10 Users"))
    server.send_signal(signal.SIGTERM)
    assert stream.wait_for('event: exit\ndata: {"ending":true}')
    assert server.process.wait(timeout=10) == 0
    assert server.log_text().endswith(f" - {GOING_DOWN_TEXT}\n")


def test_pending_exit_refuses_new_users_and_ends_with_the_last_one(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    alice = ftp_login(server)
    console.wait_for_state(users_pane("1 (0) of 10 Users"))
    assert console.post("/api/exit", {"ok": True, "wait": True}) == (200, {"ok": True})
    server.wait_for_log("Server exit pending - waiting for users to log out")
    assert console.state()["exit_pending"] is True

    late = FtpRaw(server.port)
    assert late.reply().startswith("421 Server is going down")
    assert server.running()
    alice.quit()
    assert server.process.wait(timeout=15) == 0
    assert server.log_text().endswith(f" - {GOING_DOWN_TEXT}\n")


def test_exit_without_waiting_answers_and_ends_the_server(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    alice = ftp_login(server)
    console.wait_for_state(users_pane("1 (0) of 10 Users"))
    assert console.post("/api/exit", {"ok": True, "wait": False}) == (200, {"exiting": True})
    assert server.process.wait(timeout=15) == 0
    # The session is ended after the server says it goes down.
    assert f" - {GOING_DOWN_TEXT}\n" in server.log_text()
    with pytest.raises((EOFError, OSError)):
        alice.voidcmd("NOOP")


def test_cancel_clears_the_pending_exit(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    alice = ftp_login(server)
    console.wait_for_state(users_pane("1 (0) of 10 Users"))
    console.post("/api/exit", {"ok": True, "wait": True})
    assert console.command(102)[1]["dialog"]["wait"] is True
    assert console.post("/api/exit", {"ok": False, "wait": True}) == (200, {"ok": True})
    server.wait_for_log("Canceled pending server exit")
    alice.quit()
    console.wait_for_state(users_pane("0 (0) of 10 Users"))
    assert server.running()
    ftp_login(server).quit()  # new users are welcome again


def test_on_line_switch_refuses_and_readmits(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    status, body = console.command(100)
    assert status == 200 and body["state"]["online"] is False
    # On-line and off-line are plain screen lines (standard output, no file).
    server.wait_for_stdout("FTP Server going off-line...")
    refused = FtpRaw(server.port)
    assert refused.reply().startswith("421 ")
    assert console.command(100)[0] == 200
    server.wait_for_stdout("FTP Server on-line...")
    ftp_login(server).quit()


def test_file_logging_switch_says_so(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    assert console.command(101)[1]["state"]["view"]["file_logging"] is False
    wait_until(lambda: "Logging messages to screen only" in console.state()["log"], 10,
               what="2018 in the log window")
    assert console.command(101)[1]["state"]["view"]["file_logging"] is True
    wait_until(lambda: "Logging messages to file" in console.state()["log"], 10,
               what="2005 in the log window")


def test_state_changes_need_the_csrf_token_and_the_own_origin(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    for csrf, origin in ((False, True), (True, False)):
        headers = {"Origin": "http://evil.example"} if not origin else {"Origin": console.origin}
        if csrf:
            headers["X-CSRF-Token"] = console.csrf
        status, _, _ = console.request("POST", "/api/command", {"id": 100}, headers)
        assert status == 403
    assert console.state()["online"] is True
    assert "going off-line" not in server.log_text()


def test_bad_input_and_one_hundred_streams_leave_the_ftp_side_alone(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    assert console.post("/api/command", {"id": 999}) == (400, {"error": "unknown command"})
    status, _, body = console.request("POST", "/api/command", "{\"id\":",
                                      {"X-CSRF-Token": console.csrf})
    assert (status, body) == (400, b'{"error":"malformed JSON"}')
    status, _, _ = console.request("POST", "/api/command", "x" * (1 << 20),
                                   {"X-CSRF-Token": console.csrf})
    assert status == 413

    rss_before = resident_kb(server.process.pid)
    streams = [EventStream(console) for _ in range(100)]
    wait_until(lambda: all(s.status() is not None for s in streams), 30,
               what="every stream's answer")
    statuses = [s.status() for s in streams]
    assert statuses.count(200) == 16
    assert statuses.count(429) == 84
    # Logins, commands and the FTP side go on while the streams hold threads.
    assert console.state()["online"] is True
    ftp = ftp_login(server)
    assert ftp.voidcmd("NOOP").startswith("200")
    ftp.quit()
    assert resident_kb(server.process.pid) - rss_before < 64 * 1024
    for s in streams:
        s.close()


def test_a_slow_client_holds_only_its_own_connection(tovrik_server):
    server = start_console_server(tovrik_server)
    console = logged_in_console(server)
    slow = socket.create_connection(("127.0.0.1", console.port))
    slow.sendall(b"GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\n")  # never finished
    assert console.state()["online"] is True
    ftp = ftp_login(server)
    ftp.quit()
    slow.close()


def test_console_password_is_stored_hashed_and_logs_in(tovrik_server):
    server = start_console_server(tovrik_server, start=False)
    done = subprocess.run([tovrik_binary(), "--console-password", str(server.config_path)],
                          input=b"pa55 word\n", capture_output=True, timeout=30)
    assert done.returncode == 0, done.stderr
    stored = server.config_value("GLOBAL", "ConsolePassword")
    assert stored.startswith("$y$") and "pa55" not in stored
    server.start()
    port, token = ready_url(server)
    assert token is None
    console = Console(port)
    assert console.login_with_password("guess-7q") == (401, {"error": "wrong password"})
    assert console.login_with_password("pa55 word") == (200, {"ok": True})
    assert console.state()["title"] == "Tovrik [0]"
    assert "pa55" not in server.log_text()
    assert "guess-7q" not in server.log_text()

    empty = subprocess.run([tovrik_binary(), "--console-password", str(server.config_path)],
                           input=b"\n", capture_output=True, timeout=30)
    assert empty.returncode == 1
    assert server.config_value("GLOBAL", "ConsolePassword") == stored


@pytest.mark.parametrize("case", ["hidden", "invisible", "switched off", "not loopback",
                                  "port in use"])
def test_the_ftp_server_runs_without_a_console(tovrik_server, case):
    busy = socket.socket()
    busy.bind(("127.0.0.1", 0))
    busy.listen()
    extra = {
        "hidden": {},
        "invisible": {"Invisible": "YES"},
        "switched off": {"Console": "OFF"},
        "not loopback": {"ConsoleAddress": "0.0.0.0"},
        "port in use": {"ConsolePort": str(busy.getsockname()[1])},
    }[case]
    server = start_console_server(tovrik_server, extra, start=False)
    if case == "hidden":
        server.args = ["-h"]
    server.start()
    server.wait_for_stdout(FTP_ONLINE, timeout=20)
    ftp_login(server).quit()
    assert "Web console:" not in server.stdout()
    expected = {
        "not loopback": "Web console not started: 0.0.0.0 is not a loopback address",
        "port in use": "Web console not started: cannot listen on 127.0.0.1 port",
    }.get(case)
    if expected:
        server.wait_for_log(expected)
    else:
        assert "Web console" not in server.log_text()
    busy.close()
    assert server.stop() == 0


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0
