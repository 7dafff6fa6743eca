#pragma once

#include <optional>
#include <string>

// The message of the common error alert when the caller gives none.
inline constexpr const char* kDefaultErrorMessage = "Ha ocurrido un error; por favor, int\u00e9ntalo de nuevo m\u00e1s tarde";

// Shows the common error alert ("Error", one button "\u00a1De acuerdo!") with the message, or
// with the default message when there is none (an empty message is shown as it is).
// Safe to call from any thread: the alert is shown on the main queue.
void showErrorAlert(std::optional<std::string> message = std::nullopt);
