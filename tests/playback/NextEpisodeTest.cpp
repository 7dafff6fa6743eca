// Which episode comes next and which of its links is most like the one just played; the
// queue item a receiver gets.

#include "PlaybackFixture.h"

#include "playback/CastLoad.h"
#include "playback/NextEpisode.h"

using playback::chooseLinkLike;
using playback::findNextCapitulo;
using playback::LinkTemplate;

TEST_F(PlaybackTest, NextEpisodeInTheSameSeasonOrTheFirstOfTheNext) {
    auto series = storeSeries({{1, {1, 2, 4}}, {2, {3, 5}}, {4, {1}}});
    auto details = series->mediaDetails();
    struct Case {
        int season, number;
        std::string next;  // "" for none
    } cases[] = {
        {1, 1, episodeId(1, 2)},
        {1, 2, episodeId(2, 3)},  // the gap: season 2's first listed episode, not episode 4
        {1, 4, episodeId(2, 3)},
        {2, 3, ""},               // no episode 4 in season 2 and no season 3
        {2, 5, ""},
        {4, 1, ""},               // last episode of the last season
        {7, 1, ""},               // a season the series does not have
    };
    for (const auto& c : cases) {
        auto current = std::make_shared<Capitulo>();
        current->setTemporada(c.season);
        current->setCapitulo(c.number);
        auto next = findNextCapitulo(*details, *current);
        EXPECT_EQ(next ? next->id() : "", c.next) << c.season << "x" << c.number;
    }
}

TEST_F(PlaybackTest, TheLinkMostLikeTheTemplate) {
    auto series = storeSeries({{1, {1, 2}}});
    auto next = episode(1, 2);
    addLinks(next, {link("a", "powvideo", "spanish"), link("b", "Vidoza", "spanish"),
                    link("c", "vidoza", "english"), link("d", "streamcloud", "spanish"),
                    link("e", "vidoza", "spanish"), link("f", "openload", "spanish", "english")});
    struct Case {
        LinkTemplate like;
        std::string chosen;
    } cases[] = {
        {{"powvideo", "spanish", ""}, "a"},         // same host, audio and subtitles
        {{"openload", "spanish", ""}, "d"},         // fallback hosts in list order: streamcloud before vidoza
        {{"openload", "spanish", "english"}, "f"},  // subtitles count
        {{"openload", "latino", ""}, ""},           // no fallback with that audio
        {{"Vidoza", "english", ""}, "c"},           // "Vidoza" is no fallback host, "vidoza" with english is
    };
    for (const auto& c : cases) {
        auto chosen = chooseLinkLike(*next, c.like);
        EXPECT_EQ(chosen ? chosen->href() : "", c.chosen) << c.like.host << "/" << c.like.idioma;
    }
}

TEST_F(PlaybackTest, CastQueueItemOfAFilmAndOfAnEpisode) {
    setenv("TREVANTO_SITE_IMAGE_URL", "https://img.site.test", 1);
    auto film = storeFilm("not a url");
    auto filmItem = playback::castQueueItem("https://cdn.test/f.mp4", film, nullptr, std::nullopt);
    EXPECT_EQ(filmItem.media.metadata.type, media::MediaMetadata::Type::movie);
    EXPECT_EQ(filmItem.media.metadata.title, "La película");
    ASSERT_EQ(filmItem.media.metadata.images.size(), 1u);
    EXPECT_EQ(filmItem.media.metadata.images[0].url, "https://img.site.test/images/home-bg-red.jpg");
    EXPECT_EQ(filmItem.media.streamDuration, 999);
    EXPECT_EQ(filmItem.media.contentType, "video/mp4");
    EXPECT_EQ(filmItem.media.streamType, media::MediaStreamType::buffered);
    EXPECT_EQ(filmItem.preloadTime, 5);
    EXPECT_TRUE(filmItem.autoplay);

    auto bare = std::make_shared<Media>();  // a title without details
    bare->setTitle("Sin detalles");
    EXPECT_EQ(playback::castQueueItem("u", bare, nullptr, 12.5).media.metadata.images[0].url,
              "https://img.site.test/images/home-bg-red.jpg");
    EXPECT_EQ(playback::castQueueItem("u", bare, nullptr, 12.5).media.streamDuration, 12.5);

    storeSeries({{1, {1}}});
    auto episodeItem = playback::castQueueItem("https://cdn.test/e.mp4", film, episode(1, 1), 60);
    EXPECT_EQ(episodeItem.media.metadata.type, media::MediaMetadata::Type::tvShow);
    EXPECT_EQ(episodeItem.media.metadata.title, "Episodio 1x1");
    EXPECT_EQ(episodeItem.media.metadata.images[0].url, "https://img.host.test/" + episodeId(1, 1) + ".jpg");
    EXPECT_EQ(episodeItem.media.metadata.images[0].width, 720);
    EXPECT_EQ(episodeItem.media.metadata.images[0].height, 480);

    const auto options = playback::castQueueOptions();
    EXPECT_EQ(options.startIndex, 0);
    EXPECT_EQ(options.playPosition, 0);
    EXPECT_EQ(options.repeatMode, media::MediaRepeatMode::off);
    EXPECT_FALSE(options.customData);
    unsetenv("TREVANTO_SITE_IMAGE_URL");
}
