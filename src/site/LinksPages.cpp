#include "site/LinksPages.h"

#include "model/MediaDetails.h"
#include "site/ServedPage.h"
#include "site/SiteRequest.h"
#include "site/SiteText.h"
#include "site/StoreChanges.h"

#include <algorithm>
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

// The link an "a.aporte" element describes, or null for one without an address.
std::shared_ptr<Enlace> scrapeLink(const HtmlElement& element) {
    auto href = element.attr("href");
    if (!href || href->empty()) return nullptr;  // nothing to key the link by
    auto hostImage = element.selectFirst(".host > img");
    auto languages = element.selectAll(".language > img");
    return Enlace::initFromScrape(hostImage ? site::imageName(hostImage->attr("src", "")) : std::string(),
                                  firstText(element, ".right > .uploader > .fake-link"),
                                  firstText(element, ".videoquality"), firstText(element, ".audioquality"),
                                  imageNameAt(languages, 0), imageNameAt(languages, 1), *href);
}

// Inside a write: the stored link with the scraped one's address, refreshed with what the
// page shows and keeping what was resolved for it (here or under another item), or the
// scraped link newly stored.
std::shared_ptr<Enlace> storeScraped(const std::shared_ptr<Enlace>& scraped, db::Database& database) {
    auto stored = database.object<Enlace>(scraped->href());
    if (!stored) {
        database.add(scraped);
        return scraped;
    }
    stored->setHost(scraped->host());
    stored->setUploader(scraped->uploader());
    stored->setCalidad(scraped->calidad());
    stored->setSonido(scraped->sonido());
    stored->setIdioma(scraped->idioma());
    stored->setSubtitulos(scraped->subtitulos());
    return stored;
}

// Reads one link element and stores it under `list`; see parseEnlace.
bool storeLink(const HtmlElement& element, const db::List<Enlace>& list, db::Database& database) {
    auto scraped = scrapeLink(element);
    if (!scraped) return true;
    return database.write([&] {
        auto link = storeScraped(scraped, database);
        if (list.filter("href == %@", link->href()).isEmpty()) list.append(link);
    });
}

// Stores every link of a parsed links page and makes `list` exactly the page's links, in page
// order (an address listed twice counts once), in one write; false when it failed, and, storing
// nothing, for a page that is not a links page (the login form, whose lapse of the session
// `asked` is reported, a notice, an error page): what it lacks is not the site's list of links.
bool storeLinks(const HtmlDocument& page, const db::List<Enlace>& list, db::Database& database,
                site::SessionNumber asked) {
    if (const auto served = site::servedLinksPage(page); served != site::ServedPage::asked) {
        site::noteServedInstead(served, asked);
        return false;
    }
    std::vector<std::shared_ptr<Enlace>> scraped;
    for (const auto& element : page.selectAll(kLinkSelector)) {
        auto link = scrapeLink(element);
        if (!link) continue;
        const bool seen = std::any_of(scraped.begin(), scraped.end(),
                                      [&](const auto& other) { return other->href() == link->href(); });
        if (!seen) scraped.push_back(std::move(link));
    }
    return database.write([&] {
        std::vector<std::shared_ptr<Enlace>> links;
        links.reserve(scraped.size());
        for (const auto& link : scraped) links.push_back(storeScraped(link, database));
        list.removeAll();
        list.append(links);
    });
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
                      site::SessionNumber asked, const DoneFlag& done, const LinksContinuation& continuation) {
    if (!site::isAccepted(answer)) return report(done, continuation, true);
    saveCookies(answer);
    auto database = db::Database::open();
    if (!database) return report(done, continuation, true);
    auto episode = database->resolve(episodeReference);
    if (!episode) return report(done, continuation, true);
    auto page = site::parsePage(answer);
    if (!page) return report(done, continuation, true);
    bool stored = storeLinks(*page, episode->enlaces(), *database, asked);
    if (stored) site::postLinksStored(episode->id());
    report(done, continuation, !stored);
}

void parseMediaEnlacesPage(const net::HttpResponse& answer, const db::ThreadSafeReference<Media>& titleReference,
                           site::SessionNumber asked, const DoneFlag& done, const LinksContinuation& continuation) {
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
    bool stored = storeLinks(*page, details->enlaces(), *database, asked);
    if (stored) site::postLinksStored(title->id());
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

namespace site {

std::optional<RequestFailure> linkPageFailure(const net::HttpResponse& answer, SessionNumber asked) {
    if (auto failure = answerFailure(answer)) {
        if (isSiteWide(*failure)) return failure;
        return std::nullopt;
    }
    auto page = parsePage(answer);
    if (!page || !isLoginForm(*page)) return std::nullopt;
    noteServedInstead(ServedPage::loginForm, asked);
    return RequestFailure{FailureKind::sessionLapsed, 0};
}

}  // namespace site
