#pragma once

#include "platform/json/Json.h"

#include <optional>
#include <string>

// The maker's notice for the installed version: asked of the notice service, shown in an
// alert "IMPORTANTE" with "OK" (opens the notice's address) and "Cancelar". A show-once
// notice stays hidden after the user has answered it, for the same version and code.

// A notice to show.
struct ServerNotice {
    std::string message;
    std::string url;
    std::string code;
    bool showOnce = false;
};

// The user default that keeps the marker of the last notice answered.
inline constexpr const char* kNoticeMarkerKey = "notificationOpened";

// The marker of a notice: the version and the code with a separator that no version text
// holds, so "1.2" with "34" and "1.23" with "4" stay apart.
std::string noticeMarker(const std::string& version, const std::string& code);

// What an answer of the notice service asks for: the notice to show, or nothing ("show" not
// the boolean true, or a show-once notice whose marker is the one stored).
std::optional<ServerNotice> noticeToShow(const Json& answer, const std::string& version,
                                         const std::string& storedMarker);

// Asks the notice service about the installed version and shows its notice over whatever is
// on screen when the answer comes. No request without a version text; any failure is silent.
void checkServerNotice();

// Shows a notice (used by checkServerNotice; the answers store the marker).
void showServerNotice(const ServerNotice& notice, const std::string& version);
