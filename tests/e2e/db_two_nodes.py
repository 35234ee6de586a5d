"""Two servers on one tree with their accounts in one database.

A real PostgreSQL cluster (pg_cluster.py) holds the accounts; two tovrik
processes, whose configuration files hold no accounts at all, share one FTP
tree and ask the database through the pg_accounts plugin. What one node
spends (quota, ratio credit, a one-time password) the other must see at
once; a database that cannot be asked must refuse logins. The upload
collision rules of docs/cluster.md are checked with two clients on the two
nodes (or on one node, for contrast).

Run by ctest as "db.two_nodes" (label db). Without PostgreSQL's programs
the module exits with status 77, which ctest reports as skipped.
"""

import crypt
import ftplib
import hashlib
import io
import os
import re
import signal
import socket
import threading

import pytest

from pg_cluster import PgCluster, postgres_bindir
from tovrik_harness import TovrikServer, wait_until

BINDIR = postgres_bindir()

PLUGIN = os.path.join(os.environ.get("TOVRIK_PLUGIN_DIR", ""), "pg_accounts.so")
PASSWORD = "s3cret-pw"
PHRASE = "a pass phrase for nodes"
ONLINE = re.compile(r"FTP Server (on-line: |listening on port)")


@pytest.fixture(scope="module", autouse=True)
def needs_postgres():
    # At import time the exit would count as a collection error.
    if BINDIR is None:
        pytest.exit("PostgreSQL's initdb and pg_ctl are not installed", returncode=77)


@pytest.fixture(scope="module")
def pg():
    cluster = PgCluster(BINDIR).init().start()
    try:
        cluster.apply_schema()
        cluster.apply_schema()  # a second run must change nothing
        yield cluster
    finally:
        cluster.destroy()


@pytest.fixture(scope="module")
def tree(tmp_path_factory):
    return tmp_path_factory.mktemp("tree")


def start_node(directory, connect, extra_global=None, timeout_ms=2000):
    sections = {
        "GLOBAL": {"DirCacheWatch": "NO", **(extra_global or {})},
        "EXTERNAL": {"ClientCheckDLL1": PLUGIN, "PgAccountsConnect": connect,
                     "PgAccountsTimeout": timeout_ms, "PgAccountsRetry": 0,
                     "PgAccountsCache": 0},
    }
    node = TovrikServer(directory, sections=sections)
    node.start()
    node.wait_for_stdout(ONLINE, timeout=20)
    return node


@pytest.fixture(scope="module")
def nodes(pg, tree, tmp_path_factory):
    a = start_node(tmp_path_factory.mktemp("node-a"), pg.conninfo())
    b = start_node(tmp_path_factory.mktemp("node-b"), pg.conninfo())
    yield a, b
    a.kill()
    b.kill()


def home_of(tree, name, files=None):
    home = tree / name
    home.mkdir(exist_ok=True)
    for file_name, data in (files or {}).items():
        (home / file_name).write_bytes(data)
    return home


def login(node, user, password):
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", node.port, timeout=10)
    ftp.login(user, password)
    return ftp


def login_reply(node, user, password):
    """The reply to PASS (or to USER when that already refuses)."""
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", node.port, timeout=10)
    try:
        reply = ftp.sendcmd("USER " + user)
        if reply.startswith("331"):
            reply = ftp.sendcmd("PASS " + password)
    except ftplib.Error as error:
        reply = str(error)
    finally:
        ftp.close()
    return reply


def store(ftp, name, data):
    return ftp.storbinary("STOR " + name, io.BytesIO(data))


def fetch(ftp, name):
    out = io.BytesIO()
    ftp.retrbinary("RETR " + name, out.write)
    return out.getvalue()


# --- logins ---

LOGIN_CASES = [
    # name, columns of the account, password given, reply expected
    ("sha", {"password_hash": crypt.crypt(PASSWORD, crypt.mksalt(crypt.METHOD_SHA512))},
     PASSWORD, "230"),
    ("des", {"password_hash": crypt.crypt(PASSWORD, "qx")}, PASSWORD, "230"),
    # DES reads 8 characters: the wrong password differs within them.
    ("wrong", {"password_hash": crypt.crypt(PASSWORD, "qx")}, "x" + PASSWORD, "530"),
    ("disabled", {"password_hash": crypt.crypt(PASSWORD, "qx"), "enabled": False}, PASSWORD,
     "530"),
    ("nobody-here", None, PASSWORD, "530"),
]


@pytest.mark.parametrize("name,columns,password,expected", LOGIN_CASES,
                         ids=[case[0] for case in LOGIN_CASES])
def test_login_through_the_plugin_on_both_nodes(pg, tree, nodes, name, columns, password,
                                                expected):
    if columns is not None:
        home = home_of(tree, name, {"hello.txt": b"from the shared tree"})
        pg.add_account(name, home_dir=str(home), access="RL", **columns)
    for node in nodes:
        reply = login_reply(node, name.upper(), password)
        assert reply.startswith(expected), (node.dir, reply)
        if expected == "230":
            ftp = login(node, name, password)
            assert ftp.pwd() == "/"
            assert fetch(ftp, "hello.txt") == b"from the shared tree"
            ftp.quit()


def test_a_stored_password_is_never_clear_text(pg):
    with pytest.raises(RuntimeError):
        pg.add_account("empty", home_dir="/tmp", password_hash="")
    with pytest.raises(RuntimeError):
        pg.add_account("nohash", home_dir="/tmp")


PSWD_CASES = [
    # name, may change, reply to SITE PSWD on node A, password that logs in on B
    ("changer", True, "230 Password changed okay.", "new-secret-9"),
    ("fixed", False, "530 Cannot change password.", PASSWORD),
]


@pytest.mark.parametrize("name,may_change,reply,works", PSWD_CASES,
                         ids=[case[0] for case in PSWD_CASES])
def test_a_password_changed_on_one_node_counts_on_the_other(pg, tree, nodes, name, may_change,
                                                            reply, works):
    a, b = nodes
    pg.add_account(name, password_hash=crypt.crypt(PASSWORD, "qx"), change_password=may_change,
                   home_dir=str(home_of(tree, name)))
    ftp = login(a, name, PASSWORD)
    try:
        answer = ftp.sendcmd(f'SITE PSWD "{PASSWORD}" "new-secret-9"')
    except ftplib.Error as error:
        answer = str(error)
    ftp.quit()
    assert answer == reply
    assert login_reply(b, name, works).startswith("230")
    stored = pg.account_value(name, "password_hash")
    assert "new-secret-9" not in stored and stored.startswith("$" if may_change else "qx")


# --- quota and credit ---

def test_quota_spent_on_one_node_is_seen_on_the_other(pg, tree, nodes):
    a, b = nodes
    home = home_of(tree, "quota")
    pg.add_account("quota", password_hash=crypt.crypt(PASSWORD, "qx"), home_dir=str(home),
                   access="RWLMC", quota_max=100000)
    ftp = login(a, "quota", PASSWORD)
    assert store(ftp, "first.bin", b"a" * 60000).startswith("226")
    ftp.quit()
    wait_until(lambda: pg.account_value("quota", "quota_used") == "60000", 10,
               what="node A's bytes in the database")

    ftp = login(b, "quota", PASSWORD)
    with pytest.raises(ftplib.error_temp, match="insufficient disk quota"):
        store(ftp, "second.bin", b"b" * 60000)
    ftp.quit()

    def settled():
        used = int(pg.account_value("quota", "quota_used"))
        on_disk = sum(f.stat().st_size for f in home.iterdir())
        return used == on_disk and used
    used = wait_until(settled, 10, what="bytes in use matching the files")
    assert used <= 100000

    # Freeing on node B makes room for node A (once B's session has handed
    # the freed bytes back, at its end).
    ftp = login(b, "quota", PASSWORD)
    ftp.delete("first.bin")
    ftp.quit()
    wait_until(settled, 10, what="the freed bytes in the database")
    ftp = login(a, "quota", PASSWORD)
    assert store(ftp, "third.bin", b"c" * 60000).startswith("226")
    ftp.quit()


def test_two_nodes_storing_at_once_never_pass_the_quota(pg, tree, nodes):
    a, b = nodes
    home = home_of(tree, "race")
    pg.add_account("race", password_hash=crypt.crypt(PASSWORD, "qx"), home_dir=str(home),
                   access="RWLMC", quota_max=100000)
    # 60000 bytes each, 100000 allowed: whatever the order in which the two
    # nodes take their blocks of room, exactly one upload must fail.
    uploads = [begin_upload(node, "STOR", f"{side}.bin", b"r" * 30000, user="race")
               for node, side in ((a, "a"), (b, "b"))]
    replies = []
    for ftp, conn in uploads:
        try:
            replies.append(finish_upload(ftp, conn, b"r" * 30000))
        except ftplib.Error as error:
            replies.append(str(error))
    assert sorted(reply[:3] for reply in replies) == ["226", "452"], replies

    def settled():
        used = int(pg.account_value("race", "quota_used"))
        return used == sum(f.stat().st_size for f in home.iterdir()) and used
    assert wait_until(settled, 10, what="bytes in use matching the files") <= 100000


def test_ratio_credit_spent_on_one_node_is_gone_on_the_other(pg, tree, nodes):
    a, b = nodes
    home = home_of(tree, "ratio", {"one.txt": b"1", "two.txt": b"2"})
    pg.add_account("ratio", password_hash=crypt.crypt(PASSWORD, "qx"), home_dir=str(home),
                   access="RL", ratio_type="FilesOverall", ratio_up=1, ratio_down=1,
                   ratio_credit=1)
    ftp = login(a, "ratio", PASSWORD)
    assert fetch(ftp, "one.txt") == b"1"
    ftp.quit()
    ftp = login(b, "ratio", PASSWORD)
    with pytest.raises(ftplib.error_perm, match="insufficient credit"):
        fetch(ftp, "two.txt")
    ftp.quit()
    assert float(pg.account_value("ratio", "ratio_credit")) == 0


# --- one-time passwords ---

def otp_md5(seed, phrase, count):
    digest = hashlib.md5((seed.lower() + phrase).encode()).digest()
    key = bytes(x ^ y for x, y in zip(digest[:8], digest[8:]))
    for _ in range(count):
        digest = hashlib.md5(key).digest()
        key = bytes(x ^ y for x, y in zip(digest[:8], digest[8:]))
    return key.hex().upper()


def challenge(ftp, user):
    reply = ftp.sendcmd("USER " + user)
    m = re.fullmatch(r"331 Response to otp-md5 (\d+) (\S+) required for skey\.", reply)
    assert m, reply
    return int(m.group(1)), m.group(2)


def test_a_one_time_password_used_on_one_node_is_refused_on_the_other(pg, tree, nodes):
    a, b = nodes
    seed = "node42"
    pg.add_account("otp", password_type="otp-md5", home_dir=str(home_of(tree, "otp")),
                   otp_seed=seed, otp_sequence=99, otp_key=otp_md5(seed, PHRASE, 100))
    # Both nodes hand out the same challenge before either is answered.
    on_a, on_b = ftplib.FTP(), ftplib.FTP()
    on_a.connect("127.0.0.1", a.port, timeout=10)
    on_b.connect("127.0.0.1", b.port, timeout=10)
    assert challenge(on_a, "otp") == (99, seed)
    assert challenge(on_b, "otp") == (99, seed)
    response = otp_md5(seed, PHRASE, 99)
    assert on_a.sendcmd("PASS " + response).startswith("230")
    with pytest.raises(ftplib.error_perm, match="^530"):
        on_b.sendcmd("PASS " + response)
    # The next challenge, on either node, is one step down the chain.
    again = ftplib.FTP()
    again.connect("127.0.0.1", b.port, timeout=10)
    assert challenge(again, "otp") == (98, seed)
    assert again.sendcmd("PASS " + otp_md5(seed, PHRASE, 98)).startswith("230")
    for ftp in (on_a, on_b, again):
        ftp.close()
    assert pg.account_value("otp", "otp_sequence") == "97"


def test_an_account_disabled_in_a_nodes_file_is_refused_there_only(pg, tree, nodes):
    a, b = nodes
    pg.add_account("banned", password_hash=crypt.crypt(PASSWORD, "qx"),
                   home_dir=str(home_of(tree, "banned")))
    # What the console's "Disable this account" writes, then its reload.
    a.set_config_value("USER=banned", "Enable", "NO")
    a.send_signal(signal.SIGHUP)
    wait_until(lambda: login_reply(a, "banned", PASSWORD).startswith("530"), 10,
               what="the refusal on node A")
    assert login_reply(b, "banned", PASSWORD).startswith("230")


# --- a database that cannot be asked ---

def test_a_stopped_database_refuses_logins_and_says_so(pg, tree, nodes):
    a, b = nodes
    pg.add_account("down", password_hash=crypt.crypt(PASSWORD, "qx"),
                   home_dir=str(home_of(tree, "down")))
    for node in nodes:
        assert login_reply(node, "down", PASSWORD).startswith("230")
    pg.stop()
    try:
        assert login_reply(a, "down", PASSWORD).startswith("530")
        wait_until(lambda: "pg_accounts: login of DOWN refused: database unavailable"
                   in a.stderr(), 10, what="the plugin's log line")
    finally:
        pg.start()
    # The next question connects again: on node A, which saw the database
    # go, and on node B, whose connection the restart closed while idle.
    assert login_reply(a, "down", PASSWORD).startswith("230")
    assert login_reply(b, "down", PASSWORD).startswith("230")


def test_a_database_that_does_not_answer_refuses_within_the_time_out(pg, tree, tmp_path):
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(8)
    held = []
    stop = threading.Event()

    def accept_and_say_nothing():
        silent.settimeout(0.2)
        while not stop.is_set():
            try:
                held.append(silent.accept()[0])
            except OSError:
                pass

    thread = threading.Thread(target=accept_and_say_nothing, daemon=True)
    thread.start()
    connect = f"host=127.0.0.1 port={silent.getsockname()[1]} user=tovrik dbname=postgres"
    node = start_node(tmp_path / "node-silent", connect, timeout_ms=300)
    try:
        assert login_reply(node, "anyone", PASSWORD).startswith("530")
        wait_until(lambda: "no connection within 300 ms" in node.stderr(), 10,
                   what="the time-out log line")
    finally:
        node.kill()
        stop.set()
        thread.join()
        for conn in held:
            conn.close()
        silent.close()


# --- uploads of one name on two nodes (docs/cluster.md, "Uploads") ---

@pytest.fixture(scope="module")
def uploaders(pg, tree):
    """Two accounts on one directory: "mover" may replace files (M), "keeper"
    may only write new ones."""
    home = home_of(tree, "uploads")
    for name, access in (("mover", "RWLMC"), ("keeper", "RWLC")):
        pg.add_account(name, password_hash=crypt.crypt(PASSWORD, "qx"), home_dir=str(home),
                       access=access)
    return home


@pytest.fixture(scope="module", params=["Any", "Exclusive", "Shared"])
def mode_nodes(request, pg, uploaders, tmp_path_factory):
    mode = request.param
    pair = [start_node(tmp_path_factory.mktemp(f"{mode}-{side}"), pg.conninfo(),
                       {"OpenFilesUploadMode": mode}) for side in "ab"]
    yield mode, pair[0], pair[1]
    for node in pair:
        node.kill()


def begin_upload(node, command, name, first_part, user="mover"):
    """Opens an upload, sends `first_part` and leaves the data connection open."""
    ftp = login(node, user, PASSWORD)
    ftp.voidcmd("TYPE I")
    conn = ftp.transfercmd(f"{command} {name}")
    conn.sendall(first_part)
    return ftp, conn


def finish_upload(ftp, conn, rest):
    """Sends the rest and returns the final reply; a server that ended the
    upload early (quota) may have closed the data connection meanwhile."""
    try:
        conn.sendall(rest)
    except OSError:
        pass
    finally:
        conn.close()
    try:
        return ftp.voidresp()
    finally:
        ftp.close()


@pytest.mark.parametrize("where", ["same node", "other node"])
def test_two_stores_of_one_name_at_once(uploaders, mode_nodes, where):
    mode, a, b = mode_nodes
    name = f"at-once-{mode}-{where.replace(' ', '-')}.bin"
    first, conn = begin_upload(a, "STOR", name, b"1" * 5000)
    second = login(a if where == "same node" else b, "mover", PASSWORD)
    # Only a node's own uploads know of each other: one node refuses a
    # second writer unless uploads share, two nodes never do.
    refused = where == "same node" and mode != "Shared"
    if refused:
        with pytest.raises(ftplib.error_perm, match="Cannot create file"):
            store(second, name, b"2" * 3000)
    else:
        assert store(second, name, b"2" * 3000).startswith("226")
    second.quit()
    assert finish_upload(first, conn, b"1" * 5000).startswith("226")
    data = (uploaders / name).read_bytes()
    if refused:
        assert data == b"1" * 10000
    else:
        # The second open emptied the file under the first writer, which
        # went on at its own offset: what the start holds depends on who
        # wrote last; the file is as long as the longer upload.
        assert len(data) == 10000 and data[5000:] == b"1" * 5000


@pytest.mark.parametrize("where", ["same node", "other node"])
def test_two_appends_at_once(uploaders, nodes, where):
    a, b = nodes
    name = f"append-{where.replace(' ', '-')}.log"
    (uploaders / name).write_bytes(b"base\n")
    first, first_conn = begin_upload(a, "APPE", name, b"")
    other = b if where == "other node" else a
    if other is a:
        second = login(a, "mover", PASSWORD)
        with pytest.raises(ftplib.error_perm, match="Cannot create file"):
            second.voidcmd("TYPE I")
            second.transfercmd("APPE " + name)
        second.quit()
        assert finish_upload(first, first_conn, b"a" * 1000).startswith("226")
        assert (uploaders / name).read_bytes() == b"base\n" + b"a" * 1000
        return
    second, second_conn = begin_upload(b, "APPE", name, b"")
    assert finish_upload(first, first_conn, b"a" * 1000).startswith("226")
    assert finish_upload(second, second_conn, b"b" * 1000).startswith("226")
    # Both appended at the end each one found when it opened: the later
    # writer's bytes replace the earlier one's.
    assert (uploaders / name).read_bytes() == b"base\n" + b"b" * 1000


REPLACE_CASES = [
    # account, command of the second upload, its node, reply, file afterwards
    ("mover", "STOR", "other node", "226", b"second"),  # M replaces on any node
    ("keeper", "STOR", "same node", "550", b"first"),  # without M nowhere
    # Without A or M a client may go on with a file it uploaded from its
    # network, but only the node that took the upload knows of it.
    ("keeper", "APPE", "same node", "226", b"firstsecond"),
    ("keeper", "APPE", "other node", "550", b"first"),
]


@pytest.mark.parametrize("user,command,where,expected,after", REPLACE_CASES,
                         ids=[f"{c[0]}-{c[1]}-{c[2].replace(' ', '-')}" for c in REPLACE_CASES])
def test_uploading_again_to_a_file_of_another_node(uploaders, nodes, user, command, where,
                                                   expected, after):
    a, b = nodes
    name = f"again-{user}-{command}-{where.replace(' ', '-')}.txt"
    ftp = login(a, user, PASSWORD)
    assert store(ftp, name, b"first").startswith("226")
    ftp.quit()
    ftp = login(a if where == "same node" else b, user, PASSWORD)
    try:
        reply = ftp.storbinary(f"{command} {name}", io.BytesIO(b"second"))
    except ftplib.error_perm as error:
        reply = str(error)
    ftp.quit()
    assert reply.startswith(expected), reply
    assert (uploaders / name).read_bytes() == after


def test_unique_names_on_two_nodes_at_once(uploaders, nodes):
    a, b = nodes
    first, conn = begin_upload(a, "STOU", "unique.txt", b"from a")
    second = login(b, "mover", PASSWORD)
    reply = second.storbinary("STOU unique.txt", io.BytesIO(b"from b"))
    second.quit()
    assert finish_upload(first, conn, b"").startswith("226")
    assert reply.startswith("226")
    assert (uploaders / "unique.txt").read_bytes() == b"from a"
    assert (uploaders / "unique1.txt").read_bytes() == b"from b"
