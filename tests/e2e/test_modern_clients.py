"""Today's clients against the real binary: FEAT, EPSV/EPRT over IPv4 and IPv6
(curl on [::1]), tnftp and ncftp listing and fetching, and the passive port
range. The server's command log shows which commands each client sent."""

import ftplib
import re
import shutil
import socket
import subprocess

import pytest

from ftp_fixtures import start_ftp_server


def ipv6_loopback_usable():
    try:
        with socket.socket(socket.AF_INET6, socket.SOCK_STREAM) as s:
            s.bind(("::1", 0))
        return True
    except OSError:
        return False


needs_ipv6 = pytest.mark.skipif(not ipv6_loopback_usable(),
                                reason="this host has no IPv6 loopback [::1]")


@pytest.fixture
def server(tovrik_server):
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"LogFileFTPCommands": "ON", "LogFileFTPReplies": "ON"}})
    (server.ftp_root / "alice" / "hello.txt").write_bytes(b"hello world\n")
    return server


def curl(*args):
    return subprocess.run(["curl", "-sS", "--max-time", "30", *args], capture_output=True,
                          timeout=60)


def sent_commands(server):
    """The command words the server logged, in order."""
    return re.findall(r"^\[2\] .*? - \(\d{6}\) ([A-Za-z]{3,4})\b", server.log_text(), re.M)


@needs_ipv6
def test_curl_over_ipv6_uses_epsv_end_to_end(server, tmp_path):
    url = "ftp://alice:secret@[::1]:%d/" % server.port
    got = curl("-g", url + "hello.txt")
    assert got.returncode == 0, got.stderr
    assert got.stdout == b"hello world\n"
    up = tmp_path / "up.bin"
    up.write_bytes(bytes(range(256)) * 400)
    r = curl("-g", "-T", str(up), url + "up.bin")
    assert r.returncode == 0, r.stderr
    assert (server.ftp_root / "alice" / "up.bin").read_bytes() == up.read_bytes()
    listing = curl("-g", url)
    assert b"up.bin" in listing.stdout and b"hello.txt" in listing.stdout
    log = server.log_text()
    assert "Connected to ::1 (Local address ::1)" in log
    assert "229 Entering Extended Passive Mode (|||" in log
    assert "PASV" not in sent_commands(server)


@needs_ipv6
def test_curl_active_mode_over_ipv6_uses_eprt(server):
    got = curl("-g", "--ftp-port", "::1", "ftp://alice:secret@[::1]:%d/hello.txt" % server.port)
    assert got.returncode == 0, got.stderr
    assert got.stdout == b"hello world\n"
    assert "EPRT" in sent_commands(server)
    assert "200 EPRT command successful." in server.log_text()


@needs_ipv6
def test_ipv6_ip_home_listens_and_serves(tovrik_server):
    server = start_ftp_server(tovrik_server, {
        "GLOBAL": {"ListenToIPHomesOnly": "TRUE"}, "IP-HOMES": {"IP1": "0:0:0:0:0:0:0:1,loop6"}})
    server.wait_for_stdout("FTP Server listening on port number %d, IP ::1" % server.port)
    (server.ftp_root / "alice" / "six.txt").write_bytes(b"six")
    got = curl("-g", "ftp://alice:secret@[::1]:%d/six.txt" % server.port)
    assert got.returncode == 0, got.stderr
    assert got.stdout == b"six"
    with pytest.raises(OSError):  # an IPv6 home does not take IPv4 clients
        socket.create_connection(("127.0.0.1", server.port), timeout=2).close()


def test_curl_over_ipv4_gets_epsv_and_is_shown_dotted(server):
    got = curl("ftp://alice:secret@127.0.0.1:%d/hello.txt" % server.port)
    assert got.returncode == 0, got.stderr
    log = server.log_text()
    assert "229 Entering Extended Passive Mode (|||" in log
    assert "Connected to 127.0.0.1 (Local address 127.0.0.1)" in log
    assert "::ffff:" not in log


def test_feat_before_and_after_login(server):
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=20)
    before = f.sendcmd("FEAT")
    f.login("alice", "secret")
    assert f.sendcmd("FEAT") == before
    assert before.splitlines() == [
        "211-Features:", " EPRT", " EPSV", " MDTM", " MFMT",
        " MLST type*;size*;modify*;perm*;unique*;", " REST STREAM", " SIZE", " UTF8", "211 End"]
    assert f.sendcmd("OPTS UTF8 ON") == "200 UTF8 set to on"
    f.quit()


def free_port_run(count):
    """The first port of `count` ports in a row that 127.0.0.1 can bind now."""
    for _ in range(50):
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            low = probe.getsockname()[1]
        if low + count - 1 > 65535:
            continue
        try:
            for port in range(low, low + count):
                with socket.socket() as s:
                    s.bind(("127.0.0.1", port))
            return low
        except OSError:
            continue
    pytest.fail("no free run of %d ports" % count)


def test_passive_port_range_is_honoured(tovrik_server):
    low = free_port_run(5)
    high = low + 4
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"PassivePortRange": "%d-%d" % (low, high)}})
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=20)
    f.login("alice", "secret")
    for _ in range(6):
        port = int(re.search(r"\(\|\|\|(\d+)\|\)", f.sendcmd("EPSV")).group(1))
        assert low <= port <= high
        host, port = ftplib.parse227(f.sendcmd("PASV"))
        assert low <= port <= high
    f.quit()


@pytest.mark.skipif(shutil.which("tnftp") is None, reason="tnftp is not installed")
@pytest.mark.parametrize("host", ["127.0.0.1", pytest.param("::1", marks=needs_ipv6)])
def test_tnftp_lists_and_fetches(server, tmp_path, host):
    script = ("open %s %d\nuser alice secret\nbinary\nls\nget hello.txt %s\nquit\n"
              % (host, server.port, tmp_path / "got.txt"))
    r = subprocess.run(["tnftp", "-n", "-V"], input=script.encode(), capture_output=True,
                       timeout=60)
    assert r.returncode == 0, r.stderr
    assert b"hello.txt" in r.stdout
    assert (tmp_path / "got.txt").read_bytes() == b"hello world\n"
    assert "EPSV" in sent_commands(server)


@pytest.mark.skipif(shutil.which("ncftpget") is None, reason="ncftp is not installed")
def test_ncftp_lists_and_fetches(server, tmp_path):
    common = ["-u", "alice", "-p", "secret", "-P", str(server.port)]
    ls = subprocess.run(["ncftpls", *common, "-l", "ftp://127.0.0.1/"], capture_output=True,
                        timeout=60)
    assert ls.returncode == 0, ls.stderr
    assert b"hello.txt" in ls.stdout
    get = subprocess.run(["ncftpget", *common, "-V", "127.0.0.1", str(tmp_path), "hello.txt"],
                         capture_output=True, timeout=60)
    assert get.returncode == 0, get.stderr
    assert (tmp_path / "hello.txt").read_bytes() == b"hello world\n"
    assert "FEAT" in sent_commands(server)
