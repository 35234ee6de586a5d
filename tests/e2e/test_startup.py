"""Start-up, reload request, single instance and orderly exit of the binary."""

import re
import signal

import pytest

from tovrik_harness import GOING_DOWN_TEXT, STARTED_TEXT, wait_until


def test_fresh_directory_gets_a_new_configuration_file(tovrik_server):
    server = tovrik_server(write_config=False)
    assert not server.config_path.exists()
    server.start()

    ini = server.config()
    assert ini["GLOBAL"]["VERSION"] == "2.5.13.0"
    assert ini["USER=** DEFAULT **"]["TIMEOUT"] == "45"
    out = server.stdout()
    # Lines logged before the log settings were read still reach the screen.
    assert re.search(r"^\[1\] .* - TOVRIK\.INI not found, creating new one$", out, re.M), out
    assert "No logfile specified, logging messages to screen only" in out
    assert server.stop() == 0


def test_start_up_lines_reach_the_log_file_in_order_and_format(tovrik_server):
    server = tovrik_server()
    server.start()
    server.wait_for_log(STARTED_TEXT)

    lines = server.log_lines()
    assert all(number is not None for number, _, _ in lines), server.log_text()
    texts = [text for _, _, text in lines]
    assert re.fullmatch(r"Using .+ - max\. \d+ sockets", texts[0]), texts
    assert texts[1] == "Logging messages to file " + "C:" + str(server.log_path).replace("/", "\\")
    assert texts[2] == STARTED_TEXT
    assert {number for number, _, _ in lines} == {1}
    # The plain banner goes to the screen only.
    assert server.stdout().splitlines()[0].startswith("Tovrik")

    assert server.stop() == 0
    last = server.log_lines()[-1]
    assert last[0] == 1 and last[2] == GOING_DOWN_TEXT


@pytest.mark.parametrize("sig", [signal.SIGTERM, signal.SIGINT])
def test_termination_signal_exits_cleanly_and_saves_the_window_state(tovrik_server, sig):
    server = tovrik_server()
    server.start()
    assert server.stop(sig) == 0
    assert server.log_text().endswith(f" - {GOING_DOWN_TEXT}\n")
    ini = server.config()["GLOBAL"]
    # Started hidden (-h): only StartIconic records it, no placement.
    assert ini["STARTICONIC"] == "Yes"
    assert "WINDOW" not in ini
    assert ini["STARTMAXIMIZED"] == "No"


def test_reload_request_is_taken(tovrik_server):
    # That "ON" is no request, poll after poll, is shown with a driven clock
    # by the console's unit tests (ReloadPollTest).
    asked = tovrik_server(name="asked")
    asked.start()
    second_log = asked.dir / "second.log"
    asked.set_config_value("GLOBAL", "Logfile", str(second_log))
    asked.set_config_value("GLOBAL", "ReloadSettings", "TRUE")

    wait_until(lambda: asked.config_value("GLOBAL", "ReloadSettings") is None, timeout=20,
               interval=0.25, what="ReloadSettings=TRUE to be deleted")

    assert asked.stop() == 0
    # The reload re-read the log settings: the exit line went to the new file.
    assert GOING_DOWN_TEXT in asked.log_text(second_log)
    assert GOING_DOWN_TEXT not in asked.log_text()


def test_second_instance_with_s_on_the_same_file_ends_with_255(tovrik_server):
    first = tovrik_server(name="first")
    first.start()
    before = first.config_path.read_bytes()

    second = first.run_once(["-h", "-s"])
    assert second.returncode == 255
    assert second.stdout == b""  # it ended before reading or logging anything
    assert first.config_path.read_bytes() == before
    assert first.running()

    # Another configuration file is another server.
    other = tovrik_server(name="other", args=("-h", "-s"))
    other.start()
    assert other.stop() == 0
    assert first.stop() == 0

    # Once the first has ended, -s starts normally.
    again = tovrik_server(name="first", args=("-s", "-h"), write_config=False)
    again.start()
    assert again.stop() == 0
