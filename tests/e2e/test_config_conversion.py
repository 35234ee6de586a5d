"""A server started on a configuration file of an older version converts it
first and then behaves as the converted file says."""

import re
import socket

from ftp_fixtures import FTP_ONLINE, crypt_password
from ftp_raw import FtpRaw


def old_config(server, version_line):
    root = server.ftp_root
    (root / "hello.txt").write_text("hello")
    lines = [
        "; kept from the old installation",
        "[GLOBAL]",
        version_line,
        "PortNr=0",
        "Logfile=%s" % server.log_path,
        "",
        "[SIGNONOFF]",
        "SignOn1=Welcome to the old server",
        "SignOn2=converted at start-up",
        "",
        "[IP-ACCESS]",
        "DenyRulesFirst=TRUE",
        "Bounce1=127.0.0.2",
        "Allow1=127.*.*.*",
        "",
        "  [USER=ALL]",
        "HomeDir=%s" % root,
        "Access1=%s,RLP" % root,
        "",
        "[USER=alice]",
        "Password=%s" % crypt_password("secret"),
    ]
    # Written on Windows: CR LF line ends.
    server.config_path.write_bytes(("\r\n".join(lines) + "\r\n").encode())


def test_server_on_an_old_file_follows_the_converted_file(tovrik_server):
    server = tovrik_server(write_config=False)
    old_config(server, "Version=2.1.0.0")
    original = server.config_path.read_bytes()
    server.start()
    server.wait_for_stdout(FTP_ONLINE, timeout=20)

    assert (server.dir / "Tovrik.bak").read_bytes() == original
    ini = server.config()
    assert ini["GLOBAL"]["VERSION"] == "2.5.13.0"
    assert ini["IP-ACCESS"]["IP1"] == "D,127.0.0.2"
    assert ini["IP-ACCESS"]["IP2"] == "A,127.*.*.*"
    assert "USER=** DEFAULT **" in ini and "USER=ALL" not in ini
    out = server.stdout()
    assert "Converting TOVRIK.INI file to new format..." in out
    assert '  [IP-ACCESS] IP1: (none) -> "D,127.0.0.2"' in out

    # The deny rule refuses its address; everyone else gets the sign-on text.
    assert closed_without_reply_from(server.port, "127.0.0.2")
    c = FtpRaw(server.port)
    assert c.reply().split("\n") == ["220-Tovrik FTP-Server v2.5n for WinSock ready...",
                                     "220-Welcome to the old server",
                                     "220 converted at start-up"]
    # alice has only a password: home and rights come from the default user.
    assert c.cmd("USER alice").startswith("331 ")
    assert c.cmd("PASS secret") == "230 User logged in, proceed."
    assert c.cmd("SIZE hello.txt") == "213 5"
    assert c.cmd("QUIT").startswith("221")


def closed_without_reply_from(port, source):
    """True when the server drops a connection from the address `source`
    without sending anything."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.settimeout(5)
    try:
        sock.bind((source, 0))
        sock.connect(("127.0.0.1", port))
        return sock.recv(1024) == b""
    except (BrokenPipeError, ConnectionResetError):
        return True
    finally:
        sock.close()


def test_failed_conversion_leaves_the_file_and_the_server_runs(tovrik_server):
    server = tovrik_server(write_config=False)
    old_config(server, "Version=2.1.0.0")
    original = server.config_path.read_bytes()
    (server.dir / "tmpnew.ini").mkdir()  # the temporary file cannot be created
    server.start()
    server.wait_for_stdout(FTP_ONLINE, timeout=20)

    assert server.config_path.read_bytes() == original
    assert not (server.dir / "Tovrik.bak").exists()
    assert re.search(r"Conversion stopped: cannot write .*tmpnew\.ini; .* is unchanged",
                     server.stdout())
    c = FtpRaw(server.port)
    assert c.reply().startswith("220")
    assert server.stop() == 0
    # The window state saved at exit does not touch Version.
    assert server.config()["GLOBAL"]["VERSION"] == "2.1.0.0"
