/*
 * Draws the demo's pictures with QPainter and returns them as PNG bytes: posters, season images,
 * episode stills, covers, logos, portraits and captchas. All but the captcha first look up the
 * catalogue, return an empty string for an unknown id, and go through cached, which keeps the
 * bytes under a kind/id key behind a mutex so a picture is drawn once in the usual case. Colours
 * and shapes come from the title's rgb value (a person's from its place in the people list), so
 * one title gives the same picture every time. The captcha is drawn anew on each call from its
 * answer text.
 */
#include "Artwork.h"

#include "FakePictures.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace demo {

namespace {

// Splits a 0xRRGGBB value into channels: 0x123456 gives red 0x12, green 0x34, blue 0x56.
QColor colourOf(unsigned rgb) { return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

QFont font(int pixels, bool bold) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A background of two shades of the colour with a few soft circles, so posters differ at a glance.
void paintBackdrop(QPainter& painter, const QRect& area, unsigned rgb) {
    const QColor base = colourOf(rgb);
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, base.lighter(130));
    gradient.setColorAt(1, base.darker(260));
    painter.fillRect(area, gradient);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        // Each circle is half the area's width plus 0–59 px from shifted bits of the colour: on a
        // 200 px poster, 100–159 px across.
        const int size = area.width() / 2 + static_cast<int>((rgb >> (i * 4)) % 60);
        // Modulo the width and height keeps each centre inside the area, which every caller sizes
        // to at least 120 × 40.
        const int x = static_cast<int>((rgb >> (i * 3)) % static_cast<unsigned>(area.width()));
        const int y = static_cast<int>((rgb >> (i * 5)) % static_cast<unsigned>(area.height()));
        QColor c = base.lighter(110 + i * 20);
        // Alpha 50 keeps the circles a faint tint over the gradient.
        c.setAlpha(50);
        painter.setBrush(c);
        painter.drawEllipse(QPoint(x, y), size / 2, size / 2);
    }
}

QImage posterImage(const Title& title) {
    QImage image(200, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintBackdrop(painter, image.rect(), title.colour);
    // The bottom 110 px are darkened so the white title and year stay readable on any backdrop.
    painter.fillRect(QRect(0, 190, 200, 110), QColor(0, 0, 0, 110));
    painter.setPen(Qt::white);
    painter.setFont(font(22, true));
    // The title wraps within y 196–270, aligned to its bottom, just above the year line at
    // 272–292.
    painter.drawText(QRect(12, 196, 176, 74), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                     QString::fromStdString(title.title));
    painter.setFont(font(13, false));
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(QRect(12, 272, 176, 20), Qt::AlignLeft | Qt::AlignVCenter,
                     QString::number(title.year) + (title.isSerie ? "  ·  SERIE" : "  ·  PELÍCULA"));
    return image;
}

}  // namespace

Artwork::Artwork(const Catalogue& catalogue) : catalogue_(catalogue) {}

std::string Artwork::poster(const std::string& id) {
    const Title* title = catalogue_.title(id);
    if (!title) return {};
    // The lambda captures by reference; cached calls it before returning, while title is still
    // valid.
    return cached("poster/" + id, [&] { return testkit::pngBytes(posterImage(*title)); });
}

std::string Artwork::cached(const std::string& key, const std::function<std::string()>& draw) {
    {
        std::lock_guard lock(mutex_);
        auto it = drawn_.find(key);
        // A hit returns a copy of the stored bytes while still holding the lock.
        if (it != drawn_.end()) return it->second;
    }
    // Drawn outside the lock (QPainter on a QImage and its text work in any thread), so the
    // server threads draw different pictures at once: a grid scrolled through thousands of
    // titles asks for dozens of new posters a second. Two requests for one new picture both
    // draw it; the first one kept stays.
    std::string bytes = draw();
    // Empty bytes are never stored, so a failed encode is drawn again on the next call; the caller
    // gets the same empty string as for an unknown id.
    if (bytes.empty()) return bytes;
    std::lock_guard lock(mutex_);
    return drawn_.emplace(key, std::move(bytes)).first->second;
}

std::string Artwork::seasonImage(const std::string& titleId, int season) {
    const Title* title = catalogue_.title(titleId);
    if (!title) return {};
    return cached("season/" + titleId + "/" + std::to_string(season), [&] {
        QImage image(200, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // XOR with a multiple of the season gives each season its own backdrop from the title's
        // colour; season 0 keeps the colour unchanged.
        paintBackdrop(painter, image.rect(), title->colour ^ static_cast<unsigned>(season * 0x1F3A29));
        painter.setPen(Qt::white);
        painter.setFont(font(18, true));
        painter.drawText(QRect(10, 20, 180, 120), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(title->title));
        painter.setFont(font(30, true));
        // Season 0 is labelled "Extra", the others "T" and the number, such as "T3".
        painter.drawText(QRect(0, 180, 200, 80), Qt::AlignCenter,
                         season == 0 ? QString("Extra") : "T" + QString::number(season));
        return testkit::pngBytes(image);
    });
}

std::string Artwork::episodeStill(const std::string& episodeId) {
    const Title* series = nullptr;
    // The lookup also sets series to the episode's title, whose colour the still uses.
    const Episode* episode = catalogue_.episode(episodeId, &series);
    if (!episode) return {};
    return cached("still/" + episodeId, [&] {
        QImage image(320, 180, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBackdrop(painter, image.rect(), series->colour ^ static_cast<unsigned>(episode->number * 0x0A1B2C));
        painter.setPen(Qt::white);
        painter.setFont(font(20, true));
        painter.drawText(image.rect().adjusted(12, 12, -12, -12), Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                         QString("%1x%2  %3").arg(episode->season).arg(episode->number, 2, 10, QChar('0'))
                             .arg(QString::fromStdString(episode->name)));
        return testkit::pngBytes(image);
    });
}

std::string Artwork::cover(const std::string& titleId) {
    const Title* title = catalogue_.title(titleId);
    if (!title) return {};
    return cached("cover/" + titleId, [&] {
        // A landscape at dusk in the title's colour: sky, a low sun and two ranges of hills.
        QImage image(750, 320, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor base = colourOf(title->colour);
        QLinearGradient sky(0, 0, 0, 320);
        sky.setColorAt(0, base.darker(250));
        sky.setColorAt(0.7, base.lighter(140));
        painter.fillRect(image.rect(), sky);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 236, 200, 220));
        // The sun's centre runs from x 120 to 619 (colour % 500), at a fixed height of 190.
        const int sunX = 120 + static_cast<int>(title->colour % 500);
        painter.drawEllipse(QPoint(sunX, 190), 38, 38);
        for (int range = 0; range < 2; ++range) {
            QPainterPath hills;
            // The back range rises from y 230, the front one from 270; the front one is drawn
            // later, over it, and darker.
            const int base_y = 230 + range * 40;
            hills.moveTo(0, 320);
            hills.lineTo(0, base_y);
            for (int x = 0; x <= 750; x += 150) {
                // Each 150 px arc takes its own bits of the colour for a lift of 0–49 px, so the
                // peaks reach 30–79 px above the range's base.
                const int lift = static_cast<int>((title->colour >> (range * 5 + x / 150)) % 50);
                hills.quadTo(x + 75, base_y - 30 - lift, x + 150, base_y);
            }
            hills.lineTo(750, 320);
            hills.closeSubpath();
            painter.setBrush(base.darker(300 + range * 150));
            painter.drawPath(hills);
        }
        return testkit::pngBytes(image);
    });
}

std::string Artwork::logo(const std::string& titleId) {
    const Title* title = catalogue_.title(titleId);
    if (!title) return {};
    return cached("logo/" + titleId, [&] {
        QImage image(400, 155, QImage::Format_ARGB32);
        // Transparent ARGB, so only the letters and their shadow cover what the logo sits on.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont f = font(40, true);
        painter.setFont(f);
        const QString text = QString::fromStdString(title->title).toUpper();
        // The box of the wrapped, centred text within 400 × 155 is measured once, so the shadow,
        // drawn 3 px down and right, and the white text above it line up.
        QRect box = painter.fontMetrics().boundingRect(QRect(0, 0, 400, 155), Qt::AlignCenter | Qt::TextWordWrap, text);
        // White letters over a shadow in the title's colour, readable on the dark navigation bar.
        painter.setPen(colourOf(title->colour).darker(200));
        painter.drawText(box.translated(3, 3), Qt::AlignCenter | Qt::TextWordWrap, text);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap, text);
        return testkit::pngBytes(image);
    });
}

std::string Artwork::portrait(const std::string& personSlug) {
    const Person* person = nullptr;
    // index counts the people before the match and shifts the backdrop colour, so each person's
    // portrait differs.
    unsigned index = 0;
    for (const auto& p : catalogue_.people()) {
        if (p.slug == personSlug) {
            person = &p;
            break;
        }
        ++index;
    }
    if (!person) return {};
    return cached("person/" + personSlug, [&] {
        QImage image(120, 120, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBackdrop(painter, image.rect(), 0x3A5A8C + index * 0x071113);
        QString initials;
        for (const QString& word : QString::fromStdString(person->name).split(' ', Qt::SkipEmptyParts))
            initials += word.front();
        painter.setPen(Qt::white);
        painter.setFont(font(44, true));
        painter.drawText(image.rect(), Qt::AlignCenter, initials);
        return testkit::pngBytes(image);
    });
}

std::string Artwork::captcha(const std::string& answer) {
    // Not cached: each call draws a new picture for the answer passed in.
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(QColor(238, 238, 238));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(160, 160, 160), 1));
    // Diagonals every 9 px start at x −40, so the stripes also cover the left edge.
    for (int x = -40; x < 120; x += 9) painter.drawLine(x, 40, x + 40, 0);
    painter.setPen(QColor(30, 30, 30));
    painter.setFont(font(24, true));
    painter.drawText(image.rect(), Qt::AlignCenter, QString::fromStdString(answer));
    return testkit::pngBytes(image);
}

}  // namespace demo
