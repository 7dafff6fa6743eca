#pragma once

#include <string>

// Where a moved file ended, or why it did not move.
struct FileMoveResult {
    std::string path;  // the file's new full path; empty when it did not move
    int error = 0;     // 0, or the errno of the step that failed
};

// Moves the file `from` into `folder` under `name`, or under the first free name made from it
// (DownloadUtility::getUniqueFileNameWithPath) when an item already has that name. Nothing is
// ever replaced, and no partial file ever stands under a final name: on another file system the
// file is copied to a temporary name in `folder`, flushed to disk and only then renamed into
// place without replacing (renameat2 RENAME_NOREPLACE, or link and unlink where the file system
// lacks it). On any failure the temporary copy is removed and `from` stays where it was; on
// success `from` is gone. Used for every finished download and for the downloads screen's rescue.
FileMoveResult moveIntoFolder(const std::string& from, const std::string& folder, const std::string& name);
