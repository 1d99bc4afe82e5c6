// Toolbars from toolbar item texts. Every item is one QAction: plain
// actions become tool buttons, widget actions carry labels, separators,
// the search box and inline segmented groups. The items keep the order the
// toolkit gives them (common/toolbar_text.hpp); on every resize the primary
// items that do not fit leave for the overflow menu in their overflow order.
// Item icons are drawn in the toolbar's text colours, again at every change
// of its palette, so they follow their window's theme.

#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QAction>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QStringListModel>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "common/callback_registry.hpp"
#include "common/contain.hpp"
#include "common/list_text.hpp"
#include "common/toolbar_text.hpp"
#include "controls/control_support.hpp"
#include "controls/icons.hpp"
#include "host_window.hpp"
#include "menu_bar.hpp"
#include "text.hpp"
#include "toolbar.hpp"
#include "top_level.hpp"
#include "vuro/xaml/toolbar.h"

namespace vuro::xaml::qt {

namespace {

constexpr const char* toolbar_name = "vuro_toolbar";
// These two properties live on the QAction because the toolbar makes a new QToolButton each time
// an action is put back into it. A style set on the button itself would be lost after a trip
// through the overflow menu; show_in_toolbar reads the properties and applies them again.
constexpr const char* icon_only_property = "vuro_icon_only";
constexpr const char* menu_button_property = "vuro_menu_button";

// Set while the layer itself changes check states: toggle handlers stay quiet.
bool g_suppress_events = false;

// Holds g_suppress_events true for one scope. The destructor sets the flag to false instead of
// restoring its former value, so a second Suppress must not be opened inside the first: the inner
// one would end the silence early.
struct Suppress {
    Suppress() { g_suppress_events = true; }
    ~Suppress() { g_suppress_events = false; }
    Suppress(const Suppress&) = delete;
    Suppress& operator=(const Suppress&) = delete;
};

// Sends one item event through the callback that search boxes, toggles and segments share; without
// a callback it does nothing. The kinds used here are 0 for a toggle (value 1 or 0), 1 for changed
// search text, 2 for a chosen segment (value is its index) and 3 for a submitted search. The text
// pointer belongs to the caller's string, so it holds good for the length of the call.
void raise_event(std::uint64_t token, std::int32_t kind, std::int32_t value, const std::string& text = {}) {
    auto callback = window_callbacks().toolbar_search;
    if (callback == nullptr) return;
    run_callback("toolbar event callback", [&] { callback(token, kind, value, text.c_str()); });
}

QString qstring(const std::string& text) { return shell_utf8_to_qstring(text.c_str()); }

using IconSetter = std::function<void(const QIcon&)>;

// An item icon and where it goes, while `target` lives.
struct ThemedIcon {
    // The setter in apply keeps a bare pointer to this same object, so it may be called only while
    // target is not null. changeEvent drops the entries of deleted targets before it calls any
    // setter.
    QPointer<QObject> target;
    std::shared_ptr<const IconElement> element;
    IconSetter apply;
    // The colours of the last drawing. changeEvent compares them with the new palette's and leaves
    // the icon alone when they are equal.
    IconColors drawn_in;
};

// State of a segmented group in the overflow menu: one button whose submenu has an entry for each
// segment. The vectors items, titles and icons run in parallel, so index k means the same segment
// in all three.
struct SegmentMenu {
    QPointer<QAction> button;
    std::vector<QPointer<QAction>> items;
    std::vector<QString> titles;
    std::vector<QIcon> icons;

    // Checks entry k, unchecks the others and lets the button show that segment's title and icon.
    // An index past the end changes nothing. It raises no event, because setChecked emits toggled
    // but not triggered, and the entries report on triggered.
    void select(std::size_t k) {
        if (k >= items.size()) return;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] != nullptr) items[i]->setChecked(i == k);
        }
        if (button == nullptr) return;
        button->setText(titles[k]);
        button->setIcon(icons[k]);
    }
};

using InlineGroup = std::vector<QPointer<QToolButton>>;

// Holds its items in the sequence content, expanding spacer, primary, More button. `order` owns
// the logical order and stores each QAction as a plain pointer; what the bar and the menu show is
// derived from it by relayout. Secondary items appear in the menu and not in the bar.
class ToolbarWidget final : public QToolBar {
public:
    explicit ToolbarWidget(QWidget* root) : QToolBar(root) {
        setObjectName(toolbar_name);
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setMovable(false);
        setFloatable(false);
        auto* spacer = new QWidget(this);
        spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The spacer takes the free width and so pushes the primary items to the far end. Its
        // action is also the anchor: the last content item is inserted before it.
        spacer_ = addWidget(spacer);
        more_menu_ = new QMenu(this);
        more_button_ = new QToolButton(this);
        more_button_->setText(QStringLiteral("More"));
        more_button_->setAccessibleName(QStringLiteral("More options"));
        more_button_->setMenu(more_menu_);
        more_button_->setPopupMode(QToolButton::InstantPopup);
        more_ = addWidget(more_button_);
        // Visibility has to be set on the action that addWidget returned, since the toolbar's
        // layout follows the action and not the button. relayout shows it once the menu has
        // entries.
        more_->setVisible(false);
    }

    ToolbarOrder order;
    std::map<std::string, QPointer<QAction>> by_id;
    // These two maps hold the strong references to the segment state. Signal handlers keep weak
    // ones, so after remove_entry erases the map entry a handler that still fires finds nothing
    // and returns.
    std::map<std::string, std::shared_ptr<InlineGroup>> groups;
    std::map<std::string, std::shared_ptr<SegmentMenu>> segment_menus;

    QMenu* more_menu() const { return more_menu_; }

    // Gives `target` the item's icon through `apply` now and after every
    // palette change; no icon when no form of it applies.
    void follow_icon(QObject* target, const std::string& glyph, const std::string& image, const std::string& vector,
                     IconSetter apply) {
        // An element is remembered only when one could be made, and the setter runs once before
        // this method returns. Callers must therefore have ready whatever their setter touches.
        auto element = make_icon_element(glyph.c_str(), image.c_str(), vector.c_str());
        if (!element) {
            apply(QIcon());
            return;
        }
        const IconColors colors = icon_colors(palette(), QPalette::ButtonText);
        apply(icon_for(element, 16, colors));
        themed_icons_.push_back({target, std::move(element), std::move(apply), colors});
    }

    void place(std::int32_t index, const std::string& id, QAction* action, ToolbarArea area, OverflowRank rank,
               bool search_container = false) {
        // The returned position t is that of the new item in its collection, so the element at t +
        // 1 is its right neighbour. A last content item goes before the spacer, a last primary
        // item before More. With a null action the item only keeps its place in the order: nothing
        // is shown and no id is registered.
        const std::size_t t = order.place(index, {id, action, area, rank}, search_container);
        if (action == nullptr) return;
        if (area != ToolbarArea::Secondary) {
            const auto& collection = order.collection(area);
            QAction* before = t + 1 < collection.size()      ? as_action(collection[t + 1])
                              : area == ToolbarArea::Content ? spacer_.data()
                                                             : more_.data();
            show_in_toolbar(action, before);
        }
        if (!id.empty()) by_id[id] = action;
        // The new item may take the room of others, and a secondary item gets into the menu only
        // through relayout.
        relayout();
    }

    void remove_entry(const std::string& id) {
        // The item may sit in the bar or in the menu at this moment, so it is taken out of both.
        // deleteLater matters because a removal can be asked for by a callback that runs inside a
        // signal of this very action. An unknown id leaves the order and the maps as they are.
        if (auto entry = order.remove(id); entry && entry->element != nullptr) {
            QAction* action = as_action(entry->element);
            removeAction(action);
            more_menu_->removeAction(action);
            action->deleteLater();
        }
        by_id.erase(id);
        groups.erase(id);
        segment_menus.erase(id);
        relayout();
    }

    // Caches the overflow order of each element for overflowing(). Until this has run, an item has
    // no entry there and is treated like order 0, which leaves last.
    void assign_overflow_orders() {
        overflow_orders_.clear();
        const auto orders =
            order.overflow_orders([](const void* element) { return as_action(element)->isSeparator(); });
        for (const auto& [element, rank] : orders) overflow_orders_[element] = rank;
    }

    // Puts every primary item back, then moves the ones that do not fit to the menu.
    void relayout() {
        // Moving actions and showing More can resize the bar, which calls relayout again through
        // resizeEvent. The flag cuts off that nested call, which would otherwise change the action
        // lists in the middle of this pass.
        if (relaying_) return;
        relaying_ = true;
        const auto& primaries = order.collection(ToolbarArea::Primary);
        for (const void* element : primaries) {
            QAction* action = as_action(element);
            more_menu_->removeAction(action);
            if (!actions().contains(action)) {
                // A returning item goes before the nearest item to its right that is already in
                // the bar, or before More if there is none. With A in the bar and B and C in the
                // menu, B finds no neighbour and goes before More, then C does the same, which
                // gives A, B, C, More.
                const auto at = std::find(primaries.begin(), primaries.end(), element);
                QAction* before = more_.data();
                for (auto next = at + 1; next != primaries.end(); ++next) {
                    if (actions().contains(as_action(*next))) {
                        before = as_action(*next);
                        break;
                    }
                }
                show_in_toolbar(action, before);
            }
        }
        // The choice is made while all primary items are in the bar, because an item's width comes
        // from its widget there and an item in the menu would measure 0.
        std::vector<QAction*> leaving = overflowing();
        // QMenu::clear deletes only actions the menu itself owns, such as the separator from the
        // previous pass. The items are children of the toolbar, so they survive and can be added
        // again.
        more_menu_->clear();
        for (const void* element : primaries) {
            QAction* action = as_action(element);
            if (std::find(leaving.begin(), leaving.end(), action) == leaving.end()) continue;
            removeAction(action);
            more_menu_->addAction(action);
        }
        const auto& secondaries = order.collection(ToolbarArea::Secondary);
        // The separator stands between the items that left the bar and the secondary ones, so it
        // is added only when both groups have members.
        if (!leaving.empty() && !secondaries.empty()) more_menu_->addSeparator();
        for (const void* element : secondaries) more_menu_->addAction(as_action(element));
        more_->setVisible(!more_menu_->actions().isEmpty());
        relaying_ = false;
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QToolBar::resizeEvent(event);
        relayout();
    }

    void changeEvent(QEvent* event) override {
        QToolBar::changeEvent(event);
        if (event->type() != QEvent::PaletteChange) return;
        // Entries of removed items stay in the list until the next palette change; this is where
        // they are dropped, and it must come before the setters below run.
        std::erase_if(themed_icons_, [](const ThemedIcon& icon) { return icon.target.isNull(); });
        const IconColors colors = icon_colors(palette(), QPalette::ButtonText);
        for (ThemedIcon& icon : themed_icons_) {
            if (icon.drawn_in == colors) continue;
            icon.drawn_in = colors;
            icon.apply(icon_for(icon.element, 16, colors));
        }
    }

private:
    // ToolbarOrder knows its elements as const void pointers. The cast is valid because place()
    // puts nothing but QAction pointers, or null, into the order.
    static QAction* as_action(const void* element) { return static_cast<QAction*>(const_cast<void*>(element)); }

    // Inserts the action and then sets up the button the toolbar has just made for it. Widget
    // actions bring their own widget, which is usually no QToolButton, and are left as they are.
    // The properties must be on the action before this is called.
    void show_in_toolbar(QAction* action, QAction* before) {
        insertAction(before, action);
        auto* button = qobject_cast<QToolButton*>(widgetForAction(action));
        if (button == nullptr) return;
        if (action->property(icon_only_property).toBool()) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        if (action->property(menu_button_property).toBool()) button->setPopupMode(QToolButton::InstantPopup);
    }

    // Width the item takes in the bar, with the layout's spacing added. It is 0 for an action that
    // has no widget in the bar.
    int item_width(QAction* action) const {
        QWidget* widget = widgetForAction(action);
        const int spacing = layout() != nullptr ? layout()->spacing() : 0;
        return widget != nullptr ? widget->sizeHint().width() + spacing : 0;
    }

    // The primary items that leave: in overflow order, rank 0 last and right
    // to left, items of one order together, until the rest fits.
    std::vector<QAction*> overflowing() const {
        std::vector<QAction*> leaving;
        // A hidden or unsized bar gives no useful width, so every item stays in until a later
        // relayout on the visible bar.
        if (width() <= 0 || !isVisible()) return leaving;
        const QMargins margins = contentsMargins();
        int used = margins.left() + margins.right() + 8;
        for (const void* element : order.collection(ToolbarArea::Content)) used += item_width(as_action(element));
        std::vector<std::pair<QAction*, int>> primaries;
        int total = 0;
        for (const void* element : order.collection(ToolbarArea::Primary)) {
            QAction* action = as_action(element);
            primaries.emplace_back(action, item_width(action));
            total += primaries.back().second;
        }
        const int more_width = more_button_->sizeHint().width();
        const bool menu_needed = !order.collection(ToolbarArea::Secondary).empty();
        // If the rest fits, nothing leaves. More's width counts here only when secondary items
        // need the menu anyway; below it is always reserved, since a single leaving item makes the
        // button appear.
        if (used + total + (menu_needed ? more_width : 0) <= width()) return leaving;
        const int available = width() - used - more_width;
        std::vector<std::size_t> sequence(primaries.size());
        for (std::size_t i = 0; i < sequence.size(); ++i) sequence[i] = i;
        // Sort key for who leaves first: lower orders come first, and the negated index puts the
        // rightmost item first among equals. Order 0 or no entry becomes INT_MAX and so goes last.
        // Orders 2, 0, 1, 1 for items 0 to 3 give the sequence 3, 2, 0, 1.
        auto key = [&](std::size_t i) {
            const auto found = overflow_orders_.find(primaries[i].first);
            const int rank = found == overflow_orders_.end() || found->second == 0 ? INT_MAX : found->second;
            return std::make_pair(rank, -static_cast<long>(i));
        };
        std::stable_sort(sequence.begin(), sequence.end(),
                         [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
        // Example with width 400, used 8, a More button of 40 and three items of 140 with orders
        // 2, 1, 0: 428 does not fit, so available is 352. The item of order 1 leaves, total drops
        // from 420 to 280, and the loop ends. The inner loop takes all items of one order even if
        // the first was enough; those without an order leave one at a time.
        for (std::size_t n = 0; n < sequence.size() && total > available;) {
            const int rank = key(sequence[n]).first;
            do {
                leaving.push_back(primaries[sequence[n]].first);
                total -= primaries[sequence[n]].second;
                ++n;
            } while (n < sequence.size() && rank != INT_MAX && key(sequence[n]).first == rank);
        }
        return leaving;
    }

    QPointer<QAction> spacer_;
    QPointer<QAction> more_;
    QToolButton* more_button_ = nullptr;
    QMenu* more_menu_ = nullptr;
    std::map<const void*, std::int32_t> overflow_orders_;
    std::vector<ThemedIcon> themed_icons_;
    bool relaying_ = false;
};

// Root widget of a live window whose type agrees with `secondary`, otherwise null. Asking for a
// secondary window with the main window's handle gives null, so the entry points then do nothing.
QWidget* root_of(VuroXamlWindow* window, bool secondary) {
    VuroXamlWindow* record = live_record(window);
    if (record == nullptr) return nullptr;
    if (secondary ? dynamic_cast<SecondaryWindow*>(record) == nullptr : dynamic_cast<HostWindow*>(record) == nullptr)
        return nullptr;
    return record->root ? record->root->widget() : nullptr;
}

// Looks at the direct children only. ToolbarWidget has no Q_OBJECT macro, so dynamic_cast has to
// tell it from other toolbars.
ToolbarWidget* find_toolbar(QWidget* root) {
    if (root == nullptr) return nullptr;
    for (QObject* child : root->children()) {
        if (auto* toolbar = dynamic_cast<ToolbarWidget*>(child)) return toolbar;
    }
    return nullptr;
}

ToolbarWidget* toolbar_for(VuroXamlWindow* window) {
    VuroXamlWindow* record = live_record(window);
    QWidget* root = record != nullptr && record->root ? record->root->widget() : nullptr;
    return find_toolbar(root);
}

// Must run before the action is placed: show_in_toolbar reads the icon-only property at the moment
// the button is made, and a later change would not reach a button already in the bar.
void common_setup(QAction* action, const ToolbarItem& item, ToolbarWidget& bar) {
    action->setText(qstring(item.title));
    bar.follow_icon(action, item.glyph, item.image, item.vector,
                    [action](const QIcon& icon) { action->setIcon(icon); });
    action->setEnabled(item.enabled);
    action->setToolTip(qstring(item.tooltip));
    if (item.label_hidden) action->setProperty(icon_only_property, true);
}

// Builds the line edit inside a widget action, which takes ownership of it. The completer and its
// model are children of the box and go with it. An item with token 0 gets a working box that
// reports nothing.
void insert_search_box(ToolbarWidget& bar, std::int32_t index, const ToolbarItem& item) {
    auto* box = new QLineEdit(qstring(item.search_text));
    box->setPlaceholderText(qstring(item.placeholder));
    side_empty_caret_by_direction(*box);
    keep_text_inset(*box, text_box_inset, text_box_inset);
    box->setAccessibleName(qstring(search_box_name(item)));
    box->setEnabled(item.enabled);
    box->setFixedWidth(240);
    QStringList suggestions;
    for (const std::string& s : item.suggestions) suggestions << qstring(s);
    auto* completer = new QCompleter(new QStringListModel(suggestions, box), box);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    box->setCompleter(completer);
    auto* action = new QWidgetAction(&bar);
    action->setDefaultWidget(box);
    if (item.token != 0) {
        const std::uint64_t token = item.token;
        // The text last reported, shared by the two handlers below. textEdited fires for typing
        // but not for setText, so text set by the program or by the completer is not recorded
        // here.
        auto last = std::make_shared<std::string>(item.search_text);
        QObject::connect(box, &QLineEdit::textEdited, box, [token, last](const QString& text) {
            *last = shell_qstring_to_utf8(text);
            raise_event(token, 1, 0, *last);
        });
        auto submit = [token, last](const QString& text) {
            if (window_callbacks().toolbar_search == nullptr) return;
            const std::string query = shell_qstring_to_utf8(text);
            // A submitted text that was never reported as a change is reported as one first. If
            // the program set "abc" and the user presses Enter, the receiver gets kind 1 with
            // "abc" and then kind 3 with "abc"; after typing "abc" it gets only kind 3.
            if (query != *last) {
                *last = query;
                raise_event(token, 1, 0, query);
            }
            raise_event(token, 3, 0, query);
        };
        QObject::connect(box, &QLineEdit::returnPressed, box, [box, submit] { submit(box->text()); });
        QObject::connect(completer, qOverload<const QString&>(&QCompleter::activated), box, submit);
    }
    if (item.area == ToolbarArea::Content) {
        bar.place(index, item.id, action, ToolbarArea::Content, OverflowRank::None);
    } else {
        // Outside the content area a search box becomes a primary item, even when its own area
        // says secondary.
        bar.place(index, item.id, action, ToolbarArea::Primary, OverflowRank::Search, true);
    }
}

void insert_segments(ToolbarWidget& bar, std::int32_t index, const ToolbarItem& item) {
    if (item.area == ToolbarArea::Secondary) {
        auto menu = std::make_shared<SegmentMenu>();
        auto* button = new QAction(&bar);
        button->setEnabled(item.enabled);
        auto* flyout = new QMenu(&bar);
        // QAction::setMenu does not take ownership, and the flyout's parent is the toolbar.
        // Without this connection it would outlive its removed button until the toolbar goes.
        QObject::connect(button, &QObject::destroyed, flyout, &QObject::deleteLater);
        button->setMenu(flyout);
        menu->button = button;
        const std::uint64_t token = item.token;
        std::weak_ptr<SegmentMenu> weak = menu;
        for (std::size_t i = 0; i < item.segments.size(); ++i) {
            const ToolbarSegment& segment = item.segments[i];
            QAction* entry = flyout->addAction(qstring(segment.title));
            entry->setCheckable(true);
            // The slot must exist before follow_icon, which calls the setter at once, and the
            // setter writes icons[i].
            menu->icons.emplace_back();
            bar.follow_icon(entry, segment.glyph, segment.image, {}, [weak, i, entry](const QIcon& icon) {
                entry->setIcon(icon);
                auto alive = weak.lock();
                if (!alive) return;
                alive->icons[i] = icon;
                if (alive->button != nullptr && entry->isChecked()) alive->button->setIcon(icon);
            });
            // triggered fires for the user's choice and not for setChecked, so no suppression is
            // needed. Choosing the entry that is already checked unchecks it first; select(i)
            // checks it again.
            QObject::connect(entry, &QAction::triggered, entry, [weak, i, token] {
                auto alive = weak.lock();
                if (!alive) return;
                alive->select(i);
                raise_event(token, 2, static_cast<std::int32_t>(i));
            });
            menu->items.emplace_back(entry);
            menu->titles.push_back(qstring(segment.title));
        }
        // Runs after the loop because select reads titles and icons by index. A negative value
        // counts as 0, so here the first segment is selected, while an inline group with value -1
        // starts with none checked.
        menu->select(static_cast<std::size_t>(std::max(item.value, 0)));
        bar.segment_menus[item.id] = menu;
        bar.place(index, item.id, button, ToolbarArea::Secondary, item.rank);
        return;
    }
    auto group = std::make_shared<InlineGroup>();
    auto* panel = new QWidget;
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < item.segments.size(); ++i) {
        const ToolbarSegment& segment = item.segments[i];
        auto* button = new QToolButton(panel);
        bar.follow_icon(button, segment.glyph, segment.image, {}, [button](const QIcon& icon) {
            button->setIcon(icon);
            // With an icon the title disappears from the button but stays available as its tooltip
            // and accessible name.
            if (!icon.isNull()) button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        });
        button->setText(qstring(segment.title));
        button->setAccessibleName(qstring(segment.title));
        button->setToolTip(qstring(segment.title));
        button->setEnabled(item.enabled);
        button->setCheckable(true);
        button->setChecked(static_cast<std::int32_t>(i) == item.value);
        group->emplace_back(button);
        row->addWidget(button);
    }
    std::weak_ptr<InlineGroup> weak = group;
    const std::uint64_t token = item.token;
    // Connected after the initial setChecked calls above, so building the group raises no event.
    for (std::size_t i = 0; i < group->size(); ++i) {
        // Keeps the group exclusive by hand. With segment 0 checked, a click on 1 unchecks 0
        // quietly and reports index 1. A click on the checked segment would leave none checked, so
        // it is checked again and nothing is reported.
        QObject::connect((*group)[i], &QToolButton::toggled, (*group)[i], [weak, i, token](bool checked) {
            auto buttons = weak.lock();
            if (!buttons || g_suppress_events) return;
            if (checked) {
                {
                    // The inner scope ends before raise_event, so the flag covers only the changes
                    // made here and not what the callback does.
                    Suppress quiet;
                    for (std::size_t j = 0; j < buttons->size(); ++j) {
                        if (j != i && (*buttons)[j] != nullptr) (*buttons)[j]->setChecked(false);
                    }
                }
                raise_event(token, 2, static_cast<std::int32_t>(i));
                return;
            }
            const bool any = std::any_of(buttons->begin(), buttons->end(),
                                         [](const QPointer<QToolButton>& b) { return b != nullptr && b->isChecked(); });
            if (any) return;
            Suppress quiet;
            if ((*buttons)[i] != nullptr) (*buttons)[i]->setChecked(true);
        });
    }
    auto* action = new QWidgetAction(&bar);
    action->setDefaultWidget(panel);
    bar.groups[item.id] = group;
    bar.place(index, item.id, action, item.area == ToolbarArea::Content ? ToolbarArea::Content : ToolbarArea::Primary,
              item.rank);
}

void insert_item(ToolbarWidget& bar, std::int32_t index, const ToolbarItem& item) {
    if (item.kind == '-') {
        // Among the content a separator is a drawn line, 1 by 20 pixels with 6 pixels of margin on
        // either side. Elsewhere it is a true separator action, which assign_overflow_orders
        // recognises by isSeparator().
        if (item.placement == "content") {
            auto* holder = new QWidget;
            auto* row = new QHBoxLayout(holder);
            row->setContentsMargins(6, 0, 6, 0);
            auto* line = new QFrame(holder);
            line->setFixedSize(1, 20);
            // Without this the frame would not paint the Window colour set below, and the line
            // would be invisible.
            line->setAutoFillBackground(true);
            QPalette palette;
            palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80, 0x33));
            line->setPalette(palette);
            row->addWidget(line);
            auto* action = new QWidgetAction(&bar);
            action->setDefaultWidget(holder);
            bar.place(index, item.id, action, ToolbarArea::Content, OverflowRank::None);
        } else {
            auto* action = new QAction(&bar);
            action->setSeparator(true);
            bar.place(index, item.id, action, item.area, item.rank);
        }
        return;
    }
    if (item.kind == 'F') return insert_search_box(bar, index, item);
    // The sidebar toggle gets no action here; it is placed with null so that it keeps its position
    // among the items.
    if (item.id == sidebar_toggle_id) return bar.place(index, item.id, nullptr, ToolbarArea::None, item.rank);
    if (item.kind == 'L') {
        auto* label = new QLabel(qstring(item.title));
        label->setContentsMargins(8, 0, 8, 0);
        label->setAlignment(Qt::AlignVCenter);
        auto* action = new QWidgetAction(&bar);
        action->setDefaultWidget(label);
        return bar.place(index, item.id, action, ToolbarArea::Content, OverflowRank::None);
    }
    if (item.kind == 'G') return insert_segments(bar, index, item);
    auto* action = new QAction(&bar);
    common_setup(action, item, bar);
    const std::uint64_t token = item.token;
    if (item.kind == 'T') {
        action->setCheckable(true);
        // Set before toggled is connected, so the initial state is not reported.
        action->setChecked(item.value == 1);
        if (token != 0) {
            QObject::connect(action, &QAction::toggled, action, [token](bool checked) {
                if (!g_suppress_events) raise_event(token, 0, checked ? 1 : 0);
            });
        }
    } else if (item.kind == 'M') {
        auto* menu = new QMenu(&bar);
        QObject::connect(action, &QObject::destroyed, menu, &QObject::deleteLater);
        build_menu_items(menu, item.menu, false);
        action->setMenu(menu);
        // show_in_toolbar turns this into InstantPopup, so a click anywhere on the button opens
        // the menu.
        action->setProperty(menu_button_property, true);
    } else if (token != 0) {
        QObject::connect(action, &QAction::triggered, action, [token] { report_command(token); });
    }
    bar.place(index, item.id, action, item.area, item.rank);
}

// Finds an item's action by id in either kind of window. It is null for an unknown id, for an item
// placed without an action, and for one whose action has been deleted.
QAction* item_action(VuroXamlWindow* window, const char* id) {
    ToolbarWidget* bar = toolbar_for(window);
    if (bar == nullptr || id == nullptr) return nullptr;
    const auto found = bar->by_id.find(id);
    return found == bar->by_id.end() ? nullptr : found->second.data();
}

// Null unless the item's widget is a line edit, so the text functions ignore labels, buttons and
// segmented groups.
QLineEdit* search_box(VuroXamlWindow* window, const char* id) {
    auto* action = qobject_cast<QWidgetAction*>(item_action(window, id));
    return action != nullptr ? qobject_cast<QLineEdit*>(action->defaultWidget()) : nullptr;
}

}  // namespace

QToolBar* toolbar_of(VuroXamlWindow* window) { return toolbar_for(window); }

QMenu* toolbar_overflow_menu(QToolBar* toolbar) {
    auto* bar = dynamic_cast<ToolbarWidget*>(toolbar);
    return bar != nullptr ? bar->more_menu() : nullptr;
}

}  // namespace vuro::xaml::qt

using namespace vuro::xaml;
using namespace vuro::xaml::qt;

extern "C" {

void vuro_xaml_toolbar_insert(VuroXamlWindow* window, int32_t secondary, int32_t index, const char* item) {
    entry_void("vuro_xaml_toolbar_insert", [&] {
        QWidget* root = root_of(window, secondary != 0);
        if (root == nullptr || item == nullptr) return;
        ToolbarWidget* bar = find_toolbar(root);
        if (bar == nullptr) {
            bar = new ToolbarWidget(root);
            // A child added to a window that is already visible stays hidden until shown, and a
            // hidden bar never overflows.
            bar->show();
        }
        // A negative index counts as 0.
        for (const ToolbarItem& parsed : parse_toolbar_items(item)) insert_item(*bar, std::max(index, 0), parsed);
    });
}

void vuro_xaml_toolbar_remove(VuroXamlWindow* window, const char* id) {
    entry_void("vuro_xaml_toolbar_remove", [&] {
        ToolbarWidget* bar = toolbar_for(window);
        if (bar != nullptr && id != nullptr) bar->remove_entry(id);
    });
}

// Call it after a batch of inserts and removals: it settles the overflow orders, decides whether
// the window has a toolbar and lays the window out again.
void vuro_xaml_toolbar_finish(VuroXamlWindow* window, int32_t secondary) {
    entry_void("vuro_xaml_toolbar_finish", [&] {
        QWidget* root = root_of(window, secondary != 0);
        if (root == nullptr) return;
        VuroXamlWindow* record = live_record(window);
        ToolbarWidget* bar = find_toolbar(root);
        record->toolbar = nullptr;
        if (bar != nullptr && bar->order.has_element()) {
            bar->show();
            bar->assign_overflow_orders();
            record->toolbar = bar;
        } else if (bar != nullptr) {
            bar->hide();
            // A bar with entries but no element, for instance only the sidebar toggle, is hidden
            // but kept, because its order is still needed. One without entries is deleted.
            if (bar->order.entries().empty()) delete bar;
        }
        if (auto* other = dynamic_cast<SecondaryWindow*>(record)) {
            relayout_secondary_window(*other);
        } else {
            report_main_size();
        }
        // Comes last, because the window's layout above may give the bar a new width, and the
        // overflow has to be measured against that.
        if (record->toolbar != nullptr) static_cast<ToolbarWidget*>(record->toolbar.data())->relayout();
    });
}

void vuro_xaml_toolbar_focus_item(VuroXamlWindow* window, const char* id) {
    entry_void("vuro_xaml_toolbar_focus_item", [&] {
        QAction* action = item_action(window, id);
        if (action == nullptr) return;
        auto* widget_action = qobject_cast<QWidgetAction*>(action);
        // A widget action hands the focus to its own widget, such as the search box. Other items
        // use their toolbar button; an item that is in the overflow menu has none, and then
        // nothing happens.
        QWidget* target = widget_action != nullptr ? widget_action->defaultWidget() : nullptr;
        if (target == nullptr) {
            if (auto* bar = toolbar_for(window)) target = bar->widgetForAction(action);
        }
        if (target != nullptr) target->setFocus(Qt::OtherFocusReason);
    });
}

void vuro_xaml_toolbar_set_enabled(VuroXamlWindow* window, const char* id, int32_t enabled) {
    entry_void("vuro_xaml_toolbar_set_enabled", [&] {
        if (QAction* action = item_action(window, id)) action->setEnabled(enabled != 0);
    });
}

void vuro_xaml_toolbar_set_checked(VuroXamlWindow* window, const char* id, int32_t checked) {
    entry_void("vuro_xaml_toolbar_set_checked", [&] {
        QAction* action = item_action(window, id);
        if (action == nullptr || !action->isCheckable() || action->isChecked() == (checked != 0)) return;
        // Keeps the toggled handler quiet, so a state set by the program is not reported back to
        // it.
        Suppress quiet;
        action->setChecked(checked != 0);
    });
}

void vuro_xaml_toolbar_set_selected(VuroXamlWindow* window, const char* id, int32_t index) {
    entry_void("vuro_xaml_toolbar_set_selected", [&] {
        ToolbarWidget* bar = toolbar_for(window);
        if (bar == nullptr || id == nullptr) return;
        if (auto menu = bar->segment_menus.find(id); menu != bar->segment_menus.end()) {
            // select ignores an index past the end, so only negative ones are stopped here, before
            // the cast would turn them into huge values.
            if (index >= 0) menu->second->select(static_cast<std::size_t>(index));
            return;
        }
        auto group = bar->groups.find(id);
        if (group == bar->groups.end() || index < 0 || static_cast<std::size_t>(index) >= group->second->size()) return;
        // Without this the group's own handler would interfere. Going from segment 0 to 2,
        // unchecking 0 would leave none checked and the handler would check it again; checking 2
        // would then be reported as a user's choice.
        Suppress quiet;
        for (std::size_t i = 0; i < group->second->size(); ++i) {
            if (QToolButton* button = (*group->second)[i]) button->setChecked(static_cast<std::int32_t>(i) == index);
        }
    });
}

void vuro_xaml_toolbar_set_text(VuroXamlWindow* window, const char* id, const char* text) {
    entry_void("vuro_xaml_toolbar_set_text", [&] {
        QLineEdit* box = search_box(window, id);
        if (box == nullptr || text == nullptr) return;
        const QString wanted = shell_utf8_to_qstring(text);
        // setText moves the cursor to the end and clears the undo history, so a text that is
        // already there is not set again while the user types.
        if (box->text() != wanted) box->setText(wanted);
    });
}

void vuro_xaml_toolbar_set_suggestions(VuroXamlWindow* window, const char* id, const char* suggestions) {
    entry_void("vuro_xaml_toolbar_set_suggestions", [&] {
        QLineEdit* box = search_box(window, id);
        if (box == nullptr || box->completer() == nullptr) return;
        QStringList list;
        for (const std::string& s : split_suggestions(list_text(suggestions))) list << shell_utf8_to_qstring(s.c_str());
        if (auto* model = qobject_cast<QStringListModel*>(box->completer()->model())) model->setStringList(list);
    });
}

}  // extern "C"
