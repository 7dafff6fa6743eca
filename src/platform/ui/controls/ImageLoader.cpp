#include "platform/ui/controls/ImageLoader.h"
#include "platform/ui/core/Theme.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/Settings.h"
#include "platform/net/pictures/BoundedImage.h"
#include "platform/net/http/HttpSession.h"
#include "platform/net/pictures/PictureQueue.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/core/DisplayTraits.h"
#include "platform/ui/controls/ImageView.h"

#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace ui {
namespace {

// The spinner the loader puts on a view while it loads.
class LoadingSpinner : public ActivityIndicatorView {
public:
    using ActivityIndicatorView::ActivityIndicatorView;
};

// Posters, covers and artwork are well under a few MiB; an image that does not fit is not one
// the app shows, and its bytes are not kept in memory.
constexpr std::size_t kMaxImageBytes = std::size_t{16} * 1024 * 1024;

// Downloads over the app's HTTP client: plain GETs, 2xx only, at most kMaxImageBytes.
class HttpImageFetcher : public ImageFetcher {
public:
    void fetch(const std::string& url, std::function<void(std::optional<QByteArray>)> completion) override {
        net::HttpRequest request = net::HttpRequest::get(url);
        request.validateStatus = true;
        request.timeout = std::chrono::seconds(30);
        request.deadline = net::kImageDeadline;
        request.maxBodyBytes = kMaxImageBytes;
        session_.request(std::move(request), [completion = std::move(completion)](const net::HttpResponse& answer) {
            if (answer.failed() || answer.body.empty()) completion(std::nullopt);
            else completion(QByteArray(answer.body.data(), static_cast<qsizetype>(answer.body.size())));
        });
    }

private:
    // Picture hosts get no cookie, and set none.
    net::HttpSession session_{net::SessionConfiguration::withoutCookies()};
};

// The disk cache is the user's alone, like the data folder; without a home there is none.
std::filesystem::path defaultDiskDirectory() {
    if (const char* data = std::getenv("TREVANTO_DATA_DIR"); data && *data)
        return std::filesystem::path(data) / "ImageCache";
    const std::filesystem::path cache = privatefiles::cacheFolder();
    return cache.empty() ? cache : cache / "images";
}

// settings::imageCacheMiB in bytes: whole MiB, at least 1, else the default.
std::uint64_t defaultDiskBound() {
    constexpr std::uint64_t kDefaultMiB = 256;
    const std::string text = settings::imageCacheMiB.value();
    std::uint64_t mebibytes = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mebibytes);
    if (error != std::errc() || end != text.data() + text.size() || mebibytes < 1 || mebibytes > (1u << 20))
        mebibytes = kDefaultMiB;
    return mebibytes * 1024 * 1024;
}

void removeSpinners(ImageView& view) {
    for (View* child : view.subviews())
        if (dynamic_cast<LoadingSpinner*>(child)) child->removeFromSuperview();
}

}  // namespace

ImageLoader& ImageLoader::shared() {
    static ImageLoader loader;
    return loader;
}

ImageLoader::ImageLoader()
    : fetcher_(std::make_shared<HttpImageFetcher>()),
      disk_(std::make_shared<PictureDiskCache>(defaultDiskDirectory(), defaultDiskBound(), kMaxImageBytes)) {
    memory_.setMaxCost(64 * 1024 * 1024);
}

ImageLoader::~ImageLoader() { *alive_ = false; }

void ImageLoader::setDiskCacheDirectory(std::filesystem::path directory) {
    disk_ = std::make_shared<PictureDiskCache>(std::move(directory), disk_->maxBytes(), kMaxImageBytes);
}

void ImageLoader::setDiskCacheLimit(std::uint64_t bytes) {
    disk_ = std::make_shared<PictureDiskCache>(disk_->directory(), bytes, kMaxImageBytes);
}

const std::filesystem::path& ImageLoader::diskCacheDirectory() const { return disk_->directory(); }

std::uint64_t ImageLoader::diskCacheLimit() const { return disk_->maxBytes(); }

void ImageLoader::clearDiskCache() { disk_->clear(); }

std::optional<QImage> ImageLoader::cachedImage(const std::string& url) const {
    if (const Cached* cached = memory_.object(QString::fromStdString(url))) return cached->image;
    return std::nullopt;
}

net::PictureTarget ImageLoader::targetOf(const ImageView& view) {
    if (view.contentMode() == ContentMode::center) return {};
    // The device pixels a point takes: the screen's, or the device profile's where that is more
    // (the app lays out and draws pictures of its screens at the profile's scale).
    const double ratio = std::max(view.devicePixelRatioF(), mainScreenScale());
    const QSize pixels(static_cast<int>(std::ceil(view.bounds().width() * ratio - 1e-6)),
                       static_cast<int>(std::ceil(view.bounds().height() * ratio - 1e-6)));
    if (pixels.width() <= 0 || pixels.height() <= 0) return {};
    return {pixels, view.contentMode() != ContentMode::scaleAspectFit};
}

// A cached picture serves a view when it is as large as the picture is ever made, or reaches the
// view's pixels (both sides when it covers the view, one when it fits in it).
const QImage* ImageLoader::cachedFor(const std::string& url, const net::PictureTarget& target) const {
    const Cached* cached = memory_.object(QString::fromStdString(url));
    if (!cached) return nullptr;
    if (cached->largest) return &cached->image;
    if (target.pixels.isEmpty()) return nullptr;
    const QSize size = cached->image.size();
    const bool across = size.width() >= target.pixels.width();
    const bool down = size.height() >= target.pixels.height();
    return (target.cover ? across && down : across || down) ? &cached->image : nullptr;
}

void ImageLoader::cancel(ImageView& view) {
    view.setImageRequest(++nextRequest_);
    removeSpinners(view);
}

void ImageLoader::setImage(ImageView& view, const std::string& url, Options options, Completion completion) {
    const std::uint64_t request = ++nextRequest_;
    view.setImageRequest(request);
    removeSpinners(view);
    // A reused view must not go on showing the previous item's image: it shows the
    // placeholder (or nothing) until this request's image lands.
    view.setImage(options.placeholder);
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (url.empty() || !address.isValid() || address.scheme().isEmpty()) {
        if (completion) completion(false);
        return;
    }
    if (const QImage* cached = cachedFor(url, targetOf(view))) {
        view.setImage(*cached);
        if (completion) completion(true);
        return;
    }
    QPointer<LoadingSpinner> spinner;
    if (options.showActivityIndicator) {
        const Rect b = view.bounds();
        const double side = std::min(theme::size(theme::imageSpinnerSide), std::min(b.width(), b.height()));
        auto made = std::make_unique<LoadingSpinner>(Rect(b.center().x() - side / 2, b.center().y() - side / 2, side, side),
                                                     0, theme::color(theme::imageLoadingSpinner));
        made->setAutoresizingMask(autoresizing::flexibleLeftMargin | autoresizing::flexibleRightMargin |
                                  autoresizing::flexibleTopMargin | autoresizing::flexibleBottomMargin);
        made->startAnimating();
        spinner = view.addSubview(std::move(made));
    }
    QPointer<ImageView> target(&view);
    auto current = [target, request] { return target && target->imageRequest() == request; };
    load(url, {[target, current]() -> std::optional<net::PictureTarget> {
                   if (!current()) return std::nullopt;
                   return targetOf(*target);
               },
               [target, spinner, completion, current](const QImage& image) {
                   if (spinner) spinner->removeFromSuperview();
                   const bool shown = current() && !image.isNull();
                   if (shown) target->setImage(image);
                   if (completion) completion(shown);
               }});
}

void ImageLoader::load(const std::string& url, Waiter waiter) {
    auto& queue = waiting_[url];
    queue.push_back(std::move(waiter));
    if (queue.size() > 1) return;  // the same address is on its way already

    // Disk first, then the network; reads, decodes and writes go to the picture queue, which
    // runs a bounded number of them at once and never on the GUI thread. The size to decode at is
    // read on the GUI thread once the bytes are there.
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<PictureDiskCache> disk = disk_;
    net::pictureQueue().async([this, alive, url, disk] {
        std::optional<QByteArray> stored = disk->read(url);
        dispatch::main().async([this, alive, url, stored = std::move(stored)] {
            if (!alive.lock()) return;
            if (stored) decode(url, *stored, true);
            else fetch(url);
        });
    });
}

void ImageLoader::fetch(const std::string& url) {
    std::weak_ptr<bool> alive = alive_;
    ++fetches_;
    fetcher_->fetch(url, [this, alive, url](std::optional<QByteArray> bytes) {
        if (!alive.lock()) return;
        if (bytes) decode(url, std::move(*bytes), false);
        else deliver(url, {}, false);
    });
}

void ImageLoader::decode(const std::string& url, QByteArray bytes, bool fromDisk) {
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<PictureDiskCache> disk = disk_;
    net::pictureQueue().async([this, alive, url, disk, fromDisk, target = targetFor(url), data = std::move(bytes)] {
        net::BoundedPicture decoded = net::decodeBoundedPicture(data, target);
        const bool keep = !decoded.image.isNull() && decoded.whole && decoded.keptBytes > 0;
        if (fromDisk && !keep) {
            // A copy that is no picture within the bounds, or one that should not have been kept
            // (stored before these rules held), goes, and the picture is asked for again.
            disk->remove(url);
            dispatch::main().async([this, alive, url] {
                if (alive.lock()) fetch(url);
            });
            return;
        }
        // A picture refused by the bounds is like one that does not decode: neither cached nor
        // shown. What follows the picture's end in the file is not kept, nor is a picture cut short.
        if (!fromDisk && keep) disk->store(url, std::string_view(data.constData(), decoded.keptBytes));
        const std::size_t most = net::kMaxDecodedImageBytes / 4;
        const bool largest =
            target.pixels.isEmpty() || net::madeSize(decoded.source, target, most) == net::madeSize(decoded.source, {}, most);
        dispatch::main().async([this, alive, url, decoded = std::move(decoded), largest] {
            if (alive.lock()) deliver(url, decoded, largest);
        });
    });
}

net::PictureTarget ImageLoader::targetFor(const std::string& url) const {
    net::PictureTarget all{QSize(), true};
    const auto it = waiting_.find(url);
    if (it == waiting_.end()) return all;
    bool any = false;
    for (const Waiter& waiter : it->second) {
        const std::optional<net::PictureTarget> wanted = waiter.target();
        if (!wanted) continue;
        // A view not laid out takes the picture at its largest.
        if (wanted->pixels.isEmpty()) return {};
        all.pixels = any ? all.pixels.expandedTo(wanted->pixels) : wanted->pixels;
        all.cover = any ? true : wanted->cover;
        any = true;
    }
    return all;
}

void ImageLoader::deliver(const std::string& url, const net::BoundedPicture& picture, bool largest) {
    // A picture cut short is shown, but not kept: the next showing asks for it again.
    if (!picture.image.isNull() && picture.whole)
        memory_.insert(QString::fromStdString(url), new Cached{picture.image, largest},
                       static_cast<qsizetype>(picture.image.sizeInBytes()));
    auto it = waiting_.find(url);
    if (it == waiting_.end()) return;
    std::vector<Waiter> waiters = std::move(it->second);
    waiting_.erase(it);
    for (auto& waiter : waiters) waiter.delivery(picture.image);
}

}  // namespace ui
