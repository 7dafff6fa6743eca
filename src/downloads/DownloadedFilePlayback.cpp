// The "Ver" action of the downloads screen: the tapped file plays on the connected Cast
// receiver, served by a local file server, or in the player on this machine.

#include "downloads/DownloadsViewController.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/media/cast/CastContext.h"
#include "platform/media/cast/CastSession.h"
#include "platform/media/cast/MediaInformation.h"
#include "platform/media/cast/RemoteMediaClient.h"
#include "platform/media/player/DurationProbe.h"
#include "platform/media/player/Player.h"
#include "platform/media/player/PlayerViewController.h"
#include "platform/media/server/LocalFileServer.h"
#include "support/ErrorAlert.h"

#include <QPointer>

#include <cmath>

namespace {

constexpr double kUnknownDuration = 999;

media::MediaRepeatMode repeatModeNamed(const std::string& mode) {
    if (mode == "REPEAT_SINGLE") return media::MediaRepeatMode::single;
    if (mode == "REPEAT_ALL") return media::MediaRepeatMode::all;
    if (mode == "REPEAT_ALL_AND_SHUFFLE") return media::MediaRepeatMode::allAndShuffle;
    return media::MediaRepeatMode::off;
}

}  // namespace

void DownloadsViewController::playDownloadedFile() {
    if (!name || !path) return;
    media::CastSessionManager& sessions = media::CastContext::sharedInstance().sessionManager();
    if (!sessions.hasConnectedSession()) {
        // The player opens addresses only: the file goes as its file URL.
        const std::string file = path->toString(QUrl::FullyEncoded).toStdString();
        QPointer<DownloadsViewController> self(this);
        const std::string shownName = *name;
        dispatch::main().async([self, file, shownName] {
            if (!self) return;
            auto screen = std::make_unique<media::PlayerViewController>();
            screen->setPlayer(std::make_shared<media::Player>(media::MediaItem{file, {}, 0}));
            media::NowPlaying item;
            item.title = shownName;
            screen->setNowPlaying(std::move(item));
            QPointer<media::PlayerViewController> shown(screen.get());
            self->present(std::move(screen), true, [shown] {
                if (shown && shown->player()) shown->player()->play();
            });
        });
        return;
    }

    const std::string title = *name;
    if (server) server->stop();
    const std::string address = startFileServer();
    if (address.empty()) {
        // Nothing the receiver could load: the user hears of it here.
        showErrorAlert();
        return;
    }
    // The receiver is told the file's own length (999 s when it cannot be read), read through
    // the server itself at the address the receiver is given (the server takes this machine as
    // a peer): any file name makes a valid address there.
    const std::string probeAddress = server && server->isRunning() ? address : std::string();
    media::probeDuration(probeAddress, {}, [title, address](double seconds) {
        media::MediaInformation information;
        information.contentID = address;
        information.streamType = media::MediaStreamType::buffered;
        information.contentType = "video/mp4";
        information.metadata.type = media::MediaMetadata::Type::tvShow;
        information.metadata.title = title;
        information.streamDuration = std::isfinite(seconds) && seconds > 0 ? seconds : kUnknownDuration;
        media::CastSessionManager& manager = media::CastContext::sharedInstance().sessionManager();
        media::CastSession* session = manager.hasConnectedSession() ? manager.currentSession() : nullptr;
        media::RemoteMediaClient* client = session ? session->remoteMediaClient() : nullptr;
        if (!client) return;
        media::MediaQueueItem item;
        item.media = information;
        item.preloadTime = 5;
        item.autoplay = true;
        media::MediaQueueLoadOptions options;
        options.startIndex = 0;
        options.playPosition = 0;
        options.repeatMode = client->mediaStatus() ? repeatModeNamed(client->mediaStatus()->repeatMode)
                                                   : media::MediaRepeatMode::off;
        client->queueLoadItems({item}, options);
        dispatch::main().async([] { media::CastContext::sharedInstance().presentDefaultExpandedMediaControls(); });
    });
}

std::string DownloadsViewController::startFileServer() {
    server.reset();
    if (!pathString) return {};
    media::LocalFileServer::Listener listener;
    listener.started = [](const media::LocalFileServer& started) {
        console::debug("server started");
        // The address names the file's random path; only its port goes to the console.
        console::debug("port " + std::to_string(started.port()));
    };
    listener.stopped = [](const media::LocalFileServer&) { console::debug("server stopted"); };
    // The server listens on the address the receiver reaches (the one this machine's end of the
    // Cast connection has) and serves that receiver alone, besides this machine.
    std::string host = fileServerHost;
    std::string receiver;
    media::CastSessionManager& sessions = media::CastContext::sharedInstance().sessionManager();
    if (media::CastSession* session = sessions.hasConnectedSession() ? sessions.currentSession() : nullptr) {
        if (host.empty()) host = session->localAddress();
        receiver = session->receiverAddress();
    }
    server = std::make_unique<media::LocalFileServer>(*pathString, std::move(listener), host, receiver);
    if (!server->start(fileServerPort)) console::line("The file server could not start");
    return server->url().value_or(std::string());
}
