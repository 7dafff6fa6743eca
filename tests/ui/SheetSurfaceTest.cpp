// What a user sees of a page under a system sheet or alert: none of its text through the panel,
// and the same dimming everywhere outside it.

#include "UiScopes.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/controllers/Window.h"
#include "support/FirstVisualEffectView.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A page of white text lines on black over the whole window, or the same page without text.
class Page : public ui::ViewController {
public:
    explicit Page(bool withText) : withText_(withText) {}
    void viewDidLoad() override {
        view()->setBackgroundColor(QColor("#1F2124"));
        auto label = std::make_unique<ui::Label>(view()->bounds());
        label->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleHeight);
        label->setTextColor(QColor("#FFFFFF"));
        label->setNumberOfLines(0);
        std::string text;
        for (int line = 0; line < 40; ++line) text += "Nadie en Lisboa recuerda que pas\u00f3 aquel verano MW\n";
        if (withText_) label->setText(text);
        view()->addSubview(std::move(label));
    }

private:
    bool withText_;
};

struct Shot {
    QImage image;
    QRect panel;  // in the picture's pixels
};

enum class Cover { none, sheet, darkSheet, alert };

// The window with the page, covered as asked, drawn at twice its size.
Shot shoot(bool withText, Cover cover) {
    testkit::ManualClock clock;
    ui::Window window(ui::Rect(0, 0, 375, 667));
    window.setRootViewController(std::make_unique<Page>(withText));
    window.makeKeyAndVisible();
    ui::ViewController* page = window.rootViewController();
    QRect panelRect;
    if (cover != Cover::none) {
        const auto style = cover == Cover::alert ? ui::AlertController::Style::alert : ui::AlertController::Style::actionSheet;
        auto sheet = std::make_unique<ui::AlertController>("Estado", "Marcar como:", style);
        for (const char* title : {"Pendiente", "Favorita", "Vista", "Seguir", "Desmarcar"})
            sheet->addAction({title, ui::AlertActionStyle::defaultStyle, {}});
        sheet->addAction({"Cancelar", ui::AlertActionStyle::cancel, {}});
        ui::AlertController* shown = sheet.get();
        page->present(std::move(sheet), true);
        clock->finishAll();
        ui::VisualEffectView* panel = firstVisualEffectView(*shown->view());
        if (!panel) return {};
        // The "Audio" sheet turns its blur dark once it is up.
        if (cover == Cover::darkSheet) panel->setEffect(ui::BlurStyle::dark);
        const QPoint corner = panel->mapTo(&window, QPoint(0, 0));
        panelRect = QRect(corner * 2, panel->size() * 2);
    }
    return {ui::renderToImage(window, 2), panelRect};
}

// The largest difference of one colour channel between the two pictures inside `area`.
int largestDifference(const QImage& a, const QImage& b, const QRect& area) {
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                                std::abs(p.blue() - q.blue())});
        }
    return largest;
}

}  // namespace

TEST(SheetSurface, PageTextDoesNotShowThroughSheetsOrAlerts) {
    // The control: without a cover the page's text stands out in the same place.
    const Shot textOnly = shoot(true, Cover::none);
    const Shot blankOnly = shoot(false, Cover::none);
    for (Cover cover : {Cover::sheet, Cover::darkSheet, Cover::alert}) {
        SCOPED_TRACE(static_cast<int>(cover));
        const Shot text = shoot(true, cover);
        const Shot blank = shoot(false, cover);
        ASSERT_FALSE(text.image.isNull());
        ASSERT_FALSE(text.panel.isEmpty());
        ASSERT_EQ(text.panel, blank.panel);
        // Inset by the rounded corners: the page beside a corner is not under the panel.
        const QRect inside = text.panel.adjusted(28, 28, -28, -28);
        EXPECT_GT(largestDifference(textOnly.image, blankOnly.image, inside), 150);
        // Under the panel the page's text changes next to nothing: it cannot be read.
        EXPECT_LE(largestDifference(text.image, blank.image, inside), 3);
    }
}

TEST(SheetSurface, TheDimmingCoversThePageEvenly) {
    const Shot bare = shoot(false, Cover::none);
    const Shot covered = shoot(false, Cover::sheet);
    ASSERT_FALSE(covered.panel.isEmpty());
    const QColor page = bare.image.pixelColor(4, 4);
    const QColor dimmed = covered.image.pixelColor(4, 4);
    EXPECT_LT(dimmed.lightness(), page.lightness());
    // Every pixel above the sheet and beside it is the page dimmed by the same amount.
    for (const QRect& outside : {QRect(0, 0, bare.image.width(), covered.panel.top() - 1),
                                 QRect(0, covered.panel.top() + 40, covered.panel.left() - 1, 200),
                                 QRect(covered.panel.right() + 2, covered.panel.top() + 40,
                                       bare.image.width() - covered.panel.right() - 2, 200)}) {
        ASSERT_FALSE(outside.isEmpty());
        for (int y = outside.top(); y <= outside.bottom(); y += 7)
            for (int x = outside.left(); x <= outside.right(); x += 5) {
                const QColor here = covered.image.pixelColor(x, y);
                ASSERT_NEAR(here.red(), dimmed.red(), 1) << x << "," << y;
                ASSERT_NEAR(here.green(), dimmed.green(), 1) << x << "," << y;
                ASSERT_NEAR(here.blue(), dimmed.blue(), 1) << x << "," << y;
            }
    }
}
