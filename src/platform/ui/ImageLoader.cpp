#include "platform/ui/ImageLoader.h"
#include "platform/ui/Theme.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/Settings.h"
#include "platform/net/BoundedImage.h"
#include "platform/net/HttpSession.h"
#include "platform/net/PictureQueue.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"

#include <QUrl>

#include <charconv>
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
    net::HttpSession session_;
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
    if (const QImage* image = memory_.object(QString::fromStdString(url))) return *image;
    return std::nullopt;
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
    if (auto cached = cachedImage(url)) {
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
    load(url, [target, request, spinner, completion](const QImage& image) {
        if (spinner) spinner->removeFromSuperview();
        const bool current = target && target->imageRequest() == request;
        if (current && !image.isNull()) target->setImage(image);
        if (completion) completion(current && !image.isNull());
    });
}

void ImageLoader::load(const std::string& url, Delivery delivery) {
    auto& queue = waiting_[url];
    queue.push_back(std::move(delivery));
    if (queue.size() > 1) return;  // the same address is on its way already

    // Disk first, then the network; reads, decodes and writes go to the picture queue, which
    // runs a bounded number of them at once and never on the GUI thread.
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<PictureDiskCache> disk = disk_;
    net::pictureQueue().async([this, alive, url, disk] {
        QImage image;
        if (std::optional<QByteArray> stored = disk->read(url)) {
            image = net::decodeBoundedImage(*stored);
            // A copy that is no picture within the bounds (kept before they held) goes.
            if (image.isNull()) disk->remove(url);
        }
        dispatch::main().async([this, alive, url, disk, image] {
            if (!alive.lock()) return;
            if (!image.isNull()) {
                deliver(url, image);
                return;
            }
            ++fetches_;
            fetcher_->fetch(url, [this, alive, url, disk](std::optional<QByteArray> bytes) {
                if (!alive.lock()) return;
                if (!bytes) {
                    deliver(url, QImage());
                    return;
                }
                net::pictureQueue().async([this, alive, url, disk, data = *bytes] {
                    // A picture refused by the bounds is like one that does not decode: neither
                    // cached nor shown. What follows the picture's end in the file is not kept.
                    const net::BoundedPicture decoded = net::decodeBoundedPicture(data);
                    if (!decoded.image.isNull())
                        disk->store(url, std::string_view(data.constData(), decoded.usedBytes));
                    dispatch::main().async([this, alive, url, image = decoded.image] {
                        if (alive.lock()) deliver(url, image);
                    });
                });
            });
        });
    });
}

void ImageLoader::deliver(const std::string& url, const QImage& image) {
    if (!image.isNull())
        memory_.insert(QString::fromStdString(url), new QImage(image), static_cast<qsizetype>(image.sizeInBytes()));
    auto it = waiting_.find(url);
    if (it == waiting_.end()) return;
    std::vector<Delivery> deliveries = std::move(it->second);
    waiting_.erase(it);
    for (auto& d : deliveries) d(image);
}

}  // namespace ui
