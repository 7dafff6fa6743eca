#pragma once

#include "platform/ui/controllers/ViewController.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class VisualEffectView;

enum class AlertActionStyle { defaultStyle, cancel, destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::defaultStyle;
    std::function<void(const AlertAction&)> handler;
};

// The system alert and action sheet: a title, a message and buttons. A pressed button
// dismisses the alert, then runs its handler. An alert looks as every alert of the alert-view
// kit does (`AlertView`, its default appearance): a white card under the round badge of the
// error style, the title and message, and its buttons stacked in the style's colour; a sheet is
// the system's list of actions on a veil. While it is up it holds the keyboard: Escape
// does what its cancel action does (a sheet without one closes with no action), Tab and the
// arrows move the mark from action to action, and Return, Enter or Space presses the marked
// (preferred) action.
class AlertController : public ViewController {
    Q_OBJECT
public:
    enum class Style { alert, actionSheet };

    AlertController(std::string title, std::string message, Style style);

    const std::string& alertTitle() const { return alertTitle_; }
    const std::string& message() const { return message_; }
    Style preferredStyle() const { return style_; }
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    // Presses the first button with that title, as a user's click does; false when none.
    bool pressAction(const std::string& title);
    void pressAction(std::size_t index);
    // The action Enter presses: the one set by title (false when there is none of that title),
    // else an alert's only action, or a sheet's first entry (its cancel action comes last).
    bool setPreferredAction(const std::string& title);
    std::optional<std::size_t> preferredAction() const;

    // On a tablet a sheet shows as a popover next to this view (the phone ignores it).
    void setPopoverSourceView(View* view);
    View* popoverSourceView() const { return popoverSource_; }

    void loadView() override;

private:
    void build();
    // Escape: the cancel action; Return, Enter or Space: the marked (preferred) action; Tab and
    // the arrows move the mark around the actions.
    void keyPressed(int key);
    void moveMark(int step);
    std::string alertTitle_;
    std::string message_;
    Style style_;
    std::vector<AlertAction> actions_;
    std::optional<std::size_t> preferred_;
    VisualEffectView* panel_ = nullptr;
    QPointer<View> popoverSource_;
};

}  // namespace ui
