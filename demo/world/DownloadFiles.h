#pragma once

#include <memory>
#include <string>
#include <vector>

namespace testkit {
class FakeFileHost;
}

namespace demo {

// Films to download in the demo: a file host on 127.0.0.1 that sends most of them slowly, so
// that they are still running while the downloads screen is looked at, and one short enough to
// finish at once.
class DownloadFiles {
public:
    struct File {
        std::string name;  // the name the download is saved under
        std::string url;
    };

    DownloadFiles();
    ~DownloadFiles();
    DownloadFiles(const DownloadFiles&) = delete;
    DownloadFiles& operator=(const DownloadFiles&) = delete;

    // Two slow films, then the short episode.
    const std::vector<File>& files() const { return files_; }

private:
    std::unique_ptr<testkit::FakeFileHost> host_;
    std::vector<File> files_;
};

}  // namespace demo
