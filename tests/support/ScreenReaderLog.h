#pragma once

// What a screen reader would hear from the app in a scope: every accessibility event on its way
// to the reader (after the UI layer's filter), read when it was sent. Qt's offscreen platform
// has no reader, so Qt sends none of its own events there: a test that needs one (a widget's
// focus, a field's text) sends it as Qt would, with `ui::sendAccessibleEvent`.

#include "platform/ui/accessibility/Accessibility.h"

#include <QAccessible>

#include <string>
#include <vector>

namespace testkit {

struct HeardEvent {
    QAccessible::Event type;
    QAccessible::Role role;
    QString name;
    QString value;
    int child;
    QObject* object;
    // A text change's text (inserted, or removed).
    QString text;
};

class ScreenReaderLog {
public:
    ScreenReaderLog() {
        ui::setAccessibleEventListener([this](QAccessibleEvent& event) { record(event); });
    }
    ~ScreenReaderLog() { ui::setAccessibleEventListener({}); }
    ScreenReaderLog(const ScreenReaderLog&) = delete;
    ScreenReaderLog& operator=(const ScreenReaderLog&) = delete;

    const std::vector<HeardEvent>& events() const { return events_; }
    std::vector<HeardEvent> of(QAccessible::Event type) const {
        std::vector<HeardEvent> out;
        for (const HeardEvent& e : events_)
            if (e.type == type) out.push_back(e);
        return out;
    }
    // The texts said without a focus move (notes, waits, screens that arrive).
    std::vector<std::string> announcements() const {
        std::vector<std::string> out;
        for (const HeardEvent& e : events_)
            if (e.type == QAccessible::ObjectShow && e.role == QAccessible::Notification) out.push_back(e.name.toStdString());
        return out;
    }
    void clear() { events_.clear(); }

private:
    void record(QAccessibleEvent& event) {
        QAccessibleInterface* iface = event.accessibleInterface();
        HeardEvent heard{event.type(), iface ? iface->role() : QAccessible::NoRole,
                         iface ? iface->text(QAccessible::Name) : QString(), iface ? iface->text(QAccessible::Value) : QString(),
                         event.child(), event.object(), {}};
        if (event.type() == QAccessible::TextInserted) heard.text = static_cast<QAccessibleTextInsertEvent&>(event).textInserted();
        if (event.type() == QAccessible::TextRemoved) heard.text = static_cast<QAccessibleTextRemoveEvent&>(event).textRemoved();
        if (event.type() == QAccessible::TextUpdated) heard.text = static_cast<QAccessibleTextUpdateEvent&>(event).textInserted();
        events_.push_back(heard);
    }

    std::vector<HeardEvent> events_;
};

}  // namespace testkit
