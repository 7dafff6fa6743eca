/*
 * Lists the Cast receivers the scanner finds in one table section and drives sessions through the
 * shared session manager. The scanner's online, offline and change callbacks edit dataSource and
 * then call updateRows, which animates the table and recomputes the preferred size through
 * viewDidLayoutSubviews. Session callbacks keep statusDevice_ and statusFailed_ for a row's
 * subtitle, and sessionDidEnd starts any device left in connectionQueue. Both listeners are
 * registered in viewDidLoad, and the row and layout methods check isViewLoaded before touching the
 * table.
 */
#include "playback/GoogleCastTableViewController.h"

#include "platform/foundation/Log.h"
#include "platform/media/cast/CastContext.h"
#include "platform/ui/core/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/core/Theme.h"

#include <algorithm>
#include <limits>

namespace {

// Reuse identifier of the plain row, used for a device with no connection status.
constexpr const char* kCell = "cell";
// A row with a line under the name: the connection under way or failed.
constexpr const char* kStatusCell = "statusCell";
// Top content inset of the table; it is also added to the preferred height.
constexpr double kTopInset = 20;
constexpr double kHeaderHeight = 18;
// Smallest row height, and the height assumed for a row the delegate gives none for.
constexpr double kRowHeight = 44;
constexpr double kWidth = 320;
// Cap on the preferred height, whatever the number of rows.
constexpr double kMaxHeight = 400;
// An empty list keeps room for its "no devices" line (two rows' height), never a bare band.
constexpr double kEmptyHeight = 2 * kRowHeight;

}  // namespace

// The scanner looks only for receivers of the default media receiver application, and
// sessionManager refers to the shared context's manager rather than a private one.
GoogleCastTableViewController::GoogleCastTableViewController()
    : deviceScanner(std::make_unique<media::CastDeviceScanner>(
          media::DiscoveryCriteria{media::kDefaultMediaReceiverApplicationID})),
      sessionManager(media::CastContext::sharedInstance().sessionManager()) {}

// Stops the scan and detaches both listeners, only when the scanner still reports that it is
// scanning.
GoogleCastTableViewController::~GoogleCastTableViewController() {
    if (deviceScanner->isScanning()) {
        deviceScanner->stopScan();
        deviceScanner->removeListener(this);
        sessionManager.removeListener(this);
    }
}

// setUpEmptyState and the explicit viewDidLayoutSubviews call give the empty label and a first
// preferred size before any device has been reported.
void GoogleCastTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    ui::TableView* table = tableView();
    table->registerCell(kCell, [] { return std::make_unique<ui::TableViewCell>(ui::TableViewCell::Style::defaultStyle, kCell); });
    table->registerCell(kStatusCell, [] {
        auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCell::Style::subtitle, kStatusCell);
        // The status line under the name uses the theme's secondary text colour.
        cell->detailTextLabel()->setTextColor(ui::theme::color(ui::theme::secondaryText));
        return cell;
    });
    ui::EdgeInsets inset = table->contentInset();
    inset.top = kTopInset;
    table->setContentInset(inset);
    deviceScanner->addListener(this);
    deviceScanner->startScan();
    sessionManager.addListener(this);
    setUpEmptyState();
    viewDidLayoutSubviews();
}

// The height is summed from the same delegate answers the table uses. With two devices whose rows
// measure 44, that is header 18 + 88 = 106, plus the inset of 20, giving 320 × 126.
void GoogleCastTableViewController::viewDidLayoutSubviews() {
    if (!isViewLoaded()) return;
    ui::TableView& table = *tableView();
    double height = 0;
    for (int section = 0; section < numberOfSections(table); ++section) {
        height += heightForHeaderInSection(table, section).value_or(0);
        height += heightForFooterInSection(table, section).value_or(0);
        for (int row = 0; row < numberOfRowsInSection(table, section); ++row)
            height += heightForRowAt(table, ui::IndexPath::forRow(row, section)).value_or(kRowHeight);
    }
    // While empty, the header answers the smallest double and there are no rows, so the height is
    // raised to 88 and becomes 108 with the inset.
    if (dataSource.empty()) height = std::max(height, kEmptyHeight);
    height += table.contentInset().top;
    const ui::Size size(kWidth, std::min(height, kMaxHeight));
    // An unchanged size returns early, so the callback is called only when the size really
    // changes.
    if (size == preferredContentSize()) return;
    setPreferredContentSize(size);
    if (preferredContentSizeChanged) preferredContentSizeChanged(size);
}

void GoogleCastTableViewController::cancel() { dismiss(true); }

// Compares devices by value, not by pointer; false when there is no session or the device is null.
bool GoogleCastTableViewController::isCurrentDevice(const media::CastDevicePtr& device) const {
    media::CastSession* session = sessionManager.currentSession();
    return session && device && *session->device() == *device;
}

// With a connected session, the tapped device is parked and the session ended, and sessionDidEnd
// starts it. A second tap before that end replaces the parked device.
void GoogleCastTableViewController::toggleCastSession(const media::CastDevicePtr& device) {
    if (sessionManager.hasConnectedSession()) {
        // The tapped device waits for the end of the current session.
        connectionQueue = device;
        sessionManager.endSessionAndStopCasting(true);
        return;
    }
    sessionManager.startSession(device);
}

// ---- Table ----

void GoogleCastTableViewController::setUpEmptyState() {
    // There is no table to decorate before the view loads. The label is created once and removed
    // as soon as a device is listed.
    if (!isViewLoaded()) return;
    ui::TableView* table = tableView();
    if (dataSource.empty()) {
        // The label is found again through the background view, so repeated calls do not build a
        // new one.
        if (!emptyStateLabel()) {
            auto label = std::make_unique<ui::Label>(ui::Rect(0, 0, 100, 100));
            label->setText("No devices available");
            label->setTextColor(ui::theme::color(ui::theme::secondaryText));
            label->setNumberOfLines(0);
            label->setTextAlignment(ui::TextAlignment::center);
            label->sizeToFit();
            table->setBackgroundView(std::move(label));
        }
        // No separators while empty, so the label stands alone.
        table->setSeparatorStyle(ui::TableView::SeparatorStyle::none);
    } else {
        if (table->backgroundView()) table->setBackgroundView(nullptr);
        table->setSeparatorStyle(ui::TableView::SeparatorStyle::singleLine);
    }
}

// Null before the view loads and whenever the background view is not a Label; tableView() is
// reached through a non-const pointer.
ui::Label* GoogleCastTableViewController::emptyStateLabel() const {
    if (!isViewLoaded()) return nullptr;
    return dynamic_cast<ui::Label*>(const_cast<GoogleCastTableViewController*>(this)->tableView()->backgroundView());
}

// Refreshing the empty state here makes it follow dataSource after every reload, insertion and
// removal, because the table asks for its sections each time.
int GoogleCastTableViewController::numberOfSections(ui::TableView&) {
    setUpEmptyState();
    return 1;
}

int GoogleCastTableViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(dataSource.size());
}

// No section title while empty, so only the label shows.
std::optional<std::string> GoogleCastTableViewController::titleForHeaderInSection(ui::TableView&, int) {
    if (dataSource.empty()) return std::nullopt;
    return std::string("Google Cast");
}

std::optional<double> GoogleCastTableViewController::heightForHeaderInSection(ui::TableView&, int) {
    // Not 0 while empty: the smallest positive height, so the table keeps no header room.
    return dataSource.empty() ? std::numeric_limits<double>::min() : kHeaderHeight;
}

// The subtitle cell is chosen only when connectionStatus has text. The checkmark marks the device
// of the current session.
ui::TableViewCell* GoogleCastTableViewController::cellForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    const auto& device = dataSource.at(static_cast<size_t>(indexPath.row()));
    const std::string status = connectionStatus(device);
    ui::TableViewCell* cell = table.dequeueReusableCell(status.empty() ? kCell : kStatusCell, indexPath);
    cell->textLabel()->setText(device->friendlyName);
    if (!status.empty()) cell->detailTextLabel()->setText(status);
    cell->imageView()->setImage(ui::imageNamed("CastOff"));
    cell->setAccessoryType(isCurrentDevice(device) ? ui::TableViewCell::AccessoryType::checkmark
                                                   : ui::TableViewCell::AccessoryType::none);
    return cell;
}

std::optional<double> GoogleCastTableViewController::heightForRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // One off-screen cell measures every row.
    if (!sizingCell_) {
        auto cell = std::make_unique<ui::TableViewCell>(ui::TableViewCell::Style::defaultStyle, kCell);
        cell->setHidden(true);
        // The measuring cell is added hidden to the table, which keeps it after the move;
        // sizingCell_ only points to it.
        sizingCell_ = table.addSubview(std::move(cell));
    }
    // The width is set on every call, so a table whose width has changed measures with its current
    // width.
    sizingCell_->setFrame(ui::Rect(0, 0, table.bounds().width(), kRowHeight));
    sizingCell_->textLabel()->setText(dataSource.at(static_cast<size_t>(indexPath.row()))->friendlyName);
    sizingCell_->layoutIfNeeded();
    const double text = sizingCell_->textLabel()->sizeThatFits(ui::Size(table.bounds().width(), 0)).height();
    // The label's fitting height plus 22, never under 44; for example a name that wraps to 40
    // points gives 62.
    return std::max(kRowHeight, text + 22);
}

void GoogleCastTableViewController::didSelectRowAt(ui::TableView& table, ui::IndexPath indexPath) {
    // The tapped row loses its checkmark at once; the reloads after session events put it back on
    // the current device.
    if (ui::TableViewCell* cell = table.cellForRow(indexPath)) cell->setAccessoryType(ui::TableViewCell::AccessoryType::none);
    table.deselectRow(indexPath, true);
    const auto device = dataSource.at(static_cast<size_t>(indexPath.row()));
    if (isCurrentDevice(device)) {
        sessionManager.endSessionAndStopCasting(true);
        return;
    }
    toggleCastSession(device);
}

// ---- Rows ----

void GoogleCastTableViewController::updateRows(RowUpdate kind, const std::vector<int>& rows) {
    // Before the view loads, changes live only in dataSource, which the table reads when it first
    // loads.
    if (!isViewLoaded()) return;
    ui::TableView* table = tableView();
    std::vector<ui::IndexPath> paths;
    for (int row : rows) paths.push_back(ui::IndexPath::forRow(row, 0));
    // Only insert and remove change rows inside the batch; an update does nothing there.
    table->performBatchUpdates([&] {
        if (kind == RowUpdate::insert) table->insertRows(paths, ui::RowAnimation::middle);
        if (kind == RowUpdate::remove) table->deleteRows(paths, ui::RowAnimation::middle);
    });
    // An insertion and a change both show the visible rows afresh (names and checkmarks).
    if (kind != RowUpdate::remove) table->reloadRows(table->indexPathsForVisibleRows(), ui::RowAnimation::none);
    // Each change of rows recomputes the preferred size.
    viewDidLayoutSubviews();
}

// New devices go to the end, so the third device inserts row 2.
void GoogleCastTableViewController::deviceDidComeOnline(const media::CastDevicePtr& device) {
    dataSource.push_back(device);
    updateRows(RowUpdate::insert, {static_cast<int>(dataSource.size()) - 1});
}

void GoogleCastTableViewController::deviceDidGoOffline(const media::CastDevicePtr& device) {
    // Walking backwards means erasing at i leaves the indices still to check unchanged, and each
    // removal is reported with its index at that moment.
    for (size_t i = dataSource.size(); i-- > 0;) {
        if (dataSource[i] != device) continue;  // the very object that came online
        dataSource.erase(dataSource.begin() + static_cast<long>(i));
        updateRows(RowUpdate::remove, {static_cast<int>(i)});
    }
}

// Matches by value and stores the newly reported pointer, so deviceDidGoOffline later compares
// against the latest object.
void GoogleCastTableViewController::deviceDidChange(const media::CastDevicePtr& device) {
    for (size_t i = 0; i < dataSource.size(); ++i) {
        if (!(*dataSource[i] == *device)) continue;
        dataSource[i] = device;
        updateRows(RowUpdate::update, {static_cast<int>(i)});
    }
}

void GoogleCastTableViewController::sessionDidEnd(media::CastSession&, const std::string&) {
    // The queue is emptied before toggleCastSession, so a device it queues again is not wiped
    // afterwards.
    if (auto queued = std::move(connectionQueue)) {
        connectionQueue = nullptr;
        toggleCastSession(queued);
    }
    // The reload moves the checkmark off the device whose session ended.
    if (isViewLoaded()) tableView()->reloadData();
}

// Only the device of the starting or failed session gets a status line.
std::string GoogleCastTableViewController::connectionStatus(const media::CastDevicePtr& device) const {
    if (!statusDevice_ || !media::sameDevice(device, statusDevice_)) return {};
    return statusFailed_ ? "Could not connect" : "Connecting\u2026";
}

// A new attempt replaces any earlier status, including a previous failure.
void GoogleCastTableViewController::sessionWillStart(media::CastSession& session) {
    statusDevice_ = session.device();
    statusFailed_ = false;
    if (isViewLoaded()) tableView()->reloadData();
}

// A failure for any device other than the one being tracked is ignored.
void GoogleCastTableViewController::sessionDidFailToStart(media::CastSession& session, const std::string&) {
    if (!media::sameDevice(session.device(), statusDevice_)) return;
    statusFailed_ = true;
    if (isViewLoaded()) tableView()->reloadData();
}

// A started session clears its own "Connecting" line, and a parked entry for the same device, so
// that device is not started again after a later end. The reload shows its checkmark.
void GoogleCastTableViewController::sessionDidStart(media::CastSession& session) {
    if (media::sameDevice(session.device(), statusDevice_)) statusDevice_ = nullptr;
    if (media::sameDevice(session.device(), connectionQueue)) connectionQueue = nullptr;
    if (delegate) delegate->castSessionDidStart();
    if (isViewLoaded()) tableView()->reloadData();
}
