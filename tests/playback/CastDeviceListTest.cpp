// The Cast device list following discovery and session reports.

#include "EventLoop.h"
#include "UserInput.h"
#include "FakeCastReceiver.h"

#include "platform/media/cast/CastContext.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "playback/GoogleCastTableViewController.h"
#include "platform/media/cast/CastButton.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "screens/CastBarButton.h"
#include "screens/CastDevicesScene.h"
#include "platform/ui/controllers/BarButtonItem.h"
#include "platform/ui/controllers/NavigationController.h"

#include <QCoreApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using testkit::FakeCastReceiver;
using testkit::waitUntil;

namespace {

// Counts castSessionDidStart calls so a test can tell a new session began; after switching between
// two devices the count reads 2, one per started session.
struct StartCounter : GoogleCastTableViewControllerDelegate {
    int started = 0;
    void castSessionDidStart() override { ++started; }
};

// Reads the friendly names straight from the controller's dataSource, in the order its rows show
// them, so report order and in-place updates can be checked without building cells.
std::vector<std::string> rowNames(GoogleCastTableViewController& list) {
    std::vector<std::string> names;
    for (const auto& device : list.dataSource) names.push_back(device->friendlyName);
    return names;
}

// Builds the cell for a row of section 0 through the controller's own cellForRowAt and returns its
// accessory, where the checkmark marks the device of the connected session.
ui::TableViewCell::AccessoryType accessory(GoogleCastTableViewController& list, int row) {
    ui::TableView& table = *list.tableView();
    return list.cellForRowAt(table, ui::IndexPath::forRow(row, 0))->accessoryType();
}

// Each test gets a new list controller sized 320 by 480 with the start counter as its delegate.
class DeviceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list = std::make_unique<GoogleCastTableViewController>();
        list->view()->setFrame(ui::Rect(0, 0, 320, 480));
        list->delegate = &counter;
    }
    // The session manager comes from CastContext::sharedInstance, so a session left open by one
    // test would carry into the next; it is ended before the list is destroyed.
    void TearDown() override {
        media::CastContext::sharedInstance().sessionManager().endSessionAndStopCasting(false);
        list.reset();
    }
    StartCounter counter;
    std::unique_ptr<GoogleCastTableViewController> list;
};

}  // namespace

TEST_F(DeviceListTest, EmptyListShowsNoDevicesAvailable) {
    ui::TableView& table = *list->tableView();
    EXPECT_EQ(list->numberOfSections(table), 1);
    ASSERT_NE(list->emptyStateLabel(), nullptr);
    EXPECT_EQ(list->emptyStateLabel()->text(), "No devices available");
    // With no devices the header has no title and a height above zero yet below 1e-300, so it
    // takes no visible room.
    EXPECT_FALSE(list->titleForHeaderInSection(table, 0));
    EXPECT_GT(*list->heightForHeaderInSection(table, 0), 0.0);
    EXPECT_LT(*list->heightForHeaderInSection(table, 0), 1e-300);
    // The empty-state label serves as the table's background view, and separators are turned off
    // while it shows.
    EXPECT_EQ(table.backgroundView(), list->emptyStateLabel());
    EXPECT_EQ(table.separatorStyle(), ui::TableView::SeparatorStyle::none);
    // Room for its line under the top inset, not a bare band of the inset.
    EXPECT_EQ(list->preferredContentSize(), ui::Size(320, 20 + 88));
    // The 88 points under the 20-point top inset must hold the label's fitted height at width 320
    // plus 20, so a taller label text would outgrow the fixed 108.
    EXPECT_GE(list->preferredContentSize().height() - 20,
              list->emptyStateLabel()->sizeThatFits(ui::Size(320, 0)).height() + 20);
    // Scanning is already running on a new controller, before any device is reported.
    EXPECT_TRUE(list->deviceScanner->isScanning());
}

TEST_F(DeviceListTest, RowsFollowDiscovery) {
    ui::TableView& table = *list->tableView();
    // Devices are reported straight to the scanner; rows keep the order of the reports.
    list->deviceScanner->deviceFound({"a", "Salón", "", "127.0.0.1", 8009});
    list->deviceScanner->deviceFound({"b", "Cocina", "", "127.0.0.1", 8010});
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"Salón", "Cocina"}));
    // The section count is asked for before the empty-state checks and its result is discarded;
    // only the call matters here.
    list->numberOfSections(table);
    EXPECT_EQ(list->emptyStateLabel(), nullptr);
    EXPECT_EQ(table.backgroundView(), nullptr);
    EXPECT_EQ(table.separatorStyle(), ui::TableView::SeparatorStyle::singleLine);
    EXPECT_EQ(list->titleForHeaderInSection(table, 0), "Google Cast");
    EXPECT_EQ(*list->heightForHeaderInSection(table, 0), 18);
    EXPECT_EQ(list->cellForRowAt(table, ui::IndexPath::forRow(1, 0))->textLabel()->text(), "Cocina");
    EXPECT_EQ(table.numberOfRowsInSection(0), 2);

    // A second report under id a with a new name replaces that row's device in place instead of
    // adding a row, so it stays first.
    list->deviceScanner->deviceFound({"a", "Salón grande", "", "127.0.0.1", 8009});
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"Salón grande", "Cocina"}));
    list->deviceScanner->deviceLost("zzz");  // not listed: nothing changes
    list->deviceScanner->deviceLost("a");
    EXPECT_EQ(rowNames(*list), (std::vector<std::string>{"Cocina"}));
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);

    // Many devices: the height stops at 400, the width stays 320.
    for (int i = 0; i < 20; ++i) {
        // Ids d0 to d19 are all new, so each report adds a row: Cocina plus 20 gives 21 rows.
        std::string id = "d";
        id += std::to_string(i);
        list->deviceScanner->deviceFound({id, "TV", "", "h", 1});
    }
    // By the panel test's sum of 20 + 18 + 44 per row, 21 rows would ask for 962, so the height is
    // held at 400.
    EXPECT_EQ(list->preferredContentSize(), ui::Size(320, 400));
}

TEST_F(DeviceListTest, TapsStartEndAndSwitchSessions) {
    FakeCastReceiver salon("Salón");
    FakeCastReceiver cocina("Cocina");
    list->deviceScanner->deviceFound(salon.device());
    list->deviceScanner->deviceFound(cocina.device());
    ui::TableView& table = *list->tableView();
    auto& manager = media::CastContext::sharedInstance().sessionManager();

    // Tapping a row with no session starts one with that device; the connection completes
    // asynchronously, so the test polls for it.
    list->didSelectRowAt(table, ui::IndexPath::forRow(0, 0));
    ASSERT_TRUE(waitUntil([&] { return manager.hasConnectedSession(); }));
    EXPECT_EQ(counter.started, 1);
    EXPECT_EQ(accessory(*list, 0), ui::TableViewCell::AccessoryType::checkmark);
    EXPECT_EQ(accessory(*list, 1), ui::TableViewCell::AccessoryType::none);

    // Another device: the session ends first, then the tapped device's starts.
    list->didSelectRowAt(table, ui::IndexPath::forRow(1, 0));
    // hasConnectedSession alone could still be true from the first session before the switch, so
    // the wait also needs the start count to reach 2.
    ASSERT_TRUE(waitUntil([&] { return manager.hasConnectedSession() && counter.started == 2; }));
    EXPECT_EQ(manager.currentSession()->device()->friendlyName, "Cocina");
    // After the switch no connection is left queued and the first receiver's application is no
    // longer running.
    EXPECT_EQ(list->connectionQueue, nullptr);
    EXPECT_FALSE(salon.applicationRunning());
    EXPECT_EQ(accessory(*list, 0), ui::TableViewCell::AccessoryType::none);
    EXPECT_EQ(accessory(*list, 1), ui::TableViewCell::AccessoryType::checkmark);

    // The current session's device: the session ends, no checkmark is left.
    list->didSelectRowAt(table, ui::IndexPath::forRow(1, 0));
    // The session's end is checked at once with no wait, while the receiver's application stopping
    // is awaited afterwards.
    EXPECT_FALSE(manager.hasConnectedSession());
    EXPECT_EQ(accessory(*list, 1), ui::TableViewCell::AccessoryType::none);
    ASSERT_TRUE(waitUntil([&] { return !cocina.applicationRunning(); }));
}

// A receiver that takes the connection and never answers: its row says it is connecting, then
// that it could not connect; the other rows say nothing.
TEST_F(DeviceListTest, AReceiverThatDoesNotAnswerShowsConnectingThenCouldNotConnect) {
    // setSilent makes this receiver take the connection without ever answering; the other receiver
    // answers normally.
    FakeCastReceiver silent("Dormitorio");
    FakeCastReceiver salon("Salón");
    silent.setSilent(true);
    list->deviceScanner->deviceFound(silent.device());
    list->deviceScanner->deviceFound(salon.device());
    ui::TableView& table = *list->tableView();
    // A cell with no detail label reads as an empty string, the same as an empty detail text.
    const auto status = [&](int row) {
        ui::TableViewCell* cell = list->cellForRowAt(table, ui::IndexPath::forRow(row, 0));
        return cell->detailTextLabel() ? cell->detailTextLabel()->text() : std::string();
    };
    EXPECT_EQ(status(0), "");

    list->didSelectRowAt(table, ui::IndexPath::forRow(0, 0));
    // The connecting status shows right after the tap, before the receiver could answer.
    EXPECT_EQ(status(0), "Connecting\u2026");
    EXPECT_EQ(status(1), "");
    // A 30-second limit, longer than the usual wait, since the failure is reported only after the
    // silent receiver stays unanswered.
    ASSERT_TRUE(waitUntil([&] { return status(0) == "Could not connect"; }, std::chrono::seconds(30)));
    EXPECT_EQ(counter.started, 0);
    EXPECT_EQ(accessory(*list, 0), ui::TableViewCell::AccessoryType::none);
    EXPECT_EQ(status(1), "");

    // Another receiver that answers: its row connects, the failed one says nothing more.
    list->didSelectRowAt(table, ui::IndexPath::forRow(1, 0));
    // Tapping another row clears the failed row's status at once, before the new connection
    // completes.
    EXPECT_EQ(status(0), "");
    ASSERT_TRUE(waitUntil([&] { return counter.started == 1; }));
    EXPECT_EQ(status(1), "");
    EXPECT_EQ(accessory(*list, 1), ui::TableViewCell::AccessoryType::checkmark);
}

namespace {

// Sends a left press then a release at the same local point, mapped to global coordinates; the
// press reports the left button held and the release reports none. sendEvent delivers each event
// synchronously.
void click(QWidget* target, QPointF at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    }
}

}  // namespace

// The Cast button's chooser offers "Device list" on a screen of storyboard "Main": the list
// opens as a panel at the size it prefers, follows its rows, and a press beside it closes it.
TEST(CastDevicesPath, TheCastButtonsChooserLeadsToTheDeviceList) {
    // Registers the device-list scene and a plain host scene on the Main storyboard, then builds
    // the host from it so the button sits on a screen of that storyboard.
    ui::Storyboard& board = ui::Storyboard::named("Main");
    registerCastDevicesScene(board);
    board.registerScene("CastHost", [] { return std::make_unique<ui::ViewController>(); });
    auto host = board.instantiateViewController("CastHost");
    ASSERT_NE(host, nullptr);
    ui::ViewController* screen = host.get();
    // The button in the navigation bar, as the screens show it.
    appendCastButton(screen->navigationItem());
    // The window is 375 by 667; the centred helper below uses the same numbers.
    ui::Window window(ui::Rect(0, 0, 375, 667));
    window.setRootViewController(std::make_unique<ui::NavigationController>(std::move(host)));
    window.makeKeyAndVisible();
    // A short pump lets the window show before the button is looked up.
    testkit::pumpFor(std::chrono::milliseconds(50));
    // The Cast button is expected as the custom view of the last right bar item.
    auto* button = dynamic_cast<media::CastButton*>(screen->navigationItem().rightBarButtonItems().back()->customView());
    ASSERT_NE(button, nullptr);

    click(button, QPointF(12, 12));
    ASSERT_NE(button->chooser(), nullptr);
    ASSERT_TRUE(button->chooser()->pressAction("Device list"));
    // The panel appears asynchronously after the action, so the topmost controller is polled until
    // it is a CastDevicesPanel.
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<CastDevicesPanel*>(window.topmostViewController()) != nullptr; }));
    auto* panel = dynamic_cast<CastDevicesPanel*>(window.topmostViewController());
    GoogleCastTableViewController* list = panel->list();
    ASSERT_NE(list, nullptr);
    // Pumping 400 ms lets the panel settle before its frame is compared.
    testkit::pumpFor(std::chrono::milliseconds(400));

    // Centres a size in the 375 by 667 window: x is (375 - width) / 2 and y is (667 - height) / 2.
    const auto centred = [&](ui::Size size) {
        return ui::Rect((375 - size.width()) / 2, (667 - size.height()) / 2, size.width(), size.height());
    };
    EXPECT_EQ(list->preferredContentSize().width(), 320);
    EXPECT_EQ(list->view()->frame(), centred(list->preferredContentSize()));
    list->deviceScanner->deviceFound({"a", "Salón", "", "127.0.0.1", 8009});
    list->deviceScanner->deviceFound({"b", "Cocina", "", "127.0.0.1", 8010});
    // Two rows give 20 top inset + 18 header + 2 × 44 rows = 126, and the frame follows so it
    // stays centred.
    EXPECT_EQ(list->preferredContentSize(), ui::Size(320, 20 + 18 + 2 * 44));
    EXPECT_EQ(list->view()->frame(), centred(ui::Size(320, 20 + 18 + 2 * 44)));
    // Twenty more devices on distinct ports make 22 rows, 20 + 18 + 968 = 1006, which the panel
    // holds at 400.
    for (int i = 0; i < 20; ++i) {
        const std::string number = std::to_string(i);
        list->deviceScanner->deviceFound({std::string("d").append(number), std::string("Tele ").append(number), "",
                                          "127.0.0.1", static_cast<uint16_t>(9000 + i)});
    }
    EXPECT_EQ(list->view()->frame(), centred(ui::Size(320, 400)));

    // The list is 320 wide and centred, so its left edge lies at (375 - 320) / 2, past x 10; the
    // press at (10, 10) lands beside it.
    click(panel->view(), QPointF(10, 10));
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<CastDevicesPanel*>(window.topmostViewController()) == nullptr; }));

    // Escape closes it too.
    click(button, QPointF(12, 12));
    // The chooser is awaited this time because the button is pressed again right after the panel
    // closed.
    ASSERT_TRUE(waitUntil([&] { return button->chooser() != nullptr; }));
    ASSERT_TRUE(button->chooser()->pressAction("Device list"));
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<CastDevicesPanel*>(window.topmostViewController()) != nullptr; }));
    testkit::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return dynamic_cast<CastDevicesPanel*>(window.topmostViewController()) == nullptr; }));
}
