#pragma once

#include "Catalogue.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace demo {

// What the site remembers of one demo account: the list each title is in (the site's status
// words "pending", "favorite", "following", "seen"), the episodes marked seen and the votes. Starts with
// a few titles in every list; the marking posts change it. Thread-safe (the fake servers
// answer on their own threads).
class AccountState {
public:
    // The first account is lived-in, its lists taken from the start of the catalogue; the
    // second one has shorter lists of other titles, taken from its end, so that nothing of one
    // shows in the other; an empty one has no list and no mark (the guest account, a visitor).
    enum class Profile { first, second, empty };
    explicit AccountState(const Catalogue& catalogue, Profile profile = Profile::first);

    // "nothing" takes the title out of every list.
    void setTitleStatus(const std::string& id, const std::string& word);
    std::string titleStatus(const std::string& id) const;
    // Titles of one kind in a list, in the order they were put there.
    std::vector<const Title*> titlesIn(bool isSerie, const std::string& word) const;

    void setEpisodeSeen(const std::string& episodeId, bool seen);
    bool episodeSeen(const std::string& episodeId) const;

    // The vote path's value (a series 1, 3, 5, 7 or 9, a film 1 to 5) on a title's details id; the
    // last one counts.
    void setVote(const std::string& detailsId, int value);
    // 0 when the account has not voted the title.
    int vote(const std::string& detailsId) const;

private:
    void fillFirst();
    void fillSecond();

    const Catalogue& catalogue_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, std::string>> statuses_;  // (id, word), in the order set
    std::set<std::string> seenEpisodes_;
    std::map<std::string, int> votes_;
};

}  // namespace demo
