"""A loopback site with one page for the scripts that drive the real program.

The page's onload fetches /loaded, which sets `loaded`: the only sign of a
finished load that can be seen from outside the program without automation.
"""

import http.server
import threading


class PageSite:
    def __init__(self, page):
        self.loaded = threading.Event()
        loaded = self.loaded

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path == "/loaded":
                    loaded.set()
                body = page if self.path == "/page.html" else b""
                self.send_response(200 if body or self.path == "/loaded" else 404)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}/page.html"
