#include "screens/WindowPlacement.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controllers/Window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <map>

namespace {

std::optional<int> readNumber(const std::map<std::string, std::string>& values, const char* key) {
    auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    const std::string& text = found->second;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The farthest a kept coordinate or size may reach: far past any desktop, far short of where
// a rectangle's right or bottom edge (x + width) would leave an int.
constexpr int kFarthest = 1 << 20;

// `value` moved as little as needed to lie within [low, high - length] (low when it cannot).
int within(int value, int length, int low, int high) { return std::max(low, std::min(value, high - length)); }

}  // namespace

std::optional<QRect> restoredWindowRect(const WindowPlacement& saved, const std::vector<ScreenArea>& screens,
                                        QSize minimum) {
    if (screens.empty() || saved.geometry.width() <= 0 || saved.geometry.height() <= 0) return std::nullopt;
    const ScreenArea* target = nullptr;
    for (const ScreenArea& screen : screens) {
        if (!saved.screen.empty() && screen.name == saved.screen) target = &screen;
    }
    for (const ScreenArea& screen : screens) {
        if (!target && screen.available.contains(saved.geometry.center())) target = &screen;
    }
    for (const ScreenArea& screen : screens) {
        if (!target && screen.primary) target = &screen;
    }
    if (!target) target = &screens.front();
    const QRect area = target->available;
    const QSize size = saved.geometry.size();
    // A size the screen can no longer hold (or below the window's smallest) opens at the default.
    if (size.width() > area.width() || size.height() > area.height() || size.width() < minimum.width() ||
        size.height() < minimum.height())
        return std::nullopt;
    return QRect(within(saved.geometry.x(), size.width(), area.left(), area.left() + area.width()),
                 within(saved.geometry.y(), size.height(), area.top(), area.top() + area.height()), size.width(),
                 size.height());
}

std::optional<WindowPlacement> keptWindowPlacement() {
    const auto values = UserDefaults::standard().dictionary(kWindowPlacementKey);
    if (!values) return std::nullopt;
    const auto x = readNumber(*values, "x");
    const auto y = readNumber(*values, "y");
    const auto width = readNumber(*values, "width");
    const auto height = readNumber(*values, "height");
    if (!x || !y || !width || !height) return std::nullopt;
    // An edited or damaged file's numbers are no placement.
    const auto coordinate = [](int value) { return value >= -kFarthest && value <= kFarthest; };
    const auto length = [](int value) { return value > 0 && value <= kFarthest; };
    if (!coordinate(*x) || !coordinate(*y) || !length(*width) || !length(*height)) return std::nullopt;
    auto screen = values->find("screen");
    return WindowPlacement{screen == values->end() ? std::string() : screen->second, QRect(*x, *y, *width, *height)};
}

void keepWindowPlacement(const QWidget& window) {
    // Full screen and maximised are the player's and the window system's: the window comes
    // back at its normal size.
    const QRect geometry = window.isFullScreen() || window.isMaximized() ? window.normalGeometry() : window.geometry();
    if (!geometry.isValid()) return;
    const QScreen* screen = window.screen();
    UserDefaults::standard().set(kWindowPlacementKey, std::map<std::string, std::string>{
                                                          {"screen", screen ? screen->name().toStdString() : std::string()},
                                                          {"x", std::to_string(geometry.x())},
                                                          {"y", std::to_string(geometry.y())},
                                                          {"width", std::to_string(geometry.width())},
                                                          {"height", std::to_string(geometry.height())},
                                                      });
}

bool restoreWindowPlacement(ui::Window& window, QSize minimum) {
    const auto kept = keptWindowPlacement();
    if (!kept) return false;
    std::vector<ScreenArea> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back({screen->name().toStdString(), screen->availableGeometry(), screen == primary});
    const auto rect = restoredWindowRect(*kept, screens, minimum);
    if (!rect) return false;
    // The window's frame is where it shows once made visible.
    window.setFrame(ui::Rect(rect->x(), rect->y(), rect->width(), rect->height()));
    return true;
}
