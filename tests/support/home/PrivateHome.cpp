#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Linked into the test programs whose code keeps files under the home folder (the downloads'
// base path is the home's Documents folder): each gets a home of its own, set while the
// program starts, before anything reads it, and removed when its tests end.
class PrivateHome : public ::testing::Environment {
public:
    PrivateHome() {
        path_ = std::filesystem::temp_directory_path() / ("trevanto-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
        ::setenv("HOME", path_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

private:
    std::filesystem::path path_;
};

[[maybe_unused]] ::testing::Environment* const home = ::testing::AddGlobalTestEnvironment(new PrivateHome);

}  // namespace
