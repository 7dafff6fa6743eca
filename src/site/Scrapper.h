#pragma once

#include <functional>
#include <memory>
#include <string>

class Media;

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
    // completion runs once on the main queue; on failure the local mark is undone.
    void setUserMedia(const std::shared_ptr<Media>& media, const std::string& status, Completion completion);

    Scrapper(const Scrapper&) = delete;
    Scrapper& operator=(const Scrapper&) = delete;

private:
    Scrapper();
};
