"""The loopback side of the automation server, shared by the scripts that
drive the real program: a port to hand it, and one request per line."""

import json
import socket
import subprocess
import time


def reserve_port():
    """Answers a bound socket and its loopback port. Keep the socket open
    while the program runs: a port merely found free can be handed to a
    second runner before the first program binds it, and that runner then
    talks to the wrong program. The bound socket keeps the port from being
    handed out again, and the server can still listen on it since both set
    SO_REUSEADDR and this one never listens."""
    probe = socket.socket()
    probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    probe.bind(("127.0.0.1", 0))
    return probe, probe.getsockname()[1]


def send_step(port, token, step, timeout):
    """Sends one step and answers the reply line, empty when the server
    closed the connection without one."""
    request = json.dumps({"token": token, "step": step}, separators=(",", ":"))
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as conn:
        conn.sendall(request.encode() + b"\n")
        return conn.makefile("r", encoding="utf-8").readline()


def wait_listening(port, process, deadline_secs):
    """Waits until the program's automation server takes connections; it
    binds a moment after start-up, so a page can load before it listens.
    Answers None, or why it gave up (the program ended, or the deadline)."""
    deadline = time.monotonic() + deadline_secs
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return None
        except OSError:
            pass
        if time.monotonic() > deadline:
            return f"the automation server did not listen within {deadline_secs} s"
        # Waiting on the process doubles as the pause between attempts.
        try:
            code = process.wait(0.05)
            return f"pellix ended with {code} before its automation server listened"
        except subprocess.TimeoutExpired:
            pass
