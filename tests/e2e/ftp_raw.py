"""A raw FTP control connection for tests that need byte-level control."""

import socket
import time


class FtpRaw:
    def __init__(self, port, host="127.0.0.1", timeout=5.0):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        self.buffer = b""

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("latin-1")
        self.sock.sendall(data)

    def cmd(self, line):
        """Sends one command line and returns the complete reply (all its lines)."""
        self.send(line + "\r\n")
        return self.reply()

    def line(self):
        while b"\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("closed; pending: %r" % self.buffer)
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\r\n", 1)
        return text.decode("latin-1")

    def reply(self):
        """Reads one reply: a single line, or a multi-line reply up to "ddd "."""
        first = self.line()
        lines = [first]
        if len(first) >= 4 and first[3] == "-":
            code = first[:3]
            while True:
                nxt = self.line()
                lines.append(nxt)
                if nxt.startswith(code + " "):
                    break
        return "\n".join(lines)

    def closed(self, timeout=5.0):
        """True when the server closes the connection within `timeout`."""
        self.sock.settimeout(timeout)
        deadline = time.monotonic() + timeout
        try:
            while time.monotonic() < deadline:
                chunk = self.sock.recv(65536)
                if not chunk:
                    return True
                self.buffer += chunk
        except (ConnectionResetError, BrokenPipeError):
            return True
        except socket.timeout:
            return False
        return False

    def close(self):
        self.sock.close()
