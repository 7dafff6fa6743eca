/*
 * Checks the downloading cell's two text helpers and its switching between forms.
 * downloadProgressText turns a DownloadModel into the two-line details text, downloadedFileKind
 * sorts a file name into "Serie" or "Pelicula", and updateCell shows either the progress views for
 * a model or the name-and-kind views for a finished file's name. The tables give the exact
 * expected strings, including the placeholders shown before sizes and times are known.
 */
#include "downloads/DownloadingCell.h"
#include "downloads/engine/DownloadModel.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressView.h"

#include <gtest/gtest.h>

namespace {

// Only name, URL and progress are set; every other field keeps its default, which is why the
// "fresh" row shows the "Calculating..." placeholders.
DownloadModel record(float progress) {
    DownloadModel model("Film.mp4", "http://127.0.0.1/film.mp4", "");
    model.progress = progress;
    return model;
}

}  // namespace

TEST(DownloadingCell, ProgressTextTable) {
    struct Case {
        const char* label;
        DownloadModel model;
        std::string expected;
    };
    DownloadModel fresh = record(0);

    // 12.5 of 50 MB at 0.25 prints as "12.50 MB (25.00%)"; every number is printed with two
    // decimals.
    DownloadModel running = record(0.25f);
    running.downloadedFile = DownloadSize{12.5f, "MB"};
    running.file = DownloadSize{50, "MB"};
    running.speed = DownloadSpeed{1.2f, "MB"};
    running.remainingTime = DownloadRemainingTime{0, 0, 31};

    // Each of these is a copy of running with one field changed, so each row of the table shows
    // the effect of that field alone.
    DownloadModel hoursAndSeconds = running;
    hoursAndSeconds.remainingTime = DownloadRemainingTime{2, 0, 5};
    DownloadModel ones = running;
    ones.remainingTime = DownloadRemainingTime{1, 1, 1};
    DownloadModel zeros = running;
    zeros.remainingTime = DownloadRemainingTime{0, 0, 0};
    DownloadModel complete = running;
    complete.progress = 1.0f;
    DownloadModel almost = running;
    almost.progress = 0.999f;
    DownloadModel unknownTotal = fresh;
    // A total of -1 is printed as given, "-1.00 Bytes", while the downloaded size, still unset,
    // shows the placeholder.
    unknownTotal.file = DownloadSize{-1, "Bytes"};

    // Parts of the remaining time that are zero are left out: 2 h 0 min 5 s prints as "2 Hours 5
    // sec", and all zeros leave nothing after "Falta: ". A progress of exactly 1.0 shows "Please
    // wait..." whatever time remains, while 0.999 still shows the time.
    const std::vector<Case> cases = {
        {"fresh", fresh, "Calculating... (0.00%)/Getting information... (Calculating...)\nFalta: Calculating..."},
        {"running", running, "12.50 MB (25.00%)/50.00 MB (1.20 MB/sec)\nFalta: 31 sec"},
        {"2h 5s", hoursAndSeconds, "12.50 MB (25.00%)/50.00 MB (1.20 MB/sec)\nFalta: 2 Hours 5 sec"},
        {"1h 1m 1s", ones, "12.50 MB (25.00%)/50.00 MB (1.20 MB/sec)\nFalta: 1 Hours 1 Min 1 sec"},
        {"nothing left", zeros, "12.50 MB (25.00%)/50.00 MB (1.20 MB/sec)\nFalta: "},
        {"complete", complete, "12.50 MB (100.00%)/50.00 MB (1.20 MB/sec)\nFalta: Please wait..."},
        {"almost", almost, "12.50 MB (99.90%)/50.00 MB (1.20 MB/sec)\nFalta: 31 sec"},
        {"no total", unknownTotal, "Calculating... (0.00%)/-1.00 Bytes (Calculating...)\nFalta: Calculating..."},
    };
    for (const Case& c : cases) EXPECT_EQ(downloadProgressText(c.model), c.expected) << c.label;
}

TEST(DownloadingCell, KindOfADownloadedFile) {
    // By this table, "Serie" needs a ".mp4" name with a space, then "T" and digits, then "E" and
    // digits, just before the extension or before a "(n)" with at least one digit. Lowercase
    // letters, a missing space, missing digits, another extension, "()" or "(a)" all give
    // "Pelicula".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Show T1E2.mp4", "Serie"},      {"Film.mp4", "Pelicula"},         {"Titan.mp4", "Pelicula"},
        {"THE END.mp4", "Pelicula"},     {"show t1e2.mp4", "Pelicula"},    {"Show T12E345.mp4", "Serie"},
        {"Show T1E2.mkv", "Pelicula"},   {"ShowT1E2.mp4", "Pelicula"},     {"Show T1E.mp4", "Pelicula"},
        // Saved again under a free name.
        {"Show T1E2(1).mp4", "Serie"},   {"Show T1E2(12).mp4", "Serie"},   {"Film(1).mp4", "Pelicula"},
        {"Show T1E2().mp4", "Pelicula"}, {"Show T1E2(a).mp4", "Pelicula"},
    };
    for (const auto& [name, kind] : cases) EXPECT_EQ(downloadedFileKind(name), kind) << name;
}

// One cell is given a model, then a file name, then a model again, as a reused table row would be;
// each time the views of the other form must be hidden.
TEST(DownloadingCell, AReusedRowShowsOnlyTheViewsOfItsNewForm) {
    DownloadingCell cell;
    DownloadModel model = record(0.5f);
    cell.updateCell(model);
    EXPECT_FALSE(cell.lblTitle()->isHidden());
    EXPECT_FALSE(cell.progressDownload()->isHidden());
    EXPECT_FALSE(cell.lblDetails()->isHidden());
    EXPECT_TRUE(cell.titleDownloaded()->isHidden());
    EXPECT_TRUE(cell.typeDownloaded()->isHidden());
    EXPECT_EQ(cell.lblTitle()->text(), "Film.mp4");
    EXPECT_DOUBLE_EQ(cell.progressDownload()->progress(), 0.5);

    // The explicit std::string selects the file-name overload of updateCell.
    cell.updateCell(std::string("Show T1E2.mp4"));
    EXPECT_TRUE(cell.lblTitle()->isHidden());
    EXPECT_TRUE(cell.progressDownload()->isHidden());
    EXPECT_TRUE(cell.lblDetails()->isHidden());
    EXPECT_FALSE(cell.titleDownloaded()->isHidden());
    EXPECT_FALSE(cell.typeDownloaded()->isHidden());
    EXPECT_EQ(cell.titleDownloaded()->text(), "Show T1E2.mp4");
    EXPECT_EQ(cell.typeDownloaded()->text(), "Serie");

    // Going back to the model form must hide the file views again, not only show the progress
    // views.
    cell.updateCell(model);
    EXPECT_FALSE(cell.lblTitle()->isHidden());
    EXPECT_TRUE(cell.titleDownloaded()->isHidden());
    EXPECT_TRUE(cell.typeDownloaded()->isHidden());
}
