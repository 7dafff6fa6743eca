#pragma once

#include "platform/net/http/HttpResponse.h"

#include <functional>
#include <optional>
#include <string>

// The end of the request that follows a link's redirect path on the shared URL session: the
// final address that the redirects reached is the video host's page. Success (failed false)
// with that address whenever a response came with an address, whatever its status; failure
// without an address otherwise. Runs the completion on the calling thread (the session's).
void finalURLCompletion(const net::HttpResponse& answer,
                        const std::function<void(bool failed, std::optional<std::string> address)>& completion);
