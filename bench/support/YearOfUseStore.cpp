/*
 * Fills a database and a picture folder with a year of the app's use for benchmarks: catalogue
 * pages of films and series, opened series with seasons, episodes and links, the user's series
 * lists, and a picture cache filled up to its byte bound. buildYearOfUseStore does these steps in
 * that order. The opened series are looked up by the ids the catalogue step stored, so that step
 * has to come first. Every title is derived only from its number n, so the same size gives the
 * same store on each run. On the first failed write it returns at once, with failure set and the
 * counts reached so far.
 */
#include "support/YearOfUseStore.h"

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/StoredLists.h"
#include "model/Temporada.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/ui/controls/PictureDiskCache.h"
#include "site/CatalogType.h"
#include "site/ListPages.h"
#include "site/TitleDetailsStore.h"
#include "site/TitlePage.h"
#include "site/UserListStore.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace benchsupport {

namespace {

constexpr std::size_t kMaxPictureBytes = std::size_t{16} * 1024 * 1024;
constexpr int kBatch = 50;  // opened titles stored in one transaction
// Cast members are numbered modulo this, so opened series share people; for example, index 1, c =
// 2 gives person (7 + 26) % 600 = 33.
constexpr int kPeople = 600;

const char* const kHosts[] = {"streamhost", "vidhost", "playhost", "cloudvid", "upvideo"};
const char* const kLanguages[] = {"Español", "Latino", "Inglés", "VOSE"};

// Two in five numbers are series: 0, 1, 5, 6, 10, … are series, and 2, 3, 4, 7, … are films.
bool isSeries(int n) { return n % 5 < 2; }

std::string titleId(int n) { return "y-" + std::to_string(n); }

std::shared_ptr<Media> catalogueTitle(int n, const std::string& pictureBase) {
    const std::string id = titleId(n);
    const std::string kind = isSeries(n) ? "serie" : "pelicula";
    // The year runs from 1960 to 2024 (n % 65), and the rating is "n % 10 . n % 7"; for example, n
    // = 23 gives year 1983 and rating "3.2".
    auto media = Media::initFromScrape(id, (isSeries(n) ? "Serie " : "Película ") + std::to_string(n) + " del año",
                                       std::to_string(1960 + n % 65), yearOfUsePoster(pictureBase, id),
                                       std::to_string(n % 10) + "." + std::to_string(n % 7),
                                       "/" + kind + "/" + id);
    return media;
}

// A title page as the site gives it for opened series number `index`, episodes seen while
// `seenLeft` lasts.
site::ScrapedTitle titlePage(const std::string& id, int index, const YearOfUseSize& size, int& seenLeft) {
    site::ScrapedTitle page;
    page.sinopsis = "Una historia de " + id + " que se cuenta a lo largo de varias temporadas, con sus idas y venidas.";
    // The month is always a single digit after "0"; for example, index 12 gives "2012-04-15".
    page.fecha = std::to_string(2000 + index % 25) + "-0" + std::to_string(1 + index % 9) + "-15";
    page.duracion = "45 min";
    page.imdb = "tt" + std::to_string(7000000 + index);
    page.thetvdb = std::to_string(300000 + index);
    page.genero = {"Drama", index % 2 ? "Comedia" : "Suspense"};
    for (int c = 0; c < 4; ++c) {
        const int person = (index * 7 + c * 13) % kPeople;
        page.artistas.push_back({"Persona " + std::to_string(person), "", "Personaje " + std::to_string(c),
                                 "/star/persona-" + std::to_string(person)});
    }
    // Only the first opened series (index 0) gets the long-series season and episode counts; every
    // other one uses the per-title sizes.
    const bool longSeries = index == 0;
    const int seasons = longSeries ? size.longSeriesSeasons : size.seasonsPerTitle;
    const int episodes = longSeries ? size.longSeriesEpisodes : size.episodesPerSeason;
    page.currentSeason = seasons;
    for (int s = 1; s <= seasons; ++s) {
        site::ScrapedSeason season;
        season.numero = s;
        for (int e = 1; e <= episodes; ++e) {
            site::ScrapedEpisode episode;
            episode.id = id + "-" + std::to_string(s) + "-" + std::to_string(e);
            episode.capitulo = e;
            episode.nombre = "Capítulo " + std::to_string(e);
            episode.fecha = std::to_string(2010 + s % 15) + "-0" + std::to_string(1 + e % 9) + "-0" +
                            std::to_string(1 + e % 9);
            episode.href = "/serie/" + id + "/temporada-" + std::to_string(s) + "/capitulo-" + std::to_string(e);
            episode.numeroEnlaces = std::to_string(size.linksPerEpisode);
            // seenLeft is shared by reference across all titles, so episodes are marked seen in
            // order until it runs out; for example, 30 seen with 24 episodes per title marks the
            // whole first title and the first 6 of the second.
            episode.visto = seenLeft > 0;
            if (episode.visto) --seenLeft;
            season.capitulos.push_back(std::move(episode));
        }
        page.temporadas.push_back(std::move(season));
    }
    return page;
}

// The links page of an episode, as its rows are read.
std::vector<std::shared_ptr<Enlace>> linksPage(const std::string& episodeId, int count) {
    std::vector<std::shared_ptr<Enlace>> links;
    // The host cycles through 5 names and the language through 4, and every fourth link (l % 4 ==
    // 3) carries "Español" subtitles.
    for (int l = 0; l < count; ++l)
        links.push_back(Enlace::initFromScrape(kHosts[l % 5], "aportador" + std::to_string(l % 3),
                                               l % 2 ? "HD 720" : "HD 1080", "Buena", kLanguages[l % 4],
                                               l % 4 == 3 ? "Español" : "",
                                               "/aportes/ver/" + episodeId + "/" + std::to_string(l)));
    return links;
}

// Poster-like JPEG pictures (a gradient with grain, 300 x 450 as the site's posters), a few
// kinds, so the cache holds files of a poster's size.
std::vector<QByteArray> posterPictures() {
    std::vector<QByteArray> pictures;
    // A fixed seed gives the same grain, and so the same picture bytes, on every run.
    std::mt19937 random(64);
    for (int kind = 0; kind < 8; ++kind) {
        QImage image(300, 450, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int grain = static_cast<int>(random() % 48);
                line[x] = qRgb((x + kind * 30 + grain) % 256, (y / 2 + grain) % 256, (kind * 40 + x / 3 + grain) % 256);
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // When the JPEG save fails, the picture is saved as PNG into the same buffer.
        if (!image.save(&buffer, "JPG", 85)) image.save(&buffer, "PNG");
        pictures.push_back(bytes);
    }
    return pictures;
}

}  // namespace

std::string yearOfUsePoster(const std::string& pictureBase, const std::string& id) {
    return pictureBase + "/poster/" + id + ".jpg";
}

YearOfUseStore buildYearOfUseStore(db::Database& database, const std::filesystem::path& pictureFolder,
                                   const YearOfUseSize& size, const std::string& pictureBase) {
    YearOfUseStore result;
    // Records the reason and returns a copy of the partial result, so each step can stop with a
    // single return.
    auto fail = [&](std::string reason) {
        result.failure = std::move(reason);
        return result;
    };

    // Catalogue pages, films and series apart, as the catalogue loader stores a site page.
    std::vector<int> series, films;
    for (int n = 0; n < size.titles; ++n) (isSeries(n) ? series : films).push_back(n);
    for (const bool serie : {true, false}) {
        const auto& numbers = serie ? series : films;
        const std::string key =
            catalogStatusKey(serie ? CatalogType::serie : CatalogType::peli, CatalogSection::todo);
        // Pages are numbered from 0 for each kind; for example, 130 series at pageSize 50 give
        // pages 0, 1 and 2 holding 50, 50 and 30 titles.
        for (std::size_t first = 0, page = 0; first < numbers.size(); first += size.pageSize, ++page) {
            StoredTitles titles;
            for (std::size_t i = first; i < std::min(numbers.size(), first + size.pageSize); ++i) {
                auto media = catalogueTitle(numbers[i], pictureBase);
                media->setCatalogPage(static_cast<std::int64_t>(page));
                media->setStatus(key);
                media->setIsSerie(serie);
                titles.push_back(std::move(media));
            }
            std::string error;
            // Each catalogue page, with its page record, is written in one transaction.
            const bool stored = database.write(
                [&] {
                    database.add(titles);
                    setStoredCatalogPage(database, key, serie, static_cast<std::int64_t>(page), titles);
                },
                &error);
            if (!stored) return fail("catalogue page: " + error);
            result.titles += static_cast<int>(titles.size());
            ++result.pages;
        }
    }

    // The opened series: their title page's details, seasons and episodes, then each
    // episode's links page.
    const int opened = std::min<int>(size.opened, static_cast<int>(series.size()));
    // Counts down across every batch, so the seen episodes go to the earliest opened series.
    int seenLeft = size.seenEpisodes;
    // Batches of kBatch titles; for example, 120 opened gives batches 0–49, 50–99 and 100–119.
    for (int first = 0; first < opened; first += kBatch) {
        std::string error;
        bool stored = true;
        const bool written = database.write(
            [&] {
                // The `stored` condition ends the batch as soon as one title's details fail to
                // store.
                for (int index = first; index < std::min(opened, first + kBatch) && stored; ++index) {
                    const std::string id = titleId(series[static_cast<std::size_t>(index)]);
                    auto media = database.object<Media>(id);
                    // Needs the catalogue step above to have stored this series under the same id.
                    if (!media) throw std::runtime_error("title " + id + " is not stored");
                    const int seenBefore = seenLeft;
                    const site::ScrapedTitle page = titlePage(id, index, size, seenLeft);
                    if (!site::storeNewTitleDetails(database, media, page)) {
                        stored = false;
                        break;
                    }
                    // The change in seenLeft is the number of this title's episodes that were
                    // marked seen.
                    result.seen += seenBefore - seenLeft;
                    // Links are attached to the seasons and episodes that storeNewTitleDetails
                    // stored, so the counts follow what is actually held in the database.
                    for (const auto& season : media->mediaDetails()->temporadas()) {
                        for (const auto& episode : season->capitulos()) {
                            episode->enlaces().append(linksPage(episode->id(), size.linksPerEpisode));
                            ++result.episodes;
                            result.links += size.linksPerEpisode;
                        }
                    }
                    ++result.opened;
                }
            },
            &error);
        // An empty error with stored false means storeNewTitleDetails refused the details instead
        // of the write failing.
        if (!written || !stored) return fail("opened titles: " + (error.empty() ? "details not stored" : error));
    }

    // The four series lists, as their list pages store them.
    for (std::size_t list = 0; list < std::size(kYearOfUseLists); ++list) {
        std::vector<ListItem> items;
        for (int i = 0; i < size.listTitles; ++i) {
            // List k takes series k·listTitles to (k+1)·listTitles − 1; for example, listTitles 40
            // gives list 2 series[80..119]. A list stops short when there are fewer series.
            const std::size_t at = list * static_cast<std::size_t>(size.listTitles) + static_cast<std::size_t>(i);
            if (at >= series.size()) break;
            auto media = catalogueTitle(series[at], pictureBase);
            items.push_back({media->id(), media->title(), media->year(), media->poster(), media->rating(),
                             media->href(), ""});
        }
        if (!storeUserList(database, items, kYearOfUseLists[list], true)) return fail("user list not stored");
    }

    // The picture cache at its bound: the posters of the catalogue, those of the lists last
    // (the newest, so the ones kept).
    const auto pictures = posterPictures();
    std::uint64_t average = 0;
    for (const auto& picture : pictures) average += static_cast<std::uint64_t>(picture.size());
    // posterPictures always makes 8 pictures, so this division is never by zero.
    average /= pictures.size();
    // The number of average-sized pictures that fit in the bound; order is limited to fit + 1
    // titles.
    const std::size_t fit = static_cast<std::size_t>(size.pictureBytes / std::max<std::uint64_t>(average, 1));
    std::vector<int> order;
    std::unordered_set<int> listed;
    // These are the series taken by the four lists above (4 · listTitles of them), placed first in
    // order.
    for (int i = 0; i < std::min<int>(static_cast<int>(series.size()), 4 * size.listTitles); ++i) {
        order.push_back(series[static_cast<std::size_t>(i)]);
        listed.insert(order.back());
    }
    // The rest are catalogue titles not in a list, in number order, until order holds fit + 1.
    for (int n = 0; n < size.titles && order.size() < fit + 1; ++n)
        if (!listed.count(n)) order.push_back(n);
    if (order.size() > fit + 1) order.resize(fit + 1);
    ui::PictureDiskCache cache(pictureFolder, size.pictureBytes, kMaxPictureBytes);
    // Stored from the back, so the list titles at the front of order are stored last.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        // Each title gets one of the 8 pictures by its number modulo 8.
        const QByteArray& bytes = pictures[static_cast<std::size_t>(*it) % pictures.size()];
        cache.store(yearOfUsePoster(pictureBase, titleId(*it)), std::string_view(bytes.constData(), bytes.size()));
    }
    result.pictureBytes = cache.storedBytes();
    std::error_code ec;
    // Counts the files the cache left in the folder; a folder that cannot be read leaves the count
    // at zero, with the error kept in ec.
    for (const auto& entry : std::filesystem::directory_iterator(pictureFolder, ec))
        if (entry.is_regular_file()) ++result.pictures;
    result.stored = true;
    return result;
}

}  // namespace benchsupport
