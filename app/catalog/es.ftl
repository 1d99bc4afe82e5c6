# Pellix browser strings, Spanish.

## Application

app_title = Pellix

## Menu bar

menu_file = Archivo
menu_edit = Edición
menu_view = Ver
menu_history = Historial
menu_bookmarks = Marcadores
menu_tabs = Pestañas

## Tabs and windows

new_tab = Nueva pestaña
new_private_tab = Nueva pestaña privada
private_tab = Pestaña privada
open_location = Abrir dirección…
close_tab = Cerrar pestaña
close_other_tabs = Cerrar las demás pestañas
duplicate_tab = Duplicar pestaña
reopen_closed_tab = Reabrir pestaña cerrada
recently_closed = Cerradas recientemente
no_closed_tabs = No hay pestañas cerradas recientemente
show_all_tabs = Mostrar todas las pestañas
next_tab = Pestaña siguiente
previous_tab = Pestaña anterior
tab_number = Pestaña { $n }
last_tab = Última pestaña
tab_count =
    { $n ->
        [one] { $n } pestaña
       *[other] { $n } pestañas
    }
done = Listo
cancel = Cancelar
open = Abrir

## Page commands

back = Atrás
forward = Adelante
home = Inicio
reload = Recargar página
stop_loading = Detener carga
share = Compartir
find_on_page = Buscar en la página…
zoom_in = Ampliar
zoom_out = Reducir
actual_size = Tamaño real
actual_size_percent = Tamaño real ({ $percent } %)
load_progress = { $percent } %
text_size = Tamaño del texto
desktop_site = Sitio para ordenador
request_desktop_site = Solicitar sitio para ordenador
request_mobile_site = Solicitar sitio móvil
copy_link = Copiar enlace
open_in_new_tab = Abrir en una pestaña nueva
open_in_background_tab = Abrir en una pestaña en segundo plano
hide_toolbar = Ocultar barra de herramientas
show_toolbar = Mostrar barra de herramientas
more = Más
page_menu = Menú de la página
settings = Configuración

## Bookmarks, history and downloads

add_bookmark = Añadir marcador
remove_bookmark = Quitar marcador
show_bookmarks = Mostrar marcadores
show_all_history = Mostrar todo el historial
show_library = Marcadores e historial
bookmarks = Marcadores
history = Historial
downloads = Descargas
favorites = Favoritos
frequently_visited = Más visitados
search_bookmarks = Buscar en marcadores
search_history = Buscar en el historial
search_downloads = Buscar en descargas
bookmarks_empty = Añade un marcador para guardar una página aquí y en la página de inicio.
history_empty = Las páginas que visites aparecerán aquí.
downloads_empty = Los archivos que descargues aparecerán aquí.
favorites_empty = Tus marcadores aparecerán aquí.
no_matches = Nada coincide con tu búsqueda.
private_explainer = Navegación privada: las páginas que visites en esta pestaña no quedan en el historial, y la pestaña se olvida al cerrarla.
delete = Eliminar
delete_history_item = Quitar del historial
library_in_memory = No se pudo abrir la biblioteca. El historial y los marcadores de esta sesión no se guardarán.
library_replaced = No se pudo leer la biblioteca, así que se creó una nueva.
library_kept_as = La biblioteca anterior se conservó como { $path }.
today = Hoy
yesterday = Ayer
monday = Lunes
tuesday = Martes
wednesday = Miércoles
thursday = Jueves
friday = Viernes
saturday = Sábado
sunday = Domingo
clear_history_button = Borrar historial…
clear_history_prompt = Borrar historial
clear_history_message = Elige cuánto historial de navegación quieres borrar.
clear_last_hour = La última hora
clear_today = Hoy
clear_two_days = Hoy y ayer
clear_all_history = Todo el historial
download = Descargar
download_confirm = ¿Descargar «{ $name }»?
download_progress = { $received } de { $total }
byte_count =
    { $n ->
        [one] { $n } byte
       *[other] { $n } bytes
    }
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
download_canceled = Cancelada
download_failed = Error en la descarga
remove_download = Quitar de la lista
clear_downloads = Borrar descargas

## Address bar and suggestions

address_placeholder = Busca con { $engine } o escribe una dirección
secure_connection = Conexión segura
clear_text = Borrar texto
go_to_site = Ir al sitio web
search_with = Buscar con { $engine }
switch_to_tab = Cambiar a la pestaña · { $site }
fill_in_search = Completar

## Find in page

find_placeholder = Buscar en la página
find_previous = Coincidencia anterior
find_next = Coincidencia siguiente
find_count = { $current } de { $total }
find_none = No encontrado

## Load errors

error_offline_title = No tienes conexión
error_offline_message = Comprueba tu conexión de red y vuelve a intentarlo.
error_host_title = No se encuentra este sitio web
error_host_message = Pellix no encontró el servidor de { $host }.
error_timeout_title = Este sitio web tardó demasiado en responder
error_timeout_message = { $host } no respondió a tiempo.
error_connection_title = No se puede conectar con este sitio web
error_connection_message = Falló la conexión con { $host }.
error_certificate_title = Esta conexión no es privada
error_certificate_message = El certificado de { $host } no es válido. Es posible que alguien intente leer lo que envías.
error_secure_title = No se puede establecer una conexión segura
error_secure_message = Pellix no pudo establecer una conexión segura con { $host }.
error_other_title = No se puede abrir esta página
error_other_message = Falló la carga de una página de { $host }.
error_crashed_title = Esta página dejó de funcionar
error_crashed_message = Algo falló al mostrar esta página. Intenta cargarla de nuevo.
try_again = Reintentar

## Confirmations and sign-in

visit_anyway_title = ¿Visitar este sitio web?
visit_anyway_message = Tu conexión con «{ $host }» no será privada.
visit_anyway = Visitar el sitio de todos modos
open_app_title = ¿Abrir en otra aplicación?
open_app_message = Este enlace se abre fuera de Pellix: { $url }
sign_in_title = Iniciar sesión
sign_in_message = { $host } te pide que inicies sesión.
sign_in_failed = No se aceptaron el nombre de usuario o la contraseña.
user_name = Nombre de usuario
password = Contraseña
sign_in = Iniciar sesión

## Content blocking

blocked_count =
    { $n ->
        [one] { $n } elemento bloqueado
       *[other] { $n } elementos bloqueados
    }
blocking_this_site = Bloqueo en este sitio
blocking_site_default = Usar el predeterminado ({ $level })
blocking = Bloqueo de contenido
blocking_level = Nivel de bloqueo
blocking_caption = Bloquea anuncios y rastreadores en las páginas que visitas. Los niveles más fuertes bloquean más, pero pueden estropear algunos sitios.
blocking_off = Desactivado
blocking_light = Ligero
blocking_strong = Fuerte
blocking_aggressive = Agresivo
blocking_custom = Personalizado
blocking_status_preparing = Preparando las listas de filtros…
blocking_status_kept = No se pudo descargar { $lists }. Se siguen usando las listas anteriores.
blocking_status_off = El bloqueo está desactivado.
blocking_status_waiting = Descargando las listas de filtros…
blocking_status_ready =
    { $lists ->
        [one] Usando { $lists } lista de filtros, siempre actualizada.
       *[other] Usando { $lists } listas de filtros, siempre actualizadas.
    }
blocking_status_failed = No se pudieron descargar las listas de filtros. Pellix lo volverá a intentar.
blocking_unavailable = El bloqueo de contenido no está disponible.
blocking_filter_lists = Listas de filtros
blocking_reload_offer = Las listas han cambiado. Recarga la página para usarlas.
blocking_reload_page = Recargar página
blocking_update = Actualizar listas ahora
blocking_restore_preset = Restaurar ajuste predefinido
blocking_lists_caption = Activar o desactivar una lista, o cambiar una opción, hace que el bloqueo sea personalizado. Restaura un ajuste predefinido para empezar de nuevo.
blocking_lists_general = Listas
blocking_lists_regional = Listas regionales
blocking_lists_added = Listas añadidas
blocking_add_list = Añadir lista
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Funcionan las listas en formato Adblock Plus o hosts. Las reglas que ejecutan scripts o reescriben páginas se cuentan, pero no se aplican.
blocking_add_checking = Comprobando la lista…
blocking_add_failed = No se pudo añadir esta lista: { $error }
blocking_add_done =
    { $rules ->
        [one] Se añadió «{ $title }»: { $rules } regla.
       *[other] Se añadió «{ $title }»: { $rules } reglas.
    }
blocking_add_unsupported =
    { $n ->
        [one] { $n } regla no se puede aplicar.
       *[other] { $n } reglas no se pueden aplicar.
    }
blocking_remove_list = Quitar
blocking_options = Opciones
blocking_document_blocking = Bloquear páginas de sitios bloqueados
blocking_document_blocking_caption = Los enlaces a un sitio de una lista no se abren.
blocking_same_site = Bloquear las solicitudes del propio sitio
blocking_same_site_caption = Bloquea los anuncios que sirve el propio sitio. Bloquea más, pero fallan más sitios.
blocking_purpose_privacy = Rastreadores
blocking_purpose_ads = Anuncios
blocking_purpose_cookies = Avisos de cookies
blocking_purpose_annoyances = Molestias
blocking_purpose_social = Widgets sociales
blocking_purpose_regional = Anuncios regionales
blocking_purpose_security = Malware y estafas
blocking_list_not_downloaded = Sin descargar
blocking_list_stale = Error al actualizar; se usa la última copia
blocking_list_failed = Error en la descarga
blocking_list_updated_now = Actualizada hace un momento
blocking_list_updated_minutes =
    { $n ->
        [one] Actualizada hace { $n } minuto
       *[other] Actualizada hace { $n } minutos
    }
blocking_list_updated_hours =
    { $n ->
        [one] Actualizada hace { $n } hora
       *[other] Actualizada hace { $n } horas
    }
blocking_list_updated_days =
    { $n ->
        [one] Actualizada hace { $n } día
       *[other] Actualizada hace { $n } días
    }

## Settings

settings_search = Búsqueda
search_engine = Buscador
search_custom = Personalizado
search_custom_template = Dirección de búsqueda
search_custom_caption = Escribe la dirección de una página de resultados, con %s donde van los términos de búsqueda.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Sugerencias de búsqueda
search_suggestions_caption = Lo que escribes en la barra de direcciones se envía al buscador.
library_suggestions = Sugerencias de marcadores e historial
library_suggestions_caption = Sugiere páginas de tus marcadores e historial mientras escribes.
settings_browsing = Navegación
home_page = Página principal
home_page_placeholder = Página de inicio
show_frequent = Mostrar los sitios más visitados
settings_tabs = Pestañas
restore_tabs = Reabrir las pestañas de la última vez
address_at_top = Barra de direcciones arriba
address_at_top_caption = Si no, la barra de direcciones queda en la parte inferior de la ventana.
open_links_background = Abrir las pestañas nuevas en segundo plano
close_tabs = Cerrar pestañas
close_tabs_manually = Manualmente
close_tabs_day = Después de un día
close_tabs_week = Después de una semana
close_tabs_month = Después de un mes
settings_address_bar = Barra de direcciones
full_address = Mostrar la dirección completa del sitio
upgrade_https = Cambiar las conexiones a HTTPS
upgrade_https_caption = Carga la versión segura de un sitio siempre que exista.
page_zoom = Zoom de página
settings_websites = Sitios web
user_agent = Identificación del navegador
user_agent_caption = Lo que Pellix dice de sí mismo a los sitios web. Algunos sitios cambian lo que muestran.
user_agent_custom = Identificación personalizada
user_agent_default = Predeterminada
user_agent_engine = La de la vista web
settings_privacy = Privacidad
clear_history = Borrar historial
clear_history_confirm = ¿Borrar todo el historial de navegación? No se puede deshacer.
clear_website_data = Borrar datos de sitios web
clear_website_data_caption = Elimina cookies, almacenamiento de sitios y archivos en caché. Se cerrará tu sesión en los sitios web.
clear_website_data_confirm = ¿Borrar todos los datos de sitios web? Se cerrará tu sesión en los sitios web.
clear_bookmarks = Eliminar todos los marcadores
clear_bookmarks_confirm = ¿Eliminar todos tus marcadores? No se puede deshacer.
about_tagline = Un navegador web rápido y privado.
about_copyright = © 2026 Los autores de Pellix
