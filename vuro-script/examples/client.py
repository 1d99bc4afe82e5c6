#!/usr/bin/env python3
"""Drive a running Vuro program through its script server.

Start the program with VUROSCRIPT_PORT and VUROSCRIPT_TOKEN set, then run
    python3 client.py PORT TOKEN
The client sends a few steps, one JSON request per line, and prints each
reply line as it comes back.
"""

import json
import socket
import sys

STEPS = [
    {"op": "wait_idle"},
    {"op": "id_mounted"},
    {"op": "memory_usage"},
]


def main() -> int:
    if len(sys.argv) != 3:
        print("usage: client.py PORT TOKEN", file=sys.stderr)
        return 2
    port, token = int(sys.argv[1]), sys.argv[2]
    with socket.create_connection(("127.0.0.1", port)) as conn:
        replies = conn.makefile("r", encoding="utf-8", newline="\n")
        for step in STEPS:
            request = json.dumps({"token": token, "step": step}, separators=(",", ":"))
            conn.sendall(request.encode("utf-8") + b"\n")
            reply = replies.readline()
            if not reply:
                print("the server closed the connection", file=sys.stderr)
                return 1
            print(f"{step['op']}: {reply.rstrip()}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
