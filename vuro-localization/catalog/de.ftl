# Vuro framework strings, German.

## Dialog buttons

vuro_ok = OK
vuro_cancel = Abbrechen
vuro_yes = Ja
vuro_no = Nein
vuro_done = Fertig
vuro_save = Speichern
vuro_open = Öffnen
vuro_open_folder = Ordner auswählen
vuro_close = Schließen
vuro_delete = Löschen

## Standard menu commands

vuro_cut = Ausschneiden
vuro_copy = Kopieren
vuro_paste = Einfügen
vuro_select_all = Alles auswählen
vuro_undo = Rückgängig
vuro_redo = Wiederholen
vuro_about = Über
vuro_quit = Beenden
vuro_preferences = Einstellungen
vuro_minimize = Minimieren
vuro_fullscreen = Vollbild aktivieren

## Standard menu titles and commands that name the application

vuro_edit = Bearbeiten
vuro_about_app = Über {$app}
vuro_quit_app = {$app} beenden

## Window management

vuro_window = Fenster
vuro_new_window = Neues Fenster
vuro_zoom = Zoomen
vuro_bring_all_front = Alle nach vorne bringen

## Settings pieces and further menu titles

vuro_settings_language = Sprache
vuro_settings_theme = Darstellung
vuro_theme_light = Hell
vuro_theme_dark = Dunkel
vuro_theme_system = System
vuro_toggle_sidebar = Seitenleiste ein- oder ausblenden
vuro_file = Datei
vuro_view = Darstellung
vuro_help = Hilfe
vuro_menu = Menü
vuro_services = Dienste
vuro_hide = Ausblenden
vuro_hide_others = Andere ausblenden
vuro_show_all = Alle einblenden

## Colour picker (names for screen readers)

vuro_color = Farben
vuro_color_hue = Farbton
vuro_color_shade = Sättigung und Helligkeit
vuro_color_opacity = Deckkraft

## Settings and About

vuro_settings = Einstellungen
vuro_check_for_updates = Nach Updates suchen…
vuro_settings_general = Allgemein
vuro_settings_updates = Updates
vuro_about_version = Version {$version}
vuro_about_build = Build {$build}
vuro_about_website = Website
vuro_about_source = Quellcode
vuro_about_privacy = Datenschutzerklärung
vuro_about_licenses = Lizenzen
vuro_about_acknowledgements = Danksagungen
vuro_settings_done = Fertig
