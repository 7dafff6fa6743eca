// The posts of a title and of an episode to the media API, and the pre-resolution of their
// links that follows: the redirect path from the link page, then the host page at the end
// of the site's redirect, stored and reported.

#include "site/LinkHostResolution.h"

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "platform/db/ObjectDatabase.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/net/http/UrlEncoding.h"
#include "platform/net/http/UrlSession.h"
#include "site/LinksPages.h"
#include "site/MediaApiRequest.h"
#include "site/Scrapper.h"
#include "site/SiteRequest.h"

#include <QUrl>

namespace site {

namespace {

// The links of one title or episode, started a few at a time; lives on the main queue.
class LinkBatch : public std::enable_shared_from_this<LinkBatch> {
public:
    // scraper_ is held by reference, so the Scrapper must outlive every link's completion.
    LinkBatch(Scrapper& scrapper, std::vector<std::shared_ptr<Enlace>> links, LinkVariant variant)
        : scrapper_(scrapper), links_(std::move(links)), variant_(variant) {}

    // Starts links until kLinksInFlight are running or none are left. Each completion frees a slot
    // and pumps again, so 10 links start as 6, then one more as each finishes, until all 10 have
    // started.
    void pump() {
        while (inFlight_ < kLinksInFlight && next_ < links_.size()) {
            auto link = links_[next_++];
            ++inFlight_;
            // A chain may end on the URL session's thread: the batch moves on from the main queue.
            scrapper_.resolveLinkHost(link, variant_, [self = shared_from_this()] {
                // The counters are touched only on the main queue, even when a chain ends on the
                // URL session's thread.
                dispatch::main().async([self] {
                    --self->inFlight_;
                    self->pump();
                });
            });
        }
    }

private:
    Scrapper& scrapper_;
    std::vector<std::shared_ptr<Enlace>> links_;
    LinkVariant variant_;
    // next_ is the index of the next link to start; inFlight_ counts started links whose
    // completion has not yet run.
    std::size_t next_ = 0;
    std::size_t inFlight_ = 0;
};

// QUrl::port() gives -1 when no port is written, so an explicit default port does not count as the
// same origin.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

}  // namespace

std::optional<std::string> redirectAddress(const std::string& finalLink) {
    return redirectAddress(finalLink, settings::siteBareAddress());
}

std::optional<std::string> redirectAddress(const std::string& finalLink, const std::string& siteAddress) {
    if (finalLink.empty()) return std::nullopt;
    auto site = net::parseUrl(siteAddress);
    // StrictMode makes a malformed path invalid rather than being read leniently.
    auto path = QUrl(QString::fromStdString(finalLink), QUrl::StrictMode);
    if (!site || !path.isValid()) return std::nullopt;
    // A relative path joins the site's address. An absolute address keeps its own host, and the
    // check below rejects it when that host differs from the site's.
    QUrl address = site->resolved(path);
    if (!sameOrigin(address, *site)) return std::nullopt;
    std::string text = address.toString(QUrl::FullyEncoded).toStdString();
    // The fully encoded text must also parse with the app's own URL parser before it is returned.
    if (!net::parseUrl(text)) return std::nullopt;
    return text;
}

void resolveLinkHosts(Scrapper& scrapper, std::vector<std::shared_ptr<Enlace>> links, LinkVariant variant) {
    // Nothing else owns the batch: it lives only as long as the pending callbacks that capture it.
    // With no links, it is freed as soon as pump returns.
    std::make_shared<LinkBatch>(scrapper, std::move(links), variant)->pump();
}

std::string describe(const Enlace& link) {
    return "Enlace {\n\thost = " + link.host() + ";\n\tuploader = " + link.uploader() + ";\n\tcalidad = " +
           link.calidad() + ";\n\tsonido = " + link.sonido() + ";\n\tidioma = " + link.idioma() +
           ";\n\tsubtitulos = " + link.subtitulos() + ";\n\thref = " + link.href() + ";\n\tfinalLink = " +
           link.finalLink() + ";\n\thostLink = " + link.hostLink() + ";\n}";
}

}  // namespace site

void Scrapper::updateMedia(const std::shared_ptr<Media>& media) {
    if (!media || !media->isManaged()) return;
    // A thread-safe reference, because the answer may be handled on another thread and the title
    // is resolved there in that thread's own handle.
    db::ThreadSafeReference<Media> reference(media);
    // Whatever the answer, the title's links are resolved next.
    site::postMediaApiRecord("/media/update", "media", media->toDictionary(),
                             [this, reference](const net::HttpResponse&) {
                                 // A title deleted while the post was on its way ends the chain
                                 // with nothing resolved.
                                 auto database = db::Database::open();
                                 if (!database) return;
                                 auto title = database->resolve(reference);
                                 if (!title) return;
                                 auto details = title->mediaDetails();
                                 if (!details) return;
                                 site::resolveLinkHosts(*this, details->enlaces().toVector(), site::LinkVariant::Title);
                             });
}

void Scrapper::updateChapter(const std::shared_ptr<Capitulo>& capitulo) {
    if (!capitulo || !capitulo->isManaged()) return;
    auto database = db::Database::open();
    if (!database) return;
    // The episode is resolved into a handle opened here; the answer's callback reads the links
    // from that object.
    auto episode = database->resolve(db::ThreadSafeReference<Capitulo>(capitulo));
    if (!episode) return;
    site::postMediaApiRecord("/media/updateChapter", "chapter", episode->toDictionary(),
                             [this, episode](const net::HttpResponse&) {
                                 site::resolveLinkHosts(*this, episode->enlaces().toVector(),
                                                        site::LinkVariant::Episode);
                             });
}

// Each branch ends in finish or in followLinkRedirect, and followLinkRedirect itself ends in
// finish, so done runs once per call. LinkBatch depends on this to free its slot.
void Scrapper::resolveLinkHost(const std::shared_ptr<Enlace>& enlace, site::LinkVariant variant,
                               std::function<void()> done) {
    auto finish = [done] {
        if (done) done();
    };
    if (!enlace || !enlace->isManaged()) return finish();

    // With a redirect path already stored, the link page is not fetched again. The redirect is
    // followed without a console line.
    if (!enlace->finalLink().empty()) {
        // A stored host page stays, whatever it holds.
        if (!enlace->hostLink().empty()) return finish();
        return followLinkRedirect(enlace, false, std::move(done));
    }

    // An href that does not parse as an address is never requested.
    if (!net::parseUrl(enlace->href())) return finish();
    site::getPage(enlace->href(), [this, enlace, variant, finish, done](
                                                               const net::HttpResponse& answer) {
        parseFinalLink(answer, enlace, [this, enlace, variant, finish, done](bool failed) {
            // A link page without a redirect path leaves nothing to follow: the site's home
            // page is not a host page.
            if (failed || enlace->finalLink().empty()) return finish();
            const std::string host = enlace->hostLink();
            // Titles follow the redirect when the host is unset or contains "trevanto"; episodes
            // follow it only when the host is unset.
            bool follow = variant == site::LinkVariant::Title
                              ? host.empty() || host.find("trevanto") != std::string::npos
                              : host.empty();
            if (!follow) return finish();
            // A console line is written only for title links.
            followLinkRedirect(enlace, variant == site::LinkVariant::Title, done);
        });
    });
}

void Scrapper::followLinkRedirect(const std::shared_ptr<Enlace>& enlace, bool writeConsoleLine,
                                  std::function<void()> done) {
    auto finish = [done] {
        if (done) done();
    };
    if (!enlace || !enlace->isManaged()) return finish();
    auto address = site::redirectAddress(enlace->finalLink());
    if (!address) return finish();

    // The reference is taken on the calling thread before the request, because the object cannot
    // be read on the thread where the answer arrives.
    db::ThreadSafeReference<Enlace> reference(enlace);
    // Answers on the URL session's thread: the link is stored there in that thread's own handle.
    net::UrlSession::shared().get(*address, [this, reference, writeConsoleLine, finish](
                                                const net::HttpResponse& answer) {
        // Only a 2xx answer that carries its final address counts. That address, answer.url,
        // becomes the host link.
        bool reached = answer.hasResponse() && !answer.url.empty() && answer.status >= 200 && answer.status < 300;
        if (!reached) return finish();
        auto database = db::Database::open();
        if (!database) return finish();
        auto link = database->resolve(reference);
        if (!link) return finish();
        bool stored = database->write([&] {
            link->setHostLink(answer.url);
            database->add(link);
        });
        // If the write fails, nothing is logged or passed on, but done still runs.
        if (!stored) return finish();
        if (writeConsoleLine) console::debug(site::describe(*link));
        // finish runs last, so the batch's slot is freed only after the stored link has been
        // handed on.
        updateLink(link);
        finish();
    });
}
