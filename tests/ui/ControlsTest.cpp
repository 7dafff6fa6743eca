/*
 * Exercises the UI controls and the view animation layer through what each one reports back: a
 * button's targets and state-dependent titles, a text field's secure entry, a switch and segmented
 * control set from code, a search bar and two pickers calling their delegates, a stack view laying
 * out again after a child hides, and an animation stepped by a manual clock. Controls are built on
 * the stack and checked directly. Layout and time advance only when the test drives them.
 */
#include "UiScopes.h"
#include "platform/ui/core/AnimationClock.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/PickerView.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/StackView.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

TEST(Controls, TargetActionStatesAndTexts) {
    ui::Button button(ui::Rect(0, 0, 100, 44));
    int taps = 0;
    button.addTarget([&](ui::Control&) { ++taps; }, ui::ControlEvent::touchUpInside);
    button.setTitle("Votar");
    button.setTitle("Votado", ui::ControlState::selected);
    // sendActions runs the targets registered for that event directly, so one call counts as one
    // tap without any touch handling.
    button.sendActions(ui::ControlEvent::touchUpInside);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(button.currentTitle(), "Votar");
    // Selecting switches the current title to the one set for the selected state.
    button.setSelected(true);
    EXPECT_EQ(button.currentTitle(), "Votado");
    button.setEnabled(false);
    EXPECT_EQ(button.state(), ui::ControlState::disabled);
    EXPECT_EQ(button.currentTitle(), "Votar");  // no own title for disabled: the normal one

    ui::TextField field;
    EXPECT_EQ(field.text(), "");
    field.setSecureTextEntry(true);
    field.setText("secreto");
    EXPECT_TRUE(field.isSecureTextEntry());
    EXPECT_EQ(field.text(), "secreto");

    ui::Switch toggle;
    int changes = 0;
    toggle.addTarget([&](ui::Control&) { ++changes; }, ui::ControlEvent::valueChanged);
    toggle.setOn(true);
    EXPECT_EQ(changes, 0);  // code sets without actions

    ui::SegmentedControl segments({"Series", "Pelis"});
    segments.setSelectedSegmentIndex(0);
    // Index 7 is past the two segments (0 and 1); rather than keeping the earlier 0, the control
    // reports noSegment.
    segments.setSelectedSegmentIndex(7);
    EXPECT_EQ(segments.selectedSegmentIndex(), ui::SegmentedControl::noSegment);
    EXPECT_EQ(segments.titleForSegment(1), "Pelis");
}

TEST(Controls, SearchBarCallsItsDelegate) {
    struct Recorder : ui::SearchBarDelegate {
        std::vector<std::string> calls;
        void searchBarSearchButtonClicked(ui::SearchBar& bar) override { calls.push_back("search " + bar.text()); }
        void searchBarCancelButtonClicked(ui::SearchBar&) override { calls.push_back("cancel"); }
    } recorder;
    ui::SearchBar bar(ui::Rect(0, 0, 320, 56));
    bar.setDelegate(&recorder);
    // The text is set before Return is sent, so the delegate's search call sees it.
    bar.setText("casa de papel");
    bar.textField()->sendActions(ui::ControlEvent::primaryActionTriggered);  // Return in the field
    bar.pressCancel();
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"search casa de papel", "cancel"}));
    EXPECT_EQ(bar.text(), "casa de papel");  // cancel leaves the text alone
}

TEST(Controls, PickerTellsRowsApartByTag) {
    // One object serves both pickers as data source and delegate and tells them apart by tag:
    // audio is tagged 1, and any other tag reads the subtitle list.
    struct Languages : ui::PickerViewDataSource, ui::PickerViewDelegate {
        std::vector<std::string> audio{"Sin Preferencias", "Castellano", "Ingl\u00e9s", "Latino"};
        std::vector<std::string> subs{"Sin Preferencias", "Espa\u00f1ol", "Ingles"};
        std::vector<std::string> chosen;
        int numberOfRowsInComponent(ui::PickerView& p, int) override {
            return static_cast<int>(p.tag() == 1 ? audio.size() : subs.size());
        }
        std::string titleForRow(ui::PickerView& p, int row, int) override {
            return (p.tag() == 1 ? audio : subs)[static_cast<std::size_t>(row)];
        }
        // The title is looked up through the same tag switch, so the recorded string shows which
        // picker chose.
        void didSelectRow(ui::PickerView& p, int row, int) override { chosen.push_back(titleForRow(p, row, 0)); }
    } languages;
    ui::PickerView audio, subs;
    audio.setTag(1);
    for (ui::PickerView* p : {&audio, &subs}) {
        p->setDataSource(&languages);
        p->setDelegate(&languages);
    }
    EXPECT_EQ(audio.numberOfRowsInComponent(0), 4);
    EXPECT_EQ(subs.numberOfRowsInComponent(0), 3);
    // selectRow from code moves the selection without calling didSelectRow, unlike chooseRow
    // below.
    audio.selectRow(3, 0);
    EXPECT_EQ(audio.selectedRow(0), 3);
    EXPECT_TRUE(languages.chosen.empty());
    subs.chooseRow(2, 0);
    subs.chooseRow(9, 0);  // no such row
    EXPECT_EQ(languages.chosen, std::vector<std::string>{"Ingles"});
    // Row 9 is past the three subtitle rows, so it neither reaches the delegate nor moves the
    // selection from 2.
    EXPECT_EQ(subs.selectedRow(0), 2);
}

TEST(Controls, StackViewClosesTheGapOfAHiddenView) {
    ui::StackView stack(ui::Rect(0, 0, 300, 600));
    stack.setSpacing(10);
    auto* a = stack.addArrangedSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 0, 100)));
    auto* b = stack.addArrangedSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 0, 150)));
    auto* c = stack.addArrangedSubview(std::make_unique<ui::View>(ui::Rect(0, 0, 0, 50)));
    stack.layoutIfNeeded();
    // Worked numbers: a sits at 0 and is 100 tall, then 10 spacing puts b at 110, which is 150
    // tall, then 10 more puts c at 270. Each view spans the stack's width of 300.
    EXPECT_EQ(c->frame(), ui::Rect(0, 270, 300, 50));
    b->setHidden(true);
    // Hiding b lays the stack out again through posted events, so they are delivered before
    // checking. c then follows a at 100 + 10 = 110.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(c->frame(), ui::Rect(0, 110, 300, 50));
    EXPECT_EQ(a->frame(), ui::Rect(0, 0, 300, 100));
}

TEST(Animation, SteppedClockMovesValuesAndRunsCompletions) {
    // Animations here move only when clock.advance steps them, so presentation values are checked
    // at exact instants.
    testkit::ManualClock manual;
    auto& clock = *manual;
    ui::View view(ui::Rect(0, 0, 100, 100));
    view.setAlpha(0);
    bool finished = false;
    // The animation lasts 0.4 s after a delay of 0.1 s, on a linear curve.
    ui::View::animate(0.4, 0.1, ui::AnimationOptions{ui::Curve::linear}, [&] {
        view.setAlpha(1);
        view.setFrame(ui::Rect(100, 0, 100, 100));
    }, [&](bool done) { finished = done; });
    EXPECT_DOUBLE_EQ(view.alpha(), 1.0);               // the model value is final at once
    EXPECT_EQ(view.frame(), ui::Rect(100, 0, 100, 100));
    EXPECT_DOUBLE_EQ(view.presentationAlpha(), 0.0);  // the drawn one waits for the delay
    clock.advance(std::chrono::milliseconds(50));
    EXPECT_DOUBLE_EQ(view.presentationAlpha(), 0.0);
    clock.advance(std::chrono::milliseconds(250));     // half way: 0.2 of 0.4 s
    // At half way, the linear curve gives alpha 0.5, and the frame's x, going from 0 to 100, gives
    // 50.
    EXPECT_NEAR(view.presentationAlpha(), 0.5, 1e-9);
    EXPECT_NEAR(view.presentationFrame().x(), 50, 1e-9);
    // The drawn geometry follows the presentation frame, not the model frame already at 100.
    EXPECT_EQ(view.geometry().x(), 50);
    EXPECT_FALSE(finished);
    // 500 ms in all reaches 0.1 + 0.4 s, so the completion runs with true.
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_TRUE(finished);
    EXPECT_DOUBLE_EQ(view.presentationAlpha(), 1.0);

    // A plain assignment during an animation wins over it.
    ui::View::animate(1.0, [&] { view.setAlpha(0); });
    clock.advance(std::chrono::milliseconds(100));
    // At 100 ms into a 1 s fade to 0 with no delay, this assignment outside an animate block
    // replaces the animation. Neither further time nor finishAll moves alpha back toward 0.
    view.setAlpha(0.7);
    clock.advance(std::chrono::milliseconds(500));
    EXPECT_DOUBLE_EQ(view.presentationAlpha(), 0.7);
    clock.finishAll();
    EXPECT_DOUBLE_EQ(view.presentationAlpha(), 0.7);

    // Curves keep their ends and order.
    for (auto curve : {ui::Curve::linear, ui::Curve::easeIn, ui::Curve::easeOut, ui::Curve::easeInOut}) {
        EXPECT_DOUBLE_EQ(ui::applyCurve(curve, 0), 0);
        EXPECT_DOUBLE_EQ(ui::applyCurve(curve, 1), 1);
    }
    // At the midpoint, easeIn lags behind linear and easeOut leads it.
    EXPECT_LT(ui::applyCurve(ui::Curve::easeIn, 0.5), 0.5);
    EXPECT_GT(ui::applyCurve(ui::Curve::easeOut, 0.5), 0.5);
}
