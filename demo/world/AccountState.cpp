/*
 * Keeps one demo account's lists, seen episodes and votes in memory, seeded from the catalogue by
 * profile when built. fillFirst or fillSecond runs once from the constructor without the lock;
 * every later read and write takes the mutex. Statuses are an ordered vector of (id, word) pairs:
 * setTitleStatus removes an id's entry before appending the new one, titleStatus returns the first
 * entry found, and titlesIn reports titles in insertion order.
 */
#include "AccountState.h"

#include <algorithm>

namespace demo {

AccountState::AccountState(const Catalogue& catalogue, Profile profile) : catalogue_(catalogue) {
    // Profile::empty matches neither branch and leaves all three containers empty.
    if (profile == Profile::first) fillFirst();
    else if (profile == Profile::second) fillSecond();
}

void AccountState::fillSecond() {
    // Another account: two series followed (their first season seen), one pending, films of its
    // own; all from the end of the catalogue, which the first account never lists.
    const auto& titles = catalogue_.titles();
    int series = 0;
    int films = 0;
    // Walks the catalogue backwards, so its last titles are the ones picked.
    for (auto it = titles.rbegin(); it != titles.rend(); ++it) {
        const auto& title = *it;
        if (title.isSerie) {
            // Counts series from the end: the 1st and 2nd are "following", the 3rd "pending", the
            // 4th "seen", later ones none; the count rises before the skip, so every series is
            // counted.
            const char* word = series < 2 ? "following" : series < 3 ? "pending" : series < 4 ? "seen" : nullptr;
            ++series;
            if (!word) continue;
            statuses_.emplace_back(title.id, word);
            for (const auto& season : title.seasons) {
                for (const auto& episode : season.episodes) {
                    // A "seen" series gets all its episodes; the others, "pending" included, get
                    // only season 1's.
                    if (std::string(word) == "seen" || season.number == 1) seenEpisodes_.insert(episode.id);
                }
            }
        } else {
            // Films from the end: the 1st and 2nd are "pending", the 3rd "favorite", the 4th and
            // 5th "seen".
            const char* word = films < 2 ? "pending" : films < 3 ? "favorite" : films < 5 ? "seen" : nullptr;
            ++films;
            if (word) statuses_.emplace_back(title.id, word);
        }
    }
}

void AccountState::fillFirst() {
    // A lived-in account: series followed half-way, a few in each list, films seen and pending.
    // The lists grow with the catalogue: as many again for every 300 titles past the first 300.
    const int scale = std::max(1, static_cast<int>(catalogue_.titles().size()) / 300);
    int series = 0;
    int films = 0;
    for (const auto& title : catalogue_.titles()) {
        if (title.isSerie) {
            const char* word = series < 6 * scale ? "following" : series < 10 * scale ? "pending"
                             : series < 13 * scale ? "favorite" : series < 16 * scale ? "seen" : nullptr;
            ++series;
            if (!word) continue;
            statuses_.emplace_back(title.id, word);
            const std::string status = word;
            for (const auto& season : title.seasons) {
                for (const auto& episode : season.episodes) {
                    // Seasons before currentSeason are fully seen; in the current and later
                    // seasons only the first half is: 10 episodes mark 1–5, 7 episodes mark 1–3.
                    const bool halfWay = status == "following" &&
                                         (season.number < title.currentSeason ||
                                          episode.number <= static_cast<int>(season.episodes.size()) / 2);
                    if (status == "seen" || halfWay) seenEpisodes_.insert(episode.id);
                }
            }
        } else {
            // With scale 1: films 0–4 are pending, 5–8 favourite, 9–14 seen.
            const char* word = films < 5 * scale ? "pending" : films < 9 * scale ? "favorite"
                             : films < 15 * scale ? "seen" : nullptr;
            ++films;
            if (word) statuses_.emplace_back(title.id, word);
        }
    }
}

void AccountState::setTitleStatus(const std::string& id, const std::string& word) {
    std::lock_guard lock(mutex_);
    // Erase then append, so a changed title moves to the end of the order titlesIn reports.
    std::erase_if(statuses_, [&](const auto& entry) { return entry.first == id; });
    if (word != "nothing") statuses_.emplace_back(id, word);
}

std::string AccountState::titleStatus(const std::string& id) const {
    std::lock_guard lock(mutex_);
    for (const auto& [title, word] : statuses_) {
        if (title == id) return word;
    }
    // A title in no list reads as the same word that takes one out of every list.
    return "nothing";
}

std::vector<const Title*> AccountState::titlesIn(bool isSerie, const std::string& word) const {
    std::lock_guard lock(mutex_);
    std::vector<const Title*> found;
    for (const auto& [id, status] : statuses_) {
        // Ids the catalogue does not resolve are skipped, as are entries of the other kind or
        // word.
        const Title* title = catalogue_.title(id);
        if (title && title->isSerie == isSerie && status == word) found.push_back(title);
    }
    return found;
}

void AccountState::setEpisodeSeen(const std::string& episodeId, bool seen) {
    std::lock_guard lock(mutex_);
    if (seen) {
        seenEpisodes_.insert(episodeId);
    } else {
        seenEpisodes_.erase(episodeId);
    }
}

bool AccountState::episodeSeen(const std::string& episodeId) const {
    std::lock_guard lock(mutex_);
    return seenEpisodes_.count(episodeId) > 0;
}

void AccountState::setVote(const std::string& detailsId, int value) {
    std::lock_guard lock(mutex_);
    // Overwrites any earlier vote for the id.
    votes_[detailsId] = value;
}

int AccountState::vote(const std::string& detailsId) const {
    std::lock_guard lock(mutex_);
    const auto found = votes_.find(detailsId);
    return found == votes_.end() ? 0 : found->second;
}

}  // namespace demo
