/*
 * Opens an address through xdg-open, run by a detached shell, and learns the outcome by polling a
 * temporary status file that the shell writes the opener's exit status into. openWithDesktop makes
 * the file, starts the shell and hands a shared Watch to poll, which re-arms a single-shot timer
 * every 50 ms until the file holds text or the patience runs out. Without xdg-open, sh or a status
 * file, the toolkit's own opener decides the result.
 */
#include "platform/ui/core/DesktopOpener.h"

#include "platform/dispatch/Dispatch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <memory>

namespace ui {
namespace {

// Runs the opener with its output discarded and writes its exit status into the status file
// given, unless that file was taken away meanwhile (the app stopped waiting).
constexpr const char* kWrapper = "\"$1\" \"$2\" >/dev/null 2>&1; status=$?; "
                                 "if [ -e \"$3\" ]; then echo \"$status\" > \"$3\"; fi";

constexpr std::chrono::milliseconds kPollInterval{50};

// Waits for the status file of one opening.
struct Watch {
    QString statusPath;
    std::function<void(bool)> done;
    std::chrono::milliseconds left;
};

void poll(const std::shared_ptr<Watch>& watch) {
    QFile status(watch->statusPath);
    if (status.open(QIODevice::ReadOnly)) {
        const QByteArray text = status.readAll().trimmed();
        status.close();
        // An empty file means the opener has not ended yet; the file goes before done, so the
        // result is given once.
        if (!text.isEmpty()) {
            QFile::remove(watch->statusPath);
            watch->done(text == "0");
            return;
        }
    }
    // With the default patience of 3000 ms, left drops by 50 per poll and reaches 0 on the 61st
    // poll, about 3 s after the start.
    if (watch->left <= std::chrono::milliseconds(0)) {
        // Still running: a program took the address and stays open.
        QFile::remove(watch->statusPath);
        watch->done(true);
        return;
    }
    watch->left -= kPollInterval;
    QTimer::singleShot(kPollInterval, QCoreApplication::instance(), [watch] { poll(watch); });
}

}  // namespace

void openWithDesktop(const QUrl& url, std::function<void(bool)> done, std::chrono::milliseconds patience) {
    // Every result reaches done through the main queue, and an empty done is skipped.
    auto finish = [done = std::move(done)](bool opened) {
        if (done) dispatch::main().async([done, opened] { done(opened); });
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    if (opener.isEmpty() || shell.isEmpty()) {
        finish(QDesktopServices::openUrl(url));
        return;
    }
    QTemporaryFile status(QDir::tempPath() + QStringLiteral("/trevanto-open-XXXXXX"));
    // Kept on disk after this object goes, because the wrapper writes the status only while the
    // file exists.
    status.setAutoRemove(false);
    if (!status.open()) {
        finish(QDesktopServices::openUrl(url));
        return;
    }
    const QString statusPath = status.fileName();
    status.close();
    // The script sees "sh" as $0, the opener as $1, the address as $2 and the status path as $3.
    const QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(kWrapper), QStringLiteral("sh"), opener,
                                url.toString(QUrl::FullyEncoded), statusPath};
    if (!QProcess::startDetached(shell, arguments)) {
        QFile::remove(statusPath);
        finish(false);
        return;
    }
    poll(std::make_shared<Watch>(Watch{statusPath, std::move(finish), patience}));
}

}  // namespace ui
