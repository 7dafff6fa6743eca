#pragma once

#include <string>

namespace media {

// Serves one accepted connection of the local file server until the peer closes it, asks for its
// close, stays idle for `idleSeconds`, sends something that is no HTTP/1.x request, or the socket
// is shut down: GET and HEAD of `servedPath` answer with `filePath` (ranges as LocalFileServer.h
// says), other paths 404, other methods 405. Leaves the socket open for its owner to close.
void serveFileConnection(int socket, const std::string& filePath, const std::string& servedPath, int idleSeconds = 5);

}  // namespace media
