#pragma once

#include "platform/ui/lists/TableViewCell.h"

#include <memory>
#include <string>

class DownloadModel;

namespace ui {
class Label;
class ProgressView;
}  // namespace ui

// The row of the downloads screen. One cell serves both kinds of row: a download the manager
// still holds (file name, progress bar, two-line progress text and the detail label) and a
// file of the downloads folder (its name and its kind). Each form shows its own views only.
class DownloadingCell : public ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "DownloadingCell";

    DownloadingCell();

    ui::Label* lblTitle() const { return lblTitle_; }
    ui::Label* lblDetails() const { return lblDetails_; }
    ui::ProgressView* progressDownload() const { return progressDownload_; }
    ui::Label* titleDownloaded() const { return titleDownloaded_; }
    ui::Label* typeDownloaded() const { return typeDownloaded_; }

    void updateCell(const DownloadModel& record);
    void updateCell(const std::string& fileName);

    void layoutSubviews() override;

private:
    ui::Label* lblTitle_ = nullptr;
    ui::Label* lblDetails_ = nullptr;
    ui::ProgressView* progressDownload_ = nullptr;
    ui::Label* titleDownloaded_ = nullptr;
    ui::Label* typeDownloaded_ = nullptr;
};

// The two lines of a download's progress: received (percent)/total (speed), then "Falta: " and
// the time left.
std::string downloadProgressText(const DownloadModel& record);
// "Serie" for a name the episode downloads give (ending in " T<digits>E<digits>.mp4"), else
// "Pelicula".
std::string downloadedFileKind(const std::string& fileName);
