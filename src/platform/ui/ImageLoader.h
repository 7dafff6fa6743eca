#pragma once

#include "platform/ui/PictureDiskCache.h"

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
// decoded on the picture queue within the bounds of net::decodeBoundedPicture: a larger one is
// scaled down, or refused like one that does not decode (neither cached nor shown); only the
// bytes of the picture itself are stored, not what follows its end.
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
    // Downloads started through the fetcher so far.
    std::size_t fetchCount() const { return fetches_; }

private:
    using Delivery = std::function<void(const QImage&)>;
    void load(const std::string& url, Delivery delivery);
    void deliver(const std::string& url, const QImage& image);

    std::shared_ptr<ImageFetcher> fetcher_;
    // Shared with the decodes on their way, which keep the cache they started with.
    std::shared_ptr<PictureDiskCache> disk_;
    QCache<QString, QImage> memory_;
    std::map<std::string, std::vector<Delivery>> waiting_;
    std::uint64_t nextRequest_ = 0;
    std::size_t fetches_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ui
