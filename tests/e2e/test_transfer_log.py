"""The transfer log (GLOBAL TransferLog) written by real transfers: one
xferlog line per file, none for listings, split into the format's fields."""

import ftplib
import io

from ftp_fixtures import start_ftp_server
from tovrik_harness import wait_until

FIELDS = ["weekday", "month", "day", "time", "year", "seconds", "host", "size", "file", "type",
          "action", "direction", "mode", "user", "service", "method", "user_id", "status"]


def read_lines(path):
    return path.read_text().splitlines() if path.exists() else []


def test_download_and_upload_lines(tovrik_server, tmp_path):
    xferlog = tmp_path / "xferlog"
    server = start_ftp_server(tovrik_server, {"GLOBAL": {"TransferLog": str(xferlog)}})
    data = b"x" * 5000
    (server.ftp_root / "pub" / "big file.bin").write_bytes(data)

    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", server.port)
    ftp.login("anonymous", "me@example.org")
    ftp.nlst("/pub")
    ftp.retrbinary("RETR /pub/big file.bin", io.BytesIO().write)
    ftp.quit()
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", server.port)
    ftp.login("alice", "secret")
    ftp.storlines("STOR up.txt", io.BytesIO(b"one\ntwo\n"))
    ftp.quit()

    wait_until(lambda: len(read_lines(xferlog)) == 2, 10, what="two transfer lines")
    down, up = [dict(zip(FIELDS, line.split())) for line in read_lines(xferlog)]
    assert all(len(line.split()) == len(FIELDS) for line in read_lines(xferlog))
    root = server.ftp_root.resolve()
    assert down == {**down, "host": "127.0.0.1", "size": "5000",
                    "file": str(root / "pub" / "big_file.bin"), "type": "b", "action": "_",
                    "direction": "o", "mode": "a", "user": "me@example.org", "service": "ftp",
                    "method": "0", "user_id": "*", "status": "c"}
    assert up == {**up, "host": "127.0.0.1", "file": str(root / "alice" / "up.txt"), "type": "a",
                  "direction": "i", "mode": "r", "user": "ALICE", "status": "c"}
    # ASCII upload: the bytes moved are the CR LF lines the client sent.
    assert up["size"] == "10"
    assert int(down["seconds"]) >= 1
