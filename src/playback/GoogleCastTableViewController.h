#pragma once

#include "platform/media/cast/CastDeviceScanner.h"
#include "platform/media/cast/CastSessionManager.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/TableViewController.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Told when a Cast session starts from the device list.
class GoogleCastTableViewControllerDelegate {
public:
    virtual ~GoogleCastTableViewControllerDelegate() = default;
    virtual void castSessionDidStart() = 0;
};

// The Cast device list: the receivers found on the network, the receiver of the current
// session with a checkmark; a tap starts a session with a receiver, ends the session of its
// own receiver, or ends the current session and starts the tapped one once that end is
// reported. The receiver being connected says so under its name ("Connecting…") until the
// session starts, and "Could not connect" when it fails to start, until another receiver is
// chosen. Texts are English ("Google Cast", "No devices available").
class GoogleCastTableViewController : public ui::TableViewController,
                                      public media::DeviceScannerListener,
                                      public media::SessionManagerListener {
    Q_OBJECT
public:
    enum class RowUpdate { insert, remove, update };

    GoogleCastTableViewController();
    ~GoogleCastTableViewController() override;

    std::vector<media::CastDevicePtr> dataSource;
    // The device to start a session with once the current session has ended.
    media::CastDevicePtr connectionQueue;
    std::unique_ptr<media::CastDeviceScanner> deviceScanner;
    media::CastSessionManager& sessionManager;
    GoogleCastTableViewControllerDelegate* delegate = nullptr;  // not owned
    // Called when the preferred size changes, for a presenter that shows the list as a panel.
    std::function<void(ui::Size)> preferredContentSizeChanged;

    // The label shown while no device is listed (null while devices are).
    ui::Label* emptyStateLabel() const;

    void cancel();
    void toggleCastSession(const media::CastDevicePtr& device);

    void viewDidLoad() override;
    // Also states the size the screen asks of whatever presents it: 320 wide, as tall as its
    // rows (at most 400).
    void viewDidLayoutSubviews() override;

    // Table.
    int numberOfSections(ui::TableView& tableView) override;
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    ui::TableViewCell* cellForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    std::optional<std::string> titleForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::optional<double> heightForRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;
    void didSelectRowAt(ui::TableView& tableView, ui::IndexPath indexPath) override;

    // Discovery and sessions.
    void deviceDidComeOnline(const media::CastDevicePtr& device) override;
    void deviceDidGoOffline(const media::CastDevicePtr& device) override;
    void deviceDidChange(const media::CastDevicePtr& device) override;
    void sessionWillStart(media::CastSession& session) override;
    void sessionDidStart(media::CastSession& session) override;
    void sessionDidFailToStart(media::CastSession& session, const std::string& error) override;
    // What the row of `device` says under its name; empty for nothing.
    std::string connectionStatus(const media::CastDevicePtr& device) const;
    void sessionDidEnd(media::CastSession& session, const std::string& error) override;

private:
    void updateRows(RowUpdate kind, const std::vector<int>& rows);
    void setUpEmptyState();
    bool isCurrentDevice(const media::CastDevicePtr& device) const;

    // The receiver whose session is starting or failed to start, and which of the two.
    media::CastDevicePtr statusDevice_;
    bool statusFailed_ = false;
    ui::TableViewCell* sizingCell_ = nullptr;
    bool listening_ = false;
};
