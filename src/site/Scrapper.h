#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Capitulo;
class Enlace;
class Media;

namespace site {
enum class LinkVariant;
}

// The client of the catalogue web site: the session state shared by every request to the
// site (the form token; the cookies live in the HTTP client's shared cookie storage) and
// the receiver of the site's operations. One instance per process, Scrapper::shared(),
// used on the main thread.
class Scrapper {
public:
    using Completion = std::function<void(bool failed)>;

    // Created on first use (which sets up the cookie handling of the HTTP client's default
    // session) and kept for the rest of the process.
    static Scrapper& shared();

    // The site's form (CSRF) token, "" until a page that carries one has been read. Sent as
    // "X-CSRF-TOKEN" with every post to the site. Never written to the console.
    std::string loginToken;

    // ---- Marking requests (MarkingRequests.cpp) ----

    // Marks an episode seen ("seen") or unseen (any other word) here and on the site. The
    // completion runs once on the main queue; on failure the local mark is undone.
    void setEpisodeStatus(const std::string& id, const std::string& status, Completion completion);
    // Puts a stored title of the calling thread in one of the user's lists ("following",
    // "pending", "favorite", "seen") or in none ("nothing"), here and on the site. The
    // completion runs once on the main queue; on failure the local mark is undone, unless the
    // user has marked the title again since (the later mark stands).
    void setUserMedia(const std::shared_ptr<Media>& media, const std::string& status, Completion completion);

    // ---- Sign-in (ScrapperLogin.cpp) ----

    // What a session check found: signed in (no message, no captcha, logged); the login page
    // ready (its captcha image); or a message to show (the version gate's update request, or
    // the failure text), with logged false.
    using SessionCompletion =
        std::function<void(std::optional<std::string> message, std::optional<QImage> captcha, bool logged)>;
    // Nothing on success, else the text to show.
    using LoginCompletion = std::function<void(std::optional<std::string> error)>;

    // Finds out whether the session's cookies open the site signed in (behind the maker's
    // version gate); when not, loads the login page, its form token and its captcha image.
    // Returns at once; the completion runs once, on the main queue.
    void checkSession(SessionCompletion completion);
    // What the site's home page says of the session's cookies: its title "Inicio" (the same
    // test the session check makes) is a signed-in session; the login form (in its place or at
    // the end of a redirect: site::isLoginForm) is a visitor's; any other page (a maintenance
    // or rate-limit notice, an error page), no answer or an error status says nothing.
    enum class SessionState { signedIn, signedOut, unknown };
    // Asks the home page alone (no version gate, no login page); its cookies are kept, the form
    // token stays as it is. Returns at once; the completion runs once, on the main queue.
    void verifySession(std::function<void(SessionState)> completion);
    // Posts the login form with the form token of the last check, then checks the session
    // again to confirm it. On success the account starts a new session (site::Account::signedIn:
    // the same account keeps its marks, another one replaces everything of the earlier one) and
    // the cookies are remembered.
    // Returns at once; the completion runs once, on the main queue. `wanted`, when given, is
    // asked (on the main queue) as each answer comes: once it says no, the login stops where it
    // is: no account is signed in, no cookie of the post is kept, and the completion never runs.
    void login(const std::string& user, const std::string& password, const std::string& captcha,
               LoginCompletion completion, std::function<bool()> wanted = {});

    // ---- Media API (ScrapperMediaApi.cpp) and link host resolution (LinkHostResolution.cpp) ----

    using MediaCompletion = std::function<void(bool failed, std::shared_ptr<Media> media)>;
    using MediaListCompletion = std::function<void(bool failed, std::vector<std::shared_ptr<Media>> media)>;

    // Post a record to the media API without looking at the answer. After a title or an
    // episode the links it lists get their redirect path and host page in the background.
    // updateMedia takes a stored title of the calling thread; updateChapter a stored episode
    // of the main thread; updateLink a stored link of the calling thread.
    void updateMedia(const std::shared_ptr<Media>& media);
    void updateChapter(const std::shared_ptr<Capitulo>& capitulo);
    void updateLink(const std::shared_ptr<Enlace>& enlace);

    // Read titles back from the media API, store them and hand them over (main queue).
    // getMedia stores and reports only the record of the title asked for, from a 2xx answer,
    // and calls its completion once, after the write has committed.
    void getMedia(const std::string& id, MediaCompletion completion);
    // findMedia and getCatalog read and store the answer's titles in one write on the title
    // store queue (site/TitleStoreQueue.h) and hand them over in the main thread's handle; a
    // write that fails fails the answer.
    // `text` as the catalogue tab hands it over (spaces written "%20").
    void findMedia(const std::string& text, MediaListCompletion completion);
    void getCatalog(const std::string& key, std::int64_t page, MediaListCompletion completion);

    // One link (a live object of the main thread): the redirect path from its link page when it
    // has none, then the host page at the end of the site's redirect, stored and posted.
    // `done` runs once when the link's chain ends, on whichever thread it ends.
    void resolveLinkHost(const std::shared_ptr<Enlace>& enlace, site::LinkVariant variant,
                         std::function<void()> done = {});
    // Follows the link's redirect path on the shared URL session; the host page is stored in
    // that session thread's own handle and the link posted from there.
    void followLinkRedirect(const std::shared_ptr<Enlace>& enlace, bool writeConsoleLine,
                            std::function<void()> done = {});

    Scrapper(const Scrapper&) = delete;
    Scrapper& operator=(const Scrapper&) = delete;

private:
    Scrapper();
};
