#pragma once

#include <string_view>

// Diagnostics on the console (standard error), no file.
// Never pass secrets (passwords, captcha answers, tokens, cookies) to it.
namespace console {

// A warning or an error: always printed.
void line(std::string_view text);

// A developer's trace (what a screen received, which branch ran): printed only when the
// logging category "trevanto.debug" is switched on, which it is not by default; Qt's
// usual rules switch it on, e.g. QT_LOGGING_RULES="trevanto.debug=true".
void debug(std::string_view text);

// Whether debug lines are printed now.
bool debugEnabled();

}  // namespace console
