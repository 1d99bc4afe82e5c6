# Vuro framework strings, French.

## Dialog buttons

vuro_ok = OK
vuro_cancel = Annuler
vuro_yes = Oui
vuro_no = Non
vuro_done = Terminé
vuro_save = Enregistrer
vuro_open = Ouvrir
vuro_open_folder = Choisir un dossier
vuro_close = Fermer
vuro_delete = Supprimer

## Standard menu commands

vuro_cut = Couper
vuro_copy = Copier
vuro_paste = Coller
vuro_select_all = Tout sélectionner
vuro_undo = Annuler
vuro_redo = Rétablir
vuro_about = À propos
vuro_quit = Quitter
vuro_preferences = Préférences
vuro_minimize = Réduire
vuro_fullscreen = Passer en plein écran

## Standard menu titles and commands that name the application

vuro_edit = Édition
vuro_about_app = À propos de {$app}
vuro_quit_app = Quitter {$app}

## Window management

vuro_window = Fenêtre
vuro_new_window = Nouvelle fenêtre
vuro_zoom = Zoom
vuro_bring_all_front = Tout ramener au premier plan

## Settings pieces and further menu titles

vuro_settings_language = Langue
vuro_settings_theme = Apparence
vuro_theme_light = Clair
vuro_theme_dark = Sombre
vuro_theme_system = Système
vuro_toggle_sidebar = Afficher ou masquer la barre latérale
vuro_file = Fichier
vuro_view = Présentation
vuro_help = Aide
vuro_menu = Menu
vuro_services = Services
vuro_hide = Masquer
vuro_hide_others = Masquer les autres
vuro_show_all = Tout afficher

## Colour picker (names for screen readers)

vuro_color = Couleurs
vuro_color_hue = Teinte
vuro_color_shade = Saturation et luminosité
vuro_color_opacity = Opacité

## Settings and About

vuro_settings = Paramètres
vuro_check_for_updates = Rechercher des mises à jour…
vuro_settings_general = Général
vuro_settings_updates = Mises à jour
vuro_about_version = Version {$version}
vuro_about_build = Build {$build}
vuro_about_website = Site web
vuro_about_source = Code source
vuro_about_privacy = Politique de confidentialité
vuro_about_licenses = Licences
vuro_about_acknowledgements = Remerciements
vuro_settings_done = Terminé
