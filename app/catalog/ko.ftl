# Pellix browser strings, Korean.

## Application

app_title = Pellix

## Menu bar

menu_file = 파일
menu_edit = 편집
menu_view = 보기
menu_history = 방문 기록
menu_bookmarks = 북마크
menu_tabs = 탭

## Tabs and windows

new_tab = 새 탭
new_private_tab = 새 비공개 탭
private_tab = 비공개 탭
open_location = 주소 열기…
close_tab = 탭 닫기
close_other_tabs = 다른 탭 닫기
duplicate_tab = 탭 복제
reopen_closed_tab = 닫은 탭 다시 열기
recently_closed = 최근에 닫은 탭
no_closed_tabs = 최근에 닫은 탭 없음
show_all_tabs = 모든 탭 보기
next_tab = 다음 탭
previous_tab = 이전 탭
tab_number = 탭 { $n }
last_tab = 마지막 탭
tab_count = 탭 { $n }개
done = 완료
cancel = 취소
open = 열기

## Page commands

back = 뒤로
forward = 앞으로
home = 홈
reload = 페이지 새로 고침
stop_loading = 로드 중지
share = 공유
find_on_page = 페이지에서 찾기…
zoom_in = 확대
zoom_out = 축소
actual_size = 실제 크기
actual_size_percent = 실제 크기({ $percent }%)
load_progress = { $percent }%
text_size = 텍스트 크기
desktop_site = 데스크톱 웹사이트
request_desktop_site = 데스크톱 웹사이트 요청
request_mobile_site = 모바일 웹사이트 요청
copy_link = 링크 복사
open_in_new_tab = 새 탭에서 열기
open_in_background_tab = 백그라운드 탭에서 열기
hide_toolbar = 도구 모음 숨기기
show_toolbar = 도구 모음 보기
more = 더 보기
page_menu = 페이지 메뉴
settings = 설정

## Bookmarks, history and downloads

add_bookmark = 북마크 추가
remove_bookmark = 북마크 제거
show_bookmarks = 북마크 보기
show_all_history = 전체 방문 기록 보기
show_library = 북마크 및 방문 기록
bookmarks = 북마크
history = 방문 기록
downloads = 다운로드
favorites = 즐겨찾기
frequently_visited = 자주 방문한 사이트
search_bookmarks = 북마크 검색
search_history = 방문 기록 검색
search_downloads = 다운로드 검색
bookmarks_empty = 페이지를 북마크하면 여기와 시작 페이지에 보관됩니다.
history_empty = 방문한 페이지가 여기에 표시됩니다.
downloads_empty = 다운로드한 파일이 여기에 표시됩니다.
favorites_empty = 북마크가 여기에 표시됩니다.
no_matches = 검색과 일치하는 항목이 없습니다.
private_explainer = 비공개 브라우징: 이 탭에서 방문한 페이지는 방문 기록에 남지 않으며, 탭을 닫으면 모두 잊힙니다.
delete = 삭제
delete_history_item = 방문 기록에서 제거
library_in_memory = 라이브러리를 열 수 없습니다. 이번 세션의 방문 기록과 북마크는 저장되지 않습니다.
library_replaced = 라이브러리를 읽을 수 없어 새 라이브러리를 만들었습니다.
library_kept_as = 이전 라이브러리는 { $path }(으)로 보관되었습니다.
today = 오늘
yesterday = 어제
monday = 월요일
tuesday = 화요일
wednesday = 수요일
thursday = 목요일
friday = 금요일
saturday = 토요일
sunday = 일요일
clear_history_button = 방문 기록 삭제…
clear_history_prompt = 방문 기록 삭제
clear_history_message = 삭제할 방문 기록의 범위를 선택하세요.
clear_last_hour = 지난 1시간
clear_today = 오늘
clear_two_days = 오늘과 어제
clear_all_history = 전체 방문 기록
download = 다운로드
download_confirm = “{ $name }”을(를) 다운로드할까요?
download_progress = { $received } / { $total }
byte_count = { $n }바이트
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
download_canceled = 취소됨
download_failed = 다운로드 실패
remove_download = 목록에서 제거
clear_downloads = 다운로드 목록 지우기

## Address bar and suggestions

address_placeholder = { $engine }에서 검색하거나 주소 입력
secure_connection = 보안 연결
clear_text = 텍스트 지우기
go_to_site = 웹사이트로 이동
search_with = { $engine }(으)로 검색
switch_to_tab = 탭으로 전환 · { $site }
fill_in_search = 채우기

## Find in page

find_placeholder = 페이지에서 찾기
find_previous = 이전 항목
find_next = 다음 항목
find_count = { $current } / { $total }
find_none = 찾을 수 없음

## Load errors

error_offline_title = 오프라인 상태입니다
error_offline_message = 네트워크 연결을 확인한 다음 다시 시도하세요.
error_host_title = 이 웹사이트를 찾을 수 없음
error_host_message = Pellix에서 { $host } 서버를 찾지 못했습니다.
error_timeout_title = 웹사이트의 응답이 너무 오래 걸립니다
error_timeout_message = { $host }에서 제시간에 응답하지 않았습니다.
error_connection_title = 이 웹사이트에 연결할 수 없음
error_connection_message = { $host }에 연결하지 못했습니다.
error_certificate_title = 비공개 연결이 아닙니다
error_certificate_message = { $host }의 인증서가 올바르지 않습니다. 누군가 보내는 내용을 읽으려 할 수 있습니다.
error_secure_title = 보안 연결을 설정할 수 없음
error_secure_message = Pellix에서 { $host }와(과) 보안 연결을 설정하지 못했습니다.
error_other_title = 이 페이지를 열 수 없음
error_other_message = { $host }에서 페이지를 불러오지 못했습니다.
error_crashed_title = 이 페이지가 작동을 멈췄습니다
error_crashed_message = 이 페이지를 표시하는 중에 문제가 생겼습니다. 다시 불러와 보세요.
try_again = 다시 시도

## Confirmations and sign-in

visit_anyway_title = 이 웹사이트를 방문할까요?
visit_anyway_message = “{ $host }”와(과)의 연결은 비공개가 아닙니다.
visit_anyway = 그래도 웹사이트 방문
open_app_title = 다른 앱에서 열까요?
open_app_message = 이 링크는 Pellix 밖에서 열립니다: { $url }
sign_in_title = 로그인
sign_in_message = { $host }에서 로그인을 요청합니다.
sign_in_failed = 사용자 이름 또는 비밀번호가 맞지 않습니다.
user_name = 사용자 이름
password = 비밀번호
sign_in = 로그인

## Content blocking

blocked_count = 항목 { $n }개 차단됨
blocking_this_site = 이 사이트의 차단
blocking_site_default = 기본값 사용({ $level })
blocking = 콘텐츠 차단
blocking_level = 차단 수준
blocking_caption = 방문하는 페이지의 광고와 추적기를 차단합니다. 수준이 높을수록 더 많이 차단하지만 일부 사이트가 제대로 작동하지 않을 수 있습니다.
blocking_off = 끔
blocking_light = 약하게
blocking_strong = 강하게
blocking_aggressive = 매우 강하게
blocking_custom = 사용자 지정
blocking_status_preparing = 필터 목록을 준비하는 중…
blocking_status_kept = { $lists }을(를) 다운로드하지 못했습니다. 이전 목록을 계속 사용합니다.
blocking_status_off = 차단이 꺼져 있습니다.
blocking_status_waiting = 필터 목록을 다운로드하는 중…
blocking_status_ready = 필터 목록 { $lists }개를 사용 중이며 최신 상태로 유지됩니다.
blocking_status_failed = 필터 목록을 다운로드하지 못했습니다. Pellix에서 다시 시도합니다.
blocking_unavailable = 콘텐츠 차단을 사용할 수 없습니다.
blocking_filter_lists = 필터 목록
blocking_reload_offer = 목록이 바뀌었습니다. 적용하려면 페이지를 새로 고치세요.
blocking_reload_page = 페이지 새로 고침
blocking_update = 지금 목록 업데이트
blocking_restore_preset = 사전 설정 복원
blocking_lists_caption = 목록을 켜거나 끄거나 옵션을 바꾸면 차단이 사용자 지정으로 바뀝니다. 처음부터 다시 하려면 사전 설정을 복원하세요.
blocking_lists_general = 목록
blocking_lists_regional = 지역 목록
blocking_lists_added = 추가한 목록
blocking_add_list = 목록 추가
blocking_add_list_placeholder = https://example.com/filters.txt
blocking_add_list_caption = Adblock Plus 또는 hosts 형식의 목록을 사용할 수 있습니다. 스크립트를 실행하거나 페이지를 다시 쓰는 규칙은 개수에는 포함되지만 적용되지 않습니다.
blocking_add_checking = 목록을 확인하는 중…
blocking_add_failed = 이 목록을 추가하지 못했습니다: { $error }
blocking_add_done = “{ $title }” 추가됨: 규칙 { $rules }개.
blocking_add_unsupported = 규칙 { $n }개는 적용할 수 없습니다.
blocking_remove_list = 제거
blocking_options = 옵션
blocking_document_blocking = 차단된 사이트의 페이지 차단
blocking_document_blocking_caption = 목록에 있는 사이트로 가는 링크가 열리지 않습니다.
blocking_same_site = 사이트 자체의 요청 차단
blocking_same_site_caption = 사이트가 직접 제공하는 광고를 차단합니다. 더 많이 차단하지만 작동하지 않는 사이트도 늘어납니다.
blocking_purpose_privacy = 추적기
blocking_purpose_ads = 광고
blocking_purpose_cookies = 쿠키 알림
blocking_purpose_annoyances = 방해 요소
blocking_purpose_social = 소셜 위젯
blocking_purpose_regional = 지역 광고
blocking_purpose_security = 악성 코드 및 사기
blocking_list_not_downloaded = 다운로드되지 않음
blocking_list_stale = 업데이트 실패, 마지막 사본 사용 중
blocking_list_failed = 다운로드 실패
blocking_list_updated_now = 방금 업데이트됨
blocking_list_updated_minutes = { $n }분 전에 업데이트됨
blocking_list_updated_hours = { $n }시간 전에 업데이트됨
blocking_list_updated_days = { $n }일 전에 업데이트됨

## Settings

settings_search = 검색
search_engine = 검색 엔진
search_custom = 사용자 지정
search_custom_template = 검색 주소
search_custom_caption = 검색 결과 페이지의 주소를 입력하고, 검색어가 들어갈 자리에 %s를 넣으세요.
search_custom_placeholder = https://example.com/search?q=%s
search_suggestions = 검색 제안
search_suggestions_caption = 주소 표시줄에 입력한 내용이 검색 엔진으로 전송됩니다.
library_suggestions = 북마크 및 방문 기록 제안
library_suggestions_caption = 입력하는 동안 북마크와 방문 기록에서 페이지를 제안합니다.
settings_browsing = 브라우징
home_page = 홈페이지
home_page_placeholder = 시작 페이지
show_frequent = 자주 방문한 사이트 보기
settings_tabs = 탭
restore_tabs = 지난번 탭 다시 열기
address_at_top = 주소 표시줄을 위쪽에
address_at_top_caption = 끄면 주소 표시줄이 창 아래쪽에 있습니다.
open_links_background = 새 탭을 백그라운드에서 열기
close_tabs = 탭 닫기
close_tabs_manually = 직접
close_tabs_day = 하루 후
close_tabs_week = 일주일 후
close_tabs_month = 한 달 후
settings_address_bar = 주소 표시줄
full_address = 웹사이트 전체 주소 보기
upgrade_https = 연결을 HTTPS로 업그레이드
upgrade_https_caption = 사이트에 보안 버전이 있으면 그 버전을 불러옵니다.
page_zoom = 페이지 확대/축소
settings_websites = 웹사이트
user_agent = 브라우저 식별 정보
user_agent_caption = Pellix가 웹사이트에 자신을 소개하는 정보입니다. 일부 사이트는 이에 따라 보여 주는 내용을 바꿉니다.
user_agent_custom = 사용자 지정 식별 정보
user_agent_default = 기본값
user_agent_engine = 웹 보기 자체의 정보
settings_privacy = 개인 정보 보호
clear_history = 방문 기록 삭제
clear_history_confirm = 방문 기록을 모두 삭제할까요? 되돌릴 수 없습니다.
clear_website_data = 웹사이트 데이터 삭제
clear_website_data_caption = 쿠키, 사이트 저장소, 캐시된 파일을 삭제합니다. 웹사이트에서 로그아웃됩니다.
clear_website_data_confirm = 웹사이트 데이터를 모두 삭제할까요? 웹사이트에서 로그아웃됩니다.
clear_bookmarks = 모든 북마크 삭제
clear_bookmarks_confirm = 북마크를 모두 삭제할까요? 되돌릴 수 없습니다.
about_tagline = 빠르고 사적인 웹 브라우저.
about_copyright = © 2026 Pellix 개발자

## Framework texts, worded here: the framework has no catalog of this language

vuro_ok = 확인
vuro_cancel = 취소
vuro_yes = 예
vuro_no = 아니요
vuro_done = 완료
vuro_save = 저장
vuro_open = 열기
vuro_open_folder = 폴더 선택
vuro_close = 닫기
vuro_delete = 삭제
vuro_cut = 잘라내기
vuro_copy = 복사
vuro_paste = 붙여넣기
vuro_select_all = 모두 선택
vuro_undo = 실행 취소
vuro_redo = 다시 실행
vuro_about = 정보
vuro_quit = 종료
vuro_preferences = 환경설정
vuro_minimize = 최소화
vuro_fullscreen = 전체 화면 시작
vuro_edit = 편집
vuro_about_app = {$app} 정보
vuro_quit_app = {$app} 종료
vuro_window = 창
vuro_new_window = 새 창
vuro_zoom = 확대/축소
vuro_bring_all_front = 모두 앞으로 가져오기
vuro_settings_language = 언어
vuro_settings_theme = 모양
vuro_theme_light = 밝게
vuro_theme_dark = 어둡게
vuro_theme_system = 시스템
vuro_toggle_sidebar = 사이드바 보기 또는 숨기기
vuro_file = 파일
vuro_view = 보기
vuro_help = 도움말
vuro_menu = 메뉴
vuro_services = 서비스
vuro_hide = 숨기기
vuro_hide_others = 기타 숨기기
vuro_show_all = 모두 보기
vuro_color = 색상
vuro_color_hue = 색조
vuro_color_shade = 채도 및 밝기
vuro_color_opacity = 불투명도
vuro_settings = 설정
vuro_check_for_updates = 업데이트 확인…
vuro_settings_general = 일반
vuro_settings_updates = 업데이트
vuro_about_version = 버전 {$version}
vuro_about_build = 빌드 {$build}
vuro_about_website = 웹사이트
vuro_about_source = 소스 코드
vuro_about_privacy = 개인정보 처리방침
vuro_about_licenses = 라이선스
vuro_about_acknowledgements = 감사의 글
vuro_settings_done = 완료
