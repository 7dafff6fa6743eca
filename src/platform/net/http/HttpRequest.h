#pragma once

#include "platform/net/cookies/Fields.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace net {

enum class HttpMethod { Get, Post, Put, Patch, Delete, Head, Options };

// "GET", "POST", ...
const char* methodName(HttpMethod method);

enum class ParameterEncoding {
    // Query string for GET, HEAD and DELETE; an application/x-www-form-urlencoded body otherwise.
    Url,
    // A JSON object body (application/json): `json` when set, else the parameters as strings.
    Json,
};

// The bound on an answer's body a request has unless it sets its own: well above the largest
// page or API answer the app reads, and far below what would take the machine's memory.
inline constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{32} * 1024 * 1024;

// How long a whole request may take, each kind of request its own: a page (the site's pages,
// hosts' pages, the default), an API answer (media API, metadata services, descriptor, notices,
// marks and votes) and a picture. A peer that sends a byte now and then, never idle long
// enough for the time-out, still cannot keep a request beyond it.
inline constexpr std::chrono::milliseconds kPageDeadline = std::chrono::seconds(60);
inline constexpr std::chrono::milliseconds kApiDeadline = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kImageDeadline = std::chrono::seconds(30);

// One request of the HTTP client. Only `url` is required.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    Fields parameters;
    ParameterEncoding encoding = ParameterEncoding::Url;
    std::optional<nlohmann::json> json;  // the JSON body, for ParameterEncoding::Json
    // Added to (and replacing) the session's default headers. "Host" is never taken from here:
    // it always names the host the request goes to.
    Fields headers;
    // When true, a status outside 200..299 makes the answer a failure.
    bool validateStatus = false;
    // When false, a 3xx answer is the answer: its Location is not followed.
    bool followRedirects = true;
    // An answer whose body is announced, arrives or decodes larger than this many bytes is cut
    // off and fails without a response ("answer larger than N bytes"). 0: no bound.
    std::size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Time-out while waiting for data (no progress for this long ends the request).
    std::chrono::milliseconds timeout = std::chrono::seconds(60);
    // The whole request, redirects included, ends no later than this, counted while its hops
    // run (not while it waits for a free connection); then it fails without a response, as a
    // transfer cut short does.
    std::chrono::milliseconds deadline = kPageDeadline;

    static HttpRequest get(std::string url, Fields parameters = {}) {
        HttpRequest request;
        request.url = std::move(url);
        request.parameters = std::move(parameters);
        return request;
    }
    static HttpRequest post(std::string url, Fields parameters = {}) {
        HttpRequest request = get(std::move(url), std::move(parameters));
        request.method = HttpMethod::Post;
        return request;
    }
    static HttpRequest postJson(std::string url, nlohmann::json body) {
        HttpRequest request = get(std::move(url));
        request.method = HttpMethod::Post;
        request.encoding = ParameterEncoding::Json;
        request.json = std::move(body);
        return request;
    }
};

}  // namespace net
