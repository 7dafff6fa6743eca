#pragma once

#include "platform/foundation/LateLibrary.h"

#include <mpv/client.h>
#include <mpv/render.h>

namespace media {

// The functions of libmpv that the player and its views call.
#define TREVANTO_LIBMPV_FUNCTIONS(F)                                                                          \
    F(mpv_create)                                                                                             \
    F(mpv_initialize)                                                                                         \
    F(mpv_terminate_destroy)                                                                                  \
    F(mpv_set_option_string)                                                                                  \
    F(mpv_set_property)                                                                                       \
    F(mpv_set_property_string)                                                                                \
    F(mpv_get_property_string)                                                                                \
    F(mpv_get_property)                                                                                       \
    F(mpv_free_node_contents)                                                                                 \
    F(mpv_free)                                                                                               \
    F(mpv_observe_property)                                                                                   \
    F(mpv_command)                                                                                            \
    F(mpv_command_async)                                                                                      \
    F(mpv_wait_event)                                                                                         \
    F(mpv_set_wakeup_callback)                                                                                \
    F(mpv_error_string)                                                                                       \
    F(mpv_render_context_create)                                                                              \
    F(mpv_render_context_free)                                                                                \
    F(mpv_render_context_render)                                                                              \
    F(mpv_render_context_update)                                                                              \
    F(mpv_render_context_report_swap)                                                                         \
    F(mpv_render_context_set_update_callback)

// libmpv, loaded when the player is first needed: the app does not link it, so neither libmpv
// nor the couple of hundred libraries it pulls in (codecs, outputs, their run-times) are loaded
// at start. The members have libmpv's own names and types.
struct LibMpv {
    TREVANTO_LIBMPV_FUNCTIONS(TREVANTO_LATE_MEMBER)

    // Loads libmpv on the first call (from any thread) and resolves every function; null when
    // the library or one of its functions is missing (one console line says which). Later
    // calls answer the same at once.
    static const LibMpv* get();
};

}  // namespace media
