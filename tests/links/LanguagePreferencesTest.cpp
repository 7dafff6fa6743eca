// The language-filter preferences: rows and stored texts in both directions, the switch with
// its confirmation, all kept in the user defaults.

#include "EventLoop.h"
#include "UserInput.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controllers/Window.h"
#include "playback/EnlacesViewController.h"
#include "playback/LanguagePreferences.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

class LanguagePreferences : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* key : {"languageOnly", "language", "sub"}) defaults().remove(key);
        window.makeKeyAndVisible();
    }
    void TearDown() override {
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        testkit::pumpFor(30ms);
    }

    static UserDefaults& defaults() { return UserDefaults::standard(); }

    // A screen that has loaded and come on screen.
    std::unique_ptr<EnlacesViewController> shown() {
        auto screen = std::make_unique<EnlacesViewController>();
        screen->view();
        screen->viewDidAppear(false);
        return screen;
    }

    // The screen in the account tab's stack of `small`, shown and laid out.
    static EnlacesViewController* showInTabs(ui::Window& small) {
        auto tabs = std::make_unique<ui::TabBarController>();
        std::vector<std::unique_ptr<ui::ViewController>> stacks;
        auto screen = std::make_unique<EnlacesViewController>();
        EnlacesViewController* preferences = screen.get();
        stacks.push_back(std::make_unique<ui::NavigationController>(std::move(screen)));
        tabs->setViewControllers(std::move(stacks));
        small.setRootViewController(std::move(tabs));
        small.makeKeyAndVisible();
        small.layoutIfNeeded();
        testkit::pumpFor(20ms);
        return preferences;
    }

    ui::Window window;
};

}  // namespace

TEST(LanguagePreferenceValues, RowsAndStoredTextsBothWays) {
    const std::vector<std::string> values{"", "spanish", "english", "latino"};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(languageprefs::valueForRow(row), values[static_cast<std::size_t>(row)]);
    EXPECT_EQ(languageprefs::valueForRow(4), "");
    EXPECT_EQ(languageprefs::valueForRow(-1), "");

    struct Case {
        std::optional<std::string> stored;
        int rows;
        int row;
    };
    for (const Case& c : {Case{std::nullopt, 4, 0}, Case{"", 4, 0}, Case{"spanish", 4, 1}, Case{"english", 3, 2},
                         Case{"latino", 4, 3}, Case{"latino", 3, 0}, Case{"Latino", 4, 0}, Case{"frances", 4, 0}}) {
        SCOPED_TRACE(c.stored.value_or("(none)") + " in " + std::to_string(c.rows) + " rows");
        EXPECT_EQ(languageprefs::rowForValue(c.stored, c.rows), c.row);
    }
}

TEST_F(LanguagePreferences, FirstUseShowsNoPreferenceAndTheSwitchOff) {
    auto screen = shown();
    EXPECT_FALSE(screen->languageSwitch->isOn());
    EXPECT_EQ(screen->audioPicker->selectedRow(0), 0);
    EXPECT_EQ(screen->subPicker->selectedRow(0), 0);
    EXPECT_EQ(screen->audioPicker->numberOfRowsInComponent(0), 4);
    EXPECT_EQ(screen->subPicker->numberOfRowsInComponent(0), 3);
    EXPECT_EQ(screen->titleForRow(*screen->audioPicker, 2, 0), "Ingl\u00e9s");
    EXPECT_EQ(screen->titleForRow(*screen->subPicker, 2, 0), "Ingl\u00e9s");
    EXPECT_EQ(screen->titleForRow(*screen->subPicker, 1, 0), "Espa\u00f1ol");
}

TEST_F(LanguagePreferences, ChosenRowsAreStoredAndShownOnTheNextVisit) {
    {
        auto screen = shown();
        screen->audioPicker->chooseRow(3, 0);
        screen->subPicker->chooseRow(2, 0);
        EXPECT_EQ(defaults().string("language"), "latino");
        EXPECT_EQ(defaults().string("sub"), "english");
    }
    auto again = shown();
    EXPECT_EQ(again->audioPicker->selectedRow(0), 3);
    EXPECT_EQ(again->subPicker->selectedRow(0), 2);

    again->subPicker->chooseRow(0, 0);
    EXPECT_EQ(defaults().string("sub"), "");
    // A subtitle text the picker has no row for shows as no preference.
    defaults().set("sub", "latino");
    again->viewDidAppear(false);
    EXPECT_EQ(again->subPicker->selectedRow(0), 0);
}

TEST_F(LanguagePreferences, AnyPickerButTagOneIsTheSubtitlePicker) {
    auto screen = shown();
    ui::PickerView other;
    other.setTag(7);
    EXPECT_EQ(screen->numberOfRowsInComponent(other, 0), 3);
    EXPECT_EQ(screen->titleForRow(other, 1, 0), "Espa\u00f1ol");
    screen->didSelectRow(other, 1, 0);
    EXPECT_EQ(defaults().string("sub"), "spanish");
    EXPECT_FALSE(defaults().contains("language"));
}

TEST_F(LanguagePreferences, SwitchOnAsksFirstAndNoMarcarTurnsItOffAndStoresFalse) {
    auto screen = shown();
    ui::Switch& toggle = *screen->languageSwitch;

    toggle.setOn(true);
    toggle.sendActions(ui::ControlEvent::valueChanged);
    EXPECT_TRUE(defaults().boolean("languageOnly"));
    ASSERT_TRUE(testkit::waitUntil([] { return !ui::AlertView::visibleAlerts().empty(); }));
    auto alert = ui::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->title(), "\u00a1Alerta!");
    EXPECT_EQ(alert->style(), ui::AlertViewStyle::warning);
    EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"Marcar", "No marcar"}));
    // Said as the app says everything, with tú: what marking it does, and the question.
    EXPECT_NE(alert->subtitle().find("si lo marcas, solo los que tengan el audio"), std::string::npos);
    EXPECT_NE(alert->subtitle().find("\n\u00bfSeguro que quieres marcarlo?"), std::string::npos);

    ASSERT_TRUE(alert->pressButton("No marcar"));
    ASSERT_TRUE(testkit::waitUntil([&] { return !toggle.isOn(); }));
    EXPECT_FALSE(defaults().boolean("languageOnly"));
    EXPECT_TRUE(defaults().contains("languageOnly"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // "Marcar" keeps it on, and the next screen shows it on.
    toggle.setOn(true);
    toggle.sendActions(ui::ControlEvent::valueChanged);
    ASSERT_TRUE(testkit::waitUntil([] { return !ui::AlertView::visibleAlerts().empty(); }));
    ASSERT_TRUE(ui::AlertView::visibleAlerts().front()->pressButton("Marcar"));
    testkit::pumpFor(30ms);
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(defaults().boolean("languageOnly"));
    EXPECT_TRUE(shown()->languageSwitch->isOn());

    // Turning it off stores false and asks nothing.
    toggle.setOn(false);
    toggle.sendActions(ui::ControlEvent::valueChanged);
    testkit::pumpFor(30ms);
    EXPECT_FALSE(defaults().boolean("languageOnly"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

// At the smallest window (and any window under the screen's height), in the account tab's
// stack above the tab bar, the page scrolls and every control can be brought fully into view,
// none wider than the window.
TEST_F(LanguagePreferences, EveryControlIsReachableInASmallWindow) {
    for (const ui::Size size : {ui::Size(320, 400), ui::Size(1024, 400), ui::Size(375, 667)}) {
        SCOPED_TRACE(size.width() * 10000 + size.height());
        ui::Window small(ui::Rect(ui::Point(0, 0), size));
        EnlacesViewController* preferences = showInTabs(small);
        ui::View* root = preferences->view();
        const QRect visible(root->mapTo(&small, QPoint(0, 0)), root->size());
        ASSERT_GT(visible.height(), 0);
        EXPECT_LE(visible.bottom(), small.height() - 49);  // above the tab bar

        std::vector<ui::View*> controls{preferences->languageSwitch.data(), preferences->audioPicker.data(),
                                        preferences->subPicker.data()};
        for (ui::View* control : controls) {
            ASSERT_NE(control, nullptr);
            // Scrolled with the wheel as far as it goes, or back to the top.
            for (int notch = 0; notch < 20; ++notch) {
                const QRect at(control->mapTo(&small, QPoint(0, 0)), control->size());
                if (visible.contains(at)) break;
                const QPoint over(visible.left() + 8, visible.center().y());
                const int towards = at.top() < visible.top() ? 120 : -120;
                if (!testkit::wheel(small, over, QPoint(0, towards))) break;
            }
            const QRect at(control->mapTo(&small, QPoint(0, 0)), control->size());
            EXPECT_TRUE(visible.contains(at)) << control->metaObject()->className() << " at " << at.x() << ","
                                              << at.y() << " " << at.width() << "x" << at.height();
        }
        // The switch is whole at the right edge; the pickers take the width less the margins.
        EXPECT_EQ(preferences->languageSwitch->frame().width(), 51);
        EXPECT_DOUBLE_EQ(preferences->audioPicker->frame().width(), size.width() - 40);
        EXPECT_DOUBLE_EQ(preferences->subPicker->frame().width(), size.width() - 40);
    }
}

// The wheel scrolls the page it is over, pickers included, and changes no setting; a picker
// turns with the wheel only once a click has given it the focus (the keys turn it then too),
// and a click on the page beside it takes the focus, and the wheel, back.
TEST_F(LanguagePreferences, TheWheelOverAPickerScrollsThePageUntilAClickGivesThePickerTheFocus) {
    ui::Window small(ui::Rect(0, 0, 320, 400));
    EnlacesViewController* preferences = showInTabs(small);
    ui::PickerView& audio = *preferences->audioPicker;
    auto* page = dynamic_cast<ui::ScrollView*>(audio.parentWidget());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->scrollsVertically());
    const auto centre = [&](QWidget& view) { return view.mapTo(&small, view.rect().center()); };

    // Down over the audio picker as far as the page goes (the subtitle picker comes under the
    // pointer on the way), then back up.
    const QPoint over = centre(audio);
    for (int notch = 0; notch < 8; ++notch) testkit::wheel(small, over, QPoint(0, -120));
    EXPECT_GT(page->contentOffset().y(), 0);
    EXPECT_EQ(page->contentOffset().y(), page->maximumContentOffset().y());
    for (int notch = 0; notch < 8; ++notch) testkit::wheel(small, over, QPoint(0, 120));
    EXPECT_EQ(page->contentOffset().y(), 0);
    EXPECT_EQ(audio.selectedRow(0), 0);
    EXPECT_EQ(preferences->subPicker->selectedRow(0), 0);
    EXPECT_FALSE(defaults().contains("language"));
    EXPECT_FALSE(defaults().contains("sub"));

    // A click on the chosen row gives the picker the focus: the wheel turns it, the page stays.
    testkit::click(small, centre(audio));
    ASSERT_TRUE(audio.hasFocus());
    EXPECT_TRUE(testkit::wheel(small, centre(audio), QPoint(0, -120)));
    EXPECT_EQ(audio.selectedRow(0), 1);
    EXPECT_EQ(defaults().string("language"), "spanish");
    EXPECT_EQ(page->contentOffset().y(), 0);
    testkit::keyClick(small, Qt::Key_Down);
    EXPECT_EQ(defaults().string("language"), "english");
    testkit::keyClick(small, Qt::Key_Up);
    EXPECT_EQ(audio.selectedRow(0), 1);
    EXPECT_EQ(defaults().string("language"), "spanish");

    // A click on the page's margin beside it: the wheel scrolls the page again.
    testkit::click(small, QPoint(5, centre(audio).y()));
    EXPECT_FALSE(audio.hasFocus());
    testkit::wheel(small, centre(audio), QPoint(0, -120));
    EXPECT_GT(page->contentOffset().y(), 0);
    EXPECT_EQ(audio.selectedRow(0), 1);
    EXPECT_EQ(defaults().string("language"), "spanish");
}
