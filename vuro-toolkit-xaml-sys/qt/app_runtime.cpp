#include "app_runtime.hpp"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "accessibility.hpp"
#include "close_requests.hpp"
#include "common/contain.hpp"
#include "desktop_settings.hpp"
#include "edit_commands.hpp"
#include "key_filter.hpp"
#include "menu_bar.hpp"
#include "vuro/base/crash_stacks.hpp"
#include "vuro/xaml/qt_widgets.hpp"
#include "vuro/xaml/shell.h"

namespace vuro::xaml::qt {

namespace {

int g_bootstrap_result = 0;

// A crash in the process: one line and the stacks, then the default action.
void report_fatal_signal(int signal, siginfo_t* info, void*) {
    char line[96];
    int length = std::snprintf(line, sizeof line, "VURODBG seh: code=0x%08X addr=%p\n", static_cast<unsigned>(signal),
                               info != nullptr ? info->si_addr : nullptr);
    if (length > 0) {
        ssize_t written = ::write(STDERR_FILENO, line, static_cast<size_t>(length));
        (void)written;
    }
    crash_stacks_write(STDERR_FILENO, signal, info);
}

void install_fatal_signal_reporter() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // An abort, and the web engine's checks that trap, end the process too;
    // installing their handler prepares the stack writer for the rest.
    crash_stacks_install(crash_stacks_from_env(), {SIGABRT, SIGTRAP});
    struct sigaction action {};
    action.sa_sigaction = &report_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
}

// An exception that escapes an event handler is reported and left to the
// default handling, which ends the process.
class VuroApp final : public QApplication {
public:
    VuroApp(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& failure) {
            report_unhandled(failure.what());
            throw;
        } catch (...) {
            report_unhandled("an exception of no known kind");
            throw;
        }
    }

private:
    static void report_unhandled(const char* message) {
        // No platform result code exists here: report the generic failure code.
        std::fprintf(stderr, "VURODBG xaml unhandled: hr=0x%08X msg=%s\n", 0x80004005u, message);
        std::fflush(stderr);
    }
};

bool make_application() {
    if (QCoreApplication::instance() != nullptr)
        return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    static int argc = 1;
    static char name[] = "pellix";
    static char* argv[] = {name, nullptr};
    vuro_xaml_prepare_environment();
    // Lives as long as the process, like the platform application it stands for.
    new VuroApp(argc, argv);
    return true;
}

// Qt has no translations of its own for some of the application's
// languages; for those its text fields' menu (Undo to Select All) reads as
// the window's Edit menu does rather than in English.
class EditMenuWords final : public QTranslator {
public:
    explicit EditMenuWords(std::size_t language) : language_(language) {}

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char*, int) const override {
        if (context == nullptr || source == nullptr || std::strcmp(context, "QLineEdit") != 0) return {};
        for (const Entry& entry : kEntries) {
            if (std::strcmp(entry.source, source) == 0) return QString::fromUtf8(entry.words[language_]);
        }
        return {};
    }

    static std::optional<std::size_t> language_of(const std::string& code) {
        for (std::size_t i = 0; i < kLanguages.size(); ++i) {
            if (code == kLanguages[i] || code.starts_with(std::string(kLanguages[i]) + "-")) return i;
        }
        return std::nullopt;
    }

private:
    static constexpr std::array<std::string_view, 2> kLanguages = {"hi", "id"};
    struct Entry {
        const char* source;
        std::array<const char*, kLanguages.size()> words;
    };
    static constexpr Entry kEntries[] = {
        {"&Undo", {"पूर्ववत करें", "Urungkan"}},       {"&Redo", {"फिर से करें", "Ulangi"}}, {"Cu&t", {"काटें", "Potong"}},
        {"&Copy", {"कॉपी करें", "Salin"}},           {"&Paste", {"चिपकाएँ", "Tempel"}},  {"Delete", {"मिटाएँ", "Hapus"}},
        {"Select All", {"सभी चुनें", "Pilih Semua"}},
    };
    std::size_t language_;
};

// Qt's own texts (its controls' and the web engine's menus) in the
// application's language, as the platform's controls follow it. The
// translations are mapped from files, and a language without them keeps the
// source English.
struct QtLanguage {
    std::string code;
    std::unique_ptr<QTranslator> translators[2];
};

QtLanguage& qt_language() {
    static QtLanguage language;
    return language;
}

void install_qt_translations() {
    QtLanguage& language = qt_language();
    for (auto& translator : language.translators) {
        if (translator) QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    const QLocale locale(QString::fromStdString(language.code));
    if (language.code.empty() || locale.language() == QLocale::English || locale.language() == QLocale::C) return;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    const char* catalogs[2] = {"qtbase", "qtwebengine"};
    for (int i = 0; i < 2; ++i) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(locale, QString::fromLatin1(catalogs[i]), QStringLiteral("_"), folder)) continue;
        QCoreApplication::installTranslator(translator.get());
        language.translators[i] = std::move(translator);
    }
    if (language.translators[0]) return;
    if (const auto words = EditMenuWords::language_of(language.code)) {
        language.translators[0] = std::make_unique<EditMenuWords>(*words);
        QCoreApplication::installTranslator(language.translators[0].get());
    }
}

}  // namespace

bool bootstrap_app_runtime() {
    if (g_bootstrap_result != 0) return g_bootstrap_result == 1;
    g_bootstrap_result = -1;
    if (!make_application()) {
        std::fputs("vuro-toolkit-winui: the process already runs a Qt application without widgets\n", stderr);
        std::fflush(stderr);
        return false;
    }
    install_fatal_signal_reporter();
    install_menu_bar_style();
    install_key_filter();
    install_close_request_filter();
    install_element_accessibility();
    install_edit_focus_tracking();
    watch_desktop_settings();
    install_qt_translations();
    g_bootstrap_result = 1;
    return true;
}

void reset_bootstrap_for_tests() { g_bootstrap_result = 0; }

}  // namespace vuro::xaml::qt

extern "C" void vuro_xaml_set_language(const char* code) {
    vuro::xaml::entry_void("vuro_xaml_set_language", [&] {
        using vuro::xaml::qt::qt_language;
        const std::string wanted = code == nullptr ? std::string() : std::string(code);
        if (wanted == qt_language().code) return;
        qt_language().code = wanted;
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
            vuro::xaml::qt::install_qt_translations();
    });
}

const char* vuro_xaml_language() { return vuro::xaml::qt::qt_language().code.c_str(); }

extern "C" void vuro_xaml_prepare_environment(void) {
    // Qt's IBus input context, left to ask without waiting, hands a key on
    // at once when the input method's answer is already in as it asks,
    // while the answers to the keys before it still wait in the event queue
    // behind the work those keys set off: typed fast, keys overtook one
    // another and Enter went before the last letters. Every key went
    // through the input method; none passed it by. Waiting for each answer
    // keeps the order. A setting of the user's own stands.
    static const bool set = qEnvironmentVariableIsSet("IBUS_ENABLE_SYNC_MODE") || qputenv("IBUS_ENABLE_SYNC_MODE", "1");
    (void)set;
}
