"""A throw-away PostgreSQL cluster for the tests of the database accounts plugin.

The cluster lives in a temporary directory, listens on a loopback TCP port
only (no socket file) and trusts every local connection as the user
"tovrik". PostgreSQL refuses to run as root: under root (as in CI) initdb
and pg_ctl run as the unprivileged user "nobody" through runuser, and the
directory is handed to that user.
"""

import glob
import os
import pwd
import shutil
import socket
import subprocess
import tempfile
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]
SCHEMA_SCRIPT = REPO_ROOT / "plugins" / "pg_accounts" / "apply-schema.sh"


def postgres_bindir():
    """The directory of initdb and pg_ctl, newest version first; None when absent."""
    for bindir in sorted(glob.glob("/usr/lib/postgresql/*/bin"), reverse=True):
        if os.access(os.path.join(bindir, "initdb"), os.X_OK) and \
                os.access(os.path.join(bindir, "pg_ctl"), os.X_OK):
            return bindir
    initdb = shutil.which("initdb")
    return os.path.dirname(initdb) if initdb and shutil.which("pg_ctl") else None


def sql_text(value):
    """A value as an SQL literal (None is NULL)."""
    if value is None:
        return "NULL"
    if isinstance(value, bool):
        return "true" if value else "false"
    if isinstance(value, (int, float)):
        return repr(value)
    return "'" + str(value).replace("'", "''") + "'"


class PgCluster:
    def __init__(self, bindir):
        self.bindir = bindir
        self.dir = Path(tempfile.mkdtemp(prefix="tovrik-pg-"))
        self.data = self.dir / "data"
        self.port = None
        self.running = False
        self.run_as = "nobody" if os.geteuid() == 0 else None
        if self.run_as:
            user = pwd.getpwnam(self.run_as)
            os.chown(self.dir, user.pw_uid, user.pw_gid)

    def _command(self, args):
        prefix = ["runuser", "-u", self.run_as, "--"] if self.run_as else []
        return prefix + [os.path.join(self.bindir, args[0]), *args[1:]]

    def _run(self, args, check=True):
        result = subprocess.run(self._command(args), cwd=self.dir, capture_output=True, text=True,
                                timeout=120)
        if check and result.returncode != 0:
            raise RuntimeError(f"{args[0]} failed:\n{result.stdout}{result.stderr}\n"
                               f"{self.server_log()}")
        return result

    def server_log(self):
        path = self.dir / "server.log"
        return path.read_text(errors="replace") if path.exists() else ""

    def init(self):
        self._run(["initdb", "-D", str(self.data), "-U", "tovrik", "--auth=trust", "-E", "UTF8",
                   "--locale=C", "--no-sync"])
        return self

    def start(self):
        # PostgreSQL cannot be told to choose its port: take a free one, and
        # try another when someone took it meanwhile (first start only).
        for _ in range(3):
            port = self.port or free_port()
            options = (f"-p {port} -c listen_addresses=127.0.0.1 "
                       "-c unix_socket_directories='' -c fsync=off")
            result = self._run(["pg_ctl", "-D", str(self.data), "-o", options, "-l",
                                str(self.dir / "server.log"), "-w", "-t", "60", "start"],
                               check=False)
            if result.returncode == 0:
                self.port, self.running = port, True
                return self
            if self.port:
                break
        raise RuntimeError(f"pg_ctl start failed:\n{result.stdout}{result.stderr}\n"
                           f"{self.server_log()}")

    def stop(self):
        if self.running:
            self._run(["pg_ctl", "-D", str(self.data), "-m", "fast", "-w", "stop"])
            self.running = False

    def destroy(self):
        try:
            self.stop()
        finally:
            shutil.rmtree(self.dir, ignore_errors=True)

    def conninfo(self):
        return f"host=127.0.0.1 port={self.port} user=tovrik dbname=postgres"

    def psql(self, sql):
        """Runs SQL; returns the rows as text, fields separated by "|"."""
        result = subprocess.run(["psql", "-X", "-A", "-t", "-q", "-v", "ON_ERROR_STOP=1",
                                 "-d", self.conninfo(), "-c", sql],
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"psql failed: {result.stderr}")
        return result.stdout.strip()

    def apply_schema(self):
        subprocess.run([str(SCHEMA_SCRIPT), "-d", self.conninfo()], check=True,
                       capture_output=True, text=True, timeout=60)

    def add_account(self, name, **columns):
        columns["name"] = name
        keys = ", ".join(columns)
        values = ", ".join(sql_text(v) for v in columns.values())
        self.psql(f"INSERT INTO tovrik_accounts ({keys}) VALUES ({values})")

    def update_account(self, name, **columns):
        sets = ", ".join(f"{k} = {sql_text(v)}" for k, v in columns.items())
        self.psql(f"UPDATE tovrik_accounts SET {sets} WHERE name = {sql_text(name)}")

    def account_value(self, name, column):
        return self.psql(f"SELECT {column} FROM tovrik_accounts WHERE name = {sql_text(name)}")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
