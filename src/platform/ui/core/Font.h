#pragma once

#include <QFont>

#include <future>

// Fonts by size in points, in the system family.
namespace ui {

QFont systemFont(double points);
QFont boldSystemFont(double points);
QFont italicSystemFont(double points);

// The size a font was made with, in points.
double pointSize(const QFont& font);
// The distance from one line of text to the next in this font, in points.
double lineHeight(const QFont& font);

// The fonts the first screen needs, loaded on a thread of its own while the toolkit starts and
// the first screen is made: the system's font configuration (its files and caches) at once,
// then, once the application object exists (applicationMade()), the toolkit's database of the
// installed fonts. The GUI thread waits for it (wait()) before its first text, so that the two
// never load the same configuration twice.
class FontPreload {
public:
    FontPreload();
    // Waits for the thread; without applicationMade() it ends after the configuration.
    ~FontPreload();
    FontPreload(const FontPreload&) = delete;
    FontPreload& operator=(const FontPreload&) = delete;

    // The application object exists: the thread may fill the toolkit's font database. Call
    // wait() before the application object goes.
    void applicationMade();
    // Until the thread has finished.
    void wait();

private:
    void release(bool applicationMade);

    std::promise<bool> application_;
    bool released_ = false;
    std::future<void> loaded_;
};

}  // namespace ui
