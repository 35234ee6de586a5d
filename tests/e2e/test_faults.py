"""Faults from outside: a full disk, no descriptors left, the configuration
file taken away or broken while the server runs, the server killed while it
writes that file, and clients that vanish at every stage of a transfer.

The tests run as root, which file modes do not stop, so faults come from
mounts, directories and resource limits rather than chmod."""

import crypt
import ftplib
import os
import re
import signal
import socket
import subprocess
import threading
import time

import pytest

from ftp_fixtures import FTP_ONLINE, start_ftp_server
from ftp_raw import FtpRaw
from tovrik_harness import parse_ini, wait_until


def fd_count(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def alice(server, passive=True, timeout=20):
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=timeout)
    f.login("alice", "secret")
    f.set_pasv(passive)
    f.voidcmd("TYPE I")
    return f


def login_reply(server, password="secret", timeout=15):
    c = FtpRaw(server.port, timeout=timeout)
    try:
        c.reply()
        c.cmd("USER alice")
        return c.cmd("PASS " + password)
    finally:
        c.close()


def upload(f, name, data):
    import io
    return f.storbinary("STOR " + name, io.BytesIO(data))


def download(f, name):
    chunks = []
    f.retrbinary("RETR " + name, chunks.append)
    return b"".join(chunks)


# --- a full disk ----------------------------------------------------------


@pytest.fixture
def small_disk(tmp_path):
    """alice's home directory on a tmpfs of 256 KiB (the server's directory is
    tmp_path/server, as start_ftp_server names it)."""
    home = tmp_path / "server" / "ftproot" / "alice"
    home.mkdir(parents=True)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", str(home)],
                      capture_output=True).returncode != 0:
        pytest.skip("cannot mount a tmpfs here")
    yield home
    subprocess.run(["umount", "-l", str(home)], capture_output=True)


@pytest.mark.parametrize("delete_partial", ["TRUE", "FALSE"])
def test_disk_fills_during_an_upload(tovrik_server, small_disk, delete_partial):
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"DeletePartialUploads": delete_partial}})
    f = alice(server)
    conn = f.transfercmd("STOR big.bin")
    try:
        conn.sendall(b"z" * 1000000)
    except (BrokenPipeError, ConnectionResetError):
        pass
    conn.close()
    with pytest.raises(ftplib.error_temp, match=r"^426 Data connection closed, cannot write file "
                                                r"big\.bin - disk full\?$"):
        f.voidresp()
    server.wait_for_log(re.compile(r"Error receiving file .*big\.bin, aborting .*"
                                   r"error writing to disk - no space\?"))
    partial = small_disk / "big.bin"
    if delete_partial == "TRUE":
        assert not partial.exists()
    else:
        kept = partial.read_bytes()
        assert 0 < len(kept) <= 256 * 1024 and set(kept) == {ord("z")}
        f.delete("big.bin")
    # The server goes on: with room again, an acknowledged upload is whole.
    data = os.urandom(50000)
    assert upload(f, "small.bin", data).startswith("226")
    assert (small_disk / "small.bin").read_bytes() == data
    assert download(f, "small.bin") == data
    f.quit()


# --- no descriptors left --------------------------------------------------


def greeted(sock, timeout):
    sock.settimeout(timeout)
    try:
        return sock.recv(256).startswith(b"220")
    except (socket.timeout, OSError):
        return False


def nofile_limits(pid):
    for line in open("/proc/%d/limits" % pid):
        if line.startswith("Max open files"):
            soft, hard = line.split()[3:5]
            return soft, hard
    return None


def test_descriptors_run_out_and_come_back(tovrik_server):
    server = start_ftp_server(tovrik_server)
    pid = server.process.pid
    soft, hard = nofile_limits(pid)
    assert soft == hard  # the server raised its soft limit to the hard one
    usable = alice(server)
    usable.quit()
    limit = fd_count(pid) + 8
    subprocess.run(["prlimit", "--pid", str(pid), "--nofile=%d:%d" % (limit, limit)], check=True)
    clients = [socket.create_connection(("127.0.0.1", server.port), timeout=5) for _ in range(20)]
    answered = [greeted(c, 3) for c in clients]
    assert any(answered) and not all(answered), answered
    assert server.running()
    for c in clients:
        c.close()
    # Served again once the others have gone.
    wait_until(lambda: fd_count(pid) < limit - 2, 20, what="sessions to end")

    def serves():
        try:
            return login_reply(server, timeout=3).startswith("230")
        except (OSError, ConnectionError):
            return False

    wait_until(serves, 30, interval=0.5, what="a login after the descriptors came back")
    f = alice(server)
    data = os.urandom(30000)
    assert upload(f, "after.bin", data).startswith("226")
    assert download(f, "after.bin") == data
    f.quit()


# --- the configuration file goes away or breaks ----------------------------


def test_configuration_file_vanishes_is_a_directory_or_truncated(tovrik_server):
    server = start_ftp_server(tovrik_server)
    ini = server.config_path
    good = ini.read_bytes()
    session = alice(server)
    assert login_reply(server).startswith("230")

    # Gone: every key reads as its default, so no account exists and logins
    # are refused; nothing is written in its place.
    ini.unlink()
    assert login_reply(server).startswith("530")
    assert not ini.exists()
    # A directory in its place: read as an empty file, never written over.
    ini.mkdir()
    assert login_reply(server).startswith("530")
    assert ini.is_dir() and not any(ini.iterdir())
    ini.rmdir()
    # Cut short before the accounts: those are missing, the rest is read.
    ini.write_bytes(good[: good.index(b"[USER=")])
    assert login_reply(server).startswith("530")
    # Back: served again without a restart.
    ini.write_bytes(good)
    assert login_reply(server).startswith("230")
    assert server.running()
    session.voidcmd("NOOP")
    session.quit()


def test_sigkill_during_configuration_writes_leaves_old_or_new_file(tovrik_server):
    """SITE PSWD rewrites the file; killed at any moment, the file on disk is
    the one before or the one after a change, never a mix."""
    server = start_ftp_server(tovrik_server, {"USER=alice": {"ChangePassword": "TRUE"}})
    original = server.config_path.read_text()
    for round_no in range(8):
        if round_no:
            server.config_path.write_text(original)
            server.start()
            server.wait_for_stdout(FTP_ONLINE, timeout=20)
        port = server.port
        stop = threading.Event()
        changes = []

        def change_passwords():
            try:
                c = FtpRaw(port, timeout=5)
                c.reply()
                c.cmd("USER alice")
                c.cmd("PASS secret")
                old, new = "secret", "other"
                while not stop.is_set():
                    if c.cmd('SITE PSWD "%s" "%s"' % (old, new)).startswith("230"):
                        old, new = new, old
                        changes.append(new)
            except (OSError, ConnectionError):
                pass

        t = threading.Thread(target=change_passwords, daemon=True)
        t.start()
        wait_until(lambda: changes, 10, what="a first password change")
        time.sleep(0.01 + 0.03 * round_no)
        server.process.send_signal(signal.SIGKILL)
        server.process.wait()
        stop.set()
        t.join(10)
        text = server.config_path.read_text()
        written = parse_ini(text)
        before = parse_ini(original)
        stored = written["USER=ALICE"].pop("PASSWORD")
        before["USER=ALICE"].pop("PASSWORD")
        assert written == before, text
        assert any(crypt.crypt(p, stored) == stored or stored == p for p in ("secret", "other")), stored
        assert [line for line in text.splitlines() if not line.startswith("Password=")] == \
            [line for line in original.splitlines() if not line.startswith("Password=")]


# --- clients vanish mid-transfer --------------------------------------------


STAGES = ["after PASV", "after RETR before the data connection", "during RETR",
          "during STOR", "control gone during STOR", "during LIST", "after PORT"]


@pytest.mark.parametrize("stage", STAGES)
def test_client_vanishes_at_every_stage(tovrik_server, stage):
    server = start_ftp_server(tovrik_server, {"USER=alice": {"SpeedLimit": "200000"},
                                              "GLOBAL": {"PacketTimeOut": "5"}})
    pid = server.process.pid
    (server.ftp_root / "alice" / "big.bin").write_bytes(os.urandom(2000000))
    for n in range(200):
        (server.ftp_root / "alice" / ("f%03d" % n)).write_bytes(b"x")
    # The first listing starts the directory cache's watcher (an inotify and
    # an event descriptor, kept for the process's life): warm it up first.
    f = alice(server)
    f.nlst()
    f.quit()
    server.wait_for_log("Closing connection for user ALICE")
    time.sleep(0.5)
    base = fd_count(pid)

    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS secret")
    c.cmd("TYPE I")
    data = None
    sent = os.urandom(100000)
    if stage == "after PORT":
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        p = listener.getsockname()[1]
        c.cmd("PORT 127,0,0,1,%d,%d" % (p // 256, p % 256))
        c.send("RETR big.bin\r\n")
        data, _ = listener.accept()
        listener.close()
        data.recv(1000)
    else:
        nums = [int(n) for n in re.search(r"\((.*)\)", c.cmd("PASV")).group(1).split(",")]
        port = nums[4] * 256 + nums[5]
        if stage == "after RETR before the data connection":
            c.send("RETR big.bin\r\n")
        elif stage != "after PASV":
            data = socket.create_connection(("127.0.0.1", port), timeout=5)
            if stage == "during RETR":
                c.cmd("RETR big.bin")
                data.recv(1000)
            elif stage == "during LIST":
                c.cmd("LIST")
                data.recv(100)
            else:
                c.cmd("STOR up.bin")
                data.sendall(sent)
    # The client goes: both connections reset (the control one only for the
    # "control gone" stage, where the data connection stays and then ends).
    linger = b"\x01\x00\x00\x00\x00\x00\x00\x00"
    c.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, linger)
    c.close()
    if data is not None and stage != "control gone during STOR":
        data.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, linger)
        data.close()
    elif data is not None:
        time.sleep(0.5)
        data.close()

    wait_until(lambda: fd_count(pid) <= base, 30, what="the session's descriptors to close")
    g = alice(server)
    assert g.sendcmd("NOOP").startswith("200")
    if stage.endswith("STOR"):
        # Nothing was acknowledged; what was written of it is kept (the
        # default), in order and unchanged.
        assert sent.startswith(download(g, "up.bin"))
    g.quit()
    assert server.running()
