/*
 * Listens on a user-only local socket, clearing a stale socket file once before retrying.
 */
#include "platform/services/UserOnlyServer.h"

#include <QLocalServer>

namespace services {

bool listenUserOnly(QLocalServer& server, const QString& name) {
    // Set before listen so the socket is created user-only.
    server.setSocketOptions(QLocalServer::UserAccessOption);
    if (server.listen(name)) return true;
    QLocalServer::removeServer(name);
    return server.listen(name);
}

}  // namespace services
