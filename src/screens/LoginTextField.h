#pragma once

#include "platform/ui/TextField.h"

#include <memory>
#include <string>

// The text fields of the login form. The screen only reads their text.
using LoginTextField = ui::TextField;

std::unique_ptr<LoginTextField> makeLoginTextField(const std::string& placeholder, bool secure);
