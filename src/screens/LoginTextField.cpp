#include "screens/LoginTextField.h"

#include "platform/ui/Font.h"
#include "platform/ui/Theme.h"

#include <QLineEdit>
#include <QPalette>

std::unique_ptr<LoginTextField> makeLoginTextField(const std::string& placeholder, bool secure) {
    auto field = std::make_unique<LoginTextField>();
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setTextColor(ui::theme::color(ui::theme::primaryText));
    field->setFont(ui::systemFont(16));
    field->setBorderStyle(ui::BorderStyle::line);
    QPalette palette = field->editor()->palette();
    palette.setColor(QPalette::PlaceholderText, ui::theme::color(ui::theme::secondaryText));
    field->editor()->setPalette(palette);
    return field;
}
