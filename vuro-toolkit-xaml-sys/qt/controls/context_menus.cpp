// Context menus: an attached menu is a child QMenu of the element, opened by
// Qt's context-menu request; a menu asked for at the request, or shown at
// once, deletes itself when it closes.
// Both are rebuilt from their text on every call, never patched.

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "elements.hpp"
#include "key_filter.hpp"
#include "menu_bar.hpp"
#include "vuro/xaml/menus.h"

namespace vuro::xaml::qt {

namespace {

constexpr const char* context_menu_name = "vuro_context_menu";
constexpr const char* context_request_name = "vuro_context_request";

// A menu holds the pointer while it shows, and Qt tells the element below
// neither that the pointer left it meanwhile nor, as the menu closes, that the
// pointer is elsewhere: its hover would last until the pointer came back.
void leave_when_closed(QMenu* menu, QWidget* element) {
    QObject::connect(menu, &QMenu::aboutToHide, element, [element] {
        for (QWidget* left = element; left != nullptr && !left->isWindow(); left = left->parentWidget()) {
            if (left->rect().contains(left->mapFromGlobal(QCursor::pos()))) return;
            left->setAttribute(Qt::WA_UnderMouse, false);
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(left, &leave);
        }
    });
}

// Holds the element's current menu; one per element, so repeated calls connect once.
class ContextMenuHost final : public QObject {
public:
    explicit ContextMenuHost(QWidget* element) : QObject(element), element_(element) {
        setObjectName(context_menu_name);
        element->setContextMenuPolicy(Qt::CustomContextMenu);
        want_pointer(*element);
        connect(element, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
            if (menu_ != nullptr && element_ != nullptr) popup_menu(menu_, element_->mapToGlobal(at), by_key_);
        });
        element->installEventFilter(this);
    }

    void replace(QMenu* menu) {
        if (menu_ != nullptr) menu_->deleteLater();
        menu_ = menu;
        if (menu != nullptr && element_ != nullptr) leave_when_closed(menu, element_);
    }
    QMenu* menu() const { return menu_; }

protected:
    // Qt asks for the menu without saying what asked; the request says.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == element_ && event->type() == QEvent::ContextMenu)
            by_key_ = static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        return false;
    }

private:
    QPointer<QWidget> element_;
    QPointer<QMenu> menu_;
    bool by_key_ = false;
};

// Asks for the element's menu when the platform asks for one, and opens it
// at the pointer.
class ContextRequestWatcher final : public QObject {
public:
    ContextRequestWatcher(QWidget* element, VuroCtx ctx, VuroXamlMenuTextCallback callback)
        : QObject(element), element_(element), ctx_(ctx), callback_(callback) {
        setObjectName(context_request_name);
        want_pointer(*element);
        element->installEventFilter(this);
    }
    void replace(VuroCtx ctx, VuroXamlMenuTextCallback callback) {
        ctx_ = ctx;
        callback_ = callback;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != element_ || event->type() != QEvent::ContextMenu || callback_ == nullptr) return false;
        const char* text = nullptr;
        run_callback("context request callback", [&] { text = callback_(ctx_); });
        if (text == nullptr || text[0] == '\0') return false;
        auto* shown = new QMenu(element_);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        build_menu_items(shown, text, false);
        leave_when_closed(shown, element_);
        const auto* request = static_cast<QContextMenuEvent*>(event);
        popup_menu(shown, request->globalPos(), request->reason() == QContextMenuEvent::Keyboard);
        event->accept();
        return true;
    }

private:
    QPointer<QWidget> element_;
    VuroCtx ctx_;
    VuroXamlMenuTextCallback callback_;
};

ContextMenuHost* menu_host_of(QWidget* element) {
    for (QObject* child : element->children()) {
        if (auto* host = dynamic_cast<ContextMenuHost*>(child)) return host;
    }
    return nullptr;
}

}  // namespace

QMenu* attached_context_menu(QWidget* element) {
    ContextMenuHost* host = menu_host_of(element);
    return host == nullptr ? nullptr : host->menu();
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_set_context_menu(VuroXamlHandle handle, const char* menu) {
    entry_void("vuro_xaml_set_context_menu", [&] {
        if (handle == nullptr) return;
        QWidget* element = widget_of(handle);
        const std::string_view text = list_text(menu);
        ContextMenuHost* host = menu_host_of(element);
        if (text.empty()) {
            if (host != nullptr) host->replace(nullptr);
            return;
        }
        auto* built = new QMenu(element);
        build_menu_items(built, text, false);
        if (host == nullptr) host = new ContextMenuHost(element);
        host->replace(built);
    });
}

void vuro_xaml_enable_context_request(VuroXamlHandle handle, VuroCtx ctx, VuroXamlMenuTextCallback callback) {
    entry_void("vuro_xaml_enable_context_request", [&] {
        if (handle == nullptr) return;
        QWidget* element = widget_of(handle);
        for (QObject* child : element->children()) {
            if (child->objectName() != context_request_name) continue;
            if (auto* watcher = dynamic_cast<ContextRequestWatcher*>(child)) return watcher->replace(ctx, callback);
        }
        new ContextRequestWatcher(element, ctx, callback);
    });
}

void vuro_xaml_show_context_menu(VuroXamlHandle handle, const char* menu) {
    entry_void("vuro_xaml_show_context_menu", [&] {
        const std::string_view text = list_text(menu);
        if (handle == nullptr || text.empty()) return;
        QWidget* element = widget_of(handle);
        auto* shown = new QMenu(element);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        build_menu_items(shown, text, false);
        leave_when_closed(shown, element);
        popup_menu_under(shown, element, last_press_was_a_key());
    });
}

}  // extern "C"
