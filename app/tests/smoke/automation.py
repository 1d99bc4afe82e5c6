"""The loopback side of the automation server, shared by the scripts that
drive the real program: a free port to hand it, and one request per line."""

import json
import socket


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def send_step(port, token, step, timeout):
    """Sends one step and answers the reply line, empty when the server
    closed the connection without one."""
    request = json.dumps({"token": token, "step": step}, separators=(",", ":"))
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as conn:
        conn.sendall(request.encode() + b"\n")
        return conn.makefile("r", encoding="utf-8").readline()
