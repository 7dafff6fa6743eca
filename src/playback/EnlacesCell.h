#pragma once

#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"

#include <QPointer>

#include <string>

// The row of one link on the links screen: the video and audio quality as two-line texts, and
// images for the audio language, the subtitle language and the host. The languages and the
// host are shown only through their images.
class EnlacesCell : public ui::TableViewCell {
    Q_OBJECT
public:
    static constexpr const char* reuseIdentifier = "EnlacesCell";
    static constexpr double rowHeight = 72;

    EnlacesCell();

    QPointer<ui::ImageView> languageOutlet;
    QPointer<ui::ImageView> subtitleOutletImage;
    QPointer<ui::Label> calidadVideo;
    QPointer<ui::Label> calidadAudio;
    QPointer<ui::ImageView> sourceImage;

    // Shows one link (its idioma, subtitulos, calidad, sonido and host). Every view is set
    // again, so a reused row keeps nothing of the link it showed before.
    void configure(const std::string& idioma, const std::string& subtitulos, const std::string& calidad,
                   const std::string& sonido, const std::string& host);

    void layoutSubviews() override;
};
