#include "EventLoop.h"
#include "UiScopes.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/controllers/Wait.h"
#include "platform/ui/controllers/Window.h"
#include "support/ErrorAlert.h"
#include "support/FirstVisualEffectView.h"
#include "support/HexColor.h"
#include "support/LoadingOverlay.h"
#include "support/text/CleanScrapedText.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

#include <thread>

namespace {

struct Rgb {
    int r, g, b;
};

Rgb rgbOf(const QColor& c) { return {c.red(), c.green(), c.blue()}; }

void drain() {
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

int countOverlayParts(ui::View& view) {
    int n = 0;
    for (ui::View* child : view.subviews())
        if (child->tag() == kLoadingOverlayTag || qobject_cast<ui::ActivityIndicatorView*>(child)) ++n;
    return n;
}

}  // namespace

TEST(HexColor, TableOfColourTexts) {
    struct Case {
        const char* text;
        Rgb rgb;
    };
    const Case cases[] = {
        {"#F96805", {249, 104, 5}},   {"F96805", {249, 104, 5}},    {"#f96805", {249, 104, 5}},
        {"  #F96805 \n", {249, 104, 5}}, {"#1F2124", {0x1F, 0x21, 0x24}}, {"#CC0000", {0xCC, 0, 0}},
        {"#212121", {0x21, 0x21, 0x21}}, {"343535", {0x34, 0x35, 0x35}},
        // Not six characters after one "#": gray.
        {"#F96", {128, 128, 128}},    {"##F96805", {128, 128, 128}}, {"", {128, 128, 128}},
        // Six characters, not all hexadecimal: the leading digits that could be read.
        {"12345G", {0x01, 0x23, 0x45}}, {"GGGGGG", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const QColor color = colorFromHexString(c.text);
        const Rgb got = rgbOf(color);
        EXPECT_EQ(got.r, c.rgb.r) << c.text;
        EXPECT_EQ(got.g, c.rgb.g) << c.text;
        EXPECT_EQ(got.b, c.rgb.b) << c.text;
        EXPECT_EQ(color.alphaF(), 1.0f) << c.text;
    }
    // Exact fractions, not only the rounded bytes.
    EXPECT_FLOAT_EQ(colorFromHexString("#F96805").redF(), 249.0f / 255.0f);
    EXPECT_FLOAT_EQ(colorFromHexString("#F96805").greenF(), 104.0f / 255.0f);
}

TEST(HexColor, InitFromHexReadsDigitsOnly) {
    EXPECT_EQ(colorInitFromHex("FF0000"), QColor(255, 0, 0));
    EXPECT_EQ(colorInitFromHex("#FF0000"), QColor(0, 0, 0));        // the hash sign stops the scan
    EXPECT_EQ(colorInitFromHex("12FF0000"), QColor(255, 0, 0));     // bits above 23 ignored
    EXPECT_EQ(colorInitFromHex("00ff00"), QColor(0, 255, 0));
}

TEST(CleanScrapedText, RemovesLineFeedsAndTabsAndTrims) {
    EXPECT_EQ(cleanScrapedText("\n\t  Breaking Bad \n"), "Breaking Bad");
    EXPECT_EQ(cleanScrapedText("ab\ncd"), "abcd");
    EXPECT_EQ(cleanScrapedText("a\tb"), "ab");
    EXPECT_EQ(cleanScrapedText("  \r\n "), "");
    EXPECT_EQ(cleanScrapedText("\u00a0A\u00f1o\u00a0"), "A\u00f1o");
}

TEST(LoadingOverlay, ShowTwiceHideOnceLeavesNothing) {
    ui::View view(ui::Rect(10, 20, 300, 400));
    auto* keep = view.addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 10, 10)));
    showLoadingOverlay(&view);
    showLoadingOverlay(&view);
    // Nothing is added before the main queue runs.
    EXPECT_EQ(countOverlayParts(view), 0);
    hideLoadingOverlay(&view);
    drain();
    EXPECT_EQ(countOverlayParts(view), 0);
    ASSERT_EQ(view.subviews().size(), 1u);
    EXPECT_EQ(view.subviews()[0], keep);

    showLoadingOverlay(&view);
    showLoadingOverlay(&view);
    drain();
    EXPECT_EQ(countOverlayParts(view), 4);
    hideLoadingOverlay(&view);
    drain();
    EXPECT_EQ(countOverlayParts(view), 0);
}

TEST(LoadingOverlay, LayoutOfBlurAndIndicator) {
    testkit::ManualClock manual;
    ui::View view(ui::Rect(50, 80, 300, 400));
    showLoadingOverlay(&view);
    drain();
    auto subviews = view.subviews();
    ASSERT_EQ(subviews.size(), 2u);
    auto* blur = qobject_cast<ui::VisualEffectView*>(subviews[0]);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->tag(), 99);
    EXPECT_EQ(blur->effect(), ui::BlurStyle::dark);
    EXPECT_EQ(blur->frame(), ui::Rect(0, 0, 300, 400));
    EXPECT_EQ(blur->autoresizingMask(), 18u);
    // The blur fades in over 0.3 s: the model value is final, the drawn one moves.
    EXPECT_DOUBLE_EQ(blur->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(blur->presentationAlpha(), 0.0);
    ui::AnimationClock::shared().advance(std::chrono::milliseconds(150));
    EXPECT_GT(blur->presentationAlpha(), 0.0);
    EXPECT_LT(blur->presentationAlpha(), 1.0);
    ui::AnimationClock::shared().advance(std::chrono::milliseconds(200));
    EXPECT_DOUBLE_EQ(blur->presentationAlpha(), 1.0);

    auto* indicator = qobject_cast<ui::ActivityIndicatorView*>(subviews[1]);
    ASSERT_NE(indicator, nullptr);
    // Centred in the view's own bounds, not at its centre in the superview.
    EXPECT_EQ(indicator->frame(), ui::Rect(85, 135, 130, 130));
    EXPECT_EQ(indicator->color(), colorFromHexString("#F96805"));
    EXPECT_EQ(indicator->type(), 16);
    EXPECT_TRUE(indicator->isAnimating());
    // The covered view follows a resize; the blur layer with it.
    view.setFrame(ui::Rect(50, 80, 200, 300));
    EXPECT_EQ(blur->frame(), ui::Rect(0, 0, 200, 300));
}

TEST(LoadingOverlay, HideRemovesOnlyDirectSpinnersAndTag99) {
    ui::View view(ui::Rect(0, 0, 100, 100));
    auto* plain = view.addSubview(std::make_unique<ui::View>());
    auto* tagged = view.addSubview(std::make_unique<ui::View>());
    tagged->setTag(99);
    auto* spinner = view.addSubview(std::make_unique<ui::ActivityIndicatorView>());
    auto* nested = plain->addSubview(std::make_unique<ui::View>());
    nested->setTag(99);
    (void)spinner;
    hideLoadingOverlay(&view);
    drain();
    ASSERT_EQ(view.subviews().size(), 1u);
    EXPECT_EQ(view.subviews()[0], plain);
    EXPECT_EQ(plain->subviews().size(), 1u);
}

TEST(LoadingOverlay, ReleasedViewGetsNothingAndNoCrash) {
    ui::View parent(ui::Rect(0, 0, 200, 200));
    QPointer<ui::View> covered = parent.addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 100, 100)));
    showLoadingOverlay(covered);
    // The covered view goes before the main queue adds the overlay: nothing lands anywhere.
    delete covered.data();
    ASSERT_TRUE(covered.isNull());
    drain();
    EXPECT_TRUE(parent.subviews().empty());
    EXPECT_EQ(countOverlayParts(parent), 0);
    // Nor does an orphaned blur or spinner turn up as a window of its own.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        EXPECT_EQ(qobject_cast<ui::VisualEffectView*>(top), nullptr);
        EXPECT_EQ(qobject_cast<ui::ActivityIndicatorView*>(top), nullptr);
    }
    hideLoadingOverlay(covered);
    drain();
    EXPECT_TRUE(parent.subviews().empty());
}

TEST(LoadingOverlay, FromAnotherThreadStillInOrder) {
    ui::View view(ui::Rect(0, 0, 100, 100));
    std::thread worker([&] {
        showLoadingOverlay(&view);
        hideLoadingOverlay(&view);
    });
    worker.join();
    drain();
    EXPECT_EQ(countOverlayParts(view), 0);
    showLoadingOverlay(&view);
    drain();
    EXPECT_EQ(countOverlayParts(view), 2);
}

// The overlay is a wait the user can leave once, unless its answer came first; a wait on a
// hidden part of the screen is not the one the user acts on.
TEST(LoadingOverlay, AShownWaitIsLeftOnceAndAnEndedOrHiddenOneNot) {
    ui::View view(ui::Rect(0, 0, 300, 400));
    int left = 0;
    auto wait = showLoadingOverlay(&view, [&] { ++left; });
    drain();
    ASSERT_EQ(countOverlayParts(view), 2);
    EXPECT_TRUE(ui::leaveWaitsIn(view));
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(wait->left());
    EXPECT_EQ(countOverlayParts(view), 0);  // taken down at once
    EXPECT_FALSE(ui::leaveWaitsIn(view));
    EXPECT_EQ(left, 1);

    // The answer came: the hide ends the wait at once, before its overlay is taken down.
    auto answered = showLoadingOverlay(&view, [&] { ++left; });
    drain();
    hideLoadingOverlay(&view);
    EXPECT_FALSE(ui::leaveWaitsIn(view));
    EXPECT_FALSE(answered->left());
    drain();
    EXPECT_EQ(countOverlayParts(view), 0);

    // A wait under a hidden view (another tab's screen) stays.
    auto* hidden = view.addSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 100, 100)));
    hidden->setHidden(true);
    auto elsewhere = showLoadingOverlay(hidden, [&] { ++left; });
    drain();
    EXPECT_FALSE(ui::leaveWaitsIn(view));
    EXPECT_TRUE(ui::leaveWaitsIn(*hidden));
    EXPECT_TRUE(elsewhere->left());
    EXPECT_EQ(left, 2);

    // Left before its overlay came: nothing is ever shown.
    auto early = showLoadingOverlay(&view);
    early->leave();
    drain();
    EXPECT_EQ(countOverlayParts(view), 0);
}

TEST(FirstVisualEffectView, PreOrderDepthFirst) {
    ui::VisualEffectView self(ui::BlurStyle::light);
    EXPECT_EQ(firstVisualEffectView(self), &self);

    ui::View root;
    auto* a = root.addSubview(std::make_unique<ui::View>());
    auto* deep = a->addSubview(std::make_unique<ui::VisualEffectView>(ui::BlurStyle::light));
    root.addSubview(std::make_unique<ui::VisualEffectView>(ui::BlurStyle::light));
    EXPECT_EQ(firstVisualEffectView(root), deep);

    ui::View empty;
    empty.addSubview(std::make_unique<ui::View>());
    EXPECT_EQ(firstVisualEffectView(empty), nullptr);

    // An action sheet carries one, and the screens darken it.
    ui::AlertController sheet("Audio", "", ui::AlertController::Style::actionSheet);
    auto* found = firstVisualEffectView(*sheet.view());
    ASSERT_NE(found, nullptr);
    found->setEffect(ui::BlurStyle::dark);
    EXPECT_EQ(found->effect(), ui::BlurStyle::dark);
}

TEST(ErrorAlert, TextsAndButton) {
    ui::Window window;
    window.makeKeyAndVisible();
    struct Case {
        std::optional<std::string> message;
        std::string shown;
    };
    const Case cases[] = {
        {std::nullopt, "Ha ocurrido un error; por favor, int\u00e9ntalo de nuevo m\u00e1s tarde"},
        {std::string(), ""},
        {std::string("No hay enlaces"), "No hay enlaces"},
    };
    for (const auto& c : cases) {
        showErrorAlert(c.message);
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());  // shown on the main queue
        drain();
        auto alerts = ui::AlertView::visibleAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        auto alert = alerts[0];
        EXPECT_EQ(alert->title(), "Error");
        EXPECT_EQ(alert->subtitle(), c.shown);
        EXPECT_EQ(alert->style(), ui::AlertViewStyle::error);
        EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"\u00a1De acuerdo!"});
        EXPECT_FALSE(alert->appearance().showCloseButton);
        EXPECT_EQ(alert->appearance().windowWidth, 240);
        EXPECT_EQ(alert->appearance().buttonsLayout, ui::AlertButtonsLayout::vertical);
        ASSERT_NE(alert->view(), nullptr);
        EXPECT_TRUE(alert->view()->isDescendant(&window));
        EXPECT_TRUE(alert->pressButton("\u00a1De acuerdo!"));
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_FALSE(alert->isShowing());
    }
    EXPECT_EQ(std::string(kDefaultErrorMessage).size(), 63u);  // 61 characters, "é" and "á" are two bytes each
}

TEST(ErrorAlert, WindowHeightCloseAnimationAndWorkerThread) {
    testkit::ManualClock clock;
    ui::Window window;
    window.makeKeyAndVisible();
    // Asked for from a worker thread: built and shown on the main queue.
    std::thread worker([] { showErrorAlert(); });
    worker.join();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    drain();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = alerts[0];
    EXPECT_EQ(alert->subtitle(), kDefaultErrorMessage);
    EXPECT_TRUE(alert->view()->isDescendant(&window));
    // The window is the appearance's 178 points high for the default message, and centred.
    ASSERT_NE(alert->contentView(), nullptr);
    EXPECT_EQ(alert->appearance().windowHeight, 178);
    EXPECT_DOUBLE_EQ(alert->contentView()->frame().height(), 178);
    EXPECT_NEAR(alert->contentView()->frame().center().y(), window.bounds().center().y(), 1);
    EXPECT_EQ(alert->animationStyle(), ui::AlertAnimationStyle::topToBottom);
    clock->advance(std::chrono::milliseconds(400));

    // Its button closes it with an animation: gone from the list at once, from the screen
    // once the clock has run.
    EXPECT_TRUE(alert->pressButton("\u00a1De acuerdo!"));
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    EXPECT_TRUE(alert->isOnScreen());
    clock->advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(alert->isOnScreen());
    clock->advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(alert->isOnScreen());

    // A long message makes the window taller; the button stays inside it.
    showErrorAlert(std::string(
        "No hemos podido encontrar un enlace que cumpla tus expectativas, te recomendamos que uses la "
        "opci\u00f3n de mostrar todos los enlaces y escojas uno manualmente"));
    drain();
    alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    ui::View* card = alerts[0]->contentView();
    EXPECT_GT(card->frame().height(), 178);
    for (ui::View* child : card->subviews())
        EXPECT_TRUE(ui::Rect(0, 0, card->frame().width(), card->frame().height()).contains(child->frame()));
    alerts[0]->hideView();
}
