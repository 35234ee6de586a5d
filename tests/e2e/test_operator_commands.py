"""The command-line tasks that run instead of the server: help, version,
unknown switches, --check-config, --hash-password and --otp-phrase."""

import re
import shutil
import subprocess

import pytest

from ftp_fixtures import start_ftp_server
from ftp_raw import FtpRaw
from test_login import otp_md5
from tovrik_harness import tovrik_binary


def run(args, cwd, stdin=""):
    return subprocess.run([tovrik_binary(), *args], cwd=cwd, input=stdin.encode(),
                          capture_output=True, timeout=20)


@pytest.mark.parametrize("args", [["--help"], ["--version"]])
def test_help_and_version_print_and_exit(tmp_path, args):
    done = run(args, tmp_path)
    assert done.returncode == 0
    out = done.stdout.decode()
    assert out.startswith("Usage: tovrik" if args == ["--help"] else "Tovrik FTP Server")
    assert not any(tmp_path.iterdir()), "a task must not create a configuration file"


@pytest.mark.parametrize("args", [["--hepl"], ["-x"], ["-h", "--frobnicate", "a.ini"],
                                  ["--check-config"]])
def test_unknown_switch_is_a_usage_error_and_starts_nothing(tmp_path, args):
    done = run(args, tmp_path)
    assert done.returncode == 2
    assert "Usage: tovrik" in done.stderr.decode()
    assert not any(tmp_path.iterdir())


def test_check_config_exit_status_and_lines(tmp_path):
    good = tmp_path / "good.ini"
    good.write_text("[GLOBAL]\nVersion=2.5.13.0\nPortNr=2121\nPortNR2=1\n")
    done = run(["--check-config", str(good)], tmp_path)
    assert done.returncode == 0
    assert (f"{good}:4: warning: unknown key PortNR2 in [GLOBAL] (nearest known key: PortNr)"
            in done.stdout.decode())

    bad = tmp_path / "bad.ini"
    bad.write_text("[GLOBAL]\nPortNr=99999\n")
    done = run(["--check-config", str(bad)], tmp_path)
    assert done.returncode == 1
    assert done.stdout.decode().splitlines()[:2] == [
        f"{bad}:2: error: PortNr: \"99999\" is not a port (0 to 65535)",
        f"{bad}:1: error: [GLOBAL] has no Version key"]
    assert run(["--check-config", str(tmp_path / "missing.ini")], tmp_path).returncode == 1


@pytest.mark.parametrize("scheme, prefix", [("DES", None), ("YESCRYPT", "$y$")])
def test_hashed_password_logs_in(tovrik_server, tmp_path, scheme, prefix):
    ini = tmp_path / "hash.ini"
    ini.write_text(f"[GLOBAL]\nVersion=2.5.13.0\nPasswordHash={scheme}\n")
    done = run(["--hash-password", str(ini)], tmp_path, stdin="pa55 word\n")
    assert done.returncode == 0, done.stderr
    stored = done.stdout.decode().strip()
    if prefix:
        assert stored.startswith(prefix)
    else:
        assert len(stored) == 13
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"PasswordHash": scheme},
                                              "USER=alice": {"Password": stored}})
    for password, reply in [("pa55 word", "230"), ("pa55 w0rd", "530")]:
        c = FtpRaw(server.port)
        c.reply()
        c.cmd("USER alice")
        assert c.cmd("PASS " + password).startswith(reply)


def test_plain_passwords_when_encryption_is_off(tmp_path):
    ini = tmp_path / "plain.ini"
    ini.write_text("[GLOBAL]\nVersion=2.5.13.0\nEncryptPasswords=NO\n")
    assert run(["--hash-password", str(ini)], tmp_path, stdin="abc\n").stdout == b"abc\n"
    assert run(["--otp-phrase", str(ini)], tmp_path, stdin="my phrase\n").stdout == b"my phrase\n"


def test_otp_phrase_stored_form_logs_in(tovrik_server, tmp_path):
    ini = tmp_path / "otp.ini"
    ini.write_text("[GLOBAL]\nVersion=2.5.13.0\nPassphraseKey=site key\n")
    done = run(["--otp-phrase", str(ini)], tmp_path, stdin="my long phrase\n")
    assert done.returncode == 0, done.stderr
    stored = done.stdout.decode().strip()
    assert stored and "my long phrase" not in stored
    server = start_ftp_server(tovrik_server, {
        "GLOBAL": {"PassphraseKey": "site key"},
        "USER=otp": {"Password": stored, "PasswordType": "OTP S/KEY MD5", "HomeDir": "/tmp"}})
    c = FtpRaw(server.port)
    c.reply()
    m = re.fullmatch(r"331 Response to otp-md5 (\d+) (\S+) required for skey\.", c.cmd("USER otp"))
    assert m
    assert c.cmd("PASS " + otp_md5(m.group(2), "my long phrase", int(m.group(1)))).startswith("230")


def tool_hashes(password):
    """Hashes made by the usual tools, where they are installed."""
    made = []
    if shutil.which("mkpasswd"):
        for method in ["yescrypt", "sha-512"]:
            made.append(subprocess.run(["mkpasswd", "-m", method, password], check=True,
                                       capture_output=True, text=True).stdout.strip())
    if shutil.which("openssl"):
        made.append(subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=password,
                                   check=True, capture_output=True, text=True).stdout.strip())
    return made


def test_hashes_of_the_usual_tools_log_in(tovrik_server):
    hashes = tool_hashes("t00l pass")
    if not hashes:
        pytest.skip("needs mkpasswd or openssl")
    sections = {f"USER=u{i}": {"Password": h, "HomeDir": "/tmp"} for i, h in enumerate(hashes)}
    server = start_ftp_server(tovrik_server, sections)
    for i, stored in enumerate(hashes):
        for password, reply in [("t00l pass", "230"), ("t00l pas", "530")]:
            c = FtpRaw(server.port)
            c.reply()
            c.cmd(f"USER u{i}")
            assert c.cmd("PASS " + password).startswith(reply), (stored, password)
