# Vuro framework strings, Simplified Chinese.

## Dialog buttons

vuro_ok = 好
vuro_cancel = 取消
vuro_yes = 是
vuro_no = 否
vuro_done = 完成
vuro_save = 保存
vuro_open = 打开
vuro_open_folder = 选择文件夹
vuro_close = 关闭
vuro_delete = 删除

## Standard menu commands

vuro_cut = 剪切
vuro_copy = 复制
vuro_paste = 粘贴
vuro_select_all = 全选
vuro_undo = 撤销
vuro_redo = 重做
vuro_about = 关于
vuro_quit = 退出
vuro_preferences = 偏好设置
vuro_minimize = 最小化
vuro_fullscreen = 进入全屏幕

## Standard menu titles and commands that name the application

vuro_edit = 编辑
vuro_about_app = 关于 {$app}
vuro_quit_app = 退出 {$app}

## Window management

vuro_window = 窗口
vuro_new_window = 新建窗口
vuro_zoom = 缩放
vuro_bring_all_front = 前置全部窗口

## Settings pieces and further menu titles

vuro_settings_language = 语言
vuro_settings_theme = 外观
vuro_theme_light = 浅色
vuro_theme_dark = 深色
vuro_theme_system = 跟随系统
vuro_toggle_sidebar = 显示或隐藏边栏
vuro_file = 文件
vuro_view = 显示
vuro_help = 帮助
vuro_menu = 菜单
vuro_services = 服务
vuro_hide = 隐藏
vuro_hide_others = 隐藏其他
vuro_show_all = 全部显示

## Colour picker (names for screen readers)

vuro_color = 颜色
vuro_color_hue = 色相
vuro_color_shade = 饱和度和亮度
vuro_color_opacity = 不透明度

## Settings and About

vuro_settings = 设置
vuro_check_for_updates = 检查更新…
vuro_settings_general = 通用
vuro_settings_updates = 更新
vuro_about_version = 版本 {$version}
vuro_about_build = 构建 {$build}
vuro_about_website = 网站
vuro_about_source = 源代码
vuro_about_privacy = 隐私政策
vuro_about_licenses = 许可证
vuro_about_acknowledgements = 致谢
vuro_settings_done = 完成
