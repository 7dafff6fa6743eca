#include "playback/EnlacesViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/DeviceProfile.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Theme.h"
#include "playback/LanguagePreferences.h"

namespace {

constexpr int kAudioPickerTag = 1;
constexpr int kSubtitlePickerTag = 2;

constexpr const char* kFilterWarning =
    "Esta acci\u00f3n ocultar\u00e1 todos los enlaces que no tengan el audio y subtitulos seleccionados.\n\n"
    "Si deja esto sin marcar solo pondr\u00e1 los enlaces con audio y subtitulos seleccionados, de lo contrario, "
    "si lo deja marcado se mostar\u00e1n todos.\n\u00bfEst\u00e1 seguro que desea marcarlo?";

bool isAudioPicker(const ui::PickerView& picker) { return picker.tag() == kAudioPickerTag; }

std::unique_ptr<ui::Label> caption(const std::string& text, const ui::Rect& frame) {
    auto label = std::make_unique<ui::Label>(frame);
    label->setText(text);
    label->setNumberOfLines(2);
    label->setFont(ui::boldSystemFont(15));
    label->setTextColor(ui::theme::color(ui::theme::primaryText));
    return label;
}

}  // namespace

EnlacesViewController::EnlacesViewController()
    : audio{"Sin Preferencias", "Castellano", "Ingl\u00e9s", "Latino"}, subs{"Sin Preferencias", "Espa\u00f1ol", "Ingles"} {
    setTitle("Idiomas");
}

void EnlacesViewController::loadView() {
    const ui::Rect bounds = ui::mainScreenBounds();
    const double width = bounds.width();
    auto root = std::make_unique<ui::View>(bounds);
    root->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));

    root->addSubview(caption("Mostrar solo enlaces con mis idiomas", ui::Rect(20, 24, width - 100, 40)));
    languageSwitch = root->addSubview(std::make_unique<ui::Switch>(ui::Rect(width - 71, 28, 51, 31)));
    languageSwitch->setOnTintColor(ui::theme::color(ui::theme::accent));
    QPointer<EnlacesViewController> self(this);
    languageSwitch->addTarget([self](ui::Control&) {
        if (self) self->languageSwitchAct();
    }, ui::ControlEvent::valueChanged);

    auto pickerBlock = [&](const std::string& title, double top, int tag) {
        root->addSubview(caption(title, ui::Rect(20, top, width - 40, 24)));
        auto picker = std::make_unique<ui::PickerView>(ui::Rect(20, top + 28, width - 40, 150));
        picker->setBackgroundColor(ui::theme::color(ui::theme::cellBackground));
        picker->layer().setCornerRadius(8);
        picker->setTag(tag);
        return root->addSubview(std::move(picker));
    };
    audioPicker = pickerBlock("Audio", 88, kAudioPickerTag);
    subPicker = pickerBlock("Subt\u00edtulos", 290, kSubtitlePickerTag);
    setView(std::move(root));
}

void EnlacesViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (languageSwitch) languageSwitch->setOn(UserDefaults::standard().boolean(languageprefs::onlyKey), false);
    for (ui::PickerView* picker : {audioPicker.data(), subPicker.data()}) {
        if (!picker) continue;
        picker->setDataSource(this);
        picker->setDelegate(this);
    }
}

void EnlacesViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    const UserDefaults& defaults = UserDefaults::standard();
    if (audioPicker) {
        audioPicker->selectRow(languageprefs::rowForValue(defaults.string(languageprefs::audioKey), numberOfRowsInComponent(*audioPicker, 0)), 0, true);
    }
    if (subPicker) {
        subPicker->selectRow(languageprefs::rowForValue(defaults.string(languageprefs::subtitleKey), numberOfRowsInComponent(*subPicker, 0)), 0, true);
    }
}

void EnlacesViewController::languageSwitchAct() {
    if (!languageSwitch) return;
    const bool on = languageSwitch->isOn();
    UserDefaults::standard().set(languageprefs::onlyKey, on);
    if (!on) return;

    ui::AlertViewAppearance appearance;
    // Only the two answers close it.
    appearance.showCloseButton = false;
    auto alert = ui::AlertView::make(appearance);
    alert->addButton("Marcar", [] {});
    QPointer<EnlacesViewController> self(this);
    alert->addButton("No marcar", [self] {
        dispatch::main().async([self] {
            if (!self || !self->languageSwitch) return;
            self->languageSwitch->setOn(false, false);
            // The switch and the stored choice say the same.
            UserDefaults::standard().set(languageprefs::onlyKey, false);
        });
    });
    alert->setPreferredButton("Marcar");
    alert->setCancelButton("No marcar");
    dispatch::main().async([alert] { alert->showWarning("\u00a1Alerta!", kFilterWarning); });
}

int EnlacesViewController::numberOfComponents(ui::PickerView&) { return 1; }

int EnlacesViewController::numberOfRowsInComponent(ui::PickerView& picker, int) {
    return static_cast<int>(isAudioPicker(picker) ? audio.size() : subs.size());
}

std::string EnlacesViewController::titleForRow(ui::PickerView& picker, int row, int) {
    const auto& rows = isAudioPicker(picker) ? audio : subs;
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : std::string();
}

void EnlacesViewController::didSelectRow(ui::PickerView& picker, int row, int) {
    const std::string value = languageprefs::valueForRow(row);
    UserDefaults::standard().set(isAudioPicker(picker) ? languageprefs::audioKey : languageprefs::subtitleKey, value);
    console::line(value);
}

void registerLanguagePreferencesScene() {
    ui::Storyboard& board = ui::Storyboard::named("Main");
    board.registerScene(EnlacesViewController::sceneIdentifier, [] { return std::make_unique<EnlacesViewController>(); });
    board.registerSegue("MiCuenta", "Preferencias", EnlacesViewController::sceneIdentifier, ui::SegueKind::show);
}
