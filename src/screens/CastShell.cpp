/*
 * Holds the Cast sender's app-wide setup, a single log route, and a container controller that
 * stacks a screen above the mini media controls bar. The container's root calls layout on every
 * layout pass and whenever a subview is shown or hidden. The bar hiding itself therefore reflows
 * the screen. containerWithMiniControls builds such a container with the bar enabled, and
 * unwrapped gets the screen back out of one.
 */
#include "screens/CastShell.h"

#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/CastDevice.h"
#include "platform/media/cast/MiniMediaControlsView.h"

namespace castshell {

namespace {

// A function-local static exists from its first use whatever the order of static initialisation;
// the route stays empty until setLogger.
Logger& logger() {
    static Logger route;
    return route;
}

constexpr double kMiniControlsHeight = 64;

// The container's root: lays the screen and the bar out whenever either changes.
class ContainerView : public ui::View {
public:
    std::function<void()> onLayout;
    void layoutSubviews() override {
        if (onLayout) onLayout();
    }
    // Showing or hiding the bar asks for a layout pass, which resizes the screen over the freed
    // space.
    void subviewVisibilityChanged(ui::View*) override { setNeedsLayout(); }
};

}  // namespace

void setUpSharedContext() {
    media::CastContext::sharedInstance().setReceiverApplicationID(media::kDefaultMediaReceiverApplicationID);
}

void enableExpandedControls() { media::CastContext::sharedInstance().setUseDefaultExpandedMediaControls(true); }

void setLogger(Logger route) { logger() = std::move(route); }

// Messages logged before setLogger installs a route are dropped.
void log(const std::string& message, const std::string& function) {
    if (logger()) logger()(message, function);
}

CastContainerViewController::CastContainerViewController(std::unique_ptr<ui::ViewController> content) {
    if (content) {
        setTitle(content->title());
        // content_ is a plain pointer to the child whose ownership addChildViewController now
        // holds.
        content_ = addChildViewController(std::move(content));
    }
}

void CastContainerViewController::loadView() {
    auto root = std::make_unique<ContainerView>();
    root->onLayout = [this] { layout(); };
    if (content_) root->addSubview(content_->view());
    auto bar = std::make_unique<media::MiniMediaControlsView>();
    bar->setAutoresizingMask(ui::autoresizing::flexibleWidth | ui::autoresizing::flexibleTopMargin);
    mini_ = root->addSubview(std::move(bar));
    root->setNeedsLayout();
    setView(std::move(root));
}

void CastContainerViewController::setMiniMediaControlsItemEnabled(bool enabled) {
    miniEnabled_ = enabled;
    if (ui::View* root = viewIfLoaded()) root->setNeedsLayout();
}

void CastContainerViewController::layout() {
    ui::View* root = viewIfLoaded();
    if (!root) return;
    const ui::Rect bounds = root->bounds();
    // On a 600-tall root with the bar enabled and visible, the bar takes y 536 to 600 and the
    // screen 0 to 536. Otherwise the bar gets height 0 at the bottom with alpha 0, and the screen
    // fills the root.
    const bool showBar = miniEnabled_ && mini_ && !mini_->isHidden();
    const double barHeight = showBar ? kMiniControlsHeight : 0;
    if (mini_) {
        mini_->setFrame(ui::Rect(0, bounds.height() - barHeight, bounds.width(), barHeight));
        mini_->setAlpha(showBar ? 1 : 0);
    }
    if (content_ && content_->isViewLoaded())
        content_->viewIfLoaded()->setFrame(ui::Rect(0, 0, bounds.width(), bounds.height() - barHeight));
}

std::unique_ptr<ui::ViewController> containerWithMiniControls(std::unique_ptr<ui::ViewController> screen) {
    auto container = std::make_unique<CastContainerViewController>(std::move(screen));
    container->setMiniMediaControlsItemEnabled(true);
    return container;
}

ui::ViewController* unwrapped(ui::ViewController* screen) {
    // Any screen that is not a container passes through unchanged, and null stays null.
    if (auto* container = dynamic_cast<CastContainerViewController*>(screen)) return container->contentViewController();
    return screen;
}

}  // namespace castshell
