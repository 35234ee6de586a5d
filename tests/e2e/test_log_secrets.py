"""What the log never holds: passwords typed with PASS (anonymous e-mail
addresses excepted) and the old and new passwords of SITE PSWD, in any
spelling the dispatcher accepts, even with every log category on."""

import re

import pytest

from ftp_fixtures import start_ftp_server
from ftp_raw import FtpRaw

ALL_CATEGORIES = {key: "ON" for key in [
    "LogSystemMes", "LogFileSystemMes", "LogSecurityMes", "LogFileSecurityMes", "LogFTPCommands",
    "LogFileFTPCommands", "LogFTPReplies", "LogFileFTPReplies", "LogPUTs", "LogFilePUTs", "LogGETs",
    "LogFileGETs", "LogDirtyDetails", "LogFileDirtyDetails", "LogAccessDLL", "LogFileAccessDLL"]}


@pytest.mark.parametrize("pswd", ['SITE PSWD "secret" "Nw9kLmZq"', "site pswd secret Nw9kLmZq",
                                  "SITE  PSWD secret Nw9kLmZq", "SITEPSWD secret Nw9kLmZq"])
def test_passwords_never_reach_the_log(tovrik_server, pswd):
    server = start_ftp_server(tovrik_server, {"GLOBAL": ALL_CATEGORIES,
                                              "USER=alice": {"ChangePassword": "TRUE"}})
    c = FtpRaw(server.port)
    c.reply()
    c.cmd("USER alice")
    c.cmd("PASS wrong-Tz8q")
    c.cmd("USER alice")
    assert c.cmd("PASS secret").startswith("230")
    c.cmd(pswd)
    c.cmd("QUIT")
    server.wait_for_log("PASS xxxxx")
    server.wait_for_log(re.compile(r"(?i)SITE PSWD xxxxx"))
    log = server.log_text() + server.stdout()
    for secret in ["secret", "Nw9kLmZq", "wrong-Tz8q"]:
        assert secret not in log, [line for line in log.splitlines() if secret in line]
