"""A client of the web console's HTTP API for the end-to-end tests: the
ready URL from the server's output, the token or password login, JSON
requests with the session cookie and the CSRF token, and a reader of the
event stream on its own thread. Plain http.client, no browser."""

import http.client
import json
import re
import socket
import threading
import time

READY_URL = re.compile(r"^Web console: http://127\.0\.0\.1:(\d+)/(\?token=([0-9a-f]{64}))?$",
                       re.M)


def ready_url(server, timeout=10.0):
    """(port, token or None) from the line the server printed at start-up."""
    line = server.wait_for_stdout(READY_URL, timeout=timeout)
    m = READY_URL.match(line)
    return int(m.group(1)), m.group(3)


class Console:
    def __init__(self, port):
        self.port = port
        self.origin = f"http://127.0.0.1:{port}"
        self.cookie = None
        self.csrf = None

    def request(self, method, path, body=None, headers=None):
        """(status, headers dict, body bytes)."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=30)
        all_headers = dict(headers or {})
        if self.cookie and "Cookie" not in all_headers:
            all_headers["Cookie"] = self.cookie
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
            all_headers.setdefault("Content-Type", "application/json")
        conn.request(method, path, body=body, headers=all_headers)
        res = conn.getresponse()
        data = res.read()
        conn.close()
        return res.status, {k.lower(): v for k, v in res.getheaders()}, data

    def login_with_token(self, token):
        status, headers, _ = self.request("GET", "/?token=" + token)
        assert status == 303, status
        self.cookie = headers["set-cookie"].split(";")[0]
        self.csrf = self.state()["csrf"]

    def login_with_password(self, password):
        status, headers, body = self.request("POST", "/api/login", {"password": password},
                                             {"Origin": self.origin})
        if status == 200:
            self.cookie = headers["set-cookie"].split(";")[0]
            self.csrf = self.state()["csrf"]
        return status, json.loads(body)

    def state(self):
        status, _, body = self.request("GET", "/api/state")
        assert status == 200, (status, body)
        return json.loads(body)

    def post(self, path, obj, csrf=True, origin=True):
        headers = {}
        if csrf:
            headers["X-CSRF-Token"] = self.csrf
        if origin:
            headers["Origin"] = self.origin
        status, _, body = self.request("POST", path, obj, headers)
        return status, json.loads(body) if body else None

    def command(self, command_id):
        return self.post("/api/command", {"id": command_id})

    def wait_for_state(self, predicate, timeout=15.0, what="console state"):
        deadline = time.monotonic() + timeout
        while True:
            state = self.state()
            if predicate(state):
                return state
            if time.monotonic() > deadline:
                raise TimeoutError(f"timed out waiting for {what}; last: {state['panes']}")
            time.sleep(0.1)


class EventStream:
    """GET /events on a raw socket; the text read so far is in .text."""

    def __init__(self, console):
        self.sock = socket.create_connection(("127.0.0.1", console.port), timeout=30)
        request = (f"GET /events HTTP/1.1\r\nHost: 127.0.0.1:{console.port}\r\n"
                   f"Cookie: {console.cookie}\r\nAccept: text/event-stream\r\n\r\n")
        self.sock.sendall(request.encode())
        self.text = ""
        self.closed = False
        self._lock = threading.Lock()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        try:
            while True:
                data = self.sock.recv(65536)
                if not data:
                    break
                with self._lock:
                    self.text += data.decode("utf-8", errors="replace")
        except OSError:
            pass
        self.closed = True

    def status(self):
        with self._lock:
            first = self.text.split("\r\n", 1)[0]
        return int(first.split()[1]) if first.startswith("HTTP/1.1 ") else None

    def wait_for(self, pattern, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self._lock:
                if pattern in self.text:
                    return True
            if self.closed:
                break
            time.sleep(0.05)
        with self._lock:
            return pattern in self.text

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
