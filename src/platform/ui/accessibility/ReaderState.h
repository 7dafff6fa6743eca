#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace ui {

class View;
class ScreenReaderStatus;

// What the UI layer keeps of what it told a screen reader: the last focus, each list's last
// count, the last value, the notices a reader may still ask after, and the listener of tests.
// The application object owns it (it is a child of it), so nothing it points at outlives it
// and it goes with the application.
class ReaderState : public QObject {
    Q_OBJECT

public:
    // The application's, made on first use; null while there is no application.
    static ReaderState* current();

    // Hears every event sent, whether a screen reader is on or not (tests).
    std::function<void(QAccessibleEvent&)> listener;

    // Where the last focus event went; the same place again is not said twice.
    struct FocusPlace {
        QPointer<QObject> object;
        QAccessible::Id id = 0;
        int child = -1;
    };
    FocusPlace lastFocus;

    // A list's count, while the list lives, and how many times the user had acted then.
    struct ListCount {
        QPointer<View> list;
        int count = 0;
        quint64 userActions = 0;
    };
    // The last count each list reported.
    std::map<const View*, ListCount> counts;
    // The lists whose next count a screen said in its own words, with that count.
    std::map<const View*, ListCount> countsTold;

    // The last value change told, and of what.
    QPointer<QObject> lastValueObject;
    QVariant lastValue;

    // A screen that arrived and its title, said unless the focus that follows lands in it (a
    // reader names the screen around a new focus itself).
    QPointer<View> arrivedScreen;
    std::string arrivedTitle;

    // The desktop's word on whether a screen reader runs (ScreenReaderStatus.h), followed from
    // the first question; the bus a test points it at instead of the session bus.
    QPointer<ScreenReaderStatus> screenReader;
    std::optional<std::string> screenReaderBus;

    // The notices still answering a reader, oldest first.
    std::deque<QAccessible::Id> notices;

    // How many times the user acted so far: a key or a button pressed, a wheel turned, or a
    // screen reader's action or value set on the user's behalf.
    quint64 userActions() const { return userActions_; }
    void userActed() { ++userActions_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ReaderState(QObject* application);
    quint64 userActions_ = 0;
};

}  // namespace ui
