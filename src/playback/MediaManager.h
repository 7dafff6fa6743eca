#pragma once

#include "model/Capitulo.h"
#include "model/Enlace.h"
#include "model/Media.h"
#include "platform/media/player/NowPlaying.h"
#include "platform/net/http/HttpSession.h"
#include "platform/ui/controllers/ViewController.h"
#include "playback/resolution/CandidateChain.h"
#include "playback/resolution/LinkPreferences.h"
#include "playback/resolution/StreamResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CustomAVPlayerViewController;

// The text of the no-link alert.
inline constexpr const char* kNoEnlaceMessage =
    "No hemos podido encontrar un enlace que cumpla tus expectativas, te recomendamos que uses la opci\u00f3n de "
    "mostrar todos los enlaces y escojas uno manualmente";
// The text shown when the download manager already lists a file of that name.
inline constexpr const char* kAlreadyDownloadingMessage = "Este archivo ya est\u00e1 en tus descargas";

// The base of every screen that shows one title or one episode (the links screen, the seasons
// and episodes screens, the title details). It holds one play or download request's state and
// runs the whole road from an audio label or a chosen link to the player, the Cast receiver or
// the download manager, so a subclass starts either without code of its own.
//
// Every operation runs on the main queue; the model objects held here belong to the main
// thread's database handle. Requests in flight hold the screen weakly, through the request
// they belong to: a screen that closes, or a request whose wait the user left, stops its
// chains where they are, and their late answers change nothing.
class MediaManager : public ui::ViewController, public resolution::ChainScreen {
    Q_OBJECT
public:
    MediaManager();
    ~MediaManager() override;

    // The folder downloads started here go to: the Documents folder + "/My Downloads".
    std::string myDownloadPath;
    // The title the screen shows; set by whoever opens the screen, before any request.
    std::shared_ptr<Media> finalMedia;
    // The episode a one-click request works on; empty for a film.
    std::shared_ptr<Capitulo> actualChapter;
    // The episode the next-episode offer found.
    std::shared_ptr<Capitulo> nextChapter;
    // The duration of the last automatically accepted stream.
    std::optional<double> videoDuration;
    // The HTTP headers the stream in play needs (the descriptor result's "aditionalHeaders").
    resolution::HeaderMap playerHeaders;
    // The link being played.
    std::shared_ptr<Enlace> enlaceActual;
    // The HTTP session of the latest request the descriptor service instructed.
    std::shared_ptr<net::HttpSession> manager;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // --- One click (an "Audio" sheet action; the label is the action's title) ---
    // Covers the view with the loading overlay and plays (downloads) the first link of the
    // film or of `actualChapter` that matches the label's languages, or opens the links screen
    // for "TODOS LOS ENLACES - VER/DESCARGAR".
    void oneClickPlay(const std::string& label);
    void oneClickDownload(const std::string& label);

    // --- Automatic choice: the film's (episode's) stored links -> ordered candidates ---
    void chooseEnlaceToPlay(bool failed, const std::shared_ptr<const resolution::LinkPreferences>& preferences);
    void chooseEnlaceToDownload(bool failed, const std::shared_ptr<const resolution::LinkPreferences>& preferences);
    void chooseCapituloEnlaceToPlay(bool failed, const std::shared_ptr<Capitulo>& episode,
                                    const std::shared_ptr<const resolution::LinkPreferences>& preferences);
    void chooseCapituloEnlaceToDownload(bool failed, const std::shared_ptr<Capitulo>& episode,
                                        const std::shared_ptr<const resolution::LinkPreferences>& preferences);

    // --- Candidate chains ---
    virtual void tryEnlaceToPlay(const resolution::Candidates& list, std::size_t index);
    virtual void tryEnlaceToDownload(const resolution::Candidates& list, std::size_t index);

    // --- Endings ---
    // Overlay off, segue "toEnlaces" (posted to the main queue by the choice).
    void goToEnlaces();
    // Overlay off, the no-link alert.
    void showNoEnlaceAlert() override;
    void chainRanOut(resolution::ChainKind kind) override;
    // Overlay off and the failure said as it happened (site/RequestFailure.h), with "Reintentar"
    // running the request again; a lapsed session of a signed-in user ("logged") says nothing
    // here, as the lapse's own notice brings up the login.
    void requestFailed(const site::RequestFailure& failure) override;

    // --- Descriptor exchange ---
    void requestDescriptor(const std::string& host, const std::string& url,
                           resolution::DescriptorCompletion completion) override;

    // --- Results ---
    // A play candidate's exchange ended: accept the stream (duration above 0) and play it, or
    // try the next candidate.
    void candidateResolved(bool failed, std::optional<Json> result, const std::shared_ptr<Enlace>& link,
                           const resolution::Candidates& list, std::size_t index) override;
    // A download candidate's exchange ended: accept the stream and hand it to the download
    // manager, or try the next candidate.
    void startDownload(bool failed, std::optional<Json> result, const resolution::Candidates& list,
                       std::size_t index) override;

    // --- A link chosen by hand (links screen, next episode) ---
    // The caller has covered the view with the loading overlay; every ending removes it.
    virtual void playEnlace(const std::shared_ptr<Enlace>& link);
    void enlaceResolved(bool failed, std::optional<Json> result);

    // Plays the stream at `url` with `playerHeaders` through the registered hand-off.
    void playVideo(const std::string& url);

    // --- Player and Cast (MediaManagerPlayer.cpp, MediaManagerCast.cpp) ---
    // Loads the stream on the connected receiver (the episode's or the film's metadata, the
    // stream's own duration) and shows the expanded controls; an episode is marked seen once
    // the receiver has taken the load.
    virtual void castVideo(const std::string& url);
    // Presents the player screen for the stream with `playerHeaders`; an address that is no
    // stream shows the common error alert.
    void presentPlayer(const std::string& url);
    // The player screen is on screen: marks the episode seen and starts playback.
    void playerPresented(CustomAVPlayerViewController& player);
    // What the player screen's top bar names: the film, or the series with `actualChapter`.
    media::NowPlaying nowPlaying() const;
    // The episode a play of this screen plays: `actualChapter`, else on a series' screen the
    // app's current episode (the links screen); none for a film.
    std::shared_ptr<Capitulo> playingEpisode() const;
    // The key of the account's resume position of what a play here plays (model/ResumePositions.h).
    std::optional<std::string> resumeKey() const;
    // Whether the series has an episode after the current one (the next-episode offer's).
    bool hasNextCapitulo() const;

    // --- Next episode (MediaManagerNextEpisode.cpp) ---
    // When the player of a series episode closes: asks whether to watch the next episode.
    virtual void offerNextCapitulo();
    void acceptNextCapitulo();
    void declineNextCapitulo();
    // Overlay on, then finds the next episode and plays the link most like `enlaceActual`;
    // every dead end removes the overlay and shows the common error alert.
    virtual void playNextCapitulo();
    void loadNextCapitulo();
    void chooseNextCapituloEnlace(bool failed);

    // The file name of a download of this screen's title (and episode): "Title.mp4" or
    // "Title T2E10.mp4"; nothing for a series without an episode or a screen without a title.
    std::optional<std::string> downloadFileName() const;

protected:
    // Appends the Cast button to the navigation item's right bar items.
    virtual void addCastButton();
    // Shows the title's logo as the navigation bar's title view when the artwork service has one.
    void showTitleLogo();

    // Starts a request the user waits for: covers the view with the loading overlay. Leaving
    // that wait (Escape, back, the tab bar) drops the request: every step of it still to come
    // finds weakSelf() empty and stops, so nothing plays, downloads, opens or alerts late. A
    // request that has not ended within the load time limit (support/LoadWait.h) is dropped
    // the same way and says so: "No ha llegado <what>", with "Reintentar" running `retry`.
    // Runs on the main queue.
    void beginRequest(const std::string& what = "el v\u00eddeo", std::function<void()> retry = {});

    // This screen as the steps of the current request see it: empty once the screen has gone
    // or the user left the request's wait.
    std::weak_ptr<MediaManager> weakSelf() const { return request_ ? std::weak_ptr<MediaManager>(request_) : self_; }

private:
    void oneClick(resolution::ChainKind kind, const std::string& label);
    void loadEnlaces(resolution::ChainKind kind, const std::shared_ptr<Media>& media,
                     const std::shared_ptr<const resolution::LinkPreferences>& preferences);
    void choose(resolution::ChainKind kind, bool failed, const std::shared_ptr<Capitulo>& episode,
                const std::shared_ptr<const resolution::LinkPreferences>& preferences);
    void resolveHostPage(const std::shared_ptr<Enlace>& link);
    void acceptDownload(const std::string& url, const resolution::Candidates& list, std::size_t index);

    // Own nothing: expire with the screen, so requests in flight can tell it has gone. The
    // request's handle also expires when its wait is left, or when the next request begins.
    std::shared_ptr<MediaManager> self_;
    std::shared_ptr<MediaManager> request_;
    std::uint64_t requestNumber_ = 0;
    // What "Reintentar" runs for the current request.
    std::function<void()> retry_;
};
