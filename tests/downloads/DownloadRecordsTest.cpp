/*
 * Unit tests for the download engine's helpers: the initial state of a download record, status raw
 * values and texts, byte-size units, collision-free and sanitised file names, the comma-joined
 * task description with its older plain form, and the speed, time-left and progress figures worked
 * out from byte counts and elapsed seconds. Each test calls the helpers directly, with no running
 * manager. Only the file-name test touches disk, inside a TempFolder that the test creates.
 */
#include "downloads/engine/DownloadModel.h"
#include "downloads/engine/DownloadUtility.h"
#include "downloads/engine/ProgressFigures.h"
#include "downloads/engine/TaskDescription.h"
#include "SessionRecorder.h"

#include <gtest/gtest.h>

#include <fstream>

// A default record carries only a status, a zero progress and an empty destination, and each of
// its other fields is checked as unset through its boolean conversion. The three-argument
// CustomDownloadModel fills just the name, the URL and the destination.
TEST(DownloadModel, StartsGettingInfoWithOnlyTheGivenFields) {
    DownloadModel blank;
    EXPECT_EQ(blank.status, "GettingInfo");
    EXPECT_EQ(blank.progress, 0.0f);
    EXPECT_EQ(blank.destinationPath, "");
    EXPECT_FALSE(blank.fileName || blank.fileURL || blank.file || blank.downloadedFile || blank.remainingTime ||
                 blank.speed || blank.task || blank.startTime);

    CustomDownloadModel made("Movie.mp4", "http://h/m.mp4", "/d");
    EXPECT_EQ(made.fileName, "Movie.mp4");
    EXPECT_EQ(made.fileURL, "http://h/m.mp4");
    EXPECT_EQ(made.destinationPath, "/d");
    EXPECT_EQ(made.status, "GettingInfo");
    EXPECT_FALSE(made.file || made.task || made.startTime);
}

TEST(DownloadModel, StatusTextsAndRawValues) {
    // Raw values 0 to 4 are the only ones mapped to a status. The checks after the loop confirm
    // that 5 and -1, just outside that range, give an empty result.
    const std::pair<int, const char*> known[] = {{0, "Unknown"}, {1, "GettingInfo"}, {2, "Downloading"}, {3, "Paused"}, {4, "Failed"}};
    for (auto [raw, text] : known) {
        auto status = taskStatusFromRawValue(raw);
        ASSERT_TRUE(status) << raw;
        EXPECT_EQ(description(*status), text);
    }
    EXPECT_FALSE(taskStatusFromRawValue(5));
    EXPECT_FALSE(taskStatusFromRawValue(-1));
}

TEST(DownloadUtility, SizesInDisplayUnits) {
    struct Case {
        std::int64_t bytes;
        float value;
        const char* unit;
    };
    // Units step by 1024. So 1048575 bytes is 1048575 / 1024 = 1023.999 KB, one byte short of the
    // MB threshold, and 3221225472 is 3 × 1024³, giving 3.0 GB. Negative and zero sizes stay in
    // Bytes.
    const Case cases[] = {
        {1023, 1023.0f, "Bytes"}, {1024, 1.0f, "KB"},          {1048575, 1023.999f, "KB"}, {1048576, 1.0f, "MB"},
        {1073741824, 1.0f, "GB"}, {3221225472, 3.0f, "GB"},    {-1, -1.0f, "Bytes"},       {0, 0.0f, "Bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_NEAR(DownloadUtility::calculateFileSizeInUnit(c.bytes), c.value, 0.001f);
        EXPECT_EQ(DownloadUtility::calculateUnit(c.bytes), c.unit);
    }
}

TEST(DownloadUtility, FreeFileNamesAreMadeFromTheOriginalBaseName) {
    TempFolder folder;
    auto touch = [&](const std::string& name) { std::ofstream(folder / name) << "x"; };
    // Movie.mp4 is free at first, and it is still free after only Movie(1).mp4 exists, because the
    // original name itself is not taken. Once Movie.mp4 exists, (1) is taken as well, so the next
    // free name is Movie(2).mp4. The counter goes before the extension, or at the end when there
    // is none, and spaces in the base name are kept.
    EXPECT_EQ(DownloadUtility::getUniqueFileNameWithPath(folder / "Movie.mp4"), "Movie.mp4");
    touch("Movie(1).mp4");
    EXPECT_EQ(DownloadUtility::getUniqueFileNameWithPath(folder / "Movie.mp4"), "Movie.mp4");
    touch("Movie.mp4");
    EXPECT_EQ(DownloadUtility::getUniqueFileNameWithPath(folder / "Movie.mp4"), "Movie(2).mp4");
    touch("notes");
    EXPECT_EQ(DownloadUtility::getUniqueFileNameWithPath(folder / "notes"), "notes(1)");
    touch("Serie T1E2.mp4");
    EXPECT_EQ(DownloadUtility::getUniqueFileNameWithPath(folder / "Serie T1E2.mp4"), "Serie T1E2(1).mp4");
    EXPECT_TRUE(DownloadUtility::fileAlreadyThere(folder.path.string(), "Movie.mp4"));
    EXPECT_FALSE(DownloadUtility::fileAlreadyThere(folder.path.string(), "Other.mp4"));
}

TEST(DownloadUtility, BaseFilePathIsTheDocumentsFolderOfTheHome) {
    const std::string& first = DownloadUtility::baseFilePath();
    // Comparing addresses checks that each call returns the same stored string rather than a new
    // one. The expected value depends on the HOME environment variable.
    EXPECT_EQ(&first, &DownloadUtility::baseFilePath());
    EXPECT_EQ(first, std::string(std::getenv("HOME")) + "/Documents");
}

// Slashes and backslashes become '-', leading dots are dropped and control bytes vanish. A name
// left empty or as '..' becomes 'download'. For example, '../../etc/passwd' keeps its inner dots
// but loses its two leading ones, giving '-..-etc-passwd'. Colons, commas and non-ASCII letters
// pass through. The control-byte case is built with an explicit length of 11 so that its embedded
// NUL does not end the string.
TEST(DownloadUtility, FileNamesBecomeOneSafePathComponent) {
    const std::pair<std::string, std::string> cases[] = {
        {"Movie.mp4", "Movie.mp4"},
        {"AC/DC, en vivo.mp4", "AC-DC, en vivo.mp4"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {"..", "download"},
        {".hidden.mp4", "hidden.mp4"},
        {std::string("a\0b\x01\x7F\nc.mp4", 11), "abc.mp4"},
        {"back\\slash.mp4", "back-slash.mp4"},
        {"", "download"},
        {"Peli: la secuela ¿?.mp4", "Peli: la secuela ¿?.mp4"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(DownloadUtility::safeFileName(name), safe) << name;

    std::string longTitle;
    // 200 two-byte characters make 400 bytes before '.mp4', which is over the 240-byte limit, so
    // the name must be shortened while its extension is kept.
    for (int i = 0; i < 200; ++i) longTitle += "ñ";  // two bytes each
    std::string cut = DownloadUtility::safeFileName(longTitle + ".mp4");
    EXPECT_LE(cut.size(), 240u);
    EXPECT_EQ(cut.substr(cut.size() - 4), ".mp4");
    // Every character before the extension is two bytes, so an odd byte count there would mean the
    // cut fell inside a UTF-8 sequence.
    EXPECT_EQ(cut.substr(0, cut.size() - 4).size() % 2, 0u) << "a character was cut in half";
}

// Names, URLs and paths containing commas or percent signs must come back unchanged after encode
// and then decode. Fields without them encode to a plain comma join.
TEST(TaskDescription, FieldsComeBackWholeAndPlainDescriptionsStillRead) {
    using task_description::Fields;
    const Fields plain{"Movie.mp4", "http://h/v.mp4?a=1", "/home/u/Documents/My Downloads"};
    EXPECT_EQ(task_description::encode(plain), "Movie.mp4,http://h/v.mp4?a=1,/home/u/Documents/My Downloads");
    const Fields cases[] = {
        plain,
        {"Hola, mundo T1E2.mp4", "http://h/v.mp4?x=1,2", "/d"},
        {"AC/DC 100%.mp4", "http://h/v%2C.mp4", ""},
        {"a,b,c", "", ""},
    };
    for (const Fields& fields : cases) {
        SCOPED_TRACE(fields.fileName);
        auto read = task_description::decode(task_description::encode(fields));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->fileName, fields.fileName);
        EXPECT_EQ(read->fileURL, fields.fileURL);
        EXPECT_EQ(read->destinationPath, fields.destinationPath);
    }
    // A description written in the plain form by an earlier version: split at every ",".
    auto legacy = task_description::decode("A, B.mp4,U,D");
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->fileName, "A");
    EXPECT_EQ(legacy->fileURL, " B.mp4");
    EXPECT_EQ(legacy->destinationPath, "U");
    // A trailing comma still yields three fields, the last one empty. Fewer than three fields, or
    // an empty description, give no result at all.
    auto trailing = task_description::decode("Movie.mp4,http://h/v.mp4,");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->destinationPath, "");
    EXPECT_FALSE(task_description::decode("only,two"));
    EXPECT_FALSE(task_description::decode(""));
    // When the description cannot be read, decodeOr falls back to the URL and takes its last path
    // component, without the query string, as the file name.
    auto fallback = task_description::decodeOr("", "http://h/path/clip.mp4?token=1");
    EXPECT_EQ(fallback.fileName, "clip.mp4");
    EXPECT_EQ(fallback.fileURL, "http://h/path/clip.mp4?token=1");
}

// The figures come in display units: speed and sizes each carry their own unit string, and the
// time left is split into hours, minutes and seconds.
TEST(ProgressFigures, SpeedTimeLeftAndSizes) {
    // 3 MiB of 10 MiB after 3 s: 1 MiB/s, 7 s left.
    ProgressFigures f = progressFigures(3145728, 10485760, 3145728, 10485760, 3.0f);
    EXPECT_FLOAT_EQ(f.speed.speed, 1.0f);
    EXPECT_EQ(f.speed.unit, "MB");
    ASSERT_TRUE(f.remainingTime);
    EXPECT_EQ(f.remainingTime->hours, 0);
    EXPECT_EQ(f.remainingTime->minutes, 0);
    EXPECT_EQ(f.remainingTime->seconds, 7);
    EXPECT_FLOAT_EQ(f.downloadedFile.size, 3.0f);
    EXPECT_EQ(f.downloadedFile.unit, "MB");
    EXPECT_FLOAT_EQ(f.file.size, 10.0f);
    EXPECT_FLOAT_EQ(f.progress, 0.3f);

    // 3,725 s left at 1 byte/s.
    f = progressFigures(10, 3735, 10, 3735, 10.0f);
    ASSERT_TRUE(f.remainingTime);
    EXPECT_EQ(f.remainingTime->hours, 1);
    EXPECT_EQ(f.remainingTime->minutes, 2);
    EXPECT_EQ(f.remainingTime->seconds, 5);

    // No announced total.
    f = progressFigures(2048, -1, 2048, -1, 1.0f);
    EXPECT_FLOAT_EQ(f.file.size, -1.0f);
    EXPECT_EQ(f.file.unit, "Bytes");
    ASSERT_TRUE(f.remainingTime);
    EXPECT_LT(f.remainingTime->seconds + f.remainingTime->minutes * 60 + f.remainingTime->hours * 3600, 0);
    EXPECT_LT(f.progress, 0.0f);
}

TEST(ProgressFigures, NoSpeedYetLeavesTheTimeLeftUnknown) {
    // Under one byte a second since a long pause, and no time elapsed at all.
    for (float elapsed : {5000.0f, 0.0f}) {
        SCOPED_TRACE(elapsed);
        // At 5000 s, 100 bytes give 0.02 B/s, which shows as 0 Bytes and leaves no time left. At 0
        // s elapsed the same empty time left is expected. Either way, progress 100 / 1000 = 0.1
        // and the downloaded size are still computed.
        ProgressFigures f = progressFigures(100, 1000, 100, 1000, elapsed);
        EXPECT_FALSE(f.remainingTime);
        EXPECT_FLOAT_EQ(f.speed.speed, 0.0f);
        EXPECT_EQ(f.speed.unit, "Bytes");
        EXPECT_FLOAT_EQ(f.progress, 0.1f);
        EXPECT_FLOAT_EQ(f.downloadedFile.size, 100.0f);
    }
}
