// The canvas element: a focusable widget that keeps its drawing script and
// draws it on every paint, and reports keys and typed text to the framework
// while its filters ask for them. In text-input mode it also keeps the
// window's accelerators and Tab from taking its keys.

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "canvas_bitmaps.hpp"
#include "canvas_script.hpp"
#include "common/contain.hpp"
#include "control_support.hpp"
#include "focus_news.hpp"
#include "key_filter.hpp"
#include "text.hpp"
#include "vuro/xaml/canvas.h"

namespace vuro::xaml::qt {

namespace {

constexpr std::int32_t mod_shift = 1, mod_ctrl = 2, mod_alt = 4, mod_command = 8;

struct NamedKey {
    int qt_key;
    const char* name;
};

constexpr NamedKey named_keys[] = {
    {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Tab, "Tab"},           {Qt::Key_Backtab, "Tab"},
    {Qt::Key_Return, "Enter"},        {Qt::Key_Enter, "Enter"},       {Qt::Key_Escape, "Escape"},
    {Qt::Key_PageUp, "PageUp"},       {Qt::Key_PageDown, "PageDown"}, {Qt::Key_End, "End"},
    {Qt::Key_Home, "Home"},           {Qt::Key_Left, "ArrowLeft"},    {Qt::Key_Up, "ArrowUp"},
    {Qt::Key_Right, "ArrowRight"},    {Qt::Key_Down, "ArrowDown"},    {Qt::Key_Insert, "Insert"},
    {Qt::Key_Delete, "Delete"},
};

std::string key_name(int key) {
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        std::string name(1, 'F');
        name.append(std::to_string(key - Qt::Key_F1 + 1));
        return name;
    }
    for (const auto& named : named_keys) {
        if (named.qt_key == key) return named.name;
    }
    return {};
}

std::int32_t modifier_bits(Qt::KeyboardModifiers modifiers) {
    std::int32_t bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= mod_shift;
    if (modifiers & Qt::ControlModifier) bits |= mod_ctrl;
    if (modifiers & Qt::AltModifier) bits |= mod_alt;
    return bits;
}

bool is_arrow(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

class DrawingCanvas final : public QWidget {
    static constexpr int kMaxPasses = 64;

public:
    DrawingCanvas(VuroCtx ctx, VuroXamlCanvasFilter key_filter, VuroXamlCanvasFilter text_filter,
                  VuroXamlCanvasEvent event)
        : ctx_(ctx), key_filter_(key_filter), text_filter_(text_filter), event_(event) {
        setProperty(control_property, true);
        setProperty(drawing_canvas_property, true);
        setFocusPolicy(Qt::StrongFocus);
        // No input method: a drawing shows no composition, and an engine
        // that composes (Japanese, Chinese) would keep the digits and
        // letters it takes for text that goes nowhere.
        follow_input();
    }

    void set_script(DrawingScript script) {
        script_ = std::move(script);
        follow_input();
        update();
    }

    bool takes_text() const { return asks(text_filter_); }

protected:
    bool event(QEvent* event) override {
        // Tab moves focus before keyPressEvent would see it.
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                keyPressEvent(key);
                if (key->isAccepted()) return true;
            }
        }
        return QWidget::event(event);
    }

    void showEvent(QShowEvent* event) override {
        follow_input();
        QWidget::showEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        run_callback("canvas draw", [&] { run_script(painter, script_, 1.0, &canvas_bitmap); });
    }

    void mousePressEvent(QMouseEvent* event) override {
        setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(event);
    }

    // A canvas that takes no keys (a drawn outline, a tap target) is no stop
    // for Tab: it would hold the keyboard with nothing to show or do with it.
    // Whether it takes keys can change while it lives, so it is asked here.
    void focusInEvent(QFocusEvent* event) override {
        QWidget::focusInEvent(event);
        const bool by_tab = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        if (!by_tab || asks(key_filter_)) return;
        // Canvases that all pass it on hand the focus round only once.
        static int passing = 0;
        if (passing > kMaxPasses) return;
        ++passing;
        hush_news_of_passing_on(this);
        focusNextPrevChild(event->reason() == Qt::TabFocusReason);
        --passing;
    }

    void keyPressEvent(QKeyEvent* event) override {
        event->ignore();
        if (!asks(key_filter_)) return;
        const std::int32_t bits = modifier_bits(event->modifiers());
        const int key = event->key();
        if (!takes_text()) {
            if (is_arrow(key)) return handled(event, key_name(key), bits);
            const bool chord = (bits & (mod_ctrl | mod_alt)) != 0;
            if (key >= Qt::Key_0 && key <= Qt::Key_9 && !chord)
                return handled(event, std::string(1, static_cast<char>('0' + (key - Qt::Key_0))), bits);
            return;
        }
        if (event->modifiers() & Qt::MetaModifier) return;
        const std::int32_t text_bits = bits | ((bits & mod_ctrl) ? mod_command : 0);
        if (const std::string name = key_name(key); !name.empty()) return handled(event, name, text_bits);
        const bool alt_gr = (event->modifiers() & Qt::GroupSwitchModifier) != 0;
        if ((bits & (mod_ctrl | mod_alt)) != 0 && !alt_gr) {
            event->accept();
            const std::string chord = chord_character(key, (bits & mod_shift) != 0);
            if (!chord.empty()) report(chord, nullptr, text_bits);
            return;
        }
        type_text(event);
    }

private:
    // A drawing that takes neither keys nor pointer input (an outline laid
    // over a list) lets the pointer through to what lies under it, and a
    // press on it leaves the keyboard where it was.
    void follow_input() { setAttribute(Qt::WA_TransparentForMouseEvents, !wants_pointer(*this) && !asks(key_filter_)); }
    bool asks(VuroXamlCanvasFilter filter) const {
        std::int32_t answer = 0;
        if (filter != nullptr) run_callback("canvas filter", [&] { answer = filter(ctx_); });
        return answer != 0;
    }

    static std::string chord_character(int key, bool shift) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return std::string(1, static_cast<char>((shift ? 'A' : 'a') + (key - Qt::Key_A)));
        if (key >= 32 && key < 127) return std::string(1, static_cast<char>(key));
        return {};
    }

    void type_text(QKeyEvent* event) {
        const QString typed = event->text();
        QString shown;
        for (QChar unit : typed) {
            if (unit.isSurrogate() || (unit.unicode() >= 32 && unit.unicode() != 127)) shown.append(unit);
        }
        if (shown.isEmpty()) return;
        event->accept();
        const std::string utf8 = shell_qstring_to_utf8(shown);
        report(utf8, utf8.c_str(), (event->modifiers() & Qt::ShiftModifier) ? 1 : 0);
    }

    void handled(QKeyEvent* event, const std::string& key, std::int32_t value) {
        event->accept();
        report(key, nullptr, value);
    }

    void report(const std::string& key, const char* text, std::int32_t value) {
        if (event_ != nullptr) run_callback("canvas event callback", [&] { event_(ctx_, key.c_str(), text, value); });
    }

    VuroCtx ctx_;
    VuroXamlCanvasFilter key_filter_;
    VuroXamlCanvasFilter text_filter_;
    VuroXamlCanvasEvent event_;
    DrawingScript script_;
};

bool canvas_holds_keys(QWidget* focused) {
    auto* canvas = dynamic_cast<DrawingCanvas*>(focused);
    return canvas != nullptr && canvas->takes_text();
}

}  // namespace

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_canvas_new(VuroCtx ctx, VuroXamlCanvasFilter key_filter, VuroXamlCanvasFilter text_filter,
                                    VuroXamlCanvasEvent event) {
    return entry<VuroXamlHandle>("vuro_xaml_canvas_new", nullptr, [&] {
        set_accelerator_hold(&canvas_holds_keys);
        return new_handle(new DrawingCanvas(ctx, key_filter, text_filter, event));
    });
}

void vuro_xaml_canvas_set_script(VuroXamlHandle handle, const double* values, int32_t count, const char* strings) {
    entry_void("vuro_xaml_canvas_set_script", [&] {
        if (handle == nullptr || !handle->element || handle->element->widget() == nullptr) return;
        if (auto* canvas = control_of<DrawingCanvas>(handle)) canvas->set_script(parse_script(values, count, strings));
    });
}

}  // extern "C"
