#pragma once

#include <chrono>
#include <cstddef>
#include <ctime>

namespace net {

// What one picture from outside may cost while it decodes. Every decoder counts on what it
// actually reads and allocates, not on what a header says.
struct PictureBudget {
    // Pixels of the picture made (at 32 bits a pixel); a larger one is decoded scaled down.
    std::size_t maxPixels = 0;
    // Pixels of the picture as the file holds it; past this it is refused (scaling reads them all).
    std::size_t maxSourcePixels = 0;
    // Memory the decoder itself may take beside the picture it makes (libjpeg's coefficient
    // buffers of a progressive JPEG, rows, tables).
    std::size_t maxWorkBytes = 0;
    // Scans of a JPEG: each scan of a progressive JPEG passes over the whole picture again.
    int maxScans = 0;
    // Processor time of the decoding thread.
    std::chrono::milliseconds maxTime{0};
};

// The processor time the calling thread has spent since it was made, against a budget.
class DecodeClock {
public:
    explicit DecodeClock(std::chrono::milliseconds budget) : budget_(budget), start_(now()) {}
    bool spent() const { return now() - start_ > budget_; }

private:
    static std::chrono::nanoseconds now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
    std::chrono::nanoseconds budget_;
    std::chrono::nanoseconds start_;
};

}  // namespace net
