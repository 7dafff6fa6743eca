// The link row: which bundled image each language, subtitle and host shows, and a reused row
// that keeps nothing of the link it showed before.

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "playback/EnlacesCell.h"
#include "playback/LinkRowImages.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/accessibility/Accessibility.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetricsF>
#include <QString>

#include <vector>

namespace {

// One lookup probe: the text a link stores for a language, subtitle or host, and the image name
// the lookup must return for it.
struct Case {
    const char* text;
    const char* image;  // "" for none
};

}  // namespace

TEST(LinkRowImages, LanguagesAfterLowerCasingWithoutTrimming) {
    // Upper- and mixed-case inputs map like the lower-case ones, but "spanish " with a trailing
    // space maps to nothing, so the text is lower-cased and never trimmed; "ruso" and "frances"
    // have no entry.
    for (const Case c : {Case{"spanish", "castellano"}, Case{"Spanish", "castellano"}, Case{"SPANISH", "castellano"},
                         Case{"English", "english"}, Case{"latino", "latino"}, Case{"Catalan", "catalan"},
                         Case{"ruso", ""}, Case{"spanish ", ""}, Case{"frances", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linkrow::languageImageName(c.text), c.image);
    }
}

TEST(LinkRowImages, Subtitles) {
    // Only Spanish and English have a subtitle image: "latino" has a language image but no
    // subtitle one, and a leading space also gives none.
    for (const Case c : {Case{"spanish", "cast_sub"}, Case{"English", "english_sub"}, Case{"", ""},
                         Case{"latino", ""}, Case{" english", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linkrow::subtitleImageName(c.text), c.image);
    }
}

TEST(LinkRowImages, HostsFromTheTableOrByPlainName) {
    // Known hosts map case-insensitively to their table names, for example "STREAMCLOUD" to
    // "Streamcloud-1". "Uptobox", which is not in the table, falls back to its lower-cased plain
    // name. Texts with a trailing space, '/', ':' or '.' give no name at all.
    for (const Case c : {Case{"StreamCloud", "Streamcloud-1"}, Case{"STREAMCLOUD", "Streamcloud-1"},
                         Case{"Openload", "openload-1"}, Case{"powvideo", "powvideo-1"}, Case{"gamovideo", "gamovideo-1"},
                         Case{"flashx", "flashx-1"}, Case{"Uptobox", "uptobox"}, Case{"openload ", ""},
                         Case{"../../etc/passwd", ""}, Case{"a/b", ""}, Case{":/images/latino", ""},
                         Case{"host.png", ""}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(linkrow::hostImageName(c.text), c.image);
    }
}

TEST(LinkRowImages, BundledArtworkIsThereForEveryNameOfTheTables) {
    // Every name the three lookups can return from their tables, plus the download button's image,
    // must load from the bundle.
    for (const char* name : {"castellano", "english", "latino", "catalan", "cast_sub", "english_sub", "Streamcloud-1",
                             "openload-1", "streamplay-1", "streamango-1", "powvideo-1", "vidoza-1", "nowvideo-1",
                             "gamovideo-1", "flashx-1", "downloadButton"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(linkrow::bundledImage(name).isNull());
    }
    // The plain-name fallback "uptobox" has no bundled artwork, so a row for that host ends up
    // showing no host image.
    EXPECT_TRUE(linkrow::bundledImage("uptobox").isNull());
    EXPECT_TRUE(linkrow::bundledImage("").isNull());
}

TEST(EnlacesCell, ShowsQualitiesAsTwoLinesAndClearsWhatANewLinkLacks) {
    EnlacesCell cell;
    // The arguments are the language, subtitles, video quality, audio quality and host, in that
    // order.
    cell.configure("Spanish", "English", "HDRip", "Buena", "StreamCloud");
    // Each quality label reads as two lines: its caption, a newline, then the value.
    EXPECT_EQ(cell.calidadVideo->text(), "Video\nHDRip");
    EXPECT_EQ(cell.calidadAudio->text(), "Audio\nBuena");
    EXPECT_EQ(cell.languageOutlet->image(), linkrow::bundledImage("castellano"));
    EXPECT_EQ(cell.subtitleOutletImage->image(), linkrow::bundledImage("english_sub"));
    EXPECT_EQ(cell.sourceImage->image(), linkrow::bundledImage("Streamcloud-1"));

    // Reused for a link whose language, subtitles and host have no image.
    cell.configure("ruso", "", "", "", "desconocido");
    // An empty quality still keeps its caption, with an empty second line.
    EXPECT_EQ(cell.calidadVideo->text(), "Video\n");
    EXPECT_EQ(cell.calidadAudio->text(), "Audio\n");
    // Each image is reset to null instead of keeping the Castellano, English-subtitle and
    // Streamcloud images from the previous configure.
    EXPECT_TRUE(cell.languageOutlet->image().isNull());
    EXPECT_TRUE(cell.subtitleOutletImage->image().isNull());
    EXPECT_TRUE(cell.sourceImage->image().isNull());

    // "latino" first sets a language image, and "aleman" must then clear it. The host stays
    // openload across both calls, so its image is still the same one afterwards.
    cell.configure("latino", "spanish", "", "", "openload");
    cell.configure("aleman", "spanish", "", "", "openload");
    EXPECT_TRUE(cell.languageOutlet->image().isNull());
    EXPECT_EQ(cell.sourceImage->image(), linkrow::bundledImage("openload-1"));
}

// From 320 points up every view of a row lies inside it, none over another, and the quality
// texts show whole (no line wider than its label).
TEST(EnlacesCell, EveryViewFitsTheRowFrom320PointsUp) {
    // Three widths: the narrowest phone, a common phone and a tablet.
    for (const double width : {320.0, 375.0, 1024.0}) {
        SCOPED_TRACE(width);
        EnlacesCell cell;
        // The frame is set before layout, and its height is the cell's own row height.
        cell.setFrame(ui::Rect(0, 0, width, EnlacesCell::rowHeight));
        // Long quality values are used so that the width check below actually has something to
        // catch.
        cell.configure("Spanish", "English", "HD 1080", "Excelente", "openload");
        cell.layoutSubviews();
        const ui::Rect row = cell.contentView()->bounds();
        // This confirms the content view spans the whole row; otherwise the containment check
        // would be measured against a narrower area.
        ASSERT_EQ(row.width(), width);
        const std::vector<ui::View*> views{cell.languageOutlet.data(), cell.subtitleOutletImage.data(),
                                           cell.calidadVideo.data(), cell.calidadAudio.data(),
                                           cell.sourceImage.data()};
        for (std::size_t i = 0; i < views.size(); ++i) {
            ASSERT_NE(views[i], nullptr);
            const ui::Rect frame = views[i]->frame();
            EXPECT_FALSE(frame.isEmpty()) << "view " << i;
            EXPECT_TRUE(row.contains(frame)) << "view " << i << " at " << frame.left() << "," << frame.top() << " "
                                             << frame.width() << "x" << frame.height();
            // Each view is compared only with the views before it, so every pair is checked once.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(frame.intersects(views[j]->frame())) << "views " << j << " and " << i;
        }
        for (ui::Label* label : {cell.calidadVideo.data(), cell.calidadAudio.data()}) {
            // Width is measured with the label's own font, one line at a time, because each line
            // of the two-line text must fit on its own.
            const QFontMetricsF metrics(label->font());
            for (const QString& line : QString::fromStdString(label->text()).split('\n'))
                EXPECT_LE(metrics.horizontalAdvance(line), label->frame().width()) << line.toStdString();
        }
    }
}

// The pictures carry the languages and the host: a screen reader hears them in the row's name,
// so two rows that differ only there sound different.
TEST(EnlacesCell, AScreenReaderHearsTheLanguagesAndTheHostInTheRowsName) {
    // Accessibility is installed before the table is built and queried.
    ui::installAccessibility();
    ui::TableView table(ui::Rect(0, 0, 375, 300));
    table.registerClass<EnlacesCell>(EnlacesCell::reuseIdentifier);
    // Two rows with the same qualities that differ only in language, subtitles and host, so any
    // difference between their names comes from the images.
    struct Rows : ui::TableViewDataSource {
        int numberOfRowsInSection(ui::TableView&, int) override { return 2; }
        ui::TableViewCell* cellForRowAt(ui::TableView& view, ui::IndexPath p) override {
            auto* cell = view.dequeue<EnlacesCell>(EnlacesCell::reuseIdentifier, p);
            if (p.row() == 0) cell->configure("Spanish", "", "SD", "Excelente", "powvideo");
            else cell->configure("latino", "english", "SD", "Excelente", "vidoza");
            return cell;
        }
    } rows;
    table.setDataSource(&rows);
    // Layout makes the table ask the data source for its cells, so the accessible list has its two
    // children.
    table.layoutIfNeeded();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&table);
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name).toStdString(),
              "Idioma: Castellano, Sin subtítulos, Video, SD, Audio, Excelente, Servidor: powvideo");
    EXPECT_EQ(list->child(1)->text(QAccessible::Name).toStdString(),
              "Idioma: Latino, Subtítulos: Inglés, Video, SD, Audio, Excelente, Servidor: vidoza");
}
