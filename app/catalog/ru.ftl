# Pellix browser strings, Russian.

## Application

app_title = Pellix

## Menu bar

menu_file = Файл
menu_edit = Правка
menu_view = Вид
menu_history = История
menu_bookmarks = Закладки
menu_tabs = Вкладки

## Tabs and windows

new_tab = Новая вкладка
new_private_tab = Новая приватная вкладка
private_tab = Приватная вкладка
open_location = Открыть адрес…
close_tab = Закрыть вкладку
close_other_tabs = Закрыть другие вкладки
duplicate_tab = Дублировать вкладку
reopen_closed_tab = Открыть закрытую вкладку
recently_closed = Недавно закрытые
no_closed_tabs = Нет недавно закрытых вкладок
show_all_tabs = Показать все вкладки
next_tab = Следующая вкладка
previous_tab = Предыдущая вкладка
tab_number = Вкладка { $n }
last_tab = Последняя вкладка
tab_count =
    { $n ->
        [one] { $n } вкладка
        [few] { $n } вкладки
        [many] { $n } вкладок
       *[other] { $n } вкладки
    }
done = Готово
cancel = Отмена
open = Открыть

## Page commands

back = Назад
forward = Вперёд
home = Домой
reload = Обновить страницу
stop_loading = Остановить загрузку
share = Поделиться
find_on_page = Найти на странице…
zoom_in = Увеличить
zoom_out = Уменьшить
actual_size = Фактический размер
actual_size_percent = Фактический размер ({ $percent } %)
load_progress = { $percent } %
text_size = Размер текста
desktop_site = Полная версия сайта
request_desktop_site = Запросить полную версию сайта
request_mobile_site = Запросить мобильную версию сайта
copy_link = Копировать ссылку
open_in_new_tab = Открыть в новой вкладке
open_in_background_tab = Открыть в фоновой вкладке
hide_toolbar = Скрыть панель инструментов
show_toolbar = Показать панель инструментов
more = Ещё
page_menu = Меню страницы
settings = Настройки

## Bookmarks, history and downloads

add_bookmark = Добавить закладку
remove_bookmark = Удалить закладку
show_bookmarks = Показать закладки
show_all_history = Показать всю историю
show_library = Закладки и история
bookmarks = Закладки
history = История
downloads = Загрузки
favorites = Избранное
frequently_visited = Часто посещаемые
search_bookmarks = Поиск в закладках
search_history = Поиск в истории
search_downloads = Поиск в загрузках
bookmarks_empty = Добавьте страницу в закладки, чтобы она была здесь и на начальной странице.
history_empty = Здесь появятся страницы, которые вы посещаете.
downloads_empty = Здесь появятся файлы, которые вы загружаете.
favorites_empty = Здесь появятся ваши закладки.
no_matches = По вашему запросу ничего не найдено.
private_explainer = Приватный просмотр: страницы, открытые в этой вкладке, не попадают в историю, а сама вкладка забывается после закрытия.
delete = Удалить
delete_history_item = Удалить из истории
library_in_memory = Не удалось открыть библиотеку. История и закладки этого сеанса не будут сохранены.
library_replaced = Не удалось прочитать библиотеку, поэтому создана новая.
library_kept_as = Старая библиотека сохранена как { $path }.
today = Сегодня
yesterday = Вчера
monday = Понедельник
tuesday = Вторник
wednesday = Среда
thursday = Четверг
friday = Пятница
saturday = Суббота
sunday = Воскресенье
clear_history_button = Очистить историю…
clear_history_prompt = Очистить историю
clear_history_message = Выберите, какую часть истории очистить.
clear_last_hour = Последний час
clear_today = Сегодня
clear_two_days = Сегодня и вчера
clear_all_history = Всю историю
download = Загрузить
download_confirm = Загрузить «{ $name }»?
download_progress = { $received } из { $total }
byte_count =
    { $n ->
        [one] { $n } байт
        [few] { $n } байта
        [many] { $n } байт
       *[other] { $n } байта
    }
byte_size =
    { $unit ->
        [MB] { NUMBER($size, useGrouping: "false") } МБ
        [GB] { NUMBER($size, useGrouping: "false") } ГБ
        [TB] { NUMBER($size, useGrouping: "false") } ТБ
       *[KB] { NUMBER($size, useGrouping: "false") } КБ
    }
byte_size_tenths =
    { $unit ->
        [MB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } МБ
        [GB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } ГБ
        [TB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } ТБ
       *[KB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } КБ
    }
download_canceled = Отменено
download_failed = Ошибка загрузки
remove_download = Убрать из списка
clear_downloads = Очистить загрузки

## Address bar and suggestions

address_placeholder = Искать в { $engine } или ввести адрес
secure_connection = Защищённое соединение
clear_text = Очистить текст
go_to_site = Перейти на сайт
search_with = Искать в { $engine }
switch_to_tab = Перейти на вкладку · { $site }
fill_in_search = Подставить

## Find in page

find_placeholder = Найти на странице
find_previous = Предыдущее совпадение
find_next = Следующее совпадение
find_count = { $current } из { $total }
find_none = Не найдено

## Load errors

error_offline_title = Нет подключения к сети
error_offline_message = Проверьте подключение к сети и повторите попытку.
error_host_title = Не удаётся найти этот сайт
error_host_message = Pellix не нашёл сервер { $host }.
error_timeout_title = Сайт слишком долго не отвечает
error_timeout_message = { $host } не ответил вовремя.
error_connection_title = Не удаётся подключиться к сайту
error_connection_message = Не удалось подключиться к { $host }.
error_certificate_title = Это соединение не защищено
error_certificate_message = Сертификат { $host } недействителен. Возможно, кто-то пытается прочитать то, что вы отправляете.
error_secure_title = Не удаётся установить защищённое соединение
error_secure_message = Pellix не смог установить защищённое соединение с { $host }.
error_other_title = Не удаётся открыть страницу
error_other_message = Не удалось загрузить страницу с { $host }.
error_crashed_title = Страница перестала работать
error_crashed_message = При показе этой страницы что-то пошло не так. Попробуйте загрузить её снова.
try_again = Повторить

## Confirmations and sign-in

visit_anyway_title = Перейти на этот сайт?
visit_anyway_message = Ваше соединение с «{ $host }» не будет защищено.
visit_anyway = Всё равно перейти на сайт
open_app_title = Открыть в другом приложении?
open_app_message = Эта ссылка откроется вне Pellix: { $url }
sign_in_title = Вход
sign_in_message = { $host } просит вас войти.
sign_in_failed = Имя пользователя или пароль не приняты.
user_name = Имя пользователя
password = Пароль
sign_in = Войти

## Content blocking

blocked_count =
    { $n ->
        [one] Заблокирован { $n } элемент
        [few] Заблокировано { $n } элемента
        [many] Заблокировано { $n } элементов
       *[other] Заблокировано { $n } элемента
    }
blocking_this_site = Блокировка на этом сайте
blocking_site_default = По умолчанию ({ $level })
blocking = Блокировка содержимого
blocking_level = Уровень блокировки
blocking_caption = Блокирует рекламу и трекеры на посещаемых страницах. Более строгие уровни блокируют больше, но могут нарушить работу некоторых сайтов.
blocking_off = Выкл.
blocking_light = Лёгкий
blocking_strong = Строгий
blocking_aggressive = Агрессивный
blocking_custom = Свой
blocking_status_preparing = Подготовка списков фильтров…
blocking_status_kept = Не удалось загрузить { $lists }. Используются прежние списки.
blocking_status_off = Блокировка выключена.
blocking_status_waiting = Загрузка списков фильтров…
blocking_status_ready =
    { $lists ->
        [one] Используется { $lists } список фильтров, он обновляется.
        [few] Используются { $lists } списка фильтров, они обновляются.
        [many] Используются { $lists } списков фильтров, они обновляются.
       *[other] Используются { $lists } списка фильтров, они обновляются.
    }
blocking_status_failed = Не удалось загрузить списки фильтров. Pellix попробует снова.
blocking_unavailable = Блокировка содержимого недоступна.
blocking_filter_lists = Списки фильтров
blocking_reload_offer = Списки изменились. Обновите страницу, чтобы применить их.
blocking_reload_page = Обновить страницу
blocking_update = Обновить списки сейчас
blocking_restore_preset = Восстановить набор
blocking_lists_caption = Если включить или выключить список или изменить параметр, блокировка станет «Своей». Восстановите набор, чтобы начать заново.
blocking_lists_general = Списки
blocking_lists_regional = Региональные списки
blocking_lists_added = Добавленные списки
blocking_add_list = Добавить список
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Подходят списки в формате Adblock Plus или hosts. Правила, которые запускают скрипты или переписывают страницы, учитываются, но не применяются.
blocking_add_checking = Проверка списка…
blocking_add_failed = Не удалось добавить список: { $error }
blocking_add_done =
    { $rules ->
        [one] Добавлен «{ $title }»: { $rules } правило.
        [few] Добавлен «{ $title }»: { $rules } правила.
        [many] Добавлен «{ $title }»: { $rules } правил.
       *[other] Добавлен «{ $title }»: { $rules } правила.
    }
blocking_add_unsupported =
    { $n ->
        [one] { $n } правило нельзя применить.
        [few] { $n } правила нельзя применить.
        [many] { $n } правил нельзя применить.
       *[other] { $n } правила нельзя применить.
    }
blocking_remove_list = Удалить
blocking_options = Параметры
blocking_document_blocking = Блокировать страницы заблокированных сайтов
blocking_document_blocking_caption = Ссылки на сайт из списка не открываются.
blocking_same_site = Блокировать собственные запросы сайта
blocking_same_site_caption = Блокирует рекламу, которую сайт показывает сам. Ловит больше, но ломает больше сайтов.
blocking_purpose_privacy = Трекеры
blocking_purpose_ads = Реклама
blocking_purpose_cookies = Уведомления о cookie
blocking_purpose_annoyances = Раздражители
blocking_purpose_social = Виджеты соцсетей
blocking_purpose_regional = Региональная реклама
blocking_purpose_security = Вредоносное ПО и мошенничество
blocking_list_not_downloaded = Не загружен
blocking_list_stale = Не удалось обновить; используется последняя копия
blocking_list_failed = Ошибка загрузки
blocking_list_updated_now = Обновлён только что
blocking_list_updated_minutes =
    { $n ->
        [one] Обновлён { $n } минуту назад
        [few] Обновлён { $n } минуты назад
        [many] Обновлён { $n } минут назад
       *[other] Обновлён { $n } минуты назад
    }
blocking_list_updated_hours =
    { $n ->
        [one] Обновлён { $n } час назад
        [few] Обновлён { $n } часа назад
        [many] Обновлён { $n } часов назад
       *[other] Обновлён { $n } часа назад
    }
blocking_list_updated_days =
    { $n ->
        [one] Обновлён { $n } день назад
        [few] Обновлён { $n } дня назад
        [many] Обновлён { $n } дней назад
       *[other] Обновлён { $n } дня назад
    }

## Settings

settings_search = Поиск
search_engine = Поисковая система
search_custom = Своя
search_custom_template = Адрес поиска
search_custom_caption = Введите адрес страницы результатов, где %s обозначает поисковый запрос.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Поисковые подсказки
search_suggestions_caption = Текст, который вы вводите в адресную строку, отправляется поисковой системе.
library_suggestions = Подсказки из закладок и истории
library_suggestions_caption = Предлагает страницы из закладок и истории по мере ввода.
settings_browsing = Просмотр
home_page = Домашняя страница
home_page_placeholder = Начальная страница
show_frequent = Показывать часто посещаемые сайты
settings_tabs = Вкладки
restore_tabs = Открывать вкладки прошлого сеанса
address_at_top = Адресная строка сверху
address_at_top_caption = Иначе адресная строка находится внизу окна.
open_links_background = Открывать новые вкладки в фоне
close_tabs = Закрывать вкладки
close_tabs_manually = Вручную
close_tabs_day = Через день
close_tabs_week = Через неделю
close_tabs_month = Через месяц
settings_address_bar = Адресная строка
full_address = Показывать полный адрес сайта
upgrade_https = Переводить соединения на HTTPS
upgrade_https_caption = Загружает защищённую версию сайта, если она есть.
page_zoom = Масштаб страницы
settings_websites = Сайты
user_agent = Идентификация браузера
user_agent_caption = Что Pellix сообщает о себе сайтам. Некоторые сайты меняют то, что показывают.
user_agent_custom = Своя идентификация
user_agent_default = По умолчанию
user_agent_engine = Как у веб-представления
settings_privacy = Конфиденциальность
clear_history = Очистить историю
clear_history_confirm = Очистить всю историю просмотра? Это действие нельзя отменить.
clear_website_data = Очистить данные сайтов
clear_website_data_caption = Удаляет cookie, хранилище сайтов и кэшированные файлы. Вы выйдете из аккаунтов на сайтах.
clear_website_data_confirm = Очистить все данные сайтов? Вы выйдете из аккаунтов на сайтах.
clear_bookmarks = Удалить все закладки
clear_bookmarks_confirm = Удалить все закладки? Это действие нельзя отменить.
about_tagline = Быстрый и приватный веб-браузер.
about_copyright = © 2026 Авторы Pellix

## Framework texts, worded here: the framework has no catalog of this language

vuro_ok = ОК
vuro_cancel = Отмена
vuro_yes = Да
vuro_no = Нет
vuro_done = Готово
vuro_save = Сохранить
vuro_open = Открыть
vuro_open_folder = Выбрать папку
vuro_close = Закрыть
vuro_delete = Удалить
vuro_cut = Вырезать
vuro_copy = Копировать
vuro_paste = Вставить
vuro_select_all = Выделить всё
vuro_undo = Отменить
vuro_redo = Повторить
vuro_about = О программе
vuro_quit = Выход
vuro_preferences = Настройки
vuro_minimize = Свернуть
vuro_fullscreen = Полноэкранный режим
vuro_edit = Правка
vuro_about_app = О программе {$app}
vuro_quit_app = Выйти из {$app}
vuro_window = Окно
vuro_new_window = Новое окно
vuro_zoom = Масштаб
vuro_bring_all_front = Все окна на передний план
vuro_settings_language = Язык
vuro_settings_theme = Оформление
vuro_theme_light = Светлое
vuro_theme_dark = Тёмное
vuro_theme_system = Как в системе
vuro_toggle_sidebar = Показать или скрыть боковую панель
vuro_file = Файл
vuro_view = Вид
vuro_help = Справка
vuro_menu = Меню
vuro_services = Службы
vuro_hide = Скрыть
vuro_hide_others = Скрыть остальные
vuro_show_all = Показать все
vuro_color = Цвета
vuro_color_hue = Оттенок
vuro_color_shade = Насыщенность и яркость
vuro_color_opacity = Непрозрачность
vuro_settings = Настройки
vuro_check_for_updates = Проверить обновления…
vuro_settings_general = Общие
vuro_settings_updates = Обновления
vuro_about_version = Версия {$version}
vuro_about_build = Сборка {$build}
vuro_about_website = Веб-сайт
vuro_about_source = Исходный код
vuro_about_privacy = Политика конфиденциальности
vuro_about_licenses = Лицензии
vuro_about_acknowledgements = Благодарности
vuro_settings_done = Готово
