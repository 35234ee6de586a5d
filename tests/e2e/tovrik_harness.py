"""Start the real tovrik binary on a temporary configuration and watch it.

A TovrikServer owns one working directory: it writes the configuration file
(sections given as dicts), an FTP root, and captures the process's standard
output and error in files there. It starts `TOVRIK_BIN -h <abs config>`,
waits for log lines and ports, and stops the process with SIGTERM (an orderly
exit without asking).

Servers listen on a port the system chooses (PortNr=0): nothing is probed or
reserved beforehand, so parallel tests cannot race for a number. The port is
read from the server's on-line line on its standard output.

Shared by every end-to-end test; see conftest.py for the fixtures.
"""

import os
import re
import signal
import socket
import subprocess
import time
from pathlib import Path

REPO_ROOT = Path(__file__).resolve().parents[2]

# "[n] Www DDMonYY HH:MM:SS - text": category number, time stamp, text.
LOG_LINE = re.compile(r"^\[(\d+)\] (\w{3} \d{2}\w{3}\d{2} \d{2}:\d{2}:\d{2}) - (.*)$")
STARTED_TEXT = "Starting FTP Server...  (Version 2.5n (32-bit))"
GOING_DOWN_TEXT = "FTP server going down..."
# The line that names the listening port: on all addresses, or on one IP home.
# It goes to the screen (standard output) only, never to the log file.
ONLINE_PORT = re.compile(r"FTP Server (?:on-line: IP-number\(s\) .*, port number|"
                         r"listening on port number) (\d+)")


def tovrik_binary():
    """The binary under test: $TOVRIK_BIN, else build/tovrik of the tree."""
    return os.environ.get("TOVRIK_BIN") or str(REPO_ROOT / "build" / "tovrik")


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    """Polls `predicate` until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimeoutError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


def wait_for_port(port, host="127.0.0.1", timeout=10.0):
    """Waits until a TCP connection to host:port is accepted."""

    def connects():
        try:
            with socket.create_connection((host, port), timeout=0.5):
                return True
        except OSError:
            return False

    return wait_until(connects, timeout, what=f"port {host}:{port}")


def format_ini(sections):
    """INI text from {section: {key: value}}; a value of None leaves the key out."""
    out = []
    for section, keys in sections.items():
        out.append(f"[{section}]")
        for key, value in keys.items():
            if value is not None:
                out.append(f"{key}={value}")
        out.append("")
    return "\n".join(out)


def parse_ini(text):
    """{SECTION: {KEY: value}} with upper-cased section and key names."""
    sections, current = {}, None
    for raw in text.splitlines():
        line = raw.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1].upper(), {})
        elif current is not None and "=" in line and not line.startswith(";"):
            key, value = line.split("=", 1)
            current[key.strip().upper()] = value
    return sections


class TovrikServer:
    """One tovrik process on its own directory.

    `sections` are merged over the defaults (GLOBAL: Version, PortNr, Logfile
    in the directory); pass write_config=False to start without a
    configuration file. `args` are the switches before the config path.
    `port` is the PortNr written: 0 lets the system choose (see `port`); a
    test that needs a given number holds it itself (a bound socket) first.
    """

    def __init__(self, directory, sections=None, args=("-h",), config_name="TOVRIK.INI",
                 write_config=True, env=None, port=0):
        self.dir = Path(directory)
        self.dir.mkdir(parents=True, exist_ok=True)
        self.config_path = self.dir / config_name
        self.ftp_root = self.dir / "ftproot"
        self.ftp_root.mkdir(exist_ok=True)
        self.log_path = self.dir / "tovrik.log"
        self.config_port = port
        self._port = port or None
        self.args = list(args)
        self.env = dict(os.environ, **(env or {}))
        self.process = None
        self._stdout_path = self.dir / "stdout.txt"
        self._stderr_path = self.dir / "stderr.txt"
        if write_config:
            self.write_config(sections or {})

    # --- configuration ---
    def default_sections(self):
        return {"GLOBAL": {"Version": "2.5.13.0", "PortNr": self.config_port,
                           "Logfile": str(self.log_path)}}

    def write_config(self, sections):
        """Writes the defaults merged with `sections` (a key set to None is left out)."""
        merged = self.default_sections()
        for section, keys in sections.items():
            merged.setdefault(section, {}).update(keys)
        self.config_path.write_text(format_ini(merged))

    def config(self):
        return parse_ini(self.config_path.read_text())

    def config_value(self, section, key, default=None):
        return self.config().get(section.upper(), {}).get(key.upper(), default)

    def set_config_value(self, section, key, value):
        """Edits one key in place, keeping everything else of the file."""
        lines = self.config_path.read_text().splitlines()
        out, in_section, done = [], False, False
        for line in lines:
            stripped = line.strip()
            if stripped.startswith("["):
                if in_section and not done:
                    out.append(f"{key}={value}")
                    done = True
                in_section = stripped[1:-1].upper() == section.upper()
            elif in_section and stripped.split("=", 1)[0].strip().upper() == key.upper():
                if not done:
                    out.append(f"{key}={value}")
                    done = True
                continue
            out.append(line)
        if not done:
            if not in_section:
                out.append(f"[{section}]")
            out.append(f"{key}={value}")
        self.config_path.write_text("\n".join(out) + "\n")

    # --- process ---
    def command(self, extra_args=None):
        args = self.args if extra_args is None else list(extra_args)
        return [tovrik_binary(), *args, str(self.config_path)]

    @property
    def port(self):
        """The listening port: PortNr, or for PortNr=0 the number the running
        server's on-line line names (waits for that line)."""
        if self._port is None:
            line = self.wait_for_stdout(ONLINE_PORT, timeout=20)
            self._port = int(ONLINE_PORT.search(line).group(1))
        return self._port

    def start(self, wait=True, timeout=10.0):
        """Starts the process; with `wait`, until the start-up order has run."""
        self._port = self.config_port or None  # a new process chooses anew
        with open(self._stdout_path, "wb") as out, open(self._stderr_path, "wb") as err:
            self.process = subprocess.Popen(self.command(), cwd=self.dir, stdout=out, stderr=err,
                                            env=self.env)
        if wait:
            self.wait_for_stdout(STARTED_TEXT, timeout=timeout)
        return self

    def run_once(self, extra_args, timeout=10.0):
        """Runs another process on the same configuration and waits for its end."""
        return subprocess.run(self.command(extra_args), cwd=self.dir, capture_output=True,
                              timeout=timeout, env=self.env)

    def running(self):
        return self.process is not None and self.process.poll() is None

    def send_signal(self, sig):
        self.process.send_signal(sig)

    def stop(self, sig=signal.SIGTERM, timeout=10.0):
        """Signals the process and returns its exit code."""
        if self.process is None:
            return None
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()

    # --- output ---
    def stdout(self):
        return self._stdout_path.read_text(errors="replace") if self._stdout_path.exists() else ""

    def stderr(self):
        return self._stderr_path.read_text(errors="replace") if self._stderr_path.exists() else ""

    def log_text(self, path=None):
        path = Path(path) if path else self.log_path
        return path.read_text(errors="replace") if path.exists() else ""

    def log_lines(self, path=None):
        """Parsed log file lines: (category number, time stamp, text)."""
        lines = []
        for line in self.log_text(path).splitlines():
            m = LOG_LINE.match(line)
            lines.append((int(m.group(1)), m.group(2), m.group(3)) if m else (None, None, line))
        return lines

    def wait_for_log(self, pattern, timeout=10.0, path=None):
        """Waits for a log file line containing `pattern` (str) or matching it (regex)."""
        return self._wait_for_text(lambda: self.log_text(path), pattern, timeout, "log line")

    def wait_for_stdout(self, pattern, timeout=10.0):
        return self._wait_for_text(self.stdout, pattern, timeout, "output line")

    def wait_for_port(self, timeout=10.0):
        return wait_for_port(self.port, timeout=timeout)

    def _wait_for_text(self, read, pattern, timeout, what):
        def found():
            if self.process is not None and self.process.poll() is not None:
                raise AssertionError(f"tovrik exited with {self.process.returncode} while "
                                     f"waiting for {what} {pattern!r}\n{self.stdout()}"
                                     f"{self.stderr()}")
            for line in read().splitlines():
                if (pattern.search(line) if isinstance(pattern, re.Pattern) else pattern in line):
                    return line
            return None

        return wait_until(found, timeout, what=f"{what} {pattern!r}")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
