/*
 * Starts a dbus-daemon of its own from a config file written here, reads the bus address it prints
 * and connects to it under a name for this instance. When asked, it also exports a Service object
 * that records notifications. Each failed step returns early and leaves address_ empty, so
 * running() reports false; the destructor undoes whichever steps succeeded, in reverse order.
 */
#include "FakeNotificationService.h"

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace testkit {

// The object at "/org/freedesktop/Notifications": its slots are the interface's methods.
class FakeNotificationService::Service : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Shown> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }

public slots:
    // The id returned is the count of notifications so far, so the first is 1 and each later one
    // is distinct.
    uint Notify(const QString& appName, uint, const QString& appIcon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap& hints, int) {
        std::lock_guard lock(mutex_);
        shown_.push_back({appName.toStdString(), appIcon.toStdString(),
                          hints.value(QStringLiteral("desktop-entry")).toString().toStdString(), summary.toStdString(),
                          body.toStdString()});
        return static_cast<uint>(shown_.size());
    }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
    // Closing is accepted and ignored; the shown list keeps the entry.
    void CloseNotification(uint) {}

private:
    mutable std::mutex mutex_;
    std::vector<Shown> shown_;
};

FakeNotificationService::FakeNotificationService(bool serveNotifications) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) return;
    // The counter, together with the process id, gives each instance its own config file and
    // connection name.
    static std::atomic<int> serial{0};
    const int number = ++serial;
    configFile_ = (std::filesystem::temp_directory_path() /
                   ("trevanto-bus-" + std::to_string(::getpid()) + "-" + std::to_string(number) + ".conf"))
                      .string();
    // The policy of the stock session bus: QtDBus's connection set-up asks for eavesdropping, and
    // libdbus aborts the process when that is refused.
    std::ofstream(configFile_) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig>\n"
                                  "  <type>session</type>\n"
                                  "  <listen>unix:tmpdir=/tmp</listen>\n"
                                  "  <auth>EXTERNAL</auth>\n"
                                  "  <policy context=\"default\">\n"
                                  "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                  "    <allow eavesdrop=\"true\"/>\n"
                                  "    <allow own=\"*\"/>\n"
                                  "  </policy>\n"
                                  "</busconfig>\n";
    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessChannelMode(QProcess::SeparateChannels);
    // --nofork keeps the daemon a child that QProcess can kill, and --print-address=1 writes its
    // address to standard output.
    daemon_->start(program, {QStringLiteral("--config-file=") + QString::fromStdString(configFile_),
                             QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_->waitForStarted(10000)) return;
    // Reads until a full line arrives, waiting up to 10 s for each read.
    QByteArray line;
    while (!line.contains('\n') && daemon_->waitForReadyRead(10000)) line += daemon_->readAllStandardOutput();
    const std::string address = line.trimmed().toStdString();
    if (address.empty()) return;
    connectionName_ = "fake-notifications-" + std::to_string(number);
    // A named connection of its own, so instances do not share one and the destructor can drop it
    // by name.
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(address), QString::fromStdString(connectionName_));
    if (!bus.isConnected()) return;
    if (serveNotifications) {
        service_ = std::make_unique<Service>();
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), service_.get(),
                                QDBusConnection::ExportAllSlots) ||
            !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
            return;
    }
    // Set only after every step has succeeded, and running() reports exactly this.
    address_ = address;
}

FakeNotificationService::~FakeNotificationService() {
    // The bus is disconnected before service_ is destroyed; then the daemon is killed and waited
    // for, and the config file removed.
    if (!connectionName_.empty()) QDBusConnection::disconnectFromBus(QString::fromStdString(connectionName_));
    service_.reset();
    if (daemon_) {
        daemon_->kill();
        daemon_->waitForFinished(10000);
    }
    if (!configFile_.empty()) std::filesystem::remove(configFile_);
}

std::vector<FakeNotificationService::Shown> FakeNotificationService::shown() const {
    // Empty when notifications were not served or when setup stopped before the service was made.
    return service_ ? service_->shown() : std::vector<Shown>{};
}

}  // namespace testkit

#include "FakeNotificationService.moc"
