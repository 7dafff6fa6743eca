#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::filesystem::path sourceRoot() {
    return std::filesystem::path(TREVANTO_FIXTURES_DIR).parent_path().parent_path().parent_path() / "src";
}

}  // namespace

// Styles are named once, in the theme: no colour, system font size or colour text is spelled
// out anywhere else in the view layer or the interface helpers.
TEST(Theme, NoLiteralStylesOutsideTheTheme) {
    const std::regex literal(
        R"(QColor\s*\(\s*(0x|\d)|Qt::(black|white|gray|grey|red|green|blue|yellow|transparent|lightGray|darkGray)\b|"#[0-9A-Fa-f]{6}"|(bold)?[sS]ystemFont\s*\(\s*\d)");
    const std::vector<std::filesystem::path> folders{sourceRoot() / "platform" / "ui", sourceRoot() / "support"};
    std::vector<std::string> found;
    int files = 0;
    for (const auto& folder : folders) {
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        // The view layer's files lie in the folders of its rooms.
        std::vector<std::filesystem::directory_entry> entries;
        if (folder.filename() == "ui")
            entries.assign(std::filesystem::recursive_directory_iterator(folder), {});
        else
            entries.assign(std::filesystem::directory_iterator(folder), {});
        for (const auto& entry : entries) {
            const auto name = entry.path().filename().string();
            if (!entry.is_regular_file() || name.rfind("Theme.", 0) == 0 || name.rfind("Font.", 0) == 0 ||
                name.rfind("HexColor.", 0) == 0)
                continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number)
                if (std::regex_search(line, literal)) found.push_back(name + ":" + std::to_string(number) + ": " + line);
        }
    }
    EXPECT_GT(files, 20);
    std::ostringstream report;
    for (const auto& f : found) report << f << "\n";
    EXPECT_TRUE(found.empty()) << report.str();
}
