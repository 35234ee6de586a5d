"""Small FTP probes the benchmarks share: a free loopback port, one whole
reply, an anonymous session and timed NOOP round trips."""

import socket
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_reply(sock, buffer):
    """One complete FTP reply (last line "ddd text"); returns (reply, rest)."""
    while True:
        lines = buffer.split(b"\r\n")
        for i, line in enumerate(lines[:-1]):
            if len(line) >= 4 and line[:3].isdigit() and line[3:4] == b" ":
                return b"\r\n".join(lines[:i + 1]), b"\r\n".join(lines[i + 1:])
        data = sock.recv(4096)
        if not data:
            raise ConnectionError("connection closed")
        buffer += data


def ftp_session(port):
    sock = socket.create_connection(("127.0.0.1", port))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    rest = b""
    _, rest = read_reply(sock, rest)
    for command in (b"USER anonymous", b"PASS bench@example.org"):
        sock.sendall(command + b"\r\n")
        reply, rest = read_reply(sock, rest)
    assert reply.startswith(b"230"), reply
    return sock


def measure_noops(sock, count):
    samples = []
    rest = b""
    for _ in range(count):
        start = time.perf_counter_ns()
        sock.sendall(b"NOOP\r\n")
        reply, rest = read_reply(sock, rest)
        samples.append((time.perf_counter_ns() - start) / 1000)
        assert reply.startswith(b"200"), reply
    return samples
