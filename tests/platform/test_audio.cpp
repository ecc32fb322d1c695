/*
 * Checks sound loading and playing through one interface with two back ends, a silent one that
 * records plays and one on SDL's mixer. Each test writes small WAV files into a temporary
 * directory, loads them by name into handles and plays the handles. Audio::create chooses the back
 * end from the headless flag and from whether SDL can open a device. The tests steer that choice
 * through SDL_AUDIODRIVER, which is shared by the whole process, so it is set before create and
 * put back afterwards or set only in a child process.
 */
#include "platform/audio/Audio.h"
#include "platform/io/Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using kv::Audio;
using kv::Files;
using kv::SilentAudio;

namespace {

// A short 16-bit mono PCM tone.
std::string makeWav(int samples = 800, int rate = 8000)
{
    std::string pcm;
    for (int i = 0; i < samples; ++i) {
        // Samples are written low byte first, as WAV requires. The peak of 8000 stays well inside
        // the 16-bit range.
        auto v = static_cast<int16_t>(8000 * std::sin(i * 0.3));
        pcm += static_cast<char>(v & 0xFF);
        pcm += static_cast<char>((v >> 8) & 0xFF);
    }
    // Each char cast keeps the lowest eight bits, giving little-endian order. A size of 1636
    // (0x664) becomes 64 06 00 00, and the braces keep the zero bytes in the string.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus the samples. One channel of 16 bits is 2 bytes a frame,
    // hence rate * 2 bytes a second.
    return "RIFF" + u32(36 + pcm.size()) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) +
           u32(rate * 2) + u16(2) + u16(16) + "data" + u32(pcm.size()) + pcm;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        // An empty old_ means the variable did not exist, so it is removed again and not set to an
        // empty text.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* name_;
    std::optional<std::string> old_;
};

class AudioTest : public ::testing::Test {
protected:
    static fs::path makeDir()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable buffer and not a
        // literal.
        std::string tmpl = (fs::temp_directory_path() / "kv-audio-XXXXXX").string();
        return ::mkdtemp(tmpl.data());
    }
    AudioTest()
    {
        fs::create_directories(res / "sounds");
        std::ofstream(res / "sounds/crafting1.wav", std::ios::binary) << makeWav();
        std::ofstream(res / "sounds/click.wav", std::ios::binary) << makeWav(200);
        std::ofstream(res / "sounds/broken.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEjunkjunk";
    }
    ~AudioTest() override { fs::remove_all(res); }

    // Declared before files, which is built from it. Both are ready when the constructor body
    // writes the sounds.
    fs::path res = makeDir();
    Files files{res / "docs", {res}};
};

} // namespace

TEST_F(AudioTest, SilentBackEndCountsWhatWouldPlay)
{
    SilentAudio audio(files);
    EXPECT_TRUE(audio.silent());
    Audio::Sound craft = audio.load("sounds/crafting1.wav");
    Audio::Sound click = audio.load("sounds/click.wav");
    // 0 is the handle for "no sound". Loading a name again returns the same handle.
    EXPECT_NE(craft, 0);
    EXPECT_NE(click, craft);
    EXPECT_EQ(audio.load("sounds/crafting1.wav"), craft);
    EXPECT_EQ(audio.load("sounds/missing.mp3"), 0);
    EXPECT_EQ(audio.load("../outside.wav"), 0);

    EXPECT_GE(audio.play(craft), 0);
    audio.play(click);
    audio.play(craft);
    EXPECT_EQ(audio.play(0), -1);
    EXPECT_EQ(audio.play(99), -1);
    // The two refused plays are not counted, and played() keeps the order and the repeats.
    EXPECT_EQ(audio.playCount("sounds/crafting1.wav"), 2);
    EXPECT_EQ(audio.playCount("sounds/click.wav"), 1);
    EXPECT_EQ(audio.played(), (std::vector<std::string>{"sounds/crafting1.wav", "sounds/click.wav", "sounds/crafting1.wav"}));

    EXPECT_FALSE(audio.playMusic("sounds/missing.ogg"));
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_TRUE(audio.playMusic("sounds/click.wav"));
    EXPECT_TRUE(audio.musicPlaying());
    audio.stopMusic();
    EXPECT_FALSE(audio.musicPlaying());
}

TEST_F(AudioTest, VolumeStaysBetweenZeroAndOne)
{
    // NaN fails every comparison, so a clamp made only of < and > would let it through; it must
    // come out as 1.
    struct Case {
        double in, out;
    } cases[] = {{0.5, 0.5}, {0, 0}, {1, 1}, {-1, 0}, {7, 1}, {NAN, 1}, {INFINITY, 1}};
    SilentAudio audio(files);
    for (const auto& c : cases) {
        audio.setVolume(c.in);
        EXPECT_EQ(audio.volume(), c.out) << c.in;
    }
}

TEST_F(AudioTest, HeadlessAndMissingDeviceGiveTheSilentBackEnd)
{
    EXPECT_TRUE(Audio::create(files, true)->silent());
    // SDL has no driver of this name, so opening the device fails. The fallback must still load
    // and play like any other back end.
    ScopedEnv driver("SDL_AUDIODRIVER", "kv-no-such-driver");
    auto audio = Audio::create(files, false);
    ASSERT_TRUE(audio);
    EXPECT_TRUE(audio->silent());
    EXPECT_NE(audio->load("sounds/click.wav"), 0);
    EXPECT_GE(audio->play(audio->load("sounds/click.wav")), 0);
}

TEST_F(AudioTest, WithoutASoundCardAtMostOneConsoleLineAndSilence)
{
    // In a child: its console and SDL's state stay its own.
    char errPath[] = "/tmp/kv-audio-err-XXXXXX";
    int fd = ::mkstemp(errPath);
    ASSERT_GE(fd, 0);
    // The child leaves through _exit, which runs no destructors. Otherwise its copy of the fixture
    // would delete the directory the parent still uses.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fd, 2);
        // The system's own sound library, on a machine that may have no card for it.
        ::setenv("SDL_AUDIODRIVER", "alsa", 1);
        ::setenv("ALSA_CARD", "kv-no-such-card", 1);
        int lines = 0;
        // The child succeeds in two cases: silent with exactly one message, or a working device
        // with none.
        auto audio = Audio::create(files, false, [&](const std::string& s) {
            ++lines;
            ::write(2, (s + "\n").c_str(), s.size() + 1);
        });
        ::_exit(audio && (audio->silent() ? lines == 1 : lines == 0) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Read only after the child has ended, so the output is complete. It holds the messages
    // written above and anything the sound library printed by itself.
    std::ifstream in(errPath);
    std::string line, all;
    int count = 0;
    while (std::getline(in, line)) {
        // Sanitizer notes are not the game's.
        if (line.find("Sanitizer") != std::string::npos || line.empty()) continue;
        ++count;
        all += line + "\n";
    }
    ::close(fd);
    ::unlink(errPath);
    // WIFEXITED comes first because the exit status means nothing when a signal ended the child.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LE(count, 1) << all;
}

TEST_F(AudioTest, MixerBackEndOnTheDummyDevice)
{
    // SDL's dummy driver needs no hardware, so the mixer code itself can run on a machine without
    // sound.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    auto audio = Audio::create(files, false);
    ASSERT_TRUE(audio);
    if (audio->silent()) GTEST_SKIP() << "no SDL audio here";
    Audio::Sound craft = audio->load("sounds/crafting1.wav");
    EXPECT_NE(craft, 0);
    EXPECT_EQ(audio->load("sounds/crafting1.wav"), craft);
    EXPECT_EQ(audio->load("sounds/broken.wav"), 0);
    EXPECT_EQ(audio->load("sounds/missing.wav"), 0);
    audio->setVolume(0.25);
    // 0.25 is exact in binary, so comparing for equality is sound here.
    EXPECT_EQ(audio->volume(), 0.25);
    // More plays at once than the mixer has channels at first.
    for (int i = 0; i < 12; ++i) EXPECT_GE(audio->play(craft), 0) << i;
    EXPECT_EQ(audio->play(0), -1);
    audio->stopAll();
    EXPECT_TRUE(audio->playMusic("sounds/crafting1.wav", 0));
    audio->stopMusic();
    EXPECT_FALSE(audio->musicPlaying());
    // A file that cannot be decoded is refused as music too, just as load gave 0 for it.
    EXPECT_FALSE(audio->playMusic("sounds/broken.wav"));
}
