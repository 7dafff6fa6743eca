/*
 * Gives the application its window icon in two stages. First, the bundled pictures are decoded on
 * a worker thread and become the icon at the window's first show. Then the icon theme's icon for
 * the bundle identifier replaces them, once a startup milestone other than firstFrame is posted or
 * a timer runs out. Each stage acts only once, guarded by its own flag.
 */
#include "platform/ui/app/ApplicationIcon.h"

#include "platform/ui/app/Application.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QTimer>

#include <any>
#include <utility>

namespace ui {

namespace {

// The sizes are read in this order; a size whose file is missing or cannot be decoded is skipped,
// so the icon may hold fewer pictures.
constexpr int kBundledSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

QString bundledFile(int size) { return QStringLiteral(":/icons/%1.png").arg(size); }

// Every bundled picture that can be read, in the format a pixmap keeps, so that making the
// pixmaps on the GUI thread copies nothing.
std::vector<QImage> decodeBundledPictures() {
    std::vector<QImage> pictures;
    for (int size : kBundledSizes) {
        QImageReader reader(bundledFile(size));
        QImage picture = reader.read();
        if (picture.isNull()) continue;
        pictures.push_back(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
    return pictures;
}

}  // namespace

// std::launch::async starts the decoding on another thread at once; the future is the only link to
// its result.
BundledIconPictures::BundledIconPictures() : pictures_(std::async(std::launch::async, decodeBundledPictures)) {}

BundledIconPictures::~BundledIconPictures() {
    // After icon() has called get() the future is no longer valid, so only a worker whose pictures
    // were never taken is waited for.
    if (pictures_.valid()) pictures_.wait();
}

QIcon BundledIconPictures::icon() {
    // A future's get() may be called only once, so the icon made the first time is kept and
    // returned on every later call.
    if (made_) return icon_;
    made_ = true;
    for (QImage& picture : pictures_.get()) icon_.addPixmap(QPixmap::fromImage(std::move(picture)));
    return icon_;
}

QIcon themedApplicationIcon() {
    QIcon themed = QIcon::fromTheme(QString::fromStdString(Bundle::main().bundleIdentifier()));
    if (themed.isNull() || themed.availableSizes().isEmpty()) return {};
    return themed;
}

WindowIconAtFirstShow::WindowIconAtFirstShow(QWidget& window, std::function<QIcon()> icon)
    : window_(&window), icon_(std::move(icon)) {
    // The filter sits on the window itself; apply() removes it, so later shows cost nothing.
    window.installEventFilter(this);
}

void WindowIconAtFirstShow::apply() {
    if (applied_) return;
    applied_ = true;
    // window_ is a QPointer and reads null once the widget is destroyed, so the removal is skipped
    // then.
    if (window_) window_->removeEventFilter(this);
    if (icon_) QGuiApplication::setWindowIcon(icon_());
}

bool WindowIconAtFirstShow::eventFilter(QObject* watched, QEvent* event) {
    // A widget's show event comes after its native window is made and before it is shown.
    if (event->type() == QEvent::Show && watched == window_) apply();
    // Returning false lets the show event reach the window as usual.
    return false;
}

ThemedIconAfterStart::ThemedIconAfterStart(std::chrono::milliseconds longestWait) {
    observer_ = NotificationCenter::defaultCenter().addObserver(
        startup::kMilestoneNotification, [this](const std::any& object) {
            // The pointer form of any_cast yields null for any other payload, which is then
            // ignored.
            const auto* milestone = std::any_cast<startup::Milestone>(&object);
            // Posted as the titles are painted: looked up once that paint is over.
            if (milestone && *milestone != startup::Milestone::firstFrame)
                QMetaObject::invokeMethod(this, [this] { lookUp(); }, Qt::QueuedConnection);
        });
    // With this as context the timer never fires after destruction; whichever of the two paths
    // comes second finds lookedUp_ set and does nothing.
    QTimer::singleShot(longestWait, this, [this] { lookUp(); });
}

ThemedIconAfterStart::~ThemedIconAfterStart() {
    // Only needed when lookUp() never ran, since lookUp() zeroes observer_.
    if (observer_) NotificationCenter::defaultCenter().removeObserver(observer_);
}

void ThemedIconAfterStart::lookUp() {
    if (lookedUp_) return;
    lookedUp_ = true;
    // std::exchange zeroes observer_ so the destructor does not remove the observer a second time.
    if (observer_) NotificationCenter::defaultCenter().removeObserver(std::exchange(observer_, 0));
    const QIcon themed = themedApplicationIcon();
    if (!themed.isNull()) QGuiApplication::setWindowIcon(themed);
}

}  // namespace ui
