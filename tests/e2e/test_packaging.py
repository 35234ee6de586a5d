"""The files of packaging/ as the tools that read them see them: the systemd
unit (systemd-analyze verify; PID 1 of the test machines is no systemd, so
nothing is started), the logrotate file, and the manual pages."""

import grp
import os
import pwd
import re
import shutil
import subprocess
from pathlib import Path

import pytest

from tovrik_harness import tovrik_binary

PACKAGING = Path(__file__).resolve().parents[2] / "packaging"


def unit_settings():
    settings = {}
    for line in (PACKAGING / "tovrik.service").read_text().splitlines():
        if "=" in line and not line.startswith("#"):
            key, value = line.split("=", 1)
            settings.setdefault(key, []).append(value)
    return settings


def test_unit_has_what_the_server_relies_on():
    s = unit_settings()
    assert s["Type"] == ["notify"]
    assert s["User"] == ["tovrik"]
    assert s["AmbientCapabilities"] == ["CAP_NET_BIND_SERVICE"]
    assert s["ExecReload"] == ["/bin/kill -HUP $MAINPID"]
    assert int(s["LimitNOFILE"][0]) >= 4096
    assert "WatchdogSec" in s
    for option in ["NoNewPrivileges", "PrivateTmp"]:
        assert s[option] == ["yes"], option
    assert s["ProtectSystem"] == ["strict"]
    writable = s["ReadWritePaths"][0].split()
    assert {"/srv/ftp", "/var/log/tovrik", "/etc/tovrik"} <= set(writable)


@pytest.mark.skipif(shutil.which("systemd-analyze") is None, reason="needs systemd-analyze")
def test_systemd_analyze_verifies_the_unit(tmp_path):
    unit = tmp_path / "tovrik.service"
    unit.write_text((PACKAGING / "tovrik.service").read_text()
                    .replace("/usr/sbin/tovrik", tovrik_binary()))
    done = subprocess.run(["systemd-analyze", "verify", "--man=no", str(unit)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0 and done.stdout + done.stderr == "", done.stdout + done.stderr


@pytest.mark.skipif(shutil.which("logrotate") is None, reason="needs logrotate")
def test_logrotate_reads_the_file(tmp_path):
    # The package's user does not exist here: the file is read as this user's.
    me, group = pwd.getpwuid(os.getuid()).pw_name, grp.getgrgid(os.getgid()).gr_name
    conf = tmp_path / "tovrik"
    conf.write_text((PACKAGING / "tovrik.logrotate").read_text()
                    .replace("/var/log/tovrik", str(tmp_path))
                    .replace("su tovrik tovrik", "")
                    .replace("create 0640 tovrik adm", f"create 0640 {me} {group}"))
    (tmp_path / "tovrik.log").write_text("line\n")
    done = subprocess.run(["logrotate", "-d", "-s", str(tmp_path / "state"), str(conf)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert "error" not in done.stderr.lower(), done.stderr
    assert re.search(r"considering log .*tovrik\.log", done.stderr), done.stderr


@pytest.mark.skipif(shutil.which("groff") is None, reason="needs groff")
@pytest.mark.parametrize("page", ["tovrik.8", "tovrik.ini.5"])
def test_manual_pages_render_without_warnings(page):
    done = subprocess.run(["groff", "-man", "-ww", "-z", str(PACKAGING / "man" / page)],
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0 and done.stderr == "", done.stderr
