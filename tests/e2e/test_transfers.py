"""File transfers with real clients: ftplib, curl, lftp and wget, in passive
and active mode, with restarts, appends, unique names and byte checks."""

import ftplib
import hashlib
import io
import os
import re
import shutil
import subprocess

import pytest

from ftp_fixtures import start_ftp_server
from ftp_raw import FtpRaw
from tovrik_harness import wait_until


def start_with_file_size_limit(tovrik_server, limit, extra=None):
    """A server that inherits a file-size limit, which behaves like a full disk."""
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, hard))
    try:
        return start_ftp_server(tovrik_server, extra)
    finally:
        resource.setrlimit(resource.RLIMIT_FSIZE, (soft, hard))


def store_until_refused(f, name, payload):
    """Sends `payload` for STOR `name` and returns when the server has given up
    on the data connection (it may reset it mid-send)."""
    conn = f.transfercmd("STOR " + name)
    try:
        conn.sendall(payload)
    except (BrokenPipeError, ConnectionResetError):
        pass
    conn.close()


def sha(data):
    return hashlib.sha256(data).hexdigest()


@pytest.fixture
def server(tovrik_server):
    return start_ftp_server(tovrik_server)


@pytest.fixture
def payload():
    return os.urandom(700000) + b"\r\n\n\r" * 1000  # line ends must pass untouched


def alice(server, passive=True):
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=20)
    f.login("alice", "secret")
    f.set_pasv(passive)
    return f


@pytest.mark.parametrize("passive", [True, False], ids=["passive", "active"])
@pytest.mark.parametrize("type_cmd", ["TYPE I", "TYPE A"])
def test_round_trip_keeps_every_byte(server, payload, passive, type_cmd):
    f = alice(server, passive)
    f.voidcmd(type_cmd)
    f.storbinary("STOR data.bin", io.BytesIO(payload))
    assert (server.ftp_root / "alice" / "data.bin").read_bytes() == payload
    out = io.BytesIO()
    f.retrbinary("RETR data.bin", out.write)
    assert sha(out.getvalue()) == sha(payload)
    f.quit()


def test_restart_append_and_listing(server, payload):
    f = alice(server)
    f.storbinary("STOR r.bin", io.BytesIO(payload))
    out = io.BytesIO()
    f.retrbinary("RETR r.bin", out.write, rest=100)
    assert out.getvalue() == payload[100:]
    f.storbinary("APPE r.bin", io.BytesIO(b"tail"))
    assert (server.ftp_root / "alice" / "r.bin").read_bytes() == payload + b"tail"
    names = f.nlst()
    assert "r.bin" in names
    lines = []
    f.retrlines("LIST", lines.append)
    assert any(re.match(r"^-rwxrwxrwx +1 user +group +\d+ \w{3} .. ..:.. r\.bin$", l) for l in lines)
    f.quit()


def test_rest_then_stor_keeps_the_head(server):
    path = server.ftp_root / "alice" / "k.bin"
    path.write_bytes(b"A" * 1000)
    f = alice(server)
    f.storbinary("STOR k.bin", io.BytesIO(b"B" * 50), rest=100)
    assert path.read_bytes() == b"A" * 100 + b"B" * 50
    # REST, then another command: the offset is gone.
    f.sendcmd("REST 100")
    f.voidcmd("NOOP")
    out = io.BytesIO()
    f.retrbinary("RETR k.bin", out.write)
    assert len(out.getvalue()) == 150
    f.quit()


def test_stou_picks_unique_names(server):
    d = server.ftp_root / "alice"
    (d / "report.txt").write_text("x")
    (d / "report1.txt").write_text("x")
    f = alice(server)
    f.voidcmd("TYPE I")
    conn = f.transfercmd("STOU report.txt")
    conn.sendall(b"new")
    conn.close()
    f.voidresp()
    assert (d / "report2.txt").read_bytes() == b"new"
    for expected in ("FTP00000", "FTP00001"):
        conn = f.transfercmd("STOU")
        conn.close()
        f.voidresp()
        assert (d / expected).exists()
    f.quit()


def test_anonymous_reads_but_may_not_write(server):
    (server.ftp_root / "pub" / "hello.txt").write_bytes(b"hello")
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=10)
    f.login("anonymous", "me@example.org")
    out = io.BytesIO()
    f.retrbinary("RETR pub/hello.txt", out.write)
    assert out.getvalue() == b"hello"
    with pytest.raises(ftplib.error_perm, match="550 Permission denied."):
        f.storbinary("STOR pub/x.txt", io.BytesIO(b"x"))
    with pytest.raises(ftplib.error_perm, match="No such file or directory"):
        f.retrbinary("RETR pub/missing.txt", out.write)
    f.quit()


def test_port_errors_and_bounce_protection(tovrik_server):
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"BlockFTPBounceAttack": "TRUE"}})
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS secret")
    assert c.cmd("PORT 127,0,0,1,4") == "501 Syntax error in parameters or arguments."
    assert c.cmd("PORT 127,0,0,1,256,1") == "501 Syntax error in parameters or arguments."
    assert c.cmd("PORT 127,0,0,2,4,1") == "530 Only client IP address allowed for PORT command."
    assert c.cmd("PORT 127,0,0,1,4,1") == "200 PORT Command successful."


def test_abor_before_the_passive_connection(server):
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS secret")
    (server.ftp_root / "alice" / "a.bin").write_bytes(b"a" * 10)
    assert c.cmd("PASV").startswith("227 Entering Passive Mode (127,0,0,1,")
    c.send("RETR a.bin\r\nABOR\r\n")
    assert c.reply() == "226 ABOR command successful."


def test_retr_of_missing_file_keeps_the_passive_socket(server):
    (server.ftp_root / "alice" / "b.bin").write_bytes(b"bbb")
    f = alice(server)
    f.voidcmd("TYPE I")
    reply = f.sendcmd("PASV")
    host, port = ftplib.parse227(reply)
    with pytest.raises(ftplib.error_perm, match="550"):
        f.sendcmd("RETR nothing.bin")
    import socket
    data = socket.create_connection((host, port), timeout=5)
    assert f.sendcmd("RETR b.bin").startswith("150")
    assert data.recv(10) == b"bbb"
    data.close()
    f.voidresp()
    f.quit()


def test_failed_upload_logs_reason(server):
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS secret")
    host_port = c.cmd("PASV")
    nums = [int(n) for n in re.search(r"\((.*)\)", host_port).group(1).split(",")]
    import socket
    data = socket.create_connection(("127.0.0.1", nums[4] * 256 + nums[5]), timeout=5)
    assert c.cmd("STOR part.bin").startswith("150")
    data.sendall(b"x" * 1000)
    assert c.cmd("ABOR").startswith("426")
    assert c.reply() == "226 ABOR command successful."
    data.close()
    server.wait_for_log(re.compile(r"Error receiving file .*part\.bin, aborting .*client aborted"))


def test_curl_download_upload_resume_and_list(server, payload, tmp_path):
    src = tmp_path / "up.bin"
    src.write_bytes(payload)
    url = "ftp://alice:secret@127.0.0.1:%d/" % server.port
    run = lambda *a: subprocess.run(["curl", "-sS", "--max-time", "30", *a],
                                    capture_output=True, timeout=60)
    r = run("-T", str(src), url + "c.bin")
    assert r.returncode == 0, r.stderr
    got = run(url + "c.bin")
    assert got.returncode == 0 and sha(got.stdout) == sha(payload)
    partial = tmp_path / "part.bin"
    partial.write_bytes(payload[:1234])
    r = run("-C", "-", "-o", str(partial), url + "c.bin")
    assert r.returncode == 0, r.stderr
    assert sha(partial.read_bytes()) == sha(payload)
    listing = run(url)
    assert b"c.bin" in listing.stdout


@pytest.mark.skipif(shutil.which("lftp") is None, reason="lftp is not installed")
def test_lftp_mirror_both_ways(server, tmp_path):
    tree = tmp_path / "tree"
    (tree / "sub").mkdir(parents=True)
    (tree / "one.txt").write_bytes(b"one" * 1000)
    (tree / "sub" / "two.bin").write_bytes(os.urandom(50000))
    script = ("set net:max-retries 1; set net:timeout 10; set ftp:passive-mode on; "
              "open -u alice,secret 127.0.0.1:%d; mirror -R %s up; mirror up %s; "
              "ls up; bye" % (server.port, tree, tmp_path / "down"))
    r = subprocess.run(["lftp", "-c", script], capture_output=True, timeout=120)
    assert r.returncode == 0, r.stderr
    for rel in ("one.txt", "sub/two.bin"):
        assert (tmp_path / "down" / rel).read_bytes() == (tree / rel).read_bytes()
        assert (server.ftp_root / "alice" / "up" / rel).read_bytes() == (tree / rel).read_bytes()


def test_wget_recursive(server, tmp_path):
    (server.ftp_root / "pub" / "deep").mkdir(parents=True)
    (server.ftp_root / "pub" / "a.txt").write_bytes(b"a")
    (server.ftp_root / "pub" / "deep" / "b.txt").write_bytes(b"b")
    r = subprocess.run(["wget", "-q", "-r", "-nH", "-P", str(tmp_path / "w"), "--tries=1",
                        "--timeout=20", "ftp://127.0.0.1:%d/pub/" % server.port],
                       capture_output=True, timeout=120)
    assert r.returncode == 0, r.stderr
    assert (tmp_path / "w" / "pub" / "deep" / "b.txt").read_bytes() == b"b"


def test_session_speed_limit(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=alice": {"SpeedLimit": "100000"}})
    (server.ftp_root / "alice" / "big.bin").write_bytes(os.urandom(1000000))
    f = alice(server)
    import time
    began = time.monotonic()
    out = io.BytesIO()
    f.retrbinary("RETR big.bin", out.write)
    took = time.monotonic() - began
    assert len(out.getvalue()) == 1000000
    # Ten budgets of 100000 bytes: the first at once, nine more at the
    # following ticks of the once-a-second refill. Without the limit the
    # file comes in a fraction of a second; the upper bound leaves a loaded
    # machine time for late ticks and still fails a limit that halves the rate.
    assert 8 <= took < 16, took
    f.quit()


def test_file_larger_than_4_gib(server):
    big = server.ftp_root / "alice" / "huge.bin"
    size = 5 * 1024 ** 3 + 123
    with open(big, "wb") as f:  # sparse: cheap to make and to read
        f.truncate(size)
        f.seek(size - 5)
        f.write(b"tail!")
    f = alice(server)
    f.voidcmd("TYPE I")
    lines = []
    f.retrlines("LIST huge.bin", lines.append)
    assert any(" %d " % size in l for l in lines), lines
    assert f.size("huge.bin") == size
    out = io.BytesIO()
    conn, announced = f.ntransfercmd("RETR huge.bin", rest=size - 100)
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            break
        out.write(chunk)
    conn.close()
    f.voidresp()
    assert announced == size
    assert out.getvalue() == b"\0" * 95 + b"tail!"
    f.quit()


def test_control_connection_closed_during_a_download(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=alice": {"SpeedLimit": "50000"}})
    (server.ftp_root / "alice" / "slow.bin").write_bytes(os.urandom(500000))
    f = alice(server)
    f.voidcmd("TYPE I")
    conn = f.transfercmd("RETR slow.bin")
    conn.recv(1000)
    f.close()  # the client goes away mid-transfer
    server.wait_for_log(re.compile(r"Error sending file .*slow\.bin, aborting .*command connection closed"),
                        timeout=15)
    conn.close()
    # The server is fine and counts no download in progress any more.
    g = alice(server)
    assert g.sendcmd("NOOP").startswith("200")
    g.quit()


def test_passive_connection_that_never_comes_times_out(tovrik_server):
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"PacketTimeOut": "5"}})
    (server.ftp_root / "alice" / "w.bin").write_bytes(b"w" * 10)
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS secret")
    assert c.cmd("PASV").startswith("227")
    c.send("RETR w.bin\r\n")
    c.sock.settimeout(20)
    assert c.reply() == "425 Cannot open data connection."
    assert c.cmd("NOOP") == "200 Command okay."


def test_full_disk_fails_the_upload_and_keeps_what_was_written(tovrik_server):
    limit = 300000
    server = start_with_file_size_limit(tovrik_server, limit)
    f = alice(server)
    f.voidcmd("TYPE I")
    store_until_refused(f, "full.bin", b"z" * 1000000)
    with pytest.raises(ftplib.error_temp, match="426 Data connection closed, cannot write file "
                                                "full.bin - disk full"):
        f.voidresp()
    kept = (server.ftp_root / "alice" / "full.bin").read_bytes()
    assert 0 < len(kept) <= limit and set(kept) == {ord("z")}
    server.wait_for_log(re.compile(r"Error receiving file .*full\.bin, aborting .*error writing to disk - no space\?"))


def test_client_that_opens_the_data_connection_and_sends_nothing(tovrik_server):
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"PacketTimeOut": "5"}})
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS secret")
    nums = [int(n) for n in re.search(r"\((.*)\)", c.cmd("PASV")).group(1).split(",")]
    import socket
    data = socket.create_connection(("127.0.0.1", nums[4] * 256 + nums[5]), timeout=5)
    assert c.cmd("STOR idle.bin").startswith("150")
    c.sock.settimeout(30)
    assert c.reply().startswith("426 Data connection closed, receive file idle.bin aborted.")
    data.close()
    server.wait_for_log(re.compile(r"Error receiving file .*idle\.bin, aborting .*packet timed out"))


@pytest.mark.parametrize("delete_partial", ["TRUE", "FALSE"])
def test_delete_partial_uploads(tovrik_server, delete_partial):
    server = start_with_file_size_limit(
        tovrik_server, 200000, {"GLOBAL": {"DeletePartialUploads": delete_partial}})
    f = alice(server)
    f.voidcmd("TYPE I")
    store_until_refused(f, "part.bin", b"p" * 600000)
    with pytest.raises(ftplib.error_temp):
        f.voidresp()
    exists = (server.ftp_root / "alice" / "part.bin").exists()
    assert exists == (delete_partial == "FALSE")


def test_ratio_refuses_download_without_credit(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=alice": {
        "RatiosEnable": "YES", "Ratios": "FilesPerSession", "RatioUp": "1", "RatioDown": "1"}})
    (server.ftp_root / "alice" / "r.txt").write_bytes(b"r")
    f = alice(server)
    f.voidcmd("TYPE I")
    with pytest.raises(ftplib.error_perm,
                       match="550 Sorry, insufficient credit for download - upload first."):
        f.retrbinary("RETR r.txt", lambda b: None)
    f.storbinary("STOR up.txt", io.BytesIO(b"u"))  # one upload earns one download
    out = io.BytesIO()
    f.retrbinary("RETR r.txt", out.write)
    assert out.getvalue() == b"r"


def test_quota_refuses_an_upload_beyond_the_maximum(tovrik_server):
    server = start_ftp_server(tovrik_server, {"USER=alice": {
        "QuotaEnable": "YES", "QuotaMaxCurrent": "100000,0"}})
    f = alice(server)
    f.voidcmd("TYPE I")
    store_until_refused(f, "q.bin", b"q" * 400000)
    with pytest.raises(ftplib.error_temp, match="452 Sorry, insufficient disk quota"):
        f.voidresp()
    f.quit()
    used = int(server.config_value("USER=alice", "QuotaMaxCurrent").split(",")[1])
    on_disk = (server.ftp_root / "alice" / "q.bin").stat().st_size
    assert used == on_disk <= 100000


def test_default_data_connection_goes_to_the_control_port_from_port_minus_one(tovrik_server):
    import socket
    # The server listens on 127.0.0.2 only, so the client's own address can
    # take the data connection on the same port number. The catcher takes its
    # port first, so no other socket on the machine can hold it meanwhile.
    catcher = socket.socket()
    catcher.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    catcher.bind(("127.0.0.1", 0))
    catcher.listen(1)
    server = start_ftp_server(tovrik_server, {
        "GLOBAL": {"ListenToIPHomesOnly": "TRUE", "PortNr": str(catcher.getsockname()[1])},
        "IP-HOMES": {"IP1": "127.0.0.2"}})
    assert server.port == catcher.getsockname()[1]
    (server.ftp_root / "alice" / "d.bin").write_bytes(b"default")
    c = socket.create_connection(("127.0.0.2", server.port), timeout=10,
                                 source_address=("127.0.0.1", 0))
    raw = FtpRaw.__new__(FtpRaw)
    raw.sock, raw.buffer = c, b""
    raw.reply()
    raw.cmd("USER alice")
    raw.cmd("PASS secret")
    raw.send("RETR d.bin\r\n")
    catcher.settimeout(10)
    data, peer = catcher.accept()
    assert peer[1] == server.port - 1
    assert raw.reply().startswith("150")
    assert data.recv(100) == b"default"
    data.close()
    assert raw.reply() == "226 Transfer complete."
