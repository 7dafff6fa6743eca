#pragma once

#include "platform/media/player/PlayerViewController.h"

#include <QPointer>

class MediaManager;

// The player screen of a media screen: the player with picture in picture and a Cast button.
// When the user closes it, it asks the screen that opened it to offer the next episode, once
// (being covered by another screen is not closing). When the series has an episode after this
// one, its next-episode action (a media panel's "next") closes it and plays that episode at
// once, as accepting the offer does (also what N in the player does).
class CustomAVPlayerViewController : public media::PlayerViewController {
    Q_OBJECT
public:
    CustomAVPlayerViewController();

    // The screen that presented the player; it outlives the player screen it presents.
    QPointer<MediaManager> rootController;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

protected:
    virtual void addCastButton();

private:
    bool offered_ = false;
    bool nextRequested_ = false;
};
