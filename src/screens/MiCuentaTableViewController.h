#pragma once

#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/TableViewController.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

// The account screen: who is signed in, the app's version, the downloads, the help channels
// and the logout.
class MiCuentaTableViewController : public ui::TableViewController {
    Q_OBJECT
public:
    MiCuentaTableViewController();

    // Its title shows the version ("V. " short version "." build).
    std::shared_ptr<ui::BarButtonItem> VersionLabel;
    std::vector<std::string> titlesArray;
    std::vector<std::string> valuesArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadRows();

    // The line over the rows that names the account signed in.
    ui::Label* accountLabel() const { return accountLabel_; }

    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
    ui::TableViewCell* cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // Ends the session and goes back to the login screen.
    void LogoutAction();

    // The help channel, opened outside the app.
    static constexpr const char* supportChannelAddress = "https://t.me/trevanto_ayuda";

private:
    void showAccount();
    QPointer<ui::Label> accountLabel_;
};

// What the account screen says of the account signed in: its e-mail, or that it is the
// shared guest account; empty when nobody is signed in.
std::string signedInAccountText();

// "V. 1.4.12" from the bundle's short version and build number.
std::string versionLabelText();
