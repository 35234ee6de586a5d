"""FTP over TLS (RFC 4217) against the real binary with real clients: curl,
lftp and Python's ftplib; the check that a data connection resumes its
control connection's TLS session; accounts that require TLS; the
implicit-TLS port; a missing certificate; a handshake flood and garbage
instead of a TLS record."""

import ftplib
import io
import os
import re
import signal
import socket
import ssl
import subprocess
import time

import pytest

from ftp_fixtures import crypt_password, start_ftp_server
from tovrik_harness import wait_until


@pytest.fixture(scope="module")
def tls_files(tmp_path_factory):
    """A self-signed certificate and its key (PEM), made with the openssl tool."""
    d = tmp_path_factory.mktemp("tls")
    cert, key = d / "server.pem", d / "server.key"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                    "/CN=localhost", "-keyout", str(key), "-out", str(cert)],
                   check=True, capture_output=True, timeout=30)
    return cert, key


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_tls_server(tovrik_server, tls_files, global_keys=None, sections=None):
    cert, key = tls_files
    keys = {"TlsCertificate": str(cert), "TlsPrivateKey": str(key),
            "LogFileFTPCommands": "ON", "LogFileFTPReplies": "ON"}
    keys.update(global_keys or {})
    extra = {"GLOBAL": keys}
    extra.update(sections or {})
    server = start_ftp_server(tovrik_server, extra)
    return server


@pytest.fixture
def server(tovrik_server, tls_files):
    server = start_tls_server(tovrik_server, tls_files, {"TlsImplicitPort": free_port()})
    (server.ftp_root / "alice" / "big.bin").write_bytes(os.urandom(3 * 1024 * 1024 + 17))
    return server


def implicit_port(server):
    return int(server.config_value("GLOBAL", "TlsImplicitPort"))


def client_context(max_version=None):
    ctx = ssl.create_default_context()
    ctx.check_hostname = False
    ctx.verify_mode = ssl.CERT_NONE
    if max_version:
        ctx.maximum_version = max_version
    return ctx


class ResumingFTP(ftplib.FTP_TLS):
    """FTP_TLS whose data connections resume the control connection's TLS
    session, as secure servers ask (stock ftplib starts a new one)."""

    def ntransfercmd(self, cmd, rest=None):
        conn, size = ftplib.FTP.ntransfercmd(self, cmd, rest)
        if self._prot_p:
            conn = self.context.wrap_socket(conn, server_hostname=self.host,
                                            session=self.sock.session)
        return conn, size


class ImplicitFTP(ResumingFTP):
    """TLS from the first byte, as on the implicit port (no AUTH)."""

    def connect(self, host="", port=0, timeout=20, source_address=None):
        self.host, self.port, self.timeout = host, port, timeout
        raw = socket.create_connection((host, port), timeout)
        self.sock = self.context.wrap_socket(raw, server_hostname=host)
        self.af = self.sock.family
        self.file = self.sock.makefile("r", encoding=self.encoding)
        self.welcome = self.getresp()
        return self.welcome


def curl(*args):
    return subprocess.run(["curl", "-sS", "-k", "--max-time", "30", *args], capture_output=True,
                          timeout=60)


def test_auth_pbsz_prot_ccc_replies_and_feat(server):
    f = ResumingFTP(context=client_context(), timeout=20)
    f.connect("127.0.0.1", server.port)
    feat = f.sendcmd("FEAT").splitlines()
    assert [" AUTH TLS", " PBSZ", " PROT"] == [l for l in feat if l in (" AUTH TLS", " PBSZ", " PROT")]
    for command, code in [("PBSZ 0", "503"), ("PROT P", "503"), ("AUTH KERBEROS_V4", "504")]:
        with pytest.raises(ftplib.error_perm, match="^" + code):
            f.sendcmd(command)
    assert f.auth().startswith("234")
    for command, code in [("AUTH TLS", "503"), ("PROT P", "503"), ("PBSZ x", "501"),
                          ("CCC", "533")]:
        with pytest.raises(ftplib.error_perm, match="^" + code):
            f.sendcmd(command)
    assert f.sendcmd("PBSZ 0") == "200 PBSZ=0"
    for command, code in [("PROT S", "536"), ("PROT E", "536"), ("PROT Q", "504")]:
        with pytest.raises(ftplib.error_perm, match="^" + code):
            f.sendcmd(command)
    f.login("alice", "secret")
    f.prot_p()
    assert f.nlst() == ["big.bin"]
    f.quit()


def test_curl_ssl_reqd_download_and_upload_with_prot_p(server, tmp_path):
    url = "ftp://alice:secret@127.0.0.1:%d/" % server.port
    got = tmp_path / "got.bin"
    r = curl("--ssl-reqd", url + "big.bin", "-o", str(got))
    assert r.returncode == 0, r.stderr
    assert got.read_bytes() == (server.ftp_root / "alice" / "big.bin").read_bytes()
    up = tmp_path / "up.bin"
    up.write_bytes(os.urandom(2 * 1024 * 1024 + 5))
    r = curl("--ssl-reqd", "-T", str(up), url + "up.bin")
    assert r.returncode == 0, r.stderr
    assert (server.ftp_root / "alice" / "up.bin").read_bytes() == up.read_bytes()
    log = server.log_text()
    assert re.search(r"\) 234 AUTH (TLS|SSL) okay", log)
    assert "PROT P" in log and "200 Protection level set to Private." in log
    assert "not resumed" not in log


def test_lftp_list_get_put_mirror_both_ways(server, tmp_path):
    (server.ftp_root / "alice" / "tree").mkdir()
    (server.ftp_root / "alice" / "tree" / "a.txt").write_bytes(b"alpha\n" * 1000)
    (server.ftp_root / "alice" / "tree" / "b.bin").write_bytes(os.urandom(70000))
    local = tmp_path / "local"
    local.mkdir()
    (local / "put.txt").write_bytes(b"put me\n")
    script = ("set ftp:ssl-force true; set ssl:verify-certificate no; set net:max-retries 1; "
              "set net:timeout 10; open -u alice,secret -p %d 127.0.0.1; ls; "
              "get big.bin -o %s/big.bin; put %s/put.txt -o put.txt; mirror tree %s/down; "
              "mirror -R %s/down up" % (server.port, local, local, local, local))
    r = subprocess.run(["lftp", "-c", script], capture_output=True, timeout=90)
    assert r.returncode == 0, r.stderr
    assert b"big.bin" in r.stdout
    alice = server.ftp_root / "alice"
    assert (local / "big.bin").read_bytes() == (alice / "big.bin").read_bytes()
    assert (alice / "put.txt").read_bytes() == b"put me\n"
    for name in ("a.txt", "b.bin"):
        assert (local / "down" / name).read_bytes() == (alice / "tree" / name).read_bytes()
        assert (alice / "up" / name).read_bytes() == (alice / "tree" / name).read_bytes()
    log = server.log_text()
    assert "AUTH TLS" in log and "PROT P" in log and "MLSD" in log
    assert "not resumed" not in log


# Whether a data connection that does or does not resume the control
# connection's session is served, with TlsSessionReuse on and off, under
# TLS 1.3 (session tickets) and TLS 1.2.
REUSE_CASES = [
    # reuse setting, client, highest TLS version, served
    ("NO", ftplib.FTP_TLS, None, True),
    ("YES", ResumingFTP, None, True),
    ("YES", ResumingFTP, ssl.TLSVersion.TLSv1_2, True),
    ("YES", ftplib.FTP_TLS, None, False),
    ("YES", ftplib.FTP_TLS, ssl.TLSVersion.TLSv1_2, False),
]


@pytest.mark.parametrize("reuse,client,max_version,served", REUSE_CASES)
def test_ftplib_prot_p_and_session_reuse(tovrik_server, tls_files, reuse, client, max_version,
                                         served):
    server = start_tls_server(tovrik_server, tls_files, {"TlsSessionReuse": reuse})
    payload = os.urandom(300000)
    (server.ftp_root / "alice" / "f.bin").write_bytes(payload)
    f = client(context=client_context(max_version), timeout=20)
    f.connect("127.0.0.1", server.port)
    f.login("alice", "secret")
    f.prot_p()
    chunks = []
    if served:
        # retrbinary ends with the client's TLS shutdown, which needs the
        # server's close_notify before the connection closes.
        assert f.retrbinary("RETR f.bin", chunks.append).startswith("226")
        assert b"".join(chunks) == payload
        f.storbinary("STOR back.bin", io.BytesIO(payload))
        assert (server.ftp_root / "alice" / "back.bin").read_bytes() == payload
        f.quit()
        assert "failed" not in server.log_text()
    else:
        with pytest.raises((ssl.SSLError, OSError, ftplib.Error)) as refused:
            f.retrbinary("RETR f.bin", chunks.append)
        assert chunks == []
        server.wait_for_log(re.compile(
            r"\(\d{6}\) TLS with 127\.0\.0\.1 failed: TLS session of the control connection "
            r"not resumed"))
        # The transfer ends with 426: read by retrbinary itself when the data
        # connection's end looked orderly to the client, else still waiting.
        if not isinstance(refused.value, ftplib.Error):
            with pytest.raises(ftplib.Error) as refused:
                f.voidresp()
        assert str(refused.value).startswith("426")
        # The control connection goes on: a resuming data connection works.
        f.__class__ = ResumingFTP
        assert f.nlst() == ["f.bin"]
        f.quit()


def test_tls_required_account_gets_the_rfc_replies(tovrik_server, tls_files, tmp_path):
    root = str(tmp_path / "server" / "ftproot")  # start_ftp_server's root
    server = start_tls_server(tovrik_server, tls_files, sections={
        # Inherited from the group, like every account key.
        "GROUP=secure": {"TlsRequired": "YES"},
        "USER=bob": {"Password": crypt_password("pw"), "Group": "secure",
                     "HomeDir": root, "Access1": root + ",RWLDMCP"},
    })
    plain = ftplib.FTP()
    plain.connect("127.0.0.1", server.port, timeout=20)
    with pytest.raises(ftplib.error_perm, match="^530 This account requires TLS"):
        plain.sendcmd("USER bob")
    plain.login("alice", "secret")  # an account without the key
    plain.quit()
    f = ResumingFTP(context=client_context(), timeout=20)
    f.connect("127.0.0.1", server.port)
    f.login("bob", "pw")
    f.sendcmd("PBSZ 0")
    f.sendcmd("PROT C")
    with pytest.raises(ftplib.error_perm, match="^521"):
        f.nlst()
    with pytest.raises(ftplib.error_perm, match="^521"):
        f.storbinary("STOR x.bin", io.BytesIO(b"x"))
    (server.ftp_root / "r.txt").write_bytes(b"r")
    f.prot_p()
    assert "r.txt" in f.nlst()
    f.quit()


def test_implicit_port_defaults_to_prot_p(server, tmp_path):
    port = implicit_port(server)
    server.wait_for_stdout("Implicit TLS listening on port %d" % port)
    f = ImplicitFTP(context=client_context(), timeout=20)
    f.connect("127.0.0.1", port)
    f.login("alice", "secret")  # no AUTH: the connection is TLS already
    f._prot_p = True  # and so are data connections, without PROT P
    assert f.nlst() == ["big.bin"]
    f.quit()
    got = tmp_path / "got.bin"
    r = curl("ftps://alice:secret@127.0.0.1:%d/big.bin" % port, "-o", str(got))
    assert r.returncode == 0, r.stderr
    assert got.read_bytes() == (server.ftp_root / "alice" / "big.bin").read_bytes()


def test_missing_certificate_is_a_log_line_and_auth_answers_431(tovrik_server, tls_files, tmp_path):
    server = start_tls_server(tovrik_server, tls_files,
                              {"TlsCertificate": str(tmp_path / "missing.pem"),
                               "TlsImplicitPort": free_port()})
    server.wait_for_stdout(re.compile(r"TLS NOT AVAILABLE: certificate .*missing\.pem"))
    assert "Implicit TLS listening" not in server.stdout()
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=20)
    assert " AUTH TLS" not in f.sendcmd("FEAT").splitlines()
    with pytest.raises(ftplib.error_temp, match="^431"):
        f.sendcmd("AUTH TLS")
    f.login("alice", "secret")
    f.quit()


def read_reply(sock):
    data = b""
    while not data.endswith(b"\r\n"):
        chunk = sock.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def test_handshake_flood_does_not_block_another_session(server, tmp_path):
    stalled = []
    try:
        for _ in range(40):  # AUTH TLS, then half a record header, then nothing
            s = socket.create_connection(("127.0.0.1", server.port), timeout=10)
            read_reply(s)
            s.sendall(b"AUTH TLS\r\n")
            assert read_reply(s).startswith(b"234")
            s.sendall(b"\x16\x03")
            stalled.append(s)
        for _ in range(40):  # the implicit port: connected, silent
            stalled.append(socket.create_connection(("127.0.0.1", implicit_port(server)),
                                                    timeout=10))
        got = tmp_path / "got.bin"
        started = time.monotonic()
        r = curl("--ssl-reqd", "ftp://alice:secret@127.0.0.1:%d/big.bin" % server.port,
                 "-o", str(got))
        assert r.returncode == 0, r.stderr
        assert got.read_bytes() == (server.ftp_root / "alice" / "big.bin").read_bytes()
        assert time.monotonic() - started < 20
    finally:
        for s in stalled:
            s.close()


@pytest.mark.parametrize("explicit", [True, False])
def test_garbage_instead_of_a_tls_record_is_dropped_with_a_log_line(server, explicit):
    port = server.port if explicit else implicit_port(server)
    s = socket.create_connection(("127.0.0.1", port), timeout=10)
    if explicit:
        read_reply(s)
        s.sendall(b"AUTH TLS\r\n")
        assert read_reply(s).startswith(b"234")
    s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
    try:
        rest = s.recv(4096)
    except ConnectionResetError:
        rest = b""
    assert rest == b""  # dropped without a reply
    s.close()
    server.wait_for_log(re.compile(r"\(\d{6}\) TLS with 127\.0\.0\.1 failed: TLS handshake: "
                                   r".+ - connection dropped"))
    # The server goes on serving.
    f = ftplib.FTP()
    f.connect("127.0.0.1", server.port, timeout=20)
    f.login("alice", "secret")
    f.quit()


def test_settings_reload_reads_the_certificate_again(tovrik_server, tls_files, tmp_path):
    server = start_tls_server(tovrik_server, tls_files,
                              {"TlsCertificate": str(tmp_path / "later.pem"),
                               "TlsPrivateKey": str(tmp_path / "later.key")})
    server.wait_for_stdout("TLS NOT AVAILABLE")
    cert, key = tls_files
    (tmp_path / "later.pem").write_bytes(cert.read_bytes())
    (tmp_path / "later.key").write_bytes(key.read_bytes())
    server.send_signal(signal.SIGHUP)

    def offered():
        f = ftplib.FTP()
        f.connect("127.0.0.1", server.port, timeout=20)
        try:
            return " AUTH TLS" in f.sendcmd("FEAT").splitlines()
        finally:
            f.close()

    wait_until(offered, 15, interval=0.3, what="AUTH TLS offered after the reload")
    f = ResumingFTP(context=client_context(), timeout=20)
    f.connect("127.0.0.1", server.port)
    f.login("alice", "secret")
    f.prot_p()
    f.nlst()
    f.quit()
