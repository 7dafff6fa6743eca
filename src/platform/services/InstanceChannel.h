#pragma once

#include <QObject>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace services {

// How a second launch of the app reaches the one that keeps the same data folder: a local
// socket in the user's runtime folder, named after the data folder, that only this user can
// open. The second launch sends one request (a JSON line) and waits for the running app's
// answer ("ok"), which it gives once it has handled the request; a peer of another user is
// dropped unheard.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(const nlohmann::json& request)>;

    // The socket of the app that keeps `dataFolder`: in $XDG_RUNTIME_DIR when it is set, else
    // a name of this user's in the temporary folder (always a path).
    static std::string nameFor(const std::filesystem::path& dataFolder);

    // Sends `request` to the app listening under `name` and waits up to `timeoutMs` for its
    // answer. True only when the app answered that it took the request; false when nobody
    // listens, the connection drops, or no answer comes in time. Needs no Qt application.
    static bool send(const std::string& name, const nlohmann::json& request, int timeoutMs);

    explicit InstanceChannel(std::string name);
    ~InstanceChannel() override;

    // Listens for requests, each handed to `receiver` on the main thread before it is answered.
    // A socket left by an app that ended is replaced. False when it cannot listen.
    bool listen(Receiver receiver);

    // The largest request accepted, in bytes.
    static constexpr qint64 maximumSize = 64 * 1024;

private:
    void accept();
    void serve(QLocalSocket* socket);

    std::string name_;
    std::unique_ptr<QLocalServer> server_;
    Receiver receiver_;
};

}  // namespace services
