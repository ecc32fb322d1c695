#pragma once
// The sound manager `ostrelSoundsIns`: loads sound effects, groups them into packs of which one
// member plays at random, and keeps the player's sound switches in "sound.settings".
#include "core/DocGuard.h"
#include "platform/audio/Audio.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kv {

class Files;
class Random;

class OstrelSounds {
public:
    // What sound_check found under a name: a pack (preferred) or a loaded sound.
    struct Found {
        const std::vector<std::string>* pack = nullptr;
        Audio::Sound sound = 0;
        explicit operator bool() const { return pack || sound; }
    };

    // Sets the defaults (sound effects on, music on, voice off), then reads "sound.settings".
    // A file that does not decode is kept aside under a name with `wallSeconds`' time before
    // it is rewritten; one that cannot be read is never rewritten in this run.
    OstrelSounds(Audio& audio, const Files& files, Random& random,
                 std::function<void(const std::string&)> print,
                 std::function<double()> wallSeconds = {});

    // Switches sound effects and writes "sound.settings" at once.
    void setSoundBol(bool on);
    // Loads "sounds/" + name + "." + ext and keeps it under name; with a pack id, the name joins
    // that pack. A stream is loaded like any other sound here: every effect is short. The handle,
    // 0 when the file is missing or does not decode.
    Audio::Sound add_sound(const std::string& name, bool asStream = false, const std::string& packid = "",
                           const std::string& ext = "mp3");
    Found sound_check(const std::string& name) const;
    // Only while sound effects are on: a pack name plays one member at random, a sound name that
    // sound; anything else plays nothing.
    void sound_play(const std::string& name);
    // Writes the three switches and the master volume.
    void saveSettings();

    bool soundsOn() const { return sounds_; }
    bool musicsOn() const { return musics_; }
    bool voiceOn() const { return voice_; }
    const std::vector<std::string>* pack(const std::string& name) const;

    static constexpr const char* settingsFile = "sound.settings";
    const DocGuard& guard() const { return guard_; }

private:
    void loadSettings();

    Audio& audio_;
    const Files& files_;
    Random& random_;
    std::function<void(const std::string&)> print_;
    std::function<double()> wallSeconds_;
    DocGuard guard_;
    bool sounds_ = true, musics_ = true, voice_ = false;
    std::map<std::string, Audio::Sound> sounds_by_name_;
    std::map<std::string, std::vector<std::string>> packs_;
};

} // namespace kv
