# Pellix browser strings, Japanese.

## Application

app_title = Pellix

## Menu bar

menu_file = ファイル
menu_edit = 編集
menu_view = 表示
menu_history = 履歴
menu_bookmarks = ブックマーク
menu_tabs = タブ

## Tabs and windows

new_tab = 新しいタブ
new_private_tab = 新しいプライベートタブ
private_tab = プライベートタブ
open_location = 場所を開く…
close_tab = タブを閉じる
close_other_tabs = ほかのタブを閉じる
duplicate_tab = タブを複製
reopen_closed_tab = 閉じたタブを開き直す
recently_closed = 最近閉じたタブ
no_closed_tabs = 最近閉じたタブはありません
show_all_tabs = すべてのタブを表示
next_tab = 次のタブ
previous_tab = 前のタブ
tab_number = タブ { $n }
last_tab = 最後のタブ
tab_count = { $n } 個のタブ
done = 完了
cancel = キャンセル
open = 開く

## Page commands

back = 戻る
forward = 進む
home = ホーム
reload = ページを再読み込み
stop_loading = 読み込みを中止
share = 共有
find_on_page = ページ内を検索…
zoom_in = 拡大
zoom_out = 縮小
actual_size = 実際のサイズ
actual_size_percent = 実際のサイズ ({ $percent }%)
load_progress = { $percent }%
text_size = 文字サイズ
desktop_site = デスクトップ用サイト
request_desktop_site = デスクトップ用サイトを表示
request_mobile_site = モバイル用サイトを表示
copy_link = リンクをコピー
open_in_new_tab = 新しいタブで開く
open_in_background_tab = バックグラウンドのタブで開く
hide_toolbar = ツールバーを隠す
show_toolbar = ツールバーを表示
more = その他
page_menu = ページメニュー
settings = 設定

## Bookmarks, history and downloads

add_bookmark = ブックマークに追加
remove_bookmark = ブックマークを削除
show_bookmarks = ブックマークを表示
show_all_history = すべての履歴を表示
show_library = ブックマークと履歴
bookmarks = ブックマーク
history = 履歴
downloads = ダウンロード
favorites = お気に入り
frequently_visited = よく見るサイト
search_bookmarks = ブックマークを検索
search_history = 履歴を検索
search_downloads = ダウンロードを検索
bookmarks_empty = ページをブックマークすると、ここと開始ページに表示されます。
history_empty = 訪れたページがここに表示されます。
downloads_empty = ダウンロードしたファイルがここに表示されます。
favorites_empty = ブックマークがここに表示されます。
no_matches = 検索に一致するものはありません。
private_explainer = プライベートブラウズ：このタブで見たページは履歴に残らず、タブを閉じると何も残りません。
delete = 削除
delete_history_item = 履歴から削除
library_in_memory = ライブラリを開けませんでした。このセッションの履歴とブックマークは保存されません。
library_replaced = ライブラリを読み込めなかったため、新しいライブラリを作成しました。
library_kept_as = 古いライブラリは { $path } として保存されています。
today = 今日
yesterday = 昨日
monday = 月曜日
tuesday = 火曜日
wednesday = 水曜日
thursday = 木曜日
friday = 金曜日
saturday = 土曜日
sunday = 日曜日
clear_history_button = 履歴を消去…
clear_history_prompt = 履歴を消去
clear_history_message = 消去する閲覧履歴の範囲を選んでください。
clear_last_hour = 過去 1 時間
clear_today = 今日
clear_two_days = 今日と昨日
clear_all_history = すべての履歴
download = ダウンロード
download_confirm = 「{ $name }」をダウンロードしますか？
download_progress = { $received } / { $total }
byte_count = { $n } バイト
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
download_canceled = キャンセルされました
download_failed = ダウンロードに失敗しました
remove_download = リストから削除
clear_downloads = ダウンロードを消去

## Address bar and suggestions

address_placeholder = { $engine } で検索、またはアドレスを入力
secure_connection = 安全な接続
clear_text = テキストを消去
go_to_site = サイトへ移動
search_with = { $engine } で検索
switch_to_tab = タブに切り替え · { $site }
fill_in_search = 入力欄に入れる

## Find in page

find_placeholder = ページ内を検索
find_previous = 前の一致
find_next = 次の一致
find_count = { $current } / { $total }
find_none = 見つかりません

## Load errors

error_offline_title = オフラインです
error_offline_message = ネットワーク接続を確認してから、もう一度お試しください。
error_host_title = このサイトが見つかりません
error_host_message = Pellix は { $host } のサーバーを見つけられませんでした。
error_timeout_title = このサイトの応答に時間がかかりすぎています
error_timeout_message = { $host } から時間内に応答がありませんでした。
error_connection_title = このサイトに接続できません
error_connection_message = { $host } への接続に失敗しました。
error_certificate_title = この接続はプライベートではありません
error_certificate_message = { $host } の証明書が無効です。送信内容を誰かが読み取ろうとしている可能性があります。
error_secure_title = 安全な接続を確立できません
error_secure_message = Pellix は { $host } との安全な接続を確立できませんでした。
error_other_title = このページを開けません
error_other_message = { $host } からページを読み込めませんでした。
error_crashed_title = このページは動作を停止しました
error_crashed_message = このページの表示中に問題が発生しました。もう一度読み込んでください。
try_again = 再試行

## Confirmations and sign-in

visit_anyway_title = このサイトにアクセスしますか？
visit_anyway_message = 「{ $host }」への接続はプライベートではありません。
visit_anyway = それでもアクセスする
open_app_title = 別のアプリで開きますか？
open_app_message = このリンクは Pellix の外で開きます: { $url }
sign_in_title = サインイン
sign_in_message = { $host } がサインインを求めています。
sign_in_failed = ユーザー名またはパスワードが受け付けられませんでした。
user_name = ユーザー名
password = パスワード
sign_in = サインイン

## Content blocking

blocked_count = { $n } 件をブロック
blocking_this_site = このサイトでのブロック
blocking_site_default = 既定を使用 ({ $level })
blocking = コンテンツブロック
blocking_level = ブロックのレベル
blocking_caption = 訪れたページの広告とトラッカーをブロックします。強いレベルほど多くをブロックしますが、一部のサイトが正しく動かなくなることがあります。
blocking_off = オフ
blocking_light = 弱
blocking_strong = 強
blocking_aggressive = 最強
blocking_custom = カスタム
blocking_status_preparing = フィルターリストを準備しています…
blocking_status_kept = { $lists } をダウンロードできませんでした。以前のリストを引き続き使用します。
blocking_status_off = ブロックはオフです。
blocking_status_waiting = フィルターリストをダウンロードしています…
blocking_status_ready = { $lists } 個のフィルターリストを使用中 (自動更新)。
blocking_status_failed = フィルターリストをダウンロードできませんでした。Pellix が再試行します。
blocking_unavailable = コンテンツブロックは利用できません。
blocking_filter_lists = フィルターリスト
blocking_reload_offer = リストが変更されました。適用するにはページを再読み込みしてください。
blocking_reload_page = ページを再読み込み
blocking_update = 今すぐリストを更新
blocking_restore_preset = プリセットに戻す
blocking_lists_caption = リストをオン・オフしたりオプションを変更したりすると、ブロックはカスタムになります。やり直すにはプリセットに戻してください。
blocking_lists_general = リスト
blocking_lists_regional = 地域別リスト
blocking_lists_added = 追加したリスト
blocking_add_list = リストを追加
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Adblock Plus 形式または hosts 形式のリストが使えます。スクリプトを実行するルールやページを書き換えるルールは、数には入りますが適用されません。
blocking_add_checking = リストを確認しています…
blocking_add_failed = このリストを追加できませんでした: { $error }
blocking_add_done = 「{ $title }」を追加しました: { $rules } 件のルール。
blocking_add_unsupported = { $n } 件のルールは適用できません。
blocking_remove_list = 削除
blocking_options = オプション
blocking_document_blocking = ブロック対象サイトのページをブロック
blocking_document_blocking_caption = リストにあるサイトへのリンクは開きません。
blocking_same_site = サイト自身のリクエストをブロック
blocking_same_site_caption = サイトが自ら配信する広告をブロックします。より多くをブロックできますが、動かなくなるサイトも増えます。
blocking_purpose_privacy = トラッカー
blocking_purpose_ads = 広告
blocking_purpose_cookies = Cookie の通知
blocking_purpose_annoyances = 迷惑な要素
blocking_purpose_social = ソーシャルウィジェット
blocking_purpose_regional = 地域の広告
blocking_purpose_security = マルウェアと詐欺
blocking_list_not_downloaded = 未ダウンロード
blocking_list_stale = 更新に失敗したため前回のコピーを使用中
blocking_list_failed = ダウンロードに失敗しました
blocking_list_updated_now = たった今更新
blocking_list_updated_minutes = { $n } 分前に更新
blocking_list_updated_hours = { $n } 時間前に更新
blocking_list_updated_days = { $n } 日前に更新

## Settings

settings_search = 検索
search_engine = 検索エンジン
search_custom = カスタム
search_custom_template = 検索アドレス
search_custom_caption = 検索結果ページのアドレスを入力し、検索語の位置に %s を入れてください。
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = 検索候補
search_suggestions_caption = アドレスバーに入力した内容が検索エンジンに送信されます。
library_suggestions = ブックマークと履歴からの候補
library_suggestions_caption = 入力中にブックマークと履歴からページを提案します。
settings_browsing = ブラウズ
home_page = ホームページ
home_page_placeholder = 開始ページ
show_frequent = よく見るサイトを表示
settings_tabs = タブ
restore_tabs = 前回のタブを開き直す
address_at_top = アドレスバーを上に表示
address_at_top_caption = オフにするとアドレスバーはウインドウの下に表示されます。
open_links_background = 新しいタブをバックグラウンドで開く
close_tabs = タブを閉じる
close_tabs_manually = 手動
close_tabs_day = 1 日後
close_tabs_week = 1 週間後
close_tabs_month = 1 か月後
settings_address_bar = アドレスバー
full_address = サイトの完全なアドレスを表示
upgrade_https = 接続を HTTPS に切り替える
upgrade_https_caption = サイトに安全なバージョンがあれば、そちらを読み込みます。
page_zoom = ページの拡大率
settings_websites = Web サイト
user_agent = ブラウザーの識別情報
user_agent_caption = Pellix が Web サイトに伝える自身の情報です。表示内容を変えるサイトもあります。
user_agent_custom = カスタム識別情報
user_agent_default = 既定
user_agent_engine = Web ビュー本来のもの
settings_privacy = プライバシー
clear_history = 履歴を消去
clear_history_confirm = 閲覧履歴をすべて消去しますか？元に戻すことはできません。
clear_website_data = Web サイトのデータを消去
clear_website_data_caption = Cookie、サイトのストレージ、キャッシュファイルを削除します。Web サイトからサインアウトされます。
clear_website_data_confirm = Web サイトのデータをすべて消去しますか？Web サイトからサインアウトされます。
clear_bookmarks = すべてのブックマークを削除
clear_bookmarks_confirm = ブックマークをすべて削除しますか？元に戻すことはできません。
about_tagline = 高速でプライベートな Web ブラウザー。
about_copyright = © 2026 Pellix の作者
