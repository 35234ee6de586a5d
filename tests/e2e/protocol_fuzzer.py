"""A live protocol fuzzer: many clients at once send random and mutated
command sequences to a running server, with valid logins mixed in, opening
and dropping data connections and vanishing at random moments.

Used by test_protocol_fuzz.py (a bounded run in CI) and by bench/soak.py.
Deterministic for a given seed, apart from the interleaving of the threads.
"""

import random
import re
import socket
import threading
import time

# Words the server knows, with some it does not; arguments come from ARGS,
# mutated. No SITE EXEC can reach a program: the accounts the fuzzer uses
# have no execute right.
WORDS = ["USER", "PASS", "ACCT", "CWD", "XCWD", "CDUP", "SMNT", "REIN", "QUIT", "PORT", "PASV",
         "TYPE", "STRU", "MODE", "RETR", "STOR", "STOU", "APPE", "ALLO", "REST", "RNFR", "RNTO",
         "ABOR", "DELE", "RMD", "XRMD", "MKD", "XMKD", "PWD", "LIST", "NLST", "SITE", "SYST",
         "STAT", "HELP", "NOOP", "MDTM", "SIZE", "OPTS", "FEAT", "EPSV", "EPRT", "MLSD", "MLST",
         "XYZZ", "HOST", "AUTH"]
ARGS = ["", "a.txt", "/", "..", "../..", "/pub", "\\..\\..", "%2e%2e/%2e%2e", "c:\\", "COM1",
        "nul.txt", "dir.", "x" * 300, "-la", "-R", "I:*.txt w:10", "I", "A N", "L 8", "E",
        "127,0,0,1,4,1", "1,2,3,4,5,6", "999,1,1,1,1,1", "20250101120000 a.txt",
        "20991301250000 a.txt", "-5", "18446744073709551616", "PSWD a b", "INDEX a",
        "EXEC /bin/true", "HELP", "ZONE", "SET", "|1|127.0.0.1|4000|", "%s%s%n%x",
        "\x00", "\xff\xf4\xff\xf2", "UTF8 ON", "new_dir", "up.bin", "~", "~/../..", "*", "?"]


def mutate(rng, data):
    """Flips, inserts, removes or repeats bytes of `data`."""
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        op = rng.randrange(5)
        pos = rng.randrange(len(data) + 1)
        if op == 0 and data:
            data[min(pos, len(data) - 1)] ^= 1 << rng.randrange(8)
        elif op == 1:
            data[pos:pos] = bytes([rng.randrange(256)])
        elif op == 2 and data:
            del data[min(pos, len(data) - 1)]
        elif op == 3:
            data[pos:pos] = rng.choice([b"\r\n", b"\r", b"\n", b"\x00", b" ", b"\t", b"%"])
        else:
            data += data[pos:pos + rng.randint(1, 40)] * rng.randint(1, 8)
    return bytes(data)


def random_line(rng):
    word = rng.choice(WORDS)
    if rng.random() < 0.2:
        word = word.lower()
    line = (word + " " + rng.choice(ARGS)).encode("latin-1")
    if rng.random() < 0.3:
        line = mutate(rng, line)
    if rng.random() < 0.05:
        line = bytes(rng.randrange(256) for _ in range(rng.randint(1, 600)))
    return line + (b"\r\n" if rng.random() < 0.95 else b"")


class Stats:
    def __init__(self):
        self.lock = threading.Lock()
        self.clients = 0
        self.greeted = 0
        self.logins = 0
        self.problems = []

    def add(self, **counts):
        with self.lock:
            for k, v in counts.items():
                setattr(self, k, getattr(self, k) + v)

    def problem(self, text):
        with self.lock:
            self.problems.append(text)


def read_some(sock, timeout):
    """Whatever arrives within `timeout`; None when the server closed."""
    sock.settimeout(timeout)
    data = b""
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return None if not data else data
            data += chunk
            sock.settimeout(0.02)
    except (socket.timeout, BlockingIOError):
        return data
    except OSError:
        return None


def greeting(sock, timeout=15.0):
    """The first reply line (the server must answer every client)."""
    sock.settimeout(timeout)
    data = b""
    deadline = time.monotonic() + timeout
    while b"\r\n" not in data and time.monotonic() < deadline:
        chunk = sock.recv(4096)
        if not chunk:
            break
        data += chunk
    return data.split(b"\r\n", 1)[0].decode("latin-1")


def open_passive(reply, rng):
    """Connects to the port a 227 reply names; sometimes not at all."""
    m = re.search(rb"\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)", reply or b"")
    if not m or rng.random() < 0.3:
        return None
    try:
        return socket.create_connection(("127.0.0.1", int(m.group(5)) * 256 + int(m.group(6))),
                                        timeout=2)
    except OSError:
        return None


def abrupt_close(sock):
    """Ends a connection with a reset."""
    try:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
    except OSError:
        pass
    sock.close()


def one_client(port, rng, accounts, stats):
    stats.add(clients=1)
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=15)
    except OSError as e:
        stats.problem("connect: %s" % e)
        return
    data_socks = []
    try:
        first = greeting(sock)
        if not first.startswith("220"):
            stats.problem("no greeting: %r" % first)
            return
        stats.add(greeted=1)
        if rng.random() < 0.6:
            user, password = rng.choice(accounts)
            sock.sendall(b"USER %s\r\nPASS %s\r\n" % (user.encode(), password.encode()))
            if b"230" in (read_some(sock, 5.0) or b""):
                stats.add(logins=1)
        for _ in range(rng.randint(1, 30)):
            line = random_line(rng)
            sock.sendall(line)
            reply = read_some(sock, rng.choice([0.0, 0.01, 0.05, 0.2]))
            if reply is None:
                break
            if b"227 " in reply:
                data = open_passive(reply, rng)
                if data:
                    data_socks.append(data)
            if data_socks and rng.random() < 0.3:
                d = data_socks.pop(rng.randrange(len(data_socks)))
                if rng.random() < 0.5:
                    try:
                        d.sendall(bytes(rng.randrange(256) for _ in range(rng.randint(0, 5000))))
                    except OSError:
                        pass
                abrupt_close(d) if rng.random() < 0.5 else d.close()
            if rng.random() < 0.03:
                abrupt_close(sock)
                sock = None
                return
        if rng.random() < 0.5:
            sock.sendall(b"\r\nQUIT\r\n")
            read_some(sock, 0.2)
    except OSError:
        pass
    finally:
        for d in data_socks:
            d.close()
        if sock is not None:
            sock.close()


def run(port, seconds, threads=16, seed=1, accounts=(("alice", "secret"),
                                                     ("anonymous", "fuzz@"))):
    """Fuzzes the server at `port` for `seconds` with `threads` clients at a
    time; returns the Stats."""
    stats = Stats()
    deadline = time.monotonic() + seconds

    def worker(n):
        rng = random.Random(seed * 1000 + n)
        while time.monotonic() < deadline:
            one_client(port, rng, list(accounts), stats)

    workers = [threading.Thread(target=worker, args=(n,), daemon=True) for n in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join(seconds + 120)
    return stats
