#!/usr/bin/env python3
"""The desktop settings portal of a run's own session bus, as a desktop's
portal answers it: Read and ReadAll of org.freedesktop.portal.Settings, and
SettingChanged when a setting changes.

It prints "ready" once it owns its name. Each line on its standard input
then sets a setting and tells the change, as the desktop does when a person
changes it: NAMESPACE KEY TYPE VALUE, TYPE a GVariant type ("u" for the
colour scheme, "b" for enable-animations). It ends at the end of its input.

usage: portal_stand_in.py BUS_ADDRESS [NAMESPACE KEY TYPE VALUE]...
"""

import sys
import threading

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = "org.freedesktop.portal.Settings"
INTROSPECTION = f"""<node><interface name="{INTERFACE}">
  <method name="ReadAll"><arg type="as" direction="in"/><arg type="a{{sa{{sv}}}}" direction="out"/></method>
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  <property name="version" type="u" access="read"/>
</interface></node>"""


def value_of(kind, text):
    if kind == "b":
        return GLib.Variant("b", text in ("true", "1"))
    return GLib.Variant(kind, int(text) if kind in "uiyqnxt" else text)


def main():
    arguments = sys.argv[1:]
    if not arguments or len(arguments) % 4 != 1:
        print(__doc__, file=sys.stderr)
        return 2
    settings = {}
    for at in range(1, len(arguments), 4):
        space, key, kind, text = arguments[at:at + 4]
        settings[(space, key)] = value_of(kind, text)
    loop = GLib.MainLoop()
    bus = Gio.DBusConnection.new_for_address_sync(
        arguments[0], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)

    def called(connection, sender, path, interface, method, parameters, invocation):
        if method == "Read":
            space, key = parameters.unpack()
            if (space, key) not in settings:
                invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such setting")
                return
            # The portal wraps the value in a variant of its own, as Read's
            # first version did.
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", settings[(space, key)]),)))
        elif method == "ReadAll":
            found = {}
            for (space, key), value in settings.items():
                found.setdefault(space, {})[key] = value
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (found,)))

    def got(connection, path, interface, name):
        return GLib.Variant("u", 1)

    node = Gio.DBusNodeInfo.new_for_xml(INTROSPECTION)
    bus.register_object(PATH, node.interfaces[0], called, got, None)

    def acquired(*_):
        print("ready", flush=True)

    def lost(*_):
        loop.quit()

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, lost)

    def change(line):
        space, key, kind, text = line.split()
        settings[(space, key)] = value_of(kind, text)
        bus.emit_signal(None, PATH, INTERFACE, "SettingChanged",
                        GLib.Variant("(ssv)", (space, key, settings[(space, key)])))
        bus.flush_sync(None)
        print("changed", flush=True)
        return False

    def read_input():
        for line in sys.stdin:
            if line.strip():
                GLib.idle_add(change, line)
        GLib.idle_add(loop.quit)

    threading.Thread(target=read_input, daemon=True).start()
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
