/*
 * Builds a login form field with its placeholder and, for passwords, hidden text entry.
 */
#include "screens/LoginTextField.h"

std::unique_ptr<LoginTextField> makeLoginTextField(const std::string& placeholder, bool secure) {
    auto field = std::make_unique<LoginTextField>();
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    return field;
}
