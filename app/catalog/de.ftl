# Pellix browser strings, German.

## Application

app_title = Pellix

## Menu bar

menu_file = Datei
menu_edit = Bearbeiten
menu_view = Ansicht
menu_history = Verlauf
menu_bookmarks = Lesezeichen
menu_tabs = Tabs

## Tabs and windows

new_tab = Neuer Tab
new_private_tab = Neuer privater Tab
private_tab = Privater Tab
open_location = Adresse öffnen…
close_tab = Tab schließen
close_other_tabs = Andere Tabs schließen
duplicate_tab = Tab duplizieren
reopen_closed_tab = Geschlossenen Tab wieder öffnen
recently_closed = Zuletzt geschlossen
no_closed_tabs = Keine zuletzt geschlossenen Tabs
show_all_tabs = Alle Tabs anzeigen
next_tab = Nächster Tab
previous_tab = Vorheriger Tab
tab_number = Tab { $n }
last_tab = Letzter Tab
tab_count =
    { $n ->
        [one] { $n } Tab
       *[other] { $n } Tabs
    }
done = Fertig
cancel = Abbrechen
open = Öffnen

## Page commands

back = Zurück
forward = Vorwärts
home = Startseite
reload = Seite neu laden
stop_loading = Laden stoppen
share = Teilen
find_on_page = Auf der Seite suchen…
zoom_in = Vergrößern
zoom_out = Verkleinern
actual_size = Originalgröße
actual_size_percent = Originalgröße ({ $percent } %)
load_progress = { $percent } %
text_size = Textgröße
desktop_site = Desktop-Website
request_desktop_site = Desktop-Website anfordern
request_mobile_site = Mobile Website anfordern
copy_link = Link kopieren
open_in_new_tab = In neuem Tab öffnen
open_in_background_tab = In Hintergrund-Tab öffnen
hide_toolbar = Symbolleiste ausblenden
show_toolbar = Symbolleiste einblenden
more = Mehr
page_menu = Seitenmenü
settings = Einstellungen

## Bookmarks, history and downloads

add_bookmark = Lesezeichen hinzufügen
remove_bookmark = Lesezeichen entfernen
show_bookmarks = Lesezeichen anzeigen
show_all_history = Gesamten Verlauf anzeigen
show_library = Lesezeichen und Verlauf
bookmarks = Lesezeichen
history = Verlauf
downloads = Downloads
favorites = Favoriten
frequently_visited = Häufig besucht
search_bookmarks = Lesezeichen durchsuchen
search_history = Verlauf durchsuchen
search_downloads = Downloads durchsuchen
bookmarks_empty = Setze ein Lesezeichen, um eine Seite hier und auf der Startseite zu behalten.
history_empty = Besuchte Seiten erscheinen hier.
downloads_empty = Heruntergeladene Dateien erscheinen hier.
favorites_empty = Deine Lesezeichen erscheinen hier.
no_matches = Nichts passt zu deiner Suche.
private_explainer = Privates Surfen: Seiten in diesem Tab landen nicht im Verlauf, und der Tab wird beim Schließen vergessen.
delete = Löschen
delete_history_item = Aus dem Verlauf entfernen
library_in_memory = Die Bibliothek konnte nicht geöffnet werden. Verlauf und Lesezeichen dieser Sitzung werden nicht gespeichert.
library_replaced = Die Bibliothek konnte nicht gelesen werden, daher wurde eine neue angelegt.
library_kept_as = Die alte Bibliothek wurde als { $path } aufbewahrt.
today = Heute
yesterday = Gestern
monday = Montag
tuesday = Dienstag
wednesday = Mittwoch
thursday = Donnerstag
friday = Freitag
saturday = Samstag
sunday = Sonntag
clear_history_button = Verlauf löschen…
clear_history_prompt = Verlauf löschen
clear_history_message = Wähle, wie viel vom Verlauf gelöscht werden soll.
clear_last_hour = Die letzte Stunde
clear_today = Heute
clear_two_days = Heute und gestern
clear_all_history = Gesamter Verlauf
download = Herunterladen
download_confirm = „{ $name }“ herunterladen?
download_progress = { $received } von { $total }
byte_count = { $n } Byte
byte_size =
    { $unit ->
        [MB] { NUMBER($size, useGrouping: "false") } MB
        [GB] { NUMBER($size, useGrouping: "false") } GB
        [TB] { NUMBER($size, useGrouping: "false") } TB
       *[KB] { NUMBER($size, useGrouping: "false") } KB
    }
byte_size_tenths =
    { $unit ->
        [MB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } MB
        [GB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } GB
        [TB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } TB
       *[KB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } KB
    }
download_canceled = Abgebrochen
download_failed = Download fehlgeschlagen
remove_download = Aus der Liste entfernen
clear_downloads = Downloads leeren

## Address bar and suggestions

address_placeholder = Mit { $engine } suchen oder Adresse eingeben
secure_connection = Sichere Verbindung
clear_text = Text löschen
go_to_site = Zur Website
search_with = Mit { $engine } suchen
switch_to_tab = Zum Tab wechseln · { $site }
fill_in_search = Übernehmen

## Find in page

find_placeholder = Auf der Seite suchen
find_previous = Vorheriger Treffer
find_next = Nächster Treffer
find_count = { $current } von { $total }
find_none = Nicht gefunden

## Load errors

error_offline_title = Du bist offline
error_offline_message = Prüfe deine Netzwerkverbindung und versuche es dann erneut.
error_host_title = Diese Website wurde nicht gefunden
error_host_message = Pellix konnte den Server unter { $host } nicht finden.
error_timeout_title = Diese Website hat zu lange gebraucht
error_timeout_message = { $host } hat nicht rechtzeitig geantwortet.
error_connection_title = Keine Verbindung zu dieser Website
error_connection_message = Die Verbindung zu { $host } ist fehlgeschlagen.
error_certificate_title = Diese Verbindung ist nicht privat
error_certificate_message = Das Zertifikat von { $host } ist ungültig. Möglicherweise versucht jemand mitzulesen, was du sendest.
error_secure_title = Keine sichere Verbindung möglich
error_secure_message = Pellix konnte keine sichere Verbindung zu { $host } herstellen.
error_other_title = Diese Seite kann nicht geöffnet werden
error_other_message = Das Laden einer Seite von { $host } ist fehlgeschlagen.
error_crashed_title = Diese Seite funktioniert nicht mehr
error_crashed_message = Beim Anzeigen dieser Seite ist etwas schiefgegangen. Lade sie erneut.
try_again = Erneut versuchen

## Confirmations and sign-in

visit_anyway_title = Diese Website besuchen?
visit_anyway_message = Deine Verbindung zu „{ $host }“ ist nicht privat.
visit_anyway = Website trotzdem besuchen
open_app_title = In einer anderen App öffnen?
open_app_message = Dieser Link wird außerhalb von Pellix geöffnet: { $url }
sign_in_title = Anmelden
sign_in_message = { $host } bittet dich, dich anzumelden.
sign_in_failed = Benutzername oder Passwort wurde nicht akzeptiert.
user_name = Benutzername
password = Passwort
sign_in = Anmelden

## Content blocking

blocked_count =
    { $n ->
        [one] { $n } Element blockiert
       *[other] { $n } Elemente blockiert
    }
blocking_this_site = Blockieren auf dieser Website
blocking_site_default = Standard verwenden ({ $level })
blocking = Inhaltsblocker
blocking_level = Blockierstufe
blocking_caption = Blockiert Werbung und Tracker auf besuchten Seiten. Stärkere Stufen fangen mehr ab, können aber manche Websites stören.
blocking_off = Aus
blocking_light = Leicht
blocking_strong = Stark
blocking_aggressive = Aggressiv
blocking_custom = Eigene
blocking_status_preparing = Filterlisten werden vorbereitet…
blocking_status_kept = { $lists } konnte nicht geladen werden. Die bisherigen Listen bleiben in Gebrauch.
blocking_status_off = Blockieren ist aus.
blocking_status_waiting = Filterlisten werden geladen…
blocking_status_ready =
    { $lists ->
        [one] { $lists } Filterliste in Gebrauch, immer aktuell.
       *[other] { $lists } Filterlisten in Gebrauch, immer aktuell.
    }
blocking_status_failed = Die Filterlisten konnten nicht geladen werden. Pellix versucht es erneut.
blocking_unavailable = Inhaltsblockierung ist nicht verfügbar.
blocking_filter_lists = Filterlisten
blocking_reload_offer = Die Listen haben sich geändert. Lade die Seite neu, um sie zu nutzen.
blocking_reload_page = Seite neu laden
blocking_update = Listen jetzt aktualisieren
blocking_restore_preset = Voreinstellung wiederherstellen
blocking_lists_caption = Wenn du eine Liste ein- oder ausschaltest oder eine Option änderst, wird die Blockierstufe zu „Eigene“. Stelle eine Voreinstellung wieder her, um neu zu beginnen.
blocking_lists_general = Listen
blocking_lists_regional = Regionale Listen
blocking_lists_added = Hinzugefügte Listen
blocking_add_list = Liste hinzufügen
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Listen im Adblock-Plus- oder Hosts-Format funktionieren. Regeln, die Skripte ausführen oder Seiten umschreiben, werden gezählt, aber nicht angewendet.
blocking_add_checking = Liste wird geprüft…
blocking_add_failed = Diese Liste konnte nicht hinzugefügt werden: { $error }
blocking_add_done =
    { $rules ->
        [one] „{ $title }“ hinzugefügt: { $rules } Regel.
       *[other] „{ $title }“ hinzugefügt: { $rules } Regeln.
    }
blocking_add_unsupported =
    { $n ->
        [one] { $n } Regel kann nicht angewendet werden.
       *[other] { $n } Regeln können nicht angewendet werden.
    }
blocking_remove_list = Entfernen
blocking_options = Optionen
blocking_document_blocking = Seiten blockierter Websites sperren
blocking_document_blocking_caption = Links zu einer Website auf einer Liste öffnen sich nicht.
blocking_same_site = Eigene Anfragen der Website blockieren
blocking_same_site_caption = Blockiert Werbung, die eine Website selbst ausliefert. Fängt mehr ab, aber mehr Websites funktionieren nicht.
blocking_purpose_privacy = Tracker
blocking_purpose_ads = Werbung
blocking_purpose_cookies = Cookie-Hinweise
blocking_purpose_annoyances = Störendes
blocking_purpose_social = Social-Media-Elemente
blocking_purpose_regional = Regionale Werbung
blocking_purpose_security = Schadsoftware und Betrug
blocking_list_not_downloaded = Nicht heruntergeladen
blocking_list_stale = Aktualisierung fehlgeschlagen; letzte Kopie in Gebrauch
blocking_list_failed = Download fehlgeschlagen
blocking_list_updated_now = Gerade aktualisiert
blocking_list_updated_minutes =
    { $n ->
        [one] Vor { $n } Minute aktualisiert
       *[other] Vor { $n } Minuten aktualisiert
    }
blocking_list_updated_hours =
    { $n ->
        [one] Vor { $n } Stunde aktualisiert
       *[other] Vor { $n } Stunden aktualisiert
    }
blocking_list_updated_days =
    { $n ->
        [one] Vor { $n } Tag aktualisiert
       *[other] Vor { $n } Tagen aktualisiert
    }

## Settings

settings_search = Suche
search_engine = Suchmaschine
search_custom = Eigene
search_custom_template = Suchadresse
search_custom_caption = Gib die Adresse einer Ergebnisseite ein, mit %s an der Stelle der Suchbegriffe.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Suchvorschläge
search_suggestions_caption = Was du in die Adressleiste tippst, wird an die Suchmaschine gesendet.
library_suggestions = Vorschläge aus Lesezeichen und Verlauf
library_suggestions_caption = Schlägt beim Tippen Seiten aus deinen Lesezeichen und dem Verlauf vor.
settings_browsing = Surfen
home_page = Startseite
home_page_placeholder = Startseite
show_frequent = Häufig besuchte Websites anzeigen
settings_tabs = Tabs
restore_tabs = Tabs vom letzten Mal wieder öffnen
address_at_top = Adressleiste oben
address_at_top_caption = Sonst steht die Adressleiste am unteren Fensterrand.
open_links_background = Neue Tabs im Hintergrund öffnen
close_tabs = Tabs schließen
close_tabs_manually = Manuell
close_tabs_day = Nach einem Tag
close_tabs_week = Nach einer Woche
close_tabs_month = Nach einem Monat
settings_address_bar = Adressleiste
full_address = Vollständige Websiteadresse anzeigen
upgrade_https = Verbindungen auf HTTPS umstellen
upgrade_https_caption = Lädt die sichere Version einer Website, wenn es eine gibt.
page_zoom = Seitenzoom
settings_websites = Websites
user_agent = Browserkennung
user_agent_caption = Was Pellix Websites über sich mitteilt. Manche Websites zeigen dann etwas anderes.
user_agent_custom = Eigene Kennung
user_agent_default = Standard
user_agent_engine = Kennung der Web-Ansicht
settings_privacy = Datenschutz
clear_history = Verlauf löschen
clear_history_confirm = Den gesamten Verlauf löschen? Das kann nicht rückgängig gemacht werden.
clear_website_data = Websitedaten löschen
clear_website_data_caption = Entfernt Cookies, Websitespeicher und zwischengespeicherte Dateien. Du wirst von Websites abgemeldet.
clear_website_data_confirm = Alle Websitedaten löschen? Du wirst von Websites abgemeldet.
clear_bookmarks = Alle Lesezeichen löschen
clear_bookmarks_confirm = Alle Lesezeichen löschen? Das kann nicht rückgängig gemacht werden.
about_tagline = Ein schneller, privater Webbrowser.
about_copyright = © 2026 Die Pellix-Autoren

## Framework texts, worded here as the menu bar names them

vuro_view = Ansicht
