#pragma once

#include <QObject>

#include <functional>
#include <string>

namespace media {

// What the player screen plays, as the desktop's media panel shows it, and the one remote
// command that needs the app: the next item. Set by whoever presents the player screen.
struct NowPlayingInfo {
    // Stable identity of what plays (an episode's or a film's id); any text.
    std::string identifier;
    // The film's title or the episode's ("1x04 Name").
    std::string title;
    // The series of an episode; empty for a film.
    std::string album;
    // The cover's address (http or https); empty when there is none.
    std::string artworkUrl;
};

class NowPlaying : public QObject {
    Q_OBJECT
public:
    const NowPlayingInfo& info() const { return info_; }
    void setInfo(NowPlayingInfo info);

    // What "next" does (the next episode of a series); none: there is no next item.
    void setNextItemAction(std::function<void()> action);
    bool hasNextItem() const { return static_cast<bool>(next_); }
    // Runs the next-item action, when there is one.
    void playNextItem();

signals:
    void changed();

private:
    NowPlayingInfo info_;
    std::function<void()> next_;
};

}  // namespace media
