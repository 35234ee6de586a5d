"""/metrics on the console's HTTP server: bearer token, no session, parsed
by the Prometheus text-format parser of prometheus_client."""

import ftplib
import io
import re
import urllib.error
import urllib.request

import pytest

from ftp_fixtures import start_ftp_server
from ftp_raw import FtpRaw

parser = pytest.importorskip("prometheus_client.parser")

TOKEN = "scrape-secret-123"
CONSOLE_LINE = re.compile(r"Web console: (http://127\.0\.0\.1:\d+)/")


def console_base(server):
    line = server.wait_for_stdout(CONSOLE_LINE, timeout=20)
    return CONSOLE_LINE.search(line).group(1)


def get(url, token=None):
    request = urllib.request.Request(url)
    if token is not None:
        request.add_header("Authorization", "Bearer " + token)
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, answer.headers.get("Content-Type"), answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, error.headers.get("Content-Type"), error.read().decode()


def start(tovrik_server, token):
    extra = {"GLOBAL": {"ConsolePort": "0", "AntiHammer": "TRUE"}}
    if token:
        extra["GLOBAL"]["MetricsToken"] = token
    # Without the switch -h, so that the console runs.
    return start_ftp_server(lambda **kw: tovrik_server(args=(), **kw), extra)


def samples(text):
    return {(s.name, tuple(sorted(s.labels.items()))): s.value
            for family in parser.text_string_to_metric_families(text) for s in family.samples}


def test_scrape_parses_and_counts(tovrik_server):
    server = start(tovrik_server, TOKEN)
    base = console_base(server)
    (server.ftp_root / "pub" / "f.bin").write_bytes(b"y" * 3000)
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", server.port)
    ftp.login("anonymous", "me@example.org")
    ftp.retrbinary("RETR /pub/f.bin", io.BytesIO().write)
    ftp.nlst("/pub")
    ftp.nlst("/pub")
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS wrong")

    status, content_type, text = get(base + "/metrics", TOKEN)
    assert status == 200
    assert content_type.startswith("text/plain; version=0.0.4")
    got = samples(text)
    assert got[("tovrik_sessions", ())] >= 2
    assert got[("tovrik_anonymous_sessions", ())] == 1
    assert got[("tovrik_logins_total", ())] == 1
    assert got[("tovrik_failed_logins_total", ())] == 1
    assert got[("tovrik_transferred_files_total", (("direction", "down"),))] == 1
    assert got[("tovrik_transferred_bytes_total", (("direction", "down"),))] >= 3000
    assert got[("tovrik_transfers_in_progress", (("direction", "up"),))] == 0
    assert got[("tovrik_listening", ())] == 1
    assert got[("tovrik_listeners", ())] >= 1
    assert got[("tovrik_dir_cache_misses_total", ())] >= 1
    assert got[("tovrik_dir_cache_hits_total", ())] >= 1
    assert got[("tovrik_log_lines_total", (("category", "security"),))] >= 2
    for name in ["tovrik_throughput_bytes_per_second", "tovrik_anti_hammer_blocks_total",
                 "tovrik_anti_hammer_blocked"]:
        assert (name, ()) in got
    ftp.quit()


def test_token_is_required_and_no_session_is_used(tovrik_server):
    server = start(tovrik_server, TOKEN)
    base = console_base(server)
    for token in [None, "", "wrong", TOKEN + "x", TOKEN[:-1]]:
        status, _, _ = get(base + "/metrics", token)
        assert status == 401, token
    assert get(base + "/metrics", TOKEN)[0] == 200


def test_without_a_token_there_is_no_route(tovrik_server):
    server = start(tovrik_server, None)
    base = console_base(server)
    assert get(base + "/metrics", "anything")[0] == 404
    assert get(base + "/metrics")[0] == 404
