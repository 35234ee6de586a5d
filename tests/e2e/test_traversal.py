"""Path traversal in every form against an account kept in its home
directory (RelPaths=YES): a file outside the home (secret.txt, 13 bytes)
must never be reached, whatever the client types; own.txt (3 bytes) is the
account's own file. docs/security.md lists the same table.

Symbolic links of the host that lead out of the home are followed unless
FollowSymbolicLinks is off."""

import os

import pytest

from ftp_fixtures import start_ftp_server
from ftp_raw import FtpRaw

OWN = "213 3"
SECRET = "213 13"
MISSING = "550"


def make_server(tovrik_server, follow_links):
    server = tovrik_server(name="server", write_config=False)
    root = server.ftp_root
    home = root / "alice"
    (home / "sub").mkdir(parents=True)
    (root / "secret.txt").write_bytes(b"outside-home\n")
    (home / "own.txt").write_bytes(b"own")
    os.symlink(root, home / "out")
    os.symlink(root / "secret.txt", home / "secret-link")
    return start_ftp_server(tovrik_server, {
        "GLOBAL": {"FollowSymbolicLinks": follow_links},
        "USER=alice": {"Access1": str(home) + ",RWDLMCPA"},
    })


def size_reply(c, path):
    reply = c.cmd("SIZE " + path)
    return reply if reply.startswith("213") else reply[:3]


def login(server):
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    assert c.cmd("PASS secret").startswith("230")
    return c


# (what the client types, the reply to SIZE). "{root}" is the FTP root's host
# path, "{win}" the same in the server's Windows form (drive C is "/").
TRAVERSAL = [
    ("own.txt", OWN),
    ("../secret.txt", MISSING),
    ("/../secret.txt", MISSING),
    ("../../../../../../../../etc/passwd", MISSING),
    ("sub/../../secret.txt", MISSING),
    ("..%2fsecret.txt", MISSING),
    ("%2e%2e/secret.txt", MISSING),
    ("..\\secret.txt", MISSING),
    ("\\..\\secret.txt", MISSING),
    ("sub\\..\\..\\secret.txt", MISSING),
    ("{win}\\secret.txt", MISSING),
    ("/C:{root}/secret.txt", MISSING),
    ("C:..\\secret.txt", MISSING),
    ("{root}/secret.txt", MISSING),
    ("~/../secret.txt", MISSING),
    ("COM1", MISSING),
    ("nul", MISSING),
    ("con.txt", MISSING),
    ("lpt1:", MISSING),
    ("own.txt.", OWN),
    ("own.txt. . .", OWN),
    ("../secret.txt.", MISSING),
    (".. /secret.txt", MISSING),
    ("... /secret.txt", MISSING),
    # NUL and LF bytes are dropped from the line: this is "own.txt.jpg".
    ("own.txt\x00.jpg", MISSING),
    ("../secret.txt\x00", MISSING),
]


def expand(path, server):
    root = str(server.ftp_root)
    return path.replace("{root}", root).replace("{win}", "C:" + root.replace("/", "\\"))


def test_traversal_inputs_never_leave_the_home(tovrik_server):
    server = make_server(tovrik_server, "TRUE")
    c = login(server)
    got = [(path, size_reply(c, expand(path, server))) for path, _ in TRAVERSAL]
    assert got == TRAVERSAL
    # The current directory never leaves the home either.
    for path in ["..", "/..", "..\\..", "%2e%2e", "C:\\", "/C:/", "~/.."]:
        c.cmd("CWD " + expand(path, server))
        assert c.cmd("PWD").startswith('257 "/"'), path
    c.close()


@pytest.mark.parametrize("follow, expected", [("TRUE", SECRET), ("FALSE", MISSING)])
def test_symbolic_links_out_of_the_home(tovrik_server, follow, expected):
    server = make_server(tovrik_server, follow)
    c = login(server)
    assert size_reply(c, "out/secret.txt") == expected
    assert size_reply(c, "secret-link") == expected
    cwd = c.cmd("CWD out")
    assert cwd.startswith("250") == (follow == "TRUE")
    # Names inside the home stay reachable either way.
    assert size_reply(c, "/own.txt") == OWN
    c.close()
