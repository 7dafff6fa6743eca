#include "site/LinksPages.h"

#include "model/MediaDetails.h"
#include "site/SiteRequest.h"
#include "site/SiteText.h"

#include <optional>
#include <string>

namespace {

constexpr const char* kLinkSelector = "#online > a.aporte";

void report(const DoneFlag& done, const LinksContinuation& continuation, bool failed) {
    if (done && *done) return;
    if (continuation) continuation(failed);
}

std::string firstText(const HtmlElement& element, const char* selector) {
    auto match = element.selectFirst(selector);
    return match ? match->text() : std::string();
}

std::string imageNameAt(const std::vector<HtmlElement>& images, std::size_t index) {
    if (index >= images.size()) return {};
    return site::imageName(images[index].attr("src", ""));
}

// Reads one link element and stores it under `list`; see parseEnlace.
bool storeLink(const HtmlElement& element, const db::List<Enlace>& list, db::Database& database) {
    auto href = element.attr("href");
    if (!href || href->empty()) return true;  // nothing to key the link by

    auto hostImage = element.selectFirst(".host > img");
    auto languages = element.selectAll(".language > img");
    auto scraped = Enlace::initFromScrape(hostImage ? site::imageName(hostImage->attr("src", "")) : std::string(),
                                          firstText(element, ".right > .uploader > .fake-link"),
                                          firstText(element, ".videoquality"), firstText(element, ".audioquality"),
                                          imageNameAt(languages, 0), imageNameAt(languages, 1), *href);

    return database.write([&] {
        auto stored = database.object<Enlace>(*href);
        if (!stored) {
            database.add(scraped);
            list.append(scraped);
            return;
        }
        // Known link (here or under another item): refresh what the page shows and keep
        // what was resolved for it.
        stored->setHost(scraped->host());
        stored->setUploader(scraped->uploader());
        stored->setCalidad(scraped->calidad());
        stored->setSonido(scraped->sonido());
        stored->setIdioma(scraped->idioma());
        stored->setSubtitulos(scraped->subtitulos());
        if (list.filter("href == %@", *href).isEmpty()) list.append(stored);
    });
}

// Stores every link of a parsed links page under `list`; false when a write failed.
bool storeLinks(const HtmlDocument& page, const db::List<Enlace>& list, db::Database& database) {
    bool allStored = true;
    for (const auto& element : page.selectAll(kLinkSelector)) {
        if (!storeLink(element, list, database)) allStored = false;
    }
    return allStored;
}

}  // namespace

bool parseEnlace(const HtmlElement& element, const std::shared_ptr<Capitulo>& episode, db::Database& database) {
    return storeLink(element, episode->enlaces(), database);
}

bool parseMediaEnlace(const HtmlElement& element, const std::shared_ptr<Media>& title, db::Database& database) {
    auto details = title->mediaDetails();
    if (!details) return false;
    return storeLink(element, details->enlaces(), database);
}

void parseEnlacesPage(const net::HttpResponse& answer, const db::ThreadSafeReference<Capitulo>& episodeReference,
                      const DoneFlag& done, const LinksContinuation& continuation) {
    if (!site::isAccepted(answer)) return report(done, continuation, true);
    saveCookies(answer);
    auto database = db::Database::open();
    if (!database) return report(done, continuation, true);
    auto episode = database->resolve(episodeReference);
    if (!episode) return report(done, continuation, true);
    auto page = site::parsePage(answer);
    if (!page) return report(done, continuation, true);
    bool stored = storeLinks(*page, episode->enlaces(), *database);
    report(done, continuation, !stored);
}

void parseMediaEnlacesPage(const net::HttpResponse& answer, const db::ThreadSafeReference<Media>& titleReference,
                           const DoneFlag& done, const LinksContinuation& continuation) {
    // The title is resolved before the answer is looked at, so a film page's cookies are
    // saved only while its title is still stored.
    auto database = db::Database::open();
    if (!database) return report(done, continuation, true);
    auto title = database->resolve(titleReference);
    if (!title) return report(done, continuation, true);
    if (!site::isAccepted(answer)) return report(done, continuation, true);
    saveCookies(answer);
    auto details = title->mediaDetails();
    if (!details) return report(done, continuation, true);
    auto page = site::parsePage(answer);
    if (!page) return report(done, continuation, true);
    bool stored = storeLinks(*page, details->enlaces(), *database);
    report(done, continuation, !stored);
}

void parseFinalLink(const net::HttpResponse& answer, const std::shared_ptr<Enlace>& link,
                    const std::function<void(bool failed)>& completion) {
    auto finish = [&](bool failed) {
        if (completion) completion(failed);
    };
    if (!site::isAccepted(answer)) return finish(true);
    saveCookies(answer);
    auto page = site::parsePage(answer);
    if (!page) return finish(true);

    std::string path;
    if (auto buttons = page->selectFirst(".visit-buttons")) {
        if (auto anchor = buttons->selectFirst("a")) path = anchor->attr("href", "");
    }

    if (!link || !link->isManaged()) return finish(true);
    db::ThreadSafeReference<Enlace> reference(link);
    auto database = db::Database::open();
    if (!database) return finish(true);
    auto stored = database->resolve(reference);
    if (!stored) return finish(true);
    bool written = database->write([&] { stored->setFinalLink(path); });
    finish(!written);
}
