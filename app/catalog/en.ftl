# Pellix browser strings, English.
# Every other language translates exactly these keys with the same placeables.

## Application

app_title = Pellix

## Menu bar

menu_file = File
menu_edit = Edit
menu_view = View
menu_history = History
menu_bookmarks = Bookmarks
menu_tabs = Tabs

## Tabs and windows

new_tab = New Tab
new_private_tab = New Private Tab
private_tab = Private Tab
open_location = Open Location…
close_tab = Close Tab
close_other_tabs = Close Other Tabs
duplicate_tab = Duplicate Tab
reopen_closed_tab = Reopen Closed Tab
recently_closed = Recently Closed
no_closed_tabs = No Recently Closed Tabs
show_all_tabs = Show All Tabs
next_tab = Next Tab
previous_tab = Previous Tab
tab_number = Tab { $n }
last_tab = Last Tab
tab_count =
    { $n ->
        [one] 1 Tab
       *[other] { $n } Tabs
    }
done = Done
cancel = Cancel
open = Open

## Page commands

back = Back
forward = Forward
home = Home
reload = Reload Page
stop_loading = Stop Loading
share = Share
find_on_page = Find on Page…
zoom_in = Zoom In
zoom_out = Zoom Out
actual_size = Actual Size
actual_size_percent = Actual Size ({ $percent }%)
load_progress = { $percent }%
text_size = Text Size
desktop_site = Desktop Website
request_desktop_site = Request Desktop Website
request_mobile_site = Request Mobile Website
copy_link = Copy Link
open_in_new_tab = Open in New Tab
open_in_background_tab = Open in Background Tab
hide_toolbar = Hide Toolbar
show_toolbar = Show Toolbar
more = More
page_menu = Page Menu
settings = Settings

## Bookmarks, history and downloads

add_bookmark = Add Bookmark
remove_bookmark = Remove Bookmark
show_bookmarks = Show Bookmarks
show_all_history = Show All History
show_library = Bookmarks and History
bookmarks = Bookmarks
history = History
downloads = Downloads
favorites = Favorites
frequently_visited = Frequently Visited
search_bookmarks = Search bookmarks
search_history = Search history
search_downloads = Search downloads
bookmarks_empty = Bookmark a page to keep it here and on the start page.
history_empty = Pages you visit appear here.
downloads_empty = Files you download appear here.
favorites_empty = Your bookmarks appear here.
no_matches = Nothing matches your search.
private_explainer = Private browsing: pages you visit in this tab stay out of your history, and the tab is forgotten when you close it.
delete = Delete
delete_history_item = Remove from History
library_in_memory = The library could not be opened. History and bookmarks of this session will not be saved.
library_replaced = The library could not be read, so a new one was started.
library_kept_as = The old library was kept as { $path }.
today = Today
yesterday = Yesterday
monday = Monday
tuesday = Tuesday
wednesday = Wednesday
thursday = Thursday
friday = Friday
saturday = Saturday
sunday = Sunday
clear_history_button = Clear…
clear_history_prompt = Clear History
clear_history_message = Choose how much of your browsing history to clear.
clear_last_hour = The Last Hour
clear_today = Today
clear_two_days = Today and Yesterday
clear_all_history = All History
download = Download
download_confirm = Download “{ $name }”?
download_progress = { $received } of { $total }
byte_count = { $n } bytes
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
download_canceled = Canceled
download_failed = Failed
remove_download = Remove from List
clear_downloads = Clear

## Address bar and suggestions

address_placeholder = Search { $engine } or enter address
secure_connection = Secure connection
clear_text = Clear Text
go_to_site = Go to Website
search_with = Search with { $engine }
switch_to_tab = Switch to Tab · { $site }
fill_in_search = Fill In

## Find in page

find_placeholder = Find on page
find_previous = Previous Match
find_next = Next Match
find_count = { $current } of { $total }
find_none = Not found

## Load errors

error_offline_title = You're offline
error_offline_message = Check your network connection, then try again.
error_host_title = Can't find this website
error_host_message = Pellix couldn't find the server at { $host }.
error_timeout_title = This website took too long to answer
error_timeout_message = { $host } didn't respond in time.
error_connection_title = Can't connect to this website
error_connection_message = The connection to { $host } failed.
error_certificate_title = This connection isn't private
error_certificate_message = The certificate of { $host } isn't valid. Someone may be trying to read what you send.
error_secure_title = Can't make a secure connection
error_secure_message = Pellix couldn't set up a secure connection to { $host }.
error_other_title = Can't open this page
error_other_message = Loading a page from { $host } failed.
error_crashed_title = This page stopped working
error_crashed_message = Something went wrong while showing this page. Try loading it again.
try_again = Try Again

## Confirmations and sign-in

visit_anyway_title = Visit this website?
visit_anyway_message = Your connection to “{ $host }” will not be private.
visit_anyway = Visit Website Anyway
open_app_title = Open in another app?
open_app_message = This link opens outside Pellix: { $url }
sign_in_title = Sign In
sign_in_message = { $host } asks you to sign in.
sign_in_failed = The user name or password was not accepted.
user_name = User Name
password = Password
sign_in = Sign In

## Content blocking

blocked_count =
    { $n ->
        [one] 1 item blocked
       *[other] { $n } items blocked
    }
blocking_this_site = Blocking on This Site
blocking_site_default = Use Default ({ $level })
blocking = Content Blocking
blocking_level = Blocking Level
blocking_caption = Blocks ads and trackers on the pages you visit. Stronger levels catch more but may break some sites.
blocking_off = Off
blocking_light = Light
blocking_strong = Strong
blocking_aggressive = Aggressive
blocking_custom = Custom
blocking_status_preparing = Preparing filter lists…
blocking_status_kept = Couldn't download { $lists }. The previous lists stay in use.
blocking_status_off = Blocking is off.
blocking_status_waiting = Downloading filter lists…
blocking_status_ready =
    { $lists ->
        [one] Using 1 filter list, kept up to date.
       *[other] Using { $lists } filter lists, kept up to date.
    }
blocking_status_failed = Couldn't download the filter lists. Pellix will try again.
blocking_unavailable = Content blocking isn't available.
blocking_filter_lists = Filter Lists
blocking_reload_offer = The lists changed. Reload the page to use them.
blocking_reload_page = Reload Page
blocking_update = Update Lists Now
blocking_restore_preset = Restore Preset
blocking_lists_caption = Switching a list on or off, or changing an option, makes blocking Custom. Restore a preset to start over.
blocking_lists_general = Lists
blocking_lists_regional = Regional Lists
blocking_lists_added = Added Lists
blocking_add_list = Add List
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Lists in Adblock Plus or hosts format work. Rules that run scripts or rewrite pages are counted but not applied.
blocking_add_checking = Checking the list…
blocking_add_failed = Couldn't add this list: { $error }
blocking_add_done =
    { $rules ->
        [one] Added “{ $title }”: 1 rule.
       *[other] Added “{ $title }”: { $rules } rules.
    }
blocking_add_unsupported =
    { $n ->
        [one] 1 rule can't be applied.
       *[other] { $n } rules can't be applied.
    }
blocking_remove_list = Remove
blocking_options = Options
blocking_document_blocking = Block pages on blocked sites
blocking_document_blocking_caption = Links to a site on a list don't open.
blocking_same_site = Block the site's own requests
blocking_same_site_caption = Blocks ads a site serves itself. Catches more, but more sites break.
blocking_purpose_privacy = Trackers
blocking_purpose_ads = Ads
blocking_purpose_cookies = Cookie notices
blocking_purpose_annoyances = Annoyances
blocking_purpose_social = Social widgets
blocking_purpose_regional = Regional ads
blocking_purpose_security = Malware and scams
blocking_list_not_downloaded = Not downloaded
blocking_list_stale = Update failed; using the last copy
blocking_list_failed = Download failed
blocking_list_updated_now = Updated just now
blocking_list_updated_minutes =
    { $n ->
        [one] Updated 1 minute ago
       *[other] Updated { $n } minutes ago
    }
blocking_list_updated_hours =
    { $n ->
        [one] Updated 1 hour ago
       *[other] Updated { $n } hours ago
    }
blocking_list_updated_days =
    { $n ->
        [one] Updated 1 day ago
       *[other] Updated { $n } days ago
    }

## Settings

settings_search = Search
search_engine = Search Engine
search_custom = Custom
search_custom_template = Search Address
search_custom_caption = Type the address of a results page, with %s where the search words go.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Search Suggestions
search_suggestions_caption = What you type in the address bar is sent to the search engine.
library_suggestions = Bookmark and History Suggestions
library_suggestions_caption = Suggests pages from your bookmarks and history as you type.
settings_browsing = Browsing
home_page = Home Page
home_page_placeholder = Start page
show_frequent = Show frequently visited sites
settings_tabs = Tabs
restore_tabs = Reopen tabs from last time
address_at_top = Address bar at the top
address_at_top_caption = Otherwise the address bar sits at the bottom of the window.
open_links_background = Open new tabs in the background
close_tabs = Close Tabs
close_tabs_manually = Manually
close_tabs_day = After One Day
close_tabs_week = After One Week
close_tabs_month = After One Month
settings_address_bar = Address Bar
full_address = Show full website address
upgrade_https = Upgrade connections to HTTPS
upgrade_https_caption = Loads the secure version of a site whenever it has one.
page_zoom = Page Zoom
settings_websites = Websites
user_agent = Browser Identification
user_agent_caption = What Pellix tells websites about itself. Some sites change what they show.
user_agent_custom = Custom Identification
user_agent_default = Default
user_agent_engine = Web View's Own
settings_privacy = Privacy
clear_history = Clear History
clear_history_confirm = Clear your whole browsing history? This can't be undone.
clear_website_data = Clear Website Data
clear_website_data_caption = Removes cookies, site storage and cached files. You'll be signed out of websites.
clear_website_data_confirm = Clear all website data? You'll be signed out of websites.
clear_bookmarks = Delete All Bookmarks
clear_bookmarks_confirm = Delete all your bookmarks? This can't be undone.
about_tagline = A fast, private web browser.
about_copyright = © 2026 The Pellix authors
