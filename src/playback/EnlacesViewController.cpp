/*
 * Runs the language preferences screen: a switch stored under languageprefs::onlyKey, and two
 * pickers for the preferred audio and subtitle language, all kept in the standard user defaults.
 * loadView builds the views inside a scroll view, and layoutPage places them on each layout pass
 * of the root. viewDidLoad sets the switch and connects the pickers, and viewDidAppear moves each
 * picker to its stored value. Every choice is stored as soon as it is made; turning the switch on
 * then asks for confirmation and turns it back off if refused.
 */
#include "playback/EnlacesViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/core/DeviceProfile.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/LayoutView.h"
#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/core/Theme.h"
#include "playback/LanguagePreferences.h"

#include <algorithm>

namespace {

// The tags tell the two pickers apart in the shared data source and delegate methods; any tag
// other than the audio one is treated as subtitles.
constexpr int kAudioPickerTag = 1;
constexpr int kSubtitlePickerTag = 2;

constexpr double kMargin = 20;
constexpr double kSwitchWidth = 51;
constexpr double kPickerHeight = 150;

constexpr const char* kFilterWarning =
    "Esta acci\u00f3n ocultar\u00e1 todos los enlaces que no tengan el audio y los subt\u00edtulos elegidos.\n\n"
    "Si lo dejas sin marcar, ver\u00e1s todos los enlaces; si lo marcas, solo los que tengan el audio y los "
    "subt\u00edtulos elegidos.\n\u00bfSeguro que quieres marcarlo?";

bool isAudioPicker(const ui::PickerView& picker) { return picker.tag() == kAudioPickerTag; }

std::unique_ptr<ui::Label> caption(const std::string& text) {
    auto label = std::make_unique<ui::Label>();
    label->setText(text);
    label->setNumberOfLines(2);
    label->setFont(ui::boldSystemFont(15));
    label->setTextColor(ui::theme::color(ui::theme::primaryText));
    return label;
}

}  // namespace

// The lists hold display names only. didSelectRow stores a value derived from the row index alone,
// so the order of rows in both lists decides what is stored.
EnlacesViewController::EnlacesViewController()
    : audio{"Sin Preferencias", "Castellano", "Ingl\u00e9s", "Latino"}, subs{"Sin Preferencias", "Espa\u00f1ol", "Ingl\u00e9s"} {
    setTitle("Idiomas");
}

void EnlacesViewController::loadView() {
    // The layout view calls layoutPage on every layout pass, so the frames follow the window's
    // size.
    auto root = std::make_unique<ui::LayoutView>([this] { layoutPage(); }, ui::mainScreenBounds());
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
    page_ = root->addSubview(std::make_unique<ui::ScrollView>());
    // A click on the page beside the pickers takes the focus from a picker, and with it the
    // wheel: the wheel scrolls the page again everywhere.
    page_->setFocusPolicy(Qt::ClickFocus);

    switchCaption_ = page_->addSubview(caption("Mostrar solo enlaces con mis idiomas"));
    languageSwitch = page_->addSubview(std::make_unique<ui::Switch>());
    languageSwitch->setOnTintColor(ui::theme::color(ui::theme::accent));
    QPointer<EnlacesViewController> self(this);
    languageSwitch->addTarget([self](ui::Control&) {
        if (self) self->languageSwitchAct();
    }, ui::ControlEvent::valueChanged);

    // Each picker is added to the page and its pointer returned; its tag decides which list it
    // shows.
    auto picker = [&](int tag) {
        auto made = std::make_unique<ui::PickerView>();
        made->setBackgroundColor(ui::theme::color(ui::theme::cellBackground));
        made->layer().setCornerRadius(8);
        made->setTag(tag);
        return page_->addSubview(std::move(made));
    };
    audioCaption_ = page_->addSubview(caption("Audio"));
    audioPicker = picker(kAudioPickerTag);
    subtitleCaption_ = page_->addSubview(caption("Subt\u00edtulos"));
    subPicker = picker(kSubtitlePickerTag);
    setView(std::move(root));
}

// The frames are set by hand. The switch caption takes the width left of the switch, and each
// caption-and-picker pair takes 28+150+24 = 202 points from y = 88, so y ends at 88+2*202 = 492.
void EnlacesViewController::layoutPage() {
    ui::View* root = viewIfLoaded();
    if (!root || !page_) return;
    const ui::Rect bounds = root->bounds();
    page_->setFrame(ui::Rect(0, 0, bounds.width(), bounds.height()));
    const double width = bounds.width();
    const double inner = std::max(0.0, width - 2 * kMargin);
    // The caption's width is clamped at zero, so a very narrow window gives an empty frame, not a
    // negative one.
    if (switchCaption_) switchCaption_->setFrame(ui::Rect(kMargin, 24, std::max(0.0, inner - kSwitchWidth - 10), 40));
    if (languageSwitch) languageSwitch->setFrame(ui::Rect(width - kMargin - kSwitchWidth, 28, kSwitchWidth, 31));
    double y = 88;
    for (auto [label, picker] : {std::pair{audioCaption_.data(), audioPicker.data()},
                                 std::pair{subtitleCaption_.data(), subPicker.data()}}) {
        if (label) label->setFrame(ui::Rect(kMargin, y, inner, 24));
        if (picker) picker->setFrame(ui::Rect(kMargin, y + 28, inner, kPickerHeight));
        y += 28 + kPickerHeight + 24;
    }
    // The content height is the final y, so a window shorter than 492 points scrolls the page.
    page_->setContentSize(ui::Size(width, y));
}

void EnlacesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The stored state is shown without animation, since the screen is not yet visible.
    if (languageSwitch) languageSwitch->setOn(UserDefaults::standard().boolean(languageprefs::onlyKey), false);
    for (ui::PickerView* picker : {audioPicker.data(), subPicker.data()}) {
        if (!picker) continue;
        // Connected here, after loadView has made the pickers; both share this controller as data
        // source and delegate.
        picker->setDataSource(this);
        picker->setDelegate(this);
    }
}

void EnlacesViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    const UserDefaults& defaults = UserDefaults::standard();
    // Selecting on every appearance brings each picker back to the stored value when the screen is
    // shown again. rowForValue is given the picker's row count along with the stored text.
    if (audioPicker) {
        audioPicker->selectRow(languageprefs::rowForValue(defaults.string(languageprefs::audioKey), numberOfRowsInComponent(*audioPicker, 0)), 0, true);
    }
    if (subPicker) {
        subPicker->selectRow(languageprefs::rowForValue(defaults.string(languageprefs::subtitleKey), numberOfRowsInComponent(*subPicker, 0)), 0, true);
    }
}

void EnlacesViewController::languageSwitchAct() {
    if (!languageSwitch) return;
    // The choice is stored before any confirmation. Turning the switch off ends here with no
    // prompt.
    const bool on = languageSwitch->isOn();
    UserDefaults::standard().set(languageprefs::onlyKey, on);
    if (!on) return;

    ui::AlertViewAppearance appearance;
    // Only the two answers close it.
    appearance.showCloseButton = false;
    auto alert = ui::AlertView::make(appearance);
    // "Marcar" keeps the switch on and the value already stored, so its action is empty.
    alert->addButton("Marcar", [] {});
    QPointer<EnlacesViewController> self(this);
    alert->addButton("No marcar", [self] {
        // The reset is queued, so it runs only after the alert's button handling has returned.
        dispatch::main().async([self] {
            if (!self || !self->languageSwitch) return;
            self->languageSwitch->setOn(false, false);
            // The switch and the stored choice say the same.
            UserDefaults::standard().set(languageprefs::onlyKey, false);
        });
    });
    alert->setPreferredButton("Marcar");
    alert->setCancelButton("No marcar");
    // Showing the alert is queued as well, so it appears after the switch's value-changed handling
    // returns.
    dispatch::main().async([alert] { alert->showWarning("\u00a1Alerta!", kFilterWarning); });
}

int EnlacesViewController::numberOfComponents(ui::PickerView&) { return 1; }

int EnlacesViewController::numberOfRowsInComponent(ui::PickerView& picker, int) {
    // Any picker without the audio tag reads the subtitle list.
    return static_cast<int>(isAudioPicker(picker) ? audio.size() : subs.size());
}

std::string EnlacesViewController::titleForRow(ui::PickerView& picker, int row, int) {
    const auto& rows = isAudioPicker(picker) ? audio : subs;
    // A row outside the list gives an empty title instead of reading out of range.
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : std::string();
}

void EnlacesViewController::didSelectRow(ui::PickerView& picker, int row, int) {
    // The value depends only on the row, so both pickers share one row-to-value mapping; it is
    // then printed to the debug log.
    const std::string value = languageprefs::valueForRow(row);
    UserDefaults::standard().set(isAudioPicker(picker) ? languageprefs::audioKey : languageprefs::subtitleKey, value);
    console::debug(value);
}

// The segue "Preferencias" is registered from the "MiCuenta" scene only, and each time it is used
// a new controller is built.
void registerLanguagePreferencesScene() {
    ui::Storyboard& board = ui::Storyboard::named("Main");
    board.registerScene(EnlacesViewController::sceneIdentifier, [] { return std::make_unique<EnlacesViewController>(); });
    board.registerSegue("MiCuenta", "Preferencias", EnlacesViewController::sceneIdentifier, ui::SegueKind::show);
}
