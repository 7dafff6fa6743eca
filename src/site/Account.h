#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// The account signed in on this device and everything that belongs to it, in one place:
// who it is, the number of its session, the lists read since the sign-in and the lists read
// at least once, the clock of the user's own moves (seen marks and list marks), and, kept
// elsewhere but forgotten only from here, the user's lists in memory (MyMedia), the list and
// seen marks, stored user lists and resume positions in the database, the continue position,
// the votes and the form token.
//
// Sign-in, sign-out, a login after a lapse and a change of account each start a new session
// (a new number). A user-specific request (list pages, title pages, marks, votes) takes the
// session's stamp as it leaves (`stamp()`), and its answer stores and shows something of the
// account only while that session is still the current one (`isCurrent`).
//
// What lives in memory is one `State`, replaced whole at sign-out and at a change of account,
// so a piece of account data added to it is forgotten with the rest.
namespace site {

using SessionNumber = std::uint64_t;
using MarkTick = std::uint64_t;

// What a user-specific request carries from the moment it leaves: the session that asked it
// and the reading of the user's move clock then.
struct RequestStamp {
    SessionNumber session = 0;
    MarkTick tick = 0;
};

class Account {
public:
    // The one account of the process. Its session number and move clock may be read from
    // any thread; the events (sign-in, sign-out) and the lists run on the main thread.
    static Account& shared();

    SessionNumber session() const { return session_.load(); }
    // The stamp a user-specific request takes as it leaves.
    RequestStamp stamp() const;
    // Whether the answer to a request of `stamp` still belongs to the session signed in now.
    bool isCurrent(const RequestStamp& stamp) const { return stamp.session == session(); }
    bool isCurrent(SessionNumber session) const { return session == this->session(); }

    // ---- events (main thread) ----

    // The site confirmed a login of `user`. The same account as the one remembered (after a
    // lapse) keeps its marks and reads every list again; another account (or none remembered)
    // is a change of account: everything of the earlier one is forgotten first. The session
    // moves on and "user" and "logged" are remembered.
    void signedIn(const std::string& user);
    // The user signs out: everything of the account is forgotten, "user" goes, "logged" is
    // false and the session moves on. The site's cookies are the caller's (screens/SignOut).
    void signOut();

    // ---- the user's lists (main thread); keys are ListaUsuario keys ----

    // Whether the list's page was read in this session (each list is asked of the site once
    // per sign-in).
    bool listReadThisSession(const std::string& listKey) const;
    // Whether the list's page was ever read for this account: until then the stored list is
    // not the account's list (a list rebuilt from an older database, a list never asked), and
    // the lists screen says it is loading or could not be loaded.
    bool listReadOnce(const std::string& listKey) const;
    // The list's page of the session `session` was stored.
    void noteListRead(const std::string& listKey, SessionNumber session);
    // Every list is asked of the site again by its next sync (a login after a lapse).
    void readListsAgain();

    // ---- the user's moves ----

    // The user has just set the seen mark of `episodeId`.
    void noteEpisodeMark(const std::string& episodeId);
    // Whether the user has set the mark of `episodeId` since `tick`.
    bool episodeMarkedSince(const std::string& episodeId, MarkTick tick) const;
    // Whether the user has set any seen mark since `tick`.
    bool episodeMarkedSinceAny(MarkTick tick) const;
    // The user has just moved the title `titleId` out of every list of its kind and into
    // `listKey` (empty: into none).
    void noteListMove(const std::string& titleId, const std::string& listKey);
    // Where the user put `titleId` since `tick`: the list key (empty for none), or nullopt when
    // the user has not moved it since.
    std::optional<std::string> listMoveSince(const std::string& titleId, MarkTick tick) const;
    // The titles the user has put into `listKey` since `tick`, in the order of the moves.
    std::vector<std::string> movedIntoSince(const std::string& listKey, MarkTick tick) const;

    // ---- the user's votes ----

    // The site accepted the user's vote of `stars` (0.5 to 5, in half stars) on the title
    // `titleId`, sent in the session `session`: kept for the account (user default
    // "userVotes") until it is forgotten. A vote of an earlier session is not the account's now
    // and is not kept.
    void noteVote(const std::string& titleId, double stars, SessionNumber session);
    // The title page asked with `asked` says the account's vote on `titleId` is `stars`: kept as
    // the account's vote, unless that session has ended or the user has voted the title since.
    void noteVoteShownBySite(const std::string& titleId, double stars, const RequestStamp& asked);
    // The user's own vote on `titleId` in stars (half stars), when the account has voted it.
    std::optional<double> vote(const std::string& titleId) const;

    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

private:
    Account();

    // Everything of the account kept in memory.
    struct State {
        std::set<std::string> listsReadThisSession;
        std::unordered_map<std::string, MarkTick> episodeMarks;
        struct ListMove {
            MarkTick tick;
            std::string listKey;
        };
        std::unordered_map<std::string, ListMove> listMoves;
        // When the site accepted the user's votes, by title id.
        std::unordered_map<std::string, MarkTick> votes;
    };
    void keepVote(const std::string& titleId, double stars);

    void newSession();
    // Forgets everything of the account: memory, database, defaults, the form token.
    void forgetAccount();

    std::atomic<SessionNumber> session_{1};
    mutable std::mutex mutex_;
    MarkTick clock_ = 0;  // only moves forward, across accounts
    std::unique_ptr<State> state_;
};

}  // namespace site
