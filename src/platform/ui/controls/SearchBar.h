#pragma once

#include "platform/ui/view/View.h"

#include <string>

namespace ui {

class Button;
class SearchBar;
class TextField;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string&) {}
};

// A search field with an optional cancel button. Return in the field is the search button.
class SearchBar : public View {
    Q_OBJECT
public:
    explicit SearchBar(const Rect& frame = {});

    std::string text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool shows);
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }
    TextField* textField() const { return field_; }

    // What the keyboard's search key and the cancel button do (also for tests).
    void pressSearch();
    void pressCancel();

    void layoutSubviews() override;

private:
    SearchBarDelegate* delegate_ = nullptr;
    TextField* field_ = nullptr;
    Button* cancel_ = nullptr;
    bool showsCancel_ = false;
};

}  // namespace ui
