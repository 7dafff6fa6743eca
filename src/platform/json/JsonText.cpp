/*
 * Turns JSON values into text without throwing on strings that are not UTF-8, and carries raw
 * bytes through JSON. jsonText maps the strict dump's type_error to nullopt; bytesToJson uses that
 * check to keep UTF-8 as a plain string or wrap other bytes in a one-member base64 object, which
 * bytesFromJson turns back.
 */
#include "platform/json/JsonText.h"

#include <QByteArray>

namespace {

constexpr const char* kBase64Key = "base64";

}  // namespace

std::optional<std::string> jsonText(const nlohmann::json& value) {
    try {
        // Indent -1 gives compact text on one line; ensure_ascii false writes UTF-8 as it is;
        // strict throws type_error on invalid UTF-8.
        return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::type_error&) {
        return std::nullopt;
    }
}

std::string jsonConsoleText(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json bytesToJson(std::string_view bytes) {
    nlohmann::json text = std::string(bytes);
    // "caf\xC3\xA9" dumps, so it stays a string; "\xFF" fails and is wrapped.
    if (jsonText(text)) return text;
    const QByteArray encoded =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return nlohmann::json{{kBase64Key, encoded.toStdString()}};
}

std::optional<std::string> bytesFromJson(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    // A second member, even beside "base64", makes the whole value rejected.
    if (!value.is_object() || value.size() != 1) return std::nullopt;
    auto found = value.find(kBase64Key);
    if (found == value.end() || !found->is_string()) return std::nullopt;
    const auto& text = found->get_ref<const std::string&>();
    // With AbortOnBase64DecodingErrors, malformed text gives a result that tests false instead of
    // a lenient decode.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded.toStdString();
}
