#!/usr/bin/env python3
"""Runs one script document against the real pellix program.

The program starts offscreen, in fixture mode unless the document says
`fixtures: false`, with private XDG folders and the automation server on a
free loopback port with a random token. The steps of `flow` go to the server
in order, one request each; the first step that fails ends the run with the
step, its reply and the path of a screenshot taken then. After the last step
the program gets SIGTERM and must end with 0. A program that dies of a
signal writes its stacks into its output (every thread's, through gdb,
where the machine lets gdb attach); a failed run shows the failing thread's
and leaves them all in FAILURE_FOLDER/NAME-crash-stacks.txt.

A document is YAML:

    # The user flow, in comment lines at the top.
    fixtures: true          # optional, default true
    display: x11            # optional: a virtual X server instead of offscreen
    window_manager: none    # optional with x11: no window manager (default
                            # openbox); xfwm4 for XFCE's, run as a person's
                            # desktop has it (its compositor on, its settings
                            # on a session bus of its own, no session
                            # manager); i3 for a tiling one (windows fill
                            # their tile, no title-bar buttons to click)
    clipboard_manager: true  # optional with x11: a desktop's clipboard
                            # manager (xfsettingsd's) holds CLIPBOARD_MANAGER,
                            # and keeps what a program hands it as it ends
    x_dpi: 144              # optional with x11: the desktop's scale, as the
                            # X resources' Xft.dpi a desktop sets for it
                            # (96 is 100%, 120 125%, 144 150%, 192 200%)
    monitors: [{width: 1440, height: 900}, {width: 1280, height: 800}]
                            # optional with x11: the X screen is as wide as
                            # these monitors side by side, from the left with
                            # their tops at 0, the first the primary, as
                            # RandR monitors the program and openbox see (as
                            # x_dpi scales them); without it, one monitor
    env: {NAME: value}      # optional: more environment for the program
    portal: {color-scheme: 2}  # optional: a desktop settings portal on a
                            # session bus of the run's own, with those
                            # settings: color-scheme (0 no preference, 1
                            # dark, 2 light) and enable-animations (false
                            # for a desktop that asks for reduced motion)
    preferences: {key: text}  # optional: stored preferences it starts with
                            # ("{site}" and the rest stand in them as in steps)
    input_method: anthy     # optional with x11: IBus on the run's own
                            # session bus with that engine in use (anthy
                            # Japanese, libpinyin Chinese, hangul Korean),
                            # its candidate window on the X server, and
                            # the program typing through it (QT_IM_MODULE);
                            # x_type and x_key then go through the engine
    skip: "reason"          # optional: the run is reported as skipped
    secure: true            # optional: the pages are also served over HTTPS
                            # with a self-signed certificate no browser trusts,
                            # at "{secure_site}" (needs openssl)
    pages:                  # optional: loopback pages, as {path: html}
      /a.html: "<title>A</title>"
      /b.html: {html: "<title>B</title>", user: ann, password: secret}
                            # a page behind HTTP Basic sign-in: 401 until
                            # the request carries that user and password
                            # (realm: "..." optional, the realm the 401
                            # names; default "Pellix test")
      /c.html: {status: 204}  # a reply with that status (and html, if given)
      /g.html: {status: 302, location: /a.html}  # a redirect to that address
      /d.bin: {html: "bytes", attachment: d.bin}  # sent as a file to save
                            # under that name, not as a page
      /e.bin: {html: "bytes", attachment: e.bin, held: true}  # its first
                            # half sent, the rest held until the run ends
                            # or a release step sends it
      /f.bin: {html: "bytes", attachment: f.bin, cut: true}  # its first
                            # half sent, then the connection dropped, as a
                            # server that fails midway drops it
    flow:
      - input: {id: address, text: news.example}
      - restart:            # the runner's own step: SIGTERM, then start again
                            # with the same folders
      - expect_exit: {timeout_secs: 30}   # the runner's own step: the
                            # program ends by itself, with 0 (as once its
                            # window is closed); a restart then starts it
      - signal: {name: HUP}  # the runner's own step: the program gets that
                            # signal (TERM as a session manager's logout
                            # sends it, HUP as its terminal closing does,
                            # KILL as a shutdown's end of grace); with
                            # children: true the engine's helper processes
                            # get it too, as a session's processes all do; a
                            # restart after an expect_exit starts it afresh
      - expect_exit: {code: -9}   # with code: it ends so (a negative code
                            # for the signal that ended it)
      - second_start: {args: ["{site}/a.html"]}   # the runner's own step:
                            # the program started again beside the running
                            # one with those arguments, in its environment
                            # but the automation server's, as a desktop's
                            # link or a terminal starts it (env: {NAME: value}
                            # adds to it); it must end by itself within
                            # timeout_secs (default 30) with code (default
                            # 0) and leave no process of its own running;
                            # with front: true (display: x11) the running
                            # one's window, or its window-modal dialog, then
                            # comes to have the keyboard; with starts:
                            # [[a], [b]] in place of args, one start for
                            # each list, all begun at once, as a person
                            # clicking links fast begins them, and each
                            # must end so
      - x_dpi: {dpi: 192}   # the runner's own step (display: x11): the
                            # desktop's scale changes, as x_dpi sets it;
                            # a program started after (restart) reads it
      - window_manager_hold: {secs: 2}   # the runner's own step (display:
                            # x11 under a window manager): it stops
                            # for that long, as one starved on a loaded
                            # machine falls behind, and catches up after;
                            # the steps go on meanwhile
      - window_manager_restart: {}   # the runner's own step (display:
                            # x11 under openbox): another openbox replaces
                            # the running one (openbox --replace), as a
                            # desktop's window manager is restarted or
                            # changed; with end_first: true the running one
                            # ends first and the screen has none for a
                            # moment; the step ends once the new one
                            # manages the screen
      - portal: {color-scheme: 1}   # the runner's own step (a document
                            # with portal): the portal's settings change,
                            # told by its SettingChanged signal, as a person
                            # changes them on the desktop; end: true ends
                            # the portal (its name goes away), and settings
                            # given after it start another with them, which
                            # tells nothing, as a portal restarted does
      - x_monitor: {index: 2, plugged: false}   # the runner's own step (a
                            # document with monitors): that monitor of the
                            # list is unplugged, as a cable pulled out (the
                            # X screen keeps its size, the desktop its
                            # other monitors; the first, the primary, stays);
                            # plugged: true plugs it in again where the list
                            # puts it
      - x_server_end:       # the runner's own step (display: x11): the X
                            # server and its window manager end under the
                            # program; the next restart starts new ones
      - expect_intact:      # the runner's own step, while the program is
                            # not running: every SQLite database of its
                            # folders passes an integrity check, the
                            # preferences file parses, its saved session is
                            # JSON, and no temporary file was left behind
      - expect_file: {name: report.pdf, size: 1495}   # the runner's own step:
                            # a file in the fixture downloads folder
      - release: {page: /e.bin}   # the runner's own step: a held page
                            # sends the rest of its body (to every request
                            # held so far and any later one)
      - expect_folder: {folder: Downloads, has: [a.pdf], lacks: [b.pdf]}
                            # the runner's own step: once the folder (of the
                            # run's home; without one, the fixture downloads
                            # folder) holds every "has" name, it holds no
                            # "lacks" name; with exactly: [NAMES] it comes to
                            # hold just those (none: an empty list)
      - expect_library: {table: history, has: [weather.example], lacks: [news.example]}
                            # the runner's own step: waits until rows whose url
                            # holds each "has" text are in the library file and
                            # none holds a "lacks" text; with typed: {TEXT: N}
                            # history rows holding TEXT were typed N times;
                            # with titled: {TEXT: TITLE} a row whose url holds
                            # TEXT is titled TITLE
      - expect_nowhere: {texts: [secret.example, ann], besides: [Downloads/secret.pdf]}
                            # the runner's own step, best while the program is
                            # not running: no file it could have written (its
                            # folders, its log and standard error, and what
                            # appeared in the temporary folder since the run
                            # began) holds any of the texts, as UTF-8 or
                            # UTF-16, or is named after one (a folder
                            # neither); besides lists the paths (shell
                            # patterns, relative to the run's home) that may
      - { ...any other step: op name and its fields... }

In every text of a step, "{site}" stands for the loopback pages' address
(for example "http://127.0.0.1:41234"), "{host}" for its host and port
("127.0.0.1:41234"), as a person types it, and "{port}" for its port alone
(for a name that the engine's resolver maps to the loopback, through
QTWEBENGINE_CHROMIUM_FLAGS in env), "{secure_port}" for the HTTPS pages'
port; env takes them too, so a name with no port can be mapped to them.

A real desktop: with `display: x11` the program runs on an X server of its
own (Xvfb, 1440x900x24, or as much denser as x_dpi scales it, numbered through -displayfd so parallel runs never
collide), with QT_QPA_PLATFORM=xcb instead of offscreen; every automation
step works there as well. A window manager (openbox) runs on that server as
on a person's desktop, ready before the program starts and stopped after it;
`window_manager: none` keeps the bare server, where nothing moves activation;
`window_manager: xfwm4` or `i3` runs that one in openbox's place.
These runner steps then send real X input events through xdotool (XTEST), as
a person's mouse and keyboard would; keys go to the window that has the
keyboard focus:

      - x_click: {id: address}              # move the pointer to the centre of
                            # the element's frame on the screen, then click;
                            # optional: button: 3, double: true,
                            # modifiers: [ctrl] (xdotool key names held
                            # down for the click; buttons 4 and 5 are the
                            # wheel's notches up and down),
                            # timeout_secs: 10 (to wait for the element),
                            # x: 0.9, y: 0.5 (a point of the frame given as
                            # shares of it, as x_pixel takes, in place of
                            # the centre); dialog: true in place of id
                            # aims at the dialog that has the keyboard, x
                            # and y shares of its window; menu: 1 in place
                            # of id at the program's menu open on the
                            # screen (2 the submenu it opened), x and y
                            # shares of its window: the program places a
                            # menu by the screen's edges as much as by the
                            # button, which sits where the window manager
                            # put the window
      - x_move: {id: "tab:2"}                # the pointer moves there, as for
                            # x_click (x and y too), and clicks nothing
      - x_drag: {id: "tab:1", to: "tab:3"}   # the left button pressed at the
                            # element (x and y as for x_click), the pointer
                            # moved to the centre of the other, and released
      - x_drag_in: {text: abc, to: address}  # another program's window
                            # (vuro-drag-helper, from the build) offers
                            # the text, and the left button pressed on it is
                            # moved to the element (x and y as for x_click)
                            # and released; also uri_list: "..." (its lines
                            # as given), file: {name: a.txt, text: "..."} (a
                            # file made for the run, offered as a file URI),
                            # html: "..."; ended: copy (or none) waits for
                            # the drag to end and checks what the element
                            # did with it; until: {id: "page:1", script: s,
                            # text: t} holds the button until the page's
                            # script gives that text, as its element has
                            # heard of the drag
      - x_drag_out: {id: address, formats: {"text/plain": abc}}
                            # the left button pressed at the element (x and
                            # y as for x_click) is moved onto another
                            # program's window and released there; that
                            # window takes the drop, and each format named
                            # must hold exactly that text (a format given
                            # null must be missing)
      - x_type: {text: news.example, delay_ms: 60}   # key by key; delay_ms
                            # optional, default 60
      - x_key: {keys: "ctrl+t"}             # xdotool key names; several keys
                            # pressed one after another separated by spaces,
                            # for example "Escape" or "ctrl+a BackSpace"
      - x_layout: {layout: de}              # the keyboard layout the X server
                            # maps its keys by, as setxkbmap sets it (variant:
                            # intl optional); every run's server starts with
                            # the US layout. x_type then types each character
                            # with the keys this layout gives it, and x_key
                            # names keysyms, which xdotool finds on this
                            # layout's keys (or maps on a spare key when none
                            # has it)

      - x_pixel: {id: "tab:3", x: 0.5, y: 0.5, color: "#ffffff", tolerance: 8}
                            # the X screen shows that colour (each channel
                            # within the tolerance, default 8) at that point
                            # of the element (or menu: N, as x_click takes
                            # it), given as shares of its frame
                            # where its control is on the screen; waits up
                            # to timeout_secs (default 10). With absent: true
                            # the screen, once settled, must not show it there;
                            # with somewhere: true (no x, y) some point of the
                            # frame shows it (a label's text, a control drawn),
                            # and with both, no point of the settled frame does
      - x_clipboard: {set: abc}             # the X clipboard now holds the
                            # text, as another program had copied it (xclip)
      - x_clipboard: {text: abc}            # waits until the X clipboard
                            # holds exactly the text, up to timeout_secs
                            # (default 10); fails with what it held
                            # (both forms take selection: primary, the
                            # selection the middle button pastes, in place
                            # of the clipboard)
      - x_window: {other: true}             # another program's window (a
                            # small X client started for the run, once) is
                            # activated through the window manager and takes
                            # the keyboard, as a click on it would (with
                            # click: true it is then clicked too, as a
                            # person clicks a link in another program)
      - x_window: {activate: true}          # the program's window is
                            # activated again, or the window-modal dialog
                            # it holds (optional: index: 2 for its second
                            # window, in the order they were made)
      - x_window: {minimize: true}          # the program's window is
                            # minimized (index as for activate)
      - x_window: {close: true}             # a click on the close button the
                            # window manager draws on the program's window's
                            # title bar (index as for activate)
      - x_window: {title_double_click: true}   # a double click on the
                            # program's window's title bar, which the window
                            # manager takes to maximize it or restore it
      - x_window: {drag_title: {x: 2000, y: 60}}   # the program's window's
                            # title bar pressed at its middle and dragged
                            # until that point is there on the screen (index
                            # as for activate), as a person moves a window
                            # onto another monitor
      - x_window: {full_screen: true}       # the window manager is asked to
                            # show the program's window full screen (false:
                            # as before), as a desktop's full-screen key or
                            # wmctrl asks it (index as for activate)
      - x_window: {desktop: 1}              # the person's view goes to
                            # that desktop (workspace, counted from 0) of the
                            # window manager, as a pager or the desktop's
                            # keys take it there; the program's windows stay
                            # on theirs
      - x_window: {frame: {x: 0, y: 0, width: 1920, height: 1260}}
                            # waits until the program's window (index as
                            # for activate) covers that rectangle of the
                            # screen's pixels, its frame not counted (each
                            # of x, y, width and height optional; tolerance
                            # in pixels, default 0; timeout_secs default 10;
                            # with_frame: true counts the frame the window
                            # manager draws around it, so a maximised window
                            # covers the screen whatever its title bar's
                            # height); keep: NAME then keeps the rectangle
                            # the window covers under that name, for as long
                            # as the run goes, restarts too: frame: {as:
                            # NAME} waits for that very rectangle again,
                            # and "{frame:NAME.x}" (y, width, height) stands
                            # for its numbers in later steps' texts, where
                            # the window manager placed the window its own
                            # way
      - x_candidates: {id: address}         # (a document with
                            # input_method) the engine's candidate window
                            # is shown by the element's caret: its top left
                            # corner within the element's frame across and
                            # at most 12 px below its bottom edge, as the
                            # field's caret told the engine; with absent:
                            # true none is shown (timeout_secs default 10)
      - x_screen: {name: start-page}        # the program's windows as the
                            # X screen shows them (cropped to the windows it
                            # maps), written as a PNG named NAME into the
                            # screens folder (scripts/screens gives one; a
                            # flow run without one fails on this step)

Under a window manager, assert_presented also waits until the dialog presented has
the keyboard (unless behind: true, for one over a window behind another of
the program's, which leaves the keyboard where it is), and close_window with a window named first waits until the
window manager has taken up every window the program showed (a person
closes a window once it is on the screen), then until that window is off
the screen and another of the program's has the keyboard, as a person
waits to see which window is in front before pressing keys.

A web_eval without timeout_secs waits up to 30 s for the page's answer, where
the server's own default is 5: the engine runs a page's script at its own
pace, and on a loaded two-core machine a click's script answered later.

x_click waits (up to timeout_secs, default 10) for the element to be mounted
with a visible frame, then reads its screen position from the automation
server's assert_frame reply; it fails with a clear message when the element
is not mounted or not shown in a window. Every x step first waits for one of
the program's windows to be mapped on the X screen. x_click, x_type and x_key
end only once the program has handled their input (as a wait_idle step
does), so the next step sees what it did, however loaded the machine;
x_layout likewise ends once the program has taken in the new layout. Nothing
waits on a fixed sleep alone.

usage: run_script.py PATH_TO_PELLIX SCRIPT.yaml [FAILURE_FOLDER]
"""

import base64
import contextlib
import ctypes
import fnmatch
import http.server
import json
import os
import re
import secrets
import select
import shutil
import signal
import socket
import ssl
import stat
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

import yaml

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "smoke"))
from automation import reserve_port, send_step, wait_listening  # noqa: E402

SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests
APP_ID = "org.Kestrum.app.Pellix"  # names the program's folders
START_DEADLINE_SECS = 60
STEP_DEADLINE_SECS = 90  # beyond any step's own time-out; the server answers first
EXIT_DEADLINE_SECS = 30
X_SCREEN = (1440, 900)  # at 100%; a desktop at another scale is as much denser
X_DEADLINE_SECS = 30  # for the X server to start, a window to be mapped, xdotool to finish
X_ELEMENT_DEADLINE_SECS = 10
WEB_EVAL_DEADLINE_SECS = 30  # a page's script answers at the engine's pace, as its load does


class Failure(Exception):
    pass


class Pages:
    """A loopback site serving the document's pages, with text/html (or as a
    file to save, given an "attachment" name); with a folder for its key,
    over HTTPS with a self-signed certificate that no browser trusts. A page
    given a threading.Event as "held" sends the start of its body and holds
    the rest until the event is set, so it stays loading until then."""

    def __init__(self, pages, secure_folder=None):
        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                page = pages.get(self.path.split("?")[0])
                body, status = page, 200 if page is not None else 404
                if isinstance(page, dict):
                    body, status = page.get("html", ""), int(page.get("status", 200))
                if isinstance(page, dict) and "user" in page:
                    sign_in = f"{page.get('user', '')}:{page.get('password', '')}"
                    wanted = "Basic " + base64.b64encode(sign_in.encode()).decode()
                    if self.headers.get("Authorization") != wanted:
                        body, status = "<title>Sign-in needed</title>", 401
                data = body.encode() if body is not None else b""
                self.send_response(status)
                if status == 401:
                    realm = page.get("realm", "Pellix test").replace("\\", "\\\\").replace('"', '\\"')
                    self.send_header("WWW-Authenticate", f'Basic realm="{realm}"')
                if isinstance(page, dict) and "location" in page:
                    self.send_header("Location", page["location"])
                attachment = page.get("attachment") if isinstance(page, dict) else None
                if attachment:
                    self.send_header("Content-Type", "application/octet-stream")
                    self.send_header("Content-Disposition", f'attachment; filename="{attachment}"')
                else:
                    self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                held = page.get("held") if isinstance(page, dict) else None
                if held is not None:
                    self.wfile.write(data[:len(data) // 2])
                    self.wfile.flush()
                    held.wait(X_DEADLINE_SECS * 4)  # bounded, should the run end without setting it
                    data = data[len(data) // 2:]
                if isinstance(page, dict) and page.get("cut"):
                    self.wfile.write(data[:len(data) // 2])
                    self.wfile.flush()
                    self.close_connection = True
                    self.connection.shutdown(socket.SHUT_RDWR)
                    return
                self.wfile.write(data)

            def log_message(self, *args):
                pass

        class QuietServer(http.server.ThreadingHTTPServer):
            def handle_error(self, request, client_address):
                pass  # a browser that refuses the certificate ends the connection

        self.server = QuietServer(("127.0.0.1", 0), Handler)
        scheme = "http"
        if secure_folder is not None:
            self.server.socket = self_signed_context(secure_folder).wrap_socket(self.server.socket, server_side=True)
            scheme = "https"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.address = f"{scheme}://127.0.0.1:{self.server.server_address[1]}"


def self_signed_context(folder):
    """A TLS server context with a new self-signed certificate for 127.0.0.1."""
    key, certificate = os.path.join(folder, "tls-key.pem"), os.path.join(folder, "tls-cert.pem")
    try:
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                        "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                        "-out", certificate], check=True, capture_output=True, timeout=X_DEADLINE_SECS)
    except (OSError, subprocess.SubprocessError) as error:
        raise Failure(f"secure: true needs openssl ({error}); scripts/setup installs it")
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    return context


def end_process(process):
    """Asks a helper program (X server, window manager) to end, then makes it."""
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(EXIT_DEADLINE_SECS)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class XServer:
    """An Xvfb of the run's own; it picks a free display number and writes it
    to the pipe handed over with -displayfd once it accepts clients."""

    def __init__(self, home, dpi=None, monitors=None):
        self.process = None
        global screen_extent
        self.monitors = []
        left = 0
        for each in monitors or [{"width": X_SCREEN[0], "height": X_SCREEN[1]}]:
            width, height = (round(int(each[n]) * (dpi or 96) / 96) for n in ("width", "height"))
            self.monitors.append((left, 0, width, height))
            left += width
        screen_extent = (left, max(height for _, _, _, height in self.monitors))
        reader, writer = os.pipe()
        try:
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(writer), "-screen", "0", "{}x{}x24".format(*screen_extent),
                 "-nolisten", "tcp", "-noreset"],
                pass_fds=(writer,), stdout=subprocess.DEVNULL,
                stderr=open(os.path.join(home, "xvfb.log"), "w"))
        except OSError as error:
            os.close(reader)
            os.close(writer)
            raise Failure(f"display: x11 needs Xvfb ({error}); scripts/setup installs it")
        os.close(writer)
        self.display = ":" + self.read_number(reader)
        if monitors:
            for index in range(1, len(self.monitors) + 1):
                self.set_monitor(index, True)

    def set_monitor(self, index, plugged):
        """Adds the RandR monitor of the list's place `index` (from 1), or
        deletes it. The first holds the screen's one output, so that no
        monitor of the output's own covers the whole screen beside them."""
        if not 1 <= index <= len(self.monitors):
            raise Failure(f"x_monitor: no monitor {index}; the document has {len(self.monitors)}")
        if index == 1 and not plugged:
            # Without it the output's own monitor, the whole screen, stands in.
            raise Failure("x_monitor: the first monitor holds the screen's output and stays plugged in")
        x11, randr = _xrandr()
        connection = x11.XOpenDisplay(self.display.encode())
        if not connection:
            raise Failure(f"x_monitor: no connection to {self.display}")
        try:
            root = x11.XDefaultRootWindow(connection)
            name = x11.XInternAtom(connection, f"monitor{index}".encode(), 0)
            if not plugged:
                randr.XRRDeleteMonitor(connection, root, name)
            else:
                x, y, width, height = self.monitors[index - 1]
                resources = randr.XRRGetScreenResources(connection, root)
                output = (ctypes.c_ulong * 1)(resources.contents.outputs[0])
                randr.XRRFreeScreenResources(resources)
                millimetres = [round(n * 25.4 / 96) for n in (width, height)]
                first = index == 1
                monitor = _MonitorInfo(name, first, 0, 1 if first else 0, x, y, width, height, *millimetres,
                                       ctypes.cast(output, ctypes.c_void_p) if first else None)
                randr.XRRSetMonitor(connection, root, ctypes.byref(monitor))
            x11.XSync(connection, 0)
        finally:
            x11.XCloseDisplay(connection)

    def read_number(self, reader):
        text = b""
        deadline = time.monotonic() + X_DEADLINE_SECS
        with os.fdopen(reader, "rb", buffering=0) as pipe:
            while not text.endswith(b"\n"):
                ready, _, _ = select.select([pipe], [], [], max(deadline - time.monotonic(), 0))
                chunk = pipe.read(64) if ready else b""
                if not chunk:
                    raise Failure(f"Xvfb gave no display number within {X_DEADLINE_SECS} s "
                                  f"(it {'ended' if self.process.poll() is not None else 'hangs'})")
                text += chunk
        return text.decode().strip()

    def stop(self):
        end_process(self.process)


def wait_started(helper, ready, failure):
    """Until ready() holds for a program the run started for the desktop
    (helper.process); stops it and fails once it ends or the deadline
    passes first."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    pause = threading.Event()
    while not ready():
        if helper.process.poll() is not None or time.monotonic() > deadline:
            helper.stop()
            raise Failure(f"{failure} within {X_DEADLINE_SECS} s")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


class WindowManager:
    """A window manager on the run's X server (openbox, xfwm4 or i3), ready
    once it has claimed the screen: it then names itself on the root window
    (_NET_SUPPORTING_WM_CHECK), and every window mapped after that is
    managed. Xfwm4 reads its settings through xfconfd, which a session bus
    starts for it: a bus of its own, as a desktop session's; without one it
    ends at once."""

    def __init__(self, display, home, name="openbox", replacing=None):
        self.display, self.home, self.name = display, home, name
        self.bus = None
        environment = dict(os.environ, DISPLAY=display, HOME=home)
        if name == "openbox":
            command = ["openbox", "--sm-disable"] + (["--replace"] if replacing else [])
        elif name == "i3":
            # Its shipped configuration binds the Alt keys the program has
            # its own uses for; a person's own binds the logo key, left out
            # here with the rest of what runs other programs.
            config = os.path.join(home, "i3.config")
            with open(config, "w", encoding="utf-8") as written:
                written.write("# i3 config file (v4)\nfont pango:monospace 8\nfloating_modifier Mod4\n")
            environment.update(XDG_RUNTIME_DIR=os.path.join(home, "i3-runtime"))
            os.makedirs(environment["XDG_RUNTIME_DIR"], 0o700, exist_ok=True)
            command = ["i3", "-c", config]
        else:
            # Its settings under the run's home, apart from the program's
            # folders; no accessibility bridge, whose bus would name itself
            # on the screen, which the program takes for a reader running.
            config = os.path.join(home, "xfwm4-config")
            self.bus = SessionBus(os.path.join(home, "xfwm4-runtime"), XDG_CONFIG_HOME=config)
            environment.update(DBUS_SESSION_BUS_ADDRESS=self.bus.address, XDG_CONFIG_HOME=config, NO_AT_BRIDGE="1")
            command = ["xfwm4", "--sm-client-disable"]
        try:
            self.process = subprocess.Popen(
                command, env=environment,
                stdout=subprocess.DEVNULL, stderr=open(os.path.join(home, f"{name}.log"), "a"))
        except OSError as error:
            if self.bus:
                self.bus.stop()
            raise Failure(f"display: x11 runs under {name} ({error}); scripts/setup installs it")
        self.resume = None
        # The one it replaces gives the screen up and ends; until then the
        # root window still names that one.
        wait_started(self, lambda: not (replacing and replacing.process.poll() is None)
                     and root_property_set(display, b"_NET_SUPPORTING_WM_CHECK"), f"{name} did not manage the screen")

    def restart(self, end_first=False):
        """Another openbox in this one's place; it is the one to stop after."""
        if end_first:
            self.stop()
            return WindowManager(self.display, self.home)
        return WindowManager(self.display, self.home, replacing=self)

    def hold(self, seconds):
        """Stops the window manager, and has it go on after the seconds."""
        self.process.send_signal(signal.SIGSTOP)
        self.resume = threading.Timer(seconds, self.process.send_signal, (signal.SIGCONT,))
        self.resume.start()

    def stop(self):
        if self.resume:
            self.resume.cancel()
            self.process.send_signal(signal.SIGCONT)  # a stopped process holds SIGTERM until then
        end_process(self.process)
        if self.bus:
            self.bus.stop()


class SessionBus:
    """A dbus-daemon of the run's own, as a desktop session's bus. The
    accessibility bus it starts keeps its socket under the run's
    XDG_RUNTIME_DIR, so parallel runs never meet. The services it starts
    keep their settings in memory (the switch for readers is one, which
    would outlive the run in the user's settings) and know no X display
    (where the accessibility bus would name itself on the screen, which Qt
    takes for the switch being on)."""

    def __init__(self, runtime, home=None, **more):
        os.makedirs(runtime, 0o700, exist_ok=True)
        environment = dict(os.environ, XDG_RUNTIME_DIR=runtime, GSETTINGS_BACKEND="memory", **more)
        if home:
            environment.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        environment.pop("DISPLAY", None)
        try:
            self.process = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=environment)
        except OSError as error:
            raise Failure(f"a session bus needs dbus-daemon ({error}); scripts/setup installs it")
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            raise Failure("dbus-daemon gave no address")

    def stop(self):
        end_process(self.process)


class Portal:
    """A desktop settings portal (portal_stand_in.py, which needs the
    system's python3-gi) on a session bus of the run's own."""

    SETTINGS = {"color-scheme": ("org.freedesktop.appearance", "color-scheme", "u"),
                "enable-animations": ("org.gnome.desktop.interface", "enable-animations", "b")}
    STAND_IN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "portal_stand_in.py")

    def __init__(self, home):
        self.process = None
        self.bus = SessionBus(os.path.join(home, "runtime"))
        self.address = self.bus.address

    def lines(self, settings):
        for name, value in settings.items():
            if name not in self.SETTINGS:
                raise Failure(f"portal: {name} is not a setting it knows; {sorted(self.SETTINGS)}")
            yield " ".join(self.SETTINGS[name] + (str(value).lower(),))

    def answer(self, wanted):
        ready, _, _ = select.select([self.process.stdout], [], [], X_DEADLINE_SECS)
        line = self.process.stdout.readline().strip() if ready else ""
        if line != wanted:
            raise Failure(f"portal: the stand-in said {line!r}, not {wanted!r} within {X_DEADLINE_SECS} s")

    def start(self, settings):
        words = [word for line in self.lines(settings) for word in line.split()]
        self.process = subprocess.Popen(["/usr/bin/python3", self.STAND_IN, self.address] + words,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.answer("ready")

    def change(self, fields):
        if fields.get("end"):
            self.end()
            return
        if self.process is None:
            self.start(fields)
            return
        for line in self.lines(fields):
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
            self.answer("changed")

    def end(self):
        if self.process:
            self.process.stdin.close()
            end_process(self.process)
            self.process = None

    def stop(self):
        self.end()
        self.bus.stop()


class InputMethod:
    """IBus on the run's X server with one engine made the one in use, as a
    desktop that types Japanese, Chinese or Korean starts it, its candidate
    window (the panel) shown on that server; the program reaches it through
    Qt's ibus input context. The daemon ends by itself once its parent (this
    runner) is gone."""

    ENGINES = ("anthy", "libpinyin", "hangul")

    def __init__(self, display, home, bus_address, engine):
        if engine not in self.ENGINES:
            raise Failure(f"input_method: {engine} is not an engine it knows; {list(self.ENGINES)}")
        # The panel makes the first engine of the desktop's list the one in
        # use as it starts, so the list names this one, in settings of the
        # run's own. Qt's input context finds the daemon by the file it
        # writes into the configuration folder, which is the program's. The
        # Japanese engine is a script for the system's Python, which has the
        # GObject bindings it imports; another python3 first on the path may
        # lack them.
        settings = os.path.join(home, "config", "glib-2.0", "settings")
        os.makedirs(settings, exist_ok=True)
        with open(os.path.join(settings, "keyfile"), "w") as keyfile:
            keyfile.write(f"[desktop/ibus/general]\npreload-engines=['{engine}']\n")
        self.environment = dict(os.environ, DISPLAY=display, HOME=home, DBUS_SESSION_BUS_ADDRESS=bus_address,
                                XDG_RUNTIME_DIR=os.path.join(home, "runtime"), GSETTINGS_BACKEND="keyfile",
                                XDG_CONFIG_HOME=os.path.join(home, "config"),
                                XDG_CACHE_HOME=os.path.join(home, "cache"),
                                PATH="/usr/bin:/bin:" + os.environ.get("PATH", ""))
        try:
            self.process = subprocess.Popen(["ibus-daemon", "--cache=none"],
                                            env=self.environment, stdout=subprocess.DEVNULL,
                                            stderr=open(os.path.join(home, "ibus.log"), "w"))
        except OSError as error:
            raise Failure(f"input_method needs ibus ({error}); scripts/setup installs it")
        # The daemon starts the panel, which draws the candidate window, only
        # after it answers, and the panel makes the list's first engine the
        # one in use as it starts: without this wait both fell in the
        # program's start. The panel has done so once it serves its object.
        wait_started(self, self.panel_up, "the input method's panel did not start")
        # The engines are known once the daemon has read their components;
        # setting one answers 1 even when it took, so the engine is asked.
        def taken():
            self.ibus("engine", engine)
            return self.ibus("engine").stdout.strip() == engine

        wait_started(self, taken, f"ibus did not take the engine {engine}")

    def panel_up(self):
        """Whether the panel serves its object on the input method's own bus
        (not the session bus). That bus never answers a call to a name no one
        holds, so the name is asked for first."""
        address = self.ibus("address").stdout.strip()
        if not address.startswith("unix:"):
            return False
        held = self.bus_call(["call", "--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                              "--method", "org.freedesktop.DBus.NameHasOwner", "org.freedesktop.IBus.Panel"], address)
        if held.strip() != "(true,)":
            return False
        served = self.bus_call(["introspect", "--dest", "org.freedesktop.IBus.Panel", "--object-path",
                                "/org/freedesktop/IBus/Panel"], address)
        return "interface org.freedesktop.IBus.Panel {" in served

    def focused_context(self):
        """The input context the daemon hands the panel's lookup tables from:
        the program's while its field has the keyboard, else the daemon's own
        stand-in (or nothing)."""
        address = self.ibus("address").stdout.strip()
        focused = self.bus_call(["call", "--dest", "org.freedesktop.IBus", "--object-path", "/org/freedesktop/IBus",
                                 "--method", "org.freedesktop.IBus.CurrentInputContext"], address)
        path = re.search(r"'([^']*)'", focused)
        return path.group(1) if path else "none"

    def bus_call(self, args, address):
        done = subprocess.run(["gdbus", *args, "--address", address], env=self.environment, capture_output=True,
                              text=True, timeout=X_DEADLINE_SECS)
        return done.stdout if done.returncode == 0 else ""

    def ibus(self, *args):
        return subprocess.run(["ibus", *args], env=self.environment, capture_output=True, text=True,
                              timeout=X_DEADLINE_SECS)

    def stop(self):
        end_process(self.process)


class ClipboardManager:
    """The clipboard manager of an Xfce desktop's settings daemon on the run's
    X server, with a session bus of its own for the settings store it reads;
    ready once it holds the CLIPBOARD_MANAGER selection."""

    def __init__(self, display, home):
        folder = os.path.join(home, "clipboard-manager")
        self.bus = SessionBus(os.path.join(folder, "runtime"), home=folder)
        environment = dict(os.environ, DISPLAY=display, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, ".config"),
                           XDG_RUNTIME_DIR=os.path.join(folder, "runtime"),
                           DBUS_SESSION_BUS_ADDRESS=self.bus.address)
        try:
            self.process = subprocess.Popen(
                ["xfsettingsd", "--disable-wm-check", "--sm-client-disable"], env=environment,
                stdout=subprocess.DEVNULL, stderr=open(os.path.join(home, "clipboard-manager.log"), "a"))
        except OSError as error:
            self.bus.stop()
            raise Failure(f"clipboard_manager needs xfsettingsd ({error}); scripts/setup installs it")
        wait_started(self, lambda: selection_owned(display, b"CLIPBOARD_MANAGER"),
                     "the clipboard manager did not take CLIPBOARD_MANAGER")

    def stop(self):
        end_process(self.process)
        self.bus.stop()


class Browser:
    """One pellix process; its folders outlive it, so a restart finds its state."""

    def __init__(self, program, home, fixtures, extra_env, display=None):
        self.program = program
        self.home = home
        self.fixtures = fixtures
        self.extra_env = extra_env
        self.display = display
        self.process = None
        self.other_window = None
        self.input_method = None
        self.kept_frames = {}  # x_window frames kept by name, as (x, y, width, height)
        self.reservation = None
        self.end_awaited = False  # the end of the running process was a step's to wait for
        self.log_path = os.path.join(home, "pellix.log")

    def start(self):
        self.release_port()
        self.reservation, self.port = reserve_port()
        self.token = secrets.token_hex(16)
        env = self.environment()
        env.update(VUROSCRIPT_PORT=str(self.port), VUROSCRIPT_TOKEN=self.token)
        log = open(self.log_path, "a")
        self.process = subprocess.Popen([self.program], env=env, stdout=log, stderr=subprocess.STDOUT)
        self.end_awaited = False
        log.close()
        self.wait_for_server()

    def environment(self):
        """The program's environment but the automation server's."""
        runtime = os.path.join(self.home, "runtime")
        os.makedirs(runtime, 0o700, exist_ok=True)
        env = dict(os.environ, HOME=self.home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="offscreen",
                   XDG_DATA_HOME=os.path.join(self.home, "data"),
                   XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"))
        env.pop("VUROSCRIPT_PORT", None)
        env.pop("VUROSCRIPT_TOKEN", None)
        env.pop("PELLIX_START_URL", None)
        env.pop("PELLIX_FIXTURES", None)
        env.pop("PELLIX_BLOCKING", None)
        if self.fixtures:
            env["PELLIX_FIXTURES"] = "1"
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("DISPLAY", None)
        if self.display:
            env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb")
        env["VURO_CRASH_THREADS"] = "1"
        env.update(self.extra_env)
        if os.geteuid() == 0:
            env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine refuses root otherwise
        return env

    def second_start(self, fields):
        """Starts the program again beside the running one, as a desktop's
        link or a terminal does, with the arguments; it must end by itself
        with the code and leave no process of its own behind. With starts,
        one start for each list of arguments, all begun one after another
        without waiting, as a person clicking links fast starts them."""
        env = self.environment()
        env.update({str(key): str(value) for key, value in (fields.get("env") or {}).items()})
        runs = fields.get("starts") or [fields.get("args") or []]
        seconds = float(fields.get("timeout_secs", EXIT_DEADLINE_SECS))
        deadline = time.monotonic() + seconds
        started = []
        with open(self.log_path, "a") as log:
            for arguments in runs:
                # A session of its own names every process it starts.
                started.append(subprocess.Popen([self.program, *(str(each) for each in arguments)], env=env,
                                                stdout=log, stderr=subprocess.STDOUT, start_new_session=True))
        for second in started:
            try:
                code = second.wait(max(0.0, deadline - time.monotonic()))
            except subprocess.TimeoutExpired:
                for each in started:
                    if each.poll() is None:
                        each.kill()
                        each.wait()
                raise Failure(f"second_start: it did not end within {seconds:.0f} s")
            if code != int(fields.get("code", 0)):
                raise Failure(f"second_start: it ended with {code}, not {fields.get('code', 0)}")
            left = session_processes(second.pid)
            if left:
                for pid in left:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                raise Failure(f"second_start: it left processes {left} running")
        if fields.get("front"):
            if not self.display:
                raise Failure("second_start: front needs display: x11")
            # The main window, or a window-modal dialog of it, has the keyboard.
            found = program_window_ids(self, "--name", ".")
            wait_focused(self, *(each for each in found if managed_window_of(self, each)))

    def wait_for_server(self):
        failure = wait_listening(self.port, self.process, START_DEADLINE_SECS)
        if failure:
            raise Failure(failure)

    def ask(self, step):
        try:
            line = send_step(self.port, self.token, step, STEP_DEADLINE_SECS)
        except OSError as error:
            line, failure = "", error
        else:
            failure = "no reply"
        if not line:
            ended = self.process.poll() is not None
            raise Failure(f"{step['op']}: {failure} (pellix {'ended with ' + str(self.process.returncode) if ended else 'closed the connection'})")
        return json.loads(line)

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        self.wait_exit(EXIT_DEADLINE_SECS, "after SIGTERM")

    def wait_exit(self, seconds, how="by itself", wanted=0):
        """Waits for pellix to end, which must be with the wanted code."""
        try:
            code = self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise Failure(f"pellix did not end {how} within {seconds:.0f} s")
        self.end_awaited = True
        self.release_port()
        if code != wanted:
            raise Failure(f"pellix ended {how} with {code}, not {wanted}")

    def ended(self):
        return self.process is not None and self.process.poll() is not None

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.release_port()

    def release_port(self):
        if self.reservation:
            self.reservation.close()
            self.reservation = None


def write_preferences(home, preferences):
    def escaped(text):
        return (str(text).replace("\\", "\\\\").replace("=", "\\e")
                .replace("\n", "\\n").replace("\r", "\\r"))
    folder = os.path.join(home, "config", APP_ID)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "preferences.store"), "w", encoding="utf-8") as store:
        for key, value in preferences.items():
            store.write(f"{escaped(key)}={escaped(value)}\n")


def substitute(value, site, secure_site=None):
    if isinstance(value, str):
        if secure_site is not None:
            value = value.replace("{secure_site}", secure_site).replace("{secure_port}", secure_site.rsplit(":", 1)[1])
        host = site.split("://", 1)[1]
        return value.replace("{site}", site).replace("{host}", host).replace("{port}", host.rsplit(":", 1)[1])
    if isinstance(value, list):
        return [substitute(item, site, secure_site) for item in value]
    if isinstance(value, dict):
        return {key: substitute(item, site, secure_site) for key, item in value.items()}
    return value


def substitute_frames(value, kept):
    """"{frame:NAME.x}" (y, width, height) in texts, for the window's
    rectangle an x_window frame step kept by that name."""
    if isinstance(value, str):
        for name, rectangle in kept.items():
            for key, number in zip(("x", "y", "width", "height"), rectangle):
                value = value.replace(f"{{frame:{name}.{key}}}", str(number))
        return value
    if isinstance(value, list):
        return [substitute_frames(item, kept) for item in value]
    if isinstance(value, dict):
        return {key: substitute_frames(item, kept) for key, item in value.items()}
    return value


def step_of(entry):
    if not isinstance(entry, dict) or len(entry) != 1:
        raise Failure(f"a step is a mapping of one op name to its fields, not {entry!r}")
    (op, fields), = entry.items()
    return op, dict(fields or {})


def file_as_expected(path, size):
    """Whether a plain file stands at the path, of the size when one is given."""
    # A download claims its name by making the file and removing it at once,
    # so the file can go between two looks at it: one look decides.
    try:
        info = os.stat(path)
    except FileNotFoundError:
        return False
    return stat.S_ISREG(info.st_mode) and (size is None or info.st_size == size)


def expect_file(home, fields):
    folder = os.path.join(home, "cache", APP_ID, "cache", "fixture-downloads")
    path = os.path.join(folder, fields["name"])
    deadline = time.monotonic() + float(fields.get("timeout_secs", 10))
    pause = threading.Event()
    while not file_as_expected(path, fields.get("size")):
        if time.monotonic() > deadline:
            found = sorted(os.listdir(folder)) if os.path.isdir(folder) else "no folder"
            raise Failure(f"expect_file: no {fields['name']} of the expected size in {folder}; found {found}")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def expect_folder(home, fields):
    """The folder's names, once they settle as the step asks (see the step's help above)."""
    folder = os.path.join(home, fields.get("folder") or os.path.join("cache", APP_ID, "cache", "fixture-downloads"))
    exactly = sorted(str(name) for name in fields["exactly"] or []) if "exactly" in fields else None
    deadline = time.monotonic() + float(fields.get("timeout_secs", 10))
    pause = threading.Event()
    while True:
        found = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
        settled = found == exactly if exactly is not None else all(name in found for name in fields.get("has", []))
        if settled:
            break
        if time.monotonic() > deadline:
            wanted = exactly if exactly is not None else f"every one of {fields.get('has')}"
            raise Failure(f"expect_folder: {folder} holds {found}, not {wanted}")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above
    unwanted = [name for name in fields.get("lacks", []) if name in found]
    if unwanted:
        raise Failure(f"expect_folder: {folder} holds {unwanted} (all: {found})")


def process_stats():
    """Each process's pid and the fields of its stat after its name (state,
    parent, group, session, ...): the name in parentheses may hold spaces."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as proc_stat:
                yield int(entry), proc_stat.read().rsplit(")", 1)[1].split()
        except (OSError, IndexError):
            continue


def session_processes(session):
    """The processes still in the session; a zombie is gone."""
    return [pid for pid, fields in process_stats()
            if len(fields) > 3 and fields[3] == str(session) and fields[0] != "Z"]


def descendants(pid):
    """The processes the program started (the web engine's helpers), and theirs."""
    parents = {each: int(fields[1]) for each, fields in process_stats() if len(fields) > 1}
    found, queue = [], [pid]
    while queue:
        parent = queue.pop()
        children = [child for child, of in parents.items() if of == parent]
        found += children
        queue += children
    return found


def preference_text(escaped):
    """A value of the preferences file as the program stored it."""
    plain = {b"\\": b"\\", b"e": b"=", b"n": b"\n", b"r": b"\r"}
    out, i = bytearray(), 0
    while i < len(escaped):
        if escaped[i:i + 1] == b"\\" and escaped[i + 1:i + 2] in plain:
            out += plain[escaped[i + 1:i + 2]]
            i += 2
        else:
            out += escaped[i:i + 1]
            i += 1
    return out.decode()


def expect_intact(home):
    """What an ended program leaves must let the next start read it whole."""
    found = []
    for folder, _, names in os.walk(home):
        if os.path.relpath(folder, home).split(os.sep)[0] in ("runtime", "cache"):
            continue  # the engine's own caches and the instance lock are not the program's files
        for name in names:
            path = os.path.join(folder, name)
            if name.endswith(".tmp") or ".tmp." in name:
                found.append(f"temporary file {path}")
            elif name.endswith(".db"):
                try:
                    with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as database:
                        result = [row[0] for row in database.execute("PRAGMA integrity_check")]
                except sqlite3.Error as error:
                    result = [str(error)]
                if result != ["ok"]:
                    found.append(f"{path}: {result}")
    store = os.path.join(home, "config", APP_ID, "preferences.store")
    if os.path.exists(store):
        with open(store, "rb") as source:
            text = source.read()
        lines = text.split(b"\n")
        if text and not text.endswith(b"\n"):
            found.append(f"{store} does not end with a line feed")
        entries = {}
        for line in lines[:-1]:
            key, equals, value = line.partition(b"=")
            if not equals:
                found.append(f"{store}: a line without '=': {line[:80]!r}")
                continue
            entries[key] = value
        for key in (b"pellix.session", b"pellix.downloads"):
            if key in entries:
                try:
                    json.loads(preference_text(entries[key]))
                except ValueError as error:
                    found.append(f"{key.decode()} does not parse: {error}")
    if found:
        raise Failure("expect_intact: " + "; ".join(found))


def expect_nowhere(home, fields, tmp_before):
    """No file the program could have written holds a text it was trusted with."""
    texts = [str(text) for text in fields["texts"]]
    besides = [str(pattern) for pattern in fields.get("besides") or []]
    wanted = {text: [text.encode(), text.encode("utf-16-le")] for text in texts}
    # In the temporary folder only what appeared there during the run, and
    # not other runs' homes: older folders and those are other programs'.
    tmp = tempfile.gettempdir()
    places = [home] + [os.path.join(tmp, name) for name in sorted(set(os.listdir(tmp)) - tmp_before)
                       if not name.startswith("pellix-script-")]
    found = []
    for top in places:
        walked = os.walk(top) if os.path.isdir(top) else [(tmp, [], [os.path.basename(top)])]
        for folder, _, names in walked:
            named = os.path.relpath(folder, home) if top == home else folder
            found += [f"{named}/ is named after {text!r}" for text in texts if text in named]
            for name in names:
                path = os.path.join(folder, name)
                try:
                    if os.path.islink(path) or not os.path.isfile(path):
                        continue
                    with open(path, "rb") as source:
                        data = source.read()
                except OSError:
                    continue  # another user's file, or one gone meanwhile
                shown = os.path.relpath(path, home) if top == home else path
                if any(fnmatch.fnmatch(shown, pattern) for pattern in besides):
                    continue
                for text, forms in wanted.items():
                    if text in shown:
                        found.append(f"{shown} is named after {text!r}")
                    elif any(form in data for form in forms):
                        found.append(f"{shown} holds {text!r}")
    if found:
        raise Failure("expect_nowhere: " + "; ".join(found))


def library_urls(home, table):
    path = os.path.join(home, "data", APP_ID, "library.db")
    if not os.path.isfile(path):
        return []
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as library:
            return [row[0] for row in library.execute(f'SELECT url FROM "{table}"')]
    except sqlite3.Error:
        return []  # not created yet


def expect_library(home, fields):
    table = fields["table"]
    if table not in ("history", "bookmarks"):
        raise Failure(f"expect_library: no table {table}")
    deadline = time.monotonic() + float(fields.get("timeout_secs", 10))
    pause = threading.Event()
    titled = fields.get("titled") or {}
    while True:
        urls = library_urls(home, table)
        titles = library_titles(home, table, titled)
        # A removal is written after the view shows it, so "lacks" is waited on too.
        unwanted = [url for url in urls for text in fields.get("lacks", []) if text in url]
        if (
            all(any(text in url for url in urls) for text in fields.get("has", []))
            and all(title in titles[text] for text, title in titled.items())
            and not unwanted
        ):
            break
        if time.monotonic() > deadline:
            raise Failure(
                f"expect_library: {table} holds {urls} titled {titles}, not every one of "
                f"{fields.get('has')} titled {titled}, or holds {unwanted}"
            )
        pause.wait(0.05)  # a poll interval, bounded by the deadline above
    for text, count in (fields.get("typed") or {}).items():
        marks = library_typed_counts(home, text)
        if any(mark != count for mark in marks.values()):
            raise Failure(f"expect_library: typed counts {marks}, not {count} for {text}")


def library_titles(home, table, titled):
    """The titles of the rows whose url holds each text of titled."""
    path = os.path.join(home, "data", APP_ID, "library.db")
    titles = {text: [] for text in titled}
    if not titled or not os.path.isfile(path):
        return titles
    try:
        with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as library:
            for text in titled:
                query = f'SELECT title FROM "{table}" WHERE instr(url, ?) > 0'
                titles[text] = [row[0] for row in library.execute(query, (text,))]
    except sqlite3.Error:
        pass  # not created yet
    return titles


def library_typed_counts(home, text):
    path = os.path.join(home, "data", APP_ID, "library.db")
    with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=5) as library:
        return dict(library.execute("SELECT url, typed FROM history WHERE instr(url, ?) > 0", (text,)))


def xdotool(browser, *args, seconds=X_DEADLINE_SECS):
    return x_tool(browser.display, ["xdotool", *args], seconds)


def x_tool(display, command, seconds=X_DEADLINE_SECS):
    """What an X tool run on the display prints; its absence, a hang or a
    failure fails the step."""
    try:
        done = subprocess.run(command, env=dict(os.environ, DISPLAY=display), capture_output=True, text=True,
                              timeout=seconds)
    except FileNotFoundError:
        raise Failure(f"x steps need {command[0]}; scripts/setup installs it")
    except subprocess.TimeoutExpired:
        raise Failure(f"{' '.join(command)} did not finish within {seconds:.0f} s")
    if done.returncode != 0:
        raise Failure(f"{' '.join(command)} failed: {done.stderr.strip()}")
    return done.stdout


def wait_for_window(browser):
    """Until one of the program's windows is mapped: events sent before
    would reach the bare screen."""
    mapped_windows(browser.display, browser.process, "pellix")


def mapped_windows(display, process, name):
    """The ids of the process's windows mapped on the display, once there is
    one."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    pause = threading.Event()
    while True:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid)],
                               env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
        if found.stdout.split():
            return found.stdout.split()
        if process.poll() is not None:
            raise Failure(f"{name} ended with {process.returncode}")
        if time.monotonic() > deadline:
            raise Failure(f"no window of {name} was mapped within {X_DEADLINE_SECS} s")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def screen_frame(browser, element_id, seconds, settled_on_screen=False):
    """The element's frame in X screen coordinates, once it is mounted and its
    control is shown (a sheet's controls appear a little after its elements);
    with settled_on_screen, also once its centre is on the screen and the
    frame stays put from one look to the next, as a strip that scrolls a tab
    into view moves for a moment after the tab is chosen."""
    deadline = time.monotonic() + seconds
    reply = browser.ask({"op": "wait_for", "id": element_id, "timeout_secs": seconds})
    if reply.get("ok") is not True:
        raise Failure(f"{element_id} is not mounted with a visible frame: {reply.get('error')}")
    pause = threading.Event()
    last = None
    while True:
        reply = browser.ask({"op": "assert_frame", "id": element_id})
        frame = (reply.get("data") or {}).get("screen") if reply.get("ok") is True else None
        if frame and frame["width"] > 0 and frame["height"] > 0:
            centre = frame_centre(frame)
            if not settled_on_screen or (on_screen(*centre) and frame == last):
                return frame
            last = frame
            if time.monotonic() > deadline and on_screen(*centre):
                raise Failure(f"{element_id} did not stay put on the screen within {seconds:.0f} s")
            if time.monotonic() > deadline:
                width, height = screen_size()
                raise Failure(f"{element_id}'s centre {centre} is off the {width}x{height} screen")
        elif time.monotonic() > deadline:
            raise Failure(f"{element_id} is not shown in a window: {reply.get('error') or 'no screen position'}")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


screen_extent = X_SCREEN


def screen_size():
    return screen_extent


def frame_centre(frame):
    return round(frame["x"] + frame["width"] / 2), round(frame["y"] + frame["height"] / 2)


def frame_point(frame, fields):
    """The point at the shares x and y of the frame (default: its centre)."""
    if "x" not in fields and "y" not in fields:
        return frame_centre(frame)
    return (round(frame["x"] + frame["width"] * float(fields.get("x", 0.5))),
            round(frame["y"] + frame["height"] * float(fields.get("y", 0.5))))


def on_screen(x, y):
    width, height = screen_size()
    return 0 <= x < width and 0 <= y < height


def pointer_position(browser):
    shell = dict(line.split("=", 1) for line in xdotool(browser, "getmouselocation", "--shell").split() if "=" in line)
    return int(shell["X"]), int(shell["Y"])


def aimed_frame(browser, fields):
    """The screen frame of the element an x step names by its id, or of the
    menu window it names by its place (menu: 1 the menu, 2 its submenu)."""
    seconds = float(fields.get("timeout_secs", X_ELEMENT_DEADLINE_SECS))
    if "menu" not in fields:
        return screen_frame(browser, fields["id"], seconds, settled_on_screen=True)
    wanted = int(fields["menu"])
    deadline = time.monotonic() + seconds
    pause = threading.Event()
    while True:
        menus = menu_windows(browser)
        if len(menus) >= wanted:
            x, y, width, height = menus[wanted - 1]
            return {"x": x, "y": y, "width": width, "height": height}
        if time.monotonic() > deadline:
            raise Failure(f"the program shows {len(menus)} menus, not {wanted}, after {seconds:.0f} s")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def menu_windows(browser):
    """The screen rectangles of the program's menus on the screen, the menu
    first and each submenu after the one that opened it: its popup windows,
    which the window manager leaves alone (override-redirect), but tooltips,
    in the order the program made them (a submenu's window is made once it
    first opens)."""
    env = dict(os.environ, DISPLAY=browser.display)
    menus = []
    for window in sorted(program_window_ids(browser, "--onlyvisible"), key=int):
        info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True,
                              timeout=X_DEADLINE_SECS)
        if "Override Redirect State: yes" not in info.stdout:
            continue
        kind = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE"], env=env, capture_output=True,
                              text=True, timeout=X_DEADLINE_SECS)
        rectangle = window_rectangle(browser, window)
        if "TOOLTIP" not in kind.stdout and rectangle and rectangle[2] > 1 and rectangle[3] > 1:
            menus.append(rectangle)
    return menus


def x_step(browser, op, fields, screens=None):
    if not browser.display:
        raise Failure(f"{op} needs the document key display: x11")
    # A minimized window is not mapped; the clipboard is the X server's, read also once the program ended.
    if not (op == "x_window" and fields.get("activate") or op == "x_clipboard"):
        wait_for_window(browser)
    if op == "x_move":
        x, y = frame_point(aimed_frame(browser, fields), fields)
        if pointer_position(browser) != (x, y):
            xdotool(browser, "mousemove", "--sync", str(x), str(y))
    elif op == "x_drag":
        start = frame_point(screen_frame(browser, fields["id"], X_ELEMENT_DEADLINE_SECS, settled_on_screen=True),
                            fields)
        end = frame_centre(screen_frame(browser, fields["to"], X_ELEMENT_DEADLINE_SECS, settled_on_screen=True))
        # A drag starts only once the pointer has moved a few pixels with the
        # button held, so it goes there in steps, as a hand does; and the
        # program handles each stretch before the next, as a page starts its
        # drag only after it has heard of the moves.
        steps = [(start[0] + (end[0] - start[0]) * i // 8, start[1] + (end[1] - start[1]) * i // 8) for i in range(1, 9)]
        moves = [["mousemove", "--sync", str(x), str(y)] for x, y in steps]
        move = [] if pointer_position(browser) == start else ["mousemove", "--sync", str(start[0]), str(start[1])]
        xdotool(browser, *move, "mousedown", "1", *moves[0], *moves[1])
        input_handled(browser)
        xdotool(browser, *(arg for each in moves[2:] for arg in each))
        input_handled(browser)
        xdotool(browser, "mousemove", "--sync", str(end[0] + 1), str(end[1]), "mouseup", "1")
    elif op == "x_drag_in":
        x_drag_in(browser, fields)
    elif op == "x_drag_out":
        x_drag_out(browser, fields)
    elif op == "x_click":
        if fields.get("dialog"):
            x, y = dialog_point(browser, fields)
        else:
            x, y = frame_point(aimed_frame(browser, fields), fields)
        click = ["click", "--repeat", "2", "--delay", "80"] if fields.get("double") else ["click"]
        # A synchronous move to where the pointer already is waits for a motion
        # that never comes (about 15 s), as the wheel's repeated clicks on one
        # element would.
        move = [] if pointer_position(browser) == (x, y) else ["mousemove", "--sync", str(x), str(y)]
        held = [str(key) for key in fields.get("modifiers", [])]
        down = ["keydown", *held] if held else []
        up = ["keyup", *held] if held else []
        xdotool(browser, *move, *down, *click, str(fields.get("button", 1)), *up)
    elif op == "x_type":
        delay = int(fields.get("delay_ms", 60))
        text = str(fields["text"])
        xdotool(browser, "type", "--delay", str(delay), "--", text,
                seconds=X_DEADLINE_SECS + len(text) * delay / 1000)
    elif op == "x_screen":
        x_screen(browser, screens, str(fields["name"]))
    elif op == "x_candidates":
        x_candidates(browser, fields)
    elif op == "x_pixel":
        x_pixel(browser, fields)
    elif op == "x_clipboard":
        x_clipboard(browser, fields)
    elif op == "x_window":
        x_window(browser, fields)
    elif op == "x_key":
        keys = str(fields["keys"]).split()
        if not keys:
            raise Failure("x_key: no keys")
        xdotool(browser, "key", "--delay", "60", "--", *keys, seconds=X_DEADLINE_SECS + len(keys) * 0.06)
    elif op == "x_layout":
        set_layout(browser.display, str(fields["layout"]), fields.get("variant"))
    # A click in another program is none of the program's input: waiting for
    # the program would have it hear from the X server after the click, as a
    # program left alone behind another does not.
    if op in X_INPUT_STEPS and not (op == "x_window" and fields.get("other") and fields.get("click")):
        input_handled(browser)


def candidate_windows(browser):
    """The rectangles of the input method's windows on the screen that are
    more than its panel's small helper windows: its candidate window."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "ibus-ui-gtk3"],
                           env=dict(os.environ, DISPLAY=browser.display), capture_output=True, text=True,
                           timeout=X_DEADLINE_SECS)
    rectangles = (window_rectangle(browser, window) for window in found.stdout.split())
    return [rectangle for rectangle in rectangles if rectangle and min(rectangle[2:]) > 20]


def panel_state(browser):
    """What a missing candidate window leaves to tell it by: every window of
    the panel, mapped or not, small or not, and the input context the daemon
    has focused, so that a miss shows whether the panel drew its window
    somewhere else or never heard of the lookup table."""
    environment = dict(os.environ, DISPLAY=browser.display)
    found = subprocess.run(["xdotool", "search", "--classname", "ibus-ui-gtk3"], env=environment,
                           capture_output=True, text=True, timeout=X_DEADLINE_SECS)
    windows = []
    for window in found.stdout.split():
        info = subprocess.run(["xwininfo", "-id", window], env=environment, capture_output=True, text=True,
                              timeout=X_DEADLINE_SECS)
        fields = dict(line.strip().split(":", 1) for line in info.stdout.splitlines() if ":" in line)
        keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height", "Map State")
        if all(key in fields for key in keys):
            windows.append((*(int(fields[key]) for key in keys[:4]), fields[keys[4]].strip()))
    focused = browser.input_method.focused_context() if browser.input_method else "no input method"
    return f"the panel's windows {windows} (x, y, width, height, map state), the focused input context {focused}"


def x_candidates(browser, fields):
    seconds = float(fields.get("timeout_secs", X_ELEMENT_DEADLINE_SECS))
    frame = screen_frame(browser, fields["id"], seconds)
    left, bottom = frame["x"], frame["y"] + frame["height"]
    deadline = time.monotonic() + seconds
    pause = threading.Event()
    while True:
        shown = candidate_windows(browser)
        by_caret = [r for r in shown if left <= r[0] <= left + frame["width"] and frame["y"] <= r[1] <= bottom + 12]
        if (not shown) if fields.get("absent") else by_caret:
            return
        if time.monotonic() > deadline:
            wanted = "none" if fields.get("absent") else f"one by {fields['id']}'s caret (frame {frame})"
            raise Failure(f"x_candidates: shown {shown} (x, y, width, height), {wanted} within {seconds:.0f} s; "
                          f"{panel_state(browser)}")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def set_dpi(display, dpi):
    """Writes the desktop's scale into the X resources, as a desktop's settings
    do when a person picks 150%; a program started after reads it."""
    x_tool(display, ["xprop", "-root", "-format", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER",
                     f"Xft.dpi:\t{int(dpi)}\n"])


def set_layout(display, layout, variant=None):
    """Maps the X server's keys by the layout (and variant), as a person's
    desktop does when they choose it."""
    x_tool(display, ["setxkbmap", "-layout", layout, "-variant", str(variant or "")])


def x_window(browser, fields):
    """Works the windows as the window manager does for a person: activates
    another program's window or one of the program's, minimizes one of the
    program's, or double-clicks its title bar."""
    if fields.get("other"):
        if browser.other_window is None:
            browser.other_window = OtherWindow(browser.display)
        xdotool(browser, "windowactivate", "--sync", browser.other_window.id)
        wait_focused(browser, browser.other_window.id)
        if fields.get("click"):
            # A click in it, as on a link there, which the window manager
            # notes as the person's latest doing.
            x, y, width, height = window_rectangle(browser, browser.other_window.id)
            xdotool(browser, "mousemove", "--sync", str(x + width // 2), str(y + height // 2), "click", "1")
        return
    window = program_window(browser, int(fields.get("index", 1)))
    if fields.get("minimize"):
        xdotool(browser, "windowminimize", "--sync", window)
        return
    if fields.get("activate"):
        # No --sync: it waits for the window manager to name this very window
        # the active one, which now and then it never did, and then sat out
        # its whole 15 s and went on as if it had. The keyboard is what counts.
        xdotool(browser, "windowactivate", window)
        # A window-modal dialog of the window takes the keyboard in its place.
        found = program_window_ids(browser, "--name", ".")
        wait_focused(browser, *(each for each in found if managed_window_of(browser, each)))
        return
    if fields.get("close"):
        # Openbox puts the close button last on the title bar, a square as
        # high as the bar; a click there sends the window WM_DELETE_WINDOW.
        x, y = title_bar_point(browser, window, at_close_button=True)
        move = [] if pointer_position(browser) == (x, y) else ["mousemove", "--sync", str(x), str(y)]
        xdotool(browser, *move, "click", "1")
        return
    if fields.get("title_double_click"):
        x, y = title_bar_point(browser, window)
        move = [] if pointer_position(browser) == (x, y) else ["mousemove", "--sync", str(x), str(y)]
        xdotool(browser, *move, "click", "--repeat", "2", "--delay", "80", "1")
        return
    if fields.get("drag_title"):
        target = fields["drag_title"]
        before = window_rectangle(browser, window)
        # The button stays down until the window moves: on a loaded machine
        # the window manager read the release with the moves and ended the
        # drag before it began, leaving the window where it was.
        drag_pointer(browser, title_bar_point(browser, window), (int(target["x"]), int(target["y"])),
                     taken=lambda: window_rectangle(browser, window) not in (before, None))
        return
    if "desktop" in fields:
        # What a pager or the desktop's keys ask of the window manager: the
        # EWMH request for the current desktop, sent to the root window.
        wanted = str(int(fields["desktop"]))
        xdotool(browser, "set_desktop", wanted)
        deadline = time.monotonic() + X_DEADLINE_SECS
        pause = threading.Event()
        while xdotool(browser, "get_desktop").strip() != wanted:
            if time.monotonic() > deadline:
                raise Failure(f"x_window: the window manager did not show desktop {wanted}")
            pause.wait(0.05)  # a poll interval, bounded by the deadline above
        return
    if "full_screen" in fields:
        # What a desktop's full-screen key or wmctrl asks of the window
        # manager: the EWMH state request, sent to the root window.
        set_full_screen(browser, window, bool(fields["full_screen"]))
        return
    if fields.get("frame"):
        rectangle = wait_window_frame(browser, window, fields["frame"])
        if fields.get("keep"):
            browser.kept_frames[str(fields["keep"])] = rectangle
        return
    raise Failure(f"x_window: nothing to do with {fields}")


def drag_pointer(browser, start, end, taken=None):
    """The left button pressed at start, moved to end in steps as a hand
    does (a drag starts only once the pointer has moved a few pixels with
    the button held), and released there. With taken, the pointer first
    rests at the end, moving a pixel to and fro as a hand does, until
    taken() says the window there has the drag: a web page starts a drag,
    and answers a move, only some moves later."""
    steps = [(start[0] + (end[0] - start[0]) * i // 8, start[1] + (end[1] - start[1]) * i // 8) for i in range(1, 9)]
    moves = [arg for x, y in steps for arg in ("mousemove", "--sync", str(x), str(y))]
    move = [] if pointer_position(browser) == start else ["mousemove", "--sync", str(start[0]), str(start[1])]
    xdotool(browser, *move, "mousedown", "1", *moves)
    deadline = time.monotonic() + X_ELEMENT_DEADLINE_SECS
    nudge = 1
    while taken is not None and not taken() and time.monotonic() < deadline:
        xdotool(browser, "mousemove", str(end[0] + nudge), str(end[1]))
        nudge = 1 - nudge
    for _ in range(4 if taken is not None else 0):
        # The window's answer can run ahead of the page's own: the hand
        # rests a moment longer, moving, before it lets go.
        xdotool(browser, "mousemove", "--sync", str(end[0] + nudge), str(end[1]))
        nudge = 1 - nudge
        input_handled(browser)
    # Over another program's window the drop is answered at the last move:
    # one more move there lets it answer before the button is up. It goes to
    # the pixel the pointer is not on, as a synchronous move onto the
    # pointer's own place waits some 15 s for a motion that never comes.
    xdotool(browser, "mousemove", "--sync", str(end[0] + nudge), str(end[1]), "mouseup", "1")


def x_drag_in(browser, fields):
    arguments = []
    for key, option in (("text", "--text"), ("uri_list", "--uri-list"), ("html", "--html")):
        if key in fields:
            arguments += [option, str(fields[key])]
    if "file" in fields:
        folder = os.path.join(browser.home, "dragged")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, str(fields["file"]["name"]))
        with open(path, "w", encoding="utf-8") as made:
            made.write(str(fields["file"].get("text", "")))
        arguments += ["--file", path]
    helper = DragHelper(browser, arguments)
    try:
        end = frame_point(screen_frame(browser, fields["to"], X_ELEMENT_DEADLINE_SECS, settled_on_screen=True),
                          fields)
        taken = None if fields.get("ended") == "none" else lambda: helper.answer(0.05) not in (None, "none")
        if taken is not None and "until" in fields:
            # The page's own word that the drag is over its element: the
            # engine answers for the window before the page has heard.
            answered = taken
            taken = lambda: answered() and browser.ask(dict(fields["until"], op="web_eval", timeout_secs=0.2)).get("ok")
        drag_pointer(browser, helper.centre, end, taken)
        if "ended" in fields:
            line = helper.next_line(X_DEADLINE_SECS, skip="action ")
            if line != f"ended {fields['ended']}":
                raise Failure(f"x_drag_in: the drag ended with {line!r}, not 'ended {fields['ended']}'")
        # The drop's data is read from the other program, which the drag's end
        # does not wait for: it stays until the program has handled the drop.
        input_handled(browser)
    finally:
        helper.stop()


def x_drag_out(browser, fields):
    helper = DragHelper(browser, [])
    try:
        start = frame_point(screen_frame(browser, fields["id"], X_ELEMENT_DEADLINE_SECS, settled_on_screen=True),
                            fields)
        drag_pointer(browser, start, helper.centre, lambda: helper.saw("entered", 0.05))
        line = helper.next_line(float(fields.get("timeout_secs", X_DEADLINE_SECS)), skip="entered")
        if line is None:
            raise Failure("x_drag_out: the other program received no drop")
        received = {name: base64.b64decode(data) for name, data in json.loads(line)["formats"].items()}
        for name, wanted in (fields.get("formats") or {}).items():
            if wanted is None and name in received:
                raise Failure(f"x_drag_out: {name} arrived: {received[name]!r}; all: {received}")
            if wanted is not None and received.get(name) != str(wanted).encode():
                raise Failure(f"x_drag_out: {name} held {received.get(name)!r}, not {str(wanted)!r}; all: {received}")
    finally:
        helper.stop()


class DragHelper:
    """Another program's window that drags what it is given and reports the
    drops it takes (vuro-drag-helper, built in the native layer's folder of
    the build), placed at the screen's bottom right corner; it ends with the
    step."""

    def __init__(self, browser, arguments):
        build = os.path.dirname(os.path.dirname(os.path.abspath(browser.program)))
        program = os.path.join(build, "vuro-toolkit-xaml-sys", "vuro-drag-helper")
        self.lines = []
        self.arrived = threading.Condition()
        self.process = subprocess.Popen([program, "-geometry", "220x160-0-0", *arguments],
                                        env=dict(os.environ, DISPLAY=browser.display, QT_QPA_PLATFORM="xcb"),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self.read, daemon=True).start()
        if self.next_line(X_DEADLINE_SECS) != "ready":
            self.stop()
            raise Failure("vuro-drag-helper showed no window")
        try:
            windows = mapped_windows(browser.display, self.process, "vuro-drag-helper")
        except Failure:
            self.stop()
            raise
        shell = dict(line.split("=", 1) for line in
                     xdotool(browser, "getwindowgeometry", "--shell", windows[0]).split() if "=" in line)
        self.centre = (int(shell["X"]) + int(shell["WIDTH"]) // 2, int(shell["Y"]) + int(shell["HEIGHT"]) // 2)

    def read(self):
        for line in self.process.stdout:
            with self.arrived:
                self.lines.append(line.rstrip("\n"))
                self.arrived.notify_all()

    def next_line(self, seconds, skip=None):
        """The next line the helper printed (passing over lines that begin
        with skip), waiting up to the seconds; None without one."""
        deadline = time.monotonic() + seconds
        with self.arrived:
            while True:
                while self.lines:
                    line = self.lines.pop(0)
                    if skip is None or not line.startswith(skip):
                        return line
                left = deadline - time.monotonic()
                if left <= 0 or not self.arrived.wait(left):
                    return None

    def saw(self, wanted, seconds):
        """Whether the helper printed the line, waiting up to the seconds;
        the line stays for next_line."""
        with self.arrived:
            return self.arrived.wait_for(lambda: wanted in self.lines, timeout=seconds)

    def answer(self, seconds):
        """The latest answer to the helper's drag printed within the seconds
        ("copy", "none", ...), or None; the lines stay for next_line."""
        with self.arrived:
            self.arrived.wait_for(lambda: any(line.startswith("action ") for line in self.lines), timeout=seconds)
            answers = [line[len("action "):] for line in self.lines if line.startswith("action ")]
            return answers[-1] if answers else None

    def stop(self):
        end_process(self.process)


def title_bar_point(browser, window, at_close_button=False):
    """The middle of the title bar that the window manager draws above the
    window, from the frame extents it sets on the window, or its close
    button's, at its right end."""
    env = dict(os.environ, DISPLAY=browser.display)
    done = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=env,
                          capture_output=True, text=True, timeout=X_DEADLINE_SECS)
    extents = done.stdout.split("=", 1)[1].split(",") if "=" in done.stdout else []
    if len(extents) != 4 or int(extents[2]) <= 0:
        raise Failure(f"x_window: window {window} has no title bar ({done.stdout.strip()})")
    info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True,
                          timeout=X_DEADLINE_SECS)
    fields = dict(line.strip().split(":", 1) for line in info.stdout.splitlines() if ":" in line)
    left, top, width = (int(fields[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width"))
    if at_close_button:
        return left + width - int(extents[2]) // 2, top - int(extents[2]) // 2
    return left + width // 2, top - int(extents[2]) // 2


def program_window(browser, index):
    """The program's top-level window at this place in the order of creation,
    mapped or not (a minimized window is unmapped)."""
    found = program_window_ids(browser, "--name", ".")
    windows = sorted((window for window in found if managed_window_of(browser, window)), key=int)
    if len(windows) < index:
        raise Failure(f"x_window: the program has {len(windows)} windows, not {index}")
    return windows[index - 1]


def program_window_ids(browser, *options):
    """The ids of the program's windows that xdotool's search finds with the
    options. A window that goes while the search walks the window tree (a
    popup, a drag's own window) fails that walk with BadWindow: it walks
    again."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    while True:
        try:
            return xdotool(browser, "search", "--pid", str(browser.process.pid), *options).split()
        except Failure as failure:
            if "BadWindow" not in str(failure) or time.monotonic() > deadline:
                raise


def managed_window_of(browser, window):
    """Whether the window is the program's (xdotool's search by process also
    finds windows that name no process) and one that a window manager
    manages (it took the manager's state property when first mapped), which
    the program's hidden helper windows never are."""
    done = subprocess.run(["xprop", "-id", window, "_NET_WM_PID", "WM_STATE"],
                          env=dict(os.environ, DISPLAY=browser.display),
                          capture_output=True, text=True, timeout=X_DEADLINE_SECS)
    return (done.returncode == 0 and f"_NET_WM_PID(CARDINAL) = {browser.process.pid}\n" in done.stdout
            and "window state" in done.stdout)


def wait_focused(browser, *windows):
    """Until one of the windows has the keyboard."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    pause = threading.Event()
    while xdotool(browser, "getwindowfocus", "-f").strip() not in windows:
        if time.monotonic() > deadline:
            raise Failure(f"none of the windows {windows} took the keyboard within {X_DEADLINE_SECS} s")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def dialog_point(browser, fields):
    """The point of the dialog that has the keyboard given as shares of its
    window (x and y, default its centre), as x_click takes with dialog: true;
    its buttons have no element of their own to aim at."""
    wait_dialog_focused(browser)
    rectangle = window_rectangle(browser, xdotool(browser, "getwindowfocus", "-f").strip())
    if rectangle is None:
        raise Failure("x_click: the dialog went before it was clicked")
    x, y, width, height = rectangle
    return (x + round(width * float(fields.get("x", 0.5))), y + round(height * float(fields.get("y", 0.5))))


def wait_dialog_focused(browser):
    """Until a dialog of the program's (a window of the dialog type, made
    transient for another) has the keyboard; a window the main window owns,
    such as About, is transient for it too, yet no dialog. The program
    holds a dialog as presented once it has asked for it to be shown; the
    window manager maps it and hands it the keyboard later, and keys sent
    before that reach the window under it, which the dialog blocks, so they
    are lost."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    pause = threading.Event()
    while True:
        focused = xdotool(browser, "getwindowfocus", "-f").strip()
        done = subprocess.run(["xprop", "-id", focused, "_NET_WM_PID", "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE"],
                              env=dict(os.environ, DISPLAY=browser.display),
                              capture_output=True, text=True, timeout=X_DEADLINE_SECS)
        if (done.returncode == 0 and f"_NET_WM_PID(CARDINAL) = {browser.process.pid}\n" in done.stdout
                and "WM_TRANSIENT_FOR(WINDOW)" in done.stdout and "_NET_WM_WINDOW_TYPE_DIALOG" in done.stdout):
            return
        if time.monotonic() > deadline:
            raise Failure(f"no dialog of the program took the keyboard within {X_DEADLINE_SECS} s "
                          f"(window {focused} has it)")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def program_windows_managed(browser):
    """The ids of the program's windows on the screen that the window
    manager manages."""
    return [window for window in program_window_ids(browser, "--onlyvisible") if managed_window_of(browser, window)]


def wait_windows_managed(browser):
    """Until the window manager has taken up every window the program asked
    to show (one with a window type and no manager's state yet; Qt's helper
    windows have no type, and popups, which no manager takes up, say so): a
    person closes a window once it is on the screen, and one closed before
    is never seen to go."""
    env = dict(os.environ, DISPLAY=browser.display)
    deadline = time.monotonic() + X_DEADLINE_SECS
    pause = threading.Event()
    while True:
        waiting = []
        for window in program_window_ids(browser, "--name", "."):
            done = subprocess.run(["xprop", "-id", window, "_NET_WM_WINDOW_TYPE", "WM_STATE"], env=env,
                                  capture_output=True, text=True, timeout=X_DEADLINE_SECS)
            if done.returncode != 0 or "_NET_WM_WINDOW_TYPE(ATOM)" not in done.stdout or "window state" in done.stdout:
                continue
            info = subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True,
                                  timeout=X_DEADLINE_SECS)
            if info.returncode == 0 and "Override Redirect State: no" in info.stdout:
                waiting.append(window)
        if not waiting:
            return
        if time.monotonic() > deadline:
            raise Failure(f"the window manager did not take up the windows {waiting} within {X_DEADLINE_SECS} s")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def wait_keyboard_back(browser, shown):
    """After a window of the program's closed, until it is off the screen and
    another window of the program's has the keyboard: the window manager
    hands the keyboard on a moment later, and keys sent before that are
    lost. (Without a window left, the program ends, or shows none.)"""
    deadline = time.monotonic() + X_DEADLINE_SECS
    pause = threading.Event()
    while True:
        if browser.ended():
            return
        left = program_windows_managed(browser)
        if not left:
            return
        focused = xdotool(browser, "getwindowfocus", "-f").strip()
        if set(shown) - set(left) and focused in left:
            return
        if time.monotonic() > deadline:
            raise Failure(f"the keyboard did not come back to a window of the program's within {X_DEADLINE_SECS} s "
                          f"(windows before {shown}, now {left}; window {focused} has it)")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


class OtherWindow:
    """Another program's window on the run's X server (xlogo), mapped and
    managed; it ends with the run."""

    def __init__(self, display):
        try:
            self.title = f"other-window-{secrets.token_hex(4)}"  # xlogo sets no _NET_WM_PID to find it by
            self.process = subprocess.Popen(["xlogo", "-geometry", "160x120-0-0", "-title", self.title],
                                            env=dict(os.environ, DISPLAY=display),
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except OSError as error:
            raise Failure(f"x_window: other needs xlogo ({error}); scripts/setup installs it")
        deadline = time.monotonic() + X_DEADLINE_SECS
        pause = threading.Event()
        while True:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", self.title],
                                   env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
            if found.stdout.split():
                self.id = found.stdout.split()[0]
                return
            if self.process.poll() is not None or time.monotonic() > deadline:
                end_process(self.process)
                raise Failure(f"xlogo mapped no window within {X_DEADLINE_SECS} s")
            pause.wait(0.05)  # a poll interval, bounded by the deadline above

    def stop(self):
        end_process(self.process)


def input_handled(browser):
    """Until the program has handled the input just sent. xdotool ends with a
    round trip to the X server, so its events are queued for the program by
    then; the program's wait_idle is idle only once a mark it sends itself
    through the server, which queues behind them, has come back."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    while True:
        try:
            reply = browser.ask({"op": "wait_idle"})
        except Failure as failure:
            if ends_by_itself(browser):
                return
            raise failure from None
        if reply.get("ok") is True:
            return
        if not reply.get("retryable") or time.monotonic() > deadline:
            if ends_by_itself(browser):
                return
            raise Failure(f"the program did not handle the input within {X_DEADLINE_SECS} s: {reply.get('error')}")


def ends_by_itself(browser):
    """Whether the program ends within the deadline. An input may end it (its
    window closed): once its loop has ended its automation answers that the
    main thread does not respond, or drops the connection, before the process
    is gone; expect_exit judges how it ended."""
    try:
        browser.process.wait(X_DEADLINE_SECS)
    except subprocess.TimeoutExpired:
        return False
    return True


def window_rectangle(browser, window):
    """The window's rectangle (x, y, width, height) on the screen, its frame
    not counted; None once it is gone or unmapped."""
    # xwininfo gives the window's place on the root window; under a window
    # manager, which puts each window in a frame of its own, xdotool's
    # geometry is off by the frame's title.
    info = subprocess.run(["xwininfo", "-id", window], env=dict(os.environ, DISPLAY=browser.display),
                          capture_output=True, text=True, timeout=X_DEADLINE_SECS)
    fields = dict(line.strip().split(":", 1) for line in info.stdout.splitlines() if ":" in line)
    keys = ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
    if info.returncode != 0 or not all(key in fields for key in keys):
        return None
    return tuple(int(fields[key]) for key in keys)


def frame_extents(browser, window):
    """The frame the window manager draws around the window, as its
    _NET_FRAME_EXTENTS gives it: left, right, top and bottom; zeros without
    one (full screen, or no window manager)."""
    done = subprocess.run(["xprop", "-id", window, "_NET_FRAME_EXTENTS"], env=dict(os.environ, DISPLAY=browser.display),
                          capture_output=True, text=True, timeout=X_DEADLINE_SECS)
    extents = done.stdout.split("=", 1)[1].split(",") if "=" in done.stdout else []
    return tuple(int(extent) for extent in extents) if len(extents) == 4 else (0, 0, 0, 0)


def wait_window_frame(browser, window, wanted):
    """Until the window covers the rectangle wanted; its rectangle then."""
    tolerance = int(wanted.get("tolerance", 0))
    seconds = float(wanted.get("timeout_secs", X_ELEMENT_DEADLINE_SECS))
    if "as" in wanted:
        kept = browser.kept_frames.get(str(wanted["as"]))
        if kept is None:
            raise Failure(f"x_window: no frame was kept as {wanted['as']}")
        wanted = dict(zip(("x", "y", "width", "height"), kept), tolerance=tolerance)
    deadline = time.monotonic() + seconds
    pause = threading.Event()
    while True:
        rectangle = window_rectangle(browser, window)
        if rectangle and wanted.get("with_frame"):
            left, right, top, bottom = frame_extents(browser, window)
            x, y, width, height = rectangle
            rectangle = (x - left, y - top, width + left + right, height + top + bottom)
        if rectangle and all(abs(rectangle[i] - int(wanted[key])) <= tolerance
                             for i, key in enumerate(("x", "y", "width", "height")) if key in wanted):
            return window_rectangle(browser, window) if wanted.get("with_frame") else rectangle
        if time.monotonic() > deadline:
            raise Failure(f"x_window: the window stands at {rectangle} (x, y, width, height), not at {wanted}, "
                          f"after {seconds:.0f} s")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def program_windows(browser):
    """The screen rectangles (x, y, width, height) of the program's mapped windows."""
    rectangles = []
    for window in program_window_ids(browser, "--onlyvisible"):
        rectangle = window_rectangle(browser, window)
        if rectangle and rectangle[2] > 1 and rectangle[3] > 1:  # None: unmapped meanwhile
            rectangles.append(rectangle)
    return rectangles


class _ScreenIterator(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("rem", ctypes.c_int), ("index", ctypes.c_int)]


class _Cookie(ctypes.Structure):
    _fields_ = [("sequence", ctypes.c_uint)]


def _xcb():
    try:
        library = ctypes.CDLL("libxcb.so.1")
    except OSError:
        raise Failure("reading the X screen needs libxcb (libxcb1)")
    library.xcb_connect.restype = ctypes.c_void_p
    library.xcb_connect.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    library.xcb_connection_has_error.argtypes = [ctypes.c_void_p]
    library.xcb_disconnect.argtypes = [ctypes.c_void_p]
    library.xcb_get_setup.restype = ctypes.c_void_p
    library.xcb_get_setup.argtypes = [ctypes.c_void_p]
    library.xcb_setup_roots_iterator.restype = _ScreenIterator
    library.xcb_setup_roots_iterator.argtypes = [ctypes.c_void_p]
    library.xcb_intern_atom.restype = _Cookie
    library.xcb_intern_atom.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint16, ctypes.c_char_p]
    library.xcb_intern_atom_reply.restype = ctypes.c_void_p
    library.xcb_intern_atom_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    library.xcb_get_property.restype = _Cookie
    library.xcb_get_property.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32,
                                         ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32]
    library.xcb_get_property_reply.restype = ctypes.c_void_p
    library.xcb_get_property_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    library.xcb_get_selection_owner.restype = _Cookie
    library.xcb_get_selection_owner.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
    library.xcb_get_selection_owner_reply.restype = ctypes.c_void_p
    library.xcb_get_selection_owner_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    library.xcb_get_image.restype = _Cookie
    library.xcb_get_image.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_int16,
                                      ctypes.c_int16, ctypes.c_uint16, ctypes.c_uint16, ctypes.c_uint32]
    library.xcb_get_image_reply.restype = ctypes.c_void_p
    library.xcb_get_image_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    library.xcb_get_image_data.restype = ctypes.c_void_p
    library.xcb_get_image_data.argtypes = [ctypes.c_void_p]
    library.xcb_get_image_data_length.argtypes = [ctypes.c_void_p]
    return library


class _MonitorInfo(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("mwidth", ctypes.c_int), ("mheight", ctypes.c_int),
                ("outputs", ctypes.c_void_p)]


class _ScreenResources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("config_timestamp", ctypes.c_ulong), ("ncrtc", ctypes.c_int),
                ("crtcs", ctypes.c_void_p), ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]


def _xrandr():
    """Xlib and its RandR library (openbox needs both), for the monitors."""
    try:
        x11, randr = ctypes.CDLL("libX11.so.6"), ctypes.CDLL("libXrandr.so.2")
    except OSError:
        raise Failure("monitors need libX11 and libXrandr (libxrandr2)")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    randr.XRRGetScreenResources.restype = ctypes.POINTER(_ScreenResources)
    randr.XRRGetScreenResources.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    randr.XRRFreeScreenResources.argtypes = [ctypes.POINTER(_ScreenResources)]
    randr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(_MonitorInfo)]
    randr.XRRDeleteMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    return x11, randr


def intern_atom(xcb, connection, name, only_if_exists=False):
    """The atom of `name` on the connection's server; 0 when only_if_exists
    and no client has made it."""
    reply = xcb.xcb_intern_atom_reply(connection, xcb.xcb_intern_atom(connection, int(only_if_exists), len(name), name),
                                      None)
    atom = ctypes.c_uint32.from_address(reply + 8).value if reply else 0
    ctypes.CDLL(None).free(ctypes.c_void_p(reply))
    return atom


@contextlib.contextmanager
def x_connection(xcb, display):
    """A connection of its own to the X server at `display`, closed after
    the block; None where the server cannot be reached."""
    connection = xcb.xcb_connect(display.encode(), None)
    try:
        yield None if xcb.xcb_connection_has_error(connection) else connection
    finally:
        xcb.xcb_disconnect(connection)


def root_property_set(display, name):
    """Whether the root window of the X screen has the property `name`."""
    xcb = _xcb()
    with x_connection(xcb, display) as connection:
        if connection is None:
            return False
        root = ctypes.c_uint32.from_address(xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(connection)).data).value
        atom = intern_atom(xcb, connection, name, only_if_exists=True)
        if atom == 0:
            return False
        any_type = 0
        reply = xcb.xcb_get_property_reply(
            connection, xcb.xcb_get_property(connection, 0, root, atom, any_type, 0, 1), None)
        present = bool(reply) and ctypes.c_uint32.from_address(reply + 8).value != 0  # the value's type
        ctypes.CDLL(None).free(ctypes.c_void_p(reply))
        return present


def selection_owned(display, name):
    """Whether some client of the X server owns the selection `name`."""
    xcb = _xcb()
    with x_connection(xcb, display) as connection:
        if connection is None:
            return False
        atom = intern_atom(xcb, connection, name)
        reply = xcb.xcb_get_selection_owner_reply(connection, xcb.xcb_get_selection_owner(connection, atom), None)
        owner = ctypes.c_uint32.from_address(reply + 8).value if reply else 0
        ctypes.CDLL(None).free(ctypes.c_void_p(reply))
        return owner != 0


def window_manager_states(browser, window):
    """The EWMH states the window manager shows on the window, by name."""
    done = subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], env=dict(os.environ, DISPLAY=browser.display),
                          capture_output=True, text=True, timeout=X_DEADLINE_SECS)
    return {name.strip() for name in done.stdout.split("=", 1)[1].split(",")} if "=" in done.stdout else set()


def set_full_screen(browser, window, on):
    """Asks the window manager for full screen, or out of it, and waits until
    the window shows that state."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    pause = threading.Event()
    set_window_manager_state(browser.display, int(window), "_NET_WM_STATE_FULLSCREEN", on)
    while ("_NET_WM_STATE_FULLSCREEN" in window_manager_states(browser, window)) != on:
        if time.monotonic() > deadline:
            raise Failure(f"x_window: the window manager did not {'take' if on else 'leave'} full screen "
                          f"within {X_DEADLINE_SECS} s")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def set_window_manager_state(display, window, state, on):
    """Asks the window manager to add or remove the state (an EWMH
    _NET_WM_STATE atom's name) on the client window."""
    xcb = _xcb()
    xcb.xcb_send_event.restype = _Cookie
    xcb.xcb_send_event.argtypes = [ctypes.c_void_p, ctypes.c_uint8, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_char_p]
    xcb.xcb_get_input_focus.restype = _Cookie
    xcb.xcb_get_input_focus.argtypes = [ctypes.c_void_p]
    xcb.xcb_get_input_focus_reply.restype = ctypes.c_void_p
    xcb.xcb_get_input_focus_reply.argtypes = [ctypes.c_void_p, _Cookie, ctypes.c_void_p]
    with x_connection(xcb, display) as connection:
        if connection is None:
            raise Failure(f"x_window: no connection to {display}")
        root = ctypes.c_uint32.from_address(xcb.xcb_setup_roots_iterator(xcb.xcb_get_setup(connection)).data).value
        atoms = [intern_atom(xcb, connection, name) for name in (b"_NET_WM_STATE", state.encode())]
        client_message, source_application = 33, 1
        event = struct.pack("=BBHII5I", client_message, 32, 0, window, atoms[0], 1 if on else 0, atoms[1], 0,
                            source_application, 0)
        substructure_notify_and_redirect = (1 << 19) | (1 << 20)
        xcb.xcb_send_event(connection, 0, root, substructure_notify_and_redirect, event)
        # A round trip before letting go, as Xlib's close makes: a connection
        # closed at once after a flush now and then lost the request, and
        # the window manager never saw it.
        ctypes.CDLL(None).free(ctypes.c_void_p(
            xcb.xcb_get_input_focus_reply(connection, xcb.xcb_get_input_focus(connection), None)))


def screen_pixels(display):
    """Width, height and rows of RGB bytes of the X screen as the server
    holds it: one image of the root window. (xwd builds its picture window
    by window and drew the program's second window black while both had one
    visual.) A 24-bit true-colour screen of 32 bits a pixel, Xvfb's."""
    xcb = _xcb()
    with x_connection(xcb, display) as connection:
        if connection is None:
            raise Failure(f"reading the X screen: no connection to {display}")
        setup = xcb.xcb_get_setup(connection)
        little_endian = ctypes.c_uint8.from_address(setup + 30).value == 0  # the setup's image byte order
        screen = xcb.xcb_setup_roots_iterator(setup).data
        root = ctypes.c_uint32.from_address(screen).value
        width = ctypes.c_uint16.from_address(screen + 20).value
        height = ctypes.c_uint16.from_address(screen + 22).value
        z_pixmap = 2
        reply = xcb.xcb_get_image_reply(
            connection, xcb.xcb_get_image(connection, z_pixmap, root, 0, 0, width, height, 0xFFFFFFFF), None)
        if not reply:
            raise Failure("reading the X screen: the server sent no image")
        try:
            depth = ctypes.c_uint8.from_address(reply + 1).value
            data = ctypes.string_at(xcb.xcb_get_image_data(reply), xcb.xcb_get_image_data_length(reply))
        finally:
            ctypes.CDLL(None).free(ctypes.c_void_p(reply))
    if depth != 24 or len(data) != width * height * 4:
        raise Failure(f"reading the X screen: a screen of depth {depth}, {len(data)} bytes, is not read here")
    red, green, blue = (2, 1, 0) if little_endian else (1, 2, 3)
    rows = []
    for y in range(height):
        line = data[y * width * 4:(y + 1) * width * 4]
        row = bytearray(width * 3)
        row[0::3], row[1::3], row[2::3] = line[red::4], line[green::4], line[blue::4]
        rows.append(bytes(row))
    return width, height, rows


def png_bytes(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def settled_screen(browser):
    """The X screen once it stays the same for a second (or the deadline
    passes): a window just mapped or changed is painted a moment later."""
    deadline = time.monotonic() + X_DEADLINE_SECS
    width, height, rows = screen_pixels(browser.display)
    unchanged_since = time.monotonic()
    pause = threading.Event()
    while time.monotonic() < deadline and time.monotonic() - unchanged_since < 1.0:
        pause.wait(0.2)  # a poll interval, bounded by the deadline above
        again = screen_pixels(browser.display)
        if again[2] != rows:
            width, height, rows = again
            unchanged_since = time.monotonic()
    return width, height, rows


def x_screen(browser, screens, name):
    if not screens:
        raise Failure("x_screen needs a screens folder (scripts/screens gives one)")
    rectangles = program_windows(browser)
    if not rectangles:
        raise Failure("x_screen: the program maps no window")
    width, height, rows = settled_screen(browser)
    left = max(min(x for x, _, _, _ in rectangles), 0)
    top = max(min(y for _, y, _, _ in rectangles), 0)
    right = min(max(x + w for x, _, w, _ in rectangles), width)
    bottom = min(max(y + h for _, y, _, h in rectangles), height)
    cropped = [row[3 * left:3 * right] for row in rows[top:bottom]]
    os.makedirs(os.path.dirname(screens) or ".", exist_ok=True)
    with open(screens + name + ".png", "wb") as out:
        out.write(png_bytes(right - left, bottom - top, cropped))


def x_pixel(browser, fields):
    """Waits until the X screen shows the colour at a point of the element,
    given as shares of its frame where the control really is on the screen
    (scrolled, or moved into a window's overlay layer)."""
    element_id = fields["id"] if "menu" not in fields else f"menu {fields['menu']}"
    wanted = str(fields["color"]).lstrip("#")
    wanted = tuple(int(wanted[i:i + 2], 16) for i in (0, 2, 4))
    tolerance = int(fields.get("tolerance", 8))
    seconds = float(fields.get("timeout_secs", X_ELEMENT_DEADLINE_SECS))

    def frame_of():
        return aimed_frame(browser, fields) if "menu" in fields else screen_frame(browser, element_id, seconds)

    if fields.get("absent") and fields.get("somewhere"):
        frame = frame_of()
        width, height, rows = settled_screen(browser)
        if frame_shows(frame, width, height, rows, wanted, tolerance):
            raise Failure(f"some point of {element_id} (frame {frame}) on the settled screen is "
                          f"#{bytes(wanted).hex()} (tolerance {tolerance}), which none may be")
        return
    if fields.get("absent"):
        frame = frame_of()
        x = int(frame["x"] + float(fields["x"]) * frame["width"])
        y = int(frame["y"] + float(fields["y"]) * frame["height"])
        width, height, rows = settled_screen(browser)
        if not (0 <= x < width and 0 <= y < height):
            raise Failure(f"{element_id} at ({x}, {y}) is off the {width}x{height} screen")
        found = tuple(rows[y][3 * x:3 * x + 3])
        if all(abs(a - b) <= tolerance for a, b in zip(found, wanted)):
            raise Failure(f"{element_id} at ({x}, {y}) on the settled screen is #{bytes(found).hex()}, "
                          f"which it must not be (#{bytes(wanted).hex()}, tolerance {tolerance})")
        return
    deadline = time.monotonic() + seconds
    pause = threading.Event()
    while fields.get("somewhere"):
        frame = frame_of()
        width, height, rows = screen_pixels(browser.display)
        if frame_shows(frame, width, height, rows, wanted, tolerance):
            return
        if time.monotonic() > deadline:
            raise Failure(f"no point of {element_id} (frame {frame}) on the screen is "
                          f"#{bytes(wanted).hex()} (tolerance {tolerance})")
        pause.wait(0.2)  # a poll interval, bounded by the deadline above
    while True:
        frame = frame_of()
        x = int(frame["x"] + float(fields["x"]) * frame["width"])
        y = int(frame["y"] + float(fields["y"]) * frame["height"])
        width, height, rows = screen_pixels(browser.display)
        on_screen = 0 <= x < width and 0 <= y < height
        found = tuple(rows[y][3 * x:3 * x + 3]) if on_screen else None
        if found and all(abs(a - b) <= tolerance for a, b in zip(found, wanted)):
            return
        if time.monotonic() > deadline:
            if not on_screen:
                raise Failure(f"{element_id} at ({x}, {y}) is off the {width}x{height} screen")
            raise Failure(f"{element_id} at ({x}, {y}) on the screen is #{bytes(found).hex()}, "
                          f"not #{bytes(wanted).hex()} (tolerance {tolerance})")
        pause.wait(0.2)  # a poll interval, bounded by the deadline above


def xclip(browser, *args, text=None, selection="clipboard"):
    """Runs xclip on the clipboard selection (or another); setting leaves a
    process behind that serves the text until another client owns it."""
    try:
        return subprocess.run(["xclip", "-selection", selection, *args], input=text, text=True,
                              env=dict(os.environ, DISPLAY=browser.display), timeout=X_DEADLINE_SECS,
                              stdout=subprocess.PIPE if text is None else subprocess.DEVNULL,
                              stderr=subprocess.PIPE if text is None else subprocess.DEVNULL)
    except FileNotFoundError:
        raise Failure("x_clipboard needs xclip; scripts/setup installs it")
    except subprocess.TimeoutExpired:
        raise Failure(f"xclip {' '.join(args)} did not finish within {X_DEADLINE_SECS} s")


def x_clipboard(browser, fields):
    selection = str(fields.get("selection", "clipboard"))
    if "set" in fields:
        done = xclip(browser, "-in", text=str(fields["set"]), selection=selection)
        if done.returncode != 0:
            raise Failure(f"xclip could not set the clipboard (exit {done.returncode})")
        return
    wanted = str(fields["text"])
    deadline = time.monotonic() + float(fields.get("timeout_secs", X_ELEMENT_DEADLINE_SECS))
    pause = threading.Event()
    while True:
        done = xclip(browser, "-out", selection=selection)
        held = done.stdout if done.returncode == 0 else None
        if held == wanted:
            return
        if time.monotonic() > deadline:
            shown = json.dumps(held) if held is not None else f"nothing ({done.stderr.strip()})"
            raise Failure(f"the {selection} selection holds {shown}, not {json.dumps(wanted)}")
        pause.wait(0.05)  # a poll interval, bounded by the deadline above


def frame_shows(frame, width, height, rows, wanted, tolerance):
    """Whether some point of the frame, where it lies on the screen, is within
    the tolerance of the wanted colour."""
    left, top = max(0, int(frame["x"])), max(0, int(frame["y"]))
    right = min(width, int(frame["x"] + frame["width"]))
    bottom = min(height, int(frame["y"] + frame["height"]))
    for y in range(top, bottom):
        row = rows[y]
        for x in range(left, right):
            if all(abs(row[3 * x + i] - wanted[i]) <= tolerance for i in range(3)):
                return True
    return False


X_STEPS = ("x_click", "x_move", "x_drag", "x_drag_in", "x_drag_out", "x_type", "x_key", "x_screen", "x_pixel",
           "x_candidates", "x_clipboard", "x_window", "x_layout")
X_INPUT_STEPS = ("x_click", "x_move", "x_drag", "x_drag_in", "x_drag_out", "x_type", "x_key", "x_window", "x_layout")


def screenshot(browser, failures, name):
    try:
        reply = browser.ask({"op": "screenshot", "name": name})
    except (OSError, Failure, ValueError) as error:
        return f"(no screenshot: {error})"
    if not reply.get("png_base64"):
        return f"(no screenshot: {reply.get('error', 'no image')})"
    os.makedirs(failures, exist_ok=True)
    path = os.path.join(failures, name + ".png")
    with open(path, "wb") as out:
        out.write(base64.b64decode(reply["png_base64"]))
    return path


def run(program, script_path, failures):
    with open(script_path, encoding="utf-8") as source:
        document = yaml.safe_load(source)
    return run_document(program, os.path.splitext(os.path.basename(script_path))[0], document, failures)


def run_document(program, name, document, failures, screens=None):
    """Runs a loaded document; x_screen steps write to the path prefix `screens`."""
    if document.get("skip"):
        print(f"skipped: {document['skip']}")
        return SKIPPED

    display = document.get("display")
    if display not in (None, "x11"):
        print(f"{name}: display: {display} is not known; only x11 is", file=sys.stderr)
        return 1
    manager = document.get("window_manager", "openbox")
    if manager not in ("openbox", "xfwm4", "i3", "none"):
        print(f"{name}: window_manager: {manager} is not known; openbox, xfwm4, i3 or none", file=sys.stderr)
        return 1

    # A held page holds the rest of its body until the run ends.
    releases = []
    for page in (document.get("pages") or {}).values():
        if isinstance(page, dict) and page.get("held") is True:
            page["held"] = threading.Event()
            releases.append(page["held"])
    pages = Pages(document.get("pages") or {})
    tmp_before = set(os.listdir(tempfile.gettempdir()))
    home = tempfile.mkdtemp(prefix=f"pellix-script-{name}-")
    secure_pages = None
    extra_env = {str(key): str(value) for key, value in (document.get("env") or {}).items()}
    browser = Browser(program, home, document.get("fixtures", True), extra_env)
    x_server = window_manager = portal = input_method = input_bus = clipboard_manager = None
    dpi = document.get("x_dpi")
    number = 0
    try:
        if document.get("portal") is not None:
            portal = Portal(home)
            portal.start(document["portal"])
            extra_env["DBUS_SESSION_BUS_ADDRESS"] = portal.address
        if display:
            x_server = XServer(home, dpi, document.get("monitors"))
            browser.display = x_server.display
            set_layout(x_server.display, "us")
            if dpi:
                set_dpi(x_server.display, dpi)
            if manager != "none":
                window_manager = WindowManager(x_server.display, home, manager)
            if document.get("clipboard_manager"):
                clipboard_manager = ClipboardManager(x_server.display, home)
        if document.get("input_method"):
            if not display:
                raise Failure("input_method needs display: x11")
            if portal is None:
                input_bus = SessionBus(os.path.join(home, "runtime"))
            bus_address = portal.address if portal else input_bus.address
            input_method = InputMethod(x_server.display, home, bus_address, str(document["input_method"]))
            browser.input_method = input_method
            extra_env.update(QT_IM_MODULE="ibus", DBUS_SESSION_BUS_ADDRESS=bus_address)
        if document.get("secure"):
            secure_pages = Pages(document.get("pages") or {}, home)
        # The engine's resolver can map a public name to the pages' ports.
        extra_env.update(substitute(dict(extra_env), pages.address, secure_pages.address if secure_pages else None))
        if document.get("preferences"):
            write_preferences(home, substitute(document["preferences"], pages.address))
        browser.start()
        for number, entry in enumerate(document["flow"], 1):
            op, fields = step_of(entry)
            fields = substitute(fields, pages.address, secure_pages.address if secure_pages else None)
            fields = substitute_frames(fields, browser.kept_frames)
            if op == "restart":
                if not browser.ended():
                    browser.stop()
                elif browser.process.returncode < 0 and not browser.end_awaited:
                    # Started again, a crash would pass unseen.
                    raise Failure(f"step {number}: pellix died of signal {-browser.process.returncode} "
                                  "before the restart")
                if display and x_server is None:
                    x_server = XServer(home, dpi, document.get("monitors"))
                    browser.display = x_server.display
                    set_layout(x_server.display, "us")
                    if dpi:
                        set_dpi(x_server.display, dpi)
                    if manager != "none":
                        window_manager = WindowManager(x_server.display, home, manager)
                    if document.get("clipboard_manager"):
                        clipboard_manager = ClipboardManager(x_server.display, home)
                browser.start()
                continue
            if op == "second_start":
                try:
                    browser.second_start(fields)
                except Failure as failure:
                    shot = screenshot(browser, failures, f"{name}-step{number}")
                    raise Failure(f"step {number} {json.dumps({op: fields})}: {failure}\n  screenshot: {shot}")
                continue
            if op == "x_dpi":
                if x_server is None:
                    raise Failure(f"step {number}: x_dpi needs display: x11")
                dpi = fields["dpi"]
                set_dpi(x_server.display, dpi)
                continue
            if op == "expect_exit":
                browser.wait_exit(float(fields.get("timeout_secs", EXIT_DEADLINE_SECS)),
                                  wanted=int(fields.get("code", 0)))
                continue
            if op == "signal":
                number_of = getattr(signal, "SIG" + fields["name"])
                targets = [browser.process.pid]
                if fields.get("children"):
                    targets += descendants(browser.process.pid)
                for pid in targets:
                    try:
                        os.kill(pid, number_of)
                    except ProcessLookupError:
                        pass  # a helper that ended meanwhile
                continue
            if op == "window_manager_hold":
                if window_manager is None:
                    raise Failure(f"step {number}: window_manager_hold needs display: x11 under a window manager")
                window_manager.hold(float(fields.get("secs", 2)))
                continue
            if op == "window_manager_restart":
                if window_manager is None or window_manager.name != "openbox":
                    raise Failure(f"step {number}: window_manager_restart needs display: x11 under openbox, "
                                  f"not {manager}")
                window_manager = window_manager.restart(bool(fields.get("end_first")))
                continue
            if op == "portal":
                if portal is None:
                    raise Failure(f"step {number}: portal needs a document with portal")
                portal.change(fields)
                continue
            if op == "x_monitor":
                if x_server is None or not document.get("monitors"):
                    raise Failure(f"step {number}: x_monitor needs display: x11 with monitors")
                x_server.set_monitor(int(fields.get("index", 2)), bool(fields.get("plugged", False)))
                continue
            if op == "x_server_end":
                if window_manager:
                    window_manager.stop()
                    window_manager = None
                if clipboard_manager:
                    clipboard_manager.stop()
                    clipboard_manager = None
                x_server.stop()
                x_server = None
                continue
            if op == "expect_intact":
                expect_intact(home)
                continue
            if op == "expect_file":
                expect_file(home, fields)
                continue
                continue
            if op == "release":
                page = (document.get("pages") or {}).get(fields.get("page"))
                if not isinstance(page, dict) or not isinstance(page.get("held"), threading.Event):
                    raise Failure(f"step {number}: release: {fields.get('page')} is no held page")
                page["held"].set()
                continue
            if op == "expect_library":
                expect_library(home, fields)
                continue
            if op == "expect_folder":
                expect_folder(home, fields)
                continue
            if op == "expect_nowhere":
                expect_nowhere(home, fields, tmp_before)
                continue
            if op in X_STEPS:
                try:
                    x_step(browser, op, fields, screens)
                except Failure as failure:
                    shot = screenshot(browser, failures, f"{name}-step{number}")
                    raise Failure(f"step {number} {json.dumps({op: fields})}: {failure}\n  screenshot: {shot}")
                continue
            # A window closed by its name (close_window: {} closes none here).
            closing = op == "close_window" and "window" in fields and window_manager
            if closing:
                try:
                    wait_windows_managed(browser)
                except Failure as failure:
                    shot = screenshot(browser, failures, f"{name}-step{number}")
                    raise Failure(f"step {number} {json.dumps({op: fields})}: {failure}\n  screenshot: {shot}")
            shown = program_windows_managed(browser) if closing else None
            if op == "web_eval":
                fields = dict({"timeout_secs": WEB_EVAL_DEADLINE_SECS}, **fields)
            behind = op == "assert_presented" and bool(fields.pop("behind", False))
            reply = browser.ask(dict(fields, op=op))
            if reply.get("ok") is True and (closing or op == "assert_presented" and window_manager and not behind):
                try:
                    if op == "assert_presented":
                        wait_dialog_focused(browser)
                    else:
                        wait_keyboard_back(browser, shown)
                except Failure as failure:
                    reply = {"ok": False, "error": str(failure)}
            if reply.get("ok") is not True:
                shot = screenshot(browser, failures, f"{name}-step{number}")
                raise Failure(f"step {number} {json.dumps({op: fields})}\n  reply: {json.dumps(reply)}\n"
                              f"  screenshot: {shot}")
        if not browser.ended():
            browser.stop()
        return 0
    except Failure as failure:
        print(f"{name}: {failure}", file=sys.stderr)
        print_log_tail(browser.log_path, failures=failures, name=name)
        return 1
    finally:
        for release in releases:
            release.set()
        browser.kill()
        if browser.other_window:
            browser.other_window.stop()
        if window_manager:
            window_manager.stop()
        if input_method:
            input_method.stop()
        if input_bus:
            input_bus.stop()
        if clipboard_manager:
            clipboard_manager.stop()
        if x_server:
            x_server.stop()
        if portal:
            portal.stop()
        pages.server.shutdown()
        if secure_pages:
            secure_pages.server.shutdown()
        shutil.rmtree(home, ignore_errors=True)


CRASH_STACKS_START = "VURODBG crash stacks: "
CRASH_STACKS_END = "VURODBG crash stacks end"
# What backtrace_symbols_fd writes for a frame: module(symbol+offset)[address].
UNWOUND_FRAME = re.compile(r"^(?P<module>[^\s(]+)\((?P<symbol>[^)]*)\)\s*\[(?P<address>0x[0-9a-f]+)\]$")


def crash_stacks(log_lines):
    """The crash sections of a log, each a list of lines, and where the first begins."""
    sections, first, inside = [], None, False
    for index, line in enumerate(log_lines):
        if line.startswith(CRASH_STACKS_START):
            first = index if first is None else first
            sections.append([])
            inside = True
        if inside:
            sections[-1].append(line)
            inside = not line.startswith(CRASH_STACKS_END)
    return sections, first


def tool_lines(command, text=None):
    try:
        done = subprocess.run(command, input=text, capture_output=True, text=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return None
    return done.stdout.splitlines() if done.returncode == 0 else None


def symbolised(lines):
    """The unwinder's frames named: functions the program does not export
    come as offsets into its file, which addr2line reads back from the file."""
    offsets = {}
    frames = [UNWOUND_FRAME.match(line.rstrip("\n")) for line in lines]
    for frame in frames:
        if frame and frame["symbol"].startswith("+"):
            offsets.setdefault(frame["module"], []).append(frame["symbol"][1:])
    names = {}
    for module, wanted in offsets.items():
        found = tool_lines(["addr2line", "-f", "-C", "-e", module, *wanted])
        if found and len(found) == 2 * len(wanted):
            names.update({(module, offset): found[2 * i] for i, offset in enumerate(wanted)})
    exported = [frame["symbol"].split("+")[0] for frame in frames if frame and not frame["symbol"].startswith("+")]
    demangled = dict(zip(exported, tool_lines(["c++filt"], "\n".join(exported) + "\n") or exported))
    out = []
    for line, frame in zip(lines, frames):
        if not frame:
            out.append(line)
            continue
        symbol = frame["symbol"]
        if symbol.startswith("+"):
            name = names.get((frame["module"], symbol[1:]), "??")
        else:
            name = demangled.get(symbol.split("+")[0], symbol)
        out.append(f"  {name}  [{os.path.basename(frame['module'])}({symbol})]\n")
    return out


def print_log_tail(path, lines=30, failures=None, name="pellix"):
    """The program's last lines; when it died of a signal, the lines before
    its stacks, then the failing thread's stack, with every thread's in a
    file beside the run's screenshots."""
    try:
        with open(path, encoding="utf-8", errors="replace") as log:
            every = log.readlines()
    except OSError:
        return
    sections, first = crash_stacks(every)
    print("--- pellix output (last lines) ---", file=sys.stderr)
    sys.stderr.writelines(every[:first][-lines:] if sections else every[-lines:])
    if not sections:
        return
    sections = [symbolised(section) for section in sections]
    folder = failures or os.path.join(tempfile.gettempdir(), "pellix-script-failures")
    written = os.path.join(folder, f"{name}-crash-stacks.txt")
    try:
        os.makedirs(folder, exist_ok=True)
        with open(written, "w", encoding="utf-8") as out:
            for section in sections:
                out.writelines(section)
    except OSError as error:
        written = f"(not written: {error})"
    for section in sections:
        print("--- pellix died of a signal ---", file=sys.stderr)
        end = next((i for i, line in enumerate(section) if line.startswith("every thread")), len(section))
        sys.stderr.writelines(section[:end])
    print(f"--- every thread's stack: {written}", file=sys.stderr)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    failures = sys.argv[3] if len(sys.argv) == 4 else os.path.join(tempfile.gettempdir(), "pellix-script-failures")
    return run(sys.argv[1], sys.argv[2], failures)


if __name__ == "__main__":
    sys.exit(main())
