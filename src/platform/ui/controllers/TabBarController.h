#pragma once

#include "platform/ui/controllers/ViewController.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace ui {

class Label;
class TabBar;

// Screens side by side behind a bar of tabs; the selected one is shown.
class TabBarController : public ViewController {
    Q_OBJECT
public:
    TabBarController();

    std::vector<ViewController*> viewControllers() const;
    // Takes the screens in. Screens that were tabs and are not in the new list leave and are
    // deleted later. The selection follows the selected screen when it stays, else keeps its
    // index when that is still valid, else goes to 0.
    void setViewControllers(std::vector<std::unique_ptr<ViewController>> controllers);
    // The same with screens this controller holds already (reordering or removing tabs).
    void setViewControllers(const std::vector<ViewController*>& controllers);

    int selectedIndex() const { return selected_; }
    void setSelectedIndex(int index);
    // A click on the tab already selected: the tab goes back to its first screen (a
    // navigation stack pops to its root) and leaves the waits shown on it.
    void reselect();
    ViewController* selectedViewController() const;

    TabBar& tabBar();
    // Redraws the tab titles (a screen's title changed).
    void refreshTitles();

    // A line of text in a band above the bar, over every tab, that says something of the
    // whole app (not an alert: nothing waits on it); empty takes the band away. The screens
    // above it shrink to make room.
    void setNote(const std::string& text);
    // The band's label; null until the view is loaded.
    Label* noteLabel() const;

    void loadView() override;

protected:
    std::vector<ViewController*> visibleChildren() const override;

private:
    void adopt(std::vector<ViewController*> list);
    void showSelected();
    void scheduleShowSelected();
    void layout();
    TabBar* bar_ = nullptr;
    View* content_ = nullptr;
    // Held weakly: the view it stands in may go before this controller does.
    QPointer<Label> note_;
    std::string noteText_;
    std::vector<QPointer<ViewController>> tabs_;
    int selected_ = 0;
    QPointer<ViewController> shown_;
    bool showPending_ = false;
};

}  // namespace ui
