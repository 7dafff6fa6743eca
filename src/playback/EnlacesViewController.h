#pragma once

#include "platform/ui/lists/PickerView.h"
#include "platform/ui/controllers/ViewController.h"

#include <QPointer>

#include <string>
#include <vector>

namespace ui {
class Label;
class ScrollView;
class Switch;
}

// The language-filter preferences: a preferred audio language, a preferred subtitle language
// and whether to see only the links in them, kept in the user defaults "language", "sub" and
// "languageOnly". The screen shows what is stored each time it comes on screen and stores
// every change at once. It tells its two pickers apart by their tag: 1 is the audio picker,
// any other tag the subtitle picker.
class EnlacesViewController : public ui::ViewController, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
    Q_OBJECT
public:
    // The storyboard scene; the account screen opens it with "Preferencias".
    static constexpr const char* sceneIdentifier = "EnlacesViewController";

    EnlacesViewController();

    const std::vector<std::string> audio;
    const std::vector<std::string> subs;
    QPointer<ui::Switch> languageSwitch;
    QPointer<ui::PickerView> audioPicker;
    QPointer<ui::PickerView> subPicker;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The switch's action: stores its state; turning it on asks for a confirmation.
    void languageSwitchAct();

    // Pickers.
    int numberOfComponents(ui::PickerView& picker) override;
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::string titleForRow(ui::PickerView& picker, int row, int component) override;
    void didSelectRow(ui::PickerView& picker, int row, int component) override;

private:
    // Places the controls across the screen's width on a page that scrolls when the screen is
    // shorter than they are.
    void layoutPage();
    QPointer<ui::ScrollView> page_;
    QPointer<ui::Label> switchCaption_;
    QPointer<ui::Label> audioCaption_;
    QPointer<ui::Label> subtitleCaption_;
};

// Registers scene "EnlacesViewController" of storyboard "Main" and the account screen's segue
// "Preferencias" to it.
void registerLanguagePreferencesScene();
