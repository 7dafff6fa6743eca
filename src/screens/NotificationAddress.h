#pragma once

#include <QUrl>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The address that a notification's payload or a server notice asks the app to open: only an
// http or https address with a host. Anything else (another scheme, a value that is not text,
// an empty or malformed text) opens nothing, so a payload cannot make the app start another
// program or open a local file.
std::optional<QUrl> webAddress(const std::string& text);

// The payload's "url" as a web address; nothing when the payload is not a dictionary, has no
// "url", or its value is no text or no web address.
std::optional<QUrl> notificationAddress(const nlohmann::json& userInfo);
