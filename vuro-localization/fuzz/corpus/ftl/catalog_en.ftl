# Vuro framework strings, English.
# This is the last fallback of every lookup: every key lives here first.

## Dialog buttons

vuro_ok = OK
vuro_cancel = Cancel
vuro_yes = Yes
vuro_no = No
vuro_done = Done
vuro_save = Save
vuro_open = Open
vuro_open_folder = Choose Folder
vuro_close = Close
vuro_delete = Delete

## Standard menu commands

vuro_cut = Cut
vuro_copy = Copy
vuro_paste = Paste
vuro_select_all = Select All
vuro_undo = Undo
vuro_redo = Redo
vuro_about = About
vuro_quit = Quit
vuro_preferences = Preferences
vuro_minimize = Minimize
vuro_fullscreen = Enter Full Screen

## Standard menu titles and commands that name the application

vuro_edit = Edit
vuro_about_app = About {$app}
vuro_quit_app = Quit {$app}

## Window management

vuro_window = Window
vuro_new_window = New Window
vuro_zoom = Zoom
vuro_bring_all_front = Bring All to Front

## Settings pieces and further menu titles

vuro_settings_language = Language
vuro_settings_theme = Appearance
vuro_theme_light = Light
vuro_theme_dark = Dark
vuro_theme_system = System
vuro_toggle_sidebar = Toggle Sidebar
vuro_file = File
vuro_view = View
vuro_help = Help
vuro_menu = Menu
vuro_services = Services
vuro_hide = Hide
vuro_hide_others = Hide Others
vuro_show_all = Show All

## Colour picker (names for screen readers)

vuro_color = Colors
vuro_color_hue = Hue
vuro_color_shade = Saturation and brightness
vuro_color_opacity = Opacity

## Settings and About

vuro_settings = Settings
vuro_check_for_updates = Check for Updates…
vuro_settings_general = General
vuro_settings_updates = Updates
vuro_about_version = Version {$version}
vuro_about_build = Build {$build}
vuro_about_website = Website
vuro_about_source = Source Code
vuro_about_privacy = Privacy Policy
vuro_about_licenses = Licenses
vuro_about_acknowledgements = Acknowledgements
vuro_settings_done = Done
