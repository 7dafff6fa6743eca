#pragma once

#include <string>

// The audio session of the desktop: the category is kept for whoever asks; the sound server
// needs no set-up, so setting it always succeeds.
namespace services {

enum class AudioCategory { ambient, playback };

class AudioSession {
public:
    static AudioSession& shared();
    AudioCategory category() const { return category_; }
    // True when the category was set; `error` gets the reason otherwise.
    bool setCategory(AudioCategory category, std::string* error = nullptr);

private:
    AudioSession() = default;
    AudioCategory category_ = AudioCategory::ambient;
};

}  // namespace services
