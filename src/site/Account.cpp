#include "site/Account.h"

#include "model/MyMedia.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/cookies/CookieStorage.h"
#include "site/AccountWipe.h"
#include "site/KnownMarks.h"
#include "site/Scrapper.h"
#include "site/SeasonsPage.h"
#include "site/SessionLapse.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace site {

namespace {

// The user defaults of the account.
constexpr const char* kUserKey = "user";
constexpr const char* kLoggedKey = "logged";
// The lists whose page was read at least once for the account.
constexpr const char* kListsReadKey = "userListsRead";
// The user's votes: title id -> stars, in decimal.
constexpr const char* kVotesKey = "userVotes";

}  // namespace

Account& Account::shared() {
    static Account account;
    return account;
}

Account::Account() : state_(std::make_unique<State>()) {}

RequestStamp Account::stamp() const {
    std::lock_guard lock(mutex_);
    return {session_.load(), clock_};
}

void Account::newSession() {
    ++session_;
    // Answers asked before set no cookie of the site from here on: a late page of the earlier
    // session can neither sign it in again nor replace the new session's cookies.
    net::CookieStorage::shared().newSiteSession();
    readListsAgain();
}

void Account::readListsAgain() {
    std::lock_guard lock(mutex_);
    state_->listsReadThisSession.clear();
}

void Account::forgetAccount() {
    {
        std::lock_guard lock(mutex_);
        state_ = std::make_unique<State>();
    }
    MyMedia::shared().forgetUserLists();
    auto& defaults = UserDefaults::standard();
    defaults.remove(kListsReadKey);
    forgetSeenMarksRead();
    defaults.remove(kVotesKey);
    defaults.remove(kCurrentSeasonEpisodeKey);
    defaults.remove(kCurrentSeasonEpisodeTitleKey);
    // The store's marks and lists, and the log they were written through; a busy store is
    // waited out on a thread of the wipe's own.
    AccountWipe::shared().run();
}

void Account::signedIn(const std::string& user) {
    auto& defaults = UserDefaults::standard();
    const auto remembered = defaults.string(kUserKey);
    // Answers of the earlier session are dropped from here on, whoever signs in.
    newSession();
    if (!remembered || *remembered != user) forgetAccount();
    sessionRestored();
    // The new account is remembered once nothing of the earlier one is left in the store: a
    // launch in between starts signed out, and wipes the store first.
    AccountWipe::shared().whenDone([this, user, session = session()] {
        if (!isCurrent(session)) return;
        auto& defaults = UserDefaults::standard();
        defaults.set(kUserKey, user);
        defaults.set(kLoggedKey, true);
    });
}

void Account::signOut() {
    newSession();
    forgetAccount();
    Scrapper::shared().loginToken.clear();
    auto& defaults = UserDefaults::standard();
    defaults.remove(kUserKey);
    defaults.set(kLoggedKey, false);
}

bool Account::listReadThisSession(const std::string& listKey) const {
    std::lock_guard lock(mutex_);
    return state_->listsReadThisSession.count(listKey) > 0;
}

bool Account::listReadOnce(const std::string& listKey) const {
    const auto read = UserDefaults::standard().stringArray(kListsReadKey);
    return read && std::find(read->begin(), read->end(), listKey) != read->end();
}

void Account::noteListRead(const std::string& listKey, SessionNumber session) {
    if (!isCurrent(session)) return;
    {
        std::lock_guard lock(mutex_);
        state_->listsReadThisSession.insert(listKey);
    }
    if (listReadOnce(listKey)) return;
    auto read = UserDefaults::standard().stringArray(kListsReadKey).value_or(std::vector<std::string>{});
    read.push_back(listKey);
    UserDefaults::standard().set(kListsReadKey, read);
}

void Account::noteEpisodeMark(const std::string& episodeId) {
    std::lock_guard lock(mutex_);
    state_->episodeMarks[episodeId] = ++clock_;
}

bool Account::episodeMarkedSince(const std::string& episodeId, MarkTick tick) const {
    std::lock_guard lock(mutex_);
    auto found = state_->episodeMarks.find(episodeId);
    return found != state_->episodeMarks.end() && found->second > tick;
}

bool Account::episodeMarkedSinceAny(MarkTick tick) const {
    std::lock_guard lock(mutex_);
    return std::any_of(state_->episodeMarks.begin(), state_->episodeMarks.end(),
                       [tick](const auto& mark) { return mark.second > tick; });
}

void Account::noteListMove(const std::string& titleId, const std::string& listKey) {
    std::lock_guard lock(mutex_);
    state_->listMoves[titleId] = {++clock_, listKey};
}

std::optional<std::string> Account::listMoveSince(const std::string& titleId, MarkTick tick) const {
    std::lock_guard lock(mutex_);
    auto found = state_->listMoves.find(titleId);
    if (found == state_->listMoves.end() || found->second.tick <= tick) return std::nullopt;
    return found->second.listKey;
}

std::vector<std::string> Account::movedIntoSince(const std::string& listKey, MarkTick tick) const {
    std::vector<std::pair<MarkTick, std::string>> moved;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, move] : state_->listMoves)
            if (move.tick > tick && move.listKey == listKey) moved.emplace_back(move.tick, id);
    }
    std::sort(moved.begin(), moved.end());
    std::vector<std::string> ids;
    for (auto& entry : moved) ids.push_back(std::move(entry.second));
    return ids;
}

}  // namespace site

namespace site {

namespace {

// A vote in stars as the defaults keep it: whole stars as "4", half stars as "4.5".
std::string voteText(double stars) {
    const int halves = static_cast<int>(std::lround(stars * 2));
    return std::to_string(halves / 2) + (halves % 2 ? ".5" : "");
}

// 1 to 10 half stars, or none (read without the locale, whose decimal mark may be a comma).
std::optional<double> voteFromText(const std::string& text) {
    for (int halves = 1; halves <= 10; ++halves)
        if (text == voteText(halves / 2.0)) return halves / 2.0;
    return std::nullopt;
}

bool isVote(double stars) {
    const double halves = stars * 2;
    return std::isfinite(stars) && halves >= 1 && halves <= 10 && halves == std::round(halves);
}

}  // namespace

void Account::keepVote(const std::string& titleId, double stars) {
    auto& defaults = UserDefaults::standard();
    auto votes = defaults.dictionary(kVotesKey).value_or(std::map<std::string, std::string>{});
    const std::string text = voteText(stars);
    if (votes[titleId] == text) return;
    votes[titleId] = text;
    defaults.set(kVotesKey, votes);
}

void Account::noteVote(const std::string& titleId, double stars, SessionNumber session) {
    if (!isCurrent(session) || titleId.empty() || !isVote(stars)) return;
    {
        std::lock_guard lock(mutex_);
        state_->votes[titleId] = ++clock_;
    }
    keepVote(titleId, stars);
}

void Account::noteVoteShownBySite(const std::string& titleId, double stars, const RequestStamp& asked) {
    if (!isCurrent(asked) || titleId.empty() || !isVote(stars)) return;
    {
        std::lock_guard lock(mutex_);
        auto found = state_->votes.find(titleId);
        if (found != state_->votes.end() && found->second > asked.tick) return;
    }
    keepVote(titleId, stars);
}

std::optional<double> Account::vote(const std::string& titleId) const {
    const auto votes = UserDefaults::standard().dictionary(kVotesKey);
    if (!votes) return std::nullopt;
    const auto it = votes->find(titleId);
    if (it == votes->end()) return std::nullopt;
    return voteFromText(it->second);
}

}  // namespace site
