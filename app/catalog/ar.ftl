# Pellix browser strings, Arabic.

## Application

app_title = Pellix

## Menu bar

menu_file = ملف
menu_edit = تحرير
menu_view = عرض
menu_history = السجل
menu_bookmarks = الإشارات المرجعية
menu_tabs = علامات التبويب

## Tabs and windows

new_tab = علامة تبويب جديدة
new_private_tab = علامة تبويب خاصة جديدة
private_tab = علامة تبويب خاصة
open_location = فتح عنوان…
close_tab = إغلاق علامة التبويب
close_other_tabs = إغلاق علامات التبويب الأخرى
duplicate_tab = تكرار علامة التبويب
reopen_closed_tab = إعادة فتح علامة التبويب المغلقة
recently_closed = المغلقة مؤخرًا
no_closed_tabs = لا توجد علامات تبويب مغلقة مؤخرًا
show_all_tabs = عرض كل علامات التبويب
next_tab = علامة التبويب التالية
previous_tab = علامة التبويب السابقة
tab_number = علامة التبويب { $n }
last_tab = آخر علامة تبويب
tab_count =
    { $n ->
        [zero] لا علامات تبويب
        [one] علامة تبويب واحدة
        [two] علامتا تبويب
        [few] { $n } علامات تبويب
        [many] { $n } علامة تبويب
       *[other] { $n } علامة تبويب
    }
done = تم
cancel = إلغاء
open = فتح

## Page commands

back = رجوع
forward = تقدم
home = الصفحة الرئيسية
reload = إعادة تحميل الصفحة
stop_loading = إيقاف التحميل
share = مشاركة
find_on_page = البحث في الصفحة…
zoom_in = تكبير
zoom_out = تصغير
actual_size = الحجم الفعلي
actual_size_percent = الحجم الفعلي ({ $percent }٪)
load_progress = { $percent }٪
text_size = حجم النص
desktop_site = موقع سطح المكتب
request_desktop_site = طلب موقع سطح المكتب
request_mobile_site = طلب موقع الجوال
copy_link = نسخ الرابط
open_in_new_tab = فتح في علامة تبويب جديدة
open_in_background_tab = فتح في علامة تبويب في الخلفية
hide_toolbar = إخفاء شريط الأدوات
show_toolbar = إظهار شريط الأدوات
more = المزيد
page_menu = قائمة الصفحة
settings = الإعدادات

## Bookmarks, history and downloads

add_bookmark = إضافة إشارة مرجعية
remove_bookmark = إزالة الإشارة المرجعية
show_bookmarks = عرض الإشارات المرجعية
show_all_history = عرض السجل كاملًا
show_library = الإشارات المرجعية والسجل
bookmarks = الإشارات المرجعية
history = السجل
downloads = التنزيلات
favorites = المفضلة
frequently_visited = الأكثر زيارة
search_bookmarks = البحث في الإشارات المرجعية
search_history = البحث في السجل
search_downloads = البحث في التنزيلات
bookmarks_empty = أضف إشارة مرجعية إلى صفحة للاحتفاظ بها هنا وفي صفحة البدء.
history_empty = تظهر هنا الصفحات التي تزورها.
downloads_empty = تظهر هنا الملفات التي تنزّلها.
favorites_empty = تظهر إشاراتك المرجعية هنا.
no_matches = لا شيء يطابق بحثك.
private_explainer = التصفح الخاص: الصفحات التي تزورها في علامة التبويب هذه لا تُحفظ في السجل، وتُنسى علامة التبويب عند إغلاقها.
delete = حذف
delete_history_item = إزالة من السجل
library_in_memory = تعذّر فتح المكتبة. لن يُحفظ سجل هذه الجلسة وإشاراتها المرجعية.
library_replaced = تعذّرت قراءة المكتبة، لذا أُنشئت مكتبة جديدة.
library_kept_as = احتُفظ بالمكتبة القديمة باسم { $path }.
today = اليوم
yesterday = أمس
monday = الاثنين
tuesday = الثلاثاء
wednesday = الأربعاء
thursday = الخميس
friday = الجمعة
saturday = السبت
sunday = الأحد
clear_history_button = مسح السجل…
clear_history_prompt = مسح السجل
clear_history_message = اختر مقدار سجل التصفح الذي تريد مسحه.
clear_last_hour = الساعة الأخيرة
clear_today = اليوم
clear_two_days = اليوم وأمس
clear_all_history = السجل كله
download = تنزيل
download_confirm = هل تريد تنزيل «{ $name }»؟
download_progress = { $received } من { $total }
byte_count = { $n } بايت
byte_size =
    { $unit ->
        [MB] { NUMBER($size, useGrouping: "false") } ميغابايت
        [GB] { NUMBER($size, useGrouping: "false") } غيغابايت
        [TB] { NUMBER($size, useGrouping: "false") } تيرابايت
       *[KB] { NUMBER($size, useGrouping: "false") } كيلوبايت
    }
byte_size_tenths =
    { $unit ->
        [MB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } ميغابايت
        [GB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } غيغابايت
        [TB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } تيرابايت
       *[KB] { NUMBER($size, minimumFractionDigits: 1, useGrouping: "false") } كيلوبايت
    }
download_canceled = أُلغي
download_failed = فشل التنزيل
remove_download = إزالة من القائمة
clear_downloads = مسح التنزيلات

## Address bar and suggestions

address_placeholder = ابحث في { $engine } أو أدخل عنوانًا
secure_connection = اتصال آمن
clear_text = مسح النص
go_to_site = الانتقال إلى الموقع
search_with = البحث باستخدام { $engine }
switch_to_tab = التبديل إلى علامة التبويب · { $site }
fill_in_search = إكمال

## Find in page

find_placeholder = البحث في الصفحة
find_previous = التطابق السابق
find_next = التطابق التالي
find_count = { $current } من { $total }
find_none = غير موجود

## Load errors

error_offline_title = أنت غير متصل بالإنترنت
error_offline_message = تحقق من اتصالك بالشبكة، ثم حاول مجددًا.
error_host_title = تعذّر العثور على هذا الموقع
error_host_message = لم يعثر Pellix على الخادم { $host }.
error_timeout_title = استغرق هذا الموقع وقتًا طويلًا للرد
error_timeout_message = لم يستجب { $host } في الوقت المحدد.
error_connection_title = تعذّر الاتصال بهذا الموقع
error_connection_message = فشل الاتصال بـ { $host }.
error_certificate_title = هذا الاتصال ليس خاصًا
error_certificate_message = شهادة { $host } غير صالحة. ربما يحاول أحدهم قراءة ما ترسله.
error_secure_title = تعذّر إنشاء اتصال آمن
error_secure_message = تعذّر على Pellix إنشاء اتصال آمن بـ { $host }.
error_other_title = تعذّر فتح هذه الصفحة
error_other_message = فشل تحميل صفحة من { $host }.
error_crashed_title = توقفت هذه الصفحة عن العمل
error_crashed_message = حدث خطأ أثناء عرض هذه الصفحة. حاول تحميلها مجددًا.
try_again = إعادة المحاولة

## Confirmations and sign-in

visit_anyway_title = هل تريد زيارة هذا الموقع؟
visit_anyway_message = لن يكون اتصالك بـ «{ $host }» خاصًا.
visit_anyway = زيارة الموقع على أي حال
open_app_title = هل تريد الفتح في تطبيق آخر؟
open_app_message = يُفتح هذا الرابط خارج Pellix: { $url }
sign_in_title = تسجيل الدخول
sign_in_message = يطلب { $host } منك تسجيل الدخول.
sign_in_failed = لم يُقبل اسم المستخدم أو كلمة المرور.
user_name = اسم المستخدم
password = كلمة المرور
sign_in = تسجيل الدخول

## Content blocking

blocked_count =
    { $n ->
        [zero] لم يُحظر أي عنصر
        [one] حُظر عنصر واحد
        [two] حُظر عنصران
        [few] حُظرت { $n } عناصر
        [many] حُظر { $n } عنصرًا
       *[other] حُظر { $n } عنصر
    }
blocking_this_site = الحظر على هذا الموقع
blocking_site_default = استخدام الافتراضي ({ $level })
blocking = حظر المحتوى
blocking_level = مستوى الحظر
blocking_caption = يحظر الإعلانات وأدوات التتبع في الصفحات التي تزورها. المستويات الأقوى تحظر أكثر لكنها قد تعطّل بعض المواقع.
blocking_off = متوقف
blocking_light = خفيف
blocking_strong = قوي
blocking_aggressive = شديد
blocking_custom = مخصص
blocking_status_preparing = جارٍ تجهيز قوائم التصفية…
blocking_status_kept = تعذّر تنزيل { $lists }. تبقى القوائم السابقة قيد الاستخدام.
blocking_status_off = الحظر متوقف.
blocking_status_waiting = جارٍ تنزيل قوائم التصفية…
blocking_status_ready =
    { $lists ->
        [zero] لا قوائم تصفية قيد الاستخدام.
        [one] تُستخدم قائمة تصفية واحدة، ويجري تحديثها.
        [two] تُستخدم قائمتا تصفية، ويجري تحديثهما.
        [few] تُستخدم { $lists } قوائم تصفية، ويجري تحديثها.
        [many] تُستخدم { $lists } قائمة تصفية، ويجري تحديثها.
       *[other] تُستخدم { $lists } قائمة تصفية، ويجري تحديثها.
    }
blocking_status_failed = تعذّر تنزيل قوائم التصفية. سيحاول Pellix مجددًا.
blocking_unavailable = حظر المحتوى غير متاح.
blocking_filter_lists = قوائم التصفية
blocking_reload_offer = تغيّرت القوائم. أعد تحميل الصفحة لاستخدامها.
blocking_reload_page = إعادة تحميل الصفحة
blocking_update = تحديث القوائم الآن
blocking_restore_preset = استعادة إعداد مسبق
blocking_lists_caption = تشغيل قائمة أو إيقافها، أو تغيير خيار، يجعل الحظر مخصصًا. استعد إعدادًا مسبقًا للبدء من جديد.
blocking_lists_general = القوائم
blocking_lists_regional = القوائم الإقليمية
blocking_lists_added = القوائم المضافة
blocking_add_list = إضافة قائمة
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = تعمل القوائم بتنسيق Adblock Plus أو hosts. تُحتسب القواعد التي تشغّل نصوصًا برمجية أو تعيد كتابة الصفحات لكنها لا تُطبَّق.
blocking_add_checking = جارٍ التحقق من القائمة…
blocking_add_failed = تعذّرت إضافة هذه القائمة: { $error }
blocking_add_done =
    { $rules ->
        [zero] أُضيفت «{ $title }»: لا قواعد.
        [one] أُضيفت «{ $title }»: قاعدة واحدة.
        [two] أُضيفت «{ $title }»: قاعدتان.
        [few] أُضيفت «{ $title }»: { $rules } قواعد.
        [many] أُضيفت «{ $title }»: { $rules } قاعدة.
       *[other] أُضيفت «{ $title }»: { $rules } قاعدة.
    }
blocking_add_unsupported =
    { $n ->
        [one] لا يمكن تطبيق قاعدة واحدة.
        [two] لا يمكن تطبيق قاعدتين.
        [few] لا يمكن تطبيق { $n } قواعد.
       *[other] لا يمكن تطبيق { $n } قاعدة.
    }
blocking_remove_list = إزالة
blocking_options = خيارات
blocking_document_blocking = حظر صفحات المواقع المحظورة
blocking_document_blocking_caption = لا تُفتح الروابط إلى موقع مدرج في قائمة.
blocking_same_site = حظر طلبات الموقع نفسه
blocking_same_site_caption = يحظر الإعلانات التي يقدمها الموقع بنفسه. يحظر أكثر، لكن مواقع أكثر قد تتعطل.
blocking_purpose_privacy = أدوات التتبع
blocking_purpose_ads = الإعلانات
blocking_purpose_cookies = إشعارات ملفات تعريف الارتباط
blocking_purpose_annoyances = المزعجات
blocking_purpose_social = أدوات التواصل الاجتماعي
blocking_purpose_regional = إعلانات إقليمية
blocking_purpose_security = البرامج الضارة والاحتيال
blocking_list_not_downloaded = لم تُنزَّل
blocking_list_stale = فشل التحديث؛ تُستخدم آخر نسخة
blocking_list_failed = فشل التنزيل
blocking_list_updated_now = حُدّثت للتو
blocking_list_updated_minutes =
    { $n ->
        [one] حُدّثت قبل دقيقة
        [two] حُدّثت قبل دقيقتين
        [few] حُدّثت قبل { $n } دقائق
       *[other] حُدّثت قبل { $n } دقيقة
    }
blocking_list_updated_hours =
    { $n ->
        [one] حُدّثت قبل ساعة
        [two] حُدّثت قبل ساعتين
        [few] حُدّثت قبل { $n } ساعات
       *[other] حُدّثت قبل { $n } ساعة
    }
blocking_list_updated_days =
    { $n ->
        [one] حُدّثت قبل يوم
        [two] حُدّثت قبل يومين
        [few] حُدّثت قبل { $n } أيام
       *[other] حُدّثت قبل { $n } يوم
    }

## Settings

settings_search = البحث
search_engine = محرك البحث
search_custom = مخصص
search_custom_template = عنوان البحث
search_custom_caption = اكتب عنوان صفحة النتائج، مع %s في مكان كلمات البحث.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = اقتراحات البحث
search_suggestions_caption = يُرسل ما تكتبه في شريط العناوين إلى محرك البحث.
library_suggestions = اقتراحات من الإشارات المرجعية والسجل
library_suggestions_caption = يقترح صفحات من إشاراتك المرجعية وسجلك أثناء الكتابة.
settings_browsing = التصفح
home_page = الصفحة الرئيسية
home_page_placeholder = صفحة البدء
show_frequent = عرض المواقع الأكثر زيارة
settings_tabs = علامات التبويب
restore_tabs = إعادة فتح علامات التبويب من المرة السابقة
address_at_top = شريط العناوين في الأعلى
address_at_top_caption = وإلا يكون شريط العناوين في أسفل النافذة.
open_links_background = فتح علامات التبويب الجديدة في الخلفية
close_tabs = إغلاق علامات التبويب
close_tabs_manually = يدويًا
close_tabs_day = بعد يوم
close_tabs_week = بعد أسبوع
close_tabs_month = بعد شهر
settings_address_bar = شريط العناوين
full_address = عرض عنوان الموقع كاملًا
upgrade_https = ترقية الاتصالات إلى HTTPS
upgrade_https_caption = يحمّل النسخة الآمنة من الموقع كلما توفرت.
page_zoom = تكبير الصفحة
settings_websites = المواقع
user_agent = تعريف المتصفح
user_agent_caption = ما يخبر به Pellix المواقع عن نفسه. بعض المواقع تغيّر ما تعرضه.
user_agent_custom = تعريف مخصص
user_agent_default = الافتراضي
user_agent_engine = تعريف عارض الويب
settings_privacy = الخصوصية
clear_history = مسح السجل
clear_history_confirm = هل تريد مسح سجل التصفح كله؟ لا يمكن التراجع عن ذلك.
clear_website_data = مسح بيانات المواقع
clear_website_data_caption = يزيل ملفات تعريف الارتباط وتخزين المواقع والملفات المخزنة مؤقتًا. سيُسجَّل خروجك من المواقع.
clear_website_data_confirm = هل تريد مسح كل بيانات المواقع؟ سيُسجَّل خروجك من المواقع.
clear_bookmarks = حذف كل الإشارات المرجعية
clear_bookmarks_confirm = هل تريد حذف كل إشاراتك المرجعية؟ لا يمكن التراجع عن ذلك.
about_tagline = متصفح ويب سريع وخاص.
about_copyright = © 2026 مؤلفو Pellix
