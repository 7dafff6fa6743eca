#include "model/Capitulo.h"
#include "model/ListaUsuario.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/net/http/HttpSession.h"
#include "site/Account.h"
#include "site/ContinuePosition.h"
#include "site/PageDefinition.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"
#include "site/SiteText.h"

#include <optional>
#include <string>

// The two marking posts of the site. Each writes the mark locally first (the screens show
// it at once), then posts it without a body inside the site session. When the site does
// not accept it, the local mark goes back to what it was, so the device never keeps a mark
// the site does not have. Each carries the session's stamp: the answer of a session that has
// ended (sign-out, another account) undoes nothing, since the marks of that account are gone.

namespace {

net::Fields markingHeaders() {
    const auto& base = PageDefinition::shared().baseURL;
    return {
        {"X-CSRF-TOKEN", Scrapper::shared().loginToken},
        {"X-Requested-With", "XMLHttpRequest"},
        {"Host", site::siteHost()},
        {"Origin", base},
    };
}

void postMark(std::string url, net::Fields headers, std::function<void(bool failed)> done) {
    net::HttpRequest request = net::HttpRequest::post(std::move(url));
    request.deadline = net::kApiDeadline;
    request.headers = std::move(headers);
    // An expired session answers a mark with a redirect to the login page; followed, it would
    // end on that page's 200 as if the mark had been taken.
    request.followRedirects = false;
    net::HttpSession::defaultSession().request(std::move(request), [done = std::move(done)](const net::HttpResponse& answer) {
        done(!site::isAccepted(answer));
    });
}

// Reports a mark that was never sent as failed, on the main queue like an answer.
void refuse(const Scrapper::Completion& completion) {
    dispatch::main().async([completion] {
        if (completion) completion(true);
    });
}

// The stored status for a status word: the list word the user-list sync stores for the
// same list, so a marked title shows in that list.
std::string storedStatus(const std::string& word) {
    if (word == "nothing") return {};
    if (word == "favorite") return "Favorites";
    return site::capitalized(word);
}

bool isListWord(const std::string& status) {
    return status == "Pending" || status == "Following" || status == "Favorites" || status == "Seen";
}

}  // namespace

void Scrapper::setEpisodeStatus(const std::string& id, const std::string& status, Completion completion) {
    auto idSegment = site::pathSegment(id);
    auto statusSegment = site::pathSegment(status);
    if (!idSegment || !statusSegment) return refuse(completion);  // the address would name another page

    const bool seen = status == "seen";
    // From now on a title page that was requested before this mark does not undo it.
    auto& account = site::Account::shared();
    account.noteEpisodeMark(id);
    const site::SessionNumber session = account.session();
    std::optional<bool> previous;  // set when the local mark was written
    if (auto database = db::Database::open()) {
        try {
            if (auto episode = database->objects<Capitulo>().filter("id == %@", id).first()) {
                bool before = episode->visto();
                if (database->write([&] { episode->setVisto(seen); })) previous = before;
            }
        } catch (const db::Error&) {
            previous.reset();
        }
    }
    // The continue position follows the mark at once.
    if (previous) site::followEpisodeMark(id);

    std::string url = PageDefinition::shared().baseURL + "/set/episode/" + *idSegment + "/" + *statusSegment;
    postMark(std::move(url), markingHeaders(), [id, seen, previous, session, completion = std::move(completion)](bool failed) {
        if (failed && previous && site::Account::shared().isCurrent(session)) {
            // Undo the local mark unless something else has changed it since.
            if (auto database = db::Database::open()) {
                if (auto episode = database->object<Capitulo>(id); episode && episode->visto() == seen) {
                    if (database->write([&] { episode->setVisto(*previous); })) site::followEpisodeMark(id);
                    else console::line("the local seen mark could not be undone");
                }
            }
        }
        if (completion) completion(failed);
    });
}

void Scrapper::setUserMedia(const std::shared_ptr<Media>& media, const std::string& status, Completion completion) {
    auto fail = [&completion] { refuse(completion); };
    if (!media) return fail();
    // The key is the id the address carries.
    auto idSegment = site::pathSegment(media->id());
    auto statusSegment = site::pathSegment(status);
    if (!idSegment || !statusSegment) return fail();  // the address would name another page

    std::shared_ptr<Media> title = media;
    std::optional<std::string> previous;  // set when the local mark was written
    const std::string value = storedStatus(status);
    if (auto database = db::Database::open()) {
        try {
            title = database->object<Media>(media->primaryKeyValue());
            if (!title) return fail();  // no longer stored: nothing is marked or sent
            std::string before = title->status();
            if (database->write([&] { title->setStatus(value); })) previous = before;
        } catch (const db::Error&) {
            return fail();
        }
    }

    // The kind is the title's own: details may not be stored yet.
    const bool serie = title->isSerie();
    const std::string id = title->id();
    // From now on a list page that was requested before this mark leaves the title where the
    // user puts it.
    auto& account = site::Account::shared();
    account.noteListMove(id, ListaUsuario::claveDe(value, serie));
    // The move's tick (the clock moves on the main thread alone): a later move of the title is
    // one that listMoveSince finds after it.
    const site::MarkTick moved = account.stamp().tick;
    const site::SessionNumber session = account.session();
    std::string url = PageDefinition::shared().baseURL + "/set/usermedia/" + (serie ? "5" : "4") + "/" + *idSegment +
                      "/" + *statusSegment;
    auto headers = markingHeaders();
    headers.emplace_back("Referer", title->href());
    postMark(std::move(url), std::move(headers), [id, serie, value, previous, session, moved,
                                                   completion = std::move(completion)](bool failed) {
        // A refusal undoes this mark only while it is the user's last move of the title: a
        // mark made since stands, in the stored status and in the list moves alike.
        const bool replaced = site::Account::shared().listMoveSince(id, moved).has_value();
        if (failed && previous && !replaced && site::Account::shared().isCurrent(session)) {
            // The title stays in the list it was in (its status held that list's word, or none).
            const std::string before = isListWord(*previous) ? *previous : std::string();
            site::Account::shared().noteListMove(id, ListaUsuario::claveDe(before, serie));
            if (auto database = db::Database::open()) {
                if (auto stored = database->object<Media>(id); stored && stored->status() == value) {
                    if (!database->write([&] { stored->setStatus(*previous); }))
                        console::line("the local status mark could not be undone");
                }
            }
        }
        if (completion) completion(failed);
    });
}
