/*
 * Lays out one 375 × 1010 view of styled, material, themed and floating-label controls in their
 * states, and renders it to a PNG at scale 2. It then samples a few pixels at scale 1. The
 * fixture's caption and place helpers stack rows from the top through y_, so each frame depends on
 * everything placed before it. The clock is moved on so that fades settle and a press and a pop
 * are mid-flight when the picture is taken.
 */
#include "ControlsTestKit.h"

#include "controls/FloatingLabelTextFieldWithIcon.h"
#include "controls/MaterialButton.h"
#include "controls/StyledButton.h"
#include "controls/ThemedTextField.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controllers/Render.h"
#include "platform/ui/core/Theme.h"
#include "platform/ui/core/Transform3D.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <set>
#include <string>

namespace {

class ControlsSheet : public controlstest::ControlsTest {
protected:
    // The sheet the helpers add to; it must be set before caption or place is called.
    ui::View* sheet_ = nullptr;
    // The top of the next row, in sheet points, starting with a 12-point margin.
    double y_ = 12;

    // Adds an 18-high label at y_ and moves y_ down 20, leaving a 2-point gap.
    void caption(const std::string& text, const QColor& color) {
        auto label = std::make_unique<ui::Label>(ui::Rect(16, y_, 343, 18));
        label->setText(text);
        label->setFont(ui::systemFont(12));
        label->setTextColor(color);
        sheet_->addSubview(std::move(label));
        y_ += 20;
    }
    template <class T>
    T* place(std::unique_ptr<T> view, double height, double gap = 14) {
        // The view keeps its own x and width; only y becomes y_ and the height becomes height,
        // then y_ moves down by height + gap.
        T* raw = sheet_->addSubview(std::move(view));
        raw->setFrame(ui::Rect(raw->frame().x(), y_, raw->frame().width(), height));
        y_ += height + gap;
        return raw;
    }
};

// One sheet of the controls in their states, written as a PNG. Set TREVANTO_SCREENSHOT_DIR
// to keep it (the project keeps it as docs/screenshots/controls.png).
TEST_F(ControlsSheet, RendersEveryControlInItsStates) {
    const QColor dark = ui::theme::color(ui::theme::screenBackground);
    const QColor light(0xF4, 0xF4, 0xF6);
    const QColor captionOnDark = ui::theme::color(ui::theme::secondaryText);
    ui::View sheet(ui::Rect(0, 0, 375, 1010));
    sheet.setBackgroundColor(dark);
    sheet_ = &sheet;

    // Buttons.
    caption("StyledButton: borde, esquinas y sombra", captionOnDark);
    auto styled = std::make_unique<StyledButton>(ui::Rect(16, 0, 160, 44));
    styled->setTitle("Ver enlaces");
    styled->setTitleColor(Qt::white);
    styled->setBackgroundColor(ui::theme::color(ui::theme::accent));
    styled->setCornerRadius(8);
    styled->setBorderColor(Qt::white);
    styled->setBorderWidth(1.5);
    styled->setShadowColor(Qt::black);
    styled->setShadowOpacity(0.6);
    styled->setShadowRadius(4);
    styled->setShadowOffsetY(3);
    // A gap of 0 lets the second button share this row; the 22 added to y_ below supplies the
    // spacing.
    auto* styledButton = place(std::move(styled), 44, 0);
    auto turned = std::make_unique<StyledButton>(ui::Rect(200, 0, 150, 44));
    turned->setTitle("Animada (pop)");
    turned->setTitleColor(Qt::white);
    turned->setBackgroundColor(QColor(0x3A, 0x7B, 0xD5));
    turned->setCornerRadius(22);
    auto* turnedButton = sheet.addSubview(std::move(turned));
    // Placed by hand at the styled button's y, so it sits beside that button instead of below it.
    turnedButton->setFrame(ui::Rect(200, styledButton->frame().y(), 150, 44));
    y_ += 22;

    caption("MaterialButton: en reposo y pulsado", captionOnDark);
    auto rest = std::make_unique<MaterialButton>(ui::Rect(16, 0, 160, 48));
    rest->setTitle("Descargar");
    rest->setTitleColor(Qt::white);
    rest->setMaterialColor(QColor(0x2E, 0x9E, 0x5B));
    rest->setCornerRadius(6);
    auto* restButton = place(std::move(rest), 48, 0);
    auto pressed = std::make_unique<MaterialButton>(ui::Rect(200, 0, 160, 48));
    pressed->setTitle("Descargar");
    pressed->setTitleColor(Qt::white);
    pressed->setMaterialColor(QColor(0x2E, 0x9E, 0x5B));
    pressed->setCornerRadius(6);
    auto* pressedButton = sheet.addSubview(std::move(pressed));
    pressedButton->setFrame(ui::Rect(200, restButton->frame().y(), 160, 48));
    // The frame keeps the constructed 160 × 48, so setFrame alone may not lay it out; this call
    // lays out its effect views before the press.
    pressedButton->layoutSubviews();
    y_ += 26;

    // Themed fields, as on the sign-in screen.
    caption("ThemedTextField: vacío, editando, con error, contraseña", captionOnDark);
    // Each field is 40 high when built but placed with a height of 60.
    auto empty = place(std::make_unique<ThemedTextField>(ui::Rect(16, 0, 343, 40)), 60);
    empty->setPlaceholder("Usuario");
    auto editing = place(std::make_unique<ThemedTextField>(ui::Rect(16, 0, 343, 40)), 60);
    editing->setPlaceholder("Usuario");
    editing->setText("maria.lopez");
    editing->becomeFirstResponder();
    auto error = place(std::make_unique<ThemedTextField>(ui::Rect(16, 0, 343, 40)), 60);
    error->setPlaceholder("Captcha");
    error->setText("x7kq");
    error->setErrorMessage("Captcha incorrecto");
    auto password = place(std::make_unique<ThemedTextField>(ui::Rect(16, 0, 343, 40)), 60);
    password->setPlaceholder("Contraseña");
    password->setSecureTextEntry(true);
    password->setText("no-se-ve");

    // Plain and icon fields on a light panel, in both writing directions.
    auto panel = std::make_unique<ui::View>(ui::Rect(0, y_, 375, 1010 - y_));
    panel->setBackgroundColor(light);
    sheet.addSubview(std::move(panel));
    y_ += 12;
    caption("FloatingLabelTextField: vacío, con título, deshabilitado", QColor(0x55, 0x55, 0x55));
    auto plain = place(std::make_unique<FloatingLabelTextField>(ui::Rect(16, 0, 343, 50)), 50);
    plain->setPlaceholder("Buscar título");
    auto titled = place(std::make_unique<FloatingLabelTextField>(ui::Rect(16, 0, 343, 50)), 50);
    titled->setTitle("Serie");
    titled->setPlaceholder("Serie");
    titled->setText("El Ministerio del Tiempo");
    auto disabled = place(std::make_unique<FloatingLabelTextField>(ui::Rect(16, 0, 343, 50)), 50);
    disabled->setPlaceholder("Temporada");
    disabled->setText("3");
    disabled->setEnabled(false);
    caption("FloatingLabelTextFieldWithIcon: en las dos direcciones", QColor(0x55, 0x55, 0x55));
    auto withIcon = place(std::make_unique<FloatingLabelTextFieldWithIcon>(ui::Rect(16, 0, 343, 50)), 50);
    withIcon->setIconText("@");
    withIcon->setIconFont(ui::boldSystemFont(18));
    withIcon->setIconColor(QColor(0x88, 0x88, 0x88));
    withIcon->setSelectedIconColor(QColor(0x00, 0x7A, 0xFF));
    withIcon->setPlaceholder("Correo");
    withIcon->setText("maria@example.org");
    withIcon->becomeFirstResponder();
    auto errorIcon = place(std::make_unique<FloatingLabelTextFieldWithIcon>(ui::Rect(16, 0, 343, 50)), 50);
    errorIcon->setIconText("✉");
    errorIcon->setIconFont(ui::systemFont(18));
    errorIcon->setPlaceholder("Correo");
    errorIcon->setText("maria@");
    errorIcon->setErrorMessage("Correo no válido");
    auto rtl = place(std::make_unique<FloatingLabelTextFieldWithIcon>(ui::Rect(16, 0, 343, 50)), 50);
    // Turns this field to right-to-left layout.
    rtl->setIsLTRLanguage(false);
    rtl->setIconText("☎");
    rtl->setIconFont(ui::systemFont(18));
    rtl->setPlaceholder("هاتف");
    rtl->setTitle("هاتف");
    rtl->setText("612 345 678");
    auto rtlEmpty = place(std::make_unique<FloatingLabelTextFieldWithIcon>(ui::Rect(16, 0, 343, 50)), 50);
    rtlEmpty->setIsLTRLanguage(false);
    rtlEmpty->setIconType(IconType::image);
    QImage star(36, 36, QImage::Format_ARGB32_Premultiplied);
    star.fill(QColor(0xF9, 0x68, 0x05));
    rtlEmpty->setIconImage(star);
    rtlEmpty->setPlaceholder("Nombre");

    // Settle the fades, then press one button and start the other's pop.
    advance(500);
    turnedButton->setAnimation("pop");
    turnedButton->setForce(1.5);
    turnedButton->animate();
    pressedButton->touchBegan(ui::Point(40, 24));
    advance(230);

    EXPECT_LT(pressedButton->layer().transform().m11, 1);  // the press has begun to shrink it
    QTemporaryDir dir;
    const QImage image = ui::renderToImage(sheet, 2);
    ASSERT_FALSE(image.isNull());
    // 375 × 1010 points at scale 2 give 750 × 2020 pixels.
    EXPECT_EQ(image.size(), QSize(750, 2020));
    // Always saved into the temporary folder, which is removed when dir goes out of scope, so the
    // PNG write is exercised even when TREVANTO_SCREENSHOT_DIR is unset.
    const std::string path = QDir(dir.path()).filePath("controls.png").toStdString();
    ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    if (const char* keep = std::getenv("TREVANTO_SCREENSHOT_DIR")) {
        ASSERT_TRUE(image.save(QDir(keep).filePath("controls.png"), "PNG"));
    }

    // The sheet shows its colours: the accent button, the themed fields' white underline.
    const QImage at1 = ui::renderToImage(sheet, 1);
    const ui::Rect accent = styledButton->frame();
    // 20 points in from the left edge at mid-height lies inside the fill, clear of the 1.5-point
    // border and the 8-point corners.
    EXPECT_EQ(at1.pixelColor(int(accent.x() + 20), int(accent.center().y())), ui::theme::color(ui::theme::accent));
    const ui::Rect line = empty->frame();
    // The last row of the field's 60-high placed frame, where the themed underline is drawn.
    EXPECT_EQ(at1.pixelColor(int(line.x() + 100), int(line.bottom() - 1)), QColor(Qt::white));
    // The error field's underline is red.
    const ui::Rect errorFrame = error->frame();
    EXPECT_EQ(at1.pixelColor(int(errorFrame.x() + 100), int(errorFrame.bottom() - 1)), QColor(Qt::red));
}

}  // namespace
