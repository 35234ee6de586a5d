"""GLOBAL RunAsUser: a server started as root becomes the named account once
it listens, before it serves anyone."""

import ftplib
import io
import os
import pwd
import shutil
import tempfile
from pathlib import Path

import pytest

from ftp_fixtures import FTP_ONLINE, crypt_password
from tovrik_harness import TovrikServer

pytestmark = pytest.mark.skipif(os.geteuid() != 0, reason="needs root")


@pytest.fixture
def world_dir():
    """A directory another account can reach (pytest's own is root's alone)."""
    d = Path(tempfile.mkdtemp(prefix="tovrik-runas-", dir="/tmp"))
    os.chmod(d, 0o755)
    yield d
    shutil.rmtree(d, ignore_errors=True)


def status_ids(pid, field):
    for line in Path("/proc/%d/status" % pid).read_text().splitlines():
        if line.startswith(field + ":"):
            return [int(v) for v in line.split()[1:]]
    return []


def account_server(directory, run_as):
    server = TovrikServer(directory / "server", write_config=False)
    root = server.ftp_root
    (root / "alice").mkdir(exist_ok=True)
    server.write_config({
        "GLOBAL": {"RunAsUser": run_as},
        "USER=alice": {"Password": crypt_password("secret"), "HomeDir": str(root / "alice"),
                       "Access1": str(root / "alice") + ",RWDLMCPA", "RelPaths": "YES"},
    })
    return server


def test_drops_to_the_account_after_listening(world_dir):
    nobody = pwd.getpwnam("nobody")
    server = account_server(world_dir, "nobody")
    for path in [server.dir, *server.dir.rglob("*")]:
        os.chown(path, nobody.pw_uid, nobody.pw_gid)
    try:
        server.start()
        server.wait_for_stdout(FTP_ONLINE, timeout=20)
        server.wait_for_stdout("Running as user nobody", timeout=20)
        pid = server.process.pid
        assert status_ids(pid, "Uid") == [nobody.pw_uid] * 4
        assert status_ids(pid, "Gid") == [nobody.pw_gid] * 4
        assert 0 not in status_ids(pid, "Groups")
        # Listening came first: the port was bound while still root.
        out = server.stdout()
        assert FTP_ONLINE.search(out).start() < out.index("Running as user nobody")

        f = ftplib.FTP()
        f.connect("127.0.0.1", server.port, timeout=20)
        f.login("alice", "secret")
        f.storbinary("STOR owned.bin", io.BytesIO(b"data"))
        f.quit()
        st = os.stat(server.ftp_root / "alice" / "owned.bin")
        assert (st.st_uid, st.st_gid) == (nobody.pw_uid, nobody.pw_gid)
    finally:
        server.kill()


def test_unknown_account_stops_the_start(world_dir):
    server = account_server(world_dir, "no-such-account-here")
    server.start(wait=False)
    assert server.process.wait(timeout=20) == 1
    assert "RunAsUser=no-such-account-here" in server.stderr()
