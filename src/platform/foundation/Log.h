#pragma once

#include <string_view>

// Diagnostics: plain lines on the console (standard error), no levels, no file.
// Never pass secrets (passwords, captcha answers, tokens, cookies) to it.
namespace console {
void line(std::string_view text);
}
