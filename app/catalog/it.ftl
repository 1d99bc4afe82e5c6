# Pellix browser strings, Italian.

## Application

app_title = Pellix

## Menu bar

menu_file = File
menu_edit = Modifica
menu_view = Visualizza
menu_history = Cronologia
menu_bookmarks = Segnalibri
menu_tabs = Schede

## Tabs and windows

new_tab = Nuova scheda
new_private_tab = Nuova scheda privata
private_tab = Scheda privata
open_location = Apri indirizzo…
close_tab = Chiudi scheda
close_other_tabs = Chiudi le altre schede
duplicate_tab = Duplica scheda
reopen_closed_tab = Riapri scheda chiusa
recently_closed = Chiuse di recente
no_closed_tabs = Nessuna scheda chiusa di recente
show_all_tabs = Mostra tutte le schede
next_tab = Scheda successiva
previous_tab = Scheda precedente
tab_number = Scheda { $n }
last_tab = Ultima scheda
tab_count =
    { $n ->
        [one] { $n } scheda
       *[other] { $n } schede
    }
done = Fine
cancel = Annulla
open = Apri

## Page commands

back = Indietro
forward = Avanti
home = Home
reload = Ricarica pagina
stop_loading = Interrompi caricamento
share = Condividi
find_on_page = Trova nella pagina…
zoom_in = Ingrandisci
zoom_out = Riduci
actual_size = Dimensioni reali
actual_size_percent = Dimensioni reali ({ $percent }%)
load_progress = { $percent }%
text_size = Dimensione testo
desktop_site = Sito desktop
request_desktop_site = Richiedi sito desktop
request_mobile_site = Richiedi sito mobile
copy_link = Copia link
open_in_new_tab = Apri in una nuova scheda
open_in_background_tab = Apri in una scheda in background
hide_toolbar = Nascondi barra degli strumenti
show_toolbar = Mostra barra degli strumenti
more = Altro
page_menu = Menu della pagina
settings = Impostazioni

## Bookmarks, history and downloads

add_bookmark = Aggiungi segnalibro
remove_bookmark = Rimuovi segnalibro
show_bookmarks = Mostra segnalibri
show_all_history = Mostra tutta la cronologia
show_library = Segnalibri e cronologia
bookmarks = Segnalibri
history = Cronologia
downloads = Download
favorites = Preferiti
frequently_visited = Visitati spesso
search_bookmarks = Cerca nei segnalibri
search_history = Cerca nella cronologia
search_downloads = Cerca nei download
bookmarks_empty = Aggiungi un segnalibro per tenere una pagina qui e nella pagina iniziale.
history_empty = Le pagine che visiti compaiono qui.
downloads_empty = I file che scarichi compaiono qui.
favorites_empty = I tuoi segnalibri compaiono qui.
no_matches = Nessun risultato per la ricerca.
private_explainer = Navigazione privata: le pagine visitate in questa scheda restano fuori dalla cronologia, e la scheda viene dimenticata quando la chiudi.
delete = Elimina
delete_history_item = Rimuovi dalla cronologia
library_in_memory = Impossibile aprire la libreria. La cronologia e i segnalibri di questa sessione non verranno salvati.
library_replaced = Impossibile leggere la libreria, quindi ne è stata creata una nuova.
library_kept_as = La vecchia libreria è stata conservata come { $path }.
today = Oggi
yesterday = Ieri
monday = Lunedì
tuesday = Martedì
wednesday = Mercoledì
thursday = Giovedì
friday = Venerdì
saturday = Sabato
sunday = Domenica
clear_history_button = Cancella cronologia…
clear_history_prompt = Cancella cronologia
clear_history_message = Scegli quanta cronologia di navigazione cancellare.
clear_last_hour = L’ultima ora
clear_today = Oggi
clear_two_days = Oggi e ieri
clear_all_history = Tutta la cronologia
download = Scarica
download_confirm = Scaricare «{ $name }»?
download_progress = { $received } di { $total }
byte_count = { $n } byte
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
download_canceled = Annullato
download_failed = Download non riuscito
remove_download = Rimuovi dall’elenco
clear_downloads = Cancella download

## Address bar and suggestions

address_placeholder = Cerca con { $engine } o inserisci un indirizzo
secure_connection = Connessione sicura
clear_text = Cancella testo
go_to_site = Vai al sito
search_with = Cerca con { $engine }
switch_to_tab = Passa alla scheda · { $site }
fill_in_search = Completa

## Find in page

find_placeholder = Trova nella pagina
find_previous = Risultato precedente
find_next = Risultato successivo
find_count = { $current } di { $total }
find_none = Non trovato

## Load errors

error_offline_title = Sei offline
error_offline_message = Controlla la connessione di rete e riprova.
error_host_title = Impossibile trovare questo sito
error_host_message = Pellix non ha trovato il server { $host }.
error_timeout_title = Il sito ha impiegato troppo tempo a rispondere
error_timeout_message = { $host } non ha risposto in tempo.
error_connection_title = Impossibile connettersi a questo sito
error_connection_message = La connessione a { $host } non è riuscita.
error_certificate_title = Questa connessione non è privata
error_certificate_message = Il certificato di { $host } non è valido. Qualcuno potrebbe cercare di leggere ciò che invii.
error_secure_title = Impossibile stabilire una connessione sicura
error_secure_message = Pellix non è riuscito a stabilire una connessione sicura con { $host }.
error_other_title = Impossibile aprire questa pagina
error_other_message = Il caricamento di una pagina da { $host } non è riuscito.
error_crashed_title = Questa pagina ha smesso di funzionare
error_crashed_message = Si è verificato un problema durante la visualizzazione della pagina. Prova a ricaricarla.
try_again = Riprova

## Confirmations and sign-in

visit_anyway_title = Visitare questo sito?
visit_anyway_message = La tua connessione a «{ $host }» non sarà privata.
visit_anyway = Visita comunque il sito
open_app_title = Aprire in un’altra app?
open_app_message = Questo link si apre fuori da Pellix: { $url }
sign_in_title = Accedi
sign_in_message = { $host } ti chiede di accedere.
sign_in_failed = Nome utente o password non accettati.
user_name = Nome utente
password = Password
sign_in = Accedi

## Content blocking

blocked_count =
    { $n ->
        [one] { $n } elemento bloccato
       *[other] { $n } elementi bloccati
    }
blocking_this_site = Blocco su questo sito
blocking_site_default = Usa predefinito ({ $level })
blocking = Blocco dei contenuti
blocking_level = Livello di blocco
blocking_caption = Blocca pubblicità e tracker nelle pagine che visiti. I livelli più forti bloccano di più, ma possono rompere alcuni siti.
blocking_off = Disattivato
blocking_light = Leggero
blocking_strong = Forte
blocking_aggressive = Aggressivo
blocking_custom = Personalizzato
blocking_status_preparing = Preparazione degli elenchi di filtri…
blocking_status_kept = Impossibile scaricare { $lists }. Restano in uso gli elenchi precedenti.
blocking_status_off = Il blocco è disattivato.
blocking_status_waiting = Download degli elenchi di filtri…
blocking_status_ready =
    { $lists ->
        [one] In uso { $lists } elenco di filtri, sempre aggiornato.
       *[other] In uso { $lists } elenchi di filtri, sempre aggiornati.
    }
blocking_status_failed = Impossibile scaricare gli elenchi di filtri. Pellix riproverà.
blocking_unavailable = Il blocco dei contenuti non è disponibile.
blocking_filter_lists = Elenchi di filtri
blocking_reload_offer = Gli elenchi sono cambiati. Ricarica la pagina per usarli.
blocking_reload_page = Ricarica pagina
blocking_update = Aggiorna ora gli elenchi
blocking_restore_preset = Ripristina preimpostazione
blocking_lists_caption = Attivare o disattivare un elenco, o cambiare un’opzione, rende il blocco personalizzato. Ripristina una preimpostazione per ricominciare.
blocking_lists_general = Elenchi
blocking_lists_regional = Elenchi regionali
blocking_lists_added = Elenchi aggiunti
blocking_add_list = Aggiungi elenco
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Funzionano gli elenchi in formato Adblock Plus o hosts. Le regole che eseguono script o riscrivono le pagine vengono contate ma non applicate.
blocking_add_checking = Verifica dell’elenco…
blocking_add_failed = Impossibile aggiungere questo elenco: { $error }
blocking_add_done =
    { $rules ->
        [one] Aggiunto «{ $title }»: { $rules } regola.
       *[other] Aggiunto «{ $title }»: { $rules } regole.
    }
blocking_add_unsupported =
    { $n ->
        [one] { $n } regola non può essere applicata.
       *[other] { $n } regole non possono essere applicate.
    }
blocking_remove_list = Rimuovi
blocking_options = Opzioni
blocking_document_blocking = Blocca le pagine dei siti bloccati
blocking_document_blocking_caption = I link a un sito presente in un elenco non si aprono.
blocking_same_site = Blocca le richieste del sito stesso
blocking_same_site_caption = Blocca le pubblicità servite dal sito stesso. Blocca di più, ma più siti smettono di funzionare.
blocking_purpose_privacy = Tracker
blocking_purpose_ads = Pubblicità
blocking_purpose_cookies = Avvisi sui cookie
blocking_purpose_annoyances = Elementi fastidiosi
blocking_purpose_social = Widget social
blocking_purpose_regional = Pubblicità regionale
blocking_purpose_security = Malware e truffe
blocking_list_not_downloaded = Non scaricato
blocking_list_stale = Aggiornamento non riuscito; in uso l’ultima copia
blocking_list_failed = Download non riuscito
blocking_list_updated_now = Aggiornato ora
blocking_list_updated_minutes =
    { $n ->
        [one] Aggiornato { $n } minuto fa
       *[other] Aggiornato { $n } minuti fa
    }
blocking_list_updated_hours =
    { $n ->
        [one] Aggiornato { $n } ora fa
       *[other] Aggiornato { $n } ore fa
    }
blocking_list_updated_days =
    { $n ->
        [one] Aggiornato { $n } giorno fa
       *[other] Aggiornato { $n } giorni fa
    }

## Settings

settings_search = Ricerca
search_engine = Motore di ricerca
search_custom = Personalizzato
search_custom_template = Indirizzo di ricerca
search_custom_caption = Inserisci l’indirizzo di una pagina di risultati, con %s al posto dei termini di ricerca.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Suggerimenti di ricerca
search_suggestions_caption = Ciò che digiti nella barra degli indirizzi viene inviato al motore di ricerca.
library_suggestions = Suggerimenti da segnalibri e cronologia
library_suggestions_caption = Suggerisce pagine dai segnalibri e dalla cronologia mentre digiti.
settings_browsing = Navigazione
home_page = Pagina home
home_page_placeholder = Pagina iniziale
show_frequent = Mostra i siti visitati spesso
settings_tabs = Schede
restore_tabs = Riapri le schede dell’ultima volta
address_at_top = Barra degli indirizzi in alto
address_at_top_caption = Altrimenti la barra degli indirizzi si trova in fondo alla finestra.
open_links_background = Apri le nuove schede in background
close_tabs = Chiudi schede
close_tabs_manually = Manualmente
close_tabs_day = Dopo un giorno
close_tabs_week = Dopo una settimana
close_tabs_month = Dopo un mese
settings_address_bar = Barra degli indirizzi
full_address = Mostra l’indirizzo completo del sito
upgrade_https = Passa le connessioni a HTTPS
upgrade_https_caption = Carica la versione sicura di un sito quando esiste.
page_zoom = Zoom della pagina
settings_websites = Siti web
user_agent = Identificazione del browser
user_agent_caption = Ciò che Pellix dice di sé ai siti. Alcuni siti cambiano ciò che mostrano.
user_agent_custom = Identificazione personalizzata
user_agent_default = Predefinita
user_agent_engine = Quella della vista web
settings_privacy = Privacy
clear_history = Cancella cronologia
clear_history_confirm = Cancellare tutta la cronologia di navigazione? L’operazione non può essere annullata.
clear_website_data = Cancella dati dei siti
clear_website_data_caption = Rimuove cookie, archiviazione dei siti e file nella cache. Verrai disconnesso dai siti.
clear_website_data_confirm = Cancellare tutti i dati dei siti? Verrai disconnesso dai siti.
clear_bookmarks = Elimina tutti i segnalibri
clear_bookmarks_confirm = Eliminare tutti i segnalibri? L’operazione non può essere annullata.
about_tagline = Un browser web veloce e riservato.
about_copyright = © 2026 Gli autori di Pellix

## Framework texts, worded here: the framework has no catalog of this language

vuro_ok = OK
vuro_cancel = Annulla
vuro_yes = Sì
vuro_no = No
vuro_done = Fine
vuro_save = Salva
vuro_open = Apri
vuro_open_folder = Scegli cartella
vuro_close = Chiudi
vuro_delete = Elimina
vuro_cut = Taglia
vuro_copy = Copia
vuro_paste = Incolla
vuro_select_all = Seleziona tutto
vuro_undo = Annulla
vuro_redo = Ripeti
vuro_about = Informazioni
vuro_quit = Esci
vuro_preferences = Preferenze
vuro_minimize = Riduci a icona
vuro_fullscreen = Attiva schermo intero
vuro_edit = Modifica
vuro_about_app = Informazioni su {$app}
vuro_quit_app = Esci da {$app}
vuro_window = Finestra
vuro_new_window = Nuova finestra
vuro_zoom = Zoom
vuro_bring_all_front = Porta tutto in primo piano
vuro_settings_language = Lingua
vuro_settings_theme = Aspetto
vuro_theme_light = Chiaro
vuro_theme_dark = Scuro
vuro_theme_system = Sistema
vuro_toggle_sidebar = Mostra o nascondi la barra laterale
vuro_file = File
vuro_view = Visualizza
vuro_help = Aiuto
vuro_menu = Menu
vuro_services = Servizi
vuro_hide = Nascondi
vuro_hide_others = Nascondi altre
vuro_show_all = Mostra tutte
vuro_color = Colori
vuro_color_hue = Tonalità
vuro_color_shade = Saturazione e luminosità
vuro_color_opacity = Opacità
vuro_settings = Impostazioni
vuro_check_for_updates = Controlla aggiornamenti…
vuro_settings_general = Generali
vuro_settings_updates = Aggiornamenti
vuro_about_version = Versione {$version}
vuro_about_build = Build {$build}
vuro_about_website = Sito web
vuro_about_source = Codice sorgente
vuro_about_privacy = Informativa sulla privacy
vuro_about_licenses = Licenze
vuro_about_acknowledgements = Ringraziamenti
vuro_settings_done = Fine
