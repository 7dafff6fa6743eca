/*
 * Keeps observers in one mutex-guarded list of token, name and callback, and delivers a post by
 * copying the matching callbacks out under the lock and calling them after it is released, in the
 * order they were added.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Observer observer) {
    std::lock_guard lock(mutex_);
    // Tokens count up from 1 and are never reused, so removing a token twice, or one never given,
    // matches nothing and does nothing.
    Token token = next_++;
    entries_.push_back({token, name, std::move(observer)});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
}

void NotificationCenter::post(const std::string& name, const std::any& object) {
    // Copy the matching observers first, so an observer may add or remove observers.
    std::vector<Observer> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if (e.name == name) matching.push_back(e.observer);
        }
    }
    for (auto& observer : matching) observer(object);
}
