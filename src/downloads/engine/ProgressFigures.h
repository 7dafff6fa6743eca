#pragma once

#include "downloads/engine/DownloadModel.h"

#include <cstdint>
#include <optional>

// The figures a progress report gives a record: average speed since the record's start
// time, the time left at that speed, sizes in display units and the fraction received.
struct ProgressFigures {
    std::optional<DownloadRemainingTime> remainingTime;  // absent while the speed is 0
    DownloadSize file;
    DownloadSize downloadedFile;
    DownloadSpeed speed;
    float progress = 0;
};

// `written` of `expected` bytes (-1: not announced) after `elapsedSeconds`; `received` and
// `expectedToReceive` are the task's own counts, from which the fraction is taken.
ProgressFigures progressFigures(std::int64_t written, std::int64_t expected, std::int64_t received,
                                std::int64_t expectedToReceive, float elapsedSeconds);
