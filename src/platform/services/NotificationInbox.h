#pragma once

#include <QObject>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

// The desktop's entry point for push payloads: `trevanto --open-notification '{"url": ...}'`
// hands the payload to the app that is running for this user, over a local socket only this
// user can open; when no app runs, the starting app takes the payload itself.
namespace services {

class NotificationInbox : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const nlohmann::json& payload)>;

    // The socket name of the current user's app.
    static std::string defaultName();
    // Sends a payload to the app listening under `name`; false when none answers.
    static bool send(const std::string& name, const nlohmann::json& payload, int timeoutMs = 2000);

    explicit NotificationInbox(std::string name = defaultName());
    ~NotificationInbox() override;

    // Listens for payloads (each is handed to `receiver` on the main thread). A socket left
    // behind by an app that ended is replaced. False when it cannot listen.
    bool listen(Receiver receiver);

    // Largest payload accepted, in bytes.
    static constexpr qint64 maximumSize = 64 * 1024;

private:
    void accept();

    std::string name_;
    std::unique_ptr<QLocalServer> server_;
    Receiver receiver_;
};

}  // namespace services
