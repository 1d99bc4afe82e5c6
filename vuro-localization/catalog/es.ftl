# Vuro framework strings, Spanish.

## Dialog buttons

vuro_ok = Aceptar
vuro_cancel = Cancelar
vuro_yes = Sí
vuro_no = No
vuro_done = Listo
vuro_save = Guardar
vuro_open = Abrir
vuro_open_folder = Elegir carpeta
vuro_close = Cerrar
vuro_delete = Eliminar

## Standard menu commands

vuro_cut = Cortar
vuro_copy = Copiar
vuro_paste = Pegar
vuro_select_all = Seleccionar todo
vuro_undo = Deshacer
vuro_redo = Rehacer
vuro_about = Acerca de
vuro_quit = Salir
vuro_preferences = Preferencias
vuro_minimize = Minimizar
vuro_fullscreen = Pantalla completa

## Standard menu titles and commands that name the application

vuro_edit = Edición
vuro_about_app = Acerca de {$app}
vuro_quit_app = Salir de {$app}

## Window management

vuro_window = Ventana
vuro_new_window = Nueva ventana
vuro_zoom = Zoom
vuro_bring_all_front = Traer todo al frente

## Settings pieces and further menu titles

vuro_settings_language = Idioma
vuro_settings_theme = Apariencia
vuro_theme_light = Claro
vuro_theme_dark = Oscuro
vuro_theme_system = Sistema
vuro_toggle_sidebar = Mostrar u ocultar la barra lateral
vuro_file = Archivo
vuro_view = Ver
vuro_help = Ayuda
vuro_menu = Menú
vuro_services = Servicios
vuro_hide = Ocultar
vuro_hide_others = Ocultar otros
vuro_show_all = Mostrar todo

## Colour picker (names for screen readers)

vuro_color = Colores
vuro_color_hue = Tono
vuro_color_shade = Saturación y brillo
vuro_color_opacity = Opacidad

## Settings and About

vuro_settings = Configuración
vuro_check_for_updates = Buscar actualizaciones…
vuro_settings_general = General
vuro_settings_updates = Actualizaciones
vuro_about_version = Versión {$version}
vuro_about_build = Compilación {$build}
vuro_about_website = Sitio web
vuro_about_source = Código fuente
vuro_about_privacy = Política de privacidad
vuro_about_licenses = Licencias
vuro_about_acknowledgements = Agradecimientos
vuro_settings_done = Listo
