/*
 * Builds the account screen: a plain table of two fixed rows under a header line naming the
 * signed-in account, with the version on the left of the navigation bar and the logout and
 * language buttons on the right. The constructor makes the bar buttons; viewDidLoad registers the
 * cell, builds the header, sets the version text and loads the rows; viewWillAppear refreshes the
 * account line each time the screen shows. Row 0 segues to the downloads, row 1 shows the
 * help-channel alert, and logout signs out and puts the login screen at the root of the window.
 */
#include "screens/MiCuentaTableViewController.h"

#include "platform/ui/accessibility/Accessibility.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/controllers/Window.h"
#include "screens/SignOut.h"
#include "platform/ui/accessibility/ReaderNotices.h"

#include <algorithm>

// A missing key gives an empty piece rather than a failure; a short version of 1.4 and a build of
// 12 give "V. 1.4.12".
std::string versionLabelText() {
    const ui::Bundle& bundle = ui::Bundle::main();
    return "V. " + bundle.infoValue("CFBundleShortVersionString").value_or("") + "." +
           bundle.infoValue("CFBundleVersion").value_or("");
}

namespace {

constexpr double kAccountHeaderHeight = 56;
constexpr double kAccountInset = 16;

// The header of the rows: the account's line, as wide as the table, in at most two lines.
class AccountHeader : public ui::View {
public:
    // The QPointer goes null if the label is destroyed, so layout skips it instead of touching a
    // freed view.
    QPointer<ui::Label> label;
    void layoutSubviews() override {
        // Table width minus an inset on each side, clamped at zero: a table 20 wide gives 20 - 32
        // = -12, so the width becomes 0.
        if (label) label->setFrame(ui::Rect(kAccountInset, 0, std::max(0.0, bounds().width() - 2 * kAccountInset),
                                            bounds().height()));
    }
};

}  // namespace

std::string signedInAccountText() {
    const auto user = UserDefaults::standard().string("user");
    // No stored user, or an empty one, means nobody is signed in, and the header line stays blank.
    if (!user || user->empty()) return {};
    // Checked before the generic text, so the guest account is never shown by its name.
    if (*user == settings::guestUser.value()) return "Estás en modo invitado";
    return "Has iniciado sesión como " + *user;
}

MiCuentaTableViewController::MiCuentaTableViewController() : ui::TableViewController(ui::TableView::Style::plain) {
    setTitle("Cuenta");
    // Created empty so that it can be placed in the bar now; viewDidLoad sets its text. Being
    // disabled, it only shows text.
    VersionLabel = std::make_shared<ui::BarButtonItem>(std::string());
    VersionLabel->setEnabled(false);
    VersionLabel->setTintColor(ui::theme::color(ui::theme::secondaryText));
    auto logout = std::make_shared<ui::BarButtonItem>("Cerrar sesión", [this](ui::BarButtonItem&) { LogoutAction(); });
    logout->setTintColor(ui::theme::color(ui::theme::accent));
    navigationItem().setLeftBarButtonItems({VersionLabel});
    // The language-filter preferences.
    auto languages = std::make_shared<ui::BarButtonItem>("Idiomas", [this](ui::BarButtonItem&) { performSegue("Preferencias"); });
    languages->setTintColor(ui::theme::color(ui::theme::accent));
    navigationItem().setRightBarButtonItems({logout, languages});
}

void MiCuentaTableViewController::viewDidLoad() {
    ui::TableView* table = tableView();
    table->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    // Every row dequeues with this identifier; the subtitle style provides the detail label that
    // cellForRowAt fills.
    table->registerCell("cell", [] {
        auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCell::Style::subtitle, "cell");
        cell->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
        cell->textLabel()->setTextColor(ui::theme::color(ui::theme::primaryText));
        cell->detailTextLabel()->setTextColor(ui::theme::color(ui::theme::accent));
        cell->setAccessoryType(ui::TableViewCell::AccessoryType::disclosureIndicator);
        return cell;
    });
    table->setTableFooterView(std::make_unique<ui::View>(ui::Rect()));
    table->setAccessibilityLabel("Cuenta");
    auto header = std::make_unique<AccountHeader>();
    header->setFrame(ui::Rect(0, 0, table->bounds().width(), kAccountHeaderHeight));
    header->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    auto label = std::make_unique<ui::Label>();
    label->setFont(ui::systemFont(14));
    label->setTextColor(ui::theme::color(ui::theme::secondaryText));
    label->setNumberOfLines(2);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.75);
    // The header keeps the label for layout and the controller keeps it for showAccount.
    accountLabel_ = header->label = header->addSubview(std::move(label));
    table->setTableHeaderView(std::move(header));
    // This call must come after the label exists, because showAccount does nothing while
    // accountLabel_ is null.
    showAccount();
    VersionLabel->setTitle(versionLabelText());
    loadRows();
}

void MiCuentaTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    // The account may have changed since the screen was built (a sign-in after a lapse).
    showAccount();
}

void MiCuentaTableViewController::showAccount() {
    if (accountLabel_) accountLabel_->setText(signedInAccountText());
}

void MiCuentaTableViewController::loadRows() {
    // Both arrays are read by row index; numberOfRowsInSection returns a fixed 2, so each array
    // needs at least two entries.
    titlesArray = {"Descargas", "Canales de información y ayuda"};
    valuesArray = {"Ver descargas.", "Más"};
    tableView()->reloadData();
}

ui::TableViewCell* MiCuentaTableViewController::cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) {
    ui::TableViewCell* cell = tableView.dequeueReusableCell("cell", indexPath);
    const auto row = static_cast<std::size_t>(indexPath.row());
    // A row past valuesArray leaves the cell as it was dequeued. Otherwise the main label shows
    // the value and the detail line shows the title.
    if (!cell || row >= valuesArray.size()) return cell;
    if (cell->textLabel()) cell->textLabel()->setText(valuesArray[row]);
    if (cell->detailTextLabel()) cell->detailTextLabel()->setText(titlesArray[row]);
    return cell;
}

void MiCuentaTableViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // Row 0 leaves the screen through a segue and is not deselected here.
    if (indexPath.row() == 0) {
        performSegue("Descargas");
        console::debug("Ir a descargas");
        return;
    }
    if (indexPath.row() != 1) return;
    // The help channels come as an alert over the screen, which stays: the row lets go at once.
    table.deselectRow(indexPath, true);
    console::debug("Alert mas info");
    auto alert = ui::AlertView::make();
    alert->addButton("Telegram", [] {
        // Opening the address waits for the next turn of the main queue, after the button's tap;
        // the completion's result is ignored.
        dispatch::main().async([] { ui::Application::shared().open(QUrl(supportChannelAddress), [](bool) {}); });
    });
    // The closure keeps the alert alive until it runs, after this handler has returned.
    dispatch::main().async([alert] {
        alert->showInfo("Canales de ayuda", "¿Necesitas ayuda? ¡Éstas son nuestras vías de contacto!", "Cerrar");
    });
}

void MiCuentaTableViewController::LogoutAction() {
    // The session ends first, so if the login screen cannot be built the account is still signed
    // out and the screen stays as it is.
    signOut();
    // One login screen: it takes the place of the main view.
    auto login = ui::Storyboard::named("Main").instantiateViewController("login");
    if (!login) return;
    // This view's window is used first, and the key window when the view is in no window.
    if (ui::Window* target = window() ? window() : ui::Window::keyWindow()) {
        target->setRootViewController(std::move(login));
        // The focus lands on the new screen with nothing of the account said: a screen reader says it ended.
        ui::announce(*target, "Sesi\u00f3n cerrada");
    }
}
