#pragma once

#include "platform/net/pictures/BoundedImage.h"
#include "platform/ui/controls/PictureDiskCache.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ImageView;

// Where the loader gets image bytes from. The completion runs on the main queue with the
// bytes, or with none when the download failed.
class ImageFetcher {
public:
    virtual ~ImageFetcher() = default;
    virtual void fetch(const std::string& url, std::function<void(std::optional<QByteArray>)> completion) = 0;
};

struct ImageLoadOptions {
    bool showActivityIndicator = false;
    QImage placeholder;  // shown while loading (and left when the download fails or there is no address)
};

// Downloads images for image views, asynchronously, through a memory cache and a disk cache
// (PictureDiskCache: within settings::imageCacheMiB, the oldest removed first). Pictures are
// decoded on the picture queue within the bounds of net::decodeBoundedPicture, at the size their
// view shows them (targetOf: the view's size at the screen's pixel ratio, read when the bytes
// are there, so after the view is laid out), and the memory cache holds that size: a cached
// picture smaller than a view needs is decoded again from the disk cache. A picture past the
// bounds is scaled down, or refused like one that does not decode (neither cached nor shown);
// only the bytes of the picture itself are stored, not what follows its end. A picture cut short
// (a JPEG without its end marker) is shown but neither cached nor stored, and bytes that are not
// to be kept (a PNG whose data goes on after its last row) are not stored; a disk copy of either
// kind is removed and asked for again.
// A request clears the view's image (or puts the placeholder) at once, so a reused cell never
// shows the previous item's image; on a view that asks again only the image of the last
// request is applied, whatever order the answers come in. Main thread only.
class ImageLoader {
public:
    using Options = ImageLoadOptions;
    // Gets whether the image was set.
    using Completion = std::function<void(bool)>;

    static ImageLoader& shared();
    ImageLoader();
    ~ImageLoader();

    void setImage(ImageView& view, const std::string& url, Options options = {}, Completion completion = {});
    // Forgets the view's pending request: its answer will not be applied.
    void cancel(ImageView& view);

    void setFetcher(std::shared_ptr<ImageFetcher> fetcher) { fetcher_ = std::move(fetcher); }
    const std::shared_ptr<ImageFetcher>& fetcher() const { return fetcher_; }
    void setDiskCacheDirectory(std::filesystem::path directory);
    const std::filesystem::path& diskCacheDirectory() const;
    // The most bytes the disk cache keeps.
    void setDiskCacheLimit(std::uint64_t bytes);
    std::uint64_t diskCacheLimit() const;
    void clearMemoryCache() { memory_.clear(); }
    void clearDiskCache();
    // An image already in the memory cache.
    std::optional<QImage> cachedImage(const std::string& url) const;
    // What a picture is decoded at for `view`: its bounds at its screen's pixel ratio (or the
    // device profile's scale, mainScreenScale, where that is more), covered by
    // the picture unless it is fitted in (scaleAspectFit); none (the picture as large as the
    // bounds let it be) for a view not laid out yet or one that shows its picture at the
    // picture's own size (center).
    static net::PictureTarget targetOf(const ImageView& view);
    // Downloads started through the fetcher so far.
    std::size_t fetchCount() const { return fetches_; }

private:
    using Delivery = std::function<void(const QImage&)>;
    struct Waiter {
        // What the view needs now; nullopt once it wants the picture no more.
        std::function<std::optional<net::PictureTarget>()> target;
        Delivery delivery;
    };
    // A decoded picture, and whether it is as large as the picture is ever made (else a view
    // larger than it has it decoded again).
    struct Cached {
        QImage image;
        bool largest = false;
    };
    const QImage* cachedFor(const std::string& url, const net::PictureTarget& target) const;
    void load(const std::string& url, Waiter waiter);
    void fetch(const std::string& url);
    void decode(const std::string& url, QByteArray bytes, bool fromDisk);
    // The target that serves every view waiting for `url`.
    net::PictureTarget targetFor(const std::string& url) const;
    void deliver(const std::string& url, const net::BoundedPicture& picture, bool largest);

    std::shared_ptr<ImageFetcher> fetcher_;
    // Shared with the decodes on their way, which keep the cache they started with.
    std::shared_ptr<PictureDiskCache> disk_;
    QCache<QString, Cached> memory_;
    std::map<std::string, std::vector<Waiter>> waiting_;
    std::uint64_t nextRequest_ = 0;
    std::size_t fetches_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
