#pragma once

// The network stack under HttpSession and UrlSession: one libcurl multi handle driven by the
// event loop of the thread that made it (socket notifiers and a timer), running one easy handle
// per hop. Not for use outside src/platform/net.

#include "platform/net/http/HttpHop.h"

#include <curl/curl.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QObject;
class QSocketNotifier;
class QTimer;

namespace net::detail {

class HttpStack {
public:
    using Done = std::function<void(HopAnswer)>;

    // Call on a thread with a running Qt event loop; use and delete the stack there only.
    HttpStack();
    // Hops still running end here; their completions are dropped without being called.
    ~HttpStack();
    HttpStack(const HttpStack&) = delete;
    HttpStack& operator=(const HttpStack&) = delete;

    // Runs the hop. `done` runs later on this thread, never inside this call. A hop that brings
    // nothing either way for `idleLimit` ends as timed out. At most six hops run at a time to
    // one origin; later ones wait their turn (their time-out starts when they start).
    void start(std::unique_ptr<HttpHop> hop, std::chrono::milliseconds idleLimit, Done done);

private:
    struct Running {
        std::unique_ptr<HttpHop> hop;
        std::chrono::milliseconds idleLimit;
        Done done;
        std::string origin;
        QTimer* watchdog = nullptr;
    };
    struct Waiting {
        std::unique_ptr<HttpHop> hop;
        std::chrono::milliseconds idleLimit;
        Done done;
    };
    struct Socket {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long milliseconds, void* self);
    void watchSocket(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void launch(std::string origin, Waiting waiting);
    void checkIdle(CURL* easy);
    void collectFinished();
    void end(std::vector<std::pair<Running, HopAnswer>> ended);
    void release(const std::string& origin);

    CURLM* multi_ = nullptr;
    std::unique_ptr<QObject> context_;  // parent of the notifiers and timers
    QTimer* curlTimer_ = nullptr;
    std::map<curl_socket_t, Socket> sockets_;
    std::map<CURL*, Running> running_;
    std::map<std::string, int> perOrigin_;
    std::map<std::string, std::deque<Waiting>> waiting_;
    std::shared_ptr<bool> alive_;  // gone with the stack (a completion may delete it)
};

}  // namespace net::detail
