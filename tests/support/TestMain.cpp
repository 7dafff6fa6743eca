#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

// Every test program runs with a QApplication on the offscreen platform, and with user
// defaults and the database in a private temporary folder.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto dir = std::filesystem::temp_directory_path() /
               ("trevanto-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    setenv("TREVANTO_DEFAULTS_FILE", (dir / "defaults.json").c_str(), 0);
    setenv("TREVANTO_DATA_DIR", dir.c_str(), 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return result;
}
