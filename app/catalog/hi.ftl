# Pellix browser strings, Hindi.

## Application

app_title = Pellix

## Menu bar

menu_file = फ़ाइल
menu_edit = संपादन
menu_view = दृश्य
menu_history = इतिहास
menu_bookmarks = बुकमार्क
menu_tabs = टैब

## Tabs and windows

new_tab = नया टैब
new_private_tab = नया निजी टैब
private_tab = निजी टैब
open_location = पता खोलें…
close_tab = टैब बंद करें
close_other_tabs = बाकी टैब बंद करें
duplicate_tab = टैब की कॉपी बनाएँ
reopen_closed_tab = बंद टैब फिर से खोलें
recently_closed = हाल ही में बंद किए गए
no_closed_tabs = हाल ही में कोई टैब बंद नहीं किया गया
show_all_tabs = सभी टैब दिखाएँ
next_tab = अगला टैब
previous_tab = पिछला टैब
tab_number = टैब { $n }
last_tab = आख़िरी टैब
tab_count = { $n } टैब
done = हो गया
cancel = रद्द करें
open = खोलें

## Page commands

back = पीछे
forward = आगे
home = होम
reload = पेज फिर से लोड करें
stop_loading = लोड करना रोकें
share = शेयर करें
find_on_page = पेज में खोजें…
zoom_in = ज़ूम इन
zoom_out = ज़ूम आउट
actual_size = असली आकार
actual_size_percent = असली आकार ({ $percent }%)
load_progress = { $percent }%
text_size = टेक्स्ट का आकार
desktop_site = डेस्कटॉप वेबसाइट
request_desktop_site = डेस्कटॉप वेबसाइट माँगें
request_mobile_site = मोबाइल वेबसाइट माँगें
copy_link = लिंक कॉपी करें
open_in_new_tab = नए टैब में खोलें
open_in_background_tab = बैकग्राउंड टैब में खोलें
hide_toolbar = टूलबार छिपाएँ
show_toolbar = टूलबार दिखाएँ
more = और
page_menu = पेज मेनू
settings = सेटिंग

## Bookmarks, history and downloads

add_bookmark = बुकमार्क जोड़ें
remove_bookmark = बुकमार्क हटाएँ
show_bookmarks = बुकमार्क दिखाएँ
show_all_history = पूरा इतिहास दिखाएँ
show_library = बुकमार्क और इतिहास
bookmarks = बुकमार्क
history = इतिहास
downloads = डाउनलोड
favorites = पसंदीदा
frequently_visited = अक्सर देखी गई
search_bookmarks = बुकमार्क में खोजें
search_history = इतिहास में खोजें
search_downloads = डाउनलोड में खोजें
bookmarks_empty = किसी पेज को यहाँ और शुरुआती पेज पर रखने के लिए उसे बुकमार्क करें।
history_empty = आपके देखे गए पेज यहाँ दिखते हैं।
downloads_empty = आपकी डाउनलोड की गई फ़ाइलें यहाँ दिखती हैं।
favorites_empty = आपके बुकमार्क यहाँ दिखते हैं।
no_matches = आपकी खोज से कुछ भी मेल नहीं खाता।
private_explainer = निजी ब्राउज़िंग: इस टैब में देखे गए पेज आपके इतिहास में नहीं जाते, और बंद करने पर टैब भुला दिया जाता है।
delete = मिटाएँ
delete_history_item = इतिहास से हटाएँ
library_in_memory = लाइब्रेरी नहीं खुल सकी। इस सत्र का इतिहास और बुकमार्क सहेजे नहीं जाएँगे।
library_replaced = लाइब्रेरी पढ़ी नहीं जा सकी, इसलिए एक नई लाइब्रेरी शुरू की गई।
library_kept_as = पुरानी लाइब्रेरी { $path } के रूप में रखी गई है।
today = आज
yesterday = कल
monday = सोमवार
tuesday = मंगलवार
wednesday = बुधवार
thursday = गुरुवार
friday = शुक्रवार
saturday = शनिवार
sunday = रविवार
clear_history_button = इतिहास साफ़ करें…
clear_history_prompt = इतिहास साफ़ करें
clear_history_message = चुनें कि ब्राउज़िंग इतिहास का कितना हिस्सा साफ़ करना है।
clear_last_hour = पिछला एक घंटा
clear_today = आज
clear_two_days = आज और कल
clear_all_history = पूरा इतिहास
download = डाउनलोड करें
download_confirm = “{ $name }” डाउनलोड करें?
download_progress = { $total } में से { $received }
byte_count = { $n } बाइट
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
download_canceled = रद्द किया गया
download_failed = डाउनलोड नहीं हो सका
remove_download = सूची से हटाएँ
clear_downloads = डाउनलोड साफ़ करें

## Address bar and suggestions

address_placeholder = { $engine } में खोजें या पता डालें
secure_connection = सुरक्षित कनेक्शन
clear_text = टेक्स्ट साफ़ करें
go_to_site = वेबसाइट पर जाएँ
search_with = { $engine } से खोजें
switch_to_tab = टैब पर जाएँ · { $site }
fill_in_search = भरें

## Find in page

find_placeholder = पेज में खोजें
find_previous = पिछला मिलान
find_next = अगला मिलान
find_count = { $total } में से { $current }
find_none = नहीं मिला

## Load errors

error_offline_title = आप ऑफ़लाइन हैं
error_offline_message = अपना नेटवर्क कनेक्शन जाँचें, फिर दोबारा कोशिश करें।
error_host_title = यह वेबसाइट नहीं मिल रही
error_host_message = Pellix को { $host } पर सर्वर नहीं मिला।
error_timeout_title = इस वेबसाइट ने जवाब देने में बहुत देर लगाई
error_timeout_message = { $host } ने समय पर जवाब नहीं दिया।
error_connection_title = इस वेबसाइट से कनेक्ट नहीं हो सका
error_connection_message = { $host } से कनेक्शन नहीं हो सका।
error_certificate_title = यह कनेक्शन निजी नहीं है
error_certificate_message = { $host } का सर्टिफ़िकेट मान्य नहीं है। हो सकता है कोई आपकी भेजी जानकारी पढ़ने की कोशिश कर रहा हो।
error_secure_title = सुरक्षित कनेक्शन नहीं बन सका
error_secure_message = Pellix { $host } से सुरक्षित कनेक्शन नहीं बना सका।
error_other_title = यह पेज नहीं खुल सकता
error_other_message = { $host } से पेज लोड नहीं हो सका।
error_crashed_title = इस पेज ने काम करना बंद कर दिया
error_crashed_message = यह पेज दिखाते समय कुछ गड़बड़ हो गई। इसे फिर से लोड करके देखें।
try_again = फिर से कोशिश करें

## Confirmations and sign-in

visit_anyway_title = यह वेबसाइट खोलें?
visit_anyway_message = “{ $host }” से आपका कनेक्शन निजी नहीं रहेगा।
visit_anyway = फिर भी वेबसाइट खोलें
open_app_title = किसी दूसरे ऐप में खोलें?
open_app_message = यह लिंक Pellix के बाहर खुलता है: { $url }
sign_in_title = साइन इन करें
sign_in_message = { $host } आपसे साइन इन करने को कह रहा है।
sign_in_failed = उपयोगकर्ता नाम या पासवर्ड स्वीकार नहीं हुआ।
user_name = उपयोगकर्ता नाम
password = पासवर्ड
sign_in = साइन इन करें

## Content blocking

blocked_count =
    { $n ->
        [one] { $n } आइटम ब्लॉक किया गया
       *[other] { $n } आइटम ब्लॉक किए गए
    }
blocking_this_site = इस साइट पर ब्लॉकिंग
blocking_site_default = डिफ़ॉल्ट इस्तेमाल करें ({ $level })
blocking = कॉन्टेंट ब्लॉकिंग
blocking_level = ब्लॉकिंग का स्तर
blocking_caption = आपके देखे गए पेजों पर विज्ञापन और ट्रैकर ब्लॉक करता है। ऊँचे स्तर ज़्यादा ब्लॉक करते हैं, पर कुछ साइटें बिगड़ सकती हैं।
blocking_off = बंद
blocking_light = हल्का
blocking_strong = मज़बूत
blocking_aggressive = आक्रामक
blocking_custom = कस्टम
blocking_status_preparing = फ़िल्टर सूचियाँ तैयार हो रही हैं…
blocking_status_kept = { $lists } डाउनलोड नहीं हो सकी। पिछली सूचियाँ इस्तेमाल में रहेंगी।
blocking_status_off = ब्लॉकिंग बंद है।
blocking_status_waiting = फ़िल्टर सूचियाँ डाउनलोड हो रही हैं…
blocking_status_ready =
    { $lists ->
        [one] { $lists } फ़िल्टर सूची इस्तेमाल में है, अप-टू-डेट रखी जाती है।
       *[other] { $lists } फ़िल्टर सूचियाँ इस्तेमाल में हैं, अप-टू-डेट रखी जाती हैं।
    }
blocking_status_failed = फ़िल्टर सूचियाँ डाउनलोड नहीं हो सकीं। Pellix फिर कोशिश करेगा।
blocking_unavailable = कॉन्टेंट ब्लॉकिंग उपलब्ध नहीं है।
blocking_filter_lists = फ़िल्टर सूचियाँ
blocking_reload_offer = सूचियाँ बदल गई हैं। इन्हें इस्तेमाल करने के लिए पेज फिर से लोड करें।
blocking_reload_page = पेज फिर से लोड करें
blocking_update = सूचियाँ अभी अपडेट करें
blocking_restore_preset = प्रीसेट वापस लाएँ
blocking_lists_caption = कोई सूची चालू या बंद करने, या कोई विकल्प बदलने से ब्लॉकिंग कस्टम हो जाती है। फिर से शुरू करने के लिए कोई प्रीसेट वापस लाएँ।
blocking_lists_general = सूचियाँ
blocking_lists_regional = क्षेत्रीय सूचियाँ
blocking_lists_added = जोड़ी गई सूचियाँ
blocking_add_list = सूची जोड़ें
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Adblock Plus या hosts फ़ॉर्मैट की सूचियाँ काम करती हैं। स्क्रिप्ट चलाने या पेज बदलने वाले नियम गिने जाते हैं, पर लागू नहीं होते।
blocking_add_checking = सूची जाँची जा रही है…
blocking_add_failed = यह सूची नहीं जुड़ सकी: { $error }
blocking_add_done = “{ $title }” जोड़ी गई: { $rules } नियम।
blocking_add_unsupported =
    { $n ->
        [one] { $n } नियम लागू नहीं हो सकता।
       *[other] { $n } नियम लागू नहीं हो सकते।
    }
blocking_remove_list = हटाएँ
blocking_options = विकल्प
blocking_document_blocking = ब्लॉक की गई साइटों के पेज ब्लॉक करें
blocking_document_blocking_caption = किसी सूची में शामिल साइट के लिंक नहीं खुलते।
blocking_same_site = साइट के अपने अनुरोध ब्लॉक करें
blocking_same_site_caption = साइट के ख़ुद दिखाए विज्ञापन ब्लॉक करता है। ज़्यादा पकड़ता है, पर ज़्यादा साइटें बिगड़ती हैं।
blocking_purpose_privacy = ट्रैकर
blocking_purpose_ads = विज्ञापन
blocking_purpose_cookies = कुकी सूचनाएँ
blocking_purpose_annoyances = परेशान करने वाली चीज़ें
blocking_purpose_social = सोशल विजेट
blocking_purpose_regional = क्षेत्रीय विज्ञापन
blocking_purpose_security = मैलवेयर और धोखाधड़ी
blocking_list_not_downloaded = डाउनलोड नहीं हुई
blocking_list_stale = अपडेट नहीं हो सकी; पिछली कॉपी इस्तेमाल हो रही है
blocking_list_failed = डाउनलोड नहीं हो सका
blocking_list_updated_now = अभी-अभी अपडेट हुई
blocking_list_updated_minutes = { $n } मिनट पहले अपडेट हुई
blocking_list_updated_hours =
    { $n ->
        [one] { $n } घंटा पहले अपडेट हुई
       *[other] { $n } घंटे पहले अपडेट हुई
    }
blocking_list_updated_days = { $n } दिन पहले अपडेट हुई

## Settings

settings_search = खोज
search_engine = सर्च इंजन
search_custom = कस्टम
search_custom_template = खोज का पता
search_custom_caption = नतीजों वाले पेज का पता लिखें, जहाँ खोज के शब्द आते हैं वहाँ %s रखें।
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = खोज के सुझाव
search_suggestions_caption = पता बार में आप जो लिखते हैं, वह सर्च इंजन को भेजा जाता है।
library_suggestions = बुकमार्क और इतिहास से सुझाव
library_suggestions_caption = लिखते समय आपके बुकमार्क और इतिहास से पेज सुझाता है।
settings_browsing = ब्राउज़िंग
home_page = होम पेज
home_page_placeholder = शुरुआती पेज
show_frequent = अक्सर देखी गई साइटें दिखाएँ
settings_tabs = टैब
restore_tabs = पिछली बार के टैब फिर से खोलें
address_at_top = पता बार ऊपर
address_at_top_caption = वरना पता बार विंडो के नीचे रहता है।
open_links_background = नए टैब बैकग्राउंड में खोलें
close_tabs = टैब बंद करें
close_tabs_manually = ख़ुद से
close_tabs_day = एक दिन बाद
close_tabs_week = एक हफ़्ते बाद
close_tabs_month = एक महीने बाद
settings_address_bar = पता बार
full_address = वेबसाइट का पूरा पता दिखाएँ
upgrade_https = कनेक्शन को HTTPS पर ले जाएँ
upgrade_https_caption = जब भी हो, साइट का सुरक्षित वर्शन लोड करता है।
page_zoom = पेज ज़ूम
settings_websites = वेबसाइटें
user_agent = ब्राउज़र की पहचान
user_agent_caption = Pellix वेबसाइटों को अपने बारे में क्या बताता है। कुछ साइटें इसके हिसाब से अलग चीज़ें दिखाती हैं।
user_agent_custom = कस्टम पहचान
user_agent_default = डिफ़ॉल्ट
user_agent_engine = वेब व्यू की अपनी
settings_privacy = निजता
clear_history = इतिहास साफ़ करें
clear_history_confirm = पूरा ब्राउज़िंग इतिहास साफ़ करें? इसे पहले जैसा नहीं किया जा सकता।
clear_website_data = वेबसाइट डेटा साफ़ करें
clear_website_data_caption = कुकी, साइट स्टोरेज और कैश फ़ाइलें हटाता है। आप वेबसाइटों से साइन आउट हो जाएँगे।
clear_website_data_confirm = सारा वेबसाइट डेटा साफ़ करें? आप वेबसाइटों से साइन आउट हो जाएँगे।
clear_bookmarks = सभी बुकमार्क मिटाएँ
clear_bookmarks_confirm = अपने सभी बुकमार्क मिटाएँ? इसे पहले जैसा नहीं किया जा सकता।
about_tagline = एक तेज़, निजी वेब ब्राउज़र।
about_copyright = © 2026 Pellix के लेखक

## Framework texts, worded here: the framework has no catalog of this language

vuro_ok = ठीक है
vuro_cancel = रद्द करें
vuro_yes = हाँ
vuro_no = नहीं
vuro_done = हो गया
vuro_save = सहेजें
vuro_open = खोलें
vuro_open_folder = फ़ोल्डर चुनें
vuro_close = बंद करें
vuro_delete = मिटाएँ
vuro_cut = काटें
vuro_copy = कॉपी करें
vuro_paste = चिपकाएँ
vuro_select_all = सभी चुनें
vuro_undo = पूर्ववत करें
vuro_redo = फिर से करें
vuro_about = परिचय
vuro_quit = बाहर निकलें
vuro_preferences = प्राथमिकताएँ
vuro_minimize = छोटा करें
vuro_fullscreen = पूर्ण स्क्रीन में जाएँ
vuro_edit = संपादन
vuro_about_app = {$app} के बारे में
vuro_quit_app = {$app} से बाहर निकलें
vuro_window = विंडो
vuro_new_window = नई विंडो
vuro_zoom = ज़ूम
vuro_bring_all_front = सभी को सामने लाएँ
vuro_settings_language = भाषा
vuro_settings_theme = रूप-रंग
vuro_theme_light = हल्का
vuro_theme_dark = गहरा
vuro_theme_system = सिस्टम
vuro_toggle_sidebar = साइडबार दिखाएँ या छिपाएँ
vuro_file = फ़ाइल
vuro_view = दृश्य
vuro_help = सहायता
vuro_menu = मेनू
vuro_services = सेवाएँ
vuro_hide = छिपाएँ
vuro_hide_others = अन्य छिपाएँ
vuro_show_all = सभी दिखाएँ
vuro_color = रंग
vuro_color_hue = वर्ण
vuro_color_shade = संतृप्ति और चमक
vuro_color_opacity = अपारदर्शिता
vuro_settings = सेटिंग
vuro_check_for_updates = अपडेट देखें…
vuro_settings_general = सामान्य
vuro_settings_updates = अपडेट
vuro_about_version = संस्करण {$version}
vuro_about_build = बिल्ड {$build}
vuro_about_website = वेबसाइट
vuro_about_source = सोर्स कोड
vuro_about_privacy = गोपनीयता नीति
vuro_about_licenses = लाइसेंस
vuro_about_acknowledgements = आभार
vuro_settings_done = हो गया
