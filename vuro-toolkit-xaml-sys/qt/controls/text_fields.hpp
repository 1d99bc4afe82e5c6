// Text fields and areas on Qt. A field is one QLineEdit whose echo mode is
// switched in place, so a secure field never shows its characters, not even
// for a moment during a switch. The field reports text through the binding
// of the handle that stands for it now; a switch hands it to a new handle
// and leaves the old one quiet.
#pragma once

#include <memory>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "vuro/xaml/controls.h"

namespace vuro::xaml::qt {

struct FieldBinding {
    VuroCtx ctx = 0;
    VuroXamlTextCallback callback = nullptr;
    std::shared_ptr<bool> active;
};

class FieldWidget final : public QLineEdit {
public:
    FieldWidget(bool secure, const QString& text, const QString& placeholder, FieldBinding binding);

    bool secure() const { return echoMode() != QLineEdit::Normal; }
    void rebind(FieldBinding binding) { binding_ = std::move(binding); }
    // The input scope value last chosen (0 default).
    int input_scope() const { return input_scope_; }
    void set_input_scope(int scope) { input_scope_ = scope; }
    // Whether the field has the keyboard because the pointer clicked it, or
    // is taking it for a press of a button that is still down.
    bool clicked_in() const;
    void set_placeholder(const QString& placeholder);
    // Puts the X selection in place of the text when the whole of it is
    // selected, as after a middle click brought the keyboard in; false when
    // it put nothing in.
    bool paste_selection_over_text();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void show_placeholder();

    FieldBinding binding_;
    QString placeholder_;
    int input_scope_ = 0;
    bool clicked_in_ = false;
    // The keyboard came in with a press of the middle button.
    bool middle_focused_ = false;
    // The text another program's drag offered as it came over the field.
    QString dragged_text_;
};

class AreaWidget final : public QPlainTextEdit {
public:
    AreaWidget(const QString& placeholder, const QString& text, VuroCtx ctx, VuroXamlTextCallback callback,
               std::shared_ptr<bool> selectable);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::shared_ptr<bool> selectable_;
};

}  // namespace vuro::xaml::qt
