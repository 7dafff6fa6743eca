#pragma once

#include <optional>
#include <string>

// The text that the download manager keeps with each task of its session: file name, source
// address and destination folder, from which it rebuilds its record at the next start.
// Fields without "," are joined plainly ("Movie.mp4,URL,folder"); when a field holds a ","
// (or a control character) the description is marked and each field percent-encoded, so a
// title such as "Hello, World" comes back whole. Plain descriptions always read.
namespace task_description {

struct Fields {
    std::string fileName;
    std::string fileURL;
    std::string destinationPath;
};

std::string encode(const Fields& fields);
// Nothing when the text has fewer than three parts; parts after the third are ignored.
std::optional<Fields> decode(const std::string& description);
// The fields of a description, or, when it cannot be read, the request's address with its last
// path segment as the file name and no folder.
Fields decodeOr(const std::string& description, const std::string& requestUrl);

}  // namespace task_description
