#pragma once

#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <utility>
#include <vector>

namespace ui {

// The pictures of the copy of the app's icon built into the app, at every size it is drawn
// in, read and decoded on a worker thread from the moment this is made: decoding them all
// takes a good part of a start, which the GUI thread spends meanwhile on the first screen.
// Made on the GUI thread, once the application object exists.
class BundledIconPictures {
public:
    BundledIconPictures();
    // Waits for the worker, whose pictures are then dropped.
    ~BundledIconPictures();
    BundledIconPictures(const BundledIconPictures&) = delete;
    BundledIconPictures& operator=(const BundledIconPictures&) = delete;

    // The icon of the pictures, waiting for them if the worker has not finished; GUI thread.
    QIcon icon();

private:
    std::future<std::vector<QImage>> pictures_;
    QIcon icon_;
    bool made_ = false;
};

// The icon theme's icon of the application id (the one the package installs, or a theme's
// own); a null icon when the theme has none. Looking it up reads the theme's folders, which
// takes milliseconds on a desktop.
QIcon themedApplicationIcon();

// Sets the application's window icon (QGuiApplication::setWindowIcon) from `icon` at the
// first show of `window`, before its native window is shown, so the desktop never meets the
// window without its icon; or at apply(), whichever comes first. Once.
class WindowIconAtFirstShow : public QObject {
public:
    WindowIconAtFirstShow(QWidget& window, std::function<QIcon()> icon);
    // Sets the icon now, unless it was set already.
    void apply();
    bool applied() const { return applied_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<QIcon()> icon_;
    bool applied_ = false;
};

// The app's icon from the icon theme (themedApplicationIcon()), looked up once the launch's
// first screen no longer needs the GUI thread: when it has drawn its titles
// (startup::Milestone::listsDrawn or catalogueDrawn posted), or `longestWait` after this is
// made (a launch that shows no titles), whichever comes first. When the theme has one, it
// becomes the window icon in place of the bundled copy. Once.
class ThemedIconAfterStart : public QObject {
public:
    static constexpr std::chrono::milliseconds kLongestWait{1000};

    explicit ThemedIconAfterStart(std::chrono::milliseconds longestWait = kLongestWait);
    ~ThemedIconAfterStart() override;
    ThemedIconAfterStart(const ThemedIconAfterStart&) = delete;
    ThemedIconAfterStart& operator=(const ThemedIconAfterStart&) = delete;

    bool lookedUp() const { return lookedUp_; }

private:
    void lookUp();

    std::uint64_t observer_ = 0;
    bool lookedUp_ = false;
};

}  // namespace ui
