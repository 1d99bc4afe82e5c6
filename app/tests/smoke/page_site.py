"""A loopback site with one page for the scripts that drive the real program.

The page's onload fetches /loaded, which sets `loaded`: the only sign of a
finished load that can be seen from outside the program without automation.
`resources` maps further paths to (body, content type), for what the page
loads with it; `page_requested` holds the monotonic time of the first request
for the page itself since the last `reset()`.
"""

import http.server
import threading
import time


class PageSite:
    def __init__(self, page, resources=None):
        self.loaded = threading.Event()
        self.page_requested = None
        site = self
        served = {"/page.html": (page, "text/html")}
        served.update(resources or {})

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                if self.path == "/page.html" and site.page_requested is None:
                    site.page_requested = time.monotonic()
                if self.path == "/loaded":
                    site.loaded.set()
                body, kind = served.get(self.path, (b"", "text/html"))
                self.send_response(200 if body or self.path == "/loaded" else 404)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def reset(self):
        self.loaded.clear()
        self.page_requested = None

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server.server_address[1]}/page.html"
