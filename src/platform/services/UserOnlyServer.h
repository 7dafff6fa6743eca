#pragma once

#include <QString>

class QLocalServer;

namespace services {

// Starts `server` listening on the local socket `name`, reachable by this user only. A socket file
// left by an app that ended is in the way of a new listener and nobody answers on it: it is
// removed and the listen tried once more. False when the server cannot listen.
bool listenUserOnly(QLocalServer& server, const QString& name);

}  // namespace services
