/*
 * Maps each HttpMethod to the token sent on the request line; a value outside the enum falls back
 * to "GET".
 */
#include "platform/net/http/HttpRequest.h"

namespace net {

const char* methodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get: return "GET";
        case HttpMethod::Post: return "POST";
        case HttpMethod::Put: return "PUT";
        case HttpMethod::Patch: return "PATCH";
        case HttpMethod::Delete: return "DELETE";
        case HttpMethod::Head: return "HEAD";
        case HttpMethod::Options: return "OPTIONS";
    }
    return "GET";
}

}  // namespace net
