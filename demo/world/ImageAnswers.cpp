/*
 * Helpers that take a picture key from a request path and answer with PNG bytes.
 */
#include "ImageAnswers.h"

namespace demo {

std::string fileStem(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

void answerPng(httplib::Response& res, const std::string& bytes) {
    if (bytes.empty()) {
        res.status = 404;
        return;
    }
    res.set_content(bytes, "image/png");
}

}  // namespace demo
