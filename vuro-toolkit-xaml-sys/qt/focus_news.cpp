#include "focus_news.hpp"

#include <utility>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QChildEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "common/post_queue.hpp"

namespace vuro::xaml::qt {

namespace {

constexpr const char* focus_news_property = "vuro_a11y_focus_news";
// The content a reader was last told of, by its root's accessible id.
constexpr const char* told_content_property = "vuro_a11y_told_content";
constexpr const char* follows_content_property = "vuro_a11y_follows_content";
// While the content is to be replaced: how far (Replacement), the root of
// the content that goes (0 until news of it was held) and whether news was.
constexpr const char* replacement_property = "vuro_a11y_replacement";
constexpr const char* replaced_content_property = "vuro_a11y_replaced_content";
constexpr const char* news_held_property = "vuro_a11y_news_held";

enum class Replacement : int {
    none,
    loading,   // the content that replaces it is on its way
    arriving,  // its load has ended; the reader's tree may not hold it yet
};

FocusNews focus_news_of(const QWidget& widget) {
    return static_cast<FocusNews>(widget.property(focus_news_property).toInt());
}

QWidget* deepest_focus_proxy(QWidget* widget) {
    while (widget->focusProxy() != nullptr) widget = widget->focusProxy();
    return widget;
}

// The widget whose news the taker's is: the taker itself, or one around it
// that hands the keyboard on to it; null when neither asks for any.
QWidget* news_owner(QWidget* taker) {
    for (QWidget* at = taker; at != nullptr; at = at->isWindow() ? nullptr : at->parentWidget()) {
        if (focus_news_of(*at) != FocusNews::as_sent && (at == taker || deepest_focus_proxy(at) == taker)) return at;
    }
    return nullptr;
}

// A part's calls, for parts the engine builds too: it builds them without
// run-time type information, which the sanitizer's check of a virtual
// call's target reads as a broken object. The calls themselves are sound.
[[gnu::no_sanitize("vptr")]] QObject* object_of(QAccessibleInterface* part) { return part->object(); }
// So for an object the engine builds that takes the keyboard: the item that
// shows a page.
[[gnu::no_sanitize("vptr")]] bool is_widget(const QObject* object) { return object->isWidgetType(); }

// Whether the keyboard's trail from the widget ends at a widget that last
// had it and has it no more (a handler moved it on while it was given):
// Qt asks such a widget for its focused child over and over, until the
// stack ran out, as Tab reached the download question's Download button.
bool trail_ends_where_the_keyboard_left(const QWidget* widget) {
    constexpr int deepest = 64;
    for (int step = 0; step < deepest && !widget->hasFocus(); ++step) {
        const QWidget* next = widget->focusWidget();
        if (next == widget) return true;
        if (next == nullptr || !widget->isAncestorOf(next)) return false;
        widget = next;
    }
    return false;
}

[[gnu::no_sanitize("vptr")]] QAccessibleInterface* focus_child_of(QAccessibleInterface* part) {
    const QObject* object = object_of(part);
    if (object != nullptr && is_widget(object) &&
        trail_ends_where_the_keyboard_left(static_cast<const QWidget*>(object)))
        return nullptr;
    return part->focusChild();
}

// The chain of the widget's parts that have the keyboard, outermost first.
std::vector<QAccessibleInterface*> focused_chain(QWidget* widget) {
    constexpr std::size_t deepest = 64;  // a content whose answers go round ends the search
    std::vector<QAccessibleInterface*> chain;
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(widget);
    QAccessibleInterface* at = own;
    while (at != nullptr && chain.size() < deepest) {
        QAccessibleInterface* inside = focus_child_of(at);
        if (inside == nullptr || inside == at || inside == own) break;
        chain.push_back(inside);
        at = inside;
    }
    return chain;
}

// The outermost focused part that is no widget: the content's root (a
// page's document), replaced with the content.
QAccessible::Id content_root_id(const std::vector<QAccessibleInterface*>& chain) {
    for (QAccessibleInterface* part : chain) {
        const QObject* object = object_of(part);
        if (object == nullptr || !object->isWidgetType()) return QAccessible::uniqueId(part);
    }
    return 0;
}

void hush_repeats_of(QWidget* holder, QAccessibleInterface* part);

Replacement replacement_of(const QWidget* holder) {
    return static_cast<Replacement>(holder->property(replacement_property).toInt());
}

QAccessible::Id replaced_content(const QWidget* holder) { return holder->property(replaced_content_property).toUInt(); }

void end_replacement(QWidget* holder);
bool tell_replacement_once_come(QWidget* holder);

void tell_focused_part(QWidget* owner, const std::vector<QAccessibleInterface*>& chain) {
    owner->setProperty(told_content_property, content_root_id(chain));
    QAccessibleEvent news(chain.back(), QAccessible::Focus);
    QAccessible::updateAccessibility(&news);
    hush_repeats_of(owner, chain.back());
}

// The catcher of Qt's focus news stands in front of the handler that sends
// Qt's news on while something awaits or hushes news: Qt's news of the
// widget that just took the keyboard, awaited between the focus change's
// signal and the news, which Qt sends within the same change; or the news
// of a widget the program changes while it does not hold the keyboard.
// What it does not catch it passes on.
struct NewsCatcher {
    QPointer<QWidget> taker;
    QPointer<QWidget> owner;
    FocusNews news = FocusNews::as_sent;
    bool part_told = false;   // Qt told of a part itself (an item view of its current row)
    std::uint64_t round = 0;  // while news is awaited, which change's
    QPointer<QWidget> hushed;
    QWidget* name_hushed = nullptr;  // Qt's news of its name change is not passed on
    // Widgets that handed the keyboard straight on as they took it: Qt
    // tells of each after the one it went to, until the loop turns.
    std::vector<QPointer<QWidget>> passed_on;
    ContentNewsWatch* content = nullptr;  // the innermost watch of a content's news
    // The content's part a reader was last told took the keyboard, and the
    // widget holding it: the content telling of that part again while its
    // widget keeps the keyboard (a page given the keyboard by Tab tells of
    // its document once it has moved its own focus there) is no news.
    QPointer<QWidget> repeat_holder;
    QAccessible::Id repeated_part = 0;
    // A widget given the keyboard by a press of the mouse or back as a popup
    // closes, whose news waits until what the press or the popup's choice
    // asked for has run; whether Qt sent any meanwhile.
    QPointer<QWidget> held;
    bool holding = false;
    bool held_news = false;
    bool held_part_told = false;
    // The window whose news of the keyboard landing in it is held, by whom,
    // and whether any came meanwhile.
    QPointer<QWidget> held_window;
    const FocusNewsHeldIn* window_holder = nullptr;
    bool held_window_news = false;
    // The widget whose new content is arriving while news of it is held,
    // and whether the catcher stands in front for it.
    QPointer<QWidget> arriving;
    bool arrival_followed = false;
    // While above 0, the control that had the keyboard is being taken away,
    // and Qt hands the keyboard on to the next control as it goes.
    int taking_away = 0;
    int users = 0;
    QAccessible::UpdateHandler outer = nullptr;
};

NewsCatcher& news_catcher() {
    static NewsCatcher catcher;
    return catcher;
}

void catch_focus_news(QAccessibleEvent* event);

}  // namespace

void follow_content_news(QObject* about, QAccessible::Event kind) {
    ContentNewsWatch* watch = news_catcher().content;
    if (watch == nullptr || watch->due_ || watch->widget_.isNull() || about == nullptr || !about->isWidgetType())
        return;
    if (kind != QAccessible::NameChanged && kind != QAccessible::ObjectShow && kind != QAccessible::ObjectHide) return;
    if (!watch->widget_->isAncestorOf(static_cast<QWidget*>(about))) return;
    watch->due_ = true;
    QTimer::singleShot(0, watch->widget_, [watch, widget = watch->widget_] {
        // The watch lives as long as the news catcher knows it, and its widget with it.
        if (news_catcher().content != watch || widget.isNull()) return;
        watch->due_ = false;
        watch->changed_();
    });
}

namespace {

void use_news_catcher() {
    NewsCatcher& catcher = news_catcher();
    if (catcher.users++ == 0) catcher.outer = QAccessible::installUpdateHandler(&catch_focus_news);
}

void release_news_catcher() {
    NewsCatcher& catcher = news_catcher();
    if (--catcher.users == 0) QAccessible::installUpdateHandler(catcher.outer);
}

// While a reader listens, the catcher stands in front and its field holds
// the value, until stop_catching_with puts back the one it held before;
// answers whether it stood in front.
template <class Field, class Value>
bool catch_with(Field NewsCatcher::*field, const Value& value) {
    if (!QAccessible::isActive()) return false;
    use_news_catcher();
    news_catcher().*field = value;
    return true;
}

template <class Field, class Value>
void stop_catching_with(Field NewsCatcher::*field, const Value& outer) {
    news_catcher().*field = outer;
    release_news_catcher();
}

void stop_awaiting_news() {
    NewsCatcher& catcher = news_catcher();
    if (catcher.round == 0) return;
    catcher.taker = nullptr;
    catcher.owner = nullptr;
    catcher.round = 0;
    release_news_catcher();
}

bool holds_keyboard(QWidget* widget) {
    QWidget* focused = QApplication::focusWidget();
    return widget != nullptr && focused != nullptr && (focused == widget || focused == deepest_focus_proxy(widget));
}

void stop_hushing_repeats() {
    NewsCatcher& catcher = news_catcher();
    if (catcher.repeated_part == 0) return;
    catcher.repeated_part = 0;
    catcher.repeat_holder = nullptr;
    release_news_catcher();
}

void hush_repeats_of(QWidget* holder, QAccessibleInterface* part) {
    const QObject* object = object_of(part);
    if (object != nullptr && object->isWidgetType()) return;  // a widget's own news says what Qt means
    stop_hushing_repeats();
    if (!QAccessible::isActive() || !holds_keyboard(holder)) return;
    use_news_catcher();
    news_catcher().repeat_holder = holder;
    news_catcher().repeated_part = QAccessible::uniqueId(part);
}

// Whether the focus news is the content's repeat of the part last told.
bool repeats_told_part(QAccessibleEvent* event) {
    NewsCatcher& catcher = news_catcher();
    if (catcher.repeated_part == 0) return false;
    const QObject* about = event->object();
    if ((about == nullptr || !about->isWidgetType()) && holds_keyboard(catcher.repeat_holder) &&
        QAccessible::uniqueId(event->accessibleInterface()) == catcher.repeated_part)
        return true;
    stop_hushing_repeats();
    return false;
}

bool lands_in_held_window() {
    const QWidget* focused = QApplication::focusWidget();
    const QPointer<QWidget>& window = news_catcher().held_window;
    return !window.isNull() && focused != nullptr && focused->window() == window;
}

// Answers whether news came while it held.
bool stop_holding_window_news() {
    NewsCatcher& catcher = news_catcher();
    if (catcher.window_holder == nullptr) return false;
    const bool news = catcher.held_window_news;
    catcher.held_window = nullptr;
    catcher.window_holder = nullptr;
    catcher.held_window_news = false;
    release_news_catcher();
    return news;
}

// The content's own news of its root, while its widget, holding the
// keyboard, awaits the content that replaces it and holds the news of it.
bool holds_news_of_awaited_content(QAccessibleEvent* event) {
    const QObject* about = event->object();
    if (about != nullptr && about->isWidgetType()) return false;
    QWidget* focused = QApplication::focusWidget();
    QWidget* owner = focused == nullptr ? nullptr : news_owner(focused);
    if (owner == nullptr || replacement_of(owner) == Replacement::none) return false;
    const QAccessible::Id replaced = replaced_content(owner);
    return replaced != 0 && QAccessible::uniqueId(event->accessibleInterface()) == replaced;
}

void pass_news_on(QAccessibleEvent* event) {
    const QAccessible::UpdateHandler catcher = QAccessible::installUpdateHandler(news_catcher().outer);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(catcher);
}

// The widget the news is of, or that holds the object it is of. Only the
// objects are asked: the engine builds the accessible parts of a page
// without run-time type information.
QWidget* widget_of(const QAccessibleEvent* event) {
    for (QObject* object = event->object(); object != nullptr; object = object->parent()) {
        if (object->isWidgetType()) return static_cast<QWidget*>(object);
    }
    return nullptr;
}

// Whether a question stands over the widget's window and holds the keyboard:
// the widget then takes none, whatever moves among the window's controls
// (a tab brought to the front behind a download's question).
bool under_question(const QWidget* widget) {
    const QWidget* question = QApplication::activeModalWidget();
    if (widget == nullptr || question == nullptr || !question->isVisible() || question->isAncestorOf(widget) ||
        question == widget)
        return false;
    if (question->windowModality() == Qt::ApplicationModal) return true;
    for (const QWidget* over = question->parentWidget(); over != nullptr; over = over->parentWidget()) {
        if (over->window() == widget->window()) return true;
    }
    return false;
}

void catch_focus_news(QAccessibleEvent* event) {
    NewsCatcher& catcher = news_catcher();
    QObject* about = event->object();
    follow_content_news(about, event->type());
    // The new content named (a page by its title, which comes after it) reads as it should.
    if (event->type() == QAccessible::NameChanged && (about == nullptr || !about->isWidgetType()) &&
        !catcher.arriving.isNull())
        QTimer::singleShot(0, catcher.arriving, [holder = catcher.arriving] {
            if (!holder.isNull() && replacement_of(holder) == Replacement::arriving) tell_replacement_once_come(holder);
        });
    if (event->type() == QAccessible::NameChanged && about != nullptr && about == catcher.name_hushed) return;
    if (event->type() != QAccessible::Focus) return pass_news_on(event);
    if (under_question(widget_of(event))) return;
    if (lands_in_held_window()) {
        catcher.held_window_news = true;
        return;
    }
    if (repeats_told_part(event)) return;
    if (holds_news_of_awaited_content(event)) return;
    if (catcher.holding && about != nullptr && about == catcher.held) {
        // Qt's news of the part with the keyboard (a list's row) says it all, and at once.
        if (event->child() >= 0) {
            catcher.held_part_told = true;
            return pass_news_on(event);
        }
        catcher.held_news = true;
        return;
    }
    if (about != nullptr && about == catcher.hushed && !catcher.hushed->hasFocus()) return;
    if (about != nullptr && std::erase_if(catcher.passed_on, [about](const QPointer<QWidget>& widget) {
                                return widget.data() == about && !widget->hasFocus();
                            }) > 0)
        return;
    if (catcher.taker.isNull() || about != catcher.taker) return pass_news_on(event);
    if (event->child() >= 0) {
        catcher.part_told = true;
        return pass_news_on(event);
    }
    const FocusNews news = catcher.news;
    const bool part_told = catcher.part_told;
    const QPointer<QWidget> owner = catcher.owner;
    stop_awaiting_news();
    if (news == FocusNews::unheard || part_told) return;
    const std::vector<QAccessibleInterface*> chain =
        owner.isNull() ? std::vector<QAccessibleInterface*>{} : focused_chain(owner);
    if (const Replacement replacement = owner.isNull() ? Replacement::none : replacement_of(owner);
        replacement != Replacement::none) {
        // The first content the keyboard lands in is the one that goes; the
        // new one may come in a widget of its own, blank until its load ends.
        owner->setProperty(news_held_property, true);
        if (replaced_content(owner) == 0) owner->setProperty(replaced_content_property, content_root_id(chain));
        if (replacement == Replacement::arriving) tell_replacement_once_come(owner);
        return;
    }
    if (chain.empty()) return pass_news_on(event);
    tell_focused_part(owner, chain);
}

void await_news_of(QWidget* taker, QWidget* owner) {
    NewsCatcher& catcher = news_catcher();
    if (catcher.round != 0 && catcher.taker == taker) return;
    stop_awaiting_news();
    use_news_catcher();
    catcher.taker = taker;
    catcher.owner = owner;
    catcher.news = focus_news_of(*owner);
    catcher.part_told = false;
    static std::uint64_t rounds = 0;
    const std::uint64_t round = catcher.round = ++rounds;
    // A change that sends no news (a menu's) leaves nothing awaited beyond it.
    QTimer::singleShot(0, qApp, [round] {
        if (news_catcher().round == round) stop_awaiting_news();
    });
}

// A widget that takes the keyboard itself awaits Qt's news from as it hears
// so, before its own handling of the change (a list's, which tells of its
// current row); one that hands it on, from the change's signal.
class FocusInWatch final : public QObject {
public:
    explicit FocusInWatch(QWidget* widget) : QObject(widget), widget_(widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (target == widget_ && event->type() == QEvent::FocusIn && QAccessible::isActive())
            await_news_of(widget_, widget_);
        return false;
    }

private:
    QWidget* widget_;
};

// The click on a sheet's Done that closes the sheet, or a menu's Hide
// Toolbar that hides the bar of the button the menu came from, takes away
// the widget that took the keyboard for it, and a reader told of that
// widget reads one gone by the time it asks. So the news of a widget
// given the keyboard by a press, or back as a popup closes, waits until the
// mouse is up and the calls the click or the choice posted have run, and is
// told then only if the widget still holds the keyboard; where it went
// instead Qt tells as always. So too for the control Qt hands the keyboard
// on to as the one that had it is taken away (an error page's Try Again,
// whose page takes the keyboard once the program has run what it posted).
void tell_held_news() {
    NewsCatcher& catcher = news_catcher();
    if (!catcher.holding) return;
    const QPointer<QWidget> held = catcher.held;
    const bool news = catcher.held_news && !catcher.held_part_told;
    catcher.holding = false;
    catcher.held = nullptr;
    catcher.held_news = false;
    catcher.held_part_told = false;
    release_news_catcher();
    if (news && !held.isNull() && held->hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent told(held.data(), QAccessible::Focus);
        pass_news_on(&told);
    }
}

// A posted call may post the next (the click's handler the framework's
// update, and that the layout's): at most so many turns are waited for.
constexpr int settling_turns = 16;

void tell_held_news_once_settled(int turns_left) {
    QTimer::singleShot(0, qApp, [turns_left] {
        NewsCatcher& catcher = news_catcher();
        if (!catcher.holding || QApplication::mouseButtons() != Qt::NoButton) return;  // the release resumes it
        if (post_queue().size() > 0 && turns_left > 0) return tell_held_news_once_settled(turns_left - 1);
        tell_held_news();
    });
}

void hold_news_of(QWidget* taker) {
    NewsCatcher& catcher = news_catcher();
    if (catcher.holding) tell_held_news();
    use_news_catcher();
    catcher.holding = true;
    catcher.held = taker;
    catcher.held_news = false;
    catcher.held_part_told = false;
    // The release's own handling comes after the turn this waits for.
    tell_held_news_once_settled(settling_turns);
}

class ClickFocusWatch final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* target, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusIn && QAccessible::isActive() && is_widget(target)) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            auto* taker = static_cast<QWidget*>(target);
            // A popup's own list given the keyboard as it opens is heard at once.
            const bool in_popup = (taker->window()->windowType() & Qt::Popup) == Qt::Popup;
            const bool handed_on =
                reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason || news_catcher().taking_away > 0;
            if (handed_on && !in_popup && news_owner(taker) == nullptr) hold_news_of(taker);
        } else if (type == QEvent::MouseButtonRelease && news_catcher().holding) {
            tell_held_news_once_settled(settling_turns);
        }
        return false;
    }
};

void watch_focus_changes() {
    static bool watching = false;
    if (std::exchange(watching, true)) return;
    qApp->installEventFilter(new ClickFocusWatch(qApp));
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (news_catcher().holding && now != news_catcher().held) tell_held_news();
        if (!news_catcher().held_window.isNull() && (now == nullptr || now->window() != news_catcher().held_window))
            stop_holding_window_news();
        if (!holds_keyboard(news_catcher().repeat_holder)) stop_hushing_repeats();
        if (now == nullptr || !QAccessible::isActive()) return;
        if (QWidget* owner = news_owner(now)) await_news_of(now, owner);
    });
}

void end_replacement(QWidget* holder) {
    holder->setProperty(replacement_property, static_cast<int>(Replacement::none));
    holder->setProperty(replaced_content_property, 0u);
    holder->setProperty(news_held_property, false);
    NewsCatcher& catcher = news_catcher();
    if (catcher.arriving != holder || !std::exchange(catcher.arrival_followed, false)) return;
    catcher.arriving = nullptr;
    release_news_catcher();
}

// Tells the held news once the keyboard is in content other than the one
// that went, named, as a page is by its title; answers whether it is over,
// told or with the keyboard gone.
bool tell_replacement_once_come(QWidget* holder) {
    if (!holds_keyboard(holder)) {
        end_replacement(holder);
        return true;
    }
    const std::vector<QAccessibleInterface*> chain = focused_chain(holder);
    const QAccessible::Id root = content_root_id(chain);
    if (root == 0 || root == replaced_content(holder) || chain.back()->text(QAccessible::Name).isEmpty()) return false;
    end_replacement(holder);
    tell_focused_part(holder, chain);
    return true;
}

// A page's document is an object of the widget that shows it: one added
// there may be new content, read once the engine has built it.
class ContentReplacementWatch final : public QObject {
public:
    explicit ContentReplacementWatch(QWidget* holder) : QObject(holder), holder_(holder) {
        holder->installEventFilter(this);
    }

    bool eventFilter(QObject* target, QEvent* event) override {
        if (target == holder_ && event->type() == QEvent::ChildAdded &&
            !static_cast<QChildEvent*>(event)->child()->isWidgetType() && QAccessible::isActive())
            QTimer::singleShot(0, this, [this] { tell_if_replaced(); });
        return false;
    }

private:
    void tell_if_replaced() {
        QWidget* focused = QApplication::focusWidget();
        if (focused == nullptr || (focused != holder_ && focused != deepest_focus_proxy(holder_))) return;
        const std::vector<QAccessibleInterface*> chain = focused_chain(holder_);
        const QAccessible::Id root = content_root_id(chain);
        if (root == 0 || holder_->property(told_content_property).toUInt() == root) return;
        switch (replacement_of(holder_)) {
            case Replacement::loading: return;  // told once the load ends
            case Replacement::arriving: tell_replacement_once_come(holder_); return;
            case Replacement::none: break;
        }
        tell_focused_part(holder_, chain);
    }

    QWidget* holder_;
};

}  // namespace

NameNewsHushed::NameNewsHushed(QWidget* widget)
    : outer_widget_(news_catcher().name_hushed), hushing_(catch_with(&NewsCatcher::name_hushed, widget)) {}

NameNewsHushed::~NameNewsHushed() {
    if (hushing_) stop_catching_with(&NewsCatcher::name_hushed, outer_widget_);
}

ContentNewsWatch::ContentNewsWatch(QWidget* widget, vuro::SharedFn<void()> changed)
    : widget_(widget),
      changed_(std::move(changed)),
      outer_(news_catcher().content),
      watching_(catch_with(&NewsCatcher::content, this)) {}

ContentNewsWatch::~ContentNewsWatch() {
    if (watching_) stop_catching_with(&NewsCatcher::content, outer_);
}

KeyboardTakenAway::KeyboardTakenAway(const QWidget* leaving) {
    const QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr || (focused != leaving && !leaving->isAncestorOf(focused))) return;
    taking_ = catch_with(&NewsCatcher::taking_away, news_catcher().taking_away + 1);
}

KeyboardTakenAway::~KeyboardTakenAway() {
    if (taking_) stop_catching_with(&NewsCatcher::taking_away, news_catcher().taking_away - 1);
}

void set_focus_news(QWidget* widget, FocusNews news) {
    const bool watched = focus_news_of(*widget) != FocusNews::as_sent;
    widget->setProperty(focus_news_property, static_cast<int>(news));
    watch_focus_changes();
    if (!watched && news != FocusNews::as_sent) new FocusInWatch(widget);
}

FocusNewsHeldIn::FocusNewsHeldIn(QWidget* window) {
    if (!QAccessible::isActive()) return;
    watch_focus_changes();
    stop_holding_window_news();
    use_news_catcher();
    NewsCatcher& catcher = news_catcher();
    catcher.held_window = window;
    catcher.window_holder = this;
}

FocusNewsHeldIn::~FocusNewsHeldIn() {
    if (news_catcher().window_holder != this) return;
    QWidget* focused = QApplication::focusWidget();
    const bool stayed = focused != nullptr && focused->window() == news_catcher().held_window;
    if (stop_holding_window_news() && stayed) tell_focus_again(focused);
}

FocusNewsWithKeyboardOnly::FocusNewsWithKeyboardOnly(QWidget* widget)
    : outer_(news_catcher().hushed), hushing_(catch_with(&NewsCatcher::hushed, widget)) {}

FocusNewsWithKeyboardOnly::~FocusNewsWithKeyboardOnly() {
    if (hushing_) stop_catching_with(&NewsCatcher::hushed, outer_);
}

void hush_news_of_passing_on(QWidget* widget) {
    if (!QAccessible::isActive()) return;
    use_news_catcher();
    news_catcher().passed_on.emplace_back(widget);
    QTimer::singleShot(0, qApp, [widget = QPointer<QWidget>(widget)] {
        std::erase_if(news_catcher().passed_on,
                      [&](const QPointer<QWidget>& kept) { return kept.isNull() || kept == widget; });
        release_news_catcher();
    });
}

void tell_focus_again(QWidget* widget) {
    if (!QAccessible::isActive() || !widget->hasFocus()) return;
    QWidget* taker = QApplication::focusWidget();
    QWidget* owner = news_owner(taker);
    if (owner != nullptr && focus_news_of(*owner) == FocusNews::unheard) return;
    const std::vector<QAccessibleInterface*> chain =
        owner == nullptr ? std::vector<QAccessibleInterface*>{} : focused_chain(owner);
    if (!chain.empty()) return tell_focused_part(owner, chain);
    QAccessibleEvent news(taker, QAccessible::Focus);
    QAccessible::updateAccessibility(&news);
}

void await_content_replacement(QWidget* widget, bool awaiting) {
    if (!widget->property(follows_content_property).toBool()) return;
    const Replacement replacement = replacement_of(widget);
    if (awaiting) {
        if (replacement == Replacement::loading) return;
        end_replacement(widget);
        widget->setProperty(replacement_property, static_cast<int>(Replacement::loading));
        return;
    }
    if (replacement != Replacement::loading) return;
    if (!widget->property(news_held_property).toBool() || !holds_keyboard(widget) || !QAccessible::isActive())
        return end_replacement(widget);
    widget->setProperty(replacement_property, static_cast<int>(Replacement::arriving));
    NewsCatcher& catcher = news_catcher();
    if (!catcher.arriving.isNull() && catcher.arriving != widget) end_replacement(catcher.arriving);
    if (!std::exchange(catcher.arrival_followed, true)) use_news_catcher();
    catcher.arriving = widget;
    if (tell_replacement_once_come(widget)) return;
    // The engine builds the reader's tree of the new content apart, after
    // the load: it is told as it comes, or what there is once a reader's
    // patience would have run out.
    constexpr int patience_ms = 1000;
    QTimer::singleShot(patience_ms, widget, [widget] {
        if (replacement_of(widget) != Replacement::arriving) return;
        end_replacement(widget);
        if (holds_keyboard(widget)) tell_focus_again(QApplication::focusWidget());
    });
}

void follow_content_replacement(QWidget* widget) {
    if (widget->property(follows_content_property).toBool()) return;
    widget->setProperty(follows_content_property, true);
    new ContentReplacementWatch(widget);
}

}  // namespace vuro::xaml::qt
