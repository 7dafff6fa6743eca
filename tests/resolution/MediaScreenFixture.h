/*
 * Sets up each resolution test. SetUp resets the shared fake site, media API and descriptor
 * service, teaches the service to resolve three hosts, and installs a RecordingHandOff in place of
 * the player. It then builds a TestScreen from the "ResolutionTests" storyboard inside a visible
 * window. Tests store titles, episodes and links through the helpers, start a request on the
 * screen, call waitForEnd, and read the outcome from the hand-off, the static segue log, the
 * visible alert views, the presented failure alert and the overlay subviews. TearDown releases the
 * screen first, pumps the loop, hides alerts and removes the hand-off.
 */
#pragma once

// A media screen on the offscreen platform with the fake site, media API, descriptor service
// and video host, a recording play hand-off, and helpers to store titles, episodes and links.

#include "DatabaseTest.h"
#include "EventLoop.h"
#include "FakeDescriptorService.h"
#include "FakeMediaApi.h"
#include "FakeSite.h"
#include "FakeVideoHost.h"
#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "model/MediaDetails.h"
#include "model/MyMedia.h"
#include "platform/net/http/HttpSession.h"
#include "platform/ui/controllers/AlertController.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/Window.h"
#include "playback/MediaManager.h"
#include "playback/StreamHandOff.h"
#include "support/ErrorAlert.h"
#include "support/LoadingOverlay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;

// Plays nothing: records what it was asked. Its probe fetches the stream with the stream's
// headers and gives 120 s when the host serves it, nothing otherwise.
class RecordingHandOff : public playback::StreamHandOff {
public:
    // One playVideo call. screen points at the caller and is not owned.
    struct Played {
        std::string url;
        resolution::HeaderMap headers;
        MediaManager* screen;
    };

    // Copies the stream's headers onto the probe request, so the host is asked as the player would
    // ask it. A "dead" stream pointing at /status/404 answers non-200, so its probe gives nothing.
    void probeDuration(const playback::StreamRequest& stream,
                       std::function<void(std::optional<double>)> done) override {
        probed.push_back(stream);
        auto request = net::HttpRequest::get(stream.url);
        for (const auto& [name, value] : stream.headers) request.headers.emplace_back(name, value);
        net::HttpSession::defaultSession().request(request, [done](const net::HttpResponse& answer) {
            done(answer.status == 200 ? std::optional<double>(120) : std::nullopt);
        });
    }
    // Keeps the screen's address only, so later checks can tell which screen asked.
    void playVideo(MediaManager& screen, const playback::StreamRequest& stream) override {
        played.push_back({stream.url, stream.headers, &screen});
    }

    // Public so that tests can read the calls and clear them between cases.
    std::vector<playback::StreamRequest> probed;
    std::vector<Played> played;
};

// Makes the protected beginRequest callable, so a test can open a request by hand before calling
// playEnlace.
class TestScreen : public MediaManager {
public:
    using MediaManager::beginRequest;
};

class MediaScreenTest : public DatabaseTest {
protected:
    // The shared fakes are reset before the database and before the video host exists. The new
    // host's redirects are installed on the freshly reset site, and the hand-off is in place
    // before the screen is built.
    void SetUp() override {
        site = &testkit::FakeSite::shared();
        api = &testkit::FakeMediaApi::shared();
        service = &testkit::FakeDescriptorService::shared();
        site->reset();
        api->reset();
        service->reset();
        DatabaseTest::SetUp();
        videoHost = std::make_unique<testkit::FakeVideoHost>();
        videoHost->installSiteRedirects(*site);
        // "openload" and "powvideo" resolve every host page whose code does not start with
        // "bad" (the service fails) or "dead" (a stream the host does not serve).
        for (const char* name : {"openload", "powvideo", "vidoza"}) resolveHost(name);
        handOff = std::make_shared<RecordingHandOff>();
        playback::setStreamHandOff(handOff);
        registerScenes();
        window.makeKeyAndVisible();
        screen = ui::Storyboard::named("ResolutionTests").instantiate<TestScreen>("screen");
        // If the scene cannot be built, this assertion returns from SetUp, and gtest does not run
        // the test body.
        ASSERT_TRUE(screen);
        screen->view()->setFrame(ui::Rect(0, 0, 320, 480));
        // MyMedia is a process-wide shared object, so its current title and episode are cleared
        // here and again in TearDown.
        MyMedia::shared().capituloActual = nullptr;
        MyMedia::shared().mediaActual = nullptr;
        segues().clear();
    }

    void TearDown() override {
        // The screen goes first, then the loop runs for 30 ms so that queued work settles before
        // alerts are hidden and the hand-off is removed.
        screen.reset();
        testkit::pumpFor(30ms);
        for (const auto& alert : ui::AlertView::visibleAlerts()) alert->hideView();
        playback::setStreamHandOff(nullptr);
        MyMedia::shared().capituloActual = nullptr;
        MyMedia::shared().mediaActual = nullptr;
    }

    // Segues performed from the test screens, by identifier.
    static std::vector<std::string>& segues() {
        // A function-local static shared by every test in the process; SetUp clears it.
        static std::vector<std::string> performed;
        return performed;
    }

    // The named board outlives a test, so registration happens once and later calls return at the
    // hasScene check. Both segues lead to a plain controller, discard it, and only log their
    // identifier.
    static void registerScenes() {
        auto& board = ui::Storyboard::named("ResolutionTests");
        if (board.hasScene("screen")) return;
        board.registerScene("screen", [] { return std::make_unique<TestScreen>(); });
        board.registerScene("other", [] { return std::make_unique<ui::ViewController>(); });
        for (const char* id : {"toEnlaces", "Descargas"}) {
            board.registerSegue("screen", id, "other",
                                [id](ui::ViewController&, std::unique_ptr<ui::ViewController>) { segues().push_back(id); });
        }
    }

    // Trace for page "…/m1": code "m1". Step "1" returns a GET instruction with a Referer header,
    // and any later step returns the protected stream with its key header. A code starting with
    // "bad" gets 500 at every step. For "deadb", the later step points at the host's /status/404.
    void resolveHost(const std::string& name) {
        testkit::FakeVideoHost* host = videoHost.get();
        service->handle(name, [host](const testkit::FakeDescriptorService::Step& step) {
            using testkit::FakeDescriptorService;
            const std::string page = step.body.value("url", std::string());
            // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole text becomes
            // the code.
            const std::string code = page.substr(page.rfind('/') + 1);
            const std::string number = step.body.value("step", std::string());
            if (code.rfind("bad", 0) == 0) return FakeDescriptorService::Reply(nlohmann::json::object(), 500);
            if (number == "1") {
                return FakeDescriptorService::Reply(FakeDescriptorService::instruction(
                    page, "GET", {{"Referer", page}}, nlohmann::json::object(), "URL", std::string("<html>")));
            }
            const std::string stream = code.rfind("dead", 0) == 0 ? host->url() + "/status/404" : host->protectedStream(code);
            return FakeDescriptorService::Reply(
                FakeDescriptorService::result(stream, {{"X-Stream-Key", testkit::FakeVideoHost::streamKey}}));
        });
    }

    // A link to store; `code` names its redirect path "/ir/<code>" unless `finalLink` says otherwise.
    std::shared_ptr<Enlace> makeLink(const std::string& code, const std::string& host, const std::string& calidad,
                                     const std::string& idioma, const std::string& subtitulos = "",
                                     std::optional<std::string> finalLink = std::nullopt) {
        // The link page is "<site>/aportes/ver/<code>". value_or substitutes only when no value is
        // given, so an explicit "" leaves the link without a redirect path.
        auto link = Enlace::initFromScrape(host, "ana", calidad, "Buena", idioma, subtitulos,
                                           site->url() + "/aportes/ver/" + code);
        link->setFinalLink(finalLink.value_or("/ir/" + code));
        return link;
    }

    // The details share the film's id. An empty linksPage means no links page is read. The title
    // "Peli <id>" is what the download file names use. Links are added before they are appended to
    // the details, all in one write.
    std::shared_ptr<Media> storeFilm(const std::string& id, const std::vector<std::shared_ptr<Enlace>>& links,
                                     const std::string& linksPage = "") {
        auto film = Media::initFromScrape(id, "Peli " + id, "2019", "", "7", site->url() + "/peli/" + id);
        auto details = MediaDetails::initFromScrape("", "", "", "", "", "", "", false, "");
        details->setId(id);
        details->setHref(linksPage);
        write([&] {
            database->add(film);
            for (const auto& link : links) database->add(link);
            details->enlaces().append(links);
            database->add(details);
            film->setMediaDetails(details);
        });
        return film;
    }

    // Always titled "Serie" and flagged as a series, with no seasons.
    std::shared_ptr<Media> storeSerie(const std::string& id) {
        auto serie = Media::initFromScrape(id, "Serie", "2019", "", "7", site->url() + "/serie/" + id);
        auto details = MediaDetails::initFromScrape("", "", "", "", "", "", "", true, "");
        details->setId(id);
        write([&] {
            database->add(serie);
            database->add(details);
            serie->setMediaDetails(details);
        });
        return serie;
    }

    // Every episode is season 2, episode 10, which gives the "T2E10" file names. The episode is
    // not attached to any season or title.
    std::shared_ptr<Capitulo> storeEpisode(const std::string& id, const std::vector<std::shared_ptr<Enlace>>& links,
                                           const std::string& linksPage = "") {
        auto episode = std::make_shared<Capitulo>();
        episode->setId(id);
        episode->setTemporada(2);
        episode->setCapitulo(10);
        episode->setHref(linksPage);
        write([&] {
            for (const auto& link : links) database->add(link);
            episode->enlaces().append(links);
            database->add(episode);
        });
        return episode;
    }

    // Waits until the request has ended: something played, a segue ran, or an alert shows.
    bool waitForEnd() {
        // Returns true on the first of four outcomes within 20 s without saying which one
        // occurred, so callers check the outcome themselves.
        return testkit::waitUntil([&] {
            return !handOff->played.empty() || !segues().empty() || !ui::AlertView::visibleAlerts().empty() ||
                   failureAlert();
        }, 20s);
    }

    // The alert of a request that failed on the way ("Reintentar", "Cancelar") over the screen.
    ui::AlertController* failureAlert() const {
        // nullptr when nothing is presented or when what is presented is not an alert controller.
        return dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    }
    // Takes the failure alert away with "Cancelar".
    void dismissFailureAlert() {
        if (auto* alert = failureAlert()) alert->pressAction("Cancelar");
        // The wait's result is ignored, so a controller that stays presented does not fail the
        // test here.
        testkit::waitUntil([&] { return screen->presentedViewController() == nullptr; });
    }

    std::vector<std::string> alertTexts() const {
        std::vector<std::string> texts;
        // Formatted as "title: subtitle", the same form noLink and defaultError build, so they
        // compare directly.
        for (const auto& alert : ui::AlertView::visibleAlerts()) texts.push_back(alert->title() + ": " + alert->subtitle());
        return texts;
    }

    // The overlay is counted by tag among the screen's direct subviews; 0 means that no wait is
    // showing.
    int overlayParts() const {
        int parts = 0;
        for (ui::View* child : screen->view()->subviews()) {
            if (child->tag() == kLoadingOverlayTag) ++parts;
        }
        return parts;
    }

    // The host pages the descriptor service was asked about, in order.
    std::vector<std::string> resolvedPages(const std::string& host) const {
        std::vector<std::string> pages;
        // Only step "1" entries are kept, so each exchange adds its host page once, however many
        // steps follow.
        for (const auto& step : service->steps(host)) {
            if (step.body.value("step", std::string()) == "1") pages.push_back(step.body.value("url", std::string()));
        }
        return pages;
    }

    static std::string noLink() { return std::string("Error: ") + kNoEnlaceMessage; }
    static std::string defaultError() { return std::string("Error: ") + kDefaultErrorMessage; }

    // Point at process-wide shared fakes and are not owned.
    testkit::FakeSite* site = nullptr;
    testkit::FakeMediaApi* api = nullptr;
    testkit::FakeDescriptorService* service = nullptr;
    std::unique_ptr<testkit::FakeVideoHost> videoHost;
    std::shared_ptr<RecordingHandOff> handOff;
    ui::Window window;
    std::unique_ptr<TestScreen> screen;
};
