# Pellix browser strings, French.

## Application

app_title = Pellix

## Menu bar

menu_file = Fichier
menu_edit = Édition
menu_view = Affichage
menu_history = Historique
menu_bookmarks = Favoris
menu_tabs = Onglets

## Tabs and windows

new_tab = Nouvel onglet
new_private_tab = Nouvel onglet privé
private_tab = Onglet privé
open_location = Ouvrir une adresse…
close_tab = Fermer l’onglet
close_other_tabs = Fermer les autres onglets
duplicate_tab = Dupliquer l’onglet
reopen_closed_tab = Rouvrir l’onglet fermé
recently_closed = Fermés récemment
no_closed_tabs = Aucun onglet fermé récemment
show_all_tabs = Afficher tous les onglets
next_tab = Onglet suivant
previous_tab = Onglet précédent
tab_number = Onglet { $n }
last_tab = Dernier onglet
tab_count =
    { $n ->
        [one] { $n } onglet
       *[other] { $n } onglets
    }
done = OK
cancel = Annuler
open = Ouvrir

## Page commands

back = Précédent
forward = Suivant
home = Accueil
reload = Actualiser la page
stop_loading = Arrêter le chargement
share = Partager
find_on_page = Rechercher dans la page…
zoom_in = Zoom avant
zoom_out = Zoom arrière
actual_size = Taille réelle
actual_size_percent = Taille réelle ({ $percent } %)
load_progress = { $percent } %
text_size = Taille du texte
desktop_site = Site pour ordinateur
request_desktop_site = Demander le site pour ordinateur
request_mobile_site = Demander le site mobile
copy_link = Copier le lien
open_in_new_tab = Ouvrir dans un nouvel onglet
open_in_background_tab = Ouvrir dans un onglet en arrière-plan
hide_toolbar = Masquer la barre d’outils
show_toolbar = Afficher la barre d’outils
more = Plus
page_menu = Menu de la page
settings = Paramètres

## Bookmarks, history and downloads

add_bookmark = Ajouter aux favoris
remove_bookmark = Retirer des favoris
show_bookmarks = Afficher les favoris
show_all_history = Afficher tout l’historique
show_library = Favoris et historique
bookmarks = Favoris
history = Historique
downloads = Téléchargements
favorites = Favoris
frequently_visited = Sites fréquents
search_bookmarks = Rechercher dans les favoris
search_history = Rechercher dans l’historique
search_downloads = Rechercher dans les téléchargements
bookmarks_empty = Ajoutez une page aux favoris pour la retrouver ici et sur la page de démarrage.
history_empty = Les pages que vous visitez apparaissent ici.
downloads_empty = Les fichiers que vous téléchargez apparaissent ici.
favorites_empty = Vos favoris apparaissent ici.
no_matches = Aucun résultat pour cette recherche.
private_explainer = Navigation privée : les pages visitées dans cet onglet restent hors de votre historique, et l’onglet est oublié à sa fermeture.
delete = Supprimer
delete_history_item = Retirer de l’historique
library_in_memory = Impossible d’ouvrir la bibliothèque. L’historique et les favoris de cette session ne seront pas enregistrés.
library_replaced = Impossible de lire la bibliothèque ; une nouvelle a été créée.
library_kept_as = L’ancienne bibliothèque a été conservée sous { $path }.
today = Aujourd’hui
yesterday = Hier
monday = Lundi
tuesday = Mardi
wednesday = Mercredi
thursday = Jeudi
friday = Vendredi
saturday = Samedi
sunday = Dimanche
clear_history_button = Effacer l’historique…
clear_history_prompt = Effacer l’historique
clear_history_message = Choisissez quelle partie de l’historique effacer.
clear_last_hour = La dernière heure
clear_today = Aujourd’hui
clear_two_days = Aujourd’hui et hier
clear_all_history = Tout l’historique
download = Télécharger
download_confirm = Télécharger « { $name } » ?
download_progress = { $received } sur { $total }
byte_count =
    { $n ->
        [one] { $n } octet
       *[other] { $n } octets
    }
byte_size =
    { $unit ->
        [MB] { NUMBER($size, useGrouping: "false") } Mo
        [GB] { NUMBER($size, useGrouping: "false") } Go
        [TB] { NUMBER($size, useGrouping: "false") } To
       *[KB] { NUMBER($size, useGrouping: "false") } Ko
    }
byte_size_tenths =
    { $unit ->
        [MB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } Mo
        [GB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } Go
        [TB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } To
       *[KB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } Ko
    }
download_canceled = Annulé
download_failed = Échec du téléchargement
remove_download = Retirer de la liste
clear_downloads = Effacer les téléchargements

## Address bar and suggestions

address_placeholder = Rechercher avec { $engine } ou saisir une adresse
secure_connection = Connexion sécurisée
clear_text = Effacer le texte
go_to_site = Aller sur le site
search_with = Rechercher avec { $engine }
switch_to_tab = Aller à l’onglet · { $site }
fill_in_search = Compléter

## Find in page

find_placeholder = Rechercher dans la page
find_previous = Résultat précédent
find_next = Résultat suivant
find_count = { $current } sur { $total }
find_none = Introuvable

## Load errors

error_offline_title = Vous êtes hors ligne
error_offline_message = Vérifiez votre connexion réseau, puis réessayez.
error_host_title = Site introuvable
error_host_message = Pellix n’a pas trouvé le serveur { $host }.
error_timeout_title = Le site met trop de temps à répondre
error_timeout_message = { $host } n’a pas répondu à temps.
error_connection_title = Connexion au site impossible
error_connection_message = La connexion à { $host } a échoué.
error_certificate_title = Cette connexion n’est pas privée
error_certificate_message = Le certificat de { $host } n’est pas valide. Quelqu’un essaie peut-être de lire ce que vous envoyez.
error_secure_title = Connexion sécurisée impossible
error_secure_message = Pellix n’a pas pu établir de connexion sécurisée avec { $host }.
error_other_title = Impossible d’ouvrir cette page
error_other_message = Le chargement d’une page de { $host } a échoué.
error_crashed_title = Cette page a cessé de fonctionner
error_crashed_message = Un problème est survenu pendant l’affichage de cette page. Essayez de la recharger.
try_again = Réessayer

## Confirmations and sign-in

visit_anyway_title = Visiter ce site ?
visit_anyway_message = Votre connexion à « { $host } » ne sera pas privée.
visit_anyway = Visiter le site quand même
open_app_title = Ouvrir dans une autre application ?
open_app_message = Ce lien s’ouvre hors de Pellix : { $url }
sign_in_title = Connexion
sign_in_message = { $host } vous demande de vous connecter.
sign_in_failed = Le nom d’utilisateur ou le mot de passe a été refusé.
user_name = Nom d’utilisateur
password = Mot de passe
sign_in = Se connecter

## Content blocking

blocked_count =
    { $n ->
        [one] { $n } élément bloqué
       *[other] { $n } éléments bloqués
    }
blocking_this_site = Blocage sur ce site
blocking_site_default = Utiliser le réglage par défaut ({ $level })
blocking = Blocage de contenu
blocking_level = Niveau de blocage
blocking_caption = Bloque les publicités et les traqueurs sur les pages visitées. Les niveaux plus forts en bloquent davantage mais peuvent gêner certains sites.
blocking_off = Désactivé
blocking_light = Léger
blocking_strong = Fort
blocking_aggressive = Agressif
blocking_custom = Personnalisé
blocking_status_preparing = Préparation des listes de filtres…
blocking_status_kept = Impossible de télécharger { $lists }. Les listes précédentes restent utilisées.
blocking_status_off = Le blocage est désactivé.
blocking_status_waiting = Téléchargement des listes de filtres…
blocking_status_ready =
    { $lists ->
        [one] { $lists } liste de filtres utilisée, tenue à jour.
       *[other] { $lists } listes de filtres utilisées, tenues à jour.
    }
blocking_status_failed = Impossible de télécharger les listes de filtres. Pellix réessaiera.
blocking_unavailable = Le blocage de contenu n’est pas disponible.
blocking_filter_lists = Listes de filtres
blocking_reload_offer = Les listes ont changé. Actualisez la page pour les utiliser.
blocking_reload_page = Actualiser la page
blocking_update = Mettre à jour les listes
blocking_restore_preset = Rétablir un préréglage
blocking_lists_caption = Activer ou désactiver une liste, ou modifier une option, rend le blocage personnalisé. Rétablissez un préréglage pour repartir de zéro.
blocking_lists_general = Listes
blocking_lists_regional = Listes régionales
blocking_lists_added = Listes ajoutées
blocking_add_list = Ajouter la liste
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Les listes au format Adblock Plus ou hosts fonctionnent. Les règles qui exécutent des scripts ou réécrivent les pages sont comptées mais pas appliquées.
blocking_add_checking = Vérification de la liste…
blocking_add_failed = Impossible d’ajouter cette liste : { $error }
blocking_add_done =
    { $rules ->
        [one] « { $title } » ajoutée : { $rules } règle.
       *[other] « { $title } » ajoutée : { $rules } règles.
    }
blocking_add_unsupported =
    { $n ->
        [one] { $n } règle ne peut pas être appliquée.
       *[other] { $n } règles ne peuvent pas être appliquées.
    }
blocking_remove_list = Supprimer
blocking_options = Options
blocking_document_blocking = Bloquer les pages des sites bloqués
blocking_document_blocking_caption = Les liens vers un site figurant sur une liste ne s’ouvrent pas.
blocking_same_site = Bloquer les requêtes du site lui-même
blocking_same_site_caption = Bloque les publicités servies par le site lui-même. Plus efficace, mais plus de sites risquent de ne pas fonctionner.
blocking_purpose_privacy = Traqueurs
blocking_purpose_ads = Publicités
blocking_purpose_cookies = Bandeaux de cookies
blocking_purpose_annoyances = Nuisances
blocking_purpose_social = Widgets sociaux
blocking_purpose_regional = Publicités régionales
blocking_purpose_security = Logiciels malveillants et arnaques
blocking_list_not_downloaded = Non téléchargée
blocking_list_stale = Échec de la mise à jour ; dernière copie utilisée
blocking_list_failed = Échec du téléchargement
blocking_list_updated_now = Mise à jour à l’instant
blocking_list_updated_minutes =
    { $n ->
        [one] Mise à jour il y a { $n } minute
       *[other] Mise à jour il y a { $n } minutes
    }
blocking_list_updated_hours =
    { $n ->
        [one] Mise à jour il y a { $n } heure
       *[other] Mise à jour il y a { $n } heures
    }
blocking_list_updated_days =
    { $n ->
        [one] Mise à jour il y a { $n } jour
       *[other] Mise à jour il y a { $n } jours
    }

## Settings

settings_search = Recherche
search_engine = Moteur de recherche
search_custom = Personnalisé
search_custom_template = Adresse de recherche
search_custom_caption = Saisissez l’adresse d’une page de résultats, avec %s à la place des mots recherchés.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Suggestions de recherche
search_suggestions_caption = Ce que vous tapez dans la barre d’adresse est envoyé au moteur de recherche.
library_suggestions = Suggestions des favoris et de l’historique
library_suggestions_caption = Propose des pages de vos favoris et de votre historique pendant la saisie.
settings_browsing = Navigation
home_page = Page d’accueil
home_page_placeholder = Page de démarrage
show_frequent = Afficher les sites fréquemment visités
settings_tabs = Onglets
restore_tabs = Rouvrir les onglets de la dernière fois
address_at_top = Barre d’adresse en haut
address_at_top_caption = Sinon, la barre d’adresse se trouve en bas de la fenêtre.
open_links_background = Ouvrir les nouveaux onglets en arrière-plan
close_tabs = Fermer les onglets
close_tabs_manually = Manuellement
close_tabs_day = Après un jour
close_tabs_week = Après une semaine
close_tabs_month = Après un mois
settings_address_bar = Barre d’adresse
full_address = Afficher l’adresse complète du site
upgrade_https = Passer les connexions en HTTPS
upgrade_https_caption = Charge la version sécurisée d’un site lorsqu’elle existe.
page_zoom = Zoom de la page
settings_websites = Sites web
user_agent = Identification du navigateur
user_agent_caption = Ce que Pellix indique de lui-même aux sites. Certains sites changent ce qu’ils affichent.
user_agent_custom = Identification personnalisée
user_agent_default = Par défaut
user_agent_engine = Celle de l’affichage web
settings_privacy = Confidentialité
clear_history = Effacer l’historique
clear_history_confirm = Effacer tout l’historique de navigation ? Cette action est irréversible.
clear_website_data = Effacer les données des sites
clear_website_data_caption = Supprime les cookies, le stockage des sites et les fichiers en cache. Vous serez déconnecté des sites.
clear_website_data_confirm = Effacer toutes les données des sites ? Vous serez déconnecté des sites.
clear_bookmarks = Supprimer tous les favoris
clear_bookmarks_confirm = Supprimer tous vos favoris ? Cette action est irréversible.
about_tagline = Un navigateur web rapide et respectueux de la vie privée.
about_copyright = © 2026 Les auteurs de Pellix

## Framework texts, worded here as the menu bar names them

vuro_view = Affichage
