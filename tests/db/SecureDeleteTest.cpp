#include "DatabaseTest.h"

#include "model/Media.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// What is overwritten or deleted in the store is gone from its file, its -wal and its -shm once
// the store is checkpointed (Database::checkpoint), not left in the free space of its pages.

namespace {

std::string bytesOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST_F(DatabaseTest, ACheckpointLeavesNothingOverwrittenInTheFileOrItsLog) {
    // Long values, already in the file (as SQLite's own checkpoints leave them), then cut short:
    // a cut value's old bytes would stay in its page's free space.
    write([&] {
        for (int i = 0; i < 50; ++i) {
            auto media = std::make_shared<Media>();
            std::string id("n");
            id += std::to_string(i);
            media->setId(id);
            std::ostringstream status;
            status << "zqsecret-" << i << '-' << std::string(600, 's');
            media->setStatus(status.str());
            database->add(media);
        }
    });
    std::string error;
    ASSERT_TRUE(database->checkpoint(&error)) << error;
    ASSERT_NE(bytesOf(path).find("zqsecret-7-"), std::string::npos);

    write([&] { database->objects<Media>().setValue("status", std::string()); });
    // Not inside a write.
    ASSERT_TRUE(database->write([&] { EXPECT_FALSE(database->checkpoint(&error)); }));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(database->checkpoint(&error)) << error;

    for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(bytesOf(file).find("zqsecret"), std::string::npos);
    }
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(path + "-wal", ec), 0u) << ec.message();
    EXPECT_EQ(database->objects<Media>().filter("status == %@", "").count(), 50u);
}
