# Pellix browser strings, Simplified Chinese.

## Application

app_title = Pellix

## Menu bar

menu_file = 文件
menu_edit = 编辑
menu_view = 查看
menu_history = 历史记录
menu_bookmarks = 书签
menu_tabs = 标签页

## Tabs and windows

new_tab = 新建标签页
new_private_tab = 新建隐私标签页
private_tab = 隐私标签页
open_location = 打开网址…
close_tab = 关闭标签页
close_other_tabs = 关闭其他标签页
duplicate_tab = 复制标签页
reopen_closed_tab = 重新打开关闭的标签页
recently_closed = 最近关闭
no_closed_tabs = 没有最近关闭的标签页
show_all_tabs = 显示所有标签页
next_tab = 下一个标签页
previous_tab = 上一个标签页
tab_number = 标签页 { $n }
last_tab = 最后一个标签页
tab_count = { $n } 个标签页
done = 完成
cancel = 取消
open = 打开

## Page commands

back = 后退
forward = 前进
home = 主页
reload = 重新加载页面
stop_loading = 停止加载
share = 分享
find_on_page = 在页面中查找…
zoom_in = 放大
zoom_out = 缩小
actual_size = 实际大小
actual_size_percent = 实际大小（{ $percent }%）
load_progress = { $percent }%
text_size = 文字大小
desktop_site = 桌面版网站
request_desktop_site = 请求桌面版网站
request_mobile_site = 请求移动版网站
copy_link = 复制链接
open_in_new_tab = 在新标签页中打开
open_in_background_tab = 在后台标签页中打开
hide_toolbar = 隐藏工具栏
show_toolbar = 显示工具栏
more = 更多
page_menu = 页面菜单
settings = 设置

## Bookmarks, history and downloads

add_bookmark = 添加书签
remove_bookmark = 移除书签
show_bookmarks = 显示书签
show_all_history = 显示全部历史记录
show_library = 书签和历史记录
bookmarks = 书签
history = 历史记录
downloads = 下载
favorites = 收藏
frequently_visited = 常去网站
search_bookmarks = 搜索书签
search_history = 搜索历史记录
search_downloads = 搜索下载
bookmarks_empty = 为页面添加书签，它就会出现在这里和起始页上。
history_empty = 你访问过的页面会显示在这里。
downloads_empty = 你下载的文件会显示在这里。
favorites_empty = 你的书签会显示在这里。
no_matches = 没有与搜索匹配的内容。
private_explainer = 隐私浏览：在此标签页中访问的页面不会进入历史记录，关闭后此标签页也不会留下记录。
delete = 删除
delete_history_item = 从历史记录中移除
library_in_memory = 无法打开资料库。本次会话的历史记录和书签将不会保存。
library_replaced = 无法读取资料库，已新建一个资料库。
library_kept_as = 旧资料库已保存为 { $path }。
today = 今天
yesterday = 昨天
monday = 星期一
tuesday = 星期二
wednesday = 星期三
thursday = 星期四
friday = 星期五
saturday = 星期六
sunday = 星期日
clear_history_button = 清除历史记录…
clear_history_prompt = 清除历史记录
clear_history_message = 选择要清除的浏览历史记录范围。
clear_last_hour = 过去一小时
clear_today = 今天
clear_two_days = 今天和昨天
clear_all_history = 全部历史记录
download = 下载
download_confirm = 要下载“{ $name }”吗？
download_progress = { $received } / { $total }
byte_count = { $n } 字节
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
download_canceled = 已取消
download_failed = 下载失败
remove_download = 从列表中移除
clear_downloads = 清除下载记录

## Address bar and suggestions

address_placeholder = 使用 { $engine } 搜索或输入网址
secure_connection = 安全连接
clear_text = 清除文本
go_to_site = 前往网站
search_with = 使用 { $engine } 搜索
switch_to_tab = 切换到标签页 · { $site }
fill_in_search = 填入

## Find in page

find_placeholder = 在页面中查找
find_previous = 上一个匹配项
find_next = 下一个匹配项
find_count = 第 { $current } 个，共 { $total } 个
find_none = 未找到

## Load errors

error_offline_title = 你已离线
error_offline_message = 请检查网络连接，然后重试。
error_host_title = 找不到此网站
error_host_message = Pellix 找不到 { $host } 的服务器。
error_timeout_title = 此网站响应时间过长
error_timeout_message = { $host } 未能及时响应。
error_connection_title = 无法连接到此网站
error_connection_message = 连接 { $host } 失败。
error_certificate_title = 此连接不是私密连接
error_certificate_message = { $host } 的证书无效。可能有人正试图读取你发送的内容。
error_secure_title = 无法建立安全连接
error_secure_message = Pellix 无法与 { $host } 建立安全连接。
error_other_title = 无法打开此页面
error_other_message = 从 { $host } 加载页面失败。
error_crashed_title = 此页面已停止运行
error_crashed_message = 显示此页面时出了问题。请尝试重新加载。
try_again = 重试

## Confirmations and sign-in

visit_anyway_title = 要访问此网站吗？
visit_anyway_message = 你与“{ $host }”的连接将不是私密连接。
visit_anyway = 仍然访问网站
open_app_title = 要在其他应用中打开吗？
open_app_message = 此链接将在 Pellix 之外打开：{ $url }
sign_in_title = 登录
sign_in_message = { $host } 要求你登录。
sign_in_failed = 用户名或密码未被接受。
user_name = 用户名
password = 密码
sign_in = 登录

## Content blocking

blocked_count = 已拦截 { $n } 项
blocking_this_site = 此网站的拦截
blocking_site_default = 使用默认设置（{ $level }）
blocking = 内容拦截
blocking_level = 拦截级别
blocking_caption = 拦截你访问的页面上的广告和跟踪器。级别越高拦截越多，但可能导致部分网站无法正常使用。
blocking_off = 关闭
blocking_light = 轻度
blocking_strong = 强力
blocking_aggressive = 激进
blocking_custom = 自定义
blocking_status_preparing = 正在准备过滤列表…
blocking_status_kept = 无法下载 { $lists }。将继续使用之前的列表。
blocking_status_off = 拦截已关闭。
blocking_status_waiting = 正在下载过滤列表…
blocking_status_ready = 正在使用 { $lists } 个过滤列表，并保持最新。
blocking_status_failed = 无法下载过滤列表。Pellix 将再次尝试。
blocking_unavailable = 内容拦截不可用。
blocking_filter_lists = 过滤列表
blocking_reload_offer = 列表已更改。重新加载页面即可使用。
blocking_reload_page = 重新加载页面
blocking_update = 立即更新列表
blocking_restore_preset = 恢复预设
blocking_lists_caption = 开启或关闭列表、或更改选项后，拦截将变为自定义。恢复预设即可重新开始。
blocking_lists_general = 列表
blocking_lists_regional = 地区列表
blocking_lists_added = 已添加的列表
blocking_add_list = 添加列表
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = 支持 Adblock Plus 或 hosts 格式的列表。运行脚本或改写页面的规则会计入数量，但不会生效。
blocking_add_checking = 正在检查列表…
blocking_add_failed = 无法添加此列表：{ $error }
blocking_add_done = 已添加“{ $title }”：{ $rules } 条规则。
blocking_add_unsupported = { $n } 条规则无法应用。
blocking_remove_list = 移除
blocking_options = 选项
blocking_document_blocking = 拦截被屏蔽网站的页面
blocking_document_blocking_caption = 指向列表中网站的链接将无法打开。
blocking_same_site = 拦截网站自身的请求
blocking_same_site_caption = 拦截网站自己提供的广告。拦截更多，但更多网站可能无法正常使用。
blocking_purpose_privacy = 跟踪器
blocking_purpose_ads = 广告
blocking_purpose_cookies = Cookie 提示
blocking_purpose_annoyances = 干扰元素
blocking_purpose_social = 社交小组件
blocking_purpose_regional = 地区广告
blocking_purpose_security = 恶意软件和诈骗
blocking_list_not_downloaded = 未下载
blocking_list_stale = 更新失败；正在使用上一份副本
blocking_list_failed = 下载失败
blocking_list_updated_now = 刚刚更新
blocking_list_updated_minutes = { $n } 分钟前更新
blocking_list_updated_hours = { $n } 小时前更新
blocking_list_updated_days = { $n } 天前更新

## Settings

settings_search = 搜索
search_engine = 搜索引擎
search_custom = 自定义
search_custom_template = 搜索网址
search_custom_caption = 输入搜索结果页的网址，用 %s 代替搜索词。
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = 搜索建议
search_suggestions_caption = 你在地址栏中输入的内容会发送给搜索引擎。
library_suggestions = 书签和历史记录建议
library_suggestions_caption = 输入时从书签和历史记录中推荐页面。
settings_browsing = 浏览
home_page = 主页
home_page_placeholder = 起始页
show_frequent = 显示常去网站
settings_tabs = 标签页
restore_tabs = 重新打开上次的标签页
address_at_top = 地址栏置顶
address_at_top_caption = 否则地址栏位于窗口底部。
open_links_background = 在后台打开新标签页
close_tabs = 关闭标签页
close_tabs_manually = 手动
close_tabs_day = 一天后
close_tabs_week = 一周后
close_tabs_month = 一个月后
settings_address_bar = 地址栏
full_address = 显示完整网址
upgrade_https = 将连接升级为 HTTPS
upgrade_https_caption = 只要网站有安全版本，就加载安全版本。
page_zoom = 页面缩放
settings_websites = 网站
user_agent = 浏览器标识
user_agent_caption = Pellix 向网站介绍自己的信息。有些网站会据此显示不同的内容。
user_agent_custom = 自定义标识
user_agent_default = 默认
user_agent_engine = 网页视图自身的标识
settings_privacy = 隐私
clear_history = 清除历史记录
clear_history_confirm = 要清除全部浏览历史记录吗？此操作无法撤消。
clear_website_data = 清除网站数据
clear_website_data_caption = 删除 Cookie、网站存储和缓存文件。你将退出网站的登录。
clear_website_data_confirm = 要清除所有网站数据吗？你将退出网站的登录。
clear_bookmarks = 删除所有书签
clear_bookmarks_confirm = 要删除所有书签吗？此操作无法撤消。
about_tagline = 快速、私密的网页浏览器。
about_copyright = © 2026 Pellix 作者

## Framework texts, worded here as the menu bar names them

vuro_view = 查看
