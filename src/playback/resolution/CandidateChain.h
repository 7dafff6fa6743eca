#pragma once

#include "model/Enlace.h"
#include "platform/json/Json.h"
#include "playback/resolution/DescriptorExchange.h"
#include "playback/resolution/LinkChoice.h"
#include "site/RequestFailure.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

// The candidate chains of the automatic choice: the candidates are tried one at a time, each
// by its redirect path (read from its link page when not stored yet), the site's redirect to
// the video host page and the descriptor exchange on that page. A play chain stays a play
// chain and a download chain a download chain from the first candidate to the last.
namespace resolution {

enum class ChainKind { Play, Download };

// What a chain needs of the screen it serves. Every call comes on the main queue.
class ChainScreen {
public:
    virtual ~ChainScreen() = default;
    // The request ends without a link: overlay off, the no-link alert.
    virtual void showNoEnlaceAlert() = 0;
    // No candidate is left.
    virtual void chainRanOut(ChainKind kind) = 0;
    // The site itself failed on the way (down, failing, the session gone): the request ends
    // with what happened, as every other candidate goes through the same site.
    virtual void requestFailed(const site::RequestFailure& failure) = 0;
    // Runs the descriptor exchange for a host page (the screen keeps the exchange's session).
    virtual void requestDescriptor(const std::string& host, const std::string& url, DescriptorCompletion completion) = 0;
    // The exchange for candidate `index` of a play chain has ended.
    virtual void candidateResolved(bool failed, std::optional<Json> result, const std::shared_ptr<Enlace>& link,
                                   const Candidates& list, std::size_t index) = 0;
    // The exchange for candidate `index` of a download chain has ended.
    virtual void startDownload(bool failed, std::optional<Json> result, const Candidates& list, std::size_t index) = 0;
};

// Tries candidate `index` of `list` (links of the main thread). Call on the main queue. A
// chain whose screen has gone stops where it is.
//
// Endings:
// - index == list size: screen.chainRanOut (also for an empty list; no request is made);
// - the site failed as a whole on the candidate's link page or on the site's hop of its redirect
//   (site::isSiteWide, site::siteHopFailure): screen.requestFailed, and the chain ends;
// - the candidate is no longer stored, or has no redirect path once its link page was read
//   (any other page that failed included), redirect address refused (see
//   hostPageRedirectAddress), redirect without a response past the site: the next candidate
//   of the same chain;
// - the host page reached: the descriptor exchange, whose end goes to
//   screen.candidateResolved (play) or screen.startDownload (download).
void tryEnlace(ChainKind kind, std::weak_ptr<ChainScreen> screen, Candidates list, std::size_t index);

// The redirect step alone, for a candidate whose redirect path is known (or was looked for).
void fetchHostLink(ChainKind kind, std::weak_ptr<ChainScreen> screen, const std::shared_ptr<Enlace>& link,
                   Candidates list, std::size_t index);

// The address the site redirects a link through: `finalLink` resolved as a path against the
// site's "www" address, nothing when it does not form an address or leaves the site.
std::optional<std::string> hostPageRedirectAddress(const std::string& finalLink);

}  // namespace resolution
