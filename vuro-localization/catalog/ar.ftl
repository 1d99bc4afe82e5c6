# Vuro framework strings, Arabic.

## Dialog buttons

vuro_ok = موافق
vuro_cancel = إلغاء
vuro_yes = نعم
vuro_no = لا
vuro_done = تم
vuro_save = حفظ
vuro_open = فتح
vuro_open_folder = اختيار مجلد
vuro_close = إغلاق
vuro_delete = حذف

## Standard menu commands

vuro_cut = قص
vuro_copy = نسخ
vuro_paste = لصق
vuro_select_all = تحديد الكل
vuro_undo = تراجع
vuro_redo = إعادة
vuro_about = حول
vuro_quit = إنهاء
vuro_preferences = التفضيلات
vuro_minimize = تصغير
vuro_fullscreen = الدخول إلى ملء الشاشة

## Standard menu titles and commands that name the application

vuro_edit = تحرير
vuro_about_app = حول {$app}
vuro_quit_app = إنهاء {$app}

## Window management

vuro_window = نافذة
vuro_new_window = نافذة جديدة
vuro_zoom = تكبير/تصغير
vuro_bring_all_front = إحضار الكل إلى المقدمة

## Settings pieces and further menu titles

vuro_settings_language = اللغة
vuro_settings_theme = المظهر
vuro_theme_light = فاتح
vuro_theme_dark = داكن
vuro_theme_system = النظام
vuro_toggle_sidebar = إظهار الشريط الجانبي أو إخفاؤه
vuro_file = ملف
vuro_view = عرض
vuro_help = مساعدة
vuro_menu = القائمة
vuro_services = الخدمات
vuro_hide = إخفاء
vuro_hide_others = إخفاء الآخرين
vuro_show_all = إظهار الكل

## Colour picker (names for screen readers)

vuro_color = الألوان
vuro_color_hue = تدرج اللون
vuro_color_shade = التشبع والسطوع
vuro_color_opacity = العتامة

## Settings and About

vuro_settings = الإعدادات
vuro_check_for_updates = البحث عن تحديثات…
vuro_settings_general = عام
vuro_settings_updates = التحديثات
vuro_about_version = الإصدار {$version}
vuro_about_build = البنية {$build}
vuro_about_website = الموقع الإلكتروني
vuro_about_source = الشفرة المصدرية
vuro_about_privacy = سياسة الخصوصية
vuro_about_licenses = التراخيص
vuro_about_acknowledgements = شكر وتقدير
vuro_settings_done = تم
