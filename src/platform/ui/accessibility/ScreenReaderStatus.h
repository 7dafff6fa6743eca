#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <string>

namespace ui {

// Whether a screen reader runs on the desktop, as the desktop's accessibility bus says it
// (the "ScreenReaderEnabled" property of org.a11y.Status at /org/a11y/bus of org.a11y.Bus, on
// the session bus): Qt's accessibility is also on when only the accessibility bus runs, with
// no reader listening. The property is read once and followed as it changes.
class ScreenReaderStatus : public QObject {
    Q_OBJECT

public:
    // Follows the property on the bus at `busAddress` (empty: the session bus).
    explicit ScreenReaderStatus(const std::string& busAddress, QObject* parent = nullptr);
    ~ScreenReaderStatus() override;
    ScreenReaderStatus(const ScreenReaderStatus&) = delete;
    ScreenReaderStatus& operator=(const ScreenReaderStatus&) = delete;

    // What the bus said last; unknown until it answered (or when it cannot be asked).
    std::optional<bool> enabled() const { return enabled_; }

private slots:
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    void ask();

    // The name of a connection of its own (to a bus given by address), made before it.
    std::string connectionName_;
    QDBusConnection bus_;
    std::optional<bool> enabled_;
    // Bumped by each change and each question: an answer to an older question is stale.
    quint64 generation_ = 0;
};

// True while a screen reader listens to the app: Qt's accessibility is on and the desktop says a
// screen reader runs, or a test's listener hears the events (setAccessibleEventListener). The
// first question starts following the desktop's status (followScreenReader).
bool screenReaderListens();
// Starts following the desktop's status, when Qt's accessibility is on, so that the answer is
// there when it is first needed (a screen whose behaviour depends on it appears).
void followScreenReader();
// Tests: the bus whose accessibility status is followed from now on, whatever Qt's
// accessibility says (empty: back to the session bus, followed while Qt's accessibility is on).
void setScreenReaderBus(const std::string& busAddress);

}  // namespace ui
