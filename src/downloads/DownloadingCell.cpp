/*
 * Builds the text and layout of a downloads table row. The row shows either an active download
 * (title, progress bar and two-line details) or a finished file (name and kind). The two
 * updateCell overloads pick the mode by hiding one set of views and showing the other, and
 * layoutSubviews gives both sets fixed frames on every pass. downloadProgressText and
 * downloadedFileKind are free functions that format a download record and classify a file name.
 */
#include "downloads/DownloadingCell.h"

#include "downloads/engine/DownloadModel.h"
#include "platform/ui/core/Font.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/ProgressView.h"
#include "platform/ui/core/SystemColors.h"

#include <QRegularExpression>

namespace {

// Formats one number with a unit, cut to 127 characters when longer.
std::string formatted(const char* format, double value, const std::string& unit) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, value, unit.c_str());
    return buffer;
}

std::string timeLeft(const DownloadModel& record) {
    // Progress of exactly 1.0 shows a waiting text instead of a time; a missing estimate shows
    // "Calculating...".
    if (record.progress == 1.0f) return "Please wait...";
    if (!record.remainingTime) return "Calculating...";
    const DownloadRemainingTime& left = *record.remainingTime;
    std::string text;
    // Zero parts are left out: 1 h, 0 min and 5 s give "1 Hours 5 sec", and all zeros give an
    // empty text.
    if (left.hours >= 1) text += std::to_string(left.hours) + " Hours ";
    if (left.minutes >= 1) text += std::to_string(left.minutes) + " Min ";
    if (left.seconds >= 1) text += std::to_string(left.seconds) + " sec";
    return text;
}

}  // namespace

std::string downloadProgressText(const DownloadModel& record) {
    const std::string total =
        record.file ? formatted("%.2f %s", record.file->size, record.file->unit) : "Getting information...";
    const std::string speed =
        record.speed ? formatted("%.2f %s/sec", record.speed->speed, record.speed->unit) : "Calculating...";
    const std::string received = record.downloadedFile
                                     ? formatted("%.2f %s", record.downloadedFile->size, record.downloadedFile->unit)
                                     : "Calculating...";
    char percent[64];
    const float hundredths = record.progress * 100.0f;
    // With 12.50 MB received of 50.00 MB at 1.20 MB/sec and progress 0.25, the first line reads
    // "12.50 MB (25.00%)/50.00 MB (1.20 MB/sec)", and the second starts "Falta: " followed by the
    // time left.
    std::snprintf(percent, sizeof percent, " (%.2f%%)/", static_cast<double>(hundredths));
    return received + percent + total + " (" + speed + ")\nFalta: " + timeLeft(record);
}

std::string downloadedFileKind(const std::string& fileName) {
    // An episode saved again under a free name ("Show T1E2(1).mp4") is still an episode.
    // PCRE2 (QRegularExpression) compiles it in microseconds; std::regex took milliseconds of the
    // downloads screen's first frame.
    static const QRegularExpression episode(QStringLiteral(R"(\A.* T[0-9]+E[0-9]+(\([0-9]+\))?\.mp4\z)"));
    // Compiled once. The match covers the whole name and is case-sensitive, so "Show T1E2.MP4" and
    // "Show T1E2.mp4.part" give "Pelicula".
    return episode.match(QString::fromStdString(fileName)).hasMatch() ? "Serie" : "Pelicula";
}

DownloadingCell::DownloadingCell() : ui::TableViewCell(Style::subtitle, reuseIdentifier) {
    lblTitle_ = new ui::Label;
    lblDetails_ = new ui::Label;
    // Small enough that each of the two lines of the progress text fits a phone's width.
    lblDetails_->setNumberOfLines(2);
    lblDetails_->setFont(ui::systemFont(12));
    lblDetails_->setTextColor(ui::systemColor::gray());
    progressDownload_ = new ui::ProgressView;
    titleDownloaded_ = new ui::Label;
    typeDownloaded_ = new ui::Label;
    typeDownloaded_->setTextColor(ui::systemColor::gray());
    for (ui::View* view : {static_cast<ui::View*>(lblTitle_), static_cast<ui::View*>(lblDetails_),
                           static_cast<ui::View*>(progressDownload_), static_cast<ui::View*>(titleDownloaded_),
                           static_cast<ui::View*>(typeDownloaded_)})
        contentView()->addSubview(view);
    // The rows own their texts; the built-in labels stay out of the way.
    if (textLabel()) textLabel()->setHidden(true);
    if (detailTextLabel()) detailTextLabel()->setHidden(true);
    // A new cell starts in the finished-file mode with an empty name.
    updateCell(std::string());
}

void DownloadingCell::updateCell(const DownloadModel& record) {
    lblTitle_->setHidden(false);
    if (detailTextLabel()) detailTextLabel()->setHidden(false);
    progressDownload_->setHidden(false);
    lblDetails_->setHidden(false);
    titleDownloaded_->setHidden(true);
    typeDownloaded_->setHidden(true);
    lblTitle_->setText(record.fileName.value_or(std::string()));
    progressDownload_->setProgress(record.progress, false);
    lblDetails_->setText(downloadProgressText(record));
}

void DownloadingCell::updateCell(const std::string& fileName) {
    lblTitle_->setHidden(true);
    if (detailTextLabel()) detailTextLabel()->setHidden(true);
    progressDownload_->setHidden(true);
    lblDetails_->setHidden(true);
    titleDownloaded_->setHidden(false);
    typeDownloaded_->setHidden(false);
    titleDownloaded_->setText(fileName);
    typeDownloaded_->setText(downloadedFileKind(fileName));
}

void DownloadingCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const ui::Rect bounds = contentView()->bounds();
    const double inset = 16;
    // Clamped so that a content view narrower than the two 16-point insets gives zero width, not a
    // negative one.
    const double width = std::max(0.0, bounds.width() - 2 * inset);
    lblTitle_->setFrame(ui::Rect(inset, 6, width, 20));
    progressDownload_->setFrame(ui::Rect(inset, 30, width, 4));
    lblDetails_->setFrame(ui::Rect(inset, 38, width, 36));
    // The finished-file frames overlap the download frames; only the set that the last updateCell
    // showed is visible.
    titleDownloaded_->setFrame(ui::Rect(inset, 8, width, 22));
    typeDownloaded_->setFrame(ui::Rect(inset, 32, width, 18));
}
