#include "EventLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/StartupTiming.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/ApplicationIcon.h"
#include "platform/ui/core/Font.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The application's window icon, put back as the test found it.
struct KeptWindowIcon {
    QIcon icon = QGuiApplication::windowIcon();
    QStringList themePaths = QIcon::themeSearchPaths();
    QString themeName = QIcon::themeName();
    ~KeptWindowIcon() {
        QIcon::setThemeSearchPaths(themePaths);
        QIcon::setThemeName(themeName);
        QGuiApplication::setWindowIcon(icon);
    }
};

bool hasSize(const QIcon& icon, int side) { return icon.availableSizes().contains(QSize(side, side)); }

}  // namespace

TEST(ApplicationIcon, TheBundledPicturesDecodedAsideGiveEverySizeAsTheFilesHoldIt) {
    ui::BundledIconPictures pictures;
    const QIcon icon = pictures.icon();
    QList<QSize> sizes = icon.availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    EXPECT_EQ(sizes, (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}, {512, 512}}));
    // The 64-pixel picture as the file holds it, read here on its own (a pixmap keeps its
    // colours premultiplied by their opacity).
    const QImage file = QImage(":/icons/64.png").convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = icon.pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(file.isNull());
    EXPECT_EQ(drawn, file);
}

// The desktop reads the window icon when the window is mapped: it must be there before.
TEST(ApplicationIcon, TheWindowHasItsIconBeforeItIsFirstShownAndItIsMadeOnce) {
    const KeptWindowIcon kept;
    QGuiApplication::setWindowIcon(QIcon());
    struct ShownWindow : QWidget {
        bool iconAtShow = false;
        int shows = 0;
        void showEvent(QShowEvent*) override {
            ++shows;
            iconAtShow = !QGuiApplication::windowIcon().isNull();
        }
    } window;
    int made = 0;
    ui::WindowIconAtFirstShow icon(window, [&made] {
        ++made;
        QPixmap picture(32, 32);
        picture.fill(Qt::red);
        return QIcon(picture);
    });
    EXPECT_TRUE(QGuiApplication::windowIcon().isNull());
    EXPECT_FALSE(icon.applied());
    window.show();
    EXPECT_EQ(window.shows, 1);
    EXPECT_TRUE(window.iconAtShow);
    window.hide();
    window.show();
    icon.apply();
    EXPECT_EQ(made, 1);

    // A launch that shows no window before the event loop starts sets it there.
    QGuiApplication::setWindowIcon(QIcon());
    QWidget hidden;
    ui::WindowIconAtFirstShow unshown(hidden, [] {
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        return QIcon(picture);
    });
    unshown.apply();
    EXPECT_TRUE(hasSize(QGuiApplication::windowIcon(), 16));
}

// The icon theme is read only once the first screen has drawn its titles (or, in a launch that
// draws none, after the longest wait), and its icon then takes the bundled one's place.
TEST(ApplicationIcon, TheThemesIconIsLookedUpOnceTheTitlesAreDrawn) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString theme = folder.filePath("icons/probe");
    ASSERT_TRUE(QDir().mkpath(theme + "/20x20/apps"));
    QFile index(theme + "/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=probe\nDirectories=20x20/apps\n\n[20x20/apps]\nSize=20\nType=Fixed\n");
    index.close();
    QImage themed(20, 20, QImage::Format_ARGB32);
    themed.fill(Qt::green);
    ASSERT_TRUE(themed.save(theme + "/20x20/apps/" + QString::fromStdString(ui::Bundle::main().bundleIdentifier()) +
                            ".png"));

    const auto startWithTheBundledIcon = [&] {
        QIcon::setThemeSearchPaths({folder.filePath("icons")});
        QIcon::setThemeName("probe");
        QPixmap bundled(48, 48);
        bundled.fill(Qt::red);
        QGuiApplication::setWindowIcon(QIcon(bundled));
    };
    const struct {
        startup::Milestone milestone;
        bool lookedUp;
    } cases[] = {
        {startup::Milestone::firstFrame, false},
        {startup::Milestone::listsDrawn, true},
        {startup::Milestone::catalogueDrawn, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.milestone));
        const KeptWindowIcon kept;
        startWithTheBundledIcon();
        // The longest wait out of reach, however slow the machine: only the milestone counts.
        ui::ThemedIconAfterStart icon(std::chrono::hours(1));
        ASSERT_TRUE(testkit::mainQueuePassed());
        EXPECT_FALSE(icon.lookedUp());
        NotificationCenter::defaultCenter().post(startup::kMilestoneNotification, c.milestone);
        ASSERT_TRUE(testkit::mainQueuePassed());
        EXPECT_EQ(icon.lookedUp(), c.lookedUp);
        EXPECT_EQ(hasSize(QGuiApplication::windowIcon(), 20), c.lookedUp);
        EXPECT_EQ(hasSize(QGuiApplication::windowIcon(), 48), !c.lookedUp);
    }
    {
        SCOPED_TRACE("no titles drawn");
        const KeptWindowIcon kept;
        startWithTheBundledIcon();
        ui::ThemedIconAfterStart icon(std::chrono::milliseconds(20));
        EXPECT_TRUE(testkit::waitUntil([&] { return icon.lookedUp(); }));
        EXPECT_TRUE(hasSize(QGuiApplication::windowIcon(), 20));
        EXPECT_FALSE(hasSize(QGuiApplication::windowIcon(), 48));
    }
}

TEST(ApplicationIcon, ThemedIconIsNullWhenTheThemeHasNone) {
    const KeptWindowIcon kept;
    QTemporaryDir folder;
    QIcon::setThemeSearchPaths({folder.path()});
    QIcon::setThemeName("absent");
    EXPECT_TRUE(ui::themedApplicationIcon().isNull());
}

// A preload whose application never came (a launch that ended before it) still ends.
TEST(FontPreload, EndsWithoutTheApplication) {
    const auto start = std::chrono::steady_clock::now();
    {
        ui::FontPreload fonts;
    }
    {
        ui::FontPreload fonts;
        fonts.applicationMade();
        fonts.wait();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}
