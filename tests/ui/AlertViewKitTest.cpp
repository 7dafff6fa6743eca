/*
 * Tests for the alert kit, run against a real key window: each test builds an alert with
 * AlertView::make, shows it with one of the show calls, and checks its buttons, layout, animation,
 * clicks and keys. Animations are either settled at once with AnimationClock::shared().finishAll()
 * or stepped by hand through a testkit::ManualClock, so frames can be read part-way.
 * AlertView::visibleAlerts() lists the alerts that are showing, and the tests read it to see when
 * an alert has left. Every alert a test shows is closed before the test ends, by a button, a key,
 * a time-out or hideView.
 */
#include "EventLoop.h"
#include "UiScopes.h"
#include "UserInput.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controllers/Window.h"

#include <gtest/gtest.h>

TEST(AlertViewKit, StylesButtonsCloseButtonAndProgrammaticClose) {
    ui::Window window;
    // The window is made key and visible before any alert is shown, because the check below
    // expects the shown alert's view inside this window.
    window.makeKeyAndVisible();

    // The kit's own close button, titled by the screen, after the added buttons.
    auto help = ui::AlertView::make();
    // The actions capture this vector by reference, so it records which actions ran and in what
    // order.
    std::vector<std::string> pressed;
    help->addButton("Telegram", [&] { pressed.push_back("Telegram"); });
    // The third argument titles the close button, and the titles check shows it placed after every
    // added button.
    help->showInfo("Canales de ayuda", "\u00bfNecesitas ayuda?", "Cerrar");
    EXPECT_EQ(help->buttonTitles(), (std::vector<std::string>{"Telegram", "Cerrar"}));
    EXPECT_EQ(help->style(), ui::AlertViewStyle::info);
    EXPECT_TRUE(help->view()->isDescendant(&window));
    // pressButton finds the button by its title, runs that button's action, and returns true
    // because such a button exists.
    EXPECT_TRUE(help->pressButton("Telegram"));
    EXPECT_EQ(pressed, std::vector<std::string>{"Telegram"});
    EXPECT_FALSE(help->isShowing());  // every button closes its alert after its action

    // Custom colours, a hidden close button, a close in code.
    ui::AlertViewAppearance appearance;
    // With the close button hidden, only the added buttons remain. With auto-dismiss off, a press
    // runs its action but leaves the alert up.
    appearance.showCloseButton = false;
    appearance.shouldAutoDismiss = false;
    auto notice = ui::AlertView::make(appearance);
    // This button gets its own colours; the rest of the test does not check them.
    notice->addButton("OK", [] {}, QColor(Qt::black), QColor(Qt::yellow));
    notice->addButton("Cancelar", [] {});
    notice->showWarning("Aviso", "Texto");
    EXPECT_EQ(notice->buttonTitles(), (std::vector<std::string>{"OK", "Cancelar"}));
    // A title that matches no button makes pressButton return false and run nothing.
    EXPECT_FALSE(notice->pressButton("Done"));
    EXPECT_TRUE(notice->pressButton("OK"));
    EXPECT_TRUE(notice->isShowing());  // no auto-dismiss
    // Default appearance, with no close title given: the close button falls back to the title
    // checked two lines down.
    auto success = ui::AlertView::make();
    success->showSuccess("Hecho", "");
    // Both alerts count here: the notice stayed up after its press, and the success alert has just
    // been shown.
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 2u);
    EXPECT_EQ(success->buttonTitles(), std::vector<std::string>{"Done"});
    // The success style has a fixed colour.
    EXPECT_EQ(success->styleColor(), QColor("#22B573"));
    // Closing both alerts here empties the list, so the following tests start with no alert
    // showing.
    notice->hideView();
    success->hideView();
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
}

TEST(AlertViewKit, TimeOutClosesTheAlert) {
    ui::Window window;
    window.makeKeyAndVisible();
    {
        // The only handle goes out of scope at the end of this block, yet the alert stays on the
        // list.
        auto alert = ui::AlertView::make();
        // The last argument is a short time-out. The empty close title still yields an alert that
        // closes on its own.
        alert->showNotice("Descarga", "Empezada", "", 0.05);
    }
    // Shown alerts keep themselves alive; the time-out closes this one.
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
    // waitUntil keeps the event loop running until the list is empty, which lets the alert's timer
    // fire.
    EXPECT_TRUE(testkit::waitUntil([] { return ui::AlertView::visibleAlerts().empty(); }));
}

namespace {

// The card's position relative to the screen's middle.
ui::Point cardCentreOffset(ui::AlertView& alert, ui::Window& window) {
    // contentView is the card, and frame() is its model frame, not where it is drawn during an
    // animation.
    const ui::Rect card = alert.contentView()->frame();
    return card.center() - window.bounds().center();
}

// The first label in `view`'s tree showing `text`.
ui::Label* labelShowing(ui::View& view, const std::string& text) {
    // The search is depth-first and checks a child before that child's own subviews, so the first
    // match in subview order wins. It returns nullptr when nothing matches.
    for (ui::View* child : view.subviews()) {
        if (auto* label = dynamic_cast<ui::Label*>(child); label && label->text() == text) return label;
        if (ui::Label* inside = labelShowing(*child, text)) return inside;
    }
    return nullptr;
}

}  // namespace

TEST(AlertViewKit, ALongTextIsShownWholeAndScrollsOnlyWhenTheScreenHasNoRoom) {
    // A fixed 375x667 window keeps the fit and scroll cases independent of the default window
    // size.
    ui::Window window(ui::Rect(0, 0, 375, 667));
    window.makeKeyAndVisible();
    const std::string message =
        "Los datos guardados estaban da\u00f1ados y se han apartado en "
        "/home/usuario/.local/share/trevanto/default.sqlite.damaged-20261214-201651. Se cargar\u00e1n de nuevo "
        "desde la web.\nLos ajustes estaban da\u00f1ados y se han apartado en "
        "/home/usuario/.config/trevanto/defaults.json.damaged-20261214-201651. Puede que tengas que volver a "
        "iniciar sesi\u00f3n.";
    std::string endless;
    // Twelve copies joined by newlines are far taller than 667, so this text cannot fit on the
    // screen.
    for (int i = 0; i < 12; ++i) endless += message + "\n";
    for (const std::string& text : {message, endless}) {
        // Only the single copy is expected to fit without scrolling.
        const bool fits = text == message;
        SCOPED_TRACE(fits ? "fits" : "scrolls");
        auto alert = ui::AlertView::make();
        alert->showError("Error", text);
        // Settling the entry animation first means every frame read below is final.
        ui::AnimationClock::shared().finishAll();
        ui::View* card = alert->contentView();
        ASSERT_NE(card, nullptr);
        // The card must lie inside the window in both cases, whether or not the text scrolls.
        EXPECT_TRUE(window.bounds().contains(card->frame())) << "the card runs out of the window";
        ui::Label* label = labelShowing(*card, text);
        ASSERT_NE(label, nullptr);
        // Every line of the text is laid out in the label, none wider than it.
        const ui::Size whole = label->sizeThatFits(ui::Size(label->width(), 0));
        // The extra 0.5 allows for rounding between the laid-out height and the measured one.
        EXPECT_GE(label->height() + 0.5, whole.height());
        EXPECT_LE(whole.width(), label->width());
        // The cast gives nullptr when the label sits directly in the card.
        auto* scroller = dynamic_cast<ui::ScrollView*>(label->superview());
        if (fits) {
            EXPECT_EQ(label->superview(), card);
            // A label taller than textHeight shows that the text grew to its own size instead of
            // being cut to the appearance's height.
            EXPECT_GT(label->height(), alert->appearance().textHeight) << "the text was cut to the kit's height";
            EXPECT_TRUE(card->bounds().contains(label->frame()));
        } else {
            ASSERT_NE(scroller, nullptr) << "a text longer than the screen must scroll";
            // The scroll content is exactly as tall as the label, so the whole text can be
            // scrolled into view.
            EXPECT_EQ(scroller->contentSize().height(), label->height());
            EXPECT_TRUE(card->bounds().contains(scroller->frame()));
            // A positive maximum offset means some of the text starts out of sight.
            EXPECT_GT(scroller->maximumContentOffset().y(), 0);
        }
        // Hiding and settling here leaves no alert on screen when the next case starts.
        alert->hideView();
        ui::AnimationClock::shared().finishAll();
    }
}

TEST(AlertViewKit, ALongTitleWrapsAndIsShownWhole) {
    ui::Window window(ui::Rect(0, 0, 375, 667));
    window.makeKeyAndVisible();
    const std::string shortTitle = "Error";
    const std::string longTitle = "Descarga iniciada correctamente en la carpeta de descargas";
    const std::string message = "\u00a1La descarga se ha iniciado correctamente!";
    for (const std::string& title : {shortTitle, longTitle}) {
        SCOPED_TRACE(title);
        auto alert = ui::AlertView::make();
        alert->showSuccess(title, message, "Ok");
        ui::AnimationClock::shared().finishAll();
        ui::View* card = alert->contentView();
        ASSERT_NE(card, nullptr);
        ui::Label* label = labelShowing(*card, title);
        ASSERT_NE(label, nullptr);
        const ui::Size whole = label->sizeThatFits(ui::Size(label->width(), 0));
        EXPECT_LE(whole.width(), label->width());
        EXPECT_GE(label->height() + 0.5, whole.height()) << "the title is cut";
        // titleHeight is the height of a one-line title. The short title must match it exactly,
        // and the long one must exceed it because it wraps.
        const double oneLine = alert->appearance().titleHeight;
        if (title == longTitle) EXPECT_GT(label->height(), oneLine) << "the long title kept to one line";
        else EXPECT_DOUBLE_EQ(label->height(), oneLine);
        // The message and the button follow below the title, inside the card.
        ui::Label* text = labelShowing(*card, message);
        ASSERT_NE(text, nullptr);
        // The message starts at or below the bottom of the title, so a wrapped title pushes the
        // message down instead of overlapping it.
        EXPECT_GE(text->frame().top(), label->frame().bottom());
        EXPECT_TRUE(card->bounds().contains(label->frame()));
        EXPECT_TRUE(card->bounds().contains(text->frame()));
        alert->hideView();
        ui::AnimationClock::shared().finishAll();
    }
}

TEST(AlertViewKit, EntryAndExitRunOnTheClockFromTheChosenSide) {
    // While this clock exists, animations move only when advance is called, so frames can be read
    // part-way through.
    testkit::ManualClock clock;
    ui::Window window;
    window.makeKeyAndVisible();
    struct Case {
        ui::AlertAnimationStyle style;
        // For example, topToBottom has dy = -1, so the card is expected to start above the window.
        double dx, dy;  // sign of the starting offset from the centre
    };
    const Case cases[] = {
        {ui::AlertAnimationStyle::topToBottom, 0, -1},
        {ui::AlertAnimationStyle::bottomToTop, 0, 1},
        {ui::AlertAnimationStyle::leftToRight, -1, 0},
        {ui::AlertAnimationStyle::rightToLeft, 1, 0},
        {ui::AlertAnimationStyle::noAnimation, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        auto alert = ui::AlertView::make();
        // The last argument picks the entry side for the case being tested.
        alert->showTitle("Descarga iniciada correctamente", "", ui::AlertViewStyle::success, "Ok", 0,
                         std::nullopt, ui::theme::color(ui::theme::alertButtonText), c.style);
        ui::View* card = alert->contentView();
        ASSERT_NE(card, nullptr);
        // The model frame is the centre at once; what is drawn starts off screen on that side.
        EXPECT_NEAR(cardCentreOffset(*alert, window).x(), 0, 1);
        EXPECT_NEAR(cardCentreOffset(*alert, window).y(), 0, 1);
        const ui::Point start = card->presentationFrame().center() - window.bounds().center();
        if (c.dx == 0 && c.dy == 0) {
            EXPECT_EQ(card->presentationFrame(), card->frame());
        } else {
            // For every case that animates, the card is drawn entirely outside the window at the
            // start.
            EXPECT_FALSE(window.bounds().intersects(card->presentationFrame()));
            // The dot product with the case's direction is positive only when the start lies on
            // that side. For leftToRight, (-1, 0) needs start.x() < 0.
            EXPECT_GT(start.x() * c.dx + start.y() * c.dy, 0);
        }
        // At 150 ms an animated card is still on its way.
        clock->advance(std::chrono::milliseconds(150));
        if (c.dx != 0 || c.dy != 0) {
            EXPECT_NE(card->presentationFrame(), card->frame());
        }
        // At 350 ms in total the entry has finished, and the view is fully opaque.
        clock->advance(std::chrono::milliseconds(200));
        EXPECT_EQ(card->presentationFrame(), card->frame());
        EXPECT_DOUBLE_EQ(alert->view()->presentationAlpha(), 1.0);

        // The exit: the alert leaves the list at once, its view only when the clock has run.
        bool gone = false;
        // The completion runs only when the exit animation ends, not when hideView is called.
        alert->hideView([&] { gone = true; });
        EXPECT_FALSE(alert->isShowing());
        EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
        EXPECT_TRUE(alert->isOnScreen());
        EXPECT_FALSE(gone);
        // At 100 ms into the exit the view is still on screen and already fading.
        clock->advance(std::chrono::milliseconds(100));
        EXPECT_TRUE(alert->isOnScreen());
        EXPECT_LT(alert->view()->presentationAlpha(), 1.0);
        // At 250 ms the exit has ended: the completion has run and the view has left the screen.
        clock->advance(std::chrono::milliseconds(150));
        EXPECT_TRUE(gone);
        EXPECT_FALSE(alert->isOnScreen());
        // A second close is nothing: the completion does not run again.
        gone = false;
        // hideView on an alert that has already left does nothing and never calls the new
        // completion.
        alert->hideView([&] { gone = true; });
        EXPECT_FALSE(gone);
    }
}

namespace {

// The alert button titled `title` in `view`'s tree.
ui::Button* buttonTitled(ui::View& view, const std::string& title) {
    // This is the same depth-first, first-match search as labelShowing, but for buttons, and it
    // returns nullptr when none matches.
    for (ui::View* child : view.subviews()) {
        if (auto* button = dynamic_cast<ui::Button*>(child); button && button->title() == title) return button;
        if (ui::Button* inside = buttonTitled(*child, title)) return inside;
    }
    return nullptr;
}

// Where `view` is drawn now, its centre in the window's coordinates.
QPoint drawnCentre(QWidget& view, ui::Window& window) { return view.mapTo(&window, view.rect().center()); }

}  // namespace

// From its first frame the alert covers the screen beneath it, though it is still faint; its
// card takes clicks only once it has arrived, so a click on the spot a button sweeps past (a
// second click meant for what opened the alert) presses nothing.
TEST(AlertViewKit, TakesTheClicksMeantForTheScreenBeneathAndItsButtonsActOnlyOnceArrived) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    int beneath = 0;
    // This button covers the whole window and counts every click that reaches it.
    auto* under = window.addSubview(std::make_unique<ui::Button>(window.bounds()));
    under->addTarget([&](ui::Control&) { ++beneath; }, ui::ControlEvent::touchUpInside);
    window.makeKeyAndVisible();
    // At (5,5) the point is outside the card at every stage of its entry.
    const QPoint corner(5, 5);  // outside the card wherever it is
    testkit::quickClicks(window, corner, 1, 1, true);
    // Before any alert is shown, the button beneath takes this click.
    ASSERT_EQ(beneath, 1);  // the button beneath takes clicks before the alert

    auto alert = ui::AlertView::make();
    std::vector<std::string> pressed;
    alert->addButton("Telegram", [&] { pressed.push_back("Telegram"); });
    alert->showInfo("Canales de ayuda", "\u00bfNecesitas ayuda?", "Cerrar");
    ui::Button* telegram = buttonTitled(*alert->contentView(), "Telegram");
    ASSERT_NE(telegram, nullptr);
    // The click comes right after the alert is shown, while it is still faint, yet the alert
    // already catches it.
    testkit::quickClicks(window, corner, 1, 1, true);
    EXPECT_EQ(beneath, 1);
    // Half-way down, the button is drawn on screen, away from where it comes to rest.
    clock->advance(std::chrono::milliseconds(120));
    const QPoint sliding = drawnCentre(*telegram, window);
    ASSERT_TRUE(QRect(0, 0, 375, 667).contains(sliding));
    ASSERT_NE(alert->contentView()->presentationFrame(), alert->contentView()->frame());
    // A click on the moving button presses nothing. The alert stays up and the screen beneath gets
    // nothing either.
    testkit::quickClicks(window, sliding, 1, 1, true);
    EXPECT_TRUE(pressed.empty());
    EXPECT_TRUE(alert->isShowing());
    EXPECT_EQ(beneath, 1);
    // Arrived, it is pressed as usual.
    clock->advance(std::chrono::milliseconds(300));
    ASSERT_EQ(alert->contentView()->presentationFrame(), alert->contentView()->frame());
    testkit::quickClicks(window, drawnCentre(*telegram, window), 1, 1, true);
    EXPECT_EQ(pressed, std::vector<std::string>{"Telegram"});
    EXPECT_FALSE(alert->isShowing());
    // The counter is still 1, so no click made while the alert was up ever reached the screen
    // beneath.
    EXPECT_EQ(beneath, 1);
}

TEST(AlertViewKit, StaysCentredWhenTheWindowIsResized) {
    ui::Window window;
    window.makeKeyAndVisible();
    auto alert = ui::AlertView::make();
    alert->showWarning("\u00a1Alerta!", "Texto", "Cerrar");
    ui::AnimationClock::shared().finishAll();
    window.setFrame(ui::Rect(0, 0, 1024, 700));
    // The alert's view follows the window's new frame and covers all of it.
    EXPECT_EQ(alert->view()->frame(), ui::Rect(0, 0, 1024, 700));
    EXPECT_NEAR(cardCentreOffset(*alert, window).x(), 0, 1);
    EXPECT_NEAR(cardCentreOffset(*alert, window).y(), 0, 1);
    // Shrinking the window keeps the card centred too.
    window.setFrame(ui::Rect(0, 0, 320, 480));
    EXPECT_NEAR(cardCentreOffset(*alert, window).x(), 0, 1);
    EXPECT_NEAR(cardCentreOffset(*alert, window).y(), 0, 1);
    alert->hideView();
}

TEST(AlertViewKit, HoldsTheKeyboardWhileUpAndGivesItBack) {
    ui::Window window;
    window.makeKeyAndVisible();
    auto* field = window.addSubview(std::make_unique<ui::TextField>(ui::Rect(20, 20, 200, 40)));
    // The field takes the keyboard first, so the test can check where later keys go.
    ASSERT_TRUE(field->becomeFirstResponder());
    testkit::typeText(window, "ab");
    EXPECT_EQ(field->text(), "ab");

    auto alert = ui::AlertView::make();
    alert->showNotice("IMPORTANTE", "Aviso", "Cerrar");
    // Space, typed text and Tab all go to the alert: the field's text is unchanged and no key
    // closes the alert.
    testkit::keyClick(window, Qt::Key_Space);
    testkit::typeText(window, "xy");
    testkit::keyClick(window, Qt::Key_Tab);
    testkit::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(field->text(), "ab");
    EXPECT_TRUE(alert->isShowing());
    EXPECT_TRUE(field->isEditing());  // it keeps editing behind the alert, as behind a popup

    // Escape presses the close button and closes the alert, and then typing goes back to the
    // field.
    testkit::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(alert->isShowing());
    testkit::typeText(window, "c");
    EXPECT_EQ(field->text(), "abc");
}

TEST(AlertViewKit, EscapePressesTheCancelButtonEnterThePreferredOne) {
    ui::Window window;
    window.makeKeyAndVisible();
    struct Case {
        const char* name;
        std::vector<std::string> buttons;
        bool closeButton;
        std::optional<std::string> preferred;
        std::optional<std::string> cancel;
        // An empty onEnter or onEscape means the key presses nothing and the alert stays up.
        std::string onEnter;   // the button pressed, "" none (the alert stays)
        std::string onEscape;
    };
    const Case cases[] = {
        {"notice with both roles named", {"OK", "Cancelar"}, false, "OK", "Cancelar", "OK", "Cancelar"},
        {"the only button is the preferred one", {"\u00a1De acuerdo!"}, false, {}, "\u00a1De acuerdo!", "\u00a1De acuerdo!", "\u00a1De acuerdo!"},
        {"two answers and no roles", {"Marcar", "No marcar"}, false, {}, {}, "", ""},
        {"the close button answers a button and the close button", {"Ver descargas"}, true, {}, {}, "Cerrar", "Cerrar"},
        {"a preferred button beside the close button", {"Ver descargas"}, true, "Ver descargas", {}, "Ver descargas", "Cerrar"},
        {"the close button alone", {}, true, {}, {}, "Cerrar", "Cerrar"},
    };
    for (const Case& c : cases) {
        // Each key gets a fresh alert, so the Enter and Escape runs of a case do not affect each
        // other.
        for (const auto& [key, expected] : {std::pair{Qt::Key_Return, c.onEnter}, std::pair{Qt::Key_Escape, c.onEscape}}) {
            SCOPED_TRACE(std::string(c.name) + (key == Qt::Key_Return ? ", Enter" : ", Escape"));
            ui::AlertViewAppearance appearance;
            appearance.showCloseButton = c.closeButton;
            auto alert = ui::AlertView::make(appearance);
            std::string pressed;
            // The title is copied into the action, so each action sets pressed to its own button's
            // title.
            for (const auto& title : c.buttons) alert->addButton(title, [&pressed, title] { pressed = title; });
            if (c.preferred) alert->setPreferredButton(*c.preferred);
            if (c.cancel) alert->setCancelButton(*c.cancel);
            // The close title is used only in the cases that turn the close button on.
            alert->showWarning("Aviso", "Texto", "Cerrar");
            testkit::keyClick(window, key);
            if (expected.empty()) {
                EXPECT_TRUE(alert->isShowing());
                EXPECT_EQ(pressed, "");
                // An alert the key left open is closed here, so it does not carry over into the
                // next run.
                alert->hideView();
            } else {
                EXPECT_FALSE(alert->isShowing());
                // The close button runs no action from this test, so when it is the expected
                // button, pressed stays empty.
                EXPECT_EQ(pressed, expected == "Cerrar" ? "" : expected);
            }
        }
    }
}
