#pragma once
// nginx (Debian's package) as a peer for benchmarks: one server on 127.0.0.1 serving a folder,
// a child process of the benchmark with everything it writes in a folder of its own. The project
// itself does not install nginx (apt-get install nginx, or nginx-light); `findProgram` tells
// whether it is there.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchsupport {

// The program's full path from PATH, or from the sbin folders a user's PATH may lack.
inline std::optional<std::string> findProgram(const std::string& name) {
    std::vector<std::string> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream list(path);
        for (std::string folder; std::getline(list, folder, ':');) folders.push_back(folder);
    }
    folders.insert(folders.end(), {"/usr/sbin", "/usr/local/sbin"});
    for (const auto& folder : folders) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return std::nullopt;
}

inline bool acceptsConnections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

inline int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// nginx with its default worker count and sendfile, serving `root`; its configuration, logs and
// temporary folders live in `prefix`; `httpLines` are added to its http block (types, headers), so
// that it answers with the same header fields as the server it is measured against. Stopped
// (gracefully) when destroyed.
class NginxServer {
public:
    NginxServer(const std::string& program, const std::filesystem::path& root, const std::filesystem::path& prefix,
                const std::string& httpLines = {})
        : port_(freeLoopbackPort()) {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::create_directories(prefix / "logs", ec);
        std::ofstream conf(prefix / "nginx.conf");
        // Started by root, nginx's workers would take another user that may not read `root`.
        if (::geteuid() == 0) conf << "user root;\n";
        conf << "worker_processes auto;\n"
             << "pid " << (prefix / "nginx.pid").string() << ";\n"
             << "error_log " << (prefix / "logs/error.log").string() << " warn;\n"
             << "events { worker_connections 1024; }\n"
             << "http {\n"
             << "  access_log off;\n"
             << "  sendfile on;\n"
             << "  client_body_temp_path " << (prefix / "body").string() << ";\n"
             << "  proxy_temp_path " << (prefix / "proxy").string() << ";\n"
             << "  fastcgi_temp_path " << (prefix / "fastcgi").string() << ";\n"
             << "  uwsgi_temp_path " << (prefix / "uwsgi").string() << ";\n"
             << "  scgi_temp_path " << (prefix / "scgi").string() << ";\n"
             << "  default_type application/octet-stream;\n"
             << httpLines
             << "  server {\n"
             << "    listen 127.0.0.1:" << port_ << ";\n"
             << "    root " << root.string() << ";\n"
             << "  }\n"
             << "}\n";
        conf.close();
        const std::vector<std::string> arguments = {program, "-p", prefix.string(), "-e",
                                                    (prefix / "logs/error.log").string(), "-c",
                                                    (prefix / "nginx.conf").string(), "-g", "daemon off;"};
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (port_ == 0 || posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
        for (int i = 0; pid_ > 0 && i < 500 && !acceptsConnections(port_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~NginxServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGQUIT);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool running() const { return pid_ > 0 && acceptsConnections(port_); }
    // The address of `path` (from the root, starting with "/").
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    int port_;
    pid_t pid_ = -1;
};

}  // namespace benchsupport
