"""The login sequence against the real binary: accounts, passwords,
one-time passwords, limits and what a login sets up."""

import hashlib
import re
import struct
import time

import pytest

from ftp_fixtures import crypt_password, start_ftp_server
from ftp_raw import FtpRaw


def connect(server):
    c = FtpRaw(server.port)
    c.reply()
    return c


def login(c, user, password):
    first = c.cmd("USER " + user)
    return first, c.cmd("PASS " + password)


@pytest.mark.parametrize("user", ["anonymous", "ftp", "FTP", "Anonymous"])
def test_anonymous_names(tovrik_server, user):
    server = start_ftp_server(tovrik_server)
    c = connect(server)
    first, second = login(c, user, "me@example.org")
    assert first == "331 User name okay, please send complete E-mail address as password."
    assert second == "230 User logged in, proceed."
    server.wait_for_log("ANONYMOUS logged in, password: ME@EXAMPLE.ORG")


def test_named_login_and_password_never_logged_in_clear(tovrik_server):
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"LogFTPCommands": "TRUE",
                                                         "LogFileFTPCommands": "TRUE"}})
    c = connect(server)
    assert login(c, "alice", "secret") == ("331 User name okay, need password.",
                                           "230 User logged in, proceed.")
    assert c.cmd("PWD").startswith("257")
    server.wait_for_log("PASS xxxxx")
    assert "secret" not in server.log_text()


def test_three_wrong_passwords_close_the_connection(tovrik_server):
    server = start_ftp_server(tovrik_server)
    c = connect(server)
    for _ in range(2):
        assert login(c, "alice", "wrong")[1] == "530 Not logged in."
    c.cmd("USER alice")
    c.send("PASS wrong\r\n")
    assert c.reply() == "530 Not logged in."
    assert c.reply() == "530 Not logged in, too many tries with incorrect password."
    assert c.closed(timeout=15)


def test_tenth_wrong_password_after_a_login_disconnects(tovrik_server):
    server = start_ftp_server(tovrik_server)
    c = connect(server)
    assert login(c, "alice", "secret")[1].startswith("230")
    assert c.cmd("REIN") == "220 Service ready for new user."
    for _ in range(9):
        assert login(c, "alice", "bad")[1] == "530 Not logged in."
    c.cmd("USER alice")
    c.send("PASS bad\r\n")
    assert c.reply() == "530 Not logged in."
    assert c.reply() == "530 Not logged in, too many tries with incorrect password."


def test_pass_ordering_rules(tovrik_server):
    server = start_ftp_server(tovrik_server)
    c = connect(server)
    assert c.cmd("PASS x") == "503 Bad sequence of commands."
    login(c, "alice", "secret")
    assert c.cmd("PASS secret") == "503 Bad sequence of commands."
    assert c.cmd("PWD") == "530 Not logged in."


def test_empty_password_logs_in_on_user_alone(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=guest": {
        "Password": "", "HomeDir": "/tmp", "Access1": "/tmp,RL"}})
    c = connect(server)
    assert c.cmd("USER guest") == "230 User logged in, proceed."


def test_missing_home_directory(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=lost": {
        "Password": crypt_password("pw"), "HomeDir": "/nonexistent/nowhere"}})
    c = connect(server)
    assert login(c, "lost", "pw")[1] == "530 Not logged in, home directory does not exist."


def test_one_login_per_address(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=alice": {"OneLoginPerIP": "YES"}})
    first = connect(server)
    assert login(first, "alice", "secret")[1].startswith("230")
    second = connect(server)
    assert login(second, "alice", "secret")[1] == \
        "530 Not logged in, only allowed to be logged in once concurrently."
    assert second.closed(timeout=15)


def test_server_user_limit_with_always_allow(tovrik_server):
    server = start_ftp_server(tovrik_server, {
        "GLOBAL": {"MaxNrUsers": "1"},
        "USER=boss": {"Password": crypt_password("pw"), "HomeDir": "/tmp",
                      "AlwaysAllowLogin": "YES"}})
    a = connect(server)
    b = connect(server)
    assert b.cmd("USER alice") == "421 Too many users - please try again later."
    assert b.closed(timeout=15)
    c = connect(server)
    assert c.cmd("USER boss") == "331 User name okay, need password."


# --- one-time passwords (RFC 2289, MD5) ---

def otp_md5(seed, phrase, count):
    digest = hashlib.md5((seed.lower() + phrase).encode()).digest()
    key = bytes(a ^ b for a, b in zip(digest[:8], digest[8:]))
    for _ in range(count):
        digest = hashlib.md5(key).digest()
        key = bytes(a ^ b for a, b in zip(digest[:8], digest[8:]))
    return key.hex().upper()


def test_one_time_password_login_and_next_challenge(tovrik_server):
    server = start_ftp_server(tovrik_server, {
        "GLOBAL": {"EncryptPasswords": "NO"},
        "USER=otp": {"Password": "a long pass phrase", "PasswordType": "OTP S/KEY MD5",
                     "HomeDir": "/tmp"}})
    c = connect(server)
    challenge = c.cmd("USER otp")
    m = re.fullmatch(r"331 Response to otp-md5 (\d+) (\S+) required for skey\.", challenge)
    assert m, challenge
    seq, seed = int(m.group(1)), m.group(2)
    assert c.cmd("PASS " + otp_md5(seed, "a long pass phrase", seq)).startswith("230")
    c2 = connect(server)
    nxt = re.fullmatch(r"331 Response to otp-md5 (\d+) (\S+) required for skey\.",
                       c2.cmd("USER otp"))
    assert nxt and int(nxt.group(1)) == seq - 1
    # A second session within 120 seconds of an open challenge is locked out.
    c3 = connect(server)
    assert c3.cmd("USER otp") == \
        "431 Account temporarily locked for other user, please try later."
    assert c2.cmd("PASS 0000000000000000") == "530 Not logged in."


def test_sign_on_and_sign_off_files_and_login_message(tovrik_server, tmp_path):
    signon = tmp_path / "signon.txt"
    signon.write_text("Welcome\nto the\ntest server\n")
    signoff = tmp_path / "signoff.txt"
    signoff.write_text("Bye %name\n")
    message = tmp_path / "login.txt"
    message.write_text("Hello %name, it is %time\n50% done, 100%% sure\n")
    server = start_ftp_server(tovrik_server, {
        "SIGNONOFF": {"MessageFiles1": "-1|%s|%s" % (signon, signoff)},
        "USER=alice": {"LoginMesFile": str(message)}})
    c = FtpRaw(server.port)
    greeting = c.reply().split("\n")
    assert greeting == ["220-Tovrik FTP-Server v2.5n for WinSock ready...", "220-Welcome",
                        "220-to the", "220 test server"]
    c.cmd("USER alice")
    lines = c.cmd("PASS secret").split("\n")
    assert lines[0] == "230-Hello ALICE, it is " + lines[0].split("it is ")[1]
    assert re.fullmatch(r"230-Hello ALICE, it is \d\d:\d\d(:\d\d)?", lines[0]), lines
    assert lines[1] == "230-50% done, 100%% sure"
    assert lines[-1] == "230 User logged in, proceed."
    assert c.cmd("QUIT").split("\n") == ["221 Bye ALICE"]


def test_leading_dash_suppresses_the_login_message(tovrik_server, tmp_path):
    message = tmp_path / "login.txt"
    message.write_text("a message\n")
    server = start_ftp_server(tovrik_server, {"USER=alice": {"LoginMesFile": str(message)}})
    c = connect(server)
    c.cmd("USER alice")
    assert c.cmd("PASS -secret") == "230 User logged in, proceed."


def test_client_check_plugin_admits_its_own_user(tovrik_server, tmp_path):
    from test_server_core import PLUGIN_DIR
    home = tmp_path / "pluginhome"
    home.mkdir()
    events = tmp_path / "client.log"
    server = start_ftp_server(
        tovrik_server, {"EXTERNAL": {"ClientCheckDLL1": str(PLUGIN_DIR / "client_check_example.so")}},
        env={"TOVRIK_CLIENT_HOME": str(home), "TOVRIK_CLIENT_LOG": str(events)})
    c = connect(server)
    c.cmd("USER plugin")
    assert c.cmd("PASS plugin-secret") == "230 User logged in, proceed."
    assert c.cmd("QUIT").startswith("221")
    assert events.exists()
