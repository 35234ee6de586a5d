"""SITE commands against the real server: SET TRANSFERPROGRESS, ZONE, PSWD,
EXEC and INDEX, with the SITE hook event.

Security is off where accounts do not matter (home C:\\ is the test's FTP
root); PSWD's store answers and EXEC's rule letter E need accounts.
"""

import ftplib
import os
import select
import time

import pytest

from file_server import connect, lines, login, plugin, start_file_server
from tovrik_harness import wait_until

ACCOUNTS = {
    "GLOBAL": {"EncryptPasswords": "FALSE"},
    "USER=TESTER": {"Password": "secret", "HomeDir": "/", "ChangePassword": "TRUE",
                    "Access1": "\\,RWMDCLEP"},
    "USER=FIXED": {"Password": "secret", "HomeDir": "/", "Access1": "\\,RWMDCLP"},
    "USER=anonymous": {"HomeDir": "/", "Access1": "\\,RLP"},
}


@pytest.fixture
def server(tovrik_server):
    return start_file_server(tovrik_server)


@pytest.fixture
def client(server):
    return login(server)


@pytest.fixture
def account_server(tovrik_server):
    return start_file_server(tovrik_server, sections=ACCOUNTS, security=True)


# --- SET, HELP and unknown words --------------------------------------------

@pytest.mark.parametrize("command, expected", [
    ("SITE SET TRANSFERPROGRESS ON", "200 Transfer progress notification is on."),
    ("SITE set transferprogress on", "200 Transfer progress notification is on."),
    ("site Set TransferProgress Off", "200 Transfer progress notification is off."),
    ("SITE SET TRANSFERPROGRESS  ON", "501 SITE option not supported."),
    ("SITE SET TRANSFERPROGRESS", "501 SITE option not supported."),
    ("SITE SET", "501 SITE option not supported."),
    # SITE HELP lists the SITE commands (it was refused with 501 before).
    ("SITE HELP", "214-The following SITE commands are recognized.\n"
                  "   EXEC    HELP    INDEX   PSWD    SET     ZONE\n"
                  "214 HELP command successful."),
    ("SITE", "501 SITE option not supported."),
    ("SITE CHMOD 777 x", "501 SITE option not supported."),
])
def test_site_words(client, command, expected):
    assert client.cmd(command) == expected


@pytest.mark.parametrize("switch, first_line", [("ON", "321 Transferred "), ("OFF", "426 ")])
def test_transfer_progress_lines_follow_the_switch(server, switch, first_line):
    (server.ftp_root / "big.bin").write_bytes(b"x" * (64 << 20))
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", server.port, timeout=10)
    ftp.login("tester", "x")
    assert ftp.sendcmd(f"SITE SET TRANSFERPROGRESS {switch}").startswith("200")
    ftp.voidcmd("TYPE I")
    data = ftp.transfercmd("RETR big.bin")
    data.recv(4096)
    if switch == "ON":
        # The progress line comes with the first session tick of the transfer.
        select.select([ftp.sock], [], [], 10)
    else:
        time.sleep(3.5)  # at least one session tick with the transfer running
    data.close()
    assert ftp.getline().startswith(first_line)


def test_site_needs_a_login(server):
    c = connect(server)
    assert c.cmd("SITE ZONE") == "530 Not logged in."


# --- ZONE -------------------------------------------------------------------

@pytest.mark.parametrize("tz, expected", [
    ("XXX1", "210 UTC-60"),        # one hour west of UTC
    ("XXX-5:30", "210 UTC+330"),
    ("UTC0", "210 UTC+0"),
])
def test_zone_reports_minutes_east_of_utc(tovrik_server, tz, expected):
    server = start_file_server(tovrik_server, env={"TZ": tz})
    assert login(server).cmd("site zone") == expected


# --- PSWD -------------------------------------------------------------------

@pytest.mark.parametrize("argument, expected", [
    # Security off: every old password matches and every change "succeeds";
    # what is left to check is how the argument is read.
    ('"old pass" "new pass"', "230 Password changed okay."),
    ("old new password", "230 Password changed okay."),
    ('"old" "abc"', "432 Password not changed, insufficient characters in new password."),
    ("old abc", "432 Password not changed, insufficient characters in new password."),
    ("old", '502 Syntax error - use SITE PSWD "<oldpassword>" "<newpassword>".'),
    ("", '502 Syntax error - use SITE PSWD "<oldpassword>" "<newpassword>".'),
])
def test_pswd_argument_forms(client, argument, expected):
    assert client.cmd(f"SITE PSWD {argument}".rstrip()) == expected


def test_pswd_of_anonymous_is_refused(server):
    c = login(server, "anonymous")
    assert c.cmd("SITE PSWD old newpass") == "530 Cannot change Anonymous password."


@pytest.mark.parametrize("argument, expected, stored", [
    ('"secret" "new pass"', "230 Password changed okay.", "new pass"),
    ("secret brand new", "230 Password changed okay.", "brand new"),
    ("wrong newpass", "431 Password not changed, no match for old password.", "secret"),
    # The old password is checked before the length of the new one.
    ("wrong abc", "431 Password not changed, no match for old password.", "secret"),
    ("secret abc", "432 Password not changed, insufficient characters in new password.",
     "secret"),
])
def test_pswd_changes_the_stored_password(account_server, argument, expected, stored):
    c = login(account_server, "tester", "secret")
    assert c.cmd(f"SITE PSWD {argument}") == expected
    c.cmd("QUIT")
    login(account_server, "tester", stored)
    if stored != "secret":
        again = connect(account_server)
        again.cmd("USER tester")
        assert again.cmd("PASS secret").startswith("530")


def test_pswd_without_the_permission(account_server):
    c = login(account_server, "fixed", "secret")
    assert c.cmd("SITE PSWD secret newpass") == "530 Cannot change password."
    login(account_server, "fixed", "secret")


def test_pswd_of_the_anonymous_account(account_server):
    c = login(account_server, "anonymous", "me@example.org")
    assert c.cmd('SITE PSWD "x" "newpass"') == "530 Cannot change Anonymous password."


# --- EXEC -------------------------------------------------------------------

ECHO_ARGS = """#!/bin/sh
out="$(pwd)/args.out"
printf '%s\\n' "$@" > "$out.tmp"
mv "$out.tmp" "$out"
"""


def write_program(directory, name="show.sh", text=ECHO_ARGS, mode=0o755):
    path = directory / name
    path.write_text(text)
    os.chmod(path, mode)
    return path


def test_exec_passes_arguments_without_a_shell(server, client):
    root = server.ftp_root
    (root / "work").mkdir()
    write_program(root)
    assert client.cmd("CWD work").startswith("250")
    reply = client.cmd("SITE EXEC /show.sh a;b $(touch${IFS}pwned) `id` x|y 'q' >f  end")
    assert reply.startswith("200 EXEC command successful (TID="), reply
    pid = int(reply.split("TID=")[1].rstrip(")."))
    assert pid > 31
    out = root / "work" / "args.out"  # the program ran in the session's directory
    wait_until(out.exists, 10, what="program output")
    assert out.read_text().splitlines() == [
        "a;b", "$(touch${IFS}pwned)", "`id`", "x|y", "'q'", ">f", "end"]
    assert not (root / "work" / "pwned").exists() and not (root / "work" / "f").exists()
    # The server's own working directory did not move.
    assert os.readlink(f"/proc/{server.process.pid}/cwd") == str(server.dir)


@pytest.mark.parametrize("command, expected", [
    ("SITE EXEC", "501 Syntax error in parameters or arguments."),
    ("SITE EXEC   ", "501 Syntax error in parameters or arguments."),
    ("SITE EXEC missing.sh", "501 Cannot EXEC command line (error=2)."),
    ("SITE EXEC plain.txt", "501 Cannot EXEC command line (error=13)."),
    ("SITE EXEC sub", "501 Cannot EXEC command line (error=13)."),
])
def test_exec_failures_report_the_error(server, client, command, expected):
    write_program(server.ftp_root, "plain.txt", "not a program\n", 0o644)
    (server.ftp_root / "sub").mkdir()
    assert client.cmd(command) == expected


def test_exec_needs_rule_letter_e(account_server):
    write_program(account_server.ftp_root)
    c = login(account_server, "fixed", "secret")
    assert c.cmd("SITE EXEC show.sh x") == "501 Permission denied."
    time.sleep(0.3)
    assert not (account_server.ftp_root / "args.out").exists()
    c = login(account_server, "tester", "secret")
    assert c.cmd("SITE EXEC show.sh x").startswith("200 EXEC command successful (TID=")
    wait_until((account_server.ftp_root / "args.out").exists, 10, what="program output")


# --- INDEX ------------------------------------------------------------------

@pytest.fixture
def tree(server):
    root = server.ftp_root
    (root / "Pub" / "deep").mkdir(parents=True)
    for name in ("a.txt", "Pub/b.txt", "Pub/d.bin", "Pub/deep/c.TXT", "Pub/deep/txt.log"):
        (root / name).write_text(name)
    return root


@pytest.mark.parametrize("command, expected", [
    ("SITE INDEX", ["200-index *.*", "200-/C:/a.txt", "200-/C:/Pub/b.txt", "200-/C:/Pub/d.bin",
                    "200-/C:/Pub/deep/c.TXT", "200-/C:/Pub/deep/txt.log",
                    "200  (end of 'index *.*')"]),
    ("SITE INDEX txt", ["200-index txt", "200-/C:/a.txt", "200-/C:/Pub/b.txt",
                        "200-/C:/Pub/deep/c.TXT", "200-/C:/Pub/deep/txt.log",
                        "200  (end of 'index txt')"]),
    ("SITE index pub/*.bin", ["200-index *.bin", "200-/C:/pub/d.bin",
                              "200  (end of 'index *.bin')"]),
    ("SITE INDEX nothing", ["200-index nothing", "200  (end of 'index nothing')"]),
])
def test_index(client, tree, command, expected):
    assert lines(client.cmd(command)) == expected


def test_index_leaves_out_what_the_account_may_not_list(tovrik_server):
    server = start_file_server(tovrik_server, security=True, sections={
        "GLOBAL": {"EncryptPasswords": "FALSE"},
        "USER=TESTER": {"Password": "secret", "HomeDir": "/", "RelPaths": "1",
                        "Access1": "\\secret,", "Access2": "\\,RLP"}})
    for d in ("open", "secret"):
        (server.ftp_root / d).mkdir()
        (server.ftp_root / d / "f.txt").write_text("f")
    c = login(server, "tester", "secret")
    assert lines(c.cmd("SITE INDEX f")) == [
        "200-index f", "200-/open/f.txt", "200  (end of 'index f')"]


def test_index_of_a_large_tree_is_bounded_and_closed(server, client):
    many = server.ftp_root / "many"
    many.mkdir()
    for i in range(6500):
        (many / f"f{i:05d}.txt").touch()
    reply = lines(client.cmd("SITE INDEX"))
    assert reply[0] == "200-index *.*"
    assert reply[-1] == "200  (end of 'index *.*')"
    found = reply[1:-1]
    assert 0 < len(found) <= 5000 and all(f.startswith("200-/C:/many/f") for f in found)
    assert client.cmd("NOOP") == "200 Command okay."


# --- the SITE hook event ----------------------------------------------------

def test_refusing_hook_stops_site(tovrik_server):
    server = start_file_server(tovrik_server,
                               sections={"EXTERNAL": {"EventHookDLL1": plugin("refuse_hook")}})
    write_program(server.ftp_root, "forbidden.sh")
    c = login(server)
    assert lines(c.cmd("SITE EXEC forbidden.sh")) == [
        "550-This action was refused by the refuse_hook example plugin.",
        "550 Please choose another name."]
    time.sleep(0.3)
    assert not (server.ftp_root / "args.out").exists()
    assert c.cmd("SITE ZONE").startswith("210 UTC")


def test_postponed_site_answers_after_the_resume_in_order(tovrik_server, tmp_path):
    log = tmp_path / "hook.log"
    server = start_file_server(tovrik_server, env={"TOVRIK_HOOK_LOG": str(log), "TZ": "XXX1"},
                               sections={"EXTERNAL": {"EventHookDLL1": plugin("postpone_hook")}})
    c = login(server)
    c.send("SITE ZONE\r\nNOOP\r\n")
    assert c.reply() == "210 UTC-60"
    assert c.reply() == "200 Command okay."
    asked = [line for line in log.read_text().splitlines() if " event=108 " in line]
    assert len(asked) == 2 and all(" aux=ZONE " in line for line in asked), asked
