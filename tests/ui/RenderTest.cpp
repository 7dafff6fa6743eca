/*
 * Renders a navigation controller that holds one small screen to a PNG file and reads the file
 * back. The test checks that the image has the frame's size, holds more than a few colours, and
 * shows the bar, button and screen background in their theme colours. Screen adds its label and
 * rounded button when its view loads.
 */
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/core/Theme.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <set>

namespace {

class Screen : public ui::ViewController {
public:
    void viewDidLoad() override {
        setTitle("ENLACES DISPONIBLES");
        view()->setBackgroundColor(ui::theme::color(ui::theme::screenBackground));
        auto label = std::make_unique<ui::Label>(ui::Rect(20, 40, 300, 30));
        label->setText("Video\n1080p");
        label->setTextColor(Qt::white);
        view()->addSubview(std::move(label));
        auto button = std::make_unique<ui::Button>(ui::Rect(20, 100, 200, 44));
        button->setTitle("Download");
        button->setBackgroundColor(ui::theme::color(ui::theme::accent));
        button->layer().setCornerRadius(5);
        view()->addSubview(std::move(button));
    }
};

}  // namespace

TEST(Render, ScreenToPngIsNotBlank) {
    ui::NavigationController nav(std::make_unique<Screen>());
    // The 375 by 667 frame is the size the read-back image is expected to have.
    nav.view()->setFrame(ui::Rect(0, 0, 375, 667));
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath("screen.png").toStdString();
    ASSERT_TRUE(ui::renderToPng(nav, path));
    QImage image(QString::fromStdString(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(375, 667));
    std::set<QRgb> colours;
    // Every third pixel in each direction is sampled; more than three distinct colours shows the
    // picture is not one blank fill.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 3u);
    // The bar, the screen and the button are drawn in their theme colours.
    EXPECT_EQ(QColor(image.pixel(5, 5)), ui::theme::color(ui::theme::navigationBar));
    // x 30 falls within the button's horizontal span, which runs from 20 to 220.
    EXPECT_EQ(QColor(image.pixel(30, 44 + 106)), ui::theme::color(ui::theme::accent));
    EXPECT_EQ(QColor(image.pixel(360, 600)), ui::theme::color(ui::theme::screenBackground));
}
