/*
 * Loads sound effects, plays them by name or at random from a pack, and keeps the sound switches
 * and volume in a settings file. The constructor reads that file and setSoundBol writes it back.
 * Handles are kept in one map and pack member names in another, so sound_play first turns a pack
 * into a member name and then that name into a handle.
 */
#include "toolkit/ostrelSounds.h"

#include "core/Game.h"
#include "core/mainExtra.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/system/Random.h"

#include <algorithm>
#include <cmath>

namespace kv {

OstrelSounds::OstrelSounds(Audio& audio, const Files& files, Random& random,
                           std::function<void(const std::string&)> print,
                           std::function<double()> wallSeconds)
    : audio_(audio), files_(files), random_(random), print_(std::move(print)),
      wallSeconds_(std::move(wallSeconds))
{
    loadSettings();
}

void OstrelSounds::loadSettings()
{
    auto text = readGuardedText(files_, settingsFile, guard_, print_);
    // Without a text the defaults of the members stand.
    if (!text) return;
    auto rec = js::parse(*text);
    if (!rec || !rec->is_object()) {
        if (print_) print_(std::string(settingsFile) + " does not decode; keeping it aside");
        guard_.keepAside(*text, files_, wallSeconds_ ? wallSeconds_() : 0);
        return;
    }
    // A switch that is missing (or not a flag) counts as off.
    sounds_ = js::flag(*rec, "_sounds_on");
    musics_ = js::flag(*rec, "_musics_on");
    voice_ = js::flag(*rec, "_voice_on");
    // A stored 1.7 is taken as 1; without a number the audio keeps the volume it has.
    if (auto v = js::optNum(*rec, "_volume")) audio_.setVolume(std::clamp(*v, 0.0, 1.0));
}

void OstrelSounds::saveSettings()
{
    json rec = json::object();
    rec["_sounds_on"] = sounds_;
    rec["_musics_on"] = musics_;
    rec["_voice_on"] = voice_;
    storeNum(rec, "_volume", audio_.volume());
    // The guard also took part in the load, so it is asked before each write. When it refuses, the
    // switches have changed in memory only.
    if (!guard_.mayWrite(files_, wallSeconds_ ? wallSeconds_() : 0, print_)) return;
    saveFile(files_, settingsFile, js::dump(rec), "sounds", print_);
}

void OstrelSounds::setSoundBol(bool on)
{
    sounds_ = on;
    saveSettings();
}

Audio::Sound OstrelSounds::add_sound(const std::string& name, bool asStream, const std::string& packid,
                                     const std::string& ext)
{
    std::string file = "sounds/" + name + "." + (ext.empty() ? std::string("mp3") : ext);
    Audio::Sound s = Files::validName(file) ? audio_.load(file) : 0;
    // Only a loaded sound is filed, so a failed reload leaves the earlier handle under that name
    // in place.
    if (s) sounds_by_name_[name] = s;
    if (!packid.empty()) packs_[packid].push_back(name);
    return s;
}

const std::vector<std::string>* OstrelSounds::pack(const std::string& name) const
{
    auto it = packs_.find(name);
    return it == packs_.end() ? nullptr : &it->second;
}

OstrelSounds::Found OstrelSounds::sound_check(const std::string& name) const
{
    Found f;
    // A pack hides a sound of the same name; sound then stays 0.
    if ((f.pack = pack(name))) return f;
    if (auto it = sounds_by_name_.find(name); it != sounds_by_name_.end()) f.sound = it->second;
    return f;
}

void OstrelSounds::sound_play(const std::string& name)
{
    if (!sounds_) return;
    std::string pick = name;
    if (const auto* p = pack(name); p && !p->empty()) {
        // The 0.999 keeps a draw close to 1 on the last member.
        double n = static_cast<double>(p->size());
        // With three members and a draw of 0.5 this is floor(1.4985) = 1, the second member.
        size_t i = static_cast<size_t>(std::floor(n * random_.uniform() * 0.999));
        pick = (*p)[std::min(i, p->size() - 1)];
    }
    auto it = sounds_by_name_.find(pick);
    if (it != sounds_by_name_.end()) audio_.play(it->second);
}

// The process-wide sound_play.
void Game::sound_play(const std::string& name)
{
    if (ostrelSoundsIns) ostrelSoundsIns->sound_play(name);
}

} // namespace kv
