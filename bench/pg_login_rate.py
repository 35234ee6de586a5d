"""Login rate with the database accounts plugin against accounts in the
configuration file.

Starts a throw-away PostgreSQL cluster (tests/e2e/pg_cluster.py) and three
servers on one tree: one whose configuration file holds the account, and two
that ask the database through plugins/pg_accounts (its row cache on and
off). The account has the same DES password hash everywhere, so only the
way the account is found differs. Each server then serves login cycles
(connect, USER, PASS, QUIT) for a few seconds, from one client process and
from several; the rates are printed in logins per second.

  TOVRIK_BIN=build/tovrik TOVRIK_PLUGIN_DIR=build/plugins \\
      python3 bench/pg_login_rate.py [--seconds 5] [--clients 4]
"""

import argparse
import crypt
import multiprocessing
import os
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests" / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))

from ftp_probe import read_reply  # noqa: E402
from pg_cluster import PgCluster, postgres_bindir  # noqa: E402
from tovrik_harness import TovrikServer  # noqa: E402

import socket  # noqa: E402

PASSWORD = "bench-pw"


def login_cycles(port, seconds):
    count = 0
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        sock = socket.create_connection(("127.0.0.1", port))
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        rest = b""
        _, rest = read_reply(sock, rest)
        for command in (b"USER bench", b"PASS " + PASSWORD.encode(), b"QUIT"):
            sock.sendall(command + b"\r\n")
            reply, rest = read_reply(sock, rest)
            if command.startswith(b"PASS") and not reply.startswith(b"230"):
                raise RuntimeError(reply)
        sock.close()
        count += 1
    return count


def rate(port, seconds, clients):
    if clients == 1:
        return login_cycles(port, seconds) / seconds
    with multiprocessing.Pool(clients) as pool:
        counts = pool.starmap(login_cycles, [(port, seconds)] * clients)
    return sum(counts) / seconds


def start(directory, sections):
    server = TovrikServer(directory, sections=sections)
    server.start()
    server.port  # waits for the listener
    return server


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--clients", type=int, default=4)
    args = parser.parse_args()
    work = Path(tempfile.mkdtemp(prefix="tovrik-login-rate-"))
    home = work / "tree"
    home.mkdir()
    stored = crypt.crypt(PASSWORD, "bz")
    cluster = PgCluster(postgres_bindir()).init().start()
    servers = []
    try:
        cluster.apply_schema()
        cluster.add_account("bench", password_hash=stored, home_dir=str(home), access="RL")
        plugin = os.path.join(os.environ["TOVRIK_PLUGIN_DIR"], "pg_accounts.so")
        setups = {
            "accounts in the configuration file": {
                "USER=bench": {"Password": stored, "HomeDir": str(home),
                               "Access1": f"{home},RL"}},
        }
        for cache in (5, 0):
            setups[f"pg_accounts, PgAccountsCache={cache}"] = {
                "EXTERNAL": {"ClientCheckDLL1": plugin,
                             "PgAccountsConnect": cluster.conninfo(),
                             "PgAccountsCache": cache}}
        print(f"| Accounts | 1 client (logins/s) | {args.clients} clients (logins/s) |")
        print("|---|---|---|")
        for i, (label, sections) in enumerate(setups.items()):
            server = start(work / f"server{i}", sections)
            servers.append(server)
            login_cycles(server.port, 0.5)  # warm up: connection, caches
            one = rate(server.port, args.seconds, 1)
            many = rate(server.port, args.seconds, args.clients)
            print(f"| {label} | {one:.0f} | {many:.0f} |", flush=True)
    finally:
        for server in servers:
            server.kill()
        cluster.destroy()


if __name__ == "__main__":
    main()
