#pragma once

#include "platform/media/cast/CastMessage.pb.h"

#include <QByteArray>

#include <optional>
#include <string>
#include <vector>

namespace media::castwire {

// Namespaces of the Cast v2 channel.
inline constexpr const char* kConnection = "urn:x-cast:com.google.cast.tp.connection";
inline constexpr const char* kHeartbeat = "urn:x-cast:com.google.cast.tp.heartbeat";
inline constexpr const char* kReceiver = "urn:x-cast:com.google.cast.receiver";
inline constexpr const char* kMedia = "urn:x-cast:com.google.cast.media";
// The receiver platform's own end of the channel.
inline constexpr const char* kReceiverId = "receiver-0";

// The channel's limit for one message (the 4-byte length excluded).
inline constexpr size_t kMaxMessageSize = 64 * 1024;

// One message with a UTF-8 (JSON) payload.
cast_channel::CastMessage textMessage(const std::string& source, const std::string& destination,
                                      const std::string& ns, const std::string& payload);

// The message as it goes on the wire: a 4-byte big-endian length, then the protobuf bytes.
QByteArray frame(const cast_channel::CastMessage& message);

// Collects bytes from the socket and cuts them into messages.
class FrameReader {
public:
    void append(const QByteArray& bytes) { buffer_.append(bytes); }
    // The next complete message, if there is one. A frame longer than the limit or bytes
    // that are not a message put the reader in error; the channel must then be closed.
    std::optional<cast_channel::CastMessage> next();
    bool failed() const { return failed_; }

private:
    QByteArray buffer_;
    bool failed_ = false;
};

}  // namespace media::castwire
