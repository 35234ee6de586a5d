"""File and directory commands against the real server: CWD and its
forms, PWD, MKD, RMD, DELE, RNFR/RNTO, SIZE, MDTM, ALLO, STAT, HELP, TYPE,
MODE, STRU, their pre-command hook events, and bad input.

Security is off where accounts do not matter (every user's home is C:\\,
mapped to the test's FTP root); the access-rule cases log in to accounts.
"""

import calendar
import ftplib
import os
import time

import pytest

from file_server import connect, lines, login, plugin, start_file_server

HELP_LINES = [
    "214- The following commands are recognized (* => unimplemented).",
    "   USER    PORT    RETR    ALLO    DELE    SITE    XMKD    CDUP",
    "   PASS    PASV    STOR    REST    CWD     STAT    RMD     XCUP",
    "   ACCT    TYPE    APPE    RNFR    XCWD    HELP    XRMD    STOU",
    "   REIN    STRU    SMNT    RNTO    LIST    NOOP    PWD     SIZE",
    "   QUIT    MODE    SYST    ABOR    NLST    MKD     XPWD    MDTM",
    "214 HELP command successful.",
]

# One hour east of UTC, no daylight saving: local times differ from UTC, so a
# reply in UTC would be caught.
EAST_ONE_HOUR = {"TZ": "XXX-1"}

ACCOUNTS = {
    "GLOBAL": {"EncryptPasswords": "FALSE"},
    # RelPaths, everything allowed except the "forbidden" directory and the
    # "readonly" directory, where files may be read but not changed.
    "USER=TESTER": {"Password": "secret", "HomeDir": "/home", "RelPaths": "1",
                    "Access1": "\\home\\forbidden,", "Access2": "\\home\\readonly,RLP",
                    "Access3": "\\,RWMDCLP"},
    # Shown with physical paths.
    "USER=PLAIN": {"Password": "secret", "HomeDir": "/home", "Access1": "\\,RWMDCLP"},
}


@pytest.fixture
def server(tovrik_server):
    s = start_file_server(tovrik_server)
    (s.ftp_root / "Pub").mkdir()
    (s.ftp_root / "a.txt").write_text("hello")
    return s


@pytest.fixture
def client(server):
    return login(server)


@pytest.fixture
def account_server(tovrik_server):
    s = start_file_server(tovrik_server, sections=ACCOUNTS, security=True)
    home = s.ftp_root / "home"
    for d in ("pub", "forbidden", "readonly"):
        (home / d).mkdir(parents=True)
    (home / "readonly" / "keep.txt").write_text("keep")
    (home / "mine.txt").write_text("mine")
    return s


# --- CWD, CDUP, PWD ---------------------------------------------------------

def test_directory_changes_take_the_letter_case_on_disk(client):
    # The client types "pub"; the directory is "Pub" on disk. A changed
    # directory's drive is shown in lower case.
    steps = [
        ("PWD", '257 "/C:/" is current directory.'),
        ("CWD pub", "250 Directory changed to /c:/Pub"),
        ("PWD", '257 "/c:/Pub" is current directory.'),
        ("XPWD", '257 "/c:/Pub" is current directory.'),
        ("CDUP", "250 Directory changed to /c:/"),
        ("XCWD PUB", "250 Directory changed to /c:/Pub"),
        ("XCUP", "250 Directory changed to /c:/"),
        ("CWD pub", "250 Directory changed to /c:/Pub"),
        ("CWD", "250 Directory changed to /c:/"),  # no argument: home
        ("CWD Pub/../Pub/./", "250 Directory changed to /c:/Pub"),
        ("CWD ~", "250 Directory changed to /c:/"),
    ]
    for command, expected in steps:
        assert client.cmd(command) == expected, command


@pytest.mark.parametrize("command, expected", [
    ("CWD missing", "550 /C:/missing: No such file or directory."),
    ("CWD a.txt", "550 /C:/a.txt: No such file or directory."),
    ("XCWD missing/deeper", "550 /C:/missing/deeper: No such file or directory."),
])
def test_cwd_to_what_is_no_directory_changes_nothing(client, command, expected):
    assert client.cmd(command) == expected
    assert client.cmd("PWD") == '257 "/C:/" is current directory.'


@pytest.mark.parametrize("files, expected", [
    # Variables are expanded; anything printf would read is not.
    ({".message": "Welcome to %s in %dir\nsecond line\n"},
     ["250-Welcome to %s in /c:/Pub", "250-second line"]),
    # The first file missing: the second one is sent.
    ({".msg2": "only the second\n"}, ["250-only the second"]),
    ({".message": "first\n", ".msg2": "second\n"}, ["250-first"]),
    ({}, []),
])
def test_directory_change_message_files(tovrik_server, files, expected):
    server = start_file_server(tovrik_server, sections={
        "GLOBAL": {"DirChangeMesFile": ".message", "DirChangeMesFile2": ".msg2"}})
    pub = server.ftp_root / "Pub"
    pub.mkdir()
    for name, text in files.items():
        (pub / name).write_text(text)
    c = login(server)
    assert lines(c.cmd("CWD Pub")) == expected + ["250 Directory changed to /c:/Pub"]


def test_account_cwd_rules_and_relative_paths(account_server):
    c = login(account_server, "tester", "secret")
    steps = [
        ("PWD", '257 "/" is current directory.'),
        ("CDUP", "250 Directory changed to /"),  # confined to the home directory
        ("CWD /..", "250 Directory changed to /"),
        ("CWD pub", "250 Directory changed to /pub"),
        ("PWD", '257 "/pub" is current directory.'),
        ("CWD /forbidden", "550 /forbidden: Permission denied."),
        ("PWD", '257 "/pub" is current directory.'),
        ("CWD /nothere", "550 /nothere: No such file or directory."),
        ("CWD", "250 Directory changed to /"),
    ]
    for command, expected in steps:
        assert c.cmd(command) == expected, command


def test_account_without_relative_paths_sees_physical_paths(account_server):
    c = login(account_server, "plain", "secret")
    assert c.cmd("PWD") == '257 "/C:/home" is current directory.'
    assert c.cmd("CWD pub") == "250 Directory changed to /c:/home/pub"
    assert c.cmd("CDUP") == "250 Directory changed to /c:/home"
    assert c.cmd("CDUP") == "250 Directory changed to /c:/"


# --- MKD, RMD ---------------------------------------------------------------

def test_mkd_and_rmd(server, client):
    root = server.ftp_root
    (root / "full").mkdir()
    (root / "full" / "f").write_text("x")
    steps = [
        ("MKD new dir", '257 "/C:/new dir" directory created.'),
        ("XMKD Pub/sub", '257 "/C:/Pub/sub" directory created.'),
        ("MKD new dir", "550 /C:/new dir: failed to create."),
        ("MKD a.txt", "550 /C:/a.txt: failed to create."),
        ("MKD missing/child", "550 /C:/missing/child: failed to create."),
        ("MKD", "501 Syntax error in parameters or arguments."),
        ("RMD full", "550 /C:/full: Directory not empty."),
        ("RMD nothere", "550 /C:/nothere: No such file or directory."),
        ("RMD a.txt", "550 /C:/a.txt: No such file or directory."),
        ("RMD", "501 Syntax error in parameters or arguments."),
        ("XRMD Pub/sub", "250 RMD command successful."),
        ("RMD new dir", "250 RMD command successful."),
    ]
    for command, expected in steps:
        assert client.cmd(command) == expected, command
    assert sorted(p.name for p in root.iterdir()) == ["Pub", "a.txt", "full"]
    assert (root / "full" / "f").exists()


def test_rmd_of_the_current_directory_leaves_the_session_working(server, client):
    (server.ftp_root / "gone").mkdir()
    assert client.cmd("CWD gone") == "250 Directory changed to /c:/gone"
    assert client.cmd("RMD /c/gone") == "250 RMD command successful."
    assert client.cmd("MKD again") == '257 "/c:/again" directory created.'
    assert (server.ftp_root / "again").is_dir()


# --- DELE -------------------------------------------------------------------

def test_dele(server, client):
    root = server.ftp_root
    (root / "locked.txt").write_text("x")
    os.chmod(root / "locked.txt", 0o444)
    steps = [
        ("DELE a.txt", "250 DELE command successful."),
        ("DELE a.txt", "550 /C:/a.txt: No such file or directory."),
        ("DELE Pub", "550 /C:/Pub: No such file or directory."),
        ("DELE", "501 Syntax error in parameters or arguments."),
        # A named user's delete clears the read-only mark first.
        ("DELE locked.txt", "250 DELE command successful."),
    ]
    for command, expected in steps:
        assert client.cmd(command) == expected, command
    assert sorted(p.name for p in root.iterdir()) == ["Pub"]


def test_dele_needs_the_modify_right(account_server):
    home = account_server.ftp_root / "home"
    c = login(account_server, "tester", "secret")
    assert c.cmd("DELE /readonly/keep.txt") == "550 Permission denied."
    assert (home / "readonly" / "keep.txt").exists()
    assert c.cmd("DELE mine.txt") == "250 DELE command successful."
    assert not (home / "mine.txt").exists()


# --- RNFR, RNTO -------------------------------------------------------------

def test_rename_survives_commands_allowed_in_any_state(server, client):
    assert client.cmd("RNFR a.txt") == "350 File or directory exists, ready for destination name"
    assert client.cmd("NOOP") == "200 Command okay."
    assert client.cmd("RNTO b.txt") == "250 RNTO command successful."
    assert sorted(p.name for p in server.ftp_root.iterdir()) == ["Pub", "b.txt"]


def test_rename_is_cancelled_by_another_command(server, client):
    assert client.cmd("RNFR a.txt").startswith("350")
    assert client.cmd("PWD").startswith("257")
    assert client.cmd("RNTO b.txt") == "503 Bad sequence of commands."
    assert (server.ftp_root / "a.txt").exists() and not (server.ftp_root / "b.txt").exists()


def test_rnto_replaces_an_existing_file(server, client):
    (server.ftp_root / "b.txt").write_text("old contents")
    assert client.cmd("RNFR a.txt").startswith("350")
    assert client.cmd("RNTO b.txt") == "250 RNTO command successful."
    assert (server.ftp_root / "b.txt").read_text() == "hello"
    assert not (server.ftp_root / "a.txt").exists()


def test_rename_in_other_letter_case_keeps_the_file(server, client):
    assert client.cmd("RNFR a.txt").startswith("350")
    assert client.cmd("RNTO A.TXT") == "250 RNTO command successful."
    assert sorted(p.name for p in server.ftp_root.iterdir()) == ["A.TXT", "Pub"]
    assert (server.ftp_root / "A.TXT").read_text() == "hello"


def test_rename_directories(server, client):
    root = server.ftp_root
    (root / "Pub" / "inner.txt").write_text("i")
    (root / "Pub" / "sub").mkdir()
    steps = [
        ("RNFR Pub", "350 File or directory exists, ready for destination name"),
        ("RNTO Pub/sub/moved", "553 /C:/Pub/sub/moved: Unable to rename file or directory."),
        ("RNFR Pub", "350 File or directory exists, ready for destination name"),
        ("RNTO Pub/moved", "553 /C:/Pub/moved: Unable to rename file or directory."),
        # A file inside the directory is not deleted for a move that fails.
        ("RNFR Pub", "350 File or directory exists, ready for destination name"),
        ("RNTO Pub/inner.txt", "553 /C:/Pub/inner.txt: Unable to rename file or directory."),
        ("RNFR Pub", "350 File or directory exists, ready for destination name"),
        ("RNTO PUB", "250 RNTO command successful."),
        ("RNFR PUB", "350 File or directory exists, ready for destination name"),
        ("RNTO Renamed", "250 RNTO command successful."),
        # An existing file of the destination's name gives way, also to a
        # directory.
        ("RNFR Renamed", "350 File or directory exists, ready for destination name"),
        ("RNTO a.txt", "250 RNTO command successful."),
    ]
    for command, expected in steps:
        assert client.cmd(command) == expected, command
    assert sorted(p.name for p in root.iterdir()) == ["a.txt"]
    assert (root / "a.txt" / "inner.txt").read_text() == "i"


@pytest.mark.parametrize("commands, expected", [
    (["RNTO b.txt"], "503 Bad sequence of commands."),
    (["RNFR"], "501 Syntax error in parameters or arguments."),
    (["RNFR missing"], "550 /C:/missing: No such file or directory."),
    (["RNFR a.txt", "RNTO"], "501 Syntax error in parameters or arguments."),
    (["RNFR a.txt", "RNTO missing/b.txt"],
     "553 /C:/missing/b.txt: Unable to rename file or directory."),
])
def test_rename_refusals(server, client, commands, expected):
    for command in commands[:-1]:
        client.cmd(command)
    assert client.cmd(commands[-1]) == expected
    assert (server.ftp_root / "a.txt").exists()


def test_rename_needs_the_rights_of_both_names(account_server):
    home = account_server.ftp_root / "home"
    c = login(account_server, "tester", "secret")
    assert c.cmd("RNFR /readonly/keep.txt") == "550 Permission denied"
    assert c.cmd("RNFR mine.txt").startswith("350")
    assert c.cmd("RNTO /readonly/mine.txt") == "550 Permission denied."
    assert (home / "mine.txt").exists()


# --- SIZE, MDTM -------------------------------------------------------------

@pytest.mark.parametrize("command, expected", [
    ("SIZE a.txt", "213 5"),
    ("SIZE A.TXT", "213 5"),
    ("SIZE Pub", "550 /C:/Pub: No such file."),
    ("SIZE missing", "550 /C:/missing: No such file."),
    ("SIZE", "501 Syntax error in parameters or arguments."),
    # Device names are recognised, and are no files.
    ("SIZE com1", "550 COM1:: No such file."),
    ("SIZE Pub/lpt2.txt", "550 LPT2:: No such file."),
])
def test_size(client, command, expected):
    assert client.cmd(command) == expected


def test_size_without_read_right_but_with_list_right(account_server):
    c = login(account_server, "tester", "secret")
    assert c.cmd("SIZE /readonly/keep.txt") == "213 4"
    assert c.cmd("SIZE /forbidden/x") == "550 Permission denied."


@pytest.fixture
def east_server(tovrik_server):
    s = start_file_server(tovrik_server, env=EAST_ONE_HOUR)
    (s.ftp_root / "f.txt").write_text("f")
    (s.ftp_root / "a b.txt").write_text("ab")
    (s.ftp_root / "Pub").mkdir()
    return s


def test_mdtm_query_answers_in_local_time(east_server):
    c = login(east_server)
    os.utime(east_server.ftp_root / "f.txt", (0, calendar.timegm((2021, 6, 1, 10, 20, 30))))
    assert c.cmd("MDTM f.txt") == "213 20210601112030"
    # A directory has a time too.
    os.utime(east_server.ftp_root / "Pub", (0, calendar.timegm((2019, 1, 2, 3, 4, 5))))
    assert c.cmd("MDTM Pub") == "213 20190102040405"


@pytest.mark.parametrize("argument, name, utc", [
    # Local time of the server (one hour east).
    ("20200102030405 f.txt", "f.txt", (2020, 1, 2, 2, 4, 5)),
    # With a zone offset: minutes east of UTC the stamp is written in.
    ("20200102030405+0 f.txt", "f.txt", (2020, 1, 2, 3, 4, 5)),
    ("20200102030405-90 f.txt", "f.txt", (2020, 1, 2, 4, 34, 5)),
    ("20200102030405+1000 f.txt", "f.txt", (2020, 1, 1, 10, 24, 5)),
    # The path is everything after the first blank.
    ("19800101000000 a b.txt", "a b.txt", (1979, 12, 31, 23, 0, 0)),
])
def test_mdtm_sets_the_modification_time(east_server, argument, name, utc):
    c = login(east_server)
    assert c.cmd(f"MDTM {argument}") == "253 Date/time changed okay."
    assert os.stat(east_server.ftp_root / name).st_mtime == calendar.timegm(utc)


@pytest.mark.parametrize("argument, expected", [
    ("20300102030405 f.txt", "550 File date/time cannot be set to future."),
    # Not a set command: the whole argument names the file.
    ("20200102030460 f.txt", "550 /C:/20200102030460 f.txt: No such file or directory."),
    ("19790102030405 f.txt", "550 /C:/19790102030405 f.txt: No such file or directory."),
    ("20200102030405+1001 f.txt",
     "550 /C:/20200102030405+1001 f.txt: No such file or directory."),
    ("2020010203040 f.txt", "550 /C:/2020010203040 f.txt: No such file or directory."),
    # A set command, but 31 February names no time.
    ("20200231030405 f.txt", "553 /C:/f.txt: Cannot change date/time."),
    ("20200102030405 Pub", "550 /C:/Pub: No such file or directory."),
    ("20200102030405 missing", "550 /C:/missing: No such file or directory."),
    ("", "501 Syntax error in parameters or arguments."),
])
def test_mdtm_set_refusals_leave_the_time(east_server, argument, expected):
    stamp = calendar.timegm((2022, 2, 2, 2, 2, 2))
    os.utime(east_server.ftp_root / "f.txt", (stamp, stamp))
    c = login(east_server)
    assert c.cmd(f"MDTM {argument}".rstrip()) == expected
    assert os.stat(east_server.ftp_root / "f.txt").st_mtime == stamp


def test_mdtm_just_inside_the_future_tolerance(east_server):
    c = login(east_server)
    server_local = time.time() + 3600  # the server runs one hour east of UTC
    soon = time.gmtime(server_local + 600)
    assert c.cmd(time.strftime("MDTM %Y%m%d%H%M%S f.txt", soon)) == "253 Date/time changed okay."
    later = time.gmtime(server_local + 1200)
    assert c.cmd(time.strftime("MDTM %Y%m%d%H%M%S f.txt", later)) == \
        "550 File date/time cannot be set to future."


# --- ALLO, STAT, HELP, SYST, TYPE, MODE, STRU -------------------------------

@pytest.mark.parametrize("command, prefix", [
    ("ALLO 0", "200 Command OK, "),
    ("ALLO 1024", "200 Command OK, "),
    ("ALLO 18446744073709551615", "501 Not enough space, only "),
])
def test_allo_compares_with_the_free_space(client, command, prefix):
    reply = client.cmd(command)
    assert reply.startswith(prefix) and reply.endswith(" bytes available on drive C:"), reply
    free = int(reply[len(prefix):].split()[0])
    assert free > 0 and free.bit_length() <= 64


@pytest.mark.parametrize("command", ["ALLO", "ALLO x", "ALLOCATE"])
def test_allo_without_a_number(client, command):
    assert client.cmd(command) == "501 Syntax error in parameters or arguments."


def test_stat_before_login(server):
    c = connect(server)
    reply = lines(c.cmd("STAT"))
    assert reply[0] in ("211-Status for user  from 127.0.0.1:",
                        "211-Status for user  from LOCALHOST:",
                        "211-Status for user  from localhost:"), reply
    assert reply[1:] == ["    Stored 0 files, 0 Kbytes", "    Retrieved 0 files, 0 Kbytes",
                         "211 End of status."]


def test_stat_after_login_names_the_user(client):
    reply = lines(client.cmd("STAT extra words are ignored"))
    assert reply[0].startswith("211-Status for user TESTER from "), reply
    assert reply[-1] == "211 End of status."


def test_stat_during_a_download_shows_the_transfer(server):
    big = server.ftp_root / "big.bin"
    big.write_bytes(b"x" * (64 << 20))
    ftp = ftplib.FTP()
    ftp.connect("127.0.0.1", server.port, timeout=10)
    ftp.login("tester", "x")
    ftp.voidcmd("TYPE I")
    data = ftp.transfercmd("RETR big.bin")
    data.recv(4096)  # the transfer runs; the client reads no further
    time.sleep(0.3)
    ftp.putcmd("STAT")
    reply = ftp.getmultiline()
    data.close()
    status = reply.split("\n")
    sending = [s for s in status if s.startswith("    Sending file big.bin (")]
    assert sending and sending[0].endswith(f" of {64 << 20} bytes)"), reply


def test_help_and_syst_answer_in_any_state(server):
    c = connect(server)
    assert lines(c.cmd("HELP")) == HELP_LINES
    assert c.cmd("SYST") == "215 UNIX Type: L8"
    c.cmd("USER tester")
    assert lines(c.cmd("help me")) == HELP_LINES


@pytest.mark.parametrize("command, expected", [
    ("TYPE A", "200 Type set to A."),
    ("TYPE A N", "200 Type set to A."),
    ("type a", "200 Type set to A."),
    ("TYPE I", "200 Type set to I."),
    ("TYPE L 8", "200 Type set to I."),
    ("TYPE L8", "200 Type set to I."),
    ("TYPE L 7", "504 Command not implemented for that parameter."),
    ("TYPE E", "504 Command not implemented for that parameter."),
    ("TYPE", "504 Command not implemented for that parameter."),
    ("MODE S", "200 MODE S ok."),
    ("MODE B", "504 Command not implemented for that parameter."),
    ("MODE", "504 Command not implemented for that parameter."),
    ("STRU F", "200 STRU F ok."),
    ("STRU R", "200 STRU R ok."),
    ("stru p", "504 Command not implemented for that parameter."),
])
def test_transfer_parameters(client, command, expected):
    assert client.cmd(command) == expected


# --- pre-command hooks ------------------------------------------------------

def hook_server(tovrik_server, tmp_path, name):
    log = tmp_path / f"{name}.log"
    s = start_file_server(tovrik_server, env={"TOVRIK_HOOK_LOG": str(log)},
                          sections={"EXTERNAL": {"EventHookDLL1": plugin(name)}})
    (s.ftp_root / "Pub").mkdir()
    return s, log


def hook_events(log):
    return [line.split()[1] for line in log.read_text().splitlines()] if log.exists() else []


def test_postponed_cwd_runs_after_the_resume_and_keeps_command_order(tovrik_server, tmp_path):
    server, log = hook_server(tovrik_server, tmp_path, "postpone_hook")
    c = login(server)
    started = time.monotonic()
    c.send("CWD Pub\r\nPWD\r\nNOOP\r\n")
    assert c.reply() == "250 Directory changed to /c:/Pub"
    assert time.monotonic() - started >= 0.15
    assert c.reply() == '257 "/c:/Pub" is current directory.'
    assert c.reply() == "200 Command okay."
    # Asked, asked again on the resume, then told of the change.
    events = [e for e in hook_events(log) if e in ("event=109", "event=18")]
    assert events == ["event=109", "event=109", "event=18"]


@pytest.mark.parametrize("commands, survivor", [
    (["DELE forbidden.txt"], "forbidden.txt"),
    (["RMD forbidden"], "forbidden"),
    (["RNFR forbidden.txt", "RNTO other.txt"], "forbidden.txt"),
    (["MKD Pub/forbidden2"], None),
    (["CWD forbidden"], None),
])
def test_refusing_hook_stops_the_command(tovrik_server, tmp_path, commands, survivor):
    server, _ = hook_server(tovrik_server, tmp_path, "refuse_hook")
    (server.ftp_root / "forbidden.txt").write_text("stays")
    (server.ftp_root / "forbidden").mkdir()
    c = login(server)
    for command in commands[:-1]:
        c.cmd(command)
    assert lines(c.cmd(commands[-1])) == [
        "550-This action was refused by the refuse_hook example plugin.",
        "550 Please choose another name."]
    if survivor:
        assert (server.ftp_root / survivor).exists()
    assert not (server.ftp_root / "Pub" / "forbidden2").exists()
    assert not (server.ftp_root / "other.txt").exists()
    assert c.cmd("PWD") == '257 "/C:/" is current directory.'


@pytest.mark.parametrize("command, expected, made", [
    ("MKD made", '257 "/C:/made.rewritten" directory created.', "made.rewritten"),
    ("DELE x", "250 DELE command successful.", None),
])
def test_rewriting_hook_redirects_the_command(tovrik_server, tmp_path, command, expected, made):
    server, _ = hook_server(tovrik_server, tmp_path, "rewrite_hook")
    (server.ftp_root / "x").write_text("x")
    (server.ftp_root / "x.rewritten").write_text("x")
    c = login(server)
    assert c.cmd(command) == expected
    if made:
        assert (server.ftp_root / made).is_dir()
    else:
        assert (server.ftp_root / "x").exists() and not (server.ftp_root / "x.rewritten").exists()


def test_report_events_carry_the_paths(tovrik_server, tmp_path):
    # The refusing plugin lets these names through and logs every event.
    server, log = hook_server(tovrik_server, tmp_path, "refuse_hook")
    (server.ftp_root / "Pub" / "f").write_text("f")
    c = login(server)
    for command in ("MKD d", "CWD d", "CDUP", "RMD d", "RNFR Pub/f", "RNTO Pub/g", "DELE Pub/g"):
        assert c.cmd(command)[:1] in "23", command
    seen = [" ".join(line.split()[1:2] + line.split()[4:6])
            for line in log.read_text().splitlines()]
    expected = [
        "event=107 aux=C:\\d aux2=", "event=19 aux=C:\\d aux2=",
        "event=109 aux=C:\\d aux2=", "event=18 aux=c:\\d aux2=",
        "event=109 aux=c:\\ aux2=", "event=18 aux=c:\\ aux2=",
        "event=106 aux=c:\\d aux2=", "event=17 aux=c:\\d aux2=",
        "event=104 aux=c:\\Pub\\f aux2=c:\\Pub\\g", "event=15 aux=c:\\Pub\\f aux2=c:\\Pub\\g",
        "event=105 aux=c:\\Pub\\g aux2=", "event=16 aux=c:\\Pub\\g aux2=",
    ]
    assert [e for e in seen if not e.startswith(("event=8 ", "event=1 ", "event=2 "))] == expected


# --- bad input --------------------------------------------------------------

@pytest.mark.parametrize("command, expected", [
    ("CWD ...", "250 Directory changed to /c:/"),
    ("CWD Pub/.../Pub", "250 Directory changed to /c:/Pub"),
    ("CWD ~/Pub", "250 Directory changed to /c:/Pub"),
    ("MKD .../x", '257 "/C:/x" directory created.'),
    ("MKD ~/y", '257 "/C:/y" directory created.'),
    ("SIZE ...", "550 /C:/: No such file."),
    ("SIZE ~/a.txt", "213 5"),
    ("DELE .../nothing", "550 /C:/nothing: No such file or directory."),
    ("RMD ~", "550 /C:/: Directory not empty."),
    ("MDTM ~", None),
    ("RNFR ~/.../a.txt", "350 File or directory exists, ready for destination name"),
])
def test_dot_dot_dot_and_tilde_stay_on_the_drive(server, client, command, expected):
    reply = client.cmd(command)
    if expected is None:
        assert reply.startswith("213 "), reply
    else:
        assert reply == expected
    assert client.cmd("NOOP") == "200 Command okay."


def test_names_with_blanks(server, client):
    steps = [
        ("MKD  two  words ", '257 "/C:/two  words" directory created.'),
        ("CWD two  words", "250 Directory changed to /c:/two  words"),
        ("CDUP", "250 Directory changed to /c:/"),
        ("RNFR a.txt", "350 File or directory exists, ready for destination name"),
        ("RNTO a file .txt", "250 RNTO command successful."),
        ("SIZE a file .txt", "213 5"),
        ("DELE a file .txt", "250 DELE command successful."),
        ("RMD two  words", "250 RMD command successful."),
    ]
    for command, expected in steps:
        assert client.cmd(command) == expected, command
    assert sorted(p.name for p in server.ftp_root.iterdir()) == ["Pub"]


@pytest.mark.parametrize("word", ["CWD", "XCWD", "MKD", "XMKD", "RMD", "XRMD", "DELE", "RNFR",
                                  "SIZE", "MDTM", "ALLO", "TYPE", "MODE", "STRU", "STAT"])
def test_overlong_arguments_are_cut_and_answered(server, client, word):
    # The control connection reads at most 511 characters of a line; what
    # follows arrives as a line of its own and is answered as an unknown
    # command. The server keeps going either way.
    client.send(f"{word} {'n' * 511}\r\nNOOP\r\n")
    replies = [client.reply()]
    while replies[-1] != "200 Command okay.":
        replies.append(client.reply())
    first, rest = replies[0], replies[1:-1]
    assert first[:1] in "2345" and first[3:4] in (" ", "-"), first
    assert not first.startswith("500"), first
    assert all(r.startswith("500 'NNN") for r in rest), rest
    names = [p.name for p in server.ftp_root.iterdir()]
    assert sorted(names) == ["Pub", "a.txt"], names


@pytest.mark.parametrize("command, expected", [
    ("CWD lpt1", "550 /C:/lpt1: No such file or directory."),
    ("DELE com1", "550 /C:/com1: No such file or directory."),
    ("RNFR aux", "550 /C:/aux: No such file or directory."),
    ("RMD con", "550 /C:/con: No such file or directory."),
    ("MDTM prn", "550 /C:/prn: No such file or directory."),
    ("SIZE clock$", "550 CLOCK$:: No such file."),
])
def test_device_names(client, command, expected):
    assert client.cmd(command) == expected
