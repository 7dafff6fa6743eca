#pragma once

#include "platform/foundation/LateLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace media {

// The functions of libavformat (and of libavutil, which it loads) that the duration probe calls.
#define TREVANTO_LIBAVFORMAT_FUNCTIONS(F)                                                                     \
    F(avformat_network_init)                                                                                  \
    F(avformat_alloc_context)                                                                                 \
    F(avformat_open_input)                                                                                    \
    F(avformat_find_stream_info)                                                                              \
    F(avformat_close_input)                                                                                   \
    F(av_dict_set)                                                                                            \
    F(av_dict_free)                                                                                           \
    F(av_log_set_level)

// libavformat, loaded when a duration is first probed: the app does not link it, so it and
// the codec libraries it pulls in are not loaded at start. The members have the libraries'
// own names and types.
struct LibAvFormat {
    TREVANTO_LIBAVFORMAT_FUNCTIONS(TREVANTO_LATE_MEMBER)

    // Loads the library on the first call (from any thread); null when it or one of its
    // functions is missing (one console line says which).
    static const LibAvFormat* get();
};

}  // namespace media
