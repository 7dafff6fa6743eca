/*
 * Lays out a rounded text field and an optional cancel button, and forwards the field's events to
 * a delegate that the bar does not own and that may be null. Return in the field calls
 * pressSearch, each edit reports the field's current text, and a press on the cancel button calls
 * pressCancel.
 */
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/core/Theme.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"

namespace ui {

SearchBar::SearchBar(const Rect& frame) : View(frame) {
    setBackgroundColor(theme::color(theme::searchBarBackground));
    field_ = addSubview(std::make_unique<TextField>());
    field_->setBorderStyle(BorderStyle::roundedRect);
    field_->setTextInsets({0, 8, 0, 8});
    field_->addTarget([this](Control&) { pressSearch(); }, ControlEvent::primaryActionTriggered);
    field_->addTarget([this](Control&) {
        if (delegate_) delegate_->searchBarTextDidChange(*this, text());
    }, ControlEvent::editingChanged);
    cancel_ = addSubview(std::make_unique<Button>());
    cancel_->setTitle("Cancelar");
    cancel_->setHidden(true);
    cancel_->addTarget([this](Control&) { pressCancel(); }, ControlEvent::touchUpInside);
    // layoutSubviews returns early until field_ is set, so a call made before this point does
    // nothing.
    layoutSubviews();
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(const std::string& text) { field_->setText(text); }
std::string SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(const std::string& placeholder) { field_->setPlaceholder(placeholder); }

void SearchBar::setShowsCancelButton(bool shows) {
    showsCancel_ = shows;
    cancel_->setHidden(!shows);
    layoutSubviews();
}

void SearchBar::pressSearch() {
    if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
}

void SearchBar::pressCancel() {
    if (delegate_) delegate_->searchBarCancelButtonClicked(*this);
}

void SearchBar::layoutSubviews() {
    if (!field_) return;
    const Rect b = bounds();
    // The cancel button takes 80 points at the right when shown. With a size of 320 by 44, the
    // field is 224 wide and 24 tall at (8, 10), and the button starts at x 240. When hidden, the
    // button's width is 0.
    const double cancelWidth = showsCancel_ ? 80 : 0;
    field_->setFrame(Rect(8, 10, std::max(0.0, b.width() - 16 - cancelWidth), std::max(0.0, b.height() - 20)));
    cancel_->setFrame(Rect(b.width() - cancelWidth, 0, cancelWidth, b.height()));
}

}  // namespace ui
