#!/usr/bin/env python3
"""Reads the real program as a screen reader does, over AT-SPI.

The program runs in fixture mode on an X server of its own (run_script's
XServer) under openbox, which activates its windows as they map as on a
person's desktop, with Qt's accessibility on, on a session bus of the run's own: the
bus starts the accessibility bus and its registry (at-spi2-core) when they
are first asked for. The tree is walked with pyatspi (python3-pyatspi) and
must show:

- at start, and at a second start, the first control Tab reaches (Home)
  heard taking the keyboard once, by its role and name, by a reader
  listening from before the start;
- the browser's window as the application's one window, with no hidden
  frame beside it that only renders out of sight;
- the address field named, and no name or description anywhere holding the
  isolation marks U+2066-U+2069;
- menu items named by their title alone, the shortcut given apart;
- the start page's section titles as headings, its site tiles as buttons
  named by their captions that the keyboard reaches; another tab's start
  page, kept at zero size, not read as showing;
- every tab strip and the tab overview as a page tab list of page tabs named
  by their titles and holding no other text (a site's letter tile), the
  selected tab alone selected; pressing a tab or a card through the Action
  interface selects it; Tab from the address field reaching the strip's
  selected tab, read as focused, and Right and Left moving the focus and
  the selection along the strip; Shift+F10 there opening the tab's menu,
  heard on its first entry and read by the keys, its Reopen Closed Tab
  disabled, Escape leaving the keyboard on the tab; Tab from it heard taking the keyboard
  into the page once, as its document; a hovered tab's close glyph a button named
  "Close Tab" that can be pressed;
- the tab overview, once shown, holding the keyboard: its New Tab button
  focused, the first a reader hears take the keyboard, and Tab moving to its
  Done button, then to the first card, to that card's Close Tab button and
  on to the next card, the cards drawn in that order (from the right in a
  right-to-left language), with nothing nameless heard between, each close
  button described by its card's title; while it is shown, nothing behind
  it reading as showing (the toolbar, the address field, the tab strip),
  with events that tell a reader so, and all of it showing again once it
  closes;
- the address suggestions as a list whose highlighted row, moved by the arrow
  keys, is the selected item, with an event that tells a reader so; each
  row's Fill In button telling the suggestion's text in its description;
- the library as a dialog named by the section it shows, its section
  picker as a combo box named "Bookmarks and History" whose list holds the
  sections with the chosen one alone selected, and History in it
  as a list named "History" whose rows are list items named by their pages' titles and
  addresses, below the date header read as a heading; Tab into the list and Down
  move the focus from row to row, announced as focus changes and read as
  the focused item (Tab heard on the row alone, not on the list first),
  and the row Down selects announced as selected;
- no showing name holding a character of an icon font (a settings card's
  chevron);
- Settings, as it opens, heard taking the keyboard on its chosen section's
  row, with no nameless list after it;
- in settings, the Appearance segments as radio buttons with exactly one
  checked, the Language box named by its label, and choosing "Privacy" in the
  section list through the Action interface opening that page; Tab from
  there leaving a control of the page alone focused, not the section too;
  on every section's page, Tab from the section list going through each of
  its controls in reading order, each heard named and by a control's role,
  into the Appearance segments at the chosen one, and on back to the
  section; Space on a switch heard turning it off and on; a drop-down
  opened by the keys heard on its chosen option, with nothing nameless
  after it, and on the box again once Escape closes it; the group titles
  of the Browsing and Privacy pages read as headings;
- the Privacy page's "Clear Website Data" question with its Cancel button
  alone read as focused; the filter lists' page, opened from its "Filter
  Lists" button through the Action interface, as a window of that name
  whose heading names the blocking level, each list's switch named by its
  title and described by its row's subtitle, an option's switch by its
  caption, the field for a list's address named "Add List"; an added list's
  row with its switch named by the list's title and described by the row's
  subtitle, and its Remove button described by the title, which pressed
  removes the row; the Privacy page's Blocking Level box described by its
  row's subtitle, as is its Clear Website Data button;
- the find bar's field named "Find on page", its count, empty until a
  search is made, read as nothing (no nameless label), then as a label
  ("1 of 3", then "Not found") with Previous and Next enabled only while
  something matches; a page's alert, opened while the find bar has the
  keyboard, as a dialog holding its message and described by it with OK
  alone focused, the find field focused again once it closes, and so its
  confirm, with Cancel alone focused, and its prompt, with its field named
  by the question alone focused; Enter and
  Shift+Enter there heard moving the match in the count's new name, and
  Escape heard giving the keyboard back to the page's document; the bookmark
  button, pressed through the Action interface, named "Remove Bookmark"
  after it was "Add Bookmark"; a secure page's lock beside the address
  named "Secure connection";
- the About window by its title, the program's name as a heading, its links
  as links by their names, the keyboard on the first;
- the library's Bookmarks as a dialog of that name holding a list of that
  name (as Downloads' list is named "Downloads"), the bookmark's row named
  by its page's title and address, and Tab from the search field focusing it;
  a click on its Done heard only where the keyboard ends, not on the button
  the click took away;
- a page's sign-in sheet as a dialog named "Sign In" and described by the
  host's message, its User Name field focused and its Password field read as
  one; signed in wrongly by the keys, the sheet asking again described by
  the failure too, its User Name field heard taking the keyboard once, with
  nothing gone before it; Escape closing it heard on the refusal's page
  alone, once, not on the page it replaced;
- while a page loads (one the site holds open), the progress line as a
  progress bar named by the load's percentage, gone once the page is in;
  Enter on the Reload button reloading it and leaving the keyboard on it;
- a download's question as a dialog named by it with Cancel alone focused,
  and alone read as its default button;
  answered with the keys, the library it opens holding the keyboard in its
  search field, and the finished file's row named by its name and size,
  its Remove from List button described by the name;
- while a file downloads (one the site holds open), its bar in the library's
  Downloads as a progress bar named by the file's name, and no progress bar
  there unnamed; its row read by the file's name once and how far it has come;
  Enter on its Cancel button, reached by Tab, leaving the row read as
  cancelled and the keyboard on its button, heard renamed Remove from List
  once; Tab from the list going into the row the keyboard is on, the older
  file's, to its own Remove from List;
- the shown tab's page as a web document under the window, named by the
  page's title and holding the page's text; another page's own heading and
  link under its document, named by their texts;
- the error page of a page that cannot be loaded with its title as a
  heading, its message naming the site; as the page turns into it, the
  keyboard heard going to its Try Again button, inside a group named by
  the title and described by the message; Enter on it, failing
  again, heard on the retried page and Try Again alone;
- a private tab as a page tab named "Private Tab", its start page telling
  what private browsing keeps, with no frequently visited sites;
- in a narrow window, while the address is edited, Cancel beside the field
  without the bar's buttons; pressed, the bottom bar's buttons by their
  titles, Forward read as disabled, without the wide toolbar's More; the
  toolbar hidden from the Share button's menu by the keys, heard only where
  the keyboard ends, not on the button gone with the bar, the bar in its
  place a button named "Show Toolbar",
  described by the address it shows, that the keyboard reaches; Enter on it bringing the toolbar back, and a reader
  hearing the keyboard go to something named (the page), not to a nameless
  filler;
- a page clicked into heard taking the keyboard as its document, with
  nothing heard before it; reloaded there, the new document heard taking
  it; Ctrl+T from the page heard moving it to the new tab's address field,
  with nothing nameless heard between, and Ctrl+T and Ctrl+Shift+N in that
  field, which keeps the keyboard, heard bringing it to the next tab's;
- the More menu, opened by Enter on its button, heard on its first line;
  walked with the arrow keys, reading Zoom In, Zoom Out and "Actual Size
  (115%)" once Ctrl+= has zoomed the page; Right into its blocking
  submenu reading the blocked count first, as a disabled line, and Down
  from it the first level, one level checked; the open menu and submenu among the application's
  windows; a page's menu, asked for from the keyboard, heard on its first
  entry and reading its entries by their names as the arrow keys walk it,
  its disabled Forward too; the address field's own menu, asked for from
  the keyboard, heard on its first usable entry, naming its entries by
  their titles alone, each shortcut told as the entry's accelerator;
- announcements heard as a reader hears them, with their texts and how
  urgently they are to be said. The browser itself makes none, so the native
  layer's test program that announces from its window is run here, on the
  same display and bus, for its announcements to be heard; so are its tests
  of what a reader hears take the keyboard (the window's focus sink parking
  it, heard as nothing; a section list, heard as its row; Tab past a
  drawing that takes no keys, heard only where it lands), and that a name
  or description given again unchanged is no news, nor a relabelled
  button's shown text beside its new name, nor a progress step of the list
  row the keyboard is on, whose new reading as its progress ends is.

Every wait has a deadline; the run fails with what it saw.

With --language, the program runs in that language (a catalog's code,
such as de or ar), on a library it cannot open, and only the checks that
go by the catalogs' texts run: the notice that the library runs in
memory, as a dialog named by it and described by the reason, its OK
focused and its default, closed by Enter; the address field, the tab
overview, a page's alert over the find bar and the progress line. With
--dpi, on a desktop scaled to that Xft.dpi, where a reader is told the
address field, the selected tab, the page and its text are, and what it
finds at the field's centre, is where they are drawn in the screen's pixels.

With --late-reader, the desktop's switch for readers (org.a11y.Status) is
off as the program starts, on a desktop scaled to 150%, and is turned on
once the program shows its pages, as a person turns a reader on: while
it is off the program registers nothing; once it is on, the program is read
(the address field, where things are in the screen's pixels, the
suggestions and the news of their selection, Settings heard taking the
keyboard and walked); turned off and on again, it is still read, in the
screen's pixels.

With --desktop, the desktop is another: XFCE's window manager (xfwm4) in
openbox's place, and IBus with its Japanese engine (anthy) the keys go
through. There, the first control is heard taking the keyboard at start, and
the main path reads as under openbox (the address field, the window, the tab
strip, the suggestions typed through the engine); the find bar, opened by
the keys, is heard taking the keyboard and counts what is typed into it, and
a page's alert over it, closed, is heard giving the keyboard back to its
field; Settings and the About window, closed as a person closes them
(Alt+F4, the window manager's), are heard giving it back to the address
field; the window minimised reads by its name, and restored is heard giving
it back there too, as it is put full screen and back if it was deactivated
meanwhile, no window heard activated without a name; a second start with a
link, while another program's window is in front and again while the window
is minimised, is heard bringing the window to the front with the keyboard on
something named, and its new tab selected; and text the engine composes and
commits into the address field is told as text inserted.

usage: accessibility_check.py PATH_TO_PELLIX [PATH_TO_LAYER_TESTS]
       accessibility_check.py PATH_TO_PELLIX --language CODE [--dpi DPI]
       accessibility_check.py PATH_TO_PELLIX --late-reader
       accessibility_check.py PATH_TO_PELLIX --desktop
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
from datetime import date

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", ".."))
from run_script import (APP_ID, Browser, Failure, InputMethod, Pages, SessionBus, WindowManager, XServer,  # noqa: E402
                        print_log_tail, set_dpi, x_step)

DEADLINE_SECS = 20
ISOLATION_MARKS = ("\u2066", "\u2067", "\u2068", "\u2069")
# Set by the progress check once it has read the progress line: until then
# the slow page stays loading.
SLOW_PAGE_HELD = threading.Event()
# Likewise set by the download check: until then the file stays downloading.
DOWNLOAD_HELD = threading.Event()
PAGES = {"/a.html": "<title>Alpha page</title><p>a", "/b.html": "<title>Beta page</title><p>b",
         "/find.html": '<title>Tides</title><h2>Shore</h2><p>tide, tide and tide <a href="/a.html">Harbour walk</a>',
         "/members.html": {"html": "<title>Members</title><p>m", "user": "ann", "password": "s3cret"},
         "/slow.html": {"html": "<title>Slow page</title>" + "<p>slow" * 400, "held": SLOW_PAGE_HELD},
         "/files.html": '<title>Files</title><a id="tides" href="/tides.bin">Tides</a>'
                        '<a id="notes" href="/notes.bin">Notes</a>',
         "/tides.bin": {"html": "tide " * 400, "attachment": "tides.bin", "held": DOWNLOAD_HELD},
         "/notes.bin": {"html": "notes", "attachment": "notes.bin"}}


# The language the program runs in; its names are read from the catalogs.
LANGUAGE = "en"
# The local day on which the checks visit their pages.
VISITS_DAY = None
RIGHT_TO_LEFT = ("ar",)  # of the languages the walks run in
CATALOGS = (os.path.join(SOURCE_ROOT, "app", "catalog"), os.path.join(SOURCE_ROOT, "vuro-localization", "catalog"))


def catalog_texts(language):
    """The one-line texts, by key, of the framework's catalog and the
    browser's over it, in that language over English (the browser's
    catalog gives the framework's texts in the languages the framework's
    lacks)."""
    texts = {}
    for folder in reversed(CATALOGS):
        for code in dict.fromkeys(("en", language.split("-")[0], language)):
            path = os.path.join(folder, code + ".ftl")
            if not os.path.exists(path):
                continue
            with open(path, encoding="utf-8") as catalog:
                for line in catalog:
                    key, equals, text = line.partition(" = ")
                    if equals and re.fullmatch(r"[a-z0-9_]+", key):
                        texts[key] = text.rstrip("\n")
    return texts


def say(key):
    """The text the program shows for a catalog key in the run's language."""
    if not hasattr(say, "texts"):
        say.texts = catalog_texts(LANGUAGE)
    return say.texts[key]


def went_away(error):
    """Whether AT-SPI refused a read because the node has gone (the window
    changing as it was read); a later read finds the window as it is now."""
    return "No such object path" in str(error)


def wait_until(what, probe, seconds=DEADLINE_SECS, shows=None):
    """The first true answer of probe(); fails after the deadline, saying
    what shows() read last when given."""
    deadline = time.monotonic() + seconds
    pause = threading.Event()
    while True:
        try:
            answer = probe()
        except Exception as error:
            if not went_away(error):
                raise
            answer = None
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise Failure(f"{what}: not within {seconds} s" + (f"; {shows()}" if shows else ""))
        pause.wait(0.1)  # a poll interval, bounded by the deadline above


def run_steps(browser, what, steps):
    """Runs the automation steps in order; fails at the first refused, saying what it was for."""
    for step in steps:
        reply = browser.ask(step)
        if reply.get("ok") is not True:
            raise Failure(f"{what}: {step}: {reply}")


class Reader:
    """The program's accessible tree as pyatspi reads it."""

    def __init__(self, pyatspi, pid):
        self.at = pyatspi
        self.pid = pid
        self.app = wait_until("the program's accessible application", self.find_app, 30)

    def find_app(self):
        for app in self.at.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == self.pid and app.childCount > 0:
                return app
        return None

    def nodes(self, root=None, showing=False):
        """Every node below root (the application), depth first; the cache is
        dropped first so states and names are read as they are now. With
        showing, only the showing ones: nothing inside a node that is not
        showing shows, and the walk passes such a node over whole."""
        root = root or self.app
        root.clear_cache()
        found, stack = [], [root]
        while stack:
            node = stack.pop()
            try:
                if showing and node is not root and not self.showing(node):
                    continue
                found.append(node)
                stack.extend(child for child in reversed(list(node)) if child is not None)
            except Exception:  # a node that went away while walked
                continue
        return found

    def role(self, node):
        return node.getRole()

    def states(self, node):
        return node.getState()

    def showing(self, node):
        return self.states(node).contains(self.at.STATE_SHOWING)

    def selected(self, node):
        return self.states(node).contains(self.at.STATE_SELECTED)

    def checked(self, node):
        return self.states(node).contains(self.at.STATE_CHECKED)

    def with_role(self, role, root=None, showing=True):
        return [n for n in self.nodes(root, showing) if n.getRole() == role]

    def named(self, role, name, root=None):
        return [n for n in self.with_role(role, root) if n.name == name]

    def inside(self, node, role):
        parent = node.parent
        while parent is not None:
            if parent.getRole() == role:
                return True
            parent = parent.parent
        return False

    def act(self, node, names):
        """Runs the first of the node's actions called one of names."""
        action = node.queryAction()
        offered = [action.getName(i) for i in range(action.nActions)]
        for i, name in enumerate(offered):
            if name.lower() in names:
                action.doAction(i)
                return
        raise Failure(f"{node.getRoleName()} {node.name!r} offers no {names} action, only {offered}")

    def listen(self, kind):
        """Starts keeping the events of that kind; drain() returns those
        delivered since the last call."""
        return Events(self.at, kind)

    def describe(self, nodes):
        return [(n.getRoleName(), n.name, [self.at.stateToString(s) for s in self.states(n).getStates()
                                           if s in (self.at.STATE_SELECTED, self.at.STATE_CHECKED)]) for n in nodes]


class Events:
    def __init__(self, pyatspi, kind):
        from gi.repository import GLib
        self.at, self.kind, self.context, self.kept = pyatspi, kind, GLib.MainContext.default(), []
        self.at.Registry.registerEventListener(self.kept.append, kind)

    def drain(self):
        while self.context.iteration(False):
            pass
        events, self.kept[:] = list(self.kept), []
        return events

    def stop(self):
        self.at.Registry.deregisterEventListener(self.kept.append, self.kind)


def icon_glyph(text):
    """A character of an icon font's own, which a reader spells out as unknown."""
    return any("\ue000" <= c <= "\uf8ff" for c in text)


def check_marks(reader, root=None):
    """No name or description holds an isolation mark or an icon font's
    glyph, nor a menu item's a shortcut after a tab, and no description
    says the name again."""
    wrong = []
    for node in reader.nodes(root):
        for text in (node.name or "", node.description or ""):
            if (any(mark in text for mark in ISOLATION_MARKS) or (reader.showing(node) and icon_glyph(text))
                    or (node.getRole() == reader.at.ROLE_MENU_ITEM and "\t" in text)):
                wrong.append((node.getRoleName(), text))
        if node.name and node.description == node.name and reader.showing(node):
            wrong.append((node.getRoleName(), f"{node.name} (described by its name)"))
    if wrong:
        raise Failure(f"names or descriptions hold isolation marks, icon glyphs or shortcuts, "
                      f"or repeat the name: {wrong[:12]}")


def check_texts(reader):
    check_marks(reader)
    items = {n.name for n in reader.nodes() if n.getRole() == reader.at.ROLE_MENU_ITEM}
    for title in ("Zoom In", "Back", "Tab 1"):
        if title not in items:
            raise Failure(f"no menu item named {title!r} among {sorted(items)}")


def check_first_focus(reader, browser, news):
    """At start the keyboard is in the window, on the first control Tab
    reaches (Home, as Back and Forward have nowhere to go), and a reader,
    listening from before the program started, hears that control take it
    once, by its role and name, and nothing else, where it heard nothing."""
    heard = []

    def hear():  # news of this program's, not of the one before it
        for event in news.drain():
            try:
                if event.detail1 == 1 and event.source.get_application().get_process_id() == reader.pid:
                    heard.append((event.source.getRoleName(), event.source.name))
            except Exception:  # the program before, gone
                continue
        return ("push button", say("home")) in heard
    try:
        wait_until("the first control heard taking the keyboard at start", hear,
                   shows=lambda: f"heard {heard}, focused now {focused_controls(reader)}")
        run_steps(browser, "the program did not settle", ({"op": "wait_idle"},))
        hear()
    finally:
        news.stop()
    if heard != [("push button", say("home"))]:
        raise Failure(f"at start a reader heard {heard}, not the first control alone, once")


def check_address_field(reader):
    if not address_field(reader):
        texts = reader.describe(reader.with_role(reader.at.ROLE_TEXT))
        raise Failure(f"no text field named {say('settings_address_bar')!r}; text fields: {texts}")


def check_windows(reader):
    """The application's windows, with the browser's alone open, are that
    window: no hidden frame a page or a quick widget renders into."""
    reader.app.clear_cache()
    windows = [(n.getRoleName(), n.name, reader.showing(n)) for n in reader.app if n is not None]
    if windows != [("frame", "Pellix", True)]:
        raise Failure(f"the application's windows are not the browser's alone (role, name, showing): {windows}")


def check_headings(reader, titles):
    def headings():
        found = {n.name for n in reader.with_role(reader.at.ROLE_HEADING)}
        return found if all(title in found for title in titles) else None
    wait_until(f"headings {titles}", headings)


def check_start_tiles(reader, browser):
    """The start page's site tiles read as buttons named by their captions,
    which the keyboard can reach; another tab's start page, kept out of
    sight, is not read as showing."""
    seen = []
    run_steps(browser, "a second new tab did not open", (
        {"op": "menu", "id": "menu_new_tab"},
        {"op": "wait_for", "id": "tab:4"}))
    try:
        wait_until("one showing start page of the two tabs that have one", lambda: len(
            reader.named(reader.at.ROLE_HEADING, "Frequently Visited")) == 1)
    except Failure as failure:
        raise Failure(f"{failure}; showing: {len(reader.named(reader.at.ROLE_HEADING, 'Frequently Visited'))}")
    finally:
        run_steps(browser, "the second new tab did not close", (
            {"op": "menu", "id": "menu_close_tab"},
            {"op": "assert_missing", "id": "tab:4"}))

    def tiles():
        seen[:] = [(n.name, reader.states(n).contains(reader.at.STATE_FOCUSABLE))
                   for n in reader.with_role(reader.at.ROLE_PUSH_BUTTON) if n.name in ("Alpha page", "Beta page")]
        return seen and all(focusable for _, focusable in seen)
    try:
        wait_until("the frequently visited tiles as focusable buttons named by their captions", tiles)
    except Failure as failure:
        unnamed = [n.name for n in reader.with_role(reader.at.ROLE_PANEL) if not n.name][:4]
        raise Failure(f"{failure}; tiles read (name, focusable): {seen}, unnamed panels: {len(unnamed)}")
    # Tab from the address field goes round the bars and on to a tile.
    x_step(browser, "x_click", {"id": "address"})
    wait_until("the address field focused after a click", lambda: focused_controls(reader) == ["Address Bar"])
    tab_to(reader, browser, ("Alpha page", "Beta page"), "a tile of the start page")


def tab_to(reader, browser, names, what):
    """Presses Tab until a reader hears a control of one of those names take
    the keyboard, and then reads it as focused; fails with what it heard on
    the way after more Tabs than the bars have controls. A page's document
    takes the keyboard without reading as the window's focus."""
    heard = reader.listen("object:state-changed:focused")
    try:
        heard.drain()
        stops = [focused_controls(reader)]
        while not any(name in names for name in stops[-1]):
            if len(stops) > TABS_TO_STRIP:
                raise Failure(f"Tab did not reach {what}; a reader heard {stops}")
            x_step(browser, "x_key", {"keys": "Tab"})
            try:
                stops.append(wait_until("the focus moved on by Tab", lambda: [
                    e.source.name for e in heard.drain() if e.detail1 == 1 and e.source is not None], 3))
            except Failure:  # a Tab that moved the keyboard nowhere
                stops.append([])
        wait_until(f"{what} read as focused", lambda: any(name in names for name in focused_controls(reader)),
                   shows=lambda: f"focused: {focused_controls(reader)}")
    finally:
        heard.stop()


def page_tabs(reader, list_root=None):
    """The showing page tabs inside a page tab list, with their names."""
    return [n for n in reader.with_role(reader.at.ROLE_PAGE_TAB, list_root)
            if reader.inside(n, reader.at.ROLE_PAGE_TAB_LIST)]


def selected_tab_names(reader):
    return [n.name for n in page_tabs(reader) if reader.selected(n)]


def check_no_stray_labels(reader, tabs, what):
    """A tab is read by its title alone: the letter drawn for a site
    without a favicon is no text inside it."""
    stray = [(tab.name, n.name) for tab in tabs for n in reader.with_role(reader.at.ROLE_LABEL, tab)
             if n.name and n.name != tab.name]
    if stray:
        raise Failure(f"{what} hold labels besides their titles: {stray}")


# A strip tab's menu, as the keys walk it: (name, enabled).
TAB_MENU = [("Duplicate Tab", True), ("Close Tab", True), ("Close Other Tabs", True), ("Reopen Closed Tab", False)]
# More than the bar's controls after the address field.
TABS_TO_STRIP = 12


def check_tab_strip(reader, browser):
    tabs = wait_until("three page tabs in a page tab list", lambda: len(page_tabs(reader)) >= 3 and page_tabs(reader))
    names = [n.name for n in tabs]
    if names[:2] != ["Alpha page", "Beta page"]:
        raise Failure(f"the page tabs are not named by their titles: {names}")
    check_no_stray_labels(reader, tabs, "the strip's tabs")
    selected = [n.name for n in tabs if reader.selected(n)]
    if len(selected) != 1 or selected[0] == "Alpha page":
        raise Failure(f"not exactly the last opened tab is selected: {reader.describe(tabs)}")
    reader.act(tabs[0], ("press", "activate", "click"))
    wait_until("the first tab selected after pressing it", lambda: selected_tab_names(reader) == ["Alpha page"])
    reply = browser.ask({"op": "web_eval", "id": "page:1", "script": "document.title", "text": "Alpha page"})
    if reply.get("ok") is not True:
        raise Failure(f"the pressed tab's page is not the one shown: {reply}")
    # Tab from the address field lands on the selected tab, the strip's one
    # stop, and a reader hears it focused; Right moves to the next tab and
    # picks it, and Left goes back.
    x_step(browser, "x_click", {"id": "address"})
    tab_to(reader, browser, ("Alpha page",), "the strip's selected tab")
    wait_until("the selected tab alone focused after Tab from the address field",
               lambda: focused_controls(reader) == ["Alpha page"])
    x_step(browser, "x_key", {"keys": "Right"})
    wait_until("the next tab focused and selected after Right", lambda: focused_controls(
        reader) == ["Beta page"] and selected_tab_names(reader) == ["Beta page"])
    x_step(browser, "x_key", {"keys": "Left"})
    wait_until("the first tab focused and selected again after Left", lambda: focused_controls(
        reader) == ["Alpha page"] and selected_tab_names(reader) == ["Alpha page"])
    # The tab's menu, with no tab closed yet to reopen; closed, the keyboard is back on the tab.
    check_menu_by_keys(reader, browser, "the strip tab's menu", TAB_MENU)
    wait_until("the tab focused again once its menu closed", lambda: focused_controls(reader) == ["Alpha page"])
    tab_into_page(reader, browser)
    # The close button a hovered tab shows is a button a reader can press.
    x_step(browser, "x_move", {"id": "tab:2"})
    seen = []

    def close_button():
        tab = [n for n in page_tabs(reader) if n.name == "Beta page"]
        seen[:] = [(n.getRoleName(), n.name) for n in reader.nodes(tab[0]) if n is not tab[0] and (
            n.getRole() != reader.at.ROLE_FILLER or n.name)] if tab else []
        buttons = reader.named(reader.at.ROLE_PUSH_BUTTON, "Close Tab", tab[0]) if tab else []
        actions = buttons[0].queryAction() if buttons else None
        return actions and "press" in [actions.getName(i).lower() for i in range(actions.nActions)]
    try:
        wait_until("a hovered tab's close button as a button named 'Close Tab' that can be pressed", close_button,
                   shows=lambda: f"read inside the tab: {seen}")
    finally:
        x_step(browser, "x_move", {"id": "address"})


def tab_into_page(reader, browser):
    """Tab from the strip's selected tab is heard taking the keyboard into
    its page once, as its document, up to Shift+Tab back to the tab: the
    engine, moving its own focus to the document, told of it again."""
    heard = reader.listen("object:state-changed:focused")
    news = []
    try:
        heard.drain()
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until("the page's document heard taking the keyboard after Tab", lambda: news.extend(
            focus_heard(heard)) or ("document web", "Alpha page") in [(r, n) for r, n, _ in news],
            shows=lambda: f"heard {[(r, n) for r, n, _ in news]}")
        x_step(browser, "x_key", {"keys": "shift+Tab"})
        wait_until("the strip's tab heard taking the keyboard back after Shift+Tab", lambda: news.extend(
            focus_heard(heard)) or ("page tab", "Alpha page") in [(r, n) for r, n, _ in news],
            shows=lambda: f"heard {[(r, n) for r, n, _ in news]}")
    finally:
        heard.stop()
    if [(r, n) for r, n, _ in news] != [("document web", "Alpha page"), ("page tab", "Alpha page")]:
        raise Failure(f"Tab into the page and Shift+Tab back to its tab were heard on "
                      f"{[(r, n) for r, n, _ in news]}")


def check_page_content(reader):
    """The shown tab's page is there for a reader under the window: a web
    document named by the page's title that holds the page's text."""
    seen = []

    def document():
        seen[:] = [(n.name, n.childCount) for n in reader.with_role(reader.at.ROLE_DOCUMENT_WEB)]
        return [n for n in reader.named(reader.at.ROLE_DOCUMENT_WEB, "Alpha page") if any(
            reader.at.ROLE_LABEL == node.getRole() and node.name.strip() == "a" for node in reader.nodes(n))]
    wait_until("the shown page as a web document named 'Alpha page' holding its text", document,
               shows=lambda: f"showing web documents (name, children): {seen}")


def focused_controls(reader):
    """The names of the showing nodes with the keyboard focus; a page keeps
    its own focused document, which is not the window's focus."""
    return [n.name for n in reader.nodes(showing=True) if n.getRole() != reader.at.ROLE_DOCUMENT_WEB
            and reader.states(n).contains(reader.at.STATE_FOCUSED)]


def library_list_named(reader, section):
    """Waits for the library's list, showing in its dialog, named by the
    section it lists; a reader heard an unnamed list."""
    lists = []

    def named():
        lists[:] = [n.name for dialog in reader.named(reader.at.ROLE_DIALOG, section)
                    for n in reader.with_role(reader.at.ROLE_LIST, dialog)]
        return section in lists
    wait_until(f"the library's list named {section!r}", named, shows=lambda: f"its lists read: {lists}")


def focus_heard(events):
    """The (role, name, path) of what the drained focus news tell took the
    keyboard; a node gone since reads as ("gone", None, None)."""
    heard = []
    for event in events.drain():
        if event.detail1 != 1 or event.source is None:
            continue
        try:
            heard.append((event.source.getRoleName(), event.source.name, event.source.path))
        except Exception as error:
            if not went_away(error):
                raise
            heard.append(("gone", None, None))
    return heard


def check_page_keyboard(reader, browser):
    """The keyboard going into a page, clicked, is heard on its document
    alone, not on a nameless filler first; reloaded there, a reader hears
    the new document take it, not left on the one that is gone; and Ctrl+T
    from the page is heard on the new tab's address field, with nothing
    nameless between; Ctrl+T and Ctrl+Shift+N there, in the field that keeps
    the keyboard, heard bringing it to the next new tab's field."""
    heard = reader.listen("object:state-changed:focused")
    news, faults = [], []

    def heard_taking(what, role, name, other_than=None):
        """What was heard before the node of that role and name (and not at
        that path) took the keyboard, and the node's path."""
        news.clear()

        def heard_so_far():  # how many news up to and with the node's, or 0
            news.extend(focus_heard(heard))
            return next((i + 1 for i, (r, n, path) in enumerate(news) if (r, n) == (role, name) and path != other_than),
                        0)
        try:
            count = wait_until(f"{what} heard taking the keyboard", heard_so_far,
                               shows=lambda: f"heard {[(r, n) for r, n, _ in news]}")
        except Failure as failure:
            faults.append(str(failure))
            return [], None
        return [(r, n) for r, n, _ in news[:count - 1]], news[count - 1][2]

    def strip_tabs():
        lists = reader.with_role(reader.at.ROLE_PAGE_TAB_LIST)
        return len(page_tabs(reader, lists[0])) if lists else 0
    try:
        tabs = strip_tabs()
        # On the newest visit, which the reload keeps the newest in History.
        x_step(browser, "x_key", {"keys": "ctrl+2"})
        wait_until("the second tab's page", lambda: reader.named(reader.at.ROLE_DOCUMENT_WEB, "Beta page"))
        heard.drain()
        x_step(browser, "x_click", {"id": "page:2", "x": 0.5, "y": 0.5})
        before, document = heard_taking("the page's document", "document web", "Beta page")
        if before:
            faults.append(f"clicked into, the page was heard taking the keyboard after {before}")
        x_step(browser, "x_key", {"keys": "ctrl+r"})
        heard_taking("the reloaded page's new document", "document web", "Beta page", other_than=document)
        x_step(browser, "x_key", {"keys": "ctrl+t"})
        try:
            before, _ = heard_taking("the new tab's address field", "text", "Address Bar")
            if [role for role, name in before if not name]:
                faults.append(f"after Ctrl+T from the page, a reader heard something nameless take the keyboard "
                              f"before the new tab's field: {before}")
            # From the field, which keeps the keyboard, another new tab is
            # heard coming to it, a private one too.
            for keys in ("ctrl+t", "ctrl+shift+n"):
                opened = strip_tabs() + 1
                x_step(browser, "x_key", {"keys": keys})
                wait_until(f"a new tab in the strip after {keys}", lambda: strip_tabs() == opened)
                before, _ = heard_taking(f"the address field, after {keys} in it,", "text", "Address Bar")
                if before:
                    faults.append(f"after {keys} in the address field, a reader heard {before} before the field")
        finally:
            while strip_tabs() > tabs:  # the new tabs are the last
                left = strip_tabs() - 1
                x_step(browser, "x_key", {"keys": "ctrl+9"})
                wait_until("the last tab selected", lambda: reader.selected(page_tabs(
                    reader, reader.with_role(reader.at.ROLE_PAGE_TAB_LIST)[0])[-1]))
                run_steps(browser, "the new tab did not close", ({"op": "menu", "id": "menu_close_tab"},))
                wait_until("the new tab closed", lambda: strip_tabs() == left)
            x_step(browser, "x_key", {"keys": "ctrl+1"})  # back to the page, as the checks after expect
            check_page_content(reader)
    finally:
        heard.stop()
    if faults:
        raise Failure("; ".join(faults))


def index_path(node):
    """Where the node sits below the application: its index in its parent,
    and its parent's, and so on up."""
    path = []
    while node is not None and node.parent is not None:
        path.append(node.getIndexInParent())
        node = node.parent
    return tuple(reversed(path))


def address_field(reader):
    """The showing address field, or None."""
    fields = reader.named(reader.at.ROLE_TEXT, say("settings_address_bar"))
    return fields[0] if fields else None


def showing_behind(reader, overview_list, address):
    """The showing nodes that lie behind the overview: neither in it nor
    around it. The overview is the widest node around its tab list that
    does not hold the address field (at `address`)."""
    inside = index_path(overview_list)
    shared = 0
    while shared < min(len(address), len(inside)) and address[shared] == inside[shared]:
        shared += 1
    cover = inside[:shared + 1]
    found, stack = [], [(reader.app, ())]
    reader.app.clear_cache()
    while stack:
        node, path = stack.pop()
        try:
            if path[:len(cover)] == cover:
                continue
            if cover[:len(path)] != path and reader.showing(node):
                found.append((node.getRoleName(), node.name))
            stack.extend((child, path + (i,)) for i, child in enumerate(node) if child is not None)
        except Exception:  # a node that went away while walked
            continue
    return found


def heard_around(reader, events, path, shown):
    """Whether a reader was told that a node around `path` started (or
    stopped) showing."""
    for event in events:
        if event.source is not None and event.detail1 == (1 if shown else 0):
            try:
                around = index_path(event.source)
            except Exception:  # a node that went away since
                continue
            if path[:len(around)] == around:
                return True
    return False


def missed(what, probe):
    """The failure of waiting for probe(), as a list of none or one."""
    try:
        wait_until(what, probe)
        return []
    except Failure as failure:
        return [str(failure)]


def check_overview(reader, browser, showing_news):
    x_step(browser, "x_click", {"id": "address"})  # the window takes the keyboard
    address = index_path(wait_until("the address field", lambda: address_field(reader)))
    showing_news.drain()
    heard = []
    taken = reader.listen("object:state-changed:focused")
    taken.drain()
    reply = browser.ask({"op": "menu", "id": "menu_show_tabs"})
    if reply.get("ok") is not True:
        taken.stop()
        raise Failure(f"the overview did not open: {reply}")
    browser.ask({"op": "wait_for", "id": "overview", "timeout_secs": DEADLINE_SECS})

    def cards():
        # The overview's list comes after the strip's in the window.
        lists = reader.with_role(reader.at.ROLE_PAGE_TAB_LIST)
        found = page_tabs(reader, lists[-1]) if lists else []
        return (lists[-1], found) if len(found) >= 3 else None
    overview_list, cards = wait_until("the overview's cards as page tabs in a page tab list", cards)
    # Behind the overview a screen reader finds nothing a sighted person
    # could see or reach, and is told so; these faults are raised once it is
    # closed, so that the checks after it still run.
    faults = []
    behind = showing_behind(reader, overview_list, address)
    if behind:
        faults.append(f"{len(behind)} nodes behind the overview read as showing, among them "
                      f"{([n for n in behind if n[1]] or behind)[:12]}")
    else:
        faults.extend(missed("an event telling a reader the bars behind the overview stopped showing",
                             lambda: heard.extend(showing_news.drain()) or heard_around(reader, heard, address, False)))
    # The overview holds the keyboard: a screen reader hears its first
    # control focused, and Tab reaches its Done button, not the bars behind.
    new_tab, done, close_tab = say("new_tab"), say("done"), say("close_tab")
    wait_until("the overview's New Tab button alone focused", lambda: focused_controls(reader) == [new_tab])
    # ... and hears it first: the overview itself, nameless, never takes the keyboard on the way.
    first = []
    try:
        wait_until("a reader told that New Tab took the keyboard", lambda: first.extend(
            (e.source.getRoleName(), e.source.name) for e in taken.drain() if e.detail1 == 1 and e.source is not None)
            or ("push button", new_tab) in first)
    finally:
        taken.stop()
    if first[0] != ("push button", new_tab):
        faults.append(f"as the overview opened, a reader heard the keyboard go to {first}")
    # Tab goes from card to card in the order they are drawn, which a
    # right-to-left language mirrors: the first card is the rightmost.
    lefts = [card.queryComponent().getExtents(0).x for card in cards]
    if lefts != sorted(lefts, reverse=LANGUAGE in RIGHT_TO_LEFT):
        faults.append(f"the cards are not drawn in the language's reading order: their left edges {lefts}")
    x_step(browser, "x_key", {"keys": "Tab"})
    wait_until("Done alone focused after Tab", lambda: focused_controls(reader) == [done])
    # The cards are reached too, each before its close button and on to the
    # next card, with nothing nameless heard on the way (what is drawn over
    # a preview); every close button reads "Close Tab", and its description
    # tells whose.
    passing, passed = reader.listen("object:state-changed:focused"), []
    try:
        passing.drain()
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until("the first card alone focused after Tab", lambda: focused_controls(reader) == ["Alpha page"])
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until("the first card's close button alone focused after Tab",
                   lambda: focused_controls(reader) == [close_tab])
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until("the second card heard taking the keyboard after Tab from the first's close button",
                   lambda: passed.extend((role, name) for role, name, _ in focus_heard(passing))
                   or ("page tab", "Beta page") in passed, shows=lambda: f"heard {passed}")
    finally:
        passing.stop()
    if passed != [("page tab", "Alpha page"), ("push button", close_tab), ("page tab", "Beta page")]:
        faults.append(f"Tab from the first card over its close button to the next was heard on {passed}")
    closes = [[(n.name, n.description) for n in reader.with_role(reader.at.ROLE_PUSH_BUTTON, card)] for card in cards]
    if closes != [[(close_tab, card.name)] for card in cards]:
        raise Failure(f"the cards' close buttons are not described by their cards' titles: {closes}")
    names = [n.name for n in cards]
    selected = [n.name for n in cards if reader.selected(n)]
    if names[:2] != ["Alpha page", "Beta page"] or selected != ["Alpha page"]:
        raise Failure(f"the cards are not named by their titles with the selected tab's alone selected: "
                      f"{reader.describe(cards)}")
    check_no_stray_labels(reader, cards, "the overview's cards")
    card = cards[1]
    reader.act(card, ("press", "activate", "click"))
    wait_until("the overview closed on the pressed card", lambda: browser.ask(
        {"op": "assert_missing", "id": "overview"}).get("ok") is True)
    wait_until("the pressed card's tab selected", lambda: selected_tab_names(reader) == ["Beta page"])
    wait_until("the address field showing again once the overview closed", lambda: address_field(reader))
    if not behind:
        faults.extend(missed("an event telling a reader the bars showed again", lambda: heard.extend(
            showing_news.drain()) or heard_around(reader, heard, address, True)))
    showing_news.stop()
    if faults:
        raise Failure("; ".join(faults))


def check_suggestions(reader, browser):
    x_step(browser, "x_click", {"id": "address"})
    x_step(browser, "x_type", {"text": "news"})

    def items():
        lists = reader.with_role(reader.at.ROLE_LIST)
        rows = [n for root in lists for n in reader.with_role(reader.at.ROLE_LIST_ITEM, root)]
        return rows if len(rows) >= 2 else None
    rows = wait_until("suggestion rows as list items of a list", items)
    if not all(row.name for row in rows):
        raise Failure(f"unnamed suggestion rows: {reader.describe(rows)}")
    check_marks(reader)  # the rows' texts name the search engine

    # Every engine suggestion has a Fill In button: a reader, which reads the
    # button alone, tells them apart by the text each one fills in.
    def fill_ins():
        found = [(button, row) for row in items() or []
                 for button in reader.with_role(reader.at.ROLE_PUSH_BUTTON, row) if button.name == "Fill In"]
        return found if len(found) >= 2 else None
    untold = [(row.name, button.description) for button, row in wait_until(
        "Fill In buttons in two suggestion rows", fill_ins) if not row.name or button.description != row.name]

    def chosen():
        return [i for i, row in enumerate(items() or []) if reader.selected(row)]
    before = chosen()
    if len(before) > 1:
        raise Failure(f"more than one suggestion row selected: {reader.describe(rows)}")
    wanted = before[0] + 1 if before else 0
    # A reader stays in the field and learns of the row only from the event.
    heard = reader.listen("object:state-changed:selected")
    for _ in range(2):
        x_step(browser, "x_key", {"keys": "Down"})
        wait_until(f"suggestion row {wanted} alone selected after the arrow key", lambda: chosen() == [wanted])
        name = items()[wanted].name
        wait_until(f"the reader told that {name!r} is selected",
                   lambda: any(e.detail1 == 1 and e.source.name == name for e in heard.drain()))
        wanted += 1
    heard.stop()
    x_step(browser, "x_key", {"keys": "Escape"})
    if untold:
        raise Failure(f"Fill In buttons that do not tell the suggestion they fill in (row, description): {untold}")


class FocusNews:
    """The names of the nodes the program announces as taking the focus, in
    order; pyatspi delivers them while the default main context runs."""

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.at = pyatspi
        self.context = GLib.MainContext.default()
        self.heard = []
        self.at.Registry.registerEventListener(self.hear, "object:state-changed:focused")

    def hear(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.heard.append((event.source.getRole(), event.source.name or ""))

    def stop(self):
        self.at.Registry.deregisterEventListener(self.hear, "object:state-changed:focused")

    def drain(self):
        """Forgets what was heard so far."""
        while self.context.iteration(False):
            pass
        self.heard.clear()

    def wait_for_item(self, what, text):
        def heard():
            while self.context.iteration(False):
                pass
            return any(role == self.at.ROLE_LIST_ITEM and text in name for role, name in self.heard)
        wait_until(f"{what}: focus news for a list item named with {text!r}; heard {self.heard}", heard)


def check_history(reader, browser):
    x_step(browser, "x_click", {"id": "address"})  # the window takes the keyboard
    news = FocusNews(reader.at)
    try:
        x_step(browser, "x_key", {"keys": "ctrl+y"})
        reply = browser.ask({"op": "wait_for", "id": "history_row:2", "timeout_secs": DEADLINE_SECS})
        if reply.get("ok") is not True:
            raise Failure(f"History did not show two rows: {reply}")

        # Pages visited before midnight are yesterday's once it has passed.
        days = ("Today",) if date.today() == VISITS_DAY else ("Today", "Yesterday")

        def history_list():
            lists = [n for n in reader.with_role(reader.at.ROLE_LIST) if any(
                node.getRole() in (reader.at.ROLE_LIST_ITEM, reader.at.ROLE_HEADING) and node.name in days
                for node in reader.nodes(n))]
            return lists[0] if lists else None

        def history_items():
            found = history_list()
            return reader.with_role(reader.at.ROLE_LIST_ITEM, found) if found else None
        wait_until(f"History's list holding its date header {' or '.join(days)}", history_list)
        # The date header heads the rows of its day: a heading of the list,
        # not a row among them that cannot be chosen.
        header = []

        def heading_first():
            header[:] = [(n.getRoleName(), n.name) for n in history_list() or [] if n is not None][:2]
            return header and header[0][0] == "heading" and header[0][1] in days and header[1][0] == "list item"
        wait_until("the day's date header as a heading before the rows", heading_first,
                   shows=lambda: f"the list's first children read (role, name): {header}")
        items = history_items()
        dialogs, node = [], items[0].parent
        while node is not None:
            if node.getRole() == reader.at.ROLE_DIALOG:
                dialogs.append(node)
            node = node.parent
        if [n.name for n in dialogs] != ["History"]:
            raise Failure(f"the library does not read as a dialog named 'History': {reader.describe(dialogs)}")
        library_list_named(reader, "History")
        names = [n.name for n in items]
        if len(names) < 2 or not names[0].startswith("Beta page") or not names[1].startswith("Alpha page"):
            raise Failure(f"History's rows are not named by their pages, titles first: {reader.describe(items)}")

        def focused_item(text):
            def probe():
                found = [n.name for n in history_items() or [] if reader.states(n).contains(reader.at.STATE_FOCUSED)]
                return found if len(found) == 1 and text in found[0] else None
            return probe
        # From the search field, Tab brings the keyboard to the first row, Down to the next.
        news.drain()
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until("the newest visit alone focused after Tab", focused_item("Beta page"))
        news.wait_for_item("after Tab", "Beta page")
        # The list takes the keyboard for its row: a reader hears the row alone.
        if [name for role, name in news.heard if role != reader.at.ROLE_LIST_ITEM]:
            raise Failure(f"Tab into History's list was heard on more than its row: {news.heard}")
        selections = reader.listen("object:state-changed:selected")
        x_step(browser, "x_key", {"keys": "Down"})
        wait_until("the older visit alone focused after Down", focused_item("Alpha page"))
        news.wait_for_item("after Down", "Alpha page")
        wait_until("the older visit selected after Down", lambda: [
            n.name for n in history_items() or [] if reader.selected(n)] == [names[1]])
        wait_until("an event telling a reader the older visit is selected", lambda: any(
            e.detail1 == 1 and e.source is not None and "Alpha page" in (e.source.name or "")
            for e in selections.drain()))
        selections.stop()
        check_section_picker(reader)
    finally:
        news.stop()
    x_step(browser, "x_key", {"keys": "Escape"})


def check_section_picker(reader):
    """The library's section picker reads by what it is, not by the section
    chosen in it, and its list holds the sections with the chosen one alone
    selected."""
    pickers = [n for n in reader.with_role(reader.at.ROLE_COMBO_BOX) if n.name == "Bookmarks and History"]
    if len(pickers) != 1:
        raise Failure(f"no one combo box named 'Bookmarks and History': "
                      f"{reader.describe(reader.with_role(reader.at.ROLE_COMBO_BOX))}")
    choices = [n for n in reader.nodes(pickers[0]) if n.getRole() == reader.at.ROLE_LIST_ITEM]
    if [n.name for n in choices] != ["Bookmarks", "History", "Downloads"] or [
            n.name for n in choices if reader.selected(n)] != ["History"]:
        raise Failure(f"the section picker's list does not hold the sections with History alone selected: "
                      f"{reader.describe(choices)}")


def window_named(reader, title):
    for node in reader.app:
        if node is not None and node.name == title:
            return node
    return None


# Each settings section, and the control Tab reaches first on its page: on
# General the Appearance segment that is chosen, the segments' one Tab stop.
SETTINGS_PAGES = {"General": "System", "Search": "Search Engine", "Browsing": "Home Page",
                  "Privacy": "Blocking Level"}
CONTROL_ROLES = ("push button", "check box", "radio button", "combo box", "text")


def settings_page_controls(reader, frame):
    """The showing controls of the settings page in reading order, (role,
    name); of a row of radio buttons only the checked one."""
    found = []
    for node in reader.nodes(frame, showing=True):
        if (node.getRole() not in (reader.at.ROLE_LIST, reader.at.ROLE_LIST_ITEM)
                and reader.states(node).contains(reader.at.STATE_FOCUSABLE)
                and (node.getRole() != reader.at.ROLE_RADIO_BUTTON or reader.checked(node))):
            found.append((node.getRoleName(), node.name))
    return found


def walk_settings_page(reader, browser, frame, heard, section):
    """From the section list, Tab goes through every control of the section's
    page in reading order, each read by its role and named, and on back to
    the section; the faults, as a list."""
    first = SETTINGS_PAGES[section]
    wait_until(f"the {section} page showing {first!r}", lambda: [
        n for n in reader.nodes(frame, showing=True) if n.name == first])
    controls = settings_page_controls(reader, frame)
    heard.drain()
    x_step(browser, "x_key", {"keys": " ".join(["Tab"] * (len(controls) + 1))})
    stops = []

    def back_on_section():
        stops.extend((e.source.getRoleName(), e.source.name) for e in heard.drain()
                     if e.detail1 == 1 and e.source is not None and e.source.getRole() != reader.at.ROLE_LIST)
        return stops and stops[-1] == ("list item", section)
    try:
        wait_until(f"Tab through the {section} page and back to its section", back_on_section, 5)
    except Failure as failure:
        return [f"{failure}; heard {stops}, the page shows {controls}"]
    page = stops[:-1]
    faults = []
    if page != controls or not page or page[0][1] != first:
        faults.append(f"Tab on the {section} page does not go through its controls in order from {first!r}: "
                      f"heard {page}, the page shows {controls}")
    odd = [stop for stop in page if not stop[1] or stop[0] not in CONTROL_ROLES]
    if odd:
        faults.append(f"the {section} page has controls a reader hears unnamed or by no control's role: {odd}")
    return faults


def check_switch_heard(reader, browser, frame, heard):
    """Space on a switch turns it, and a reader is told its new state; a
    second Space turns it back."""
    checks = reader.listen("object:state-changed:checked")
    try:
        switch = wait_until("the switch 'Search Suggestions'",
                            lambda: reader.named(reader.at.ROLE_CHECK_BOX, "Search Suggestions", frame))[0]
        was = reader.checked(switch)
        x_step(browser, "x_key", {"keys": "Tab Tab"})
        wait_until("the switch 'Search Suggestions' focused", lambda: [
            e for e in heard.drain() if e.detail1 == 1 and e.source is not None and e.source.name == "Search Suggestions"])
        for turned in (not was, was):
            checks.drain()
            x_step(browser, "x_key", {"keys": "space"})
            wait_until(f"a reader told that the switch is {'on' if turned else 'off'}", lambda: [
                e for e in checks.drain() if e.source is not None and e.source.name == "Search Suggestions"
                and e.detail1 == int(turned)] and reader.checked(switch) == turned)
        x_step(browser, "x_key", {"keys": "shift+Tab shift+Tab"})
        wait_until("the section 'Search' focused again", lambda: [
            e for e in heard.drain() if e.detail1 == 1 and e.source is not None and e.source.name == "Search"])
    finally:
        checks.stop()


def check_open_drop_down_heard(reader, browser, frame, section, name, chosen):
    """From the section's row, Tab reaches the page's first control, the
    drop-down named so: opened by the keys (Alt+Down), it is heard on its
    chosen option, with nothing nameless after it (its list); Escape
    closing it is heard back on the box, and Shift+Tab leaves the keyboard
    on the section again. The faults, as a list."""
    news = reader.listen("object:state-changed:focused")
    opened, closed = [], []

    def hear(into):
        into.extend((role, name) for role, name, _ in focus_heard(news))
        return into

    def heard(into, ends):
        return hear(into) and into[-1] == ends
    try:
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until(f"{name!r} heard taking the keyboard after Tab", lambda: heard([], ("combo box", name)))
        x_step(browser, "x_key", {"keys": "alt+Down"})
        box = reader.named(reader.at.ROLE_COMBO_BOX, name, frame)[0]
        wait_until(f"{name!r}'s list open, heard taking the keyboard", lambda: hear(opened) and reader.states(
            box).contains(reader.at.STATE_EXPANDED), shows=lambda: f"heard {opened}")
        # What a reader heard last before Escape is what it was left on:
        # news told a moment after the option's (the open list's own) comes
        # before the box's.
        x_step(browser, "x_key", {"keys": "Escape"})
        wait_until(f"{name!r} heard taking the keyboard back as its list closed", lambda: heard(
            closed, ("combo box", name)), shows=lambda: f"heard {closed}")
        opened.extend(closed[:-1])
    except Failure as failure:
        return [str(failure)]
    finally:
        x_step(browser, "x_key", {"keys": "shift+Tab"})
        try:
            wait_until(f"the section {section!r} focused again", lambda: heard([], ("list item", section)))
        finally:
            news.stop()
    if opened[-1] != ("list item", chosen) or any(not each for _, each in opened):
        return [f"{name!r} opened by Alt+Down was heard on {opened}, not ending on its chosen option {chosen!r}"]
    return []


def check_settings(reader, browser):
    opening = reader.listen("object:state-changed:focused")
    reply = browser.ask({"op": "context_menu", "id": "more", "item_id": "more_settings"})
    if reply.get("ok") is not True:
        opening.stop()
        raise Failure(f"settings did not open: {reply}")
    heard = reader.listen("object:state-changed:focused")
    try:
        frame = wait_until("the settings window", lambda: window_named(reader, "Settings"))
        faults = check_settings_opening(reader, frame, opening)
        faults += check_settings_window(reader, browser, frame, heard)
    finally:
        heard.stop()
        browser.ask({"op": "close_window", "window": "vuro.preferences"})
    if faults:
        raise Failure("; ".join(faults))


def check_settings_opening(reader, frame, opening):
    """Settings opening is heard taking the keyboard on its chosen section's
    row, and on no nameless list after it; the faults, as a list."""
    news = []
    try:
        wait_until("the chosen section's row heard taking the keyboard as Settings opens", lambda: news.extend(
            focus_heard(opening)) or any(role == "list item" for role, _, _ in news),
            shows=lambda: f"heard {[(role, name) for role, name, _ in news]}")
        # Nothing moves the keyboard before the page's first control shows.
        wait_until("the General page", lambda: reader.named(reader.at.ROLE_RADIO_BUTTON, "Light", frame))
        news.extend(focus_heard(opening))
    except Failure as failure:
        return [str(failure)]
    finally:
        opening.stop()
    lists = [name for role, name, _ in news if role == "list"]
    return [f"as Settings opened, a reader heard a list take the keyboard after its row: "
            f"{[(role, name) for role, name, _ in news]}"] if lists else []


def titles_as_headings(reader, root, what, titles):
    """The titles read as headings below root; the fault, as a list."""
    found = []

    def headings():
        found[:] = [n.name for n in reader.with_role(reader.at.ROLE_HEADING, root)]
        return all(title in found for title in titles)
    try:
        wait_until(f"{what} {titles} as headings", headings, shows=lambda: f"headings read: {found}")
    except Failure as failure:
        return [str(failure)]
    return []


def check_settings_window(reader, browser, frame, heard):
    """The settings window's sections and pages; the faults of the page
    walks, as a list, once the checks after them have run."""
    segments = wait_until("the Appearance segments as radio buttons", lambda: [
        n for n in reader.with_role(reader.at.ROLE_RADIO_BUTTON, frame) if n.name in ("Light", "Dark", "System")])
    if len(segments) != 3 or sum(reader.checked(n) for n in segments) != 1:
        raise Failure(f"not three radio buttons with one checked: {reader.describe(segments)}")
    boxes = [n.name for n in reader.with_role(reader.at.ROLE_CHECK_BOX, frame) if n.name in ("Light", "Dark", "System")]
    if boxes:
        raise Failure(f"Appearance segments read as check boxes: {boxes}")
    combos = [n.name for n in reader.with_role(reader.at.ROLE_COMBO_BOX, frame)]
    if "Language" not in combos:
        raise Failure(f"no combo box named 'Language': {combos}")

    def privacy_page_shown():
        return any(n.name == "Blocking Level" for n in reader.nodes(frame, showing=True))
    if privacy_page_shown():
        raise Failure("the Privacy page shows before it is chosen")
    sections = reader.named(reader.at.ROLE_LIST_ITEM, "Privacy", frame)
    if not sections:
        raise Failure(f"no section list item 'Privacy': {reader.describe(reader.with_role(reader.at.ROLE_LIST_ITEM, frame))}")
    check_marks(reader, frame)
    faults = walk_settings_page(reader, browser, frame, heard, "General")
    for section in ("Search", "Browsing"):
        reader.act(reader.named(reader.at.ROLE_LIST_ITEM, section, frame)[0], ("toggle", "press", "activate", "select"))
        faults.extend(walk_settings_page(reader, browser, frame, heard, section))
        if section == "Search":
            check_switch_heard(reader, browser, frame, heard)
            faults.extend(check_open_drop_down_heard(reader, browser, frame, section, "Search Engine", "DuckDuckGo"))
        else:
            faults.extend(titles_as_headings(reader, frame, "the Browsing page's group titles",
                                             ("Tabs", "Address Bar", "Websites")))
    reader.act(sections[0], ("toggle", "press", "activate", "select"))
    wait_until("the Privacy page shown after choosing it through the Action interface", privacy_page_shown)
    faults.extend(titles_as_headings(reader, frame, "the Privacy page's group title", ("Content Blocking",)))
    check_marks(reader, frame)  # its cards' icons
    # A row's control reads with the row's subtitle as its description.
    levels = [n.description for n in reader.with_role(reader.at.ROLE_COMBO_BOX, frame) if n.name == "Blocking Level"]
    if not levels or not levels[0].startswith("Blocks ads and trackers"):
        raise Failure(f"the Blocking Level box is not described by its row's subtitle: {levels}")
    # An action's row shows its subtitle on the card and its title on the button.
    clears = [n.description for n in reader.named(reader.at.ROLE_PUSH_BUTTON, "Clear Website Data", frame)]
    if len(clears) != 1 or not clears[0].startswith("Removes cookies, site storage"):
        raise Failure(f"the Clear Website Data button is not described by its row's subtitle: {clears}")
    if not reader.selected(sections[0]):
        raise Failure("the chosen section is not selected")
    faults.extend(walk_settings_page(reader, browser, frame, heard, "Privacy"))
    # With the keyboard moved on to the page, its control alone reads as
    # focused: the chosen section read as focused too, and a reader may
    # announce both.
    x_step(browser, "x_key", {"keys": "Tab"})
    seen = []

    def page_control_alone_focused():
        seen[:] = [(n.getRoleName(), n.name) for n in reader.nodes(frame, showing=True)
                   if reader.states(n).contains(reader.at.STATE_FOCUSED)]
        return len(seen) == 1 and seen[0][0] != "list item"
    wait_until("a control of the Privacy page alone focused after Tab", page_control_alone_focused,
               shows=lambda: f"focused: {seen}")
    return faults


def check_question_focus(reader, browser, frame, title):
    """The button titled so asks a question first, in which only the button
    that has the keyboard reads as focused, not the row it sits in too."""
    button = wait_until(f"a button named {title!r}", lambda: reader.named(reader.at.ROLE_PUSH_BUTTON, title, frame))
    reader.act(button[0], ("press", "activate", "click"))
    seen = []

    def cancel_alone_focused():
        seen[:] = focused_controls(reader)
        return seen == ["Cancel"]
    try:
        wait_until(f"a dialog named {title!r}", lambda: reader.named(reader.at.ROLE_DIALOG, title))
        wait_until("the question's Cancel button alone focused", cancel_alone_focused)
    except Failure as failure:
        raise Failure(f"{failure}; focused: {seen}")
    finally:
        x_step(browser, "x_key", {"keys": "Escape"})


def check_filter_lists(reader, browser):
    reply = browser.ask({"op": "context_menu", "id": "more", "item_id": "more_settings"})
    if reply.get("ok") is not True:
        raise Failure(f"settings did not open: {reply}")
    try:
        frame = wait_until("the settings window", lambda: window_named(reader, "Settings"))
        privacy = wait_until("the section list item 'Privacy'",
                             lambda: reader.named(reader.at.ROLE_LIST_ITEM, "Privacy", frame))
        reader.act(privacy[0], ("toggle", "press", "activate", "select"))
        check_question_focus(reader, browser, frame, "Clear Website Data")
        card = wait_until("a button named 'Filter Lists' on the Privacy page",
                          lambda: reader.named(reader.at.ROLE_PUSH_BUTTON, "Filter Lists", frame))
        reader.act(card[0], ("press", "activate", "click"))
        page = wait_until("the window of the filter lists", lambda: window_named(reader, "Filter Lists"))
        # The page opens on a heading naming the blocking level, a fresh
        # profile's being Light.
        headings = []

        def level_heading():
            headings[:] = [n.name for n in reader.with_role(reader.at.ROLE_HEADING, page)]
            return "Light" in headings
        try:
            wait_until("the blocking level as the page's heading", level_heading)
        except Failure as failure:
            raise Failure(f"{failure}; headings: {headings}, labels: "
                          f"{[n.name for n in reader.with_role(reader.at.ROLE_LABEL, page)][:4]}")
        toggles = [n.name for n in reader.with_role(reader.at.ROLE_CHECK_BOX, page)]
        if "EasyList" not in toggles or "" in toggles:
            raise Failure(f"the lists' switches are not named by the lists' titles: {toggles}")
        described = [n.description for n in reader.with_role(reader.at.ROLE_CHECK_BOX, page) if n.name == "EasyList"]
        if len(described) != 1 or not described[0].startswith("Ads · easylist-downloads.adblockplus.org · "):
            raise Failure(f"a list's switch is not described by its row's subtitle: {described}")
        options = [n.description for n in reader.with_role(reader.at.ROLE_CHECK_BOX, page)
                   if n.name == "Block pages on blocked sites"]
        if options != ["Links to a site on a list don't open."]:
            raise Failure(f"the option's switch is not described by its caption: {options}")
        fields = [n.name for n in reader.with_role(reader.at.ROLE_TEXT, page)]
        if fields != ["Add List"]:
            raise Failure(f"the field for a list's address is not named 'Add List': {fields}")
        check_marks(reader, page)
        check_added_list(reader, browser, page)
    finally:
        browser.ask({"op": "close_window", "window": "vuro.settings.Filter Lists"})
        browser.ask({"op": "close_window", "window": "vuro.preferences"})


def check_added_list(reader, browser, page):
    """An added list's row reads its switch named by the list's title and
    described by the row's subtitle, and its Remove button described by the
    title; pressed, the row goes."""
    title = "Harbor Extras"
    run_steps(browser, "the list was not added", (
        {"op": "input", "id": "add_list_url", "text": "https://lists.example/harbor-extras.txt"},
        {"op": "submit", "id": "add_list_url"}))
    seen = []

    def row():
        seen[:] = [(n.getRoleName(), n.name, n.description) for n in reader.nodes(page) if title in (
            n.name, n.description) and n.getRole() in (reader.at.ROLE_CHECK_BOX, reader.at.ROLE_PUSH_BUTTON)]
        return [(role, name, "lists.example" in text if role == "check box" else text)
                for role, name, text in sorted(seen)] == [("check box", title, True), ("push button", "Remove", title)]
    wait_until(f"the added list's switch named {title!r} and described by its row's subtitle, and its Remove button "
               f"described by the title", row,
               shows=lambda: f"read (role, name, description): {seen}")
    remove = [n for n in reader.named(reader.at.ROLE_PUSH_BUTTON, "Remove", page) if n.description == title]
    reader.act(remove[0], ("press", "activate", "click"))
    wait_until("the added list's row gone once its Remove button was pressed", lambda: not [
        n for n in reader.nodes(page, showing=True) if n.name == title])


def check_about(reader, browser):
    """The About window reads by its title, its program name as a heading,
    its links as links by their names, the first of them with the
    keyboard."""
    run_steps(browser, "the About window did not open", ({"op": "navigate", "route": "about"},
                                                         {"op": "wait_for", "id": "about_page"}))
    seen = []
    try:
        window = wait_until("the window 'About Pellix'", lambda: window_named(reader, "About Pellix"))

        def links():
            seen[:] = [(n.name, reader.states(n).contains(reader.at.STATE_FOCUSED))
                       for n in reader.with_role(reader.at.ROLE_LINK, window)]
            return seen == [("Website", True), ("Source Code", False), ("Privacy Policy", False)]
        wait_until("the About window's links named, the first focused", links,
                   shows=lambda: f"links read (name, focused): {seen}")
        faults = titles_as_headings(reader, window, "the About window's program name", ("Pellix",))
        if faults:
            raise Failure(faults[0])
    finally:
        browser.ask({"op": "close_window", "window": "vuro.about"})


def check_bookmarks(reader, browser, address):
    """The library's Bookmarks read as a dialog of that name whose list's
    rows are named by their pages' titles and addresses; Tab from its search
    field brings the keyboard to the first row."""
    x_step(browser, "x_click", {"id": "address"})  # the window takes the keyboard
    row = f"Tides, {address}/find.html"
    rows = []
    try:
        x_step(browser, "x_key", {"keys": "ctrl+alt+b"})
        run_steps(browser, "the bookmarks did not show", ({"op": "wait_for", "id": "bookmarks_list",
                                                           "timeout_secs": DEADLINE_SECS},))

        def bookmark_rows():
            rows[:] = [(n.name, reader.states(n).contains(reader.at.STATE_FOCUSED))
                       for dialog in reader.named(reader.at.ROLE_DIALOG, "Bookmarks")
                       for n in reader.with_role(reader.at.ROLE_LIST_ITEM, dialog)]
            return rows
        wait_until("a dialog named 'Bookmarks' holding the bookmark's row",
                   lambda: bookmark_rows() == [(row, False)], shows=lambda: f"rows read (name, focused): {rows}")
        library_list_named(reader, "Bookmarks")
        wait_until("the search field focused", lambda: focused_controls(reader) == ["Search bookmarks"])
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until("the bookmark's row focused after Tab", lambda: bookmark_rows() == [(row, True)],
                   shows=lambda: f"rows read (name, focused): {rows}")
        heard_where_it_ends(reader, browser, "a click on the library's Done",
                            lambda heard: x_step(browser, "x_click", {"id": "library_done"}),
                            {"op": "assert_missing", "id": "library_pane", "timeout_secs": DEADLINE_SECS})
    finally:
        browser.ask({"op": "tap", "id": "library_done"})
        browser.ask({"op": "assert_missing", "id": "library_pane", "timeout_secs": DEADLINE_SECS})


def check_find_and_bookmark(reader, browser, address):
    run_steps(browser, "the find bar did not open", (
        {"op": "input", "id": "address", "text": address + "/find.html"},
        {"op": "submit", "id": "address"},
        # The browser closes the find bar as a page finishes loading:
        # the new page's, not the one it replaces.
        {"op": "web_eval", "id": "page:2",
         "script": "document.title == 'Tides' && performance.timing.loadEventEnd > 0",
         "text": "true", "timeout_secs": DEADLINE_SECS},
        {"op": "wait_idle"},
        {"op": "menu", "id": "menu_find"},
        {"op": "wait_for", "id": "find_field"}))
    # Until a search is made the count says nothing: a reader meets no
    # empty, nameless label in its place.
    empty = [n.getRoleName() for n in reader.with_role(reader.at.ROLE_LABEL) if not n.name]
    if empty:
        raise Failure(f"the find bar, opened, shows {len(empty)} nameless empty label(s) to a reader")

    seen = []

    def bar(count, enabled):
        def probe():
            field = [n.name for n in reader.with_role(reader.at.ROLE_TEXT) if n.name == "Find on page"]
            labels = [n.name for n in reader.with_role(reader.at.ROLE_LABEL) if n.name == count]
            steps = [reader.states(n).contains(reader.at.STATE_SENSITIVE) for n in
                     reader.with_role(reader.at.ROLE_PUSH_BUTTON) if n.name in ("Previous Match", "Next Match")]
            seen[:] = [field, labels, steps]
            return field and labels and steps == [enabled, enabled]
        return probe
    for query, count, enabled in (("tide", "1 of 3", True), ("tidex", "Not found", False)):
        reply = browser.ask({"op": "input", "id": "find_field", "text": query})
        if reply.get("ok") is not True:
            raise Failure(f"the find bar took no text: {reply}")
        try:
            wait_until(f"the find field, the count {count!r} and Previous and Next "
                       f"{'enabled' if enabled else 'disabled'}", bar(count, enabled))
        except Failure as failure:
            raise Failure(f"{failure}; read (field, count, steps): {seen}")
    check_alert_over_find_bar(reader, browser)
    check_page_questions(reader, browser)
    find_by_keys(reader, browser)
    check_page_parts(reader)
    # The bookmark button, pressed as a reader presses it, is named by what it now does.
    button = wait_until("a button named 'Add Bookmark'",
                        lambda: reader.named(reader.at.ROLE_PUSH_BUTTON, "Add Bookmark"))
    reader.act(button[0], ("press", "activate", "click"))
    wait_until("the bookmark button named 'Remove Bookmark'",
               lambda: reader.named(reader.at.ROLE_PUSH_BUTTON, "Remove Bookmark"))
    # A secure page's lock beside the address reads by its name.
    run_steps(browser, "the secure page did not show its lock", (
        {"op": "input", "id": "address", "text": "news.example"},
        {"op": "submit", "id": "address"},
        {"op": "wait_for", "id": "address_lock", "timeout_secs": DEADLINE_SECS}))
    wait_until("the address's lock named 'Secure connection'", lambda: [
        n for n in reader.nodes(showing=True) if n.name == "Secure connection"])


def find_by_keys(reader, browser):
    """In the find field, Enter and Shift+Enter move the match, which the
    count's label tells in its new name; Escape closes the bar, and a reader
    hears the keyboard go back to the page's document."""
    renamed = reader.listen("object:property-change:accessible-name")
    taken = reader.listen("object:state-changed:focused")
    told, heard, closed = [], [], []

    def count_told(count):
        def probe():
            told.extend(e.source.name for e in renamed.drain()
                        if e.source is not None and e.source.getRole() == reader.at.ROLE_LABEL)
            return count in told
        return probe
    try:
        run_steps(browser, "the find bar took no text", ({"op": "input", "id": "find_field", "text": "tide"},))
        wait_until("the count '1 of 3'", count_told("1 of 3"), shows=lambda: f"labels renamed: {told}")
        for keys, count in (("Return", "2 of 3"), ("shift+Return", "1 of 3")):
            told.clear()
            x_step(browser, "x_key", {"keys": keys})
            wait_until(f"the count's label renamed {count!r} after {keys}", count_told(count),
                       shows=lambda: f"labels renamed: {told}")
        taken.drain()
        x_step(browser, "x_key", {"keys": "Escape"})
        wait_until("the page's document heard taking the keyboard after Escape", lambda: heard.extend(
            (role, name) for role, name, _ in focus_heard(taken)) or ("document web", "Tides") in heard,
            shows=lambda: f"heard {heard}")
        run_steps(browser, "Escape did not close the find bar", ({"op": "assert_missing", "id": "find_bar",
                                                                 "timeout_secs": DEADLINE_SECS},))
        closed.append(True)
    finally:
        renamed.stop()
        taken.stop()
        if not closed:
            browser.ask({"op": "tap", "id": "find_done"})


def check_page_parts(reader):
    """A reader reaches the page's own heading and link through the
    engine's tree under its document, each named by its text."""
    seen = []

    def parts():
        documents = reader.named(reader.at.ROLE_DOCUMENT_WEB, "Tides")
        seen[:] = [(n.getRoleName(), n.name) for n in reader.nodes(documents[0]) if n.getRole() in (
            reader.at.ROLE_HEADING, reader.at.ROLE_LINK)] if documents else []
        return seen == [("heading", "Shore"), ("link", "Harbour walk")]
    wait_until("the page's heading and link named under its document", parts,
               shows=lambda: f"read (role, name): {seen}")


def check_alert_over_find_bar(reader, browser):
    """A page's alert, opened while the find bar has the keyboard, reads as a
    dialog holding its message and described by it, so a reader entering it
    at its OK button, alone focused, hears the message; closed, it gives the
    keyboard back to the find field."""
    check_page_question(reader, browser, "alert", "Low tide at noon", ("push button", say("vuro_ok")))


def check_page_questions(reader, browser):
    """A page's confirm and prompt read as its alert does: the confirm
    entered at its Cancel button, the prompt at its field, named by the
    question it answers."""
    for call, message, focused in (("confirm", "Sail at dawn?", ("push button", say("vuro_cancel"))),
                                   ("prompt", "Name your boat", ("text", "Name your boat"))):
        check_page_question(reader, browser, call, message, focused)


def check_page_question(reader, browser, call, message, focused):
    """The page's call (alert, confirm or prompt) with the message, opened
    over the find bar, reads as a dialog holding the message and described
    by it, the focused control (role, name) alone focused; Escape closes it
    and gives the keyboard back to the find field."""
    reply = browser.ask({"op": "web_eval", "id": "page:2", "script": "setTimeout(() => %s('%s'), 0); 'asked'"
                         % (call, message), "text": "asked"})
    if reply.get("ok") is not True:
        raise Failure(f"the page did not ask for its {call}: {reply}")
    seen, dialogs = [], []

    def question():
        seen[:] = [(n.getRoleName(), n.name) for n in reader.nodes(showing=True) if n.getRole() !=
                   reader.at.ROLE_DOCUMENT_WEB and reader.states(n).contains(reader.at.STATE_FOCUSED)]
        dialogs[:] = [(d, d.name, d.description) for d in reader.with_role(reader.at.ROLE_DIALOG)]
        return seen == [focused] and [d for d, _, told in dialogs if told == message and any(
            n.name == message for n in reader.with_role(reader.at.ROLE_LABEL, d))]
    try:
        wait_until(f"the {call}'s dialog holding and described by {message!r} with {focused} alone focused",
                   question, shows=lambda: f"focused: {seen}; dialogs (name, description): {[d[1:] for d in dialogs]}")
    finally:
        # Left open, the question would keep the window's keyboard from every check after.
        x_step(browser, "x_key", {"keys": "Escape"})
    try:
        wait_until(f"the find field alone focused once the {call} closed",
                   lambda: seen.append(focused_controls(reader)) or seen[-1] == [say("find_placeholder")])
    except Failure as failure:
        raise Failure(f"{failure}; focused: {seen[-1]}")


def check_sign_in(reader, browser, address):
    """A page's sign-in sheet reads as a dialog named "Sign In" and
    described by its message, which names the host: a reader entering it at
    its User Name field, which has the keyboard, hears the message too. The
    password field reads as one. Signed in wrongly by the keys, the sheet
    asks again, described by its message and the failure, and a reader hears
    its User Name field take the keyboard once, with nothing gone or behind
    the sheet before it; Escape then closes it, and a reader hears the page
    of the refusal take the keyboard once, not the page it replaced."""
    run_steps(browser, "the sign-in sheet did not open", (
        {"op": "input", "id": "address", "text": address + "/members.html"},
        {"op": "submit", "id": "address"},
        {"op": "wait_for", "id": "sign_in_user", "timeout_secs": DEADLINE_SECS}))
    seen = []

    def sheet(*told):
        def probe():
            seen[:] = []
            for dialog in reader.with_role(reader.at.ROLE_DIALOG):
                inside = [(n.getRoleName(), n.name or "") for n in reader.nodes(dialog, showing=True)
                          if n.getRole() in (reader.at.ROLE_TEXT, reader.at.ROLE_PASSWORD_TEXT)]
                seen.append((dialog.name, dialog.description, inside))
                if (dialog.name == "Sign In" and inside == [("text", "User Name"), ("password text", "Password")]
                        and all(text in dialog.description for text in told)
                        and focused_controls(reader) == ["User Name"]):
                    return dialog
            return None
        return probe
    taken = reader.listen("object:state-changed:focused")
    heard, faults = [], []

    def hear_until(what, role, name):
        """Waits for the node of that role and name to be heard taking the
        keyboard, then for the program to settle; answers all heard."""
        heard.clear()
        wait_until(f"{what} heard taking the keyboard", lambda: heard.extend(focus_heard(taken)) or any(
            (r, n) == (role, name) for r, n, _ in heard), shows=lambda: f"heard {[(r, n) for r, n, _ in heard]}")
        run_steps(browser, "the program did not settle", ({"op": "wait_idle"},))
        heard.extend(focus_heard(taken))
        return [(r, n) for r, n, _ in heard]
    try:
        wait_until("a dialog named 'Sign In', described by the host's message, with its User Name field focused and "
                   "its Password field", sheet("127.0.0.1 asks you to sign in."),
                   shows=lambda: f"dialogs read (name, description, fields): {seen}")
        x_step(browser, "x_type", {"text": "ann"})
        x_step(browser, "x_key", {"keys": "Tab"})
        hear_until("the Password field", "password text", "Password")
        x_step(browser, "x_type", {"text": "wrong"})
        x_step(browser, "x_key", {"keys": "Return"})
        run_steps(browser, "the sheet did not ask again", (
            {"op": "wait_for", "id": "sign_in_failed", "timeout_secs": DEADLINE_SECS},))
        wait_until("the sheet asking again described by the failure too",
                   sheet("127.0.0.1 asks you to sign in.", "not accepted"),
                   shows=lambda: f"dialogs read (name, description, fields): {seen}")
        asked_again = hear_until("the new sheet's User Name field", "text", "User Name")
        if asked_again != [("text", "User Name")]:
            faults.append(f"signed in wrongly, a reader heard {asked_again}, not the new sheet's User Name once")
        x_step(browser, "x_key", {"keys": "Escape"})
        run_steps(browser, "Escape did not close the sheet", (
            {"op": "assert_missing", "id": "sign_in_page", "timeout_secs": DEADLINE_SECS},))
        closed = hear_until("the refusal's page", "document web", "Sign-in needed")
        if closed != [("document web", "Sign-in needed")]:
            faults.append(f"as Escape closed the sheet, a reader heard {closed}, not the refusal's page once")
    finally:
        taken.stop()
        browser.ask({"op": "tap", "id": "sign_in_cancel"})  # when a step failed with the sheet up
    if faults:
        raise Failure("; ".join(faults))


def check_progress(reader, browser, address):
    """While a page loads, the progress line reads as a progress bar named
    by how far the load has come, in the language's words and digits; once
    the page is in, it is gone."""
    percent = re.compile("^" + re.escape(say("load_progress")).replace(re.escape("{ $percent }"), r"\d+") + "$")

    def progress_bars():
        return [n for n in reader.with_role(reader.at.ROLE_PROGRESS_BAR) if percent.match(n.name or "")]
    try:
        run_steps(browser, "the slow page did not start loading", (
            {"op": "input", "id": "address", "text": address + "/slow.html"},
            {"op": "submit", "id": "address"},
            {"op": "wait_for", "id": "progress", "timeout_secs": DEADLINE_SECS}))
        try:
            wait_until("a progress bar named by the load's percentage", progress_bars)
        except Failure as failure:
            named = [(n.getRoleName(), n.name) for n in reader.nodes() if percent.match(n.name or "")]
            raise Failure(f"{failure}; nodes named so: {named}")
    finally:
        SLOW_PAGE_HELD.set()
    wait_until("the progress bar gone once the page is in", lambda: not progress_bars())


def check_reload_keeps_keyboard(reader, browser):
    """Enter on the Reload button reloads its page and leaves the keyboard
    on it, renamed as the page loads, where the keyboard went on to the next
    control as the button was made anew."""
    run_steps(browser, "the page took no mark", ({"op": "web_eval", "id": "page:2", "script": "window.mark = 1; 'set'",
                                                  "text": "set"},))
    x_step(browser, "x_click", {"id": "address"})
    tab_to(reader, browser, ("Reload Page",), "the Reload button")
    heard = reader.listen("object:state-changed:focused")
    try:
        heard.drain()
        x_step(browser, "x_key", {"keys": "Return"})
        run_steps(browser, "Enter on Reload did not reload the page", (
            {"op": "web_eval", "id": "page:2", "script": "window.mark === undefined && "
             "document.readyState == 'complete' ? 'reloaded' : 'not yet'", "text": "reloaded",
             "timeout_secs": DEADLINE_SECS},))
        wait_until("the Reload button alone focused once its page is in", lambda: focused_controls(reader) == [
            "Reload Page"], shows=lambda: f"read as focused: {focused_controls(reader)}")
        moved = [(role, name) for role, name, _ in focus_heard(heard)]
        if moved:
            raise Failure(f"pressing Reload was heard moving the keyboard to {moved}")
    finally:
        heard.stop()


# Clicks the link of that id once the page of that query is in, not in the
# page it replaces. Neither address begins the other, which the address
# field would complete to the one visited first.
CLICK_ONCE_IN = "location.search == '%s' ? (document.getElementById('%s').click() || 'clicked') : 'not yet'"


def ask_download(address, query, link, page="page:2"):
    """The steps that open the files page under its own query in that page
    and click the link to a file there, up to the download's question."""
    return ({"op": "input", "id": "address", "text": address + "/files.html" + query},
            {"op": "submit", "id": "address"},
            {"op": "web_eval", "id": page, "script": CLICK_ONCE_IN % (query, link),
             "text": "clicked", "timeout_secs": DEADLINE_SECS},
            {"op": "assert_presented"})


def wait_for_removable_row(reader, file, name, what):
    """Waits for the file's one row to read as name, with its Remove from
    List button described by the file's name."""
    rows = []

    def row():
        rows[:] = [(n.name, [(b.name, b.description) for b in reader.with_role(reader.at.ROLE_PUSH_BUTTON, n)])
                   for n in reader.with_role(reader.at.ROLE_LIST_ITEM) if file in (n.name or "")]
        return rows == [(name, [("Remove from List", file)])]
    wait_until(f"{what} and its Remove from List button", row, shows=lambda: f"rows read (name, buttons): {rows}")


def check_download_question(reader, browser, address):
    """A download's question reads as a dialog named by it, starting on
    Cancel; answered with the keys, the library it opens has the keyboard."""
    question = "Download \u201cnotes.bin\u201d?"
    try:
        run_steps(browser, "the download's question did not show", ask_download(address, "?question", "notes"))
        dialogs = wait_until(f"a dialog named {question!r} with its Cancel button alone focused", lambda: (
            focused_controls(reader) == ["Cancel"] and reader.named(reader.at.ROLE_DIALOG, question)))
        # Enter where it starts, on Cancel, cancels: Cancel reads as its default button.
        buttons = [(n.name, reader.states(n).contains(reader.at.STATE_IS_DEFAULT))
                   for n in reader.with_role(reader.at.ROLE_PUSH_BUTTON, dialogs[0])]
        if buttons != [("Cancel", True), ("Download", False)]:
            raise Failure(f"the download's question does not read Cancel alone as its default button: {buttons}")
        x_step(browser, "x_key", {"keys": "Tab"})
        wait_until("the Download button alone focused after Tab", lambda: focused_controls(reader) == ["Download"])
        x_step(browser, "x_key", {"keys": "Return"})
        run_steps(browser, "the library did not show the download",
                  ({"op": "wait_for", "id": "downloads_list", "timeout_secs": DEADLINE_SECS},))
        seen = []
        try:
            wait_until("the library's search field alone focused once the question closed",
                       lambda: seen.append(focused_controls(reader)) or seen[-1] == ["Search downloads"])
        except Failure as failure:
            raise Failure(f"{failure}; read as focused: {seen[-1]}")
        # Once in, the file's row reads its name and size, and its Remove
        # from List button tells whose it is.
        wait_for_removable_row(reader, "notes.bin", "notes.bin, 5 bytes", "the finished download's row with its size")
    finally:
        # The address bar behind the library takes no address until it is gone.
        browser.ask({"op": "tap", "id": "library_done"})
        browser.ask({"op": "assert_missing", "id": "library_pane", "timeout_secs": DEADLINE_SECS})


def check_download(reader, browser, address):
    """While a file downloads, its bar in the library's Downloads reads as a
    progress bar named by the file it is for."""
    seen = []

    def bars():
        seen[:] = [n.name for n in reader.with_role(reader.at.ROLE_PROGRESS_BAR)]
        return "tides.bin" in seen
    try:
        run_steps(browser, "the download did not start", ask_download(address, "?download", "tides") + (
            {"op": "respond", "button": 1},
            {"op": "wait_for", "id": "downloads_list", "timeout_secs": DEADLINE_SECS}))
        wait_until("the running download's bar as a progress bar named 'tides.bin'", bars,
                   shows=lambda: f"progress bars read: {seen}")
        library_list_named(reader, "Downloads")
        if "" in seen:
            raise Failure(f"an unnamed progress bar beside the download's: {seen}")
        # The row reads the file's name once, with how far it has come; its
        # bar, an item of its own, adds nothing to it.
        rows = [n.name for n in reader.with_role(reader.at.ROLE_LIST_ITEM) if "tides.bin" in (n.name or "")]
        if len(rows) != 1 or rows[0].count("tides.bin") != 1 or " of " not in rows[0]:
            raise Failure(f"the running download's row does not read its file's name once and its progress: {rows}")
        check_download_cancelled(reader, browser)
    finally:
        DOWNLOAD_HELD.set()
        browser.ask({"op": "tap", "id": "library_done"})


def check_download_cancelled(reader, browser):
    """Tab from the running download's row to its Cancel button, and Enter
    on it: the row reads the download as cancelled, and the keyboard stays
    on its button, heard renamed Remove from List once, where a reader heard
    it renamed Cancel first."""
    x_step(browser, "x_click", {"id": "library_search"})
    tab_to(reader, browser, ("Cancel",), "the running download's Cancel button")
    names = reader.listen("object:property-change:accessible-name")
    heard = reader.listen("object:state-changed:focused")
    try:
        names.drain()
        heard.drain()
        x_step(browser, "x_key", {"keys": "Return"})
        wait_for_removable_row(reader, "tides.bin", "tides.bin, Canceled", "the cancelled download's row")
        wait_until("the Remove from List button alone focused", lambda: focused_controls(reader) == [
            "Remove from List"], shows=lambda: f"read as focused: {focused_controls(reader)}")
        # Qt's bridge tells of a new name without the name: how often it is
        # told is what a reader hears.
        renamed = [e.source.name for e in names.drain() if e.source is not None and
                   e.source.getRole() == reader.at.ROLE_PUSH_BUTTON]
        if renamed != ["Remove from List"]:
            raise Failure(f"the cancelled download's button was heard renamed {len(renamed)} times: {renamed}")
        moved = [(role, name) for role, name, _ in focus_heard(heard)]
        if moved:
            raise Failure(f"cancelling the download was heard moving the keyboard to {moved}")
    finally:
        names.stop()
        heard.stop()
    check_tab_into_keyboard_row(reader, browser)


def check_tab_into_keyboard_row(reader, browser):
    """Tab from the Downloads list goes into the row the keyboard is on:
    from the older download's row to its own Remove from List, where it
    went to the first row's, whose download Enter would have acted on."""
    focused = []

    def focused_now(role):
        focused[:] = [(n.name, n.description) for n in reader.with_role(role)
                      if reader.states(n).contains(reader.at.STATE_FOCUSED)]
        return focused
    x_step(browser, "x_key", {"keys": "shift+Tab"})
    wait_until("the cancelled download's row focused after Shift+Tab from its button",
               lambda: [name for name, _ in focused_now(reader.at.ROLE_LIST_ITEM)] == ["tides.bin, Canceled"],
               shows=lambda: f"rows read as focused (name, description): {focused}")
    x_step(browser, "x_key", {"keys": "Down"})
    wait_until("the older download's row focused after Down", lambda: [
        name for name, _ in focused_now(reader.at.ROLE_LIST_ITEM)] == ["notes.bin, 5 bytes"],
        shows=lambda: f"rows read as focused (name, description): {focused}")
    x_step(browser, "x_key", {"keys": "Tab"})
    wait_until("Tab from the older download's row on its own Remove from List button", lambda: focused_now(
        reader.at.ROLE_PUSH_BUTTON) == [("Remove from List", "notes.bin")],
        shows=lambda: f"buttons read as focused (name, description): {focused}")


def error_titles():
    """The English titles of the error page, from the browser's catalog."""
    catalog = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "catalog", "en.ftl")
    with open(catalog, encoding="utf-8") as lines:
        return {line.split("=", 1)[1].strip() for line in lines
                if line.startswith("error_") and line.split("=", 1)[0].strip().endswith("_title")}


def check_error_page(reader, browser):
    """A page that cannot be loaded shows the error page, whose title reads
    as its heading and whose message names the site; as the page turns into
    it, a reader hears the keyboard go to its Try Again button, inside a
    group named by the title and described by the message, as a reader
    entering the group tells what failed. Enter on it,
    failing again, is heard on the retried page and Try Again, on no other
    control (the bar's Back, which Qt handed the keyboard to as the button
    went)."""
    with socket.socket() as probe:  # a loopback port that nothing listens on once closed
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    titles = error_titles()
    heard = reader.listen("object:state-changed:focused")
    news = []

    def try_again_heard():
        news.extend((role, name) for role, name, _ in focus_heard(heard))
        return ("push button", "Try Again") in news
    try:
        x_step(browser, "x_click", {"id": "address"})
        run_steps(browser, "the address took no text",
                  ({"op": "input", "id": "address", "text": f"http://127.0.0.1:{port}/gone.html"},))
        heard.drain()
        x_step(browser, "x_key", {"keys": "Return"})
        wait_until("Try Again heard taking the keyboard as the error page showed", try_again_heard,
                   shows=lambda: f"heard {news}")
        labels = []

        def title_heading():
            labels[:] = [n.name for n in reader.with_role(reader.at.ROLE_LABEL) if n.name in titles]
            return [n for n in reader.with_role(reader.at.ROLE_HEADING) if n.name in titles]
        wait_until("the error page's title as a heading", title_heading,
                   shows=lambda: f"titles read as labels: {labels}")
        wait_until("the error page's message naming the site", lambda: [
            n for n in reader.with_role(reader.at.ROLE_LABEL) if "127.0.0.1" in (n.name or "")])
        around = []

        def told_around():
            buttons = [n for n in reader.named(reader.at.ROLE_PUSH_BUTTON, "Try Again")
                       if reader.states(n).contains(reader.at.STATE_FOCUSED)]
            at = buttons[0].parent if buttons else None
            around[:] = []
            while at is not None and at.getRole() != reader.at.ROLE_FRAME:
                if at.name or at.description:
                    around.append((at.getRoleName(), at.name, at.description))
                at = at.parent
            return [each for each in around if each[1] in titles and "127.0.0.1" in (each[2] or "")]
        wait_until("Try Again focused inside a group named by the error's title and described by its message",
                   told_around, shows=lambda: f"named or described around it: {around}")
        news.clear()
        x_step(browser, "x_key", {"keys": "Return"})
        wait_until("Try Again heard taking the keyboard again after Enter on it", try_again_heard,
                   shows=lambda: f"heard {news}")
    finally:
        heard.stop()
    # The retry starts with a document of its own that the error page then
    # takes the place of, and on a loaded machine it may be gone before its
    # news is read; news of something gone before a page's is that.
    last_page = max((i for i, (role, _) in enumerate(news) if role == "document web"), default=-1)
    controls = [(role, name) for i, (role, name) in enumerate(news)
                if role != "document web" and not (role == "gone" and i < last_page)]
    if controls != [("push button", "Try Again")]:
        raise Failure(f"Enter on Try Again, failing again, was heard on {news}")


# The page menu of a page with a page behind it and none ahead, as the
# keys walk it: (name, enabled).
PAGE_MENU = [("Back", True), ("Forward", False), ("Reload", True), ("Save page", True), ("View page source", True)]


def check_menu_by_keys(reader, browser, what, expected):
    """The menu Shift+F10 opens on what has the keyboard opens on its first
    entry and reads its entries by their names as the arrow keys walk it,
    (name, enabled) as expected, the disabled ones too; Escape closes it."""
    heard = reader.listen("object:state-changed:focused")
    entries = []
    try:
        x_step(browser, "x_key", {"keys": "shift+F10 " + " ".join(["Down"] * (len(expected) - 1))})

        def walked():
            entries.extend((e.source.name, reader.states(e.source).contains(reader.at.STATE_SENSITIVE))
                           for e in heard.drain() if e.detail1 == 1 and e.source is not None
                           and e.source.getRole() == reader.at.ROLE_MENU_ITEM)
            return len(entries) >= len(expected)
        wait_until(f"{what}'s entries heard as the keys walk it", walked, shows=lambda: f"heard {entries}")
        if entries != expected:
            raise Failure(f"{what} does not read (name, enabled) {expected}: heard {entries}")
    finally:
        heard.stop()
        x_step(browser, "x_key", {"keys": "Escape"})


def check_page_menu(reader, browser):
    """A page's menu, asked for from the keyboard, reads its entries as the
    keys walk it, the disabled Forward too."""
    x_step(browser, "x_click", {"id": "page:2", "x": 0.5, "y": 0.9})
    check_menu_by_keys(reader, browser, "the page menu", PAGE_MENU)


def check_field_menu(reader, browser):
    """The address field's own menu, asked for from the keyboard, is heard
    on its first usable entry, as the program's own menus are, names its
    entries by their titles alone and tells each shortcut as the entry's
    accelerator, as the menu bar's entries do; Escape leaves the keyboard
    in the field."""
    x_step(browser, "x_click", {"id": "address"})
    wait_until("the address field focused after a click", lambda: focused_controls(reader) == ["Address Bar"])
    news = reader.listen("object:state-changed:focused")
    entries, heard = [], []
    try:
        focus_heard(news)
        x_step(browser, "x_key", {"keys": "shift+F10"})

        def menu_entries():
            reader.app.clear_cache()
            entries[:] = [(n.name, n.queryAction().getKeyBinding(0), reader.states(n).contains(
                reader.at.STATE_SENSITIVE)) for menu in reader.app if menu is not None and menu.getRole() ==
                reader.at.ROLE_POPUP_MENU and reader.showing(menu) for n in menu
                if n is not None and n.getRole() == reader.at.ROLE_MENU_ITEM]
            return entries
        wait_until("the address field's menu open", menu_entries)
        if ("Copy", "Ctrl+C", True) not in entries or any("\t" in name for name, _, _ in entries):
            raise Failure(f"the address field's menu does not name its entries by their titles alone, with the "
                          f"shortcuts as their accelerators: read (name, accelerator, enabled) {entries}")
        first = [name for name, _, enabled in entries if enabled][0]
        wait_until(f"the address field's menu heard on its first usable entry {first!r}", lambda: heard.extend(
            (role, name) for role, name, _ in focus_heard(news)) or heard, 3, shows=lambda: f"heard {heard}")
        if heard != [("menu item", first)]:
            raise Failure(f"the address field's menu, opened by Shift+F10, was heard on {heard}, not on {first!r}")
    finally:
        news.stop()
        x_step(browser, "x_key", {"keys": "Escape"})
    wait_until("the address field focused once its menu closed", lambda: focused_controls(reader) == ["Address Bar"])


def check_private_start_page(reader, browser):
    """A private tab reads as a tab named "Private Tab", selected, whose
    start page tells what private browsing keeps, with no frequently
    visited sites."""
    run_steps(browser, "the private tab did not open", (
        {"op": "menu", "id": "menu_new_private_tab"},
        {"op": "wait_for", "id": "private_explainer", "timeout_secs": DEADLINE_SECS}))
    try:
        wait_until("the private tab alone selected, named 'Private Tab'",
                   lambda: selected_tab_names(reader) == ["Private Tab"])
        wait_until("the private start page's explainer as a label", lambda: [
            n for n in reader.with_role(reader.at.ROLE_LABEL) if (n.name or "").startswith("Private browsing: ")])
        headings = [n.name for n in reader.with_role(reader.at.ROLE_HEADING)]
        if "Frequently Visited" in headings:
            raise Failure(f"the private start page reads frequently visited sites: {headings}")
    finally:
        browser.ask({"op": "menu", "id": "menu_close_tab"})


# The narrow window's bottom bar, in its order; Forward is disabled with no
# page to go forward to.
BOTTOM_BAR = ["Back", "Forward", "Share", "Bookmarks and History", "Show All Tabs"]


def check_narrow_bar(reader, browser):
    """In a narrow window, while the address is edited, the field and its
    Cancel button are all the bars hold; Cancel, pressed as a reader presses
    it, brings the bottom bar, whose buttons read by their titles, a
    disabled one as not sensitive, without the wide toolbar's."""
    x_step(browser, "x_click", {"id": "address"})
    run_steps(browser, "the window did not become narrow", ({"op": "resize", "width": 360, "height": 700},))
    seen = []
    try:
        def editing():
            seen[:] = [n.name for n in reader.with_role(reader.at.ROLE_PUSH_BUTTON)]
            return "Back" not in seen and reader.named(reader.at.ROLE_PUSH_BUTTON, "Cancel")
        try:
            cancel = wait_until("the address's Cancel button alone beside the field", editing)
        except Failure as failure:
            raise Failure(f"{failure}; buttons read: {seen}")
        reader.act(cancel[0], ("press", "activate", "click"))

        def bar():
            buttons = [n for n in reader.with_role(reader.at.ROLE_PUSH_BUTTON) if n.name in BOTTOM_BAR]
            seen[:] = [(n.name, reader.states(n).contains(reader.at.STATE_SENSITIVE)) for n in buttons]
            return [name for name, _ in seen] == BOTTOM_BAR and not reader.named(reader.at.ROLE_PUSH_BUTTON, "More")
        wait_until("the bottom bar's buttons by their titles, without the toolbar's", bar,
                   shows=lambda: f"read (name, sensitive): {seen}")
        if dict(seen)["Forward"]:
            raise Failure(f"Forward, with nothing to go forward to, does not read as disabled: {seen}")
        check_mini_bar(reader, browser)
    finally:
        run_steps(browser, "the window did not become wide again", (
            {"op": "resize", "width": 1280, "height": 840},
            {"op": "assert_missing", "id": "bottom_bar", "timeout_secs": DEADLINE_SECS}))


def check_mini_bar(reader, browser):
    """With the toolbar hidden (it hides over a page, as the tab the
    download checks leave shows), the bar left in its place reads as a button
    named "Show Toolbar" that a reader can press and the keyboard reaches;
    Enter on it brings the bottom bar back, and where the keyboard went then
    a reader hears something named, not a nameless filler."""
    # Chosen with the keys from the Share button's menu, which closes as the
    # button goes with the bar.
    x_step(browser, "x_click", {"id": "share"})

    def hide_toolbar(heard):
        x_step(browser, "x_key", {"keys": "shift+F10"})
        focus_walk(reader, browser, heard, "Down", "Hide Toolbar")
        x_step(browser, "x_key", {"keys": "Return"})
    heard_where_it_ends(reader, browser, "Hide Toolbar from the Share button's menu", hide_toolbar,
                        {"op": "wait_for", "id": "mini_bar", "timeout_secs": DEADLINE_SECS})
    seen = []

    def mini_bar():
        seen[:] = [(n.getRoleName(), reader.states(n).contains(reader.at.STATE_FOCUSABLE), n.description,
                    [label.name for label in reader.with_role(reader.at.ROLE_LABEL, n)])
                   for n in reader.nodes(showing=True) if n.name == "Show Toolbar"]
        # It shows the page's address, which its description tells a reader.
        return [(role, focusable, bool(told) and shown == [told]) for role, focusable, told, shown in seen] == [
            ("push button", True, True)] and reader.named(reader.at.ROLE_PUSH_BUTTON, "Show Toolbar")
    try:
        button = wait_until("a focusable button named 'Show Toolbar', described by the address it shows", mini_bar)
    except Failure as failure:
        raise Failure(f"{failure}; read as 'Show Toolbar' (role, focusable, description, labels): {seen}")
    actions = button[0].queryAction()
    if "press" not in [actions.getName(i).lower() for i in range(actions.nActions)]:
        raise Failure("'Show Toolbar' offers a reader no press action")
    tab_to(reader, browser, ("Show Toolbar",), "the 'Show Toolbar' button")
    heard = reader.listen("object:state-changed:focused")
    try:
        x_step(browser, "x_key", {"keys": "Return"})
        wait_until("the bottom bar back once Enter pressed 'Show Toolbar'",
                   lambda: reader.named(reader.at.ROLE_PUSH_BUTTON, "Show All Tabs"))
        taken = []

        def heard_named():
            taken.extend((e.source.getRoleName(), e.source.name) for e in heard.drain()
                         if e.detail1 == 1 and e.source is not None)
            return taken and taken[-1][1] and "" not in focused_controls(reader)
        wait_until("the keyboard heard on something named once the toolbar is back", heard_named,
                   shows=lambda: f"heard taking the keyboard: {taken}, read as focused: {focused_controls(reader)}")
    finally:
        heard.stop()


def heard_where_it_ends(reader, browser, what, act, awaited):
    """Once act(focus news) has moved the keyboard and the step `awaited`
    holds, a reader has heard it taken by something it can read: nothing
    gone by the time the news is read (the button a click or a menu's
    choice took away), the last heard named."""
    heard = reader.listen("object:state-changed:focused")
    try:
        act(heard)
        run_steps(browser, what, (awaited,))
        heard_taken_by_what_stays(heard, what)
    finally:
        heard.stop()


def heard_taken_by_what_stays(heard, what):
    taken = []

    def ended():
        taken.extend((role, name) for role, name, _ in focus_heard(heard))
        return taken and taken[-1][0] != "gone" and taken[-1][1]
    wait_until(f"{what}: the keyboard heard on something named", ended, shows=lambda: f"heard {taken}")
    if ("gone", None) in taken:
        raise Failure(f"{what}: a reader was told of the keyboard on something gone before it could be read, "
                      f"heard {taken}")


def focus_walk(reader, browser, heard, key, target, presses=16):
    """Presses the key until a reader hears `target` take the focus; the
    names heard, in order."""
    names = []
    while target not in names:
        if len(names) > presses:
            raise Failure(f"{key} did not reach {target!r}; a reader heard {names}")
        x_step(browser, "x_key", {"keys": key})

        def moved():
            found = [e.source.name for e in heard.drain() if e.detail1 == 1 and e.source is not None]
            names.extend(found)
            return found
        try:
            wait_until(f"a focus change after {key}", moved, 3)
        except Failure:  # a key that moved the focus nowhere
            names.append(None)
    return names


BLOCKED_COUNT = re.compile(r"^\d+ items? blocked$")


def check_more_menu(reader, browser):
    """The More menu, opened by Enter on its button, is heard on its first
    line; walked with the arrow keys, it reads its zoom controls by their
    titles, the actual size with the page's zoom, as the keys zoomed it
    (Ctrl+=, a step up to 115%); its blocking submenu,
    entered with Right, first reads the blocked count, a disabled line the
    keys stop on, and Down then goes on to the levels, one of them checked."""
    heard = reader.listen("object:state-changed:focused")
    try:
        # Clicked, the button takes the keyboard, which the menu's Escape leaves there.
        x_step(browser, "x_click", {"id": "more"})
        x_step(browser, "x_key", {"keys": "Escape"})
        wait_until("the More button focused once its menu closed", lambda: focused_controls(reader) == ["More"])
        # Zoomed by the keys, where the menu's entry is the one place that shows the level.
        x_step(browser, "x_key", {"keys": "ctrl+equal"})
        heard.drain()
        x_step(browser, "x_key", {"keys": "Return"})
        opened = []
        wait_until("the More menu, opened by Enter, heard on its first line", lambda: opened.extend(
            name for _, name, _ in focus_heard(heard)) or opened, 3, shows=lambda: f"heard {opened}")
        if opened != ["New Tab"]:
            raise Failure(f"the More menu, opened by Enter, was heard on {opened}, not on its first line")
        names = opened + focus_walk(reader, browser, heard, "Down", "Actual Size (115%)")
        if names[-3:-1] != ["Zoom In", "Zoom Out"]:
            raise Failure(f"the zoom controls are not read in order before the actual size: {names}")
        focus_walk(reader, browser, heard, "Down", "Blocking on This Site")
        entries = []

        def focused_after(key):
            x_step(browser, "x_key", {"keys": key})

            def probe():
                focused = [e.source for e in heard.drain() if e.detail1 == 1 and e.source is not None]
                if focused:
                    entries.append((focused[-1].name, reader.states(focused[-1]).contains(
                        reader.at.STATE_SENSITIVE), reader.checked(focused[-1])))
                return focused[-1] if focused else None
            return wait_until(f"a menu line focused after {key}", probe, 3, shows=lambda: f"heard {entries}")
        count = focused_after("Right")
        if not BLOCKED_COUNT.match(entries[-1][0]) or entries[-1][1]:
            raise Failure(f"Right into the blocking submenu does not first read the blocked count as a disabled "
                          f"line (name, enabled, checked): {entries}")
        levels = [(n.name, reader.checked(n)) for n in count.parent if n is not None and n.name and n is not count]
        # The open menu and its submenu are the application's, as their
        # parents say; a reader reading its windows found neither.
        reader.app.clear_cache()
        held = [(w.getRoleName(), w.path) for w in reader.app if w is not None]
        menus = [path for role, path in held if role == "popup menu"]
        if len(menus) != 2 or count.parent.path not in menus:
            raise Failure(f"the open More menu and its submenu are not among the application's windows: {held}")
        focused_after("Down")
        if entries[-1][0] != levels[0][0] or sum(checked for _, checked in levels) != 1:
            raise Failure(f"Down from the blocked count does not reach the first level, or not one level is "
                          f"checked: heard {entries}, levels {levels}")
    finally:
        heard.stop()
        x_step(browser, "x_key", {"keys": "Escape Escape ctrl+0"})


# The layer's tests of what reaches a listening reader, which skip where
# none listens: what its announcement test says, and how urgently (2
# interrupts the reader, assertive; 1 waits for a pause, polite), and the
# focus news of widgets the layer tells a reader of as it would not.
LAYER_READER_TESTS = ("Services.AnnouncementsReachAListeningScreenReaderFromTheWindow", "FocusNewsTest.*",
                      "ReaderNewsTest.*")
LAYER_READER_TEST_COUNT = 11
ANNOUNCED = [("report.pdf downloaded", 2), ("Tab closed", 1)]


def check_announcements(reader, layer_tests):
    heard = reader.listen("object:announcement")
    # The layer's tests move activation themselves, quickly, as no person
    # does: they run on a bare X server of their own, where nothing else
    # moves it, and are heard on the walk's accessibility bus all the same.
    home = tempfile.mkdtemp(prefix="pellix-layer-reader-tests-")
    bare = None
    try:
        bare = XServer(home)
        try:
            run = subprocess.run([layer_tests, "--gtest_filter=" + ":".join(LAYER_READER_TESTS)], capture_output=True,
                                 text=True, timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="xcb",
                                                                 DISPLAY=bare.display,
                                                                 QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
        except subprocess.TimeoutExpired:
            raise Failure("the layer's reader tests did not end within 60 s")
        if run.returncode != 0 or f"[  PASSED  ] {LAYER_READER_TEST_COUNT} tests." not in run.stdout:
            raise Failure(f"the layer's reader tests did not all pass here:\n{run.stdout[-2000:]}{run.stderr[-500:]}")
        said = []

        def all_said():
            said.extend((e.any_data, e.detail1) for e in heard.drain())
            return said == ANNOUNCED
        try:
            wait_until("the announcements", all_said)
        except Failure as failure:
            raise Failure(f"{failure}: a reader heard {said}, not {ANNOUNCED}")
    finally:
        heard.stop()
        if bare:
            bare.stop()
        shutil.rmtree(home, ignore_errors=True)


def check_library_notice(reader, browser):
    """Started on a library that cannot be opened, the program says so in a
    dialog named by the notice and described by the reason, its OK alone
    focused and read as its default button; Enter on it closes the notice."""
    notice, ok = say("library_in_memory"), say("vuro_ok")
    seen = []

    def told():
        seen[:] = [(d.name, d.description, [(n.name, reader.states(n).contains(reader.at.STATE_FOCUSED),
                                              reader.states(n).contains(reader.at.STATE_IS_DEFAULT))
                                             for n in reader.with_role(reader.at.ROLE_PUSH_BUTTON, d)])
                   for d in reader.with_role(reader.at.ROLE_DIALOG)]
        return (notice, True) in [(name, bool(reason)) for name, reason, _ in seen] and [
            buttons for name, _, buttons in seen if name == notice] == [[(ok, True, True)]]
    try:
        wait_until("the library's notice as a dialog named by it, described by the reason, with OK focused and "
                   "its default", told, shows=lambda: f"dialogs read (name, description, buttons): {seen}")
    finally:
        # Left open, the notice would keep the window's keyboard from every check after.
        x_step(browser, "x_key", {"keys": "Return"})
    wait_until("the notice closed by Enter", lambda: not reader.named(reader.at.ROLE_DIALOG, notice))


def screen_frame_of(browser, element_id):
    """The element's frame in the screen's pixels, as the program draws it."""
    reply = browser.ask({"op": "assert_frame", "id": element_id})
    frame = (reply.get("data") or {}).get("screen") if reply.get("ok") is True else None
    if not frame:
        raise Failure(f"{element_id} has no frame on the screen: {reply}")
    return frame


def check_screen_extents(reader, browser):
    """Where a reader is told the address field, the selected tab, the page
    and a text in it are, and what it finds at the field's centre, is where
    they are drawn in the screen's pixels, on a scaled desktop too (a
    magnifier and a reader's click go there)."""
    def extents(node):
        box = node.queryComponent().getExtents(reader.at.DESKTOP_COORDS)
        return box.x, box.y, box.width, box.height

    def near(told, frame):
        drawn = (frame["x"], frame["y"], frame["width"], frame["height"])
        return all(abs(a - b) <= 1.5 for a, b in zip(told, drawn))

    def around(told, frame):  # a tab is told by its whole body, drawn round its title's row
        x, y, width, height = told
        return (x - 1 <= frame["x"] and y - 1 <= frame["y"] and frame["x"] + frame["width"] <= x + width + 1
                and frame["y"] + frame["height"] <= y + height + 1)
    field = address_field(reader)
    tab = [n for n in page_tabs(reader) if reader.selected(n)][0]
    document = wait_until("the shown page's document", lambda: [
        n for n in reader.with_role(reader.at.ROLE_DOCUMENT_WEB) if n.name == "Alpha page"])[0]
    page = screen_frame_of(browser, "page:1")
    wrong = [(what, extents(node), frame) for what, node, frame, fits in (
        ("the address field", field, screen_frame_of(browser, "address"), near),
        ("the selected tab", tab, screen_frame_of(browser, "tab:1"), around),
        ("the page", document, page, near)) if not fits(extents(node), frame)]
    # The page's text sits where the page lays it out, as many screen pixels
    # from the page's corner as the desktop's scale makes its units.
    texts = [n for n in reader.nodes(document, showing=True) if n.getRole() == reader.at.ROLE_PARAGRAPH]
    if not texts:
        wrong.append(("the page's text", "no paragraph", reader.describe(reader.nodes(document, showing=True))))
    else:
        x, y, width, height = extents(texts[0])
        told = f"{x - page['x']} {y - page['y']} {width} {height}"
        reply = browser.ask({"op": "web_eval", "id": "page:1", "text": "near", "timeout_secs": DEADLINE_SECS,
                             "script": "(() => { const r = document.querySelector('p').getBoundingClientRect(), "
                                       "s = devicePixelRatio, laid = [r.x * s, r.y * s, r.width * s, r.height * s]; "
                                       f"const told = '{told}'.split(' ').map(Number); return laid.every("
                                       "(n, i) => Math.abs(n - told[i]) <= 1.5) ? 'near' : laid.join(' '); })()"})
        if reply.get("ok") is not True:
            wrong.append(("the page's text, from the page's corner", told, reply.get("error")))
    x, y, width, height = extents(field)
    at = field.parent.queryComponent().getAccessibleAtPoint(x + width // 2, y + height // 2, reader.at.DESKTOP_COORDS)
    if at is None or at.name != field.name or at.getRole() != field.getRole():
        wrong.append(("what is at the address field's centre", at and (at.getRoleName(), at.name), (x, y)))
    if wrong:
        raise Failure(f"told places (x, y, width, height) that are not where they are drawn: {wrong}")


def language_checks(reader, browser, showing_news, address):
    """The checks that go by the catalogs' texts, for a run in another
    language: the address field, the tab overview, a page's alert over the
    find bar and the progress line."""
    def first_tab():
        x_step(browser, "x_key", {"keys": "ctrl+1"})
        wait_until("the first tab selected", lambda: selected_tab_names(reader) == ["Alpha page"])

    def alert_over_find_bar():
        run_steps(browser, "the find bar did not open", ({"op": "menu", "id": "menu_find"},
                                                         {"op": "wait_for", "id": "find_field"}))
        try:
            check_alert_over_find_bar(reader, browser)
        finally:
            browser.ask({"op": "tap", "id": "find_done"})
    return (lambda: check_address_field(reader), first_tab, lambda: check_screen_extents(reader, browser),
            lambda: check_overview(reader, browser, showing_news),
            alert_over_find_bar, lambda: check_progress(reader, browser, address))


def heard_of_program(reader, events):
    """The (role, name) of what the drained focus news tell took the keyboard
    in this program (not in the input method's panel)."""
    heard = []
    for event in events.drain():
        try:
            if event.detail1 == 1 and event.source.get_application().get_process_id() == reader.pid:
                heard.append((event.source.getRoleName(), event.source.name))
        except Exception as error:
            if not went_away(error):
                raise
    return heard


def focused_now(reader):
    """The (role, name) of every showing node read as focused."""
    return [(n.getRoleName(), n.name) for n in reader.nodes(showing=True)
            if reader.states(n).contains(reader.at.STATE_FOCUSED)]


def told_focus_after(reader, browser, what, act, wanted, only_if_activated=False):
    """Runs act(), after which a reader must hear the keyboard taken by the
    wanted (role, name), read as focused then: a window coming back to the
    front tells where the keyboard is, or the reader is left nowhere. With
    only_if_activated, only when the program's window was heard activated
    meanwhile. Every window heard activated or deactivated is named."""
    news = reader.listen("object:state-changed:focused")
    windows = [reader.listen("window:activate"), reader.listen("window:deactivate")]
    heard, activated = [], []

    def windows_heard():
        for events in windows:
            for event in events.drain():
                try:
                    if event.source.get_application().get_process_id() == reader.pid:
                        activated.append((event.type.split(":")[-1], event.source.getRoleName(), event.source.name))
                except Exception as error:
                    if not went_away(error):
                        raise
        return activated
    try:
        heard_of_program(reader, news)
        windows_heard()
        activated.clear()
        act()
        if only_if_activated:
            run_steps(browser, f"{what}: the program did not settle", ({"op": "wait_idle"},))
            if not any(kind == "activate" for kind, _, _ in windows_heard()):
                wait_until(f"{what}: {wanted} read as focused", lambda: wanted in focused_now(reader),
                           shows=lambda: f"focused now {focused_now(reader)}")
                wanted = None
        if wanted:
            wait_until(f"{what}: {wanted} heard taking the keyboard", lambda: heard.extend(
                heard_of_program(reader, news)) or (wanted in heard and wanted in focused_now(reader)),
                shows=lambda: f"heard {heard}, focused now {focused_now(reader)}, windows heard {windows_heard()}")
        nameless = [each for each in windows_heard() if not each[2]]
        if nameless:
            raise Failure(f"{what}: a reader heard windows with no name (activated or deactivated, role): {nameless}")
    finally:
        news.stop()
        for events in windows:
            events.stop()


def compose(browser, keys):
    """Keys through the input method in its hiragana mode, for text it
    composes and commits."""
    x_step(browser, "x_key", {"keys": "ctrl+j"})
    x_step(browser, "x_type", {"text": keys})
    x_step(browser, "x_key", {"keys": "space Return"})


def check_composed_text_told(reader, browser):
    """Text an input method commits into the address field is told to a
    reader as text inserted there."""
    x_step(browser, "x_key", {"keys": "ctrl+l"})
    wait_until("the address field focused", lambda: (("text", say("settings_address_bar")) in focused_now(reader)))
    inserted = reader.listen("object:text-changed:insert")
    told = []

    def heard():
        for event in inserted.drain():
            try:
                if event.source.get_application().get_process_id() == reader.pid:
                    told.append((event.source.getRoleName(), event.source.name, event.any_data))
            except Exception as error:
                if not went_away(error):
                    raise
        return any(role == "text" and "日本" in (text or "") for role, _, text in told)
    try:
        compose(browser, "nihon")
        run_steps(browser, "the composed text did not reach the field",
                  ({"op": "assert_text", "id": "address", "text": "日本"},))
        wait_until("the composed 日本 told as text inserted in the address field", heard,
                   shows=lambda: f"told (role, name, text): {told}")
    finally:
        inserted.stop()
        x_step(browser, "x_key", {"keys": "Escape"})


def check_find_bar_by_keys(reader, browser, address):
    """The find bar, opened and typed into through the input method, heard
    taking the keyboard on its field and telling its count; a page's alert
    over it, closed, heard giving the keyboard back to the field."""
    x_step(browser, "x_key", {"keys": "ctrl+2"})
    wait_until("the second tab selected", lambda: selected_tab_names(reader) == ["Beta page"])
    run_steps(browser, "the find page did not open", (
        {"op": "input", "id": "address", "text": address + "/find.html"},
        {"op": "submit", "id": "address"},
        {"op": "web_eval", "id": "page:2", "script": "document.title == 'Tides' && performance.timing.loadEventEnd > 0",
         "text": "true", "timeout_secs": DEADLINE_SECS},
        {"op": "wait_idle"}))
    field = ("text", say("find_placeholder"))
    told_focus_after(reader, browser, "Ctrl+F", lambda: x_step(browser, "x_key", {"keys": "ctrl+f"}), field)
    x_step(browser, "x_type", {"text": "tide"})
    wait_until("the count '1 of 3' read", lambda: reader.named(reader.at.ROLE_LABEL, "1 of 3"))

    def alert_closed():
        reply = browser.ask({"op": "web_eval", "id": "page:2", "script": "setTimeout(() => alert('Low tide'), 0); 1",
                             "text": "1"})
        if reply.get("ok") is not True:
            raise Failure(f"the page did not ask for its alert: {reply}")
        wait_until("the alert's OK focused", lambda: ("push button", say("vuro_ok")) in focused_now(reader))
        x_step(browser, "x_key", {"keys": "Escape"})
    try:
        told_focus_after(reader, browser, "a page's alert closed", alert_closed, field)
    finally:
        browser.ask({"op": "tap", "id": "find_done"})


def check_window_closed_told(reader, browser, what, opening, title):
    """A window of the program's opened and closed as a person closes it
    (Alt+F4, the window manager's), after which a reader hears the keyboard
    back in the browser's window, on the address field it was in."""
    x_step(browser, "x_key", {"keys": "ctrl+l"})
    field = ("text", say("settings_address_bar"))
    wait_until("the address field focused", lambda: field in focused_now(reader))

    def open_and_close():
        run_steps(browser, f"{what} did not open", opening)
        wait_until(f"the window {title!r}", lambda: window_named(reader, title))
        run_steps(browser, f"{what} did not settle", ({"op": "wait_idle"},))
        x_step(browser, "x_key", {"keys": "alt+F4"})
        wait_until(f"{what} closed", lambda: not window_named(reader, title))
    told_focus_after(reader, browser, f"{what} closed", open_and_close, field)


def check_window_round_trips(reader, browser):
    """The window minimised and restored, and put full screen and back: each
    time a reader hears the keyboard where it is."""
    x_step(browser, "x_key", {"keys": "ctrl+l"})
    field = ("text", say("settings_address_bar"))
    wait_until("the address field focused", lambda: field in focused_now(reader))

    read = []

    def minimised_and_back():
        gone = reader.listen("window:deactivate")
        try:
            x_step(browser, "x_window", {"minimize": True})  # unmapped once it returns
            # Restored at once, the program would not have seen it go at all.
            wait_until("the window heard deactivated as it was minimised", lambda: any(
                e.source is not None and e.source.get_application().get_process_id() == reader.pid
                for e in gone.drain()))
        finally:
            gone.stop()
        # A reader going through the desktop's windows meets it there, by its name.
        reader.app.clear_cache()
        read[:] = [(n.getRoleName(), n.name) for n in reader.app if n is not None]
        x_step(browser, "x_window", {"activate": True})
    told_focus_after(reader, browser, "the window restored", minimised_and_back, field)
    if read != [("frame", "Pellix")]:
        raise Failure(f"the window, minimised, reads as {read}, not the frame 'Pellix'")
    # Full screen the window stays in front, and a reader's focus with it;
    # were it deactivated meanwhile, its coming back must tell the focus.
    for full in (True, False):
        told_focus_after(reader, browser, "the window full screen" if full else "the window back from full screen",
                         lambda: x_step(browser, "x_window", {"full_screen": full}), field, only_if_activated=True)


def check_second_start_told(reader, browser, address):
    """A second start with a link, while another program's window is in
    front and again while the window is minimised, brings the browser's
    window to the front: a reader hears the window and where the keyboard
    is in it, and the new tab, selected."""
    for away, page, title in (({"other": True}, "/b.html?second", "Beta page"),
                              ({"minimize": True}, "/a.html?second", "Alpha page")):
        x_step(browser, "x_window", away)
        tabs = len(page_tabs(reader))
        activated = reader.listen("window:activate")
        news = reader.listen("object:state-changed:focused")
        windows, heard = [], []
        try:
            browser.second_start({"args": [address + page], "front": True})
            wait_until(f"the new tab {title!r} selected", lambda: len(page_tabs(reader)) == tabs + 1
                       and selected_tab_names(reader) == [title],
                       shows=lambda: f"tabs read: {reader.describe(page_tabs(reader))}")

            def told():
                windows.extend(e.source.name for e in activated.drain() if e.source is not None)
                heard.extend(heard_of_program(reader, news))
                return "Pellix" in windows and heard and heard[-1] in focused_now(reader) and heard[-1][1]
            wait_until(f"the window heard coming to the front, and the keyboard in it ({away})", told,
                       shows=lambda: f"windows activated {windows}, heard {heard}, focused now {focused_now(reader)}")
        finally:
            activated.stop()
            news.stop()


def check_second_start_over_question(reader, browser, address):
    """A second start with a link while a download's question is up: the
    question keeps the keyboard, read as its Cancel button in the dialog the
    question names, and nothing else is heard taking it; the new tab is
    there, named by its page, which loaded behind the question."""
    question = "Download \u201cnotes.bin\u201d?"
    tabs = len(page_tabs(reader))
    page = f"page:{[reader.selected(n) for n in page_tabs(reader)].index(True) + 1}"
    news = reader.listen("object:state-changed:focused")
    heard = []
    try:
        run_steps(browser, "the download's question did not show", ask_download(address, "?handed", "notes", page))
        asked = lambda: focused_controls(reader) == ["Cancel"] and reader.named(reader.at.ROLE_DIALOG, question)
        wait_until(f"a dialog named {question!r} with its Cancel button alone focused", asked)
        # What was heard up to the question's taking the keyboard is not the second start's.
        wait_until("the question's Cancel button heard taking the keyboard",
                   lambda: heard.extend(heard_of_program(reader, news)) or heard[-1:] == [("push button", "Cancel")],
                   shows=lambda: f"heard {heard}")
        heard.clear()
        browser.second_start({"args": [address + "/b.html?over-question"], "front": True})
        wait_until("the new tab read as 'Beta page' behind the question", lambda: len(page_tabs(reader)) == tabs + 1
                   and "Beta page" in [n.name for n in page_tabs(reader)],
                   shows=lambda: f"tabs read: {reader.describe(page_tabs(reader))}")
        wait_until(f"the question {question!r} still with the keyboard on Cancel", asked,
                   shows=lambda: f"focused now {focused_now(reader)}")
        heard.extend(heard_of_program(reader, news))
        if any(each != ("push button", "Cancel") for each in heard):
            raise Failure(f"with the question up, a reader heard the keyboard taken by {heard}")
    finally:
        news.stop()
        x_step(browser, "x_key", {"keys": "Escape"})
        browser.ask({"op": "assert_not_presented"})


def desktop_checks(reader, browser, address):
    """Under another window manager with an input method typing: the main
    path, the input method's text, windows closing, the window minimised and
    full screen, and a second start."""
    return (lambda: check_address_field(reader), lambda: check_windows(reader),
            lambda: check_tab_strip(reader, browser), lambda: check_suggestions(reader, browser),
            lambda: check_find_bar_by_keys(reader, browser, address),
            lambda: check_window_closed_told(reader, browser, "Settings", (
                {"op": "context_menu", "id": "more", "item_id": "more_settings"},), "Settings"),
            lambda: check_window_closed_told(reader, browser, "the About window", (
                {"op": "navigate", "route": "about"}, {"op": "wait_for", "id": "about_page"}), "About Pellix"),
            lambda: check_window_round_trips(reader, browser),
            lambda: check_second_start_told(reader, browser, address),
            lambda: check_second_start_over_question(reader, browser, address),
            lambda: check_composed_text_told(reader, browser))


class ReaderSwitch:
    """The desktop's switch for readers, as a reader or the desktop's
    settings turn it: org.a11y.Status on the accessibility bus's launcher,
    which tells the change on the session bus."""

    def __init__(self):
        from gi.repository import Gio, GLib
        self.glib = GLib
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, method, signature, *arguments):
        return self.bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", method,
                                  self.glib.Variant(signature, arguments), None, 0, DEADLINE_SECS * 1000, None)

    def turn(self, on):
        for key in ("IsEnabled", "ScreenReaderEnabled"):
            self.call("Set", "(ssv)", "org.a11y.Status", key, self.glib.Variant("b", on))
        if self.call("Get", "(ss)", "org.a11y.Status", "IsEnabled").unpack()[0] != on:
            raise Failure(f"the switch for readers did not turn {'on' if on else 'off'}")


def registered(pyatspi, pid):
    return any(app is not None and app.get_process_id() == pid for app in pyatspi.Registry.getDesktop(0))


def late_reader_checks(pyatspi, browser, switch, address):
    """A reader turned on after the program showed its pages, then off and
    on again."""
    run_steps(browser, "the pages did not open", (
        {"op": "wait_for", "id": "address", "timeout_secs": 30},
        {"op": "input", "id": "address", "text": address + "/a.html"},
        {"op": "submit", "id": "address"},
        {"op": "web_eval", "id": "page:1", "script": "document.title", "text": "Alpha page", "timeout_secs": 30},
        {"op": "menu", "id": "menu_new_tab"},
        {"op": "input", "id": "address", "text": address + "/b.html"},
        {"op": "submit", "id": "address"},
        {"op": "web_eval", "id": "page:2", "script": "document.title", "text": "Beta page", "timeout_secs": 30}))
    x_step(browser, "x_key", {"keys": "ctrl+1"})
    if registered(pyatspi, browser.process.pid):
        raise Failure("the program registered with the accessibility bus while the switch for readers was off")
    switch.turn(True)
    reader = Reader(pyatspi, browser.process.pid)
    checks = (lambda: check_address_field(reader), lambda: check_screen_extents(reader, browser),
              lambda: check_suggestions(reader, browser), lambda: check_settings(reader, browser))
    again = (lambda: switch.turn(False), lambda: switch.turn(True), lambda: check_address_field(reader),
             lambda: check_screen_extents(reader, browser))
    return checks + again


def finish(browser, checks, faults):
    """Runs every check, whatever the one before found, then ends the program."""
    for check in checks:
        try:
            check()
        except Failure as fault:
            faults.append(str(fault))
        except Exception as error:  # an AT-SPI call that failed outright
            faults.append(f"{type(error).__name__}: {error}")
    if faults:
        raise Failure("\n  ".join(["the program does not read as it should:"] + faults))
    browser.stop()
    print("accessibility: every check passed")
    return 0


def run(program, layer_tests=None, language=None, dpi=None, late_reader=False, desktop=False):
    global LANGUAGE
    LANGUAGE = language or "en"
    home = tempfile.mkdtemp(prefix="pellix-accessibility-")
    pages = Pages(PAGES)
    bus = x_server = window_manager = input_method = browser = None
    try:
        runtime = os.path.join(home, "runtime")
        bus = SessionBus(runtime)
        x_server = XServer(home, dpi)
        if dpi:
            set_dpi(x_server.display, dpi)
        # As on a person's desktop, a window manager activates the window as it maps it.
        window_manager = WindowManager(x_server.display, home, "xfwm4" if desktop else "openbox")
        # pyatspi finds the bus through the environment when it is imported.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.address
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ["DISPLAY"] = x_server.display
        try:
            import pyatspi
        except ImportError as error:
            raise Failure(f"needs python3-pyatspi ({error}); scripts/setup installs it")
        settings = {"DBUS_SESSION_BUS_ADDRESS": bus.address}
        if late_reader:
            switch = ReaderSwitch()
            switch.turn(False)
        else:
            settings["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        if language:
            settings["VURO_LOCALE"] = language
        if desktop:
            input_method = InputMethod(x_server.display, home, bus.address, "anthy")
            settings["QT_IM_MODULE"] = "ibus"
        if language:
            # A library the program cannot open, as a folder in its file's place.
            os.makedirs(os.path.join(home, "data", APP_ID, "library.db"))
        browser = Browser(program, home, True, settings, x_server.display)
        # Each check runs whatever the one before found, so a run lists every fault.
        faults = []
        if late_reader:
            browser.start()
            checks = late_reader_checks(pyatspi, browser, switch, pages.address)
            return finish(browser, checks, faults)
        # A reader that listens before the program starts hears what takes
        # the keyboard as its window opens, at a first start and again.
        for start in ((1, 2) if not language else ()):
            start_news = Events(pyatspi, "object:state-changed:focused")
            browser.start()
            try:
                check_first_focus(Reader(pyatspi, browser.process.pid), browser, start_news)
            except Failure as fault:
                faults.append(f"start {start}: {fault}")
            if desktop:
                break  # the form's checks go on in this start
            browser.stop()
        if not desktop:
            browser.start()
        reader = Reader(pyatspi, browser.process.pid)
        if language:
            try:
                check_library_notice(reader, browser)
            except Failure as fault:
                faults.append(str(fault))
        # Qt sends state changes only once it has heard that a reader
        # listens for them, which it may hear late on a busy machine: so the
        # reader listens from the start, well before any step that makes one.
        showing_news = reader.listen("object:state-changed:showing")
        global VISITS_DAY
        VISITS_DAY = date.today()
        run_steps(browser, "the pages did not open", (
            {"op": "wait_for", "id": "address", "timeout_secs": 30},
            {"op": "input", "id": "address", "text": pages.address + "/a.html"},
            {"op": "submit", "id": "address"},
            {"op": "web_eval", "id": "page:1", "script": "document.title", "text": "Alpha page",
             "timeout_secs": 30},
            {"op": "menu", "id": "menu_new_tab"},
            {"op": "input", "id": "address", "text": pages.address + "/b.html"},
            {"op": "submit", "id": "address"},
            {"op": "web_eval", "id": "page:2", "script": "document.title", "text": "Beta page",
             "timeout_secs": 30},
            {"op": "menu", "id": "menu_new_tab"},
            {"op": "wait_for", "id": "tab:3"}))
        if desktop:
            return finish(browser, desktop_checks(reader, browser, pages.address), faults)
        checks = language_checks(reader, browser, showing_news, pages.address) if language else (
            lambda: check_address_field(reader),
            lambda: check_windows(reader),
            lambda: check_headings(reader, ("Favorites", "Frequently Visited")),
            lambda: check_start_tiles(reader, browser),
            lambda: check_texts(reader),
            lambda: check_tab_strip(reader, browser),
            lambda: check_page_content(reader),
            lambda: check_page_keyboard(reader, browser),
            lambda: check_overview(reader, browser, showing_news),
            lambda: check_suggestions(reader, browser),
            lambda: check_history(reader, browser),
            lambda: check_settings(reader, browser),
            lambda: check_filter_lists(reader, browser),
            lambda: check_about(reader, browser),
            lambda: check_find_and_bookmark(reader, browser, pages.address),
            lambda: check_bookmarks(reader, browser, pages.address),
            lambda: check_sign_in(reader, browser, pages.address),
            lambda: check_progress(reader, browser, pages.address),
            lambda: check_reload_keeps_keyboard(reader, browser),
            lambda: check_error_page(reader, browser),
            lambda: check_download_question(reader, browser, pages.address),
            lambda: check_download(reader, browser, pages.address),
            lambda: check_narrow_bar(reader, browser),
            lambda: check_more_menu(reader, browser),
            lambda: check_page_menu(reader, browser),
            lambda: check_field_menu(reader, browser),
            lambda: check_private_start_page(reader, browser),
            lambda: layer_tests and check_announcements(reader, layer_tests))
        return finish(browser, checks, faults)
    except Failure as failure:
        print(f"accessibility: {failure}", file=sys.stderr)
        if browser:
            print_log_tail(browser.log_path)
        return 1
    finally:
        if browser:
            browser.kill()
            if browser.other_window:
                browser.other_window.stop()
        if input_method:
            input_method.stop()
        if window_manager:
            window_manager.stop()
        if x_server:
            x_server.stop()
        if bus:
            bus.stop()
        SLOW_PAGE_HELD.set()
        DOWNLOAD_HELD.set()
        pages.server.shutdown()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    arguments = sys.argv[1:]
    if arguments[1:] == ["--desktop"]:
        sys.exit(run(arguments[0], desktop=True))
    if arguments[1:] == ["--late-reader"]:
        sys.exit(run(arguments[0], dpi=144, late_reader=True))
    if len(arguments) in (3, 5) and arguments[1] == "--language" and arguments[3:4] in ([], ["--dpi"]):
        sys.exit(run(arguments[0], language=arguments[2], dpi=int(arguments[4]) if len(arguments) == 5 else None))
    if len(arguments) not in (1, 2):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(run(*arguments))
