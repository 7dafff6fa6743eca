/*
 * Tests how marking an episode as seen, or a title with a list word, is stored at once, posted to
 * the site, and undone when the post fails. The fixture's record turns a Mark into the completion
 * Scrapper takes. onlyPost picks out the single POST the fake site received, and expectSiteHeaders
 * checks the headers a mark is expected to carry. Each test clears or resets the site, calls
 * setEpisodeStatus or setUserMedia, checks the stored value before the answer, waits for the
 * completion, then checks the request and the stored value after it.
 */
#include "SiteTest.h"

#include "site/PageDefinition.h"

namespace {

// calls counts completions, so a test can prove the completion ran exactly once.
struct Mark {
    bool called = false;
    bool failed = false;
    int calls = 0;
};

}  // namespace

class Marking : public SiteTest {
protected:
    Scrapper::Completion record(Mark& mark) {
        // Holds mark by reference, so the Mark must outlive the request; every test here waits on
        // mark.called before the Mark goes out of scope.
        return [&mark](bool failed) {
            mark.called = true;
            mark.failed = failed;
            ++mark.calls;
        };
    }

    // The only marking post the site received.
    testkit::RecordedRequest onlyPost() {
        std::vector<testkit::RecordedRequest> posts;
        for (const auto& request : site->requests()) {
            // Only POSTs are kept; other requests the site saw are ignored.
            if (request.method == "POST") posts.push_back(request);
        }
        EXPECT_EQ(posts.size(), 1u);
        // With no post, a default RecordedRequest is returned, so callers can still read it after
        // the count check has failed.
        return posts.empty() ? testkit::RecordedRequest{} : posts[0];
    }

    void expectSiteHeaders(const testkit::RecordedRequest& post, const std::string& token) {
        EXPECT_EQ(post.header("X-CSRF-TOKEN"), token);
        EXPECT_EQ(post.header("X-Requested-With"), "XMLHttpRequest");
        EXPECT_EQ(post.header("Host"), site->host());
        EXPECT_EQ(post.header("Origin"), site->url());
        // A mark sends an empty body and sets no Content-Type header.
        EXPECT_TRUE(post.body.empty());
        EXPECT_EQ(post.header("Content-Type"), "");
    }
};

TEST_F(Marking, EpisodeMarkStoresSeenAndPostsTheWordAsGiven) {
    auto episode = Capitulo::initFromScrape("c-7", 1, 7, "", "", "", "", "0");
    write([&] { database->add(episode); });
    Scrapper::shared().loginToken = "tok-1";

    // The word goes into the path as given; only the exact lowercase seen sets visto, so Seen
    // stores false yet still posts /set/episode/c-7/Seen.
    const std::pair<const char*, bool> cases[] = {{"seen", true}, {"unseen", false}, {"Seen", false}, {"seen", true}};
    for (const auto& [word, visto] : cases) {
        site->server().clearRequests();
        Mark mark;
        Scrapper::shared().setEpisodeStatus("c-7", word, record(mark));
        EXPECT_EQ(episode->visto(), visto) << word;  // written before the answer
        ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
        EXPECT_FALSE(mark.failed);
        auto post = onlyPost();
        EXPECT_EQ(post.target, std::string("/set/episode/c-7/") + word);
        expectSiteHeaders(post, "tok-1");
    }
}

TEST_F(Marking, RefusedOrUnansweredEpisodeMarkIsUndone) {
    auto episode = Capitulo::initFromScrape("c-8", 1, 8, "", "", "", "", "0");
    write([&] { database->add(episode); });
    // 0 here means the site is down, so the post gets no answer at all.
    for (int status : {403, 500, 0}) {
        site->reset();
        if (status == 0) {
            site->setDown(true);
        } else {
            site->setMarkingStatus(status);
        }
        Mark mark;
        Scrapper::shared().setEpisodeStatus("c-8", "seen", record(mark));
        // visto is written before the answer and must be undone once the failure is reported.
        EXPECT_TRUE(episode->visto());
        ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
        EXPECT_TRUE(mark.failed) << status;
        EXPECT_FALSE(episode->visto()) << status;
    }
}

TEST_F(Marking, UnknownEpisodeIsStillPostedWithAnEmptyToken) {
    Mark mark;
    // No episode is stored under this id and no token was set in this test; the post still goes
    // out, with an empty X-CSRF-TOKEN.
    Scrapper::shared().setEpisodeStatus("no-guardado", "seen", record(mark));
    ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
    EXPECT_FALSE(mark.failed);
    expectSiteHeaders(onlyPost(), "");
}

TEST_F(Marking, TitleMarkStoresTheListWordAndPostsTheTypeCode) {
    auto series = storeTitle("s-1", "The Wire", "", true);
    auto detailed = storeTitle("s-2", "Los Serrano", "", true);
    // Details that say otherwise: the title's own kind counts.
    auto details = MediaDetails::initFromScrape("", "", "", "", "", "", "", false, "");
    details->setId("s-2");
    write([&] { detailed->setMediaDetails(details); });
    auto film = storeTitle("p-1", "Volver");

    struct Case {
        std::shared_ptr<Media> title;
        const char* word;
        const char* status;
        std::string target;
    };
    // Worked example: the two titles stored with true as the last storeTitle argument post type
    // code 5, the film posts 4; a word maps to a stored status, such as favorite to Favorites and
    // nothing to an empty status.
    const Case cases[] = {
        {series, "following", "Following", "/set/usermedia/5/s-1/following"},  // no details: its own kind
        {detailed, "favorite", "Favorites", "/set/usermedia/5/s-2/favorite"},  // the word the list sync stores
        {film, "pending", "Pending", "/set/usermedia/4/p-1/pending"},
        {film, "seen", "Seen", "/set/usermedia/4/p-1/seen"},
        {film, "nothing", "", "/set/usermedia/4/p-1/nothing"},
    };
    Scrapper::shared().loginToken = "tok-2";
    for (const auto& c : cases) {
        site->server().clearRequests();
        Mark mark;
        Scrapper::shared().setUserMedia(c.title, c.word, record(mark));
        EXPECT_EQ(c.title->status(), c.status) << c.word;
        ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
        EXPECT_FALSE(mark.failed);
        auto post = onlyPost();
        EXPECT_EQ(post.target, c.target);
        expectSiteHeaders(post, "tok-2");
        // Referer is the title's own href.
        EXPECT_EQ(post.header("Referer"), c.title->href());
    }
}

TEST_F(Marking, RefusedTitleMarkRestoresTheStatus) {
    auto film = storeTitle("p-3", "Amores perros", "Seen");
    site->setMarkingStatus(500);
    Mark mark;
    Scrapper::shared().setUserMedia(film, "pending", record(mark));
    EXPECT_EQ(film->status(), "Pending");
    ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
    EXPECT_TRUE(mark.failed);
    EXPECT_EQ(film->status(), "Seen");
    // Waits a little longer to show that the completion is not called a second time.
    testkit::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(mark.calls, 1);
}

TEST_F(Marking, AMarkRedirectedToTheLoginPageIsUndone) {
    // The session has expired: the site sends marks to its login page.
    for (const char* pattern : {"/set/usermedia/.*", "/set/episode/.*"}) {
        // Every mark, whether for a title or an episode, is answered with a 302 to the site's
        // login path.
        site->server().route("POST", pattern, [this](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_header("Location", site->url() + "/login");
        });
    }
    auto film = storeTitle("p-4", "Relatos salvajes", "Seen");
    auto episode = Capitulo::initFromScrape("c-10", 1, 10, "", "", "", "", "0");
    write([&] { database->add(episode); });

    Mark title;
    Scrapper::shared().setUserMedia(film, "pending", record(title));
    Mark seen;
    Scrapper::shared().setEpisodeStatus("c-10", "seen", record(seen));
    EXPECT_EQ(film->status(), "Pending");
    EXPECT_TRUE(episode->visto());
    ASSERT_TRUE(testkit::waitUntil([&] { return title.called && seen.called; }));
    EXPECT_TRUE(title.failed);
    EXPECT_TRUE(seen.failed);
    EXPECT_EQ(film->status(), "Seen");
    EXPECT_FALSE(episode->visto());
    // The redirect is not followed: the login page is never fetched, and the 302 counts as a
    // failure.
    EXPECT_TRUE(site->requestsTo("/login").empty());
}

TEST_F(Marking, IdsAndWordsStayInsideTheirPathSegments) {
    auto film = storeTitle("pelí/../1", "Película");
    Mark mark;
    Scrapper::shared().setUserMedia(film, "seen", record(mark));
    ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
    // Worked example: í becomes %C3%AD and each slash %2F, so pelí/../1 stays a single path
    // segment.
    EXPECT_EQ(onlyPost().target, "/set/usermedia/4/pel%C3%AD%2F..%2F1/seen");

    site->server().clearRequests();
    Mark episode;
    Scrapper::shared().setEpisodeStatus("c 9", "no visto", record(episode));
    ASSERT_TRUE(testkit::waitUntil([&] { return episode.called; }));
    EXPECT_EQ(onlyPost().target, "/set/episode/c%209/no%20visto");
}

TEST_F(Marking, DotSegmentsAreRefusedBeforeAnyRequest) {
    auto dots = storeTitle("..", "Puntos", "Seen");
    auto three = storeTitle("...", "Tres puntos", "Pending");
    auto dot = Capitulo::initFromScrape(".", 1, 1, "", "", "", "", "0");
    auto plain = Capitulo::initFromScrape("c-11", 1, 11, "", "", "", "", "0");
    write([&] {
        database->add(dot);
        database->add(plain);
    });
    // Each case is a send that takes a completion; the title cases capture stored titles by
    // reference.
    const std::pair<const char*, std::function<void(Scrapper::Completion)>> cases[] = {
        {"episode id ..", [](auto done) { Scrapper::shared().setEpisodeStatus("..", "seen", done); }},
        {"episode id .", [](auto done) { Scrapper::shared().setEpisodeStatus(".", "seen", done); }},
        {"episode word ..", [](auto done) { Scrapper::shared().setEpisodeStatus("c-11", "..", done); }},
        {"title id ..", [&](auto done) { Scrapper::shared().setUserMedia(dots, "pending", done); }},
        {"title word .", [&](auto done) { Scrapper::shared().setUserMedia(three, ".", done); }},
    };
    for (const auto& [name, send] : cases) {
        Mark mark;
        send(record(mark));
        ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; })) << name;
        EXPECT_TRUE(mark.failed) << name;
    }
    testkit::pumpFor(std::chrono::milliseconds(50));
    // A refused mark sends nothing, and its stored value is neither changed nor restored.
    EXPECT_TRUE(site->requests().empty());  // neither "/set/episode" nor "/set/usermedia/4" was asked for
    EXPECT_EQ(dots->status(), "Seen");
    EXPECT_EQ(three->status(), "Pending");
    EXPECT_FALSE(dot->visto());
    EXPECT_FALSE(plain->visto());

    // Three dots are an ordinary segment.
    Mark mark;
    // Three dots are accepted, and they are posted unencoded.
    Scrapper::shared().setUserMedia(three, "seen", record(mark));
    ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
    EXPECT_FALSE(mark.failed);
    EXPECT_EQ(onlyPost().target, "/set/usermedia/4/.../seen");
}

TEST_F(Marking, TitleNoLongerStoredFailsWithoutARequest) {
    // Never added to the database, so the mark fails without a request.
    auto standalone = Media::initFromScrape("fantasma", "Nadie", "", "", "", "");
    Mark mark;
    Scrapper::shared().setUserMedia(standalone, "seen", record(mark));
    EXPECT_FALSE(mark.called);  // reported later, on the main queue
    ASSERT_TRUE(testkit::waitUntil([&] { return mark.called; }));
    EXPECT_TRUE(mark.failed);
    EXPECT_TRUE(site->requests().empty());
}
