#pragma once

#include "platform/ui/view/View.h"
#include "platform/ui/core/Theme.h"

#include <QFont>
#include <QString>

#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class TextAlignment { left, center, right, natural, justified };

// Read-only text. What it draws is laid out once (`LaidOutText`) and kept until the text, its
// font, alignment, lines or shrinking, the frame's size or the painter's font and direction
// change; its last measure (`sizeThatFits`) is kept likewise until the text, font or lines change.
class Label : public View {
    Q_OBJECT
public:
    explicit Label(const Rect& frame = {});
    ~Label() override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QColor textColor() const { return textColor_; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // 0 means as many lines as fit.
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return adjusts_; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double factor);

    Size sizeThatFits(Size size) const override;
    // The text as the label draws it in its frame: cut short with "…" where it does not fit
    // (after shrinking, when the label may shrink its font).
    std::string shownText() const;

protected:
    void describeForAccessibility(AccessibleInfo& info) const override;
    void draw(QPainter& painter) override;

private:
    struct Drawn;
    struct Measured {
        double width;
        Size size;
    };

    int flags() const;
    QFont shownFont() const;
    QString shownQText(const QFont& font) const;
    // Forgets what was laid out (and, with `measures`, what was measured) after a change.
    void shownTextChanged(bool measures);
    // Lays the text out for this painter unless what is kept was laid out the same way.
    const Drawn& drawnFor(QPainter& painter);
    std::string text_;
    QFont font_;
    QColor textColor_ = theme::color(theme::plainText);
    TextAlignment alignment_ = TextAlignment::natural;
    int lines_ = 1;
    bool adjusts_ = false;
    double minimumScale_ = 0;
    std::unique_ptr<Drawn> drawn_;
    mutable std::optional<Measured> measured_;
};

Qt::Alignment toQt(TextAlignment alignment);

}  // namespace ui
