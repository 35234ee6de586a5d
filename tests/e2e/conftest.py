"""Fixtures shared by the end-to-end tests."""

import pytest

from tovrik_harness import TovrikServer


@pytest.fixture
def tovrik_server(tmp_path):
    """A factory: tovrik_server(sections=..., args=..., name=...) -> TovrikServer.

    Every server made here is killed at the end of the test if it still runs.
    """
    made = []

    def make(sections=None, name="server", **kwargs):
        server = TovrikServer(tmp_path / name, sections=sections, **kwargs)
        made.append(server)
        return server

    yield make
    for server in made:
        server.kill()
