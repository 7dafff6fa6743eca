// The demo site: the fake site's sign-in pages with a legible captcha, and every other page
// generated from the catalogue and the account's marks.
#include "DemoWorld.h"
#include "FakeSite.h"
#include "SitePages.h"

#include <cstdlib>

namespace demo {

namespace {

// The content type of every HTML answer, the host pages included.
constexpr const char* kHtml = "text/html; charset=utf-8";

// Gives a page the session and XSRF cookies, with the session cookie HttpOnly.
void pageCookies(httplib::Response& res) {
    res.set_header("Set-Cookie", "trevanto_session=s3ss10n; Path=/; HttpOnly");
    res.set_header("Set-Cookie", "XSRF-TOKEN=x5rf; Path=/");
}

// Every site page goes out through here, so each one carries the cookies; the /video host page is
// sent without them.
void html(httplib::Response& res, const std::string& body) {
    pageCookies(res);
    res.set_content(body, kHtml);
}

void image(httplib::Response& res, const std::string& bytes) {
    if (bytes.empty()) {
        res.status = 404;
        return;
    }
    // Pictures may be cached for a day (86400 seconds); an empty picture gets a 404 with no body
    // instead.
    res.set_header("Cache-Control", "max-age=86400");
    res.set_content(bytes, "image/png");
}

// "/a/b/c", 2 -> "c"
std::string segment(const std::string& path, std::size_t index) {
    // Each pass moves start just past the next '/'. For "/series/index/3", index 1 stops after the
    // second slash and returns "index". A path with fewer slashes than index + 1 gives an empty
    // string, and the last segment runs to the path's end because find returns npos.
    std::size_t start = 0;
    for (std::size_t i = 0; i <= index; ++i) {
        start = path.find('/', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    return path.substr(start, path.find('/', start) - start);
}

// "42.png" gives "42"; a name without a dot is kept whole.
std::string withoutExtension(const std::string& name) { return name.substr(0, name.rfind('.')); }

}  // namespace

void serveSite(DemoWorld& world) {
    // Routes keep references to world, its catalogue, its artwork and the shared site, so world
    // must outlive every request the server answers.
    testkit::FakeSite& site = testkit::FakeSite::shared();
    testkit::FakeServer& server = site.server();
    server.setRecording(false);
    const std::string address = site.url();
    const Catalogue& catalogue = world.catalogue();
    // Each request's account is the one whose login opened its session; a visitor with no
    // session sees no mark (shownTo), is sent to the login form for a list, and marks nothing
    // (markedBy: null).
    auto markedBy = [&world, &site](const httplib::Request& req) { return world.accountOf(site.accountOf(req)); };
    // Reading pages falls back to the visitor account, which has no lists or marks, instead of
    // refusing.
    auto shownTo = [&world, markedBy](const httplib::Request& req) -> const AccountState& {
        const AccountState* account = markedBy(req);
        return account ? *account : world.visitor();
    };
    // A mark without a session goes, as on the site, to the login form.
    auto toLogin = [address](httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", address + "/login");
    };
    Artwork& artwork = world.artwork();

    // The captcha shows its answer, so a person can read it.
    const std::string captcha = Artwork::captcha(testkit::FakeSite::captchaText);
    // The captcha picture is drawn once, here, and the same bytes answer every request.
    server.route("GET", "/captcha/default", [captcha](const httplib::Request&, httplib::Response& res) {
        pageCookies(res);
        res.set_content(captcha, "image/png");
    });

    server.route("GET", "/(pelis|series)/(index|top|all)/-?[0-9]+", [&catalogue, address](const httplib::Request& req,
                                                                                          httplib::Response& res) {
        // "/pelis/top/2" gives films, section top and number 2; the pattern allows a minus sign,
        // and atoi passes a negative number on to section().
        const bool series = segment(req.path, 0) == "series";
        auto titles = catalogue.section(series, segment(req.path, 1), std::atoi(segment(req.path, 2).c_str()));
        html(res, pages::titleList(address, series ? "Series" : "Pelis", titles));
    });

    // Maps the path's list word to the account's list name, such as favorites to favorite; the
    // route pattern admits only these four words, so at() always finds one.
    static const std::map<std::string, std::string> listWords = {
        {"pending", "pending"}, {"favorites", "favorite"}, {"following", "following"}, {"seen", "seen"}};
    // A list page without a session goes, as on the site, to the login form.
    server.route("GET", "/(series/(pending|favorites|following|seen)|pelis/(pending|favorites|seen))",
                 [markedBy, toLogin, address](const httplib::Request& req, httplib::Response& res) {
                     const AccountState* account = markedBy(req);
                     if (!account) return toLogin(res);
                     const bool series = segment(req.path, 0) == "series";
                     auto titles = account->titlesIn(series, listWords.at(segment(req.path, 1)));
                     html(res, pages::titleList(address, series ? "Mis series" : "Mis pelis", titles));
                 });

    server.route("GET", "/search/.*", [&catalogue, address](const httplib::Request& req, httplib::Response& res) {
        // substr(8) drops the eight characters of "/search/", so /search/casa searches for casa;
        // withKind labels each result.
        html(res, pages::titleList(address, "Buscar", catalogue.search(req.path.substr(8)), true));
    });

    server.route("GET", "/(serie|peli)/[^/]+", [&catalogue, shownTo, address](const httplib::Request& req,
                                                                                httplib::Response& res) {
        // serie selects series and peli selects films; an unknown slug answers 404 with an empty
        // list page titled No encontrado.
        const Title* title = catalogue.titleBySlug(segment(req.path, 0) == "serie", segment(req.path, 1));
        if (!title) {
            res.status = 404;
            html(res, pages::titleList(address, "No encontrado", {}));
            return;
        }
        html(res, pages::titlePage(address, catalogue, *title, shownTo(req)));
    });

    server.route("GET", "/aportes/peli/[^/]+", [&catalogue, address](const httplib::Request& req, httplib::Response& res) {
        const Title* title = catalogue.title(segment(req.path, 2));
        // An unknown title or episode still answers 200, with a links page that lists nothing.
        html(res, pages::linksPage(address, "Enlaces de la peli", title ? title->links : std::vector<Link>{}));
    });
    server.route("GET", "/aportes/capitulo/[^/]+", [&catalogue, address](const httplib::Request& req,
                                                                          httplib::Response& res) {
        const Episode* episode = catalogue.episode(segment(req.path, 2));
        html(res, pages::linksPage(address, "Enlaces del capitulo", episode ? episode->links : std::vector<Link>{}));
    });
    server.route("GET", "/aportes/ver/[0-9]+", [&catalogue](const httplib::Request& req, httplib::Response& res) {
        // Unlike the pages above, an unknown link number gets a bare 404.
        const Link* link = catalogue.link(std::atoi(segment(req.path, 2).c_str()));
        if (!link) {
            res.status = 404;
            return;
        }
        html(res, pages::linkPage(*link));
    });
    server.route("GET", "/ir/[0-9]+", [address](const httplib::Request& req, httplib::Response& res) {
        // The redirect only puts the number onto /video/; the /video route is what checks it.
        res.status = 302;
        res.set_header("Location", address + "/video/" + segment(req.path, 1));
    });
    server.route("GET", "/video/[0-9]+", [&catalogue](const httplib::Request& req, httplib::Response& res) {
        const Link* link = catalogue.link(std::atoi(segment(req.path, 1).c_str()));
        if (!link) {
            res.status = 404;
            return;
        }
        res.set_content(pages::hostPage(*link), kHtml);
    });

    server.route("POST", "/set/usermedia/[^/]*/[^/]*/[^/]*", [markedBy, toLogin](const httplib::Request& req,
                                                                                 httplib::Response& res) {
        AccountState* account = markedBy(req);
        if (!account) return toLogin(res);
        // Of /set/usermedia/x/y/z only y and z are read, as the title id and its status.
        account->setTitleStatus(segment(req.path, 3), segment(req.path, 4));
        res.set_content("{\"status\":\"ok\"}", "application/json");
    });
    server.route("POST", "/set/episode/[^/]*/[^/]*", [markedBy, toLogin](const httplib::Request& req,
                                                                          httplib::Response& res) {
        AccountState* account = markedBy(req);
        if (!account) return toLogin(res);
        // Any state word other than seen marks the episode unseen.
        account->setEpisodeSeen(segment(req.path, 2), segment(req.path, 3) == "seen");
        res.set_content("{\"status\":\"ok\"}", "application/json");
    });
    // "/set/vote/<kind>/<details id>/<value>": each account keeps its own votes.
    server.route("POST", "/set/vote/(4/[^/]+/[1-5]|5/[^/]+/[13579])", [markedBy, toLogin](const httplib::Request& req,
                                                                            httplib::Response& res) {
        AccountState* account = markedBy(req);
        if (!account) return toLogin(res);
        // The pattern limits kind 4 to votes 1 to 5 and kind 5 to odd votes 1 to 9; the kind
        // itself, segment 2, is not read.
        const int value = std::atoi(segment(req.path, 4).c_str());
        account->setVote(segment(req.path, 3), value);
        res.set_content("{\"status\":\"ok\",\"vote\":" + std::to_string(value) + "}", "application/json");
    });

    server.route("GET", "/series/calendar", [&catalogue, address](const httplib::Request& req, httplib::Response& res) {
        // Without a from parameter, the calendar is asked for January 1970.
        const long long from = req.has_param("from") ? std::atoll(req.get_param_value("from").c_str()) : 0;
        res.set_content(pages::calendar(address, catalogue, from), "application/json");
    });

    // List pages give the medium poster; the details screen asks for the big one, a wide cover.
    server.route("GET", "/img/posters/(medium/)?[^/]+", [&artwork](const httplib::Request& req, httplib::Response& res) {
        // Both /img/posters/42.png and /img/posters/medium/42.png give key 42, because the key is
        // taken after the last slash and not by segment.
        image(res, artwork.poster(withoutExtension(req.path.substr(req.path.rfind('/') + 1))));
    });
    server.route("GET", "/img/posters/big/[^/]+", [&artwork](const httplib::Request& req, httplib::Response& res) {
        // The big size answers with the cover picture rather than the poster, taken from the
        // fourth segment.
        image(res, artwork.cover(withoutExtension(segment(req.path, 3))));
    });
    server.route("GET", "/img/people/[^/]+", [&artwork](const httplib::Request& req, httplib::Response& res) {
        // People's pictures are looked up by the person's slug, the same slug titlePage writes.
        image(res, artwork.portrait(withoutExtension(segment(req.path, 2))));
    });
}

}  // namespace demo
