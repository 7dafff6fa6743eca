/*
 * Encodes and decodes the Cast v2 wire format. textMessage builds a message with a string payload,
 * and frame prefixes its serialized bytes with their length. FrameReader buffers incoming bytes
 * and returns one parsed message per complete frame, in arrival order.
 */
#include "platform/media/cast/CastFraming.h"

#include <QtEndian>

namespace media::castwire {

cast_channel::CastMessage textMessage(const std::string& source, const std::string& destination,
                                      const std::string& ns, const std::string& payload) {
    cast_channel::CastMessage message;
    message.set_protocol_version(cast_channel::CastMessage::CASTV2_1_0);
    message.set_source_id(source);
    message.set_destination_id(destination);
    message.set_namespace_(ns);
    message.set_payload_type(cast_channel::CastMessage::STRING);
    message.set_payload_utf8(payload);
    return message;
}

QByteArray frame(const cast_channel::CastMessage& message) {
    const std::string body = message.SerializeAsString();
    QByteArray bytes(4, '\0');
    // The length counts only the protobuf body: a 300-byte body gets the prefix 00 00 01 2C.
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), bytes.data());
    bytes.append(body.data(), static_cast<qsizetype>(body.size()));
    return bytes;
}

std::optional<cast_channel::CastMessage> FrameReader::next() {
    // Once failed, the reader returns nothing from then on, even when complete frames follow.
    if (failed_ || buffer_.size() < 4) return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(buffer_.constData());
    if (length > kMaxMessageSize) {
        failed_ = true;
        return std::nullopt;
    }
    // A partial frame stays buffered until append brings the rest; the limit is checked first, so
    // an oversized length fails at once instead of waiting.
    if (buffer_.size() < static_cast<qsizetype>(4 + length)) return std::nullopt;
    cast_channel::CastMessage message;
    if (!message.ParseFromArray(buffer_.constData() + 4, static_cast<int>(length))) {
        failed_ = true;
        return std::nullopt;
    }
    // Only the parsed frame is removed, and any bytes after it wait for the next call.
    buffer_.remove(0, static_cast<qsizetype>(4 + length));
    return message;
}

}  // namespace media::castwire
