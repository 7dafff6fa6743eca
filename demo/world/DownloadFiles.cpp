/*
 * Starts a local file host, registers three files on it and records each save name with its
 * address in files_, in the order files() promises.
 */
#include "DownloadFiles.h"

#include "FakeFileHost.h"

namespace demo {

DownloadFiles::DownloadFiles() : host_(std::make_unique<testkit::FakeFileHost>()) {
    testkit::FakeFileHost::File slow;
    // Both slow paths are registered with this same File description, so they get the same size,
    // delay and ETag.
    slow.body = testkit::patternBytes(32 * 1024 * 1024);
    slow.chunkDelay = std::chrono::milliseconds(30);  // about 0.5 MB/s: minutes to finish
    slow.etag = "\"demo-slow\"";
    host_->serve("/films/el-viaje.mp4", slow);
    host_->serve("/series/la-casa-t1e2.mp4", slow);
    testkit::FakeFileHost::File small;
    small.body = testkit::patternBytes(64 * 1024, 2);
    host_->serve("/series/noche-t2e5.mp4", small);
    files_ = {{"El viaje.mp4", host_->url("/films/el-viaje.mp4")},
              {"La casa T1E2.mp4", host_->url("/series/la-casa-t1e2.mp4")},
              {"Noche T2E5.mp4", host_->url("/series/noche-t2e5.mp4")}};
}

DownloadFiles::~DownloadFiles() = default;

}  // namespace demo
