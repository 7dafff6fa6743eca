#pragma once

#include "controls/ThemedTextField.h"

#include <memory>
#include <string>

// The text fields of the login form: the app's themed floating-label field. The screen only
// reads their text.
using LoginTextField = ThemedTextField;

std::unique_ptr<LoginTextField> makeLoginTextField(const std::string& placeholder, bool secure);
