#pragma once
#include <map>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv {

class Files;

// Sound effects and music. Sounds are loaded by resource name ("sounds/crafting1.mp3"; mp3, ogg
// or wav) and played by the handle that load() gave. Two back ends share this interface: the
// SDL_mixer one and a silent one for headless runs and machines without an audio device.
class Audio {
public:
    using Sound = int;  // 0: no sound

    virtual ~Audio() = default;

    // Loads a sound wholly into memory; 0 when the resource is missing or does not decode.
    // Loading the same name again gives the same handle.
    virtual Sound load(const std::string& name) = 0;
    // Plays a loaded sound once; the channel it plays on, -1 when nothing plays.
    virtual int play(Sound sound) = 0;
    // Stops one channel that play() returned, or every sound of ours.
    virtual void stop(int channel) = 0;
    virtual void stopAll() = 0;

    // Streams music from a resource (loops < 0: for ever); one piece at a time.
    virtual bool playMusic(const std::string& name, int loops = -1) = 0;
    virtual void stopMusic() = 0;
    virtual bool musicPlaying() const = 0;

    // Master volume from 0 to 1 for sounds and music.
    virtual void setVolume(double v) = 0;
    virtual double volume() const = 0;

    // True for the back end that makes no sound.
    virtual bool silent() const = 0;

    // The SDL_mixer back end unless `silent` is asked for or the audio device cannot be opened;
    // then the silent one, and one line through `print` says why. `files` must outlive the result.
    static std::unique_ptr<Audio> create(const Files& files, bool silent,
                                         const std::function<void(const std::string&)>& print = {});
};

// Makes no sound. Loads succeed for resources that exist, and every play is counted, so tests
// can see what the game would have played.
class SilentAudio final : public Audio {
public:
    explicit SilentAudio(const Files& files) : files_(files) {}

    Sound load(const std::string& name) override;
    int play(Sound sound) override;
    void stop(int channel) override {}
    void stopAll() override {}
    bool playMusic(const std::string& name, int loops = -1) override;
    void stopMusic() override { music_.clear(); }
    bool musicPlaying() const override { return !music_.empty(); }
    void setVolume(double v) override;
    double volume() const override { return volume_; }
    bool silent() const override { return true; }

    // Names of the sounds played, in order.
    const std::vector<std::string>& played() const { return played_; }
    int playCount(const std::string& name) const;
    const std::string& music() const { return music_; }

private:
    const Files& files_;
    std::map<std::string, Sound> byName_;
    std::vector<std::string> names_;  // handle - 1 -> name
    std::vector<std::string> played_;
    std::string music_;
    double volume_ = 1.0;
};

} // namespace kv
