/*
 * Plays sounds and music through SDL_mixer, or merely records what would have been played.
 * Audio::create() tries to open the mixer and falls back to the recording back end when that
 * fails. Both hand out handles that are list positions plus one, and nothing leaves those lists,
 * so a handle stays good for the life of its object. In the mixer back end, load() fills the chunk
 * list that play(), setVolume() and the channel ownership test rely on.
 */
#include "platform/audio/Audio.h"

#include "platform/io/Files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace kv {

namespace {

double clampVolume(double v)
{
    // NaN and infinities count as full volume; std::clamp would let a NaN through.
    if (!std::isfinite(v)) return 1.0;
    return std::clamp(v, 0.0, 1.0);
}

constexpr int kMaxChannels = 64;

// The sound library of the system writes a screenful of its own lines to the console when there
// is no sound card; the game says it once instead. SDL loads that library itself at run time,
// so its error handler is reached the same way (no link to it); nothing happens without it.
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

void silenceAlsaLines()
{
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a missing library is looked for only once.
    done = true;
    void* lib = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(lib, "snd_lib_error_set_handler"))) set(&quietAlsa);
    // Kept loaded: the handler must outlive every later use of the library by SDL.
}

// Scales to the mixer's range of 0 to 128: 0.5 gives 64.
int mixVolume(double v) { return static_cast<int>(std::lround(clampVolume(v) * MIX_MAX_VOLUME)); }

class MixerAudio final : public Audio {
public:
    explicit MixerAudio(const Files& files) : files_(files) {}
    ~MixerAudio() override
    {
        // A failed open() has already shut the subsystem down itself, so nothing is left to undo.
        // Otherwise playback is halted before its data is freed, and the data is freed before the
        // device closes.
        if (!open_) return;
        stopAll();
        if (music_) {
            Mix_HaltMusic();
            Mix_FreeMusic(music_);
        }
        for (Mix_Chunk* c : chunks_) Mix_FreeChunk(c);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool open()
    {
        silenceAlsaLines();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        open_ = true;
        return true;
    }

    Sound load(const std::string& name) override
    {
        if (auto it = byName_.find(name); it != byName_.end()) return it->second;
        auto path = files_.resPath(name);
        // A failed load is not remembered, so a later call with the same name tries the file
        // again.
        if (path.empty()) return 0;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) return 0;
        // A new chunk takes the current master volume here, as setVolume() reaches only chunks
        // already loaded.
        Mix_VolumeChunk(c, mixVolume(volume_));
        chunks_.push_back(c);
        Sound s = static_cast<Sound>(chunks_.size());
        byName_.emplace(name, s);
        return s;
    }

    int play(Sound sound) override
    {
        if (sound <= 0 || sound > static_cast<Sound>(chunks_.size())) return -1;
        Mix_Chunk* c = chunks_[static_cast<size_t>(sound - 1)];
        int ch = Mix_PlayChannel(-1, c, 0);
        // Asking with -1 only reads the channel count. Growth goes by 8 up to the cap: 8 becomes
        // 16, 60 becomes 64, and with 64 busy the sound is dropped and -1 returned.
        int channels = Mix_AllocateChannels(-1);
        if (ch < 0 && channels < kMaxChannels) {
            // Every channel busy: make some room rather than drop the sound.
            Mix_AllocateChannels(std::min(channels + 8, kMaxChannels));
            ch = Mix_PlayChannel(-1, c, 0);
        }
        return ch;
    }

    void stop(int channel) override
    {
        // A -1 from play() has to stop here, because the mixer takes -1 to mean every channel.
        if (channel >= 0 && ours(channel)) Mix_HaltChannel(channel);
    }

    void stopAll() override
    {
        int n = Mix_AllocateChannels(-1);
        for (int ch = 0; ch < n; ++ch)
            if (ours(ch)) Mix_HaltChannel(ch);
    }

    bool playMusic(const std::string& name, int loops) override
    {
        stopMusic();
        auto path = files_.resPath(name);
        if (path.empty()) return false;
        music_ = Mix_LoadMUS(path.c_str());
        if (!music_) return false;
        Mix_VolumeMusic(mixVolume(volume_));
        // `loops` counts repeats after the first playing, while the mixer counts playings: 0
        // becomes 1 and 2 becomes 3.
        return Mix_PlayMusic(music_, loops < 0 ? -1 : loops + 1) == 0;
    }

    void stopMusic() override
    {
        if (!music_) return;
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    bool musicPlaying() const override { return music_ && Mix_PlayingMusic(); }

    void setVolume(double v) override
    {
        volume_ = clampVolume(v);
        for (Mix_Chunk* c : chunks_) Mix_VolumeChunk(c, mixVolume(volume_));
        if (music_) Mix_VolumeMusic(mixVolume(volume_));
    }
    double volume() const override { return volume_; }
    bool silent() const override { return false; }

private:
    // The mixer's channels are shared by the process; touch only those playing our sounds.
    bool ours(int channel) const
    {
        // A channel still names its last chunk after that has finished, so idle channels are ruled
        // out first.
        if (!Mix_Playing(channel)) return false;
        Mix_Chunk* c = Mix_GetChunk(channel);
        return std::find(chunks_.begin(), chunks_.end(), c) != chunks_.end();
    }

    const Files& files_;
    bool open_ = false;
    std::vector<Mix_Chunk*> chunks_;
    std::map<std::string, Sound> byName_;
    Mix_Music* music_ = nullptr;
    double volume_ = 1.0;
};

} // namespace

std::unique_ptr<Audio> Audio::create(const Files& files, bool silent,
                                     const std::function<void(const std::string&)>& print)
{
    if (!silent) {
        auto mixer = std::make_unique<MixerAudio>(files);
        if (mixer->open()) return mixer;
        if (print) print(std::string("no sound device (") + SDL_GetError() + "); playing silently");
    }
    return std::make_unique<SilentAudio>(files);
}

Audio::Sound SilentAudio::load(const std::string& name)
{
    if (auto it = byName_.find(name); it != byName_.end()) return it->second;
    // Only existence is checked, so a file that would not decode still gets a handle here.
    if (!files_.resExists(name)) return 0;
    names_.push_back(name);
    Sound s = static_cast<Sound>(names_.size());
    byName_.emplace(name, s);
    return s;
}

int SilentAudio::play(Sound sound)
{
    // A valid handle is recorded and gets channel 0; an invalid one gets -1 and leaves no record.
    if (sound <= 0 || sound > static_cast<Sound>(names_.size())) return -1;
    played_.push_back(names_[static_cast<size_t>(sound - 1)]);
    return 0;
}

bool SilentAudio::playMusic(const std::string& name, int loops)
{
    music_.clear();
    if (!files_.resExists(name)) return false;
    // `loops` has no effect: the piece counts as playing until stopMusic() or the next
    // playMusic().
    music_ = name;
    return true;
}

void SilentAudio::setVolume(double v) { volume_ = clampVolume(v); }

int SilentAudio::playCount(const std::string& name) const
{
    return static_cast<int>(std::count(played_.begin(), played_.end(), name));
}

} // namespace kv
