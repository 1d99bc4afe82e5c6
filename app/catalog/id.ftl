# Pellix browser strings, Indonesian.

## Application

app_title = Pellix

## Menu bar

menu_file = File
menu_edit = Edit
menu_view = Tampilan
menu_history = Riwayat
menu_bookmarks = Bookmark
menu_tabs = Tab

## Tabs and windows

new_tab = Tab Baru
new_private_tab = Tab Pribadi Baru
private_tab = Tab Pribadi
open_location = Buka Alamat…
close_tab = Tutup Tab
close_other_tabs = Tutup Tab Lain
duplicate_tab = Duplikat Tab
reopen_closed_tab = Buka Lagi Tab yang Ditutup
recently_closed = Baru Ditutup
no_closed_tabs = Tidak Ada Tab yang Baru Ditutup
show_all_tabs = Tampilkan Semua Tab
next_tab = Tab Berikutnya
previous_tab = Tab Sebelumnya
tab_number = Tab { $n }
last_tab = Tab Terakhir
tab_count = { $n } Tab
done = Selesai
cancel = Batal
open = Buka

## Page commands

back = Kembali
forward = Maju
home = Beranda
reload = Muat Ulang Halaman
stop_loading = Hentikan Pemuatan
share = Bagikan
find_on_page = Cari di Halaman…
zoom_in = Perbesar
zoom_out = Perkecil
actual_size = Ukuran Asli
actual_size_percent = Ukuran Asli ({ $percent }%)
load_progress = { $percent }%
text_size = Ukuran Teks
desktop_site = Situs Desktop
request_desktop_site = Minta Situs Desktop
request_mobile_site = Minta Situs Seluler
copy_link = Salin Tautan
open_in_new_tab = Buka di Tab Baru
open_in_background_tab = Buka di Tab Latar Belakang
hide_toolbar = Sembunyikan Bilah Alat
show_toolbar = Tampilkan Bilah Alat
more = Lainnya
page_menu = Menu Halaman
settings = Pengaturan

## Bookmarks, history and downloads

add_bookmark = Tambah Bookmark
remove_bookmark = Hapus Bookmark
show_bookmarks = Tampilkan Bookmark
show_all_history = Tampilkan Semua Riwayat
show_library = Bookmark dan Riwayat
bookmarks = Bookmark
history = Riwayat
downloads = Unduhan
favorites = Favorit
frequently_visited = Sering Dikunjungi
search_bookmarks = Cari Bookmark
search_history = Cari Riwayat
search_downloads = Cari Unduhan
bookmarks_empty = Bookmark halaman untuk menyimpannya di sini dan di halaman awal.
history_empty = Halaman yang Anda kunjungi muncul di sini.
downloads_empty = File yang Anda unduh muncul di sini.
favorites_empty = Bookmark Anda muncul di sini.
no_matches = Tidak ada yang cocok dengan pencarian Anda.
private_explainer = Penjelajahan pribadi: halaman yang Anda kunjungi di tab ini tidak masuk riwayat, dan tab dilupakan saat Anda menutupnya.
delete = Hapus
delete_history_item = Hapus dari Riwayat
library_in_memory = Pustaka tidak dapat dibuka. Riwayat dan bookmark sesi ini tidak akan disimpan.
library_replaced = Pustaka tidak dapat dibaca, jadi pustaka baru telah dibuat.
library_kept_as = Pustaka lama disimpan sebagai { $path }.
today = Hari Ini
yesterday = Kemarin
monday = Senin
tuesday = Selasa
wednesday = Rabu
thursday = Kamis
friday = Jumat
saturday = Sabtu
sunday = Minggu
clear_history_button = Hapus Riwayat…
clear_history_prompt = Hapus Riwayat
clear_history_message = Pilih seberapa banyak riwayat penjelajahan yang ingin dihapus.
clear_last_hour = Satu Jam Terakhir
clear_today = Hari Ini
clear_two_days = Hari Ini dan Kemarin
clear_all_history = Semua Riwayat
download = Unduh
download_confirm = Unduh “{ $name }”?
download_progress = { $received } dari { $total }
byte_count = { $n } byte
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
download_canceled = Dibatalkan
download_failed = Unduhan gagal
remove_download = Hapus dari Daftar
clear_downloads = Hapus Unduhan

## Address bar and suggestions

address_placeholder = Cari dengan { $engine } atau masukkan alamat
secure_connection = Koneksi aman
clear_text = Hapus Teks
go_to_site = Buka Situs
search_with = Cari dengan { $engine }
switch_to_tab = Beralih ke Tab · { $site }
fill_in_search = Isi

## Find in page

find_placeholder = Cari di halaman
find_previous = Hasil Sebelumnya
find_next = Hasil Berikutnya
find_count = { $current } dari { $total }
find_none = Tidak ditemukan

## Load errors

error_offline_title = Anda sedang offline
error_offline_message = Periksa koneksi jaringan Anda, lalu coba lagi.
error_host_title = Situs ini tidak dapat ditemukan
error_host_message = Pellix tidak dapat menemukan server di { $host }.
error_timeout_title = Situs ini terlalu lama merespons
error_timeout_message = { $host } tidak merespons tepat waktu.
error_connection_title = Tidak dapat terhubung ke situs ini
error_connection_message = Koneksi ke { $host } gagal.
error_certificate_title = Koneksi ini tidak pribadi
error_certificate_message = Sertifikat { $host } tidak valid. Mungkin ada yang mencoba membaca data yang Anda kirim.
error_secure_title = Tidak dapat membuat koneksi aman
error_secure_message = Pellix tidak dapat membuat koneksi aman ke { $host }.
error_other_title = Halaman ini tidak dapat dibuka
error_other_message = Gagal memuat halaman dari { $host }.
error_crashed_title = Halaman ini berhenti bekerja
error_crashed_message = Terjadi masalah saat menampilkan halaman ini. Coba muat lagi.
try_again = Coba Lagi

## Confirmations and sign-in

visit_anyway_title = Kunjungi situs ini?
visit_anyway_message = Koneksi Anda ke “{ $host }” tidak akan bersifat pribadi.
visit_anyway = Tetap Kunjungi Situs
open_app_title = Buka di aplikasi lain?
open_app_message = Tautan ini terbuka di luar Pellix: { $url }
sign_in_title = Masuk
sign_in_message = { $host } meminta Anda masuk.
sign_in_failed = Nama pengguna atau kata sandi tidak diterima.
user_name = Nama Pengguna
password = Kata Sandi
sign_in = Masuk

## Content blocking

blocked_count = { $n } item diblokir
blocking_this_site = Pemblokiran di Situs Ini
blocking_site_default = Gunakan Default ({ $level })
blocking = Pemblokiran Konten
blocking_level = Tingkat Pemblokiran
blocking_caption = Memblokir iklan dan pelacak di halaman yang Anda kunjungi. Tingkat yang lebih kuat memblokir lebih banyak, tetapi dapat merusak sebagian situs.
blocking_off = Mati
blocking_light = Ringan
blocking_strong = Kuat
blocking_aggressive = Agresif
blocking_custom = Kustom
blocking_status_preparing = Menyiapkan daftar filter…
blocking_status_kept = Tidak dapat mengunduh { $lists }. Daftar sebelumnya tetap digunakan.
blocking_status_off = Pemblokiran mati.
blocking_status_waiting = Mengunduh daftar filter…
blocking_status_ready = Menggunakan { $lists } daftar filter, selalu diperbarui.
blocking_status_failed = Tidak dapat mengunduh daftar filter. Pellix akan mencoba lagi.
blocking_unavailable = Pemblokiran konten tidak tersedia.
blocking_filter_lists = Daftar Filter
blocking_reload_offer = Daftar telah berubah. Muat ulang halaman untuk menggunakannya.
blocking_reload_page = Muat Ulang Halaman
blocking_update = Perbarui Daftar Sekarang
blocking_restore_preset = Pulihkan Preset
blocking_lists_caption = Menyalakan atau mematikan daftar, atau mengubah opsi, membuat pemblokiran menjadi Kustom. Pulihkan preset untuk memulai lagi.
blocking_lists_general = Daftar
blocking_lists_regional = Daftar Regional
blocking_lists_added = Daftar yang Ditambahkan
blocking_add_list = Tambah Daftar
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Daftar dalam format Adblock Plus atau hosts dapat digunakan. Aturan yang menjalankan skrip atau menulis ulang halaman dihitung tetapi tidak diterapkan.
blocking_add_checking = Memeriksa daftar…
blocking_add_failed = Tidak dapat menambahkan daftar ini: { $error }
blocking_add_done = “{ $title }” ditambahkan: { $rules } aturan.
blocking_add_unsupported = { $n } aturan tidak dapat diterapkan.
blocking_remove_list = Hapus
blocking_options = Opsi
blocking_document_blocking = Blokir halaman di situs yang diblokir
blocking_document_blocking_caption = Tautan ke situs yang ada di daftar tidak akan terbuka.
blocking_same_site = Blokir permintaan situs itu sendiri
blocking_same_site_caption = Memblokir iklan yang disajikan situs itu sendiri. Lebih banyak yang terblokir, tetapi lebih banyak situs yang rusak.
blocking_purpose_privacy = Pelacak
blocking_purpose_ads = Iklan
blocking_purpose_cookies = Pemberitahuan cookie
blocking_purpose_annoyances = Gangguan
blocking_purpose_social = Widget sosial
blocking_purpose_regional = Iklan regional
blocking_purpose_security = Malware dan penipuan
blocking_list_not_downloaded = Belum diunduh
blocking_list_stale = Pembaruan gagal; menggunakan salinan terakhir
blocking_list_failed = Unduhan gagal
blocking_list_updated_now = Baru saja diperbarui
blocking_list_updated_minutes = Diperbarui { $n } menit lalu
blocking_list_updated_hours = Diperbarui { $n } jam lalu
blocking_list_updated_days = Diperbarui { $n } hari lalu

## Settings

settings_search = Pencarian
search_engine = Mesin Pencari
search_custom = Kustom
search_custom_template = Alamat Pencarian
search_custom_caption = Ketik alamat halaman hasil, dengan %s di tempat kata pencarian.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = Saran Pencarian
search_suggestions_caption = Yang Anda ketik di bilah alamat dikirim ke mesin pencari.
library_suggestions = Saran dari Bookmark dan Riwayat
library_suggestions_caption = Menyarankan halaman dari bookmark dan riwayat Anda saat mengetik.
settings_browsing = Penjelajahan
home_page = Beranda
home_page_placeholder = Halaman awal
show_frequent = Tampilkan situs yang sering dikunjungi
settings_tabs = Tab
restore_tabs = Buka lagi tab dari sesi terakhir
address_at_top = Bilah alamat di atas
address_at_top_caption = Jika tidak, bilah alamat berada di bagian bawah jendela.
open_links_background = Buka tab baru di latar belakang
close_tabs = Tutup Tab
close_tabs_manually = Secara Manual
close_tabs_day = Setelah Satu Hari
close_tabs_week = Setelah Satu Minggu
close_tabs_month = Setelah Satu Bulan
settings_address_bar = Bilah Alamat
full_address = Tampilkan alamat situs lengkap
upgrade_https = Tingkatkan koneksi ke HTTPS
upgrade_https_caption = Memuat versi aman situs bila tersedia.
page_zoom = Zoom Halaman
settings_websites = Situs Web
user_agent = Identitas Browser
user_agent_caption = Yang diberitahukan Pellix tentang dirinya kepada situs. Sebagian situs mengubah tampilannya.
user_agent_custom = Identitas Kustom
user_agent_default = Default
user_agent_engine = Milik Tampilan Web
settings_privacy = Privasi
clear_history = Hapus Riwayat
clear_history_confirm = Hapus seluruh riwayat penjelajahan? Tindakan ini tidak dapat dibatalkan.
clear_website_data = Hapus Data Situs
clear_website_data_caption = Menghapus cookie, penyimpanan situs, dan file cache. Anda akan keluar dari situs.
clear_website_data_confirm = Hapus semua data situs? Anda akan keluar dari situs.
clear_bookmarks = Hapus Semua Bookmark
clear_bookmarks_confirm = Hapus semua bookmark Anda? Tindakan ini tidak dapat dibatalkan.
about_tagline = Browser web yang cepat dan pribadi.
about_copyright = © 2026 Para penulis Pellix

## Framework texts, worded here: the framework has no catalog of this language

vuro_ok = OK
vuro_cancel = Batal
vuro_yes = Ya
vuro_no = Tidak
vuro_done = Selesai
vuro_save = Simpan
vuro_open = Buka
vuro_open_folder = Pilih Folder
vuro_close = Tutup
vuro_delete = Hapus
vuro_cut = Potong
vuro_copy = Salin
vuro_paste = Tempel
vuro_select_all = Pilih Semua
vuro_undo = Urungkan
vuro_redo = Ulangi
vuro_about = Tentang
vuro_quit = Keluar
vuro_preferences = Preferensi
vuro_minimize = Minimalkan
vuro_fullscreen = Masuk Layar Penuh
vuro_edit = Edit
vuro_about_app = Tentang {$app}
vuro_quit_app = Keluar dari {$app}
vuro_window = Jendela
vuro_new_window = Jendela Baru
vuro_zoom = Zoom
vuro_bring_all_front = Bawa Semua ke Depan
vuro_settings_language = Bahasa
vuro_settings_theme = Tampilan
vuro_theme_light = Terang
vuro_theme_dark = Gelap
vuro_theme_system = Sistem
vuro_toggle_sidebar = Tampilkan atau Sembunyikan Bilah Samping
vuro_file = File
vuro_view = Tampilan
vuro_help = Bantuan
vuro_menu = Menu
vuro_services = Layanan
vuro_hide = Sembunyikan
vuro_hide_others = Sembunyikan Lainnya
vuro_show_all = Tampilkan Semua
vuro_color = Warna
vuro_color_hue = Rona
vuro_color_shade = Saturasi dan kecerahan
vuro_color_opacity = Opasitas
vuro_settings = Pengaturan
vuro_check_for_updates = Periksa Pembaruan…
vuro_settings_general = Umum
vuro_settings_updates = Pembaruan
vuro_about_version = Versi {$version}
vuro_about_build = Build {$build}
vuro_about_website = Situs Web
vuro_about_source = Kode Sumber
vuro_about_privacy = Kebijakan Privasi
vuro_about_licenses = Lisensi
vuro_about_acknowledgements = Ucapan Terima Kasih
vuro_settings_done = Selesai
