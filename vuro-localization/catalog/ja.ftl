# Vuro framework strings, Japanese.

## Dialog buttons

vuro_ok = OK
vuro_cancel = キャンセル
vuro_yes = はい
vuro_no = いいえ
vuro_done = 完了
vuro_save = 保存
vuro_open = 開く
vuro_open_folder = フォルダを選択
vuro_close = 閉じる
vuro_delete = 削除

## Standard menu commands

vuro_cut = 切り取り
vuro_copy = コピー
vuro_paste = 貼り付け
vuro_select_all = すべてを選択
vuro_undo = 取り消す
vuro_redo = やり直す
vuro_about = このアプリについて
vuro_quit = 終了
vuro_preferences = 環境設定
vuro_minimize = 最小化
vuro_fullscreen = フルスクリーンにする

## Standard menu titles and commands that name the application

vuro_edit = 編集
vuro_about_app = {$app}について
vuro_quit_app = {$app}を終了

## Window management

vuro_window = ウインドウ
vuro_new_window = 新規ウインドウ
vuro_zoom = 拡大/縮小
vuro_bring_all_front = すべてを手前に移動

## Settings pieces and further menu titles

vuro_settings_language = 言語
vuro_settings_theme = 外観
vuro_theme_light = ライト
vuro_theme_dark = ダーク
vuro_theme_system = システム
vuro_toggle_sidebar = サイドバーの表示を切り替え
vuro_file = ファイル
vuro_view = 表示
vuro_help = ヘルプ
vuro_menu = メニュー
vuro_services = サービス
vuro_hide = 隠す
vuro_hide_others = ほかを隠す
vuro_show_all = すべてを表示

## Colour picker (names for screen readers)

vuro_color = カラー
vuro_color_hue = 色相
vuro_color_shade = 彩度と明度
vuro_color_opacity = 不透明度

## Settings and About

vuro_settings = 設定
vuro_check_for_updates = アップデートを確認…
vuro_settings_general = 一般
vuro_settings_updates = アップデート
vuro_about_version = バージョン {$version}
vuro_about_build = ビルド {$build}
vuro_about_website = Webサイト
vuro_about_source = ソースコード
vuro_about_privacy = プライバシーポリシー
vuro_about_licenses = ライセンス
vuro_about_acknowledgements = 謝辞
vuro_settings_done = 完了
