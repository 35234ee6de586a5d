"""MLSD, MLST, MFMT and OPTS MLST (RFC 3659) against the real server: golden
listings per access-rule letters with fixed times, UTC times next to MDTM's
local ones, file names as bytes, and lftp mirroring with MLSD and MFMT."""

import calendar
import ftplib
import io
import os
import shutil
import subprocess

import pytest

from ftp_fixtures import FTP_ONLINE, crypt_password
from ftp_raw import FtpRaw
from tovrik_harness import wait_until

# 2026-01-05 12:34:00 UTC; the server runs 3 hours east of UTC, so its local
# time (MDTM, LIST) reads 15:34 while MLSD, MLST and MFMT speak UTC.
FIXED = 1767616440
SERVER_TZ = "XYZ-3"
NO_UNIQUE = "OPTS MLST type;size;modify;perm;"

# Account -> its Access1 letters on its home (with P), and what MLSD shows:
# the perm letters of the home (cdir), of the file f.txt and of the
# directory d, or None where the account may not list the entry.
PERM_CASES = [
    ("reader", "RLP", "el", "r", "el"),
    ("writer", "WLP", "cel", "w", "cel"),
    ("appender", "ALP", "cel", "aw", "cel"),
    ("modifier", "MLP", "celp", "adfw", "celp"),
    ("dirs", "CDLP", "deflm", "", "deflm"),
    ("all", "RWAMDCELP", "cdeflmp", "adfrw", "cdeflmp"),
    ("nolist", "RP", "e", None, None),
]


def fix_tree(home):
    (home / "d").mkdir(parents=True, exist_ok=True)
    (home / "f.txt").write_bytes(b"hello")
    (home / ".hidden").write_bytes(b"h")
    for p in (home / "f.txt", home / ".hidden", home / "d", home):
        os.utime(p, (FIXED, FIXED))


@pytest.fixture
def server(tovrik_server):
    server = tovrik_server(name="server", write_config=False, env={"TZ": SERVER_TZ})
    root = server.ftp_root
    sections = {"GLOBAL": {"LogFTPCommands": "1", "LogFileFTPCommands": "1"}}
    for name, letters, *_ in PERM_CASES + [("hider", "RWAMDCELP")]:
        fix_tree(root / name)
        sections["USER=" + name] = {
            "Password": crypt_password("pw"), "HomeDir": str(root / name),
            "Access1": "%s,%s" % (root / name, letters), "RelPaths": "YES",
            "HideHidden": "YES" if name == "hider" else "NO"}
    server.write_config(sections)
    server.start()
    server.wait_for_stdout(FTP_ONLINE, timeout=20)
    return server


def login(server, user):
    f = ftplib.FTP(encoding="latin-1")
    f.connect("127.0.0.1", server.port, timeout=10)
    f.login(user, "pw")
    return f


def lines_of(f, command):
    out = []
    f.retrlines(command, out.append)
    return out


@pytest.mark.parametrize("user,letters,home_perm,file_perm,dir_perm", PERM_CASES)
def test_golden_mlsd_and_mlst_per_rule_letters(server, user, letters, home_perm, file_perm,
                                               dir_perm):
    f = login(server, user)
    assert f.sendcmd(NO_UNIQUE) == "200 MLST OPTS type;size;modify;perm;"
    expected = ["type=cdir;modify=20260105123400;perm=%s; ." % home_perm]
    if file_perm is not None:
        expected += ["type=file;size=1;modify=20260105123400;perm=%s; .hidden" % file_perm,
                     "type=dir;modify=20260105123400;perm=%s; d" % dir_perm,
                     "type=file;size=5;modify=20260105123400;perm=%s; f.txt" % file_perm]
    assert lines_of(f, "MLSD") == expected
    assert lines_of(f, "MLSD /") == expected
    if file_perm is None:
        with pytest.raises(ftplib.error_perm, match="^550 Permission denied"):
            f.sendcmd("MLST f.txt")
    else:
        assert f.sendcmd("MLST f.txt").split("\n") == [
            "250-Listing /f.txt",
            " type=file;size=5;modify=20260105123400;perm=%s; /f.txt" % file_perm,
            "250 End."]
        assert f.sendcmd("MLST /d").split("\n") == [
            "250-Listing /d",
            " type=dir;modify=20260105123400;perm=%s; /d" % dir_perm,
            "250 End."]
    f.quit()


def test_hidden_files_are_left_out_as_in_list(server):
    f = login(server, "hider")
    f.sendcmd("OPTS MLST type;")
    assert lines_of(f, "MLSD") == ["type=cdir; .", "type=dir; d", "type=file; f.txt"]
    assert not any(".hidden" in line for line in lines_of(f, "LIST"))
    with pytest.raises(ftplib.error_perm, match="^550 /.hidden: No such file"):
        f.sendcmd("MLST .hidden")
    f.quit()


def test_unique_names_each_file(server):
    f = login(server, "all")
    facts = {name: fs for name, fs in f.mlsd()}
    st = os.stat(server.ftp_root / "all" / "f.txt")
    assert facts["f.txt"]["unique"] == "%xU%x" % (st.st_dev, st.st_ino)
    assert len({fs["unique"] for fs in facts.values()}) == len(facts)
    f.quit()


REPLY_CASES = [
    # (user, command, reply or its start)
    ("all", "OPTS MLST type;size;", "200 MLST OPTS type;size;"),
    ("all", "OPTS MLST", "200 MLST OPTS"),
    ("all", "OPTS MLST Modify;media-type;", "200 MLST OPTS modify;"),
    ("all", "OPTS MLST type size", "501 "),
    ("all", "OPTS UNKNOWN x", "501 "),
    ("all", "MLSD f.txt", "501 /f.txt: Not a directory."),
    ("all", "MLSD nothere", "550 /nothere: No such file or directory."),
    ("all", "MLST nothere", "550 /nothere: No such file or directory."),
    ("all", "MFMT 20200102030405", "501 "),
    ("all", "MFMT 2020010203040 f.txt", "501 "),
    ("all", "MFMT 20200230030405 f.txt", "501 "),
    ("all", "MFMT 20200102030405 nothere", "550 /nothere: No such file or directory."),
    ("reader", "MFMT 20200102030405 f.txt", "550 Permission denied."),
]


@pytest.mark.parametrize("user,command,reply", REPLY_CASES)
def test_replies(server, user, command, reply):
    raw = FtpRaw(server.port)
    raw.reply()
    raw.cmd("USER " + user)
    assert raw.cmd("PASS pw").startswith("230")
    assert raw.cmd(command).startswith(reply)
    raw.close()


def test_fact_selection_lasts_until_rein(server):
    raw = FtpRaw(server.port)
    raw.reply()
    raw.cmd("USER all")
    raw.cmd("PASS pw")
    assert raw.cmd("OPTS MLST size;").startswith("200")
    assert raw.cmd("MLST f.txt").split("\n")[1] == " size=5; /f.txt"
    assert raw.cmd("REIN").startswith("220")
    raw.cmd("USER all")
    raw.cmd("PASS pw")
    assert raw.cmd("MLST f.txt").split("\n")[1].startswith(" type=file;size=5;modify=")
    raw.close()


def test_feat_names_the_facts_and_mfmt(server):
    f = login(server, "all")
    feat = f.sendcmd("FEAT").split("\n")
    assert " MLST type*;size*;modify*;perm*;unique*;" in feat and " MFMT" in feat
    f.quit()


def test_mfmt_sets_utc_while_mdtm_keeps_local_time(server):
    f = login(server, "all")
    path = server.ftp_root / "all" / "f.txt"
    assert f.sendcmd("MDTM f.txt") == "213 20260105153400"
    assert f.sendcmd("MFMT 20200102030405 f.txt") == "213 Modify=20200102030405; /f.txt"
    assert os.stat(path).st_mtime == calendar.timegm((2020, 1, 2, 3, 4, 5))
    assert f.sendcmd("MDTM f.txt") == "213 20200102060405"
    assert "modify=20200102030405;" in f.sendcmd("MLST f.txt")
    # MFMT on a directory, with a fraction of a second
    assert f.sendcmd("MFMT 20210304050607.250 d") == "213 Modify=20210304050607; /d"
    assert os.stat(server.ftp_root / "all" / "d").st_mtime == calendar.timegm(
        (2021, 3, 4, 5, 6, 7))
    # MDTM's set form still takes the server's local time
    assert f.sendcmd("MDTM 20200102060405 f.txt").startswith("253")
    assert os.stat(path).st_mtime == calendar.timegm((2020, 1, 2, 3, 4, 5))
    f.quit()


@pytest.mark.parametrize("passive", [True, False])
def test_mlsd_announces_itself_in_both_modes(server, passive):
    f = login(server, "all")
    f.set_pasv(passive)
    f.sendcmd("OPTS MLST type;")
    replies = []
    read_reply = f.getresp
    f.getresp = lambda: replies.append(read_reply()) or replies[-1]
    conn, _ = f.ntransfercmd("MLSD d")
    assert "150 Opening ASCII mode data connection for MLSD." in replies
    assert conn.makefile("rb").read() == b"type=cdir; .\r\n"
    conn.close()
    assert f.voidresp() == "226 Transfer complete."
    f.quit()


def test_mlsd_is_served_from_the_cache_and_follows_changes(server):
    f = login(server, "all")
    f.sendcmd("OPTS MLST type;size;")
    first = lines_of(f, "MLSD")
    assert lines_of(f, "LIST")[0].startswith("d")
    assert lines_of(f, "MLSD") == first
    f.storbinary("STOR new.bin", io.BytesIO(b"12345678"))
    # The directory watcher marks the entry stale on its own thread.
    wait_until(lambda: "type=file;size=8; new.bin" in lines_of(f, "MLSD"), timeout=10,
               what="MLSD showing the stored file")
    f.quit()


NAMES = [b"caf\xc3\xa9.txt", b"\xe6\x97\xa5\xe6\x9c\xac.txt", b"bad\xff\xfe.txt",
         b"trunc\xc3", b"surrogate\xed\xa0\x80"]


def test_utf8_and_invalid_names_are_bytes(server):
    home = bytes(server.ftp_root / "all")
    for name in NAMES:
        with open(os.path.join(home, name), "wb") as out:
            out.write(name)
    os.mkdir(os.path.join(home, b"dir\xc3\xa9"))
    f = login(server, "all")
    f.sendcmd("OPTS MLST type;")
    listed = [line.encode("latin-1") for line in lines_of(f, "MLSD")]
    for name in NAMES:
        assert b"type=file; " + name in listed
    assert b"type=dir; dir\xc3\xa9" in listed
    long_list = [line.encode("latin-1") for line in lines_of(f, "LIST")]
    for name in NAMES:
        assert any(line.endswith(b" " + name) for line in long_list)
        # On the control connection a 0xFF byte is Telnet's IAC and is sent
        # twice (RFC 959); the server reads it back as one.
        sent = name.replace(b"\xff", b"\xff\xff").decode("latin-1")
        got = io.BytesIO()
        f.retrbinary("RETR " + sent, got.write)
        assert got.getvalue() == name
        assert f.sendcmd("MLST " + sent).encode("latin-1").endswith(
            b"; /" + name + b"\n250 End.")
    f.cwd("dir\xc3\xa9")
    f.storbinary("STOR \xe2\x82\xac", io.BytesIO(b"euro"))
    assert os.path.exists(os.path.join(home, b"dir\xc3\xa9", b"\xe2\x82\xac"))
    assert f.sendcmd("NOOP").startswith("200")
    f.quit()


@pytest.mark.skipif(shutil.which("lftp") is None, reason="lftp is not installed")
def test_lftp_mirror_both_ways_with_mlsd_and_mfmt(server, tmp_path):
    tree = tmp_path / "tree"
    (tree / "sub").mkdir(parents=True)
    times = {"one.txt": calendar.timegm((2021, 3, 4, 5, 6, 7)),
             "sub/two.bin": calendar.timegm((2019, 11, 12, 13, 14, 15))}
    (tree / "one.txt").write_bytes(b"one" * 1000)
    (tree / "sub" / "two.bin").write_bytes(os.urandom(50000))
    for rel, t in times.items():
        os.utime(tree / rel, (t, t))
    def lftp(commands):
        script = ("set net:max-retries 1; set net:timeout 10; set ftp:passive-mode on; "
                  "set ftp:ssl-allow no; open -u all,pw 127.0.0.1:%d; %s; bye"
                  % (server.port, commands))
        r = subprocess.run(["lftp", "-c", script], capture_output=True, timeout=120,
                           env=dict(os.environ, TZ="UTC"))
        assert r.returncode == 0, r.stderr

    lftp("mirror -R %s up" % tree)
    # The directory cache learns of the upload from its watcher thread; the
    # download starts once a listing shows it.
    f = login(server, "all")
    wait_until(lambda: "modify=20191112131415" in f.sendcmd("MLST up/sub/two.bin") and
               any(name == "one.txt" for name, _ in f.mlsd("up")) and
               any(name == "two.bin" for name, _ in f.mlsd("up/sub")),
               timeout=10, what="the uploaded tree in MLSD")
    f.quit()
    lftp("mirror up %s" % (tmp_path / "down"))
    up = server.ftp_root / "all" / "up"
    for rel, t in times.items():
        assert (up / rel).read_bytes() == (tree / rel).read_bytes()
        assert (tmp_path / "down" / rel).read_bytes() == (tree / rel).read_bytes()
        assert int(os.stat(up / rel).st_mtime) == t, rel
        assert int(os.stat(tmp_path / "down" / rel).st_mtime) == t, rel
    log = server.log_text()
    assert ") MLSD" in log and ") MFMT 20210304050607 " in log
    assert ") LIST" not in log
