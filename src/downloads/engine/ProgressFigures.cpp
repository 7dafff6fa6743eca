/*
 * Derives a record's display figures from one progress report: average speed as bytes written over
 * elapsed seconds, time left at that speed, sizes in display units through DownloadUtility, and
 * the fraction from the task's own counts.
 */
#include "downloads/engine/ProgressFigures.h"

#include "downloads/engine/DownloadUtility.h"

#include <cmath>

namespace {

DownloadSize displaySize(std::int64_t bytes) {
    return {DownloadUtility::calculateFileSizeInUnit(bytes), DownloadUtility::calculateUnit(bytes)};
}

}  // namespace

ProgressFigures progressFigures(std::int64_t written, std::int64_t expected, std::int64_t received,
                                std::int64_t expectedToReceive, float elapsedSeconds) {
    ProgressFigures figures;
    // Bytes per second, whole; no time elapsed (or none measurable) counts as no speed yet.
    const float rate = static_cast<float>(written) / elapsedSeconds;
    // An elapsedSeconds of 0 makes the rate infinite, or NaN when nothing is written, so the speed
    // stays 0 and no time left is given.
    const std::int64_t speed = std::isfinite(rate) && rate > 0 ? static_cast<std::int64_t>(rate) : 0;
    if (speed > 0) {
        const std::int64_t remaining = (expected - written) / speed;
        const std::int64_t hours = remaining / 3600;
        const std::int64_t minutes = (remaining - hours * 3600) / 60;
        // For example 5,000,000 bytes in 2 s is 2,500,000 bytes/s; 3725 seconds left give 1 h 2
        // min 5 s.
        figures.remainingTime = DownloadRemainingTime{hours, minutes, remaining - hours * 3600 - minutes * 60};
    }
    figures.file = displaySize(expected);
    figures.downloadedFile = displaySize(written);
    const DownloadSize speedSize = displaySize(speed);
    figures.speed = {speedSize.size, speedSize.unit};
    // A zero expected count gives 0 instead of a division by zero.
    figures.progress = expectedToReceive == 0
                           ? 0.0f
                           : static_cast<float>(static_cast<double>(received) / static_cast<double>(expectedToReceive));
    return figures;
}
