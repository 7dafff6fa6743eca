#pragma once

#include "platform/ui/controllers/Wait.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ui {
class ViewController;
}

// A load the user waits for on a screen (a catalogue section, a search, the links, a play, the
// sign-in page): the loading overlay, a wait the user can leave (Escape, back, the tab bar),
// and an end that always comes: the answer, the user leaving it, or, when neither came within
// loadTimeLimit(), the wait left by itself and an alert that says the load did not come and
// offers to try again.

// The alert of a load that did not come.
inline constexpr const char* kLoadFailedTitle = "No se ha podido cargar";
inline constexpr const char* kRetryAction = "Reintentar";
inline constexpr const char* kCancelAction = "Cancelar";

// An alert's message: fixed, or read when the alert shows, so that what it says of the site is
// the site's state then, not when the load began.
class LoadMessage {
public:
    LoadMessage(std::string fixed) : fixed_(std::move(fixed)) {}
    LoadMessage(const char* fixed) : fixed_(fixed) {}
    template <class Later>
        requires std::is_invocable_r_v<std::string, Later>
    LoadMessage(Later later) : later_(std::move(later)) {}
    std::string text() const { return later_ ? later_() : fixed_; }

private:
    std::string fixed_;
    std::function<std::string()> later_;
};

// What a wait that ends in failure says, and what its alert's buttons do.
struct LoadFailure {
    // The alert's message ("No ha llegado el catálogo. Comprueba tu conexión e inténtalo de nuevo.").
    LoadMessage message;
    // "Reintentar": the same load again.
    std::function<void()> retry;
    // "Cancelar" (and Escape): nothing more, or what the screen does to go back to what it
    // showed before the load.
    std::function<void()> cancel;
    // The alert's title.
    std::string title = kLoadFailedTitle;
};

// The message of a load of `what` that did not come: "No ha llegado <what>. Comprueba tu
// conexión e inténtalo de nuevo." ("No han llegado" for "los ..." and "las ..."), or, while the
// site is out of reach (site/SiteReach.h), what put it out of reach (site::failureMessage).
std::string loadFailedMessage(const std::string& what);

// How long a load may take before it ends by itself: settings::loadTimeLimitMs (a little over
// the site's page deadline, so a request that fails on its own says so first).
std::chrono::milliseconds loadTimeLimit();

// Covers the screen's view with the loading overlay (showLoadingOverlay: leaving it runs
// `onLeave`) and ends it at loadTimeLimit() when it is still open then: the wait is left
// (`onLeave` runs, so the load is dropped and its late answer changes nothing) and the failure
// alert is shown. Whoever waits ends the wait when the answer comes (hideLoadingOverlay, or
// the returned wait's `end()`). Main thread.
std::shared_ptr<ui::Wait> showLoadWait(ui::ViewController& screen, std::function<void()> onLeave, LoadFailure failure);

// The failure alert over `screen`: kLoadFailedTitle, the message, "Reintentar" (preferred,
// Return) and "Cancelar" (Escape). Main thread.
void offerRetry(ui::ViewController& screen, LoadFailure failure);
