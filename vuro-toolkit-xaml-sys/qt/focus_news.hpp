// What a screen reader is told as the keyboard moves. Qt tells a reader
// that the widget taking the keyboard took it, right after the widget has
// heard so itself and within the same focus change. For some widgets that
// is not what a reader should hear: the window's focus sink only parks the
// keyboard, and a list or a page holds it for a part of its own (the row it
// is on, the page or the element in it), whose name a reader needs where
// the widget itself is nameless. The layer catches Qt's news of such a
// widget within the focus change and tells it as the widget asks; every
// other news passes on as Qt sent it.
#pragma once

#include <cstdint>

#include <QAccessible>
#include <QPointer>

#include "vuro/base/callables.hpp"

class QObject;
class QWidget;

namespace vuro::xaml::qt {

enum class FocusNews : std::uint8_t {
    as_sent,       // Qt's own
    unheard,       // none: the widget only parks the keyboard
    focused_part,  // as that of the widget's part that has the keyboard, when it has one
};

// How Qt's news of the widget, or of the widget it hands the keyboard on
// to (its focus proxy, as a web view's page), reaches a reader.
void set_focus_news(QWidget* widget, FocusNews news);

// While it lives, Qt's news of the widget or of its part taking the keyboard
// reach a reader only while the widget holds the keyboard: the program
// moving a list's current row while the keyboard is elsewhere (Qt tells of
// the row then) moves no keyboard.
class FocusNewsWithKeyboardOnly {
public:
    explicit FocusNewsWithKeyboardOnly(QWidget* widget);
    ~FocusNewsWithKeyboardOnly();
    FocusNewsWithKeyboardOnly(const FocusNewsWithKeyboardOnly&) = delete;
    FocusNewsWithKeyboardOnly& operator=(const FocusNewsWithKeyboardOnly&) = delete;

private:
    QPointer<QWidget> outer_;
    bool hushing_ = false;
};

// While it lives, the widget is being taken away: a control Qt hands the
// keyboard on to as the widget goes, when it or a widget inside it holds
// the keyboard, is heard only once the calls the program posted have run,
// and only if it still holds the keyboard then.
class KeyboardTakenAway {
public:
    explicit KeyboardTakenAway(const QWidget* leaving);
    ~KeyboardTakenAway();
    KeyboardTakenAway(const KeyboardTakenAway&) = delete;
    KeyboardTakenAway& operator=(const KeyboardTakenAway&) = delete;

private:
    bool taking_ = false;
};

// While it lives, the window comes to the front only for a dialog over it
// to take the keyboard (a question that waited for its window to come back,
// opened in a call posted as it does): Qt gives the window's own control
// the keyboard first, and a reader heard it take it and then the dialog.
// News of the keyboard landing in the window is held until the keyboard
// leaves it; told when this ends with the keyboard still there.
class FocusNewsHeldIn {
public:
    explicit FocusNewsHeldIn(QWidget* window);
    ~FocusNewsHeldIn();
    FocusNewsHeldIn(const FocusNewsHeldIn&) = delete;
    FocusNewsHeldIn& operator=(const FocusNewsHeldIn&) = delete;
};

// While it lives, Qt's news that the widget's name changed does not reach
// a reader: a button given a new label tells of it as its own text changes
// and again as the layer names it by the label, where the name changes once.
class NameNewsHushed {
public:
    explicit NameNewsHushed(QWidget* widget);
    ~NameNewsHushed();
    NameNewsHushed(const NameNewsHushed&) = delete;
    NameNewsHushed& operator=(const NameNewsHushed&) = delete;

private:
    QWidget* outer_widget_;
    bool hushing_ = false;
};

// While it lives, Qt's news that something inside the widget changed (a
// label's new text, a part shown or hidden) is followed, once the loop
// turns, by one call of `changed`, however much news came: a list holding
// the keyboard learns that the row it is on may read anew.
class ContentNewsWatch {
public:
    ContentNewsWatch(QWidget* widget, vuro::SharedFn<void()> changed);
    ~ContentNewsWatch();
    ContentNewsWatch(const ContentNewsWatch&) = delete;
    ContentNewsWatch& operator=(const ContentNewsWatch&) = delete;

private:
    QPointer<QWidget> widget_;
    vuro::SharedFn<void()> changed_;
    ContentNewsWatch* outer_ = nullptr;
    bool watching_ = false;
    bool due_ = false;

    friend void follow_content_news(QObject* about, QAccessible::Event kind);
};

// The widget, taking the keyboard, hands it straight on (a drawing that
// takes no keys, passed over by Tab): Qt's news of it, which comes after
// that of the widget it went to, does not reach a reader.
void hush_news_of_passing_on(QWidget* widget);

// The widget, holding the keyboard, is told to a reader as taking it, as Qt
// would tell of it (or of its part) had it just come to it.
void tell_focus_again(QWidget* widget);

// The widget's content may be replaced while it holds the keyboard (a page
// loaded anew): a reader is then told that the new content's focused part
// took it, where it would be left on a part that is gone.
void follow_content_replacement(QWidget* widget);

// The content of a widget that follows its replacement is to be replaced
// (a page whose site asked to sign in, which the engine answers by loading
// the site's page, its refusal or the question again): while it awaits,
// news of the keyboard landing in the widget is held, as the content it
// would name is gone by the time a reader reads it. Once the load has ended
// the held news is told of the new content, when it is there and named, or
// of what there is after a while.
void await_content_replacement(QWidget* widget, bool awaiting);

}  // namespace vuro::xaml::qt
