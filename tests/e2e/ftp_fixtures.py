"""Servers with an FTP root and accounts, shared by the protocol tests."""

import crypt
import re

FTP_ONLINE = re.compile(r"FTP Server (on-line: |listening on port)")


def crypt_password(plain, salt="ab"):
    return crypt.crypt(plain, salt)


def start_ftp_server(tovrik_server, extra=None, name="server", env=None):
    """A server with anonymous read access to ftproot and user alice (password
    "secret") with full rights in ftproot/alice; returns it running."""
    server = tovrik_server(name=name, write_config=False, env=env)
    root = server.ftp_root
    (root / "pub").mkdir(exist_ok=True)
    (root / "alice").mkdir(exist_ok=True)
    sections = {
        "USER=anonymous": {"HomeDir": str(root), "Access1": str(root) + ",RLP",
                           "RelPaths": "YES"},
        "USER=alice": {"Password": crypt_password("secret"), "HomeDir": str(root / "alice"),
                       "Access1": str(root / "alice") + ",RWDLMCPAE", "RelPaths": "YES"},
    }
    for section, keys in (extra or {}).items():
        sections.setdefault(section, {}).update(keys)
    server.write_config(sections)
    server.start()
    server.wait_for_stdout(FTP_ONLINE, timeout=20)
    return server
