#pragma once

#include <httplib.h>

#include <string>

namespace demo {

// The last segment of a request path without its extension: "/banners/episodes/42.png" -> "42".
std::string fileStem(const std::string& path);

// Answers with the PNG `bytes`, or 404 when there are none (an unknown picture).
void answerPng(httplib::Response& res, const std::string& bytes);

}  // namespace demo
