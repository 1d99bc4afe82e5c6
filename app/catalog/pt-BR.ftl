# Pellix browser strings, Brazilian Portuguese.

## Application

app_title = Pellix

## Menu bar

menu_file = Arquivo
menu_edit = Editar
menu_view = Exibir
menu_history = Histórico
menu_bookmarks = Favoritos
menu_tabs = Abas

## Tabs and windows

new_tab = Nova aba
new_private_tab = Nova aba privada
private_tab = Aba privada
open_location = Abrir endereço…
close_tab = Fechar aba
close_other_tabs = Fechar as outras abas
duplicate_tab = Duplicar aba
reopen_closed_tab = Reabrir aba fechada
recently_closed = Fechadas recentemente
no_closed_tabs = Nenhuma aba fechada recentemente
show_all_tabs = Mostrar todas as abas
next_tab = Próxima aba
previous_tab = Aba anterior
tab_number = Aba { $n }
last_tab = Última aba
tab_count =
    { $n ->
        [one] { $n } aba
       *[other] { $n } abas
    }
done = Concluído
cancel = Cancelar
open = Abrir

## Page commands

back = Voltar
forward = Avançar
home = Início
reload = Recarregar página
stop_loading = Parar carregamento
share = Compartilhar
find_on_page = Localizar na página…
zoom_in = Ampliar
zoom_out = Reduzir
actual_size = Tamanho real
actual_size_percent = Tamanho real ({ $percent }%)
load_progress = { $percent }%
text_size = Tamanho do texto
desktop_site = Site para computador
request_desktop_site = Solicitar site para computador
request_mobile_site = Solicitar site para celular
copy_link = Copiar link
open_in_new_tab = Abrir em nova aba
open_in_background_tab = Abrir em aba em segundo plano
hide_toolbar = Ocultar barra de ferramentas
show_toolbar = Mostrar barra de ferramentas
more = Mais
page_menu = Menu da página
settings = Configurações

## Bookmarks, history and downloads

add_bookmark = Adicionar favorito
remove_bookmark = Remover favorito
show_bookmarks = Mostrar favoritos
show_all_history = Mostrar todo o histórico
show_library = Favoritos e histórico
bookmarks = Favoritos
history = Histórico
downloads = Downloads
favorites = Favoritos
frequently_visited = Mais visitados
search_bookmarks = Pesquisar favoritos
search_history = Pesquisar histórico
search_downloads = Pesquisar downloads
bookmarks_empty = Adicione uma página aos favoritos para guardá-la aqui e na página inicial.
history_empty = As páginas que você visitar aparecem aqui.
downloads_empty = Os arquivos que você baixar aparecem aqui.
favorites_empty = Seus favoritos aparecem aqui.
no_matches = Nada corresponde à sua pesquisa.
private_explainer = Navegação privada: as páginas que você visita nesta aba ficam fora do histórico, e a aba é esquecida quando você a fecha.
delete = Excluir
delete_history_item = Remover do histórico
library_in_memory = Não foi possível abrir a biblioteca. O histórico e os favoritos desta sessão não serão salvos.
library_replaced = Não foi possível ler a biblioteca, então uma nova foi criada.
library_kept_as = A biblioteca antiga foi mantida como { $path }.
today = Hoje
yesterday = Ontem
monday = Segunda-feira
tuesday = Terça-feira
wednesday = Quarta-feira
thursday = Quinta-feira
friday = Sexta-feira
saturday = Sábado
sunday = Domingo
clear_history_button = Limpar histórico…
clear_history_prompt = Limpar histórico
clear_history_message = Escolha quanto do histórico de navegação limpar.
clear_last_hour = A última hora
clear_today = Hoje
clear_two_days = Hoje e ontem
clear_all_history = Todo o histórico
download = Baixar
download_confirm = Baixar “{ $name }”?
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
download_canceled = Cancelado
download_failed = Falha no download
remove_download = Remover da lista
clear_downloads = Limpar downloads

## Address bar and suggestions

address_placeholder = Pesquise com { $engine } ou digite um endereço
secure_connection = Conexão segura
clear_text = Limpar texto
go_to_site = Ir para o site
search_with = Pesquisar com { $engine }
switch_to_tab = Mudar para a aba · { $site }
fill_in_search = Preencher

## Find in page

find_placeholder = Localizar na página
find_previous = Resultado anterior
find_next = Próximo resultado
find_count = { $current } de { $total }
find_none = Não encontrado

## Load errors

error_offline_title = Você está off-line
error_offline_message = Verifique sua conexão de rede e tente novamente.
error_host_title = Não foi possível encontrar este site
error_host_message = O Pellix não encontrou o servidor em { $host }.
error_timeout_title = Este site demorou demais para responder
error_timeout_message = { $host } não respondeu a tempo.
error_connection_title = Não foi possível se conectar a este site
error_connection_message = A conexão com { $host } falhou.
error_certificate_title = Esta conexão não é privada
error_certificate_message = O certificado de { $host } não é válido. Alguém pode estar tentando ler o que você envia.
error_secure_title = Não foi possível estabelecer uma conexão segura
error_secure_message = O Pellix não conseguiu estabelecer uma conexão segura com { $host }.
error_other_title = Não foi possível abrir esta página
error_other_message = Falha ao carregar uma página de { $host }.
error_crashed_title = Esta página parou de funcionar
error_crashed_message = Algo deu errado ao exibir esta página. Tente carregá-la novamente.
try_again = Tentar novamente

## Confirmations and sign-in

visit_anyway_title = Visitar este site?
visit_anyway_message = Sua conexão com “{ $host }” não será privada.
visit_anyway = Visitar o site mesmo assim
open_app_title = Abrir em outro app?
open_app_message = Este link abre fora do Pellix: { $url }
sign_in_title = Entrar
sign_in_message = { $host } pede que você entre.
sign_in_failed = O nome de usuário ou a senha não foram aceitos.
user_name = Nome de usuário
password = Senha
sign_in = Entrar

## Content blocking

blocked_count =
    { $n ->
        [one] { $n } item bloqueado
       *[other] { $n } itens bloqueados
    }
blocking_this_site = Bloqueio neste site
blocking_site_default = Usar o padrão ({ $level })
blocking = Bloqueio de conteúdo
blocking_level = Nível de bloqueio
blocking_caption = Bloqueia anúncios e rastreadores nas páginas que você visita. Níveis mais fortes bloqueiam mais, mas podem quebrar alguns sites.
blocking_off = Desativado
blocking_light = Leve
blocking_strong = Forte
blocking_aggressive = Agressivo
blocking_custom = Personalizado
blocking_status_preparing = Preparando as listas de filtros…
blocking_status_kept = Não foi possível baixar { $lists }. As listas anteriores continuam em uso.
blocking_status_off = O bloqueio está desativado.
blocking_status_waiting = Baixando as listas de filtros…
blocking_status_ready =
    { $lists ->
        [one] Usando { $lists } lista de filtros, sempre atualizada.
       *[other] Usando { $lists } listas de filtros, sempre atualizadas.
    }
blocking_status_failed = Não foi possível baixar as listas de filtros. O Pellix tentará novamente.
blocking_unavailable = O bloqueio de conteúdo não está disponível.
blocking_filter_lists = Listas de filtros
blocking_reload_offer = As listas mudaram. Recarregue a página para usá-las.
blocking_reload_page = Recarregar página
blocking_update = Atualizar listas agora
blocking_restore_preset = Restaurar predefinição
blocking_lists_caption = Ativar ou desativar uma lista, ou mudar uma opção, torna o bloqueio personalizado. Restaure uma predefinição para recomeçar.
blocking_lists_general = Listas
blocking_lists_regional = Listas regionais
blocking_lists_added = Listas adicionadas
blocking_add_list = Adicionar lista
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Listas no formato Adblock Plus ou hosts funcionam. Regras que executam scripts ou reescrevem páginas são contadas, mas não aplicadas.
blocking_add_checking = Verificando a lista…
blocking_add_failed = Não foi possível adicionar esta lista: { $error }
blocking_add_done =
    { $rules ->
        [one] “{ $title }” adicionada: { $rules } regra.
       *[other] “{ $title }” adicionada: { $rules } regras.
    }
blocking_add_unsupported =
    { $n ->
        [one] { $n } regra não pode ser aplicada.
       *[other] { $n } regras não podem ser aplicadas.
    }
blocking_remove_list = Remover
blocking_options = Opções
blocking_document_blocking = Bloquear páginas de sites bloqueados
blocking_document_blocking_caption = Links para um site de uma lista não abrem.
blocking_same_site = Bloquear as solicitações do próprio site
blocking_same_site_caption = Bloqueia anúncios que o próprio site serve. Bloqueia mais, mas mais sites deixam de funcionar.
blocking_purpose_privacy = Rastreadores
blocking_purpose_ads = Anúncios
blocking_purpose_cookies = Avisos de cookies
blocking_purpose_annoyances = Incômodos
blocking_purpose_social = Widgets sociais
blocking_purpose_regional = Anúncios regionais
blocking_purpose_security = Malware e golpes
blocking_list_not_downloaded = Não baixada
blocking_list_stale = Falha na atualização; usando a última cópia
blocking_list_failed = Falha no download
blocking_list_updated_now = Atualizada agora mesmo
blocking_list_updated_minutes =
    { $n ->
        [one] Atualizada há { $n } minuto
       *[other] Atualizada há { $n } minutos
    }
blocking_list_updated_hours =
    { $n ->
        [one] Atualizada há { $n } hora
       *[other] Atualizada há { $n } horas
    }
blocking_list_updated_days =
    { $n ->
        [one] Atualizada há { $n } dia
       *[other] Atualizada há { $n } dias
    }

## Settings

settings_search = Pesquisa
search_engine = Mecanismo de pesquisa
search_custom = Personalizado
search_custom_template = Endereço de pesquisa
search_custom_caption = Digite o endereço de uma página de resultados, com %s no lugar dos termos pesquisados.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Sugestões de pesquisa
search_suggestions_caption = O que você digita na barra de endereço é enviado ao mecanismo de pesquisa.
library_suggestions = Sugestões de favoritos e histórico
library_suggestions_caption = Sugere páginas dos seus favoritos e do histórico enquanto você digita.
settings_browsing = Navegação
home_page = Página inicial
home_page_placeholder = Página de início
show_frequent = Mostrar sites visitados com frequência
settings_tabs = Abas
restore_tabs = Reabrir as abas da última vez
address_at_top = Barra de endereço no topo
address_at_top_caption = Caso contrário, a barra de endereço fica na parte inferior da janela.
open_links_background = Abrir novas abas em segundo plano
close_tabs = Fechar abas
close_tabs_manually = Manualmente
close_tabs_day = Após um dia
close_tabs_week = Após uma semana
close_tabs_month = Após um mês
settings_address_bar = Barra de endereço
full_address = Mostrar o endereço completo do site
upgrade_https = Mudar conexões para HTTPS
upgrade_https_caption = Carrega a versão segura de um site sempre que existir.
page_zoom = Zoom da página
settings_websites = Sites
user_agent = Identificação do navegador
user_agent_caption = O que o Pellix informa sobre si aos sites. Alguns sites mudam o que mostram.
user_agent_custom = Identificação personalizada
user_agent_default = Padrão
user_agent_engine = A da visualização web
settings_privacy = Privacidade
clear_history = Limpar histórico
clear_history_confirm = Limpar todo o histórico de navegação? Isso não pode ser desfeito.
clear_website_data = Limpar dados de sites
clear_website_data_caption = Remove cookies, armazenamento de sites e arquivos em cache. Você sairá das contas nos sites.
clear_website_data_confirm = Limpar todos os dados de sites? Você sairá das contas nos sites.
clear_bookmarks = Excluir todos os favoritos
clear_bookmarks_confirm = Excluir todos os seus favoritos? Isso não pode ser desfeito.
about_tagline = Um navegador rápido e privado.
about_copyright = © 2026 Os autores do Pellix

## Framework texts, worded here: the framework has no catalog of this language

vuro_ok = OK
vuro_cancel = Cancelar
vuro_yes = Sim
vuro_no = Não
vuro_done = Concluído
vuro_save = Salvar
vuro_open = Abrir
vuro_open_folder = Escolher pasta
vuro_close = Fechar
vuro_delete = Excluir
vuro_cut = Recortar
vuro_copy = Copiar
vuro_paste = Colar
vuro_select_all = Selecionar tudo
vuro_undo = Desfazer
vuro_redo = Refazer
vuro_about = Sobre
vuro_quit = Sair
vuro_preferences = Preferências
vuro_minimize = Minimizar
vuro_fullscreen = Entrar em tela cheia
vuro_edit = Editar
vuro_about_app = Sobre o {$app}
vuro_quit_app = Sair do {$app}
vuro_window = Janela
vuro_new_window = Nova janela
vuro_zoom = Zoom
vuro_bring_all_front = Trazer tudo para a frente
vuro_settings_language = Idioma
vuro_settings_theme = Aparência
vuro_theme_light = Claro
vuro_theme_dark = Escuro
vuro_theme_system = Sistema
vuro_toggle_sidebar = Mostrar ou ocultar a barra lateral
vuro_file = Arquivo
vuro_view = Exibir
vuro_help = Ajuda
vuro_menu = Menu
vuro_services = Serviços
vuro_hide = Ocultar
vuro_hide_others = Ocultar outros
vuro_show_all = Mostrar tudo
vuro_color = Cores
vuro_color_hue = Matiz
vuro_color_shade = Saturação e brilho
vuro_color_opacity = Opacidade
vuro_settings = Configurações
vuro_check_for_updates = Verificar atualizações…
vuro_settings_general = Geral
vuro_settings_updates = Atualizações
vuro_about_version = Versão {$version}
vuro_about_build = Build {$build}
vuro_about_website = Site
vuro_about_source = Código-fonte
vuro_about_privacy = Política de privacidade
vuro_about_licenses = Licenças
vuro_about_acknowledgements = Agradecimentos
vuro_settings_done = Concluído
