/*
 * Swaps the labels of the engine's page actions for texts from a constant table, one row per
 * action and one column per language. A language code is resolved once to a column number, and
 * that number then picks the text in every row, so the order of kLanguages and the order of the
 * texts within a row have to agree. No state is kept between calls: what changes is the QActions,
 * which belong to the page. The context menu is therefore built first, retitled next and shown
 * last.
 */
#include "engine_menu_texts.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>

#include <QAction>
#include <QString>

namespace vuro::webview::qt {

namespace {

// The browser's languages, in the order of each entry's texts below.
constexpr std::array<std::string_view, 13> kLanguages = {"en", "ar", "de", "es",    "fr", "hi",   "id",
                                                         "it", "ja", "ko", "pt-BR", "ru", "zh-CN"};

// The array takes its length from kLanguages. A row with too many texts does not compile, but one
// with too few does, and its last pointers are then null and give a blank label. A new language
// needs a text at the same position in each row, not just at the end of the list.
struct Entry {
    // Has to be an action for which QWebEnginePage::action gives a QAction, as the result is used
    // without a check. Each action has one row; with two, the later row would win.
    QWebEnginePage::WebAction action;
    // UTF-8 string literals, which live as long as the program, so plain pointers are enough and
    // nothing here is owned.
    std::array<const char*, kLanguages.size()> texts;
};

// English as the engine words it. German, Russian and Chinese keep Qt's own
// translations but where they disagree with the browser's words (a tab is a
// "Tab", "вкладка", "标签页"; the page is "обновлена").
constexpr Entry kEntries[] = {
    {QWebEnginePage::Back,
     {"Back", "رجوع", "Zurück", "Atrás", "Précédent", "पीछे", "Kembali", "Indietro", "戻る", "뒤로", "Voltar", "Назад",
      "后退"}},
    {QWebEnginePage::Forward,
     {"Forward", "تقدم", "Vorwärts", "Adelante", "Suivant", "आगे", "Maju", "Avanti", "進む", "앞으로", "Avançar",
      "Вперёд", "前进"}},
    {QWebEnginePage::Reload,
     {"Reload", "إعادة تحميل", "Neu laden", "Recargar", "Actualiser", "फिर से लोड करें", "Muat ulang", "Ricarica",
      "再読み込み", "새로 고침", "Recarregar", "Обновить", "重新加载"}},
    {QWebEnginePage::Cut,
     {"Cut", "قص", "Ausschneiden", "Cortar", "Couper", "काटें", "Potong", "Taglia", "切り取り", "잘라내기", "Recortar",
      "Вырезать", "剪切"}},
    {QWebEnginePage::Copy,
     {"Copy", "نسخ", "Kopieren", "Copiar", "Copier", "कॉपी करें", "Salin", "Copia", "コピー", "복사", "Copiar",
      "Копировать", "复制"}},
    {QWebEnginePage::Paste,
     {"Paste", "لصق", "Einfügen", "Pegar", "Coller", "चिपकाएँ", "Tempel", "Incolla", "貼り付け", "붙여넣기", "Colar",
      "Вставить", "粘贴"}},
    {QWebEnginePage::Undo,
     {"Undo", "تراجع", "Rückgängig", "Deshacer", "Annuler", "पहले जैसा करें", "Urungkan", "Annulla", "取り消す",
      "실행 취소", "Desfazer", "Отменить", "撤销"}},
    {QWebEnginePage::Redo,
     {"Redo", "إعادة", "Wiederholen", "Rehacer", "Rétablir", "फिर से करें", "Ulangi", "Ripeti", "やり直す", "다시 실행",
      "Refazer", "Повторить", "重做"}},
    {QWebEnginePage::SelectAll,
     {"Select all", "تحديد الكل", "Alles auswählen", "Seleccionar todo", "Tout sélectionner", "सभी चुनें", "Pilih semua",
      "Seleziona tutto", "すべてを選択", "모두 선택", "Selecionar tudo", "Выделить всё", "全选"}},
    {QWebEnginePage::PasteAndMatchStyle,
     {"Paste and match style", "لصق مع مطابقة النمط", "Einfügen und Stil anpassen", "Pegar con el mismo estilo",
      "Coller en adaptant le style", "चिपकाएँ और शैली मिलाएँ", "Tempel dan sesuaikan gaya", "Incolla e adatta lo stile",
      "貼り付けてスタイルを合わせる", "스타일에 맞춰 붙여넣기", "Colar com o mesmo estilo",
      "Вставить с соответствием стилю", "粘贴并匹配样式"}},
    {QWebEnginePage::OpenLinkInNewWindow,
     {"Open link in new window", "فتح الرابط في نافذة جديدة", "Link in neuem Fenster öffnen",
      "Abrir enlace en una ventana nueva", "Ouvrir le lien dans une nouvelle fenêtre", "लिंक को नई विंडो में खोलें",
      "Buka tautan di jendela baru", "Apri link in una nuova finestra", "リンクを新しいウインドウで開く",
      "새 창에서 링크 열기", "Abrir link em nova janela", "Открыть ссылку в новом окне", "在新窗口中打开链接"}},
    {QWebEnginePage::OpenLinkInNewTab,
     {"Open link in new tab", "فتح الرابط في علامة تبويب جديدة", "Link in neuem Tab öffnen",
      "Abrir enlace en una pestaña nueva", "Ouvrir le lien dans un nouvel onglet", "लिंक को नए टैब में खोलें",
      "Buka tautan di tab baru", "Apri link in una nuova scheda", "リンクを新しいタブで開く", "새 탭에서 링크 열기",
      "Abrir link em nova aba", "Открыть ссылку в новой вкладке", "在新标签页中打开链接"}},
    {QWebEnginePage::CopyLinkToClipboard,
     {"Copy link address", "نسخ عنوان الرابط", "Adresse des Links kopieren", "Copiar dirección del enlace",
      "Copier l’adresse du lien", "लिंक का पता कॉपी करें", "Salin alamat tautan", "Copia indirizzo link",
      "リンクのアドレスをコピー", "링크 주소 복사", "Copiar endereço do link", "Копировать адрес ссылки",
      "复制链接地址"}},
    {QWebEnginePage::DownloadLinkToDisk,
     {"Save link", "حفظ الرابط", "Link speichern", "Guardar enlace", "Enregistrer le lien", "लिंक सहेजें", "Simpan tautan",
      "Salva link", "リンク先を保存", "링크 저장", "Salvar link", "Сохранить ссылку", "保存链接"}},
    {QWebEnginePage::CopyImageToClipboard,
     {"Copy image", "نسخ الصورة", "Bild kopieren", "Copiar imagen", "Copier l’image", "इमेज कॉपी करें", "Salin gambar",
      "Copia immagine", "画像をコピー", "이미지 복사", "Copiar imagem", "Копировать изображение", "复制图片"}},
    {QWebEnginePage::CopyImageUrlToClipboard,
     {"Copy image address", "نسخ عنوان الصورة", "Adresse des Bildes kopieren", "Copiar dirección de la imagen",
      "Copier l’adresse de l’image", "इमेज का पता कॉपी करें", "Salin alamat gambar", "Copia indirizzo immagine",
      "画像のアドレスをコピー", "이미지 주소 복사", "Copiar endereço da imagem", "Копировать адрес изображения",
      "复制图片地址"}},
    {QWebEnginePage::DownloadImageToDisk,
     {"Save image", "حفظ الصورة", "Bild speichern", "Guardar imagen", "Enregistrer l’image", "इमेज सहेजें", "Simpan gambar",
      "Salva immagine", "画像を保存", "이미지 저장", "Salvar imagem", "Сохранить изображение", "保存图片"}},
    {QWebEnginePage::CopyMediaUrlToClipboard,
     {"Copy media address", "نسخ عنوان الوسائط", "Medienadresse kopieren", "Copiar dirección del contenido multimedia",
      "Copier l’adresse du média", "मीडिया का पता कॉपी करें", "Salin alamat media",
      "Copia indirizzo del contenuto multimediale", "メディアのアドレスをコピー", "미디어 주소 복사",
      "Copiar endereço da mídia", "Копировать адрес медиафайла", "复制媒体地址"}},
    {QWebEnginePage::ToggleMediaControls,
     {"Show controls", "إظهار عناصر التحكم", "Steuerelemente anzeigen", "Mostrar controles", "Afficher les commandes",
      "नियंत्रण दिखाएँ", "Tampilkan kontrol", "Mostra controlli", "コントロールを表示", "컨트롤 표시", "Mostrar controles",
      "Показать элементы управления", "显示控件"}},
    {QWebEnginePage::ToggleMediaLoop,
     {"Loop", "تكرار", "Dauerschleife", "Repetir", "Lire en boucle", "लूप में चलाएँ", "Putar berulang",
      "Riproduzione continua", "ループ再生", "반복 재생", "Repetir", "Зациклить", "循环"}},
    {QWebEnginePage::ToggleMediaPlayPause,
     {"Toggle Play/Pause", "تشغيل/إيقاف مؤقت", "Abspielen/Pausieren umschalten", "Reproducir/Pausar", "Lecture/Pause",
      "चलाएँ/रोकें", "Putar/Jeda", "Riproduci/Pausa", "再生/一時停止", "재생/일시정지", "Reproduzir/Pausar",
      "Воспроизвести/приостановить", "播放/暂停"}},
    {QWebEnginePage::ToggleMediaMute,
     {"Toggle Mute", "كتم الصوت/إلغاء الكتم", "Stummschaltung umschalten", "Silenciar/Activar sonido",
      "Couper/Rétablir le son", "म्यूट/अनम्यूट करें", "Bisukan/Bunyikan", "Disattiva/Riattiva audio", "ミュート/ミュート解除",
      "음소거/음소거 해제", "Silenciar/Ativar som", "Выключить/включить звук", "静音/取消静音"}},
    {QWebEnginePage::DownloadMediaToDisk,
     {"Save media", "حفظ الوسائط", "Medien speichern", "Guardar contenido multimedia", "Enregistrer le média",
      "मीडिया सहेजें", "Simpan media", "Salva contenuto multimediale", "メディアを保存", "미디어 저장", "Salvar mídia",
      "Сохранить медиафайл", "保存媒体"}},
    {QWebEnginePage::InspectElement,
     {"Inspect", "فحص", "Inspizieren", "Inspeccionar", "Inspecter", "जाँचें", "Periksa", "Ispeziona", "検証", "검사",
      "Inspecionar", "Исследовать", "检查"}},
    {QWebEnginePage::ExitFullScreen,
     {"Exit full screen", "الخروج من ملء الشاشة", "Vollbildmodus beenden", "Salir de pantalla completa",
      "Quitter le plein écran", "फ़ुल स्क्रीन से बाहर निकलें", "Keluar dari layar penuh", "Esci da schermo intero",
      "フルスクリーンを終了", "전체 화면 종료", "Sair da tela cheia", "Оконный режим", "退出全屏"}},
    {QWebEnginePage::SavePage,
     {"Save page", "حفظ الصفحة", "Seite speichern", "Guardar página", "Enregistrer la page", "पेज सहेजें", "Simpan halaman",
      "Salva pagina", "ページを保存", "페이지 저장", "Salvar página", "Сохранить страницу", "保存页面"}},
    {QWebEnginePage::ViewSource,
     {"View page source", "عرض مصدر الصفحة", "Quelltext der Seite anzeigen", "Ver código fuente de la página",
      "Afficher le code source de la page", "पेज का सोर्स देखें", "Lihat sumber halaman", "Visualizza sorgente pagina",
      "ページのソースを表示", "페이지 소스 보기", "Ver código-fonte da página", "Исходный код страницы",
      "查看页面源代码"}},
};

// Cuts at the first hyphen or underscore: "pt-BR" and "pt_PT" both give "pt". Without a separator
// find_first_of returns npos, and substr then keeps the whole code, so "de" stays "de". The result
// points into the caller's characters and must not outlive them.
std::string_view primary_subtag(std::string_view code) { return code.substr(0, code.find_first_of("-_")); }

// The column of the language; English's for one not carried.
std::size_t language_column(std::string_view language) {
    // The full code is tried first, so a listed region gets its own column: "pt-BR" gives 10. The
    // comparison is exact in case and separator, so "pt_BR" misses here and is found by its
    // language below.
    const auto exact = std::ranges::find(kLanguages, language);
    if (exact != kLanguages.end()) return static_cast<std::size_t>(std::distance(kLanguages.begin(), exact));
    const std::string_view wanted = primary_subtag(language);
    // Both sides are cut, because the list itself holds regional codes: "pt-PT" becomes "pt",
    // which equals "pt-BR" cut the same way, and column 10 is used. Likewise "zh-TW" ends at
    // "zh-CN", column 12. The first match wins, so if a second region of one language were listed,
    // the earlier of the two would serve the regions not listed.
    const auto same =
        std::ranges::find_if(kLanguages, [&](std::string_view code) { return primary_subtag(code) == wanted; });
    // Column 0 is English only because "en" stands first in kLanguages; moving it would change the
    // fallback. A code such as "sv", which matches nothing in either search, ends here.
    return same == kLanguages.end() ? 0 : static_cast<std::size_t>(std::distance(kLanguages.begin(), same));
}

}  // namespace

// The menu shows the page's own QAction objects, so new texts appear in a menu that is already
// built. HostView::contextMenuEvent relies on the order too: it later copies the text of the
// copy-link action into an entry of its own, which is in the right language only if this ran
// before.
void retitle_engine_menu(QWebEnginePage& page, std::string_view language) {
    const std::size_t column = language_column(language);
    // Every listed action is retitled, whether or not the menu about to open contains it. An
    // action without a row keeps the text the engine gave it.
    for (const Entry& entry : kEntries) page.action(entry.action)->setText(QString::fromUtf8(entry.texts[column]));
}

}  // namespace vuro::webview::qt
