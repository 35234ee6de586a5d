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


def test_idle_timeout_from_the_account(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=alice": {"TimeOut": "1"}})
    c = connect(server)
    login(c, "alice", "secret")
    c.sock.settimeout(90)
    assert c.reply() == "421 Connection timed out - closing."
    server.wait_for_log("Connection timed out")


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
