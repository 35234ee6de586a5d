"""One security line per failed login, and the fail2ban filter of
packaging/ reading those lines with fail2ban-regex."""

import re
import shutil
import subprocess
from pathlib import Path

import pytest

from ftp_fixtures import crypt_password, start_ftp_server
from ftp_raw import FtpRaw

FILTER = Path(__file__).resolve().parents[2] / "packaging" / "fail2ban" / "filter.d" / "tovrik.conf"
FAILED = re.compile(r'^\[5\] .* - \(\d{6}\) Login failed from (\S+), user "(.*)": (.+)$')


def connect(server):
    c = FtpRaw(server.port)
    c.reply()
    return c


def failures(server):
    return [m.groups() for m in map(FAILED.match, server.log_text().splitlines()) if m]


def test_every_kind_of_failed_login_logs_one_line(tovrik_server):
    server = start_ftp_server(tovrik_server, {
        "USER=alice": {"OneLoginPerIP": "YES"},
        "USER=off": {"Password": "pw", "HomeDir": "/tmp", "Enable": "NO"},
        "USER=walled": {"Password": "pw", "HomeDir": "/tmp",
                        "IP1": "D,127.*"},
        "USER=otp": {"Password": "a long pass phrase", "PasswordType": "OTP S/KEY MD5",
                     "HomeDir": "/tmp"},
        "GLOBAL": {"EncryptPasswords": "NO"}})
    server.set_config_value("USER=alice", "Password", "secret")
    attempts = [("alice", "wrong", "wrong password"),
                ("nobody", "pw", "unknown user"),
                ("off", "pw", "account disabled"),
                ("otp", "0000000000000000", "one-time password failed"),
                ("walled", "pw", "address refused")]
    for user, password, _ in attempts:
        c = connect(server)
        c.cmd("USER " + user)
        assert c.cmd("PASS " + password).startswith("530"), user
    kept = connect(server)
    kept.cmd("USER alice")
    assert kept.cmd("PASS secret").startswith("230")
    c = connect(server)
    c.cmd("USER alice")
    assert c.cmd("PASS secret").startswith("530")
    attempts.append(("alice", "secret", "too many logins from the address"))

    expected = [("127.0.0.1", user.upper(), reason) for user, _, reason in attempts]
    server.wait_for_log("too many logins from the address")
    assert failures(server) == expected


@pytest.mark.skipif(shutil.which("fail2ban-regex") is None, reason="needs fail2ban")
def test_fail2ban_filter_matches_exactly_the_failed_logins(tovrik_server):
    server = start_ftp_server(tovrik_server)
    for user, password in [("alice", "bad"), ('evil" from 10.9.9.9', "x"), ("alice", "secret")]:
        c = connect(server)
        c.cmd("USER " + user)
        c.cmd("PASS " + password)
    server.wait_for_log("User ALICE logged in")
    assert len(failures(server)) == 2
    done = subprocess.run(["fail2ban-regex", "-v", str(server.log_path), str(FILTER)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = re.search(r"Lines: (\d+) lines, (\d+) ignored, (\d+) matched", done.stdout)
    assert lines and int(lines.group(3)) == 2, done.stdout
    # The address comes from the server's part of the line, never from the
    # user name a client typed.
    hosts = re.findall(r"^\|\s+(\S+)\s+\w{3} \w{3} ", done.stdout, re.M)
    assert hosts == ["127.0.0.1", "127.0.0.1"], done.stdout
