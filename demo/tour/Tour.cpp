#include "Tour.h"

#include "platform/ui/controllers/Render.h"

#include <QAccessible>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tour {

Tour::Tour(std::string outputDirectory) : output_(std::move(outputDirectory)) {
    std::error_code error;
    std::filesystem::create_directories(output_, error);
}

ui::Window* Tour::window() const { return ui::Window::keyWindow(); }

bool Tour::waitFor(const std::function<bool()>& condition, const std::string& what, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeout.count()) return fail("waited " + std::to_string(timeout.count() / 1000) + " s for " + what);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void Tour::settle(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

namespace {

// The controls of what the window shows that take the focus, as a screen reader meets them,
// that have no name or no role of their own ("role name" each). A list is read by its items:
// those on screen must be named.
std::vector<std::string> unnamedControls(ui::Window& window) {
    std::vector<std::string> unnamed;
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* iface) {
        const QAccessible::State state = iface->state();
        const QAccessible::Role role = iface->role();
        const bool list = role == QAccessible::List || role == QAccessible::PageTabList;
        if (state.focusable && !state.invisible && !state.offscreen && !list &&
            (iface->text(QAccessible::Name).trimmed().isEmpty() || role == QAccessible::Client)) {
            QString what = QString::number(role, 16) + " \"" + iface->text(QAccessible::Name) + "\"";
            if (iface->object()) what += " " + QString::fromLatin1(iface->object()->metaObject()->className());
            unnamed.push_back(what.toStdString());
        }
        for (int i = 0; i < iface->childCount(); ++i)
            if (QAccessibleInterface* child = iface->child(i)) visit(child);
    };
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window)) visit(root);
    return unnamed;
}

}  // namespace

bool Tour::shoot(const std::string& name) {
    if (!window()) return fail("no window to photograph for " + name);
    settle(std::chrono::milliseconds(500));  // alerts fade in
    // Every stop is read by a screen reader: its controls have names and roles.
    if (const auto unnamed = unnamedControls(*window()); !unnamed.empty()) {
        std::string list;
        for (const std::string& control : unnamed) list += (list.empty() ? "" : ", ") + control;
        return fail(name + ": controls without a name for a screen reader: " + list);
    }
    if (!write(name)) return false;
    // The same stop in a desktop-sized window, then back to the phone's size.
    const ui::Rect phone = window()->frame();
    window()->setFrame(ui::Rect(phone.topLeft(), kWideWindow));
    settle(std::chrono::milliseconds(400));
    const bool wide = write(name + "-" + std::to_string(static_cast<int>(kWideWindow.width())));
    window()->setFrame(phone);
    settle(std::chrono::milliseconds(300));
    if (!wide) return false;
    shots_.push_back(name);
    return true;
}

bool Tour::write(const std::string& name) {
    const std::string path = (std::filesystem::path(output_) / (name + ".png")).string();
    if (!ui::renderToImage(*window(), 2).save(QString::fromStdString(path), "PNG")) return fail("cannot write " + path);
    return true;
}

bool Tour::fail(const std::string& why) {
    if (failure_.empty()) failure_ = why;
    return false;
}

}  // namespace tour
