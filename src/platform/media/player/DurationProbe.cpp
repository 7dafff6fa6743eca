/*
 * Reads a media duration with libavformat. probeDuration runs the blocking readDuration on the
 * global queue and hands the seconds to the main queue. readDuration turns away addresses that are
 * not playable and initialises the library once. It bounds every blocking step with an interrupt
 * callback checked against a deadline and allows only the needed protocols. Any failure, or an
 * unknown or non-positive duration, comes back as NaN.
 */
#include "platform/media/player/DurationProbe.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/media/player/MediaItem.h"
#include "platform/media/runtime/LibAvFormat.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace media {

namespace {

// Callers tell "no duration" apart with isnan, since a NaN compares unequal to everything.
constexpr double kNoDuration = std::numeric_limits<double>::quiet_NaN();

void initialiseOnce(const LibAvFormat& av) {
    // call_once makes concurrent probes initialise the library once.
    static std::once_flag once;
    std::call_once(once, [&av] {
        av.avformat_network_init();
        // libavformat would print addresses (with their tokens) on errors.
        av.av_log_set_level(AV_LOG_QUIET);
    });
}

struct Deadline {
    std::chrono::steady_clock::time_point at;
};

// libavformat polls this during blocking I/O, and a non-zero return aborts it; opaque points at
// readDuration's stack Deadline, which outlives the context.
int interrupted(void* opaque) {
    return std::chrono::steady_clock::now() > static_cast<Deadline*>(opaque)->at ? 1 : 0;
}

struct DictionaryDeleter {
    const LibAvFormat* av;
    void operator()(AVDictionary* dictionary) const { av->av_dict_free(&dictionary); }
};

// For example, {"Referer": "x"} gives "Referer: x\r\n"; a name holding CR, LF or a colon, or a
// value holding CR or LF, is skipped.
std::string headerBlock(const HeaderFields& headers) {
    std::string block;
    for (const auto& [name, value] : headers) {
        // A line break inside a value would start a header of its own.
        if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
            continue;
        block += name + ": " + value + "\r\n";
    }
    return block;
}

}  // namespace

double readDuration(const std::string& url, const HeaderFields& headers, std::chrono::milliseconds timeout) {
    if (!isPlayableAddress(url)) return kNoDuration;
    const LibAvFormat* av = LibAvFormat::get();
    if (!av) return kNoDuration;
    initialiseOnce(*av);

    Deadline deadline{std::chrono::steady_clock::now() + timeout};
    AVFormatContext* context = av->avformat_alloc_context();
    if (!context) return kNoDuration;
    context->interrupt_callback.callback = interrupted;
    context->interrupt_callback.opaque = &deadline;

    AVDictionary* raw = nullptr;
    // rfind at 0 tests only for a "file:" prefix.
    const bool local = url.rfind("file:", 0) == 0;
    // Only the protocols a stream of this kind needs, also for playlists it points to.
    av->av_dict_set(&raw, "protocol_whitelist", local ? "file" : "http,https,tcp,tls,crypto", 0);
    if (!local) {
        av->av_dict_set(&raw, "headers", headerBlock(headers).c_str(), 0);
        // rw_timeout is in microseconds: the default 20000 ms becomes "20000000".
        av->av_dict_set(&raw, "rw_timeout", std::to_string(timeout.count() * 1000).c_str(), 0);
    }
    std::unique_ptr<AVDictionary, DictionaryDeleter> options(raw, DictionaryDeleter{av});

    // avformat_open_input takes the dictionary and puts back one holding the options it did not
    // use, so ownership is released for the call and taken back after it to be freed.
    AVDictionary* optionsPointer = options.release();
    const int opened = av->avformat_open_input(&context, url.c_str(), nullptr, &optionsPointer);
    options.reset(optionsPointer);
    if (opened < 0) return kNoDuration;  // avformat_open_input frees the context on failure

    double seconds = kNoDuration;
    // Stream info is read, which costs packets, only when the header gave no duration.
    if (context->duration == AV_NOPTS_VALUE) av->avformat_find_stream_info(context, nullptr);
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        seconds = static_cast<double>(context->duration) / AV_TIME_BASE;
    av->avformat_close_input(&context);
    return seconds;
}

void probeDuration(std::string url, HeaderFields headers, std::function<void(double)> completion) {
    dispatch::global().async([url = std::move(url), headers = std::move(headers),
                              completion = std::move(completion)]() mutable {
        const double seconds = readDuration(url, headers);
        dispatch::main().async([completion = std::move(completion), seconds] { completion(seconds); });
    });
}

}  // namespace media
