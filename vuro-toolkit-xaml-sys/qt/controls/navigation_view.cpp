// The navigation view on Qt, a composite in two forms. Pane form: a bar
// with the pane toggle, back button and header above a body that holds the
// pane (pane header, menu list, attached sidebar element) beside the
// content host, or above it in the top mode. Tabs form: a tab strip with
// its add button above the content host. The content host is a canvas;
// its size is reported on every change and the page set on it fills it.
//
// Selection the program makes is never reported: the setters that change
// items or selection raise one process-wide depth while they work, and the
// handlers stay quiet while it is not 0.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "accessibility.hpp"
#include "canvas_widget.hpp"
#include "common/contain.hpp"
#include "common/nav_texts.hpp"
#include "control_support.hpp"
#include "focus_news.hpp"
#include "icons.hpp"
#include "vector_shapes.hpp"
#include "vuro/xaml/navigation.h"

namespace vuro::xaml::qt {

namespace {

constexpr int open_pane_length = 240;
constexpr int compact_pane_length = 48;
constexpr int tab_strip_height = 48;
// List positions count the headers too, so each item carries the index the callbacks use. A
// header, item A and item B at positions 0, 1 and 2 carry -1, 0 and 1.
constexpr int item_index_role = Qt::UserRole + 1;  // -1 on headers
constexpr int title_role = Qt::UserRole + 2;

// A count rather than a flag, so that an inner setter ending does not let reports through while an
// outer one still works.
int suppress_depth = 0;

// Raises the depth for the length of a scope and lowers it on every way out, exceptions included.
// Copying is deleted because a copy would lower the depth without having raised it.
class SuppressSelection {
public:
    SuppressSelection() { ++suppress_depth; }
    ~SuppressSelection() { --suppress_depth; }
    SuppressSelection(const SuppressSelection&) = delete;
    SuppressSelection& operator=(const SuppressSelection&) = delete;
};

// The order follows the numbers set_mode() takes, where anything but 1, 2 and 3 means Left.
enum class PaneMode { Left, LeftMinimal, Top, LeftCompact };

// What the program is told and the context it is told with; a null callback means that event goes
// unreported. Handlers copy the whole struct to the stack before they call out, so the call does
// not depend on a view the callback may destroy. The tab callback's second argument is the kind of
// event: 0 the add button, 1 a close request, 2 a tab dropped at a new place, 3 the pane toggle.
struct NavCallbacks {
    VuroCtx ctx = 0;
    VuroNavSelectCallback select = nullptr;
    VuroNavSizeCallback size = nullptr;
    VuroXamlCtxCallback back = nullptr;
    VuroNavTabCallback tab = nullptr;
};

// Puts `next` where `slot` was; a widget no handle holds any more goes with it.
void release_slot_widget(QWidget* old) {
    if (old == nullptr) return;
    // A held widget is only hidden and taken out of its parent. Left in place it would be deleted
    // along with the parent, under the handle that still refers to it.
    if (is_held(old)) {
        old->hide();
        old->setParent(nullptr);
    } else {
        dispose_widget(old);
    }
}

// A row chosen without moving the current row (a screen reader's select
// action) becomes the current one, so it opens its page as the arrow keys do.
// A reader hears the row the keyboard is on take it, not the nameless list.
void follow_selection(QListWidget* list) {
    set_focus_news(list, FocusNews::focused_part);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] {
        const QList<QListWidgetItem*> chosen = list->selectedItems();
        // Making the item current may change the selection again, but by then the chosen item is
        // the current one, so the handler stops there. An empty selection is left alone, so
        // clearing it does not move the current row.
        if (chosen.size() == 1 && chosen.front() != list->currentItem()) list->setCurrentItem(chosen.front());
    });
}

QListWidgetItem* header_item(const std::string& text) {
    auto* item = new QListWidgetItem(QString::fromStdString(text));
    // Without flags the row can be neither selected nor clicked, and the arrow keys pass over it.
    item->setFlags(Qt::NoItemFlags);
    item->setData(item_index_role, -1);
    QFont font = item->font();
    font.setPointSizeF(12 * 0.75);
    font.setWeight(QFont::DemiBold);
    item->setFont(font);
    item->setTextAlignment(Qt::AlignLeading | Qt::AlignBottom);
    // SectionRowDelegate::sizeHint() knows a header by this explicit hint and returns it without
    // the padding of an ordinary row.
    item->setSizeHint(QSize(0, 32));
    return item;
}

bool is_header(const QListWidgetItem* item) { return item->data(item_index_role).toInt() < 0; }

// The content host: a canvas whose page fills it and whose size is reported.
class ContentHost final : public QObject {
public:
    // Both this object and the canvas are children of the view, so they go when it goes. The view
    // still has to put the canvas into its layout.
    ContentHost(QWidget* owner, NavCallbacks callbacks) : QObject(owner), callbacks_(callbacks) {
        canvas_ = new CanvasWidget(owner);
        canvas_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        canvas_->installEventFilter(this);
    }

    CanvasWidget* canvas() const { return canvas_; }

    void set_page(QWidget* page) {
        QWidget* old = page_.data();
        if (old == page) return;
        page_ = page;
        // A page that has meanwhile been given another parent is no longer this host's to hide or
        // dispose of, so it is left where it is.
        if (old != nullptr && old->parentWidget() == canvas_) release_slot_widget(old);
        if (page == nullptr) return;
        page->setParent(canvas_);
        // The canvas may already have its final size, in which case no resize event would come to
        // size the page.
        page->setGeometry(canvas_->rect());
        // setParent() hides a widget, so its visibility has to be settled after the move.
        apply_visibility(page);
    }

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (target != canvas_ || event->type() != QEvent::Resize) return false;
        // The page is resized before the callback runs, so the program finds it at the size being
        // reported. This also happens when there is no size callback.
        if (page_ != nullptr) page_->setGeometry(canvas_->rect());
        if (callbacks_.size == nullptr) return false;
        const NavCallbacks callbacks = callbacks_;
        const int w = canvas_->width();
        const int h = canvas_->height();
        run_callback("nav size callback", [&] { callbacks.size(callbacks.ctx, 0, w, h); });
        // The event is not consumed, so the canvas still handles its own resize. No member is read
        // after the callback.
        return false;
    }

private:
    NavCallbacks callbacks_;
    CanvasWidget* canvas_;
    QPointer<QWidget> page_;
};

class NavPaneView;
// Views made in left form, oldest first, for the process-wide sidebar toggle. The guarded pointers
// turn null when a view is deleted, so a view need not remove itself; empty entries are swept out
// on the next use.
std::vector<QPointer<NavPaneView>>& left_views() {
    static std::vector<QPointer<NavPaneView>> views;
    return views;
}

void drop_dead_left_views() {
    auto& views = left_views();
    std::erase_if(views, [](const QPointer<NavPaneView>& view) { return view.isNull(); });
}

// The pane form of the navigation view. mode_, pane_open_, pane_length_ and toggle_visible_
// describe the pane, and place_pane() is what turns them into widget sizes and visibility, so any
// change to them has to be followed by a call to it. Reports go out through report_selection(),
// report_back() and report_pane_toggle().
class NavPaneView final : public QWidget {
public:
    NavPaneView(NavCallbacks callbacks, bool minimal, bool right_to_left) : callbacks_(callbacks) {
        setProperty(control_property, true);
        set_made_direction(*this, right_to_left);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);

        auto* bar = new QHBoxLayout;
        toggle_ = new QToolButton(this);
        toggle_->setObjectName("vuro_nav_toggle");
        toggle_->setAutoRaise(true);
        toggle_->setText(QStringLiteral("\u2630"));
        QObject::connect(toggle_, &QToolButton::clicked, this, [this] {
            // The pane changes first, so the program hears of the press when the new state is
            // already in place.
            set_pane_open(!pane_open_);
            report_pane_toggle();
        });
        back_ = new QToolButton(this);
        back_->setObjectName("vuro_nav_back");
        back_->setAutoRaise(true);
        back_->setArrowType(Qt::LeftArrow);
        back_->setVisible(false);
        back_->setEnabled(false);
        QObject::connect(back_, &QToolButton::clicked, this, [this] { report_back(); });
        header_ = new QLabel(this);
        header_->setObjectName("vuro_nav_header");
        header_->setVisible(false);
        bar->addWidget(toggle_);
        bar->addWidget(back_);
        bar->addWidget(header_, 1);
        outer->addLayout(bar);

        body_ = new QBoxLayout(QBoxLayout::LeftToRight);
        body_->setSpacing(0);
        pane_ = new QWidget(this);
        pane_->setObjectName("vuro_nav_pane");
        pane_layout_ = new QVBoxLayout(pane_);
        pane_layout_->setContentsMargins(0, 0, 0, 0);
        menu_ = new QListWidget(pane_);
        menu_->setObjectName("vuro_nav_menu");
        menu_->setSelectionMode(QAbstractItemView::SingleSelection);
        menu_->setFrameShape(QFrame::NoFrame);
        QObject::connect(menu_, &QListWidget::currentItemChanged, this,
                         [this](QListWidgetItem* current) { report_selection(current); });
        follow_selection(menu_);
        pane_layout_->addWidget(menu_);
        content_ = new ContentHost(this, callbacks);
        body_->addWidget(pane_);
        body_->addWidget(content_->canvas(), 1);
        outer->addLayout(body_, 1);

        // A view made minimal is not registered, so vuro_xaml_toggle_sidebar() does not reach it.
        // Later mode changes do not alter the registration.
        if (minimal) {
            mode_ = PaneMode::LeftMinimal;
            toggle_visible_ = false;
            pane_open_ = false;
        } else {
            drop_dead_left_views();
            left_views().emplace_back(this);
        }
        // Comes last, as it touches the toggle, body, pane and menu made above.
        place_pane();
    }

    ContentHost* content() const { return content_; }
    PaneMode mode() const { return mode_; }

    void set_items(const std::vector<NavMenuItem>& items) {
        const FocusNewsWithKeyboardOnly quiet(menu_);
        // Clearing can report that there is no current item, which report_selection() ignores. The
        // rows built next are counted from 0 again, and no selection is restored here, so the
        // program has to set it anew.
        menu_->clear();
        std::int32_t index = 0;
        for (const NavMenuItem& item : items) {
            // A header sits just before the item that names it and takes no index of its own.
            if (!item.header.empty()) menu_->addItem(header_item(item.header));
            add_item(item, index++);
        }
        // Fresh header rows start out visible, so the mode's rule has to be applied to them again.
        // place_pane() follows because the menu is hidden while it has no rows.
        refresh_headers();
        place_pane();
    }

    void set_selected(std::int32_t index) {
        const FocusNewsWithKeyboardOnly quiet(menu_);
        QListWidgetItem* wanted = nullptr;
        // Headers carry -1, so without the check on `index` a request for -1 would match a header
        // instead of clearing the selection.
        for (int i = 0; index >= 0 && i < menu_->count(); ++i) {
            if (menu_->item(i)->data(item_index_role).toInt() == index) wanted = menu_->item(i);
        }
        if (wanted == nullptr) {
            // An unknown or negative index ends here: both the current row and the selection are
            // cleared, as they are separate in Qt.
            menu_->setCurrentItem(nullptr);
            menu_->clearSelection();
            return;
        }
        if (menu_->currentItem() != wanted) menu_->setCurrentItem(wanted);
    }

    void set_header(const QString& text) {
        header_->setText(text);
        header_->setVisible(!text.isEmpty());
    }

    void set_back_enabled(bool enabled) {
        // A disabled back button takes no room at all in the bar.
        back_->setVisible(enabled);
        back_->setEnabled(enabled);
    }

    void set_mode(std::int32_t mode) {
        // Top and compact leave pane_open_ as it was, since place_pane() shows the pane in both
        // whatever it says.
        switch (mode) {
            case 1:
                mode_ = PaneMode::LeftMinimal;
                toggle_visible_ = false;
                pane_open_ = false;
                break;
            case 2:
                mode_ = PaneMode::Top;
                toggle_visible_ = false;
                break;
            case 3:
                mode_ = PaneMode::LeftCompact;
                toggle_visible_ = false;
                break;
            default:
                mode_ = PaneMode::Left;
                pane_length_ = open_pane_length;
                pane_open_ = true;
                break;
        }
        refresh_headers();
        place_pane();
    }

    // The sidebar toggle: left and minimal in turn.
    void toggle_sidebar() {
        // Left goes to minimal, and every other mode goes to Left. Started from Top, two toggles
        // therefore end in minimal, not back in Top.
        if (mode_ == PaneMode::Left) {
            mode_ = PaneMode::LeftMinimal;
            pane_open_ = false;
        } else {
            mode_ = PaneMode::Left;
            pane_length_ = open_pane_length;
            pane_open_ = true;
        }
        refresh_headers();
        place_pane();
    }

    // No new placement is needed: the pane's size does not depend on its header.
    void set_pane_header(QWidget* element) { replace_pane_slot(pane_header_, element, 0); }

    void attach(QWidget* element) {
        // The pane header makes way for the attached element, even when `element` is null, which
        // empties both slots.
        replace_pane_slot(pane_header_, nullptr, 0);
        replace_pane_slot(custom_, element, -1);
        // In the top mode the pane's height limits depend on whether an element is attached, so
        // they are worked out again.
        place_pane();
    }

private:
    void add_item(const NavMenuItem& item, std::int32_t index) {
        const QString title = QString::fromStdString(item.title);
        auto* entry = new QListWidgetItem;
        entry->setData(item_index_role, index);
        entry->setData(title_role, title);
        const QColor text_color = palette().color(QPalette::Text);
        // A colour with no alpha counts as no colour given, and the icon then takes the theme's.
        const auto leading_color =
            has_alpha(item.leading_color) ? std::optional(packed_color(item.leading_color)) : std::nullopt;
        std::shared_ptr<const IconElement> leading;
        if (!item.leading_vector.empty()) leading = vector_icon_from_text(item.leading_vector.c_str(), leading_color);
        // The image is the fallback, used when there is no vector or when the vector text gave no
        // icon.
        if (leading == nullptr && !item.leading_image.empty())
            leading = image_icon_from_name(item.leading_image.c_str());
        // An icon without a colour of its own follows the menu's theme.
        if (leading != nullptr)
            entry->setIcon(leading_color ? icon_for(leading, 16, *leading_color) : ink_icon(leading, text_color));
        const auto trailing_color =
            has_alpha(item.trailing_color) ? std::optional(packed_color(item.trailing_color)) : std::nullopt;
        std::shared_ptr<const IconElement> trailing;
        if (!item.trailing_vector.empty())
            trailing = vector_icon_from_text(item.trailing_vector.c_str(), trailing_color);
        if (trailing == nullptr && !item.trailing_image.empty())
            trailing = image_icon_from_name(item.trailing_image.c_str());
        // The entry has to be in the list before setItemWidget() can attach a row widget to it.
        menu_->addItem(entry);
        // Without a trailing icon the list draws the title itself. With one, the entry's text
        // stays empty and the label below shows the title; setting both would draw it twice.
        if (trailing == nullptr) {
            entry->setText(title);
            return;
        }
        auto* row = new QWidget;
        row->setObjectName("vuro_nav_item_row");
        auto* layout = new QHBoxLayout(row);
        // The entry still draws its leading icon under this row widget, so the label starts 28 in
        // to clear the 16 wide icon. Without an icon 4 is enough.
        layout->setContentsMargins(leading != nullptr ? 28 : 4, 0, 4, 0);
        auto* label = new QLabel(title, row);
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
        layout->addWidget(label, 1);
        auto* icon = new IconWidget(trailing, 14, trailing_color);
        icon->setObjectName("vuro_nav_trailing_icon");
        icon->setFixedSize(14, 14);
        layout->addSpacing(8);
        layout->addWidget(icon, 0, Qt::AlignVCenter);
        // The list owns the row widget from here on and deletes it with the item.
        menu_->setItemWidget(entry, row);
    }

    void refresh_headers() {
        // Headers are hidden rather than removed, so they come back when the mode returns to one
        // that shows them.
        const bool hide = mode_ == PaneMode::Top || mode_ == PaneMode::LeftCompact;
        for (int i = 0; i < menu_->count(); ++i) {
            if (is_header(menu_->item(i))) menu_->item(i)->setHidden(hide);
        }
    }

    void place_pane() {
        const bool top = mode_ == PaneMode::Top;
        body_->setDirection(top ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        menu_->setFlow(top ? QListView::LeftToRight : QListView::TopToBottom);
        // An empty menu would otherwise take up room beside an attached element.
        menu_->setVisible(menu_->count() > 0);
        toggle_->setVisible(toggle_visible_);
        if (top) {
            // setFixedWidth() below sets both limits, so coming from a side mode both have to be
            // lifted for the pane to span the width.
            pane_->setMinimumWidth(0);
            pane_->setMaximumWidth(QWIDGETSIZE_MAX);
            // A bare menu is one strip high; an attached element keeps room to show.
            pane_->setMinimumHeight(custom_ != nullptr ? 0 : 40);
            pane_->setMaximumHeight(custom_ != nullptr ? QWIDGETSIZE_MAX : 40);
            pane_->setVisible(true);
            return;
        }
        // Undoes the height limits of the top mode, without which a side pane could stay 40 high.
        pane_->setMinimumHeight(0);
        pane_->setMaximumHeight(QWIDGETSIZE_MAX);
        // The compact pane is shown at 48 even when pane_open_ is false; the other side modes
        // follow pane_open_ and use pane_length_, 240.
        const bool shown = mode_ == PaneMode::LeftCompact || pane_open_;
        pane_->setFixedWidth(mode_ == PaneMode::LeftCompact ? compact_pane_length : pane_length_);
        pane_->setVisible(shown);
    }

    void set_pane_open(bool open) {
        pane_open_ = open;
        place_pane();
    }

    void replace_pane_slot(QPointer<QWidget>& slot, QWidget* element, int position) {
        QWidget* old = slot.data();
        if (old == element) return;
        slot = element;
        // Only an element still in the pane is released. One that has been moved to another parent
        // since then is left alone.
        if (old != nullptr && old->parentWidget() == pane_) {
            pane_layout_->removeWidget(old);
            release_slot_widget(old);
        }
        if (element == nullptr) return;
        element->setParent(pane_);
        // Position 0 puts the header on top at its own height. A negative position appends, and
        // the stretch of 1 lets the attached element take the pane's spare height.
        pane_layout_->insertWidget(position, element, position < 0 ? 1 : 0);
        apply_visibility(element);
    }

    void report_selection(QListWidgetItem* current) {
        // A null item means the menu was cleared or its selection removed, which the program is
        // not told.
        if (suppress_depth != 0 || current == nullptr || callbacks_.select == nullptr) return;
        const int index = current->data(item_index_role).toInt();
        if (index < 0) return;
        const NavCallbacks callbacks = callbacks_;
        run_callback("nav select callback", [&] { callbacks.select(callbacks.ctx, index); });
    }

    void report_back() {
        if (callbacks_.back == nullptr) return;
        const NavCallbacks callbacks = callbacks_;
        run_callback("nav back callback", [&] { callbacks.back(callbacks.ctx); });
    }

    // The menu's owner hears the press too: it may keep the pane's state itself.
    void report_pane_toggle() {
        if (callbacks_.tab == nullptr) return;
        const NavCallbacks callbacks = callbacks_;
        // Only the kind matters for this event: the index is 0 and the id empty.
        run_callback("nav tab callback", [&] { callbacks.tab(callbacks.ctx, 3, 0, ""); });
    }

    NavCallbacks callbacks_;
    QToolButton* toggle_;
    QToolButton* back_;
    QLabel* header_;
    QBoxLayout* body_;
    QWidget* pane_;
    QVBoxLayout* pane_layout_;
    QListWidget* menu_;
    ContentHost* content_;
    // Guarded, as the elements belong to the program and may be destroyed while they are in the
    // pane. The slot then reads as null.
    QPointer<QWidget> pane_header_;
    QPointer<QWidget> custom_;
    PaneMode mode_ = PaneMode::Left;
    int pane_length_ = open_pane_length;
    bool pane_open_ = true;
    bool toggle_visible_ = true;
};

// The tab strip. A drag is a press on a tab and a move past the start
// distance; it ends with the release, which reports where the tab landed.
class TabStrip final : public QTabBar {
public:
    // The drag flag is shared with the view that made it. While it is set, report_selection()
    // stays silent, because moving a tab can change the current index without the user choosing
    // another tab.
    TabStrip(NavCallbacks callbacks, std::shared_ptr<bool> drag_active)
        : callbacks_(callbacks), drag_active_(std::move(drag_active)) {
        setObjectName("vuro_tab_bar");
        setMovable(true);
        setTabsClosable(true);
        setExpanding(false);
        setDocumentMode(true);
        QObject::connect(this, &QTabBar::currentChanged, this, [this](int index) { report_selection(index); });
        // The bar only asks: the tab stays until the program sends a list of tabs without it.
        QObject::connect(this, &QTabBar::tabCloseRequested, this, [this](int index) { report(1, 0, id_at(index)); });
    }

    // The id is stored with the tab and travels with it when it is moved. An index outside the bar
    // gives an empty id.
    std::string id_at(int index) const { return tabData(index).toString().toStdString(); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        press_at_ = event->position().toPoint();
        const int pressed = tabAt(press_at_);
        // Remembered by id, since a drag changes the tab's index, and read before the base class
        // handles the press, which may select the tab and run the program's callback. A press
        // beside the tabs remembers nothing.
        pressed_id_ = pressed >= 0 ? std::optional(id_at(pressed)) : std::nullopt;
        QTabBar::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const bool far =
            (event->position().toPoint() - press_at_).manhattanLength() >= QApplication::startDragDistance();
        // Once set, the flag stays until the release, even if the pointer comes back to where it
        // started.
        if (pressed_id_ && (event->buttons() & Qt::LeftButton) && far) *drag_active_ = true;
        QTabBar::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        // The base class finishes the move while the flag is still set, so a change of the current
        // index made by the drop is not reported as a selection.
        QTabBar::mouseReleaseEvent(event);
        const bool dragged = *drag_active_;
        *drag_active_ = false;
        // Emptied before anything is reported, so the callback runs with the drag already over.
        const auto id = std::exchange(pressed_id_, std::nullopt);
        if (!dragged || !id) return;
        // The id is looked up again to find where the tab landed: "b" pressed at 1 and dropped at
        // 3 is reported as kind 2, index 3, "b". A drag that ends where it began is reported too,
        // and a tab removed meanwhile is not.
        for (int i = 0; i < count(); ++i) {
            if (id_at(i) == *id) return report(2, i, *id);
        }
    }

private:
    void report_selection(int index) {
        if (suppress_depth != 0 || *drag_active_ || index < 0 || callbacks_.select == nullptr) return;
        const NavCallbacks callbacks = callbacks_;
        run_callback("nav select callback", [&] { callbacks.select(callbacks.ctx, index); });
    }

    void report(std::int32_t kind, std::int32_t index, const std::string& id) {
        if (callbacks_.tab == nullptr) return;
        const NavCallbacks callbacks = callbacks_;
        // The id's text is good only during the call; a callback that needs it later has to copy
        // it.
        run_callback("nav tab callback", [&] { callbacks.tab(callbacks.ctx, kind, index, id.c_str()); });
    }

    NavCallbacks callbacks_;
    std::shared_ptr<bool> drag_active_;
    QPoint press_at_;
    std::optional<std::string> pressed_id_;
};

class TabStripRow final : public QWidget {
public:
    TabStripRow(QString add_label) : add_label_(std::move(add_label)) { setObjectName("vuro_tab_strip"); }

protected:
    // The add button is labelled each time the strip is shown, as it is
    // made again by some styles.
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!add_label_.isEmpty()) shell_label_add_tab_button(this, add_label_);
    }

private:
    QString add_label_;
};

// Lets reconcile_tabs() edit the Qt bar through a plain interface of counts, ids and moves. It
// holds only a reference, so it must not outlive the bar; vuro_xaml_nav_set_tabs() makes one on
// the stack for each call.
class QtTabEditor final : public TabStripEditor {
public:
    explicit QtTabEditor(TabStrip& bar) : bar_(bar) {}
    std::int32_t count() const override { return bar_.count(); }
    std::string id_at(std::int32_t index) const override { return bar_.id_at(index); }
    std::string title_at(std::int32_t index) const override { return bar_.tabText(index).toStdString(); }
    void remove(std::int32_t index) override { bar_.removeTab(index); }
    void move(std::int32_t from, std::int32_t to) override { bar_.moveTab(from, to); }
    void insert(std::int32_t index, const std::string& id) override {
        // Qt appends when the index is out of range, so the id goes to the position it answers
        // with. The title stays empty until set_title().
        const int at = bar_.insertTab(index, QString());
        bar_.setTabData(at, QString::fromStdString(id));
    }
    void set_title(std::int32_t index, const std::string& title) override {
        const QString text = QString::fromStdString(title);
        bar_.setTabText(index, text);
        bar_.setAccessibleTabName(index, text);
    }

private:
    TabStrip& bar_;
};

// The tabs form: the strip over a content host that takes the remaining height. The strip reports
// by itself, so the view mostly builds the parts and hands out the bar and the content.
class NavTabsView final : public QWidget {
public:
    NavTabsView(NavCallbacks callbacks, bool right_to_left, bool add_button, const QString& add_label)
        : drag_active_(std::make_shared<bool>(false)) {
        setProperty(control_property, true);
        set_made_direction(*this, right_to_left);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        // An empty label tells the strip that there is no add button to label.
        strip_ = new TabStripRow(add_button ? add_label : QString());
        strip_->setParent(this);
        strip_->setFixedHeight(tab_strip_height);
        auto* row = new QHBoxLayout(strip_);
        row->setContentsMargins(0, 0, 0, 0);
        bar_ = new TabStrip(callbacks, drag_active_);
        row->addWidget(bar_);
        if (add_button) {
            auto* add = new QToolButton(strip_);
            add->setObjectName("AddButton");
            add->setText(QStringLiteral("+"));
            add->setAutoRaise(true);
            // The callbacks are captured by value, so the handler does not read the view. The
            // program decides whether a tab is added.
            QObject::connect(add, &QToolButton::clicked, add, [callbacks] {
                if (callbacks.tab == nullptr) return;
                run_callback("nav tab callback", [&] { callbacks.tab(callbacks.ctx, 0, 0, ""); });
            });
            row->addWidget(add);
        }
        // The stretch takes the spare width, which keeps the tabs and the add button together at
        // the leading edge.
        row->addStretch(1);
        content_ = new ContentHost(this, callbacks);
        outer->addWidget(strip_);
        outer->addWidget(content_->canvas(), 1);
    }

    ContentHost* content() const { return content_; }
    TabStrip& bar() { return *bar_; }
    void set_strip_visible(bool visible) { strip_->setVisible(visible); }

private:
    std::shared_ptr<bool> drag_active_;
    TabStripRow* strip_;
    TabStrip* bar_;
    ContentHost* content_;
};

constexpr int kNavListPadding = 4;
constexpr int kNavListRowMargin = 1;
constexpr int kNavListRowInset = 10;
constexpr int kNavListRowPadding = 6;
constexpr int kNavListRowContent = 24;

// A settings-style section row: roomy, on the window's own background, the
// hovered and the selected one in a quiet rounded fill of the theme's
// colours (the accent highlight glared), text and icon in the text colour.
// Drawn here rather than by a style sheet: Qt passes no palette change to a
// widget with a sheet, so the rows kept the theme they were made in.
class SectionRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // One pixel is left free above and below, so the fills of neighbouring rows stay two
        // pixels apart.
        const QRect row = option.rect.adjusted(0, kNavListRowMargin, 0, -kNavListRowMargin);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // Headers are not selectable, so hovering over one draws no fill.
        if ((selected || option.state.testFlag(QStyle::State_MouseOver)) &&
            index.flags().testFlag(Qt::ItemIsSelectable)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            // A selected row under the pointer keeps the selected colour.
            painter->setBrush(option.palette.color(selected ? QPalette::Midlight : QPalette::AlternateBase));
            painter->drawRoundedRect(QRectF(row), 4, 4);
            painter->restore();
        }
        // The quiet fill looks the same with the keyboard elsewhere, so the
        // row the keyboard moved to also gets the ring other controls show.
        if (option.state.testFlag(QStyle::State_HasFocus) && option.widget != nullptr &&
            shows_keyboard_focus(*option.widget)) {
            painter->save();
            draw_focus_ring(*painter, QRectF(row).adjusted(1, 1, -1, -1), option.palette.color(QPalette::WindowText));
            painter->restore();
        }
        QStyleOptionViewItem plain(option);
        plain.rect = row.adjusted(kNavListRowInset, 0, -kNavListRowInset, 0);
        // With these states left in, the base class would paint its own highlight and focus mark
        // over the ones drawn above.
        plain.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        // Section headers take no clicks but read as text, not as greyed rows.
        if (option.widget == nullptr || option.widget->isEnabled()) plain.state |= QStyle::State_Enabled;
        QStyledItemDelegate::paint(painter, plain, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize content = QStyledItemDelegate::sizeHint(option, index);
        if (index.data(Qt::SizeHintRole).isValid()) return content;  // a header's own
        // Content 20 high is raised to 24, and 24 + 2 * (6 + 1) makes a row of 38, of which
        // paint() fills 36. The extra width matches the inset paint() takes from both sides.
        return {content.width() + 2 * kNavListRowInset,
                std::max(content.height(), kNavListRowContent) + 2 * (kNavListRowPadding + kNavListRowMargin)};
    }
};

// A section list whose chosen row is the selected one, while Qt's current row exists only as long
// as the list has the keyboard. Code that needs the chosen row therefore asks chosen_position(),
// and changes that merely move the current row run through quietly() so that report() ignores
// them.
class NavList final : public QListWidget {
public:
    NavList(VuroCtx ctx, VuroNavSelectCallback on_select, bool right_to_left) : ctx_(ctx), on_select_(on_select) {
        setObjectName("vuro_nav_list");
        set_made_direction(*this, right_to_left);
        setProperty(control_property, true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setFrameShape(QFrame::NoFrame);
        setItemDelegate(new SectionRowDelegate(this));
        setViewportMargins(kNavListPadding, kNavListPadding, kNavListPadding, kNavListPadding);
        viewport()->setAutoFillBackground(false);
        // Makes Qt repaint as the pointer enters and leaves, which the hover fill relies on.
        viewport()->setAttribute(Qt::WA_Hover);
        QObject::connect(this, &QListWidget::currentRowChanged, this, [this](int position) { report(position); });
        follow_selection(this);
    }

    void set_items(std::vector<NavListEntry> entries) {
        const FocusNewsWithKeyboardOnly quiet(this);
        quietly([this] { set_current(chosen_position()); });  // clearing reports the chosen row gone
        // Runs while entries_ still holds the old rows, as report() translates the position
        // through them.
        clear();
        entries_ = std::move(entries);
        std::int32_t row = 0;
        for (const NavListEntry& entry : entries_) {
            if (entry.header) {
                addItem(header_item(entry.text));
                continue;
            }
            auto* item = new QListWidgetItem(QString::fromStdString(entry.text));
            // Headers take no row number: with a header at position 0, the item at position 1 is
            // row 0.
            item->setData(item_index_role, row++);
            addItem(item);
        }
    }

    void set_selected(std::int32_t row) {
        const std::int32_t position = nav_position_of_row(entries_, row);
        // Nothing is reported when the wanted row is already the chosen one.
        if (chosen_position() == position) return;
        const FocusNewsWithKeyboardOnly quiet(this);
        // Without the keyboard there is no current row, and asking for -1 would then be no change
        // that currentRowChanged reports. Putting the current row back on the chosen one first
        // makes the move a real change.
        quietly([this] { set_current(chosen_position()); });
        // This is outside quietly(), so report() runs and the select callback is told of the new
        // row.
        setCurrentRow(position);
    }

    // Tall enough for every row: a section list is short, and its roomy rows
    // should not need scrolling.
    QSize sizeHint() const override {
        // A header of 32 and two rows of 38 give 2 * 4 + 32 + 38 + 38 = 116, the frame being 0
        // wide.
        int height = 2 * frameWidth() + 2 * kNavListPadding;
        for (int row = 0; row < count(); ++row) height += sizeHintForRow(row);
        return {QListWidget::sizeHint().width(), std::max(height, 1)};
    }

protected:
    // Qt's accessible rows read the list's current row as focused whether
    // the list holds the keyboard or not, so with the keyboard on the page
    // beside it a reader heard the chosen section focused too. The list has
    // a current row only while it holds the keyboard; the chosen row stays
    // selected, and the keyboard comes back to it.
    void focusInEvent(QFocusEvent* event) override {
        // The current row is put back before the base class handles the focus, so the keyboard
        // arrives on the chosen row. It is quiet, as the choice itself has not changed.
        quietly([this] { set_current(chosen_position()); });
        QListWidget::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QListWidget::focusOutEvent(event);
        drop_current_without_keyboard();
    }

private:
    // The current row while there is one, else the selected row, else -1.
    int chosen_position() const {
        // The two can differ for a moment, and then the current row wins.
        if (currentIndex().isValid()) return currentRow();
        const QModelIndexList chosen = selectionModel()->selectedIndexes();
        return chosen.size() == 1 ? chosen.front().row() : -1;
    }
    void set_current(int position) {
        // NoUpdate moves the current row alone; the selection, which is what records the choice,
        // stays.
        selectionModel()->setCurrentIndex(position < 0 ? QModelIndex() : model()->index(position, 0),
                                          QItemSelectionModel::NoUpdate);
    }
    void drop_current_without_keyboard() {
        // The focus is checked again because the call from report() comes later, when the list may
        // have gained the keyboard.
        if (!hasFocus() && currentIndex().isValid()) quietly([this] { set_current(-1); });
    }
    template <class F>
    void quietly(F change) {
        // The earlier value is put back instead of false, so a nested use does not end the outer
        // one's silence.
        const bool was = std::exchange(quiet_, true);
        change();
        quiet_ = was;
    }

    void report(int position) {
        if (quiet_) return;
        // A row chosen with the keyboard elsewhere (by the program, or by a
        // reader selecting it) stays selected without being current.
        if (!hasFocus()) QTimer::singleShot(0, this, [this] { drop_current_without_keyboard(); });
        if (on_select_ == nullptr) return;
        const std::int32_t row = nav_row_of_position(entries_, position);
        auto callback = on_select_;
        const VuroCtx ctx = ctx_;
        run_callback("nav list select callback", [&] { callback(ctx, row); });
    }

    VuroCtx ctx_;
    VuroNavSelectCallback on_select_;
    // Holds one entry for each list item, headers included, so an entry's place here is its list
    // position. The conversions between positions and rows depend on that.
    std::vector<NavListEntry> entries_;
    bool quiet_ = false;
};

// Runs `body` only when the handle's control is the pane form. An exported function can thus try
// both forms in turn, and a call meant for the other form does nothing.
template <class F>
void with_pane(VuroXamlHandle nav, F&& body) {
    if (auto* view = control_of<NavPaneView>(nav)) body(*view);
}

template <class F>
void with_tabs(VuroXamlHandle nav, F&& body) {
    if (auto* view = control_of<NavTabsView>(nav)) body(*view);
}

// A null handle is a valid request here and empties the slot it is meant for.
QWidget* optional_widget(VuroXamlHandle handle) { return handle == nullptr ? nullptr : widget_of(handle); }

}  // namespace

std::size_t nav_left_view_count() {
    drop_dead_left_views();
    return left_views().size();
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

VuroXamlHandle vuro_xaml_nav_new(VuroCtx ctx, VuroNavSelectCallback on_select, VuroNavSizeCallback on_size,
                                 VuroXamlCtxCallback on_back, VuroXamlHandle* out_content, int32_t minimal_pane,
                                 int32_t right_to_left, int32_t tabs, int32_t add_button, const char* add_label,
                                 VuroNavTabCallback on_tab) {
    return entry<VuroXamlHandle>("vuro_xaml_nav_new", nullptr, [&] {
        const NavCallbacks callbacks{ctx, on_select, on_size, on_back, on_tab};
        QWidget* host = nullptr;
        ContentHost* content = nullptr;
        if (tabs != 0) {
            auto* view = new NavTabsView(callbacks, right_to_left != 0, add_button != 0,
                                         QString::fromUtf8(add_label == nullptr ? "" : add_label));
            host = view;
            content = view->content();
        } else {
            auto* view = new NavPaneView(callbacks, minimal_pane != 0, right_to_left != 0);
            host = view;
            content = view->content();
        }
        // The program gets two handles, one for the canvas and one for the whole view. Passing no
        // `out_content` skips the first.
        if (out_content != nullptr) *out_content = new_handle(content->canvas());
        return new_handle(host);
    });
}

void vuro_xaml_nav_set_items(VuroXamlHandle nav, const char* titles, const char* leading_images,
                             const char* leading_vectors, const char* leading_colors, const char* trailing_images,
                             const char* trailing_vectors, const char* trailing_colors, const char* headers) {
    // Stands outside the guarded body, so it covers the whole call and reports stay off until the
    // function returns.
    SuppressSelection quiet;
    entry_void("vuro_xaml_nav_set_items", [&] {
        // The order of the columns is what nav_menu_items() reads them by, so it has to change
        // together with that function.
        const char* const columns[8] = {titles,          leading_images,   leading_vectors, leading_colors,
                                        trailing_images, trailing_vectors, trailing_colors, headers};
        with_pane(nav, [&](NavPaneView& view) { view.set_items(nav_menu_items(columns)); });
    });
}

void vuro_xaml_nav_set_selected(VuroXamlHandle nav, int32_t index) {
    SuppressSelection quiet;
    entry_void("vuro_xaml_nav_set_selected", [&] {
        with_pane(nav, [&](NavPaneView& view) { view.set_selected(index); });
        // The tab bar ignores an index it does not have and keeps its current tab, whereas the
        // pane clears its selection.
        with_tabs(nav, [&](NavTabsView& view) { view.bar().setCurrentIndex(index); });
    });
}

void vuro_xaml_nav_set_tabs(VuroXamlHandle nav, const char* titles, const char* ids) {
    SuppressSelection quiet;
    entry_void("vuro_xaml_nav_set_tabs", [&] {
        with_tabs(nav, [&](NavTabsView& view) {
            QtTabEditor editor(view.bar());
            reconcile_tabs(editor, titles, ids);
        });
    });
}

void vuro_xaml_nav_set_header(VuroXamlHandle nav, const char* text) {
    entry_void("vuro_xaml_nav_set_header", [&] {
        with_pane(nav, [&](NavPaneView& view) { view.set_header(QString::fromUtf8(text == nullptr ? "" : text)); });
    });
}

void vuro_xaml_nav_set_back_enabled(VuroXamlHandle nav, int32_t enabled) {
    entry_void("vuro_xaml_nav_set_back_enabled",
               [&] { with_pane(nav, [&](NavPaneView& view) { view.set_back_enabled(enabled != 0); }); });
}

void vuro_xaml_nav_set_pane_mode(VuroXamlHandle nav, int32_t mode) {
    entry_void("vuro_xaml_nav_set_pane_mode", [&] { with_pane(nav, [&](NavPaneView& view) { view.set_mode(mode); }); });
}

void vuro_xaml_nav_attach(VuroXamlHandle nav, VuroXamlHandle element) {
    entry_void("vuro_xaml_nav_attach",
               [&] { with_pane(nav, [&](NavPaneView& view) { view.attach(optional_widget(element)); }); });
}

void vuro_xaml_nav_set_pane_header(VuroXamlHandle nav, VuroXamlHandle element) {
    entry_void("vuro_xaml_nav_set_pane_header",
               [&] { with_pane(nav, [&](NavPaneView& view) { view.set_pane_header(optional_widget(element)); }); });
}

void vuro_xaml_nav_set_page(VuroXamlHandle nav, VuroXamlHandle page) {
    entry_void("vuro_xaml_nav_set_page", [&] {
        // Null removes the present page from the content host.
        QWidget* widget = optional_widget(page);
        with_pane(nav, [&](NavPaneView& view) { view.content()->set_page(widget); });
        with_tabs(nav, [&](NavTabsView& view) { view.content()->set_page(widget); });
    });
}

void vuro_xaml_nav_set_tab_strip_visible(VuroXamlHandle nav, int32_t visible) {
    entry_void("vuro_xaml_nav_set_tab_strip_visible",
               [&] { with_tabs(nav, [&](NavTabsView& view) { view.set_strip_visible(visible != 0); }); });
}

int32_t vuro_xaml_toggle_sidebar(void) {
    return entry<int32_t>("vuro_xaml_toggle_sidebar", 0, [] {
        auto& views = left_views();
        // A view that is gone, or no longer inside a window, never comes back.
        std::erase_if(
            views, [](const QPointer<NavPaneView>& view) { return view.isNull() || view->parentWidget() == nullptr; });
        if (views.empty()) return 0;
        // Only the oldest registered view is toggled, even when several are open. The answer is 1
        // when there was one to toggle and 0 otherwise.
        views.front()->toggle_sidebar();
        return 1;
    });
}

VuroXamlHandle vuro_xaml_navlist_new(VuroCtx ctx, VuroNavSelectCallback on_select, int32_t right_to_left) {
    return entry<VuroXamlHandle>("vuro_xaml_navlist_new", nullptr,
                                 [&] { return new_handle(new NavList(ctx, on_select, right_to_left != 0)); });
}

void vuro_xaml_navlist_set_items(VuroXamlHandle list, const char* titles, const char* headers) {
    entry_void("vuro_xaml_navlist_set_items", [&] {
        // No SuppressSelection here: NavList does not look at that depth and has its own quiet_
        // flag.
        if (auto* view = control_of<NavList>(list)) view->set_items(nav_list_entries(titles, headers));
    });
}

void vuro_xaml_navlist_set_selected(VuroXamlHandle list, int32_t row) {
    entry_void("vuro_xaml_navlist_set_selected", [&] {
        if (auto* view = control_of<NavList>(list)) view->set_selected(row);
    });
}

}  // extern "C"
