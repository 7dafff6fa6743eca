#pragma once

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TableViewController.h"

#include <memory>
#include <string>
#include <vector>

// The account screen: the app's version, the downloads, the help channels and the logout.
class MiCuentaTableViewController : public ui::TableViewController {
    Q_OBJECT
public:
    MiCuentaTableViewController();

    // Its title shows the version ("V. " short version "." build).
    std::shared_ptr<ui::BarButtonItem> VersionLabel;
    std::vector<std::string> titlesArray;
    std::vector<std::string> valuesArray;

    void viewDidLoad() override;
    void loadRows();

    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    ui::TableViewCell* cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // Ends the session and goes back to the login screen.
    void LogoutAction();

    // The help channel, opened outside the app.
    static constexpr const char* supportChannelAddress = "https://t.me/trevanto_ayuda";
};

// "V. 1.4.12" from the bundle's short version and build number.
std::string versionLabelText();
