#pragma once

#include <cstdint>
#include <string>

struct MHD_Connection;

namespace media {

// How a request of the local file server was answered.
struct Answered {
    enum class Kind {
        body,    // with bytes of the file (GET of a whole file or a range)
        noBody,  // with a head only (HEAD, 404, 405, 416)
        failed,  // not at all: the connection must end
    };
    Kind kind = Kind::failed;
    int file = -1;          // for a body: the descriptor it is sent from, open while the answer lasts
    std::uint64_t end = 0;  // for a body: the offset after its last byte
};

// Queues the answer to one request whose head arrived: GET and HEAD of `servedPath` with
// `filePath` (ranges as LocalFileServer.h says), other paths 404, other methods 405. The file is
// opened without waiting (a FIFO or device put in its place must not hold the server) and must be
// a regular file, else 404.
Answered answerFileRequest(MHD_Connection* connection, const char* path, const char* method,
                           const std::string& filePath, const std::string& servedPath);

}  // namespace media
