#pragma once

#include <string_view>

// Diagnostics on the console (standard error), no file.
// Never pass secrets (passwords, captcha answers, tokens, cookies) to it.
namespace console {

// A warning or an error: always printed.
void line(std::string_view text);

// A developer's trace (what a screen received, which branch ran): a debug message of the
// logging category "trevanto", printed only when its debug messages are switched on, which
// they are not by default; Qt's usual rules switch them on: QT_LOGGING_RULES="trevanto.debug=true".
void debug(std::string_view text);

// Whether debug lines are printed now.
bool debugEnabled();

}  // namespace console
