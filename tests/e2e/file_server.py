"""A server whose drive C is the test's FTP root, for the file and SITE
command tests.

With security off every user's home directory is C:\\, so the drive map
([DRIVES] C=<ftproot>) keeps every path a test names inside its own FTP
root. Drive D is the host root: the log file and the plugins are named
through it, since a POSIX path in the configuration means drive C.
"""

import os
import re
from pathlib import Path

from ftp_raw import FtpRaw

PLUGIN_DIR = Path(os.environ.get("TOVRIK_PLUGIN_DIR",
                                 Path(__file__).resolve().parents[2] / "build" / "plugins"))
ONLINE = re.compile(r"FTP Server (on-line: |listening on port)")


def on_drive_d(path):
    """A host path as the server names it through drive D (the host root)."""
    return "D:" + str(path)


def plugin(name):
    path = PLUGIN_DIR / f"{name}.so"
    if not path.exists():
        raise FileNotFoundError(f"{path} is not built (cmake --build <dir> --target {name})")
    return on_drive_d(path)


def start_file_server(tovrik_server, sections=None, env=None, security=False, name="server"):
    """Starts a server with C: mapped to its FTP root; `sections` merge over it."""
    server = tovrik_server(name=name, env=env)
    merged = {
        "GLOBAL": {"Security": "ON" if security else "OFF",
                   "Logfile": on_drive_d(server.log_path)},
        "DRIVES": {"C": str(server.ftp_root), "D": "/"},
    }
    for section, keys in (sections or {}).items():
        merged.setdefault(section, {}).update(keys)
    server.write_config(merged)
    server.start()
    server.wait_for_stdout(ONLINE, timeout=20)
    return server


def connect(server):
    c = FtpRaw(server.port)
    greeting = c.reply()
    assert greeting.startswith("220"), greeting
    return c


def login(server, user="tester", password=None):
    """A logged-in control connection (USER alone with security off)."""
    c = connect(server)
    reply = c.cmd(f"USER {user}")
    if password is not None:
        assert reply.startswith("331"), reply
        reply = c.cmd(f"PASS {password}")
    assert reply.startswith("230"), reply
    return c


def lines(reply):
    return reply.split("\n")
