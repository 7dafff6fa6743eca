#pragma once

#include <QUrl>

#include <chrono>
#include <functional>

namespace ui {

// Opens an address with the desktop's program for it (`xdg-open`, as the toolkit does), and
// tells whether it was opened. The toolkit only knows whether `xdg-open` started: on a machine
// with xdg-utils but no web browser it fails a moment later, after writing its complaints on
// the console. Here it runs detached with its output kept off the console, and its exit status
// comes back: a failure is reported as not opened (`done(false)`), so the caller can say so on
// screen. An opener still running after `patience` has handed the address to a program that
// stays (a browser started by it): opened. Without `xdg-open` the toolkit's own way is used.
// The address reaches the program as one argument, never through a shell's parsing. Main
// thread; `done` comes on the main thread.
void openWithDesktop(const QUrl& url, std::function<void(bool)> done,
                     std::chrono::milliseconds patience = std::chrono::milliseconds(3000));

}  // namespace ui
