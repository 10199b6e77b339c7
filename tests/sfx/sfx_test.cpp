// The engine's sound subsystem: start-up and silent mode, sounds, music with
// its queue and fades, playlists. The mix is rendered offline, so time only
// moves when a test renders it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ctesser.h"
#include "ctesser_sfx_classes.h"
#include "ctesser_utils_csmartid.h"
#include "platform/audio/tsr_audio.h"
#include "common/tsr_temp_dir.h"
#include "common/tsr_thrown.h"
#include "tools/sfxgen/sfxgen.h"

namespace fs = std::filesystem;
namespace au = tsr::audio;
namespace gen = tsr::sfxgen;

namespace {

// The amplitude written into every generated tone. Peak checks compare against it, or against half
// of it when a sound plays at volume 50.
constexpr float kAmp = 0.5f;
// A smart id bound to a pack resource. Its index stays -1 until the sound is loaded and goes back
// to -1 on unload, as the tests below check.
CSmartID SND_SFXTEST_MOVE("SND_SFXTEST_MOVE", 0);

using tsrtest::CountOf;
using tsrtest::ThrownDescription;

// A fresh folder with DATA/ as the current folder, the data written by our
// generators, and an engine with graphics marked as created.
class SfxEngine : public tsrtest::TempDirTest {
protected:
    // The fixture owns the engine. Shutdown resets it early so a test can read the shutdown part
    // of the log.
    std::unique_ptr<CTesser> engine;

    void SetUp() override
    {
        TempDirTest::SetUp();
        fs::create_directories("DATA");
        WriteData();
        // This is set before the engine is built and initialised, so SfxInit sees the chosen
        // output mode. Fixtures that override OfflineDefault get a real or a failing device.
        au::SetOfflineDefault(OfflineDefault());
        engine = std::make_unique<CTesser>();
        // SfxInit throws when graphics are not marked created (see StartBeforeGraphicsFails).
        engine->m_bGfxCreated = true; // the window exists as far as sound is concerned
        // Sound requests made while the application is inactive are ignored, so tests start
        // active.
        SetApplicationActive(true);
        try {
            // An initialisation failure is turned into a test failure that carries the engine's
            // own description.
            engine->ResInit();
        } catch (const CEHSException& e) {
            FAIL() << e.GetDescription();
        }
    }

    void TearDown() override
    {
        // The engine is torn down before the offline default is reset, so it shuts its audio down
        // in the mode it started in.
        Shutdown();
        au::SetOfflineDefault(false);
        TempDirTest::TearDown();
    }

    virtual bool OfflineDefault() const { return true; }

    void Shutdown()
    {
        // Tests may already have called Shutdown, and TearDown calls it again, so a missing engine
        // is not an error.
        if (!engine)
            return;
        engine->m_bGfxCreated = false;
        engine.reset();
    }


    static void WriteData()
    {
        gen::Tone square;
        square.shape = gen::Shape::Square;
        // At 44100 Hz, 441 Hz gives exactly 100 samples per cycle.
        square.frequency = 441.0;
        square.amplitude = kAmp;
        // A quarter second equals 12.5 frames of 20 ms, so fifteen frames after it starts the
        // sample has ended.
        square.seconds = 0.25;
        ASSERT_TRUE(gen::WriteTone("DATA/square.wav", gen::Container::Wav, square));
        gen::Tone hum = square;
        hum.shape = gen::Shape::Sine;
        // A half-second sine, shorter than the 800 ms of frames that
        // SoundsPlayWithTheirAttributesAndEnd runs it for, so its status only stays active if it
        // loops.
        hum.seconds = 0.5;
        // The file is written as Hum.OGG while the pack names HUM.ogg, so loading SND_HUM relies
        // on names matching regardless of case.
        ASSERT_TRUE(gen::WriteTone("DATA/Hum.OGG", gen::Container::Ogg, hum));
        // Short tunes: 2, 3 and 4 rows (120, 180, 240 ms).
        ASSERT_TRUE(gen::WriteModule("DATA/a.mod", 2));
        ASSERT_TRUE(gen::WriteModule("DATA/b.mod", 3));
        ASSERT_TRUE(gen::WriteModule("DATA/c.mod", 4));
        // Sixty-four rows at the 60 ms per row implied above gives about 3.8 s. That outlasts the
        // 3000 ms fades the tests measure.
        ASSERT_TRUE(gen::WriteModule("DATA/long.mod", 64));
        // In this pack, data2 = 2 allows two playbacks and data3 = 1 forbids taking one over (see
        // the playback-count test). data1 = 1 marks SND_HUM as the stream and MUS_B as preloaded.
        std::ofstream("DATA/sfx.xml") << R"(<?xml version="1.0"?>
<respack>
  <r id="SND_SFXTEST_MOVE" typeid="SOUND" filename="square.wav" tag="1"/>
  <r id="SND_TWO_STEAL" typeid="SOUND" filename="square.wav" data2="2"/>
  <r id="SND_TWO_NOSTEAL" typeid="SOUND" filename="square.wav" data2="2" data3="1"/>
  <r id="SND_HUM" typeid="SOUND" filename="HUM.ogg" data1="1"/>
  <r id="MUS_A" typeid="MUSIC" filename="a.mod"/>
  <r id="MUS_B" typeid="MUSIC" filename="b.mod" data1="1"/>
  <r id="MUS_C" typeid="MUSIC" filename="c.mod"/>
  <r id="MUS_LONG" typeid="MUSIC" filename="long.mod"/>
  <r id="PL_ABC" typeid="PLAYLIST" filename="lists\abc.xml"/>
  <r id="PL_ONE" typeid="PLAYLIST" filename="lists\one.xml"/>
  <r id="PL_SAME" typeid="PLAYLIST" filename="lists\same.xml"/>
</respack>
)";
        fs::create_directories("DATA/lists"); // playlists are not resource packs
        std::ofstream("DATA/lists/abc.xml") << R"(<playlist id="ABC" tag="3"><t id="MUS_A"/><t id="MUS_B"/><t id="MUS_C"/></playlist>)";
        std::ofstream("DATA/lists/one.xml") << R"(<playlist id="ONE" tag="3"><t id="MUS_A"/></playlist>)";
        // MUS_A is listed twice, so in effect this is a one-track list;
        // PlaylistsOfOneTrackRepeatIt expects it to behave like ONE.
        std::ofstream("DATA/lists/same.xml") << R"(<playlist id="SAME"><t id="MUS_A"/><t id="MUS_A"/></playlist>)";
    }

    // 44100 Hz matches the 44.1 samples per millisecond that Frame renders.
    void Init() { engine->SfxInit(44100); }

    // One frame of `ms` milliseconds: the mixer runs, then the music step.
    float Frame(double ms = 20)
    {
        // The buffer is interleaved stereo: 20 ms gives lround(882) frames, which is 1764 floats.
        // Render takes a frame count, hence size / 2.
        std::vector<float> pcm(2 * static_cast<size_t>(std::lround(ms * 44.1)));
        EXPECT_TRUE(au::Render(pcm.data(), pcm.size() / 2));
        // The music step runs after the render, so a track that ended during this mix is handled
        // in the same frame.
        engine->SfxUpdate();
        float peak = 0.0f;
        for (float v : pcm)
            peak = std::max(peak, std::fabs(v));
        return peak;
    }
    // Peaks of left and right over one frame.
    std::pair<float, float> FramePeaks(double ms = 20)
    {
        std::vector<float> pcm(2 * static_cast<size_t>(std::lround(ms * 44.1)));
        EXPECT_TRUE(au::Render(pcm.data(), pcm.size() / 2));
        engine->SfxUpdate();
        float l = 0, r = 0;
        // Even indices are the left channel and odd indices the right.
        for (size_t i = 0; i < pcm.size(); i += 2) {
            l = std::max(l, std::fabs(pcm[i]));
            r = std::max(r, std::fabs(pcm[i + 1]));
        }
        return {l, r};
    }
    int Load(const std::string& id)
    {
        engine->ResLoadResource(id);
        // The slot is found by the id's prefix. Playlists are looked up by the id inside their XML
        // (ABC, ONE, SAME), not by the resource id.
        return id.starts_with("MUS") ? engine->MusicGetIndex(id)
               : id.starts_with("PL") ? engine->PlaylistGetIndex(id == "PL_ABC" ? "ABC" : id == "PL_ONE" ? "ONE" : "SAME")
                                      : engine->SoundGetIndex(id);
    }
    // Frames until the current music changes from `from`; returns the ms passed.
    double FramesUntilCurrentLeaves(int32_t from, double limitMs = 10000)
    {
        double t = 0;
        // Time advances in 20 ms steps, so callers allow ±40 ms around expected times. If the
        // music never changes, the result equals limitMs.
        while (engine->SfxGetCurrentMusic() == from && t < limitMs) {
            Frame();
            t += 20;
        }
        return t;
    }
};

TEST_F(SfxEngine, StartAndShutDownWriteTheirBlocks)
{
    Init();
    EXPECT_FALSE(engine->SfxHasNoSoundCard());
    EXPECT_EQ(engine->SfxGetCurrentMusic(), -1);
    EXPECT_EQ(engine->SfxGetQueuedMusic(), -1);
    EXPECT_EQ(engine->SfxGetCurrentPlaylist(), -1);
    Shutdown();
    std::string log = Log();
    const char* inOrder[] = {"Initializing Sound and Music Subsystem...", "Creating Sounds Manager...",
                             "Creating Music Manager...", "Creating Playlists Manager...",
                             "Deinitializing Sound and Music Subsystem...", "Destroying Sounds Manager...",
                             "Destroying Music Manager...", "Destroying Playlists Manager..."};
    // Each line is searched from the previous match, so all eight must appear in this order.
    size_t at = 0;
    for (const char* line : inOrder) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found;
    }
    EXPECT_EQ(CountOf(log, "No sound card available!"), 0u);
    // After shutdown the audio library itself is no longer initialised.
    EXPECT_FALSE(au::IsInitialised());
}

TEST_F(SfxEngine, StartBeforeGraphicsFails)
{
    engine->m_bGfxCreated = false;
    EXPECT_EQ(ThrownDescription([&] { Init(); }),
              "Sound and Music system should be initialized after graphics system!");
}

TEST_F(SfxEngine, AnOutputThatCannotStartEvenSilentIsFatal)
{
    try {
        engine->SfxInit(0); // no output runs at 0 Hz
        FAIL() << "started at 0 Hz";
    } catch (const CEHSException& e) {
        EXPECT_EQ(e.GetDescription(), "Cannot initialize audio library!");
        EXPECT_EQ(e.GetType(), EHS_GENERAL);
        // The code carries the audio library's own error value.
        EXPECT_EQ(e.GetCode(), au::ERR_ILLPARAM);
    }
}

TEST_F(SfxEngine, LoadingTheSameSoundTwiceReturnsItsSlotAndWritesNothing)
{
    Init();
    EXPECT_EQ(SND_SFXTEST_MOVE.GetIndex(), -1);
    int slot = Load("SND_SFXTEST_MOVE");
    ASSERT_GE(slot, 0);
    EXPECT_EQ(SND_SFXTEST_MOVE.GetIndex(), slot);
    std::string before = Log();
    // A second load under the same id returns the existing slot and neither reads the file nor
    // logs anything.
    EXPECT_EQ(engine->SoundLoad("DATA/square.wav", "SND_SFXTEST_MOVE", 1, false, 1, false, 0, 0), slot);
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(CountOf(before, "Loading sound: SND_SFXTEST_MOVE"), 1u);
}

TEST_F(SfxEngine, InvalidSoundIdsThrowUnlessTheWindowIsInactive)
{
    Init();
    Load("SND_SFXTEST_MOVE");
    Load("SND_TWO_STEAL");
    Load("SND_HUM");
    // Three sounds are loaded, so slot 7 is out of range. An unknown name resolves to -1 and is
    // reported as that, and a negative slot is rejected as given.
    EXPECT_EQ(ThrownDescription([&] { engine->SoundPlay(7, false, -1, -1, -101); }), "Invalid sound ID: 7");
    EXPECT_EQ(ThrownDescription([&] { engine->SoundStop("SND_NOWHERE"); }), "Invalid sound ID: -1");
    EXPECT_EQ(ThrownDescription([&] { engine->SoundGetStatus(-3); }), "Invalid sound ID: -3");
    SetApplicationActive(false);
    // While inactive, an invalid slot does not throw and a valid sound is not queued.
    EXPECT_NO_THROW(engine->SoundPlay(7, false, -1, -1, -101));
    EXPECT_NO_THROW(engine->SoundPlay("SND_SFXTEST_MOVE", false, -1, -1, -101));
    EXPECT_EQ(Frame(), 0.0f); // a sound asked for while inactive is never played
    SetApplicationActive(true);
    // Unloaded sounds leave an empty slot behind: still invalid.
    engine->SoundUnload(0);
    EXPECT_EQ(ThrownDescription([&] { engine->SoundPlay(0, false, -1, -1, -101); }), "Invalid sound ID: 0");
}

TEST_F(SfxEngine, UnloadingUnbindsTheSmartIdAndReportsMisses)
{
    Init();
    int slot = Load("SND_SFXTEST_MOVE");
    engine->SoundUnload("SND_SFXTEST_MOVE");
    EXPECT_EQ(SND_SFXTEST_MOVE.GetIndex(), -1);
    engine->SoundUnload("SND_SFXTEST_MOVE");
    std::string log = Log();
    EXPECT_NE(log.find("Unloading sound. strID = SND_SFXTEST_MOVE"), std::string::npos);
    // Only the second unload, of a sound already gone, logs "Failed.".
    EXPECT_EQ(CountOf(log, "Failed."), 1u);

    EXPECT_EQ(Load("SND_SFXTEST_MOVE"), slot); // the emptied slot is reused and rebound
    EXPECT_EQ(SND_SFXTEST_MOVE.GetIndex(), slot);
    engine->SoundUnload(slot);
    EXPECT_EQ(SND_SFXTEST_MOVE.GetIndex(), -1);
    engine->SoundUnload(slot);
    EXPECT_EQ(CountOf(Log(), "Failed."), 2u);
    // The smart id is now -1, so playing through it reports -1.
    EXPECT_EQ(ThrownDescription([&] { engine->SoundPlay(SND_SFXTEST_MOVE, false, -1, -1, -101); }),
              "Invalid sound ID: -1");
}

TEST_F(SfxEngine, SoundsPlayWithTheirAttributesAndEnd)
{
    Init();
    int sample = Load("SND_SFXTEST_MOVE");
    int stream = Load("SND_HUM");
    // Frequency -1 leaves it unchanged, volume is 50 and pan is -100. The left channel peaks at
    // half of kAmp and the right is silent.
    engine->SoundPlay(SND_SFXTEST_MOVE, false, -1, 50, -100);
    auto [l, r] = FramePeaks();
    EXPECT_NEAR(l, kAmp / 2, 0.01f);
    EXPECT_NEAR(r, 0.0f, 0.01f);
    EXPECT_NE(engine->SoundGetStatus(sample), 0u);
    // Fifteen frames (300 ms) outlast the 250 ms sample, so its status drops to 0.
    for (int i = 0; i < 15; ++i)
        Frame();
    EXPECT_EQ(engine->SoundGetStatus("SND_SFXTEST_MOVE"), 0u);

    // A stream with its own values makes no attribute change: full and centred.
    engine->SoundPlay(stream, true, -1, -1, -101);
    auto [sl, sr] = FramePeaks(50);
    EXPECT_NEAR(sl, kAmp, 0.05f);
    EXPECT_NEAR(sr, kAmp, 0.05f);
    // Forty frames are 800 ms, longer than the 500 ms stream.
    for (int i = 0; i < 40; ++i)
        Frame(); // longer than the stream: it loops
    EXPECT_NE(engine->SoundGetStatus(stream), 0u);
    // A volume of -2 fades the stream out over 100 ms and stops it. Six frames (120 ms) cover
    // that, so the status then reads 0.
    engine->SoundSlideAttributes(stream, -1, -2, -101, 100);
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_EQ(engine->SoundGetStatus(stream), 0u);
}

// Destroying a sound or music whose stop fails must not throw (that would end
// the program without a report): the failure is logged and the object freed.
TEST_F(SfxEngine, DestructorsLogFailuresInsteadOfThrowing)
{
    Init();
    // These objects are created with new so they can be deleted after au::Free, with no output
    // left under them.
    auto* sample = new TSNSound(false, 1, false, "DATA/square.wav", 0, 0);
    auto* stream = new TSNSound(true, 1, false, "DATA/hum.ogg", 0, 0);
    auto* music = new TSNPreloadedMusic("DATA/a.mod", 0, 0);
    auto* played = new TSNMusic("DATA/b.mod", 0, 0);
    // Only this music plays, yet both music objects log a failure, so the count below is 2.
    played->Play(true);
    au::Free(); // the output is gone under them
    EXPECT_NO_THROW(delete sample);
    EXPECT_NO_THROW(delete stream);
    EXPECT_NO_THROW(delete music);
    EXPECT_NO_THROW(delete played);
    std::string log = Log();
    EXPECT_NE(log.find("Cannot stop sample!"), std::string::npos);
    EXPECT_NE(log.find("Cannot stop stream!"), std::string::npos);
    EXPECT_EQ(CountOf(log, "Cannot stop music playback!"), 2u);
}

TEST_F(SfxEngine, PlaybackCountAndNoStealDecideTheThirdPlayback)
{
    Init();
    // Both sounds allow two playbacks. A third playback of the stealing sound takes over a
    // channel, while the no-steal sound throws ERR_NOCHAN.
    int steal = Load("SND_TWO_STEAL");
    int keep = Load("SND_TWO_NOSTEAL");
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(engine->SoundPlay(steal, false, -1, -1, -101));
    engine->SoundPlay(keep, false, -1, -1, -101);
    engine->SoundPlay(keep, false, -1, -1, -101);
    try {
        engine->SoundPlay(keep, false, -1, -1, -101);
        FAIL() << "the third playback was accepted";
    } catch (const CEHSException& e) {
        EXPECT_EQ(e.GetDescription(), "Cannot playback sample!");
        EXPECT_EQ(e.GetType(), EHS_GENERAL);
        EXPECT_EQ(e.GetCode(), au::ERR_NOCHAN);
    }
}

TEST_F(SfxEngine, PauseTwiceResumeOnce)
{
    Init();
    int s = Load("SND_SFXTEST_MOVE");
    engine->SoundResume(s); // never paused: nothing
    engine->SoundPlay(s, true, -1, -1, -101);
    engine->SoundPause(s);
    // Pausing once by slot and once by name does not nest: the single resume below brings the
    // sound back.
    engine->SoundPause("SND_SFXTEST_MOVE");
    EXPECT_EQ(Frame(), 0.0f);
    EXPECT_NE(engine->SoundGetStatus(s), 0u); // paused still counts as active
    engine->SoundResume(s);
    // A peak above 0.4, close to kAmp, shows the sample plays at full volume again.
    EXPECT_GT(Frame(), 0.4f);
}

TEST_F(SfxEngine, FocusPausesAllOutputAndGlobalVolumesSplitMusicFromSounds)
{
    Init();
    int s = Load("SND_SFXTEST_MOVE");
    engine->SoundPlay(s, true, -1, -1, -101);
    // SfxPause silences every output, sounds included, until SfxResume.
    engine->SfxPause();
    EXPECT_EQ(Frame(), 0.0f);
    engine->SfxResume();
    EXPECT_GT(Frame(), 0.4f);

    // The first value is for sounds and the second for music. With music at 0 the looping sample
    // still peaks at kAmp.
    engine->SfxSetGlobalVolumes(100, 0);
    EXPECT_NEAR(Frame(), kAmp, 0.01f);
    engine->SoundStop(s);
    engine->MusicPlay(Load("MUS_LONG"), true, 0);
    // The first frame lets the music step start the track; the second shows it is silent at music
    // volume 0.
    Frame();
    EXPECT_EQ(Frame(), 0.0f);
    engine->SfxSetGlobalVolumes(0, 100);
    EXPECT_GT(Frame(), 0.01f);
    EXPECT_GT(engine->MusicGetLevelLeft(), 0.0f);
}

TEST_F(SfxEngine, MusicQueuedBehindAFadingTrackStartsAfterIt)
{
    Init();
    int a = Load("MUS_LONG");
    int b = Load("MUS_B");
    // The track is only queued here. The next SfxUpdate makes it current.
    engine->MusicPlay(a, true, 3000);
    EXPECT_EQ(engine->SfxGetQueuedMusic(), a);
    Frame();
    EXPECT_EQ(engine->SfxGetCurrentMusic(), a);
    EXPECT_NE(engine->MusicGetStatus(), 0u);
    for (int i = 0; i < 10; ++i)
        Frame();
    // Asking again for the track already playing leaves it running and clears the queue.
    engine->MusicPlay(a, true, 3000); // already current: goes on
    EXPECT_EQ(engine->SfxGetQueuedMusic(), -1);

    // B is queued with a 400 ms fade: A stays current while it fades, then B takes over after
    // about 400 ms.
    engine->MusicPlay(b, false, 400);
    EXPECT_EQ(engine->SfxGetQueuedMusic(), b);
    EXPECT_EQ(engine->SfxGetCurrentMusic(), a); // fading, still current
    double t = FramesUntilCurrentLeaves(a);
    EXPECT_NEAR(t, 400, 40);
    EXPECT_EQ(engine->SfxGetCurrentMusic(), b);
    EXPECT_EQ(engine->SfxGetQueuedMusic(), -1);
    EXPECT_GT(Frame(), 0.01f);
    // B plays once (180 ms) and is dropped by the next step after it ends.
    FramesUntilCurrentLeaves(b, 1000);
    EXPECT_EQ(engine->SfxGetCurrentMusic(), -1);
    EXPECT_EQ(engine->MusicGetStatus(), 0u);

    // Preloaded B again: full volume after its earlier end.
    engine->MusicPlay(b, true, 0);
    Frame();
    EXPECT_GT(Frame(), 0.01f);
    // Stopping with a 0 ms fade silences the music at once, but the current index only clears at
    // the next music step.
    engine->MusicStop(0);
    EXPECT_EQ(engine->MusicGetStatus(), 0u);
    EXPECT_EQ(engine->SfxGetCurrentMusic(), b); // dropped by the next step
    Frame();
    EXPECT_EQ(engine->SfxGetCurrentMusic(), -1);
}

TEST_F(SfxEngine, InvalidMusicIdsFailWhereTheyAreUsed)
{
    Init();
    Load("MUS_A");
    Load("MUS_B");
    EXPECT_EQ(ThrownDescription([&] { engine->MusicPlay("MUS_NOWHERE", false, 0); }), "Invalid music id!");
    // A numeric slot is not checked when the play is asked for; the check happens in SfxUpdate,
    // when the music step starts it.
    EXPECT_NO_THROW(engine->MusicPlay(5, false, 0)); // accepted...
    EXPECT_EQ(ThrownDescription([&] { engine->SfxUpdate(); }), "Cannot play music - invalid ID!"); // ...fails here
}

class SfxNoDevice : public SfxEngine {
protected:
    // Uses a real device path rather than offline rendering, so the driver set below decides
    // whether any output exists.
    bool OfflineDefault() const override { return false; }
    void SetUp() override
    {
        // The previous driver value, or its absence, is saved so TearDown can restore the
        // environment exactly.
        const char* was = std::getenv("SDL_AUDIODRIVER");
        saved = was ? was : "";
        hadDriver = was != nullptr;
        // Set before SfxEngine::SetUp, so the engine initialises with no usable driver.
        setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        SfxEngine::SetUp();
    }
    void TearDown() override
    {
        SfxEngine::TearDown();
        if (hadDriver)
            setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    std::string saved;
    bool hadDriver = false;
};

TEST_F(SfxNoDevice, RunsSilentWithMinusTwoLookups)
{
    Init();
    EXPECT_TRUE(engine->SfxHasNoSoundCard());
    EXPECT_NE(Log().find("No sound card available!"), std::string::npos);
    // In silent mode, both loads and lookups answer -2, which differs from the -1 of an unknown
    // id.
    EXPECT_EQ(engine->SoundLoad("DATA/square.wav", "SND_X", 0, false, 1, false, 0, 0), -2);
    EXPECT_EQ(engine->SoundGetIndex("SND_X"), -2);
    EXPECT_EQ(engine->MusicLoad("DATA/a.mod", "MUS_X", 0, 0, 0, 0), -2);
    EXPECT_EQ(engine->MusicGetIndex("MUS_X"), -2);
    std::string pl = R"(<playlist id="P"><t id="MUS_A"/></playlist>)";
    EXPECT_EQ(engine->PlaylistLoad(pl.data(), static_cast<int32_t>(pl.size())), -2);
    EXPECT_EQ(engine->PlaylistGetIndex("P"), -2);
    // With no device, each sound, music and playlist call is a no-op and none of them throws.
    EXPECT_NO_THROW({
        engine->ResLoadResources(0);
        engine->SoundPlay(7, false, -1, -1, -101);
        engine->SoundUnload("SND_X");
        engine->MusicPlay(3, true, 0);
        engine->PlaylistSet(3);
        engine->SfxUpdate();
        engine->SfxSetGlobalVolumes(10, 10);
    });
    EXPECT_EQ(engine->SoundGetStatus(7), 0u);
    EXPECT_EQ(engine->MusicGetStatus(), 0u);
    EXPECT_EQ(engine->SfxGetCPU(), 0.0f);
}

class SfxDummyDevice : public SfxEngine {
protected:
    bool OfflineDefault() const override { return false; }
};

TEST_F(SfxDummyDevice, StartsPlaysAndShutsDownOnARealOutput)
{
    Init(); // tests run with the dummy driver: a real, unheard output
    EXPECT_FALSE(engine->SfxHasNoSoundCard());
    int s = Load("SND_HUM");
    int m = Load("MUS_LONG");
    engine->SoundPlay(s, true, -1, -1, -101);
    engine->MusicPlay(m, true, 0);
    // With a real output, the mix runs on its own, so SfxUpdate is called without rendering.
    engine->SfxUpdate();
    EXPECT_NE(engine->SoundGetStatus(s), 0u);
    EXPECT_NE(engine->MusicGetStatus(), 0u);
    engine->SfxPause();
    engine->SfxResume();
    Shutdown();
    std::string log = Log();
    EXPECT_EQ(CountOf(log, "No sound card available!"), 0u);
    EXPECT_NE(log.find("Deinitializing Sound and Music Subsystem..."), std::string::npos);
}

TEST_F(SfxEngine, PlaylistNeverRepeatsTheTrackThatJustEnded)
{
    Init();
    int pl = Load("PL_ABC");
    ASSERT_GE(pl, 0);
    std::map<int, int> counts;
    engine->PlaylistSet("ABC");
    EXPECT_EQ(engine->SfxGetCurrentPlaylist(), pl);
    Frame(); // the first pick: nothing has ended yet
    int picks = 0;
    for (int i = 0; i < 1500 && picks < 40; ++i) {
        // 882 frames is one 20 ms frame.
        std::vector<float> pcm(2 * 882);
        ASSERT_TRUE(au::Render(pcm.data(), pcm.size() / 2));
        // Seen before the music step, which is where the next track is picked:
        // a repeat would leave the current music unchanged.
        const int ended = engine->MusicGetStatus() == 0 ? engine->SfxGetCurrentMusic() : -1;
        engine->SfxUpdate();
        // No track ended in this frame, so there is no pick to check.
        if (ended == -1)
            continue;
        const int next = engine->SfxGetCurrentMusic();
        // The pick happens in the same step as the end: the current music is never empty or the
        // track that just ended.
        EXPECT_NE(next, -1) << "pick " << picks;
        EXPECT_NE(next, ended) << "pick " << picks;
        ++counts[next];
        ++picks;
    }
    EXPECT_EQ(picks, 40);
    // Over forty picks, each of the three tracks is chosen at least once.
    EXPECT_EQ(counts.size(), 3u);
    // The log names the entries.
    EXPECT_NE(Log().find("New playlist contains 3 entries."), std::string::npos);
}

// Only the music operations are ignored while the window is inactive: the
// playlist chosen or stopped meanwhile holds when the track ends.
TEST_F(SfxEngine, PlaylistChangesWhileInactiveAreKept)
{
    Init();
    int a = Load("MUS_A");
    Load("PL_ONE");
    SetApplicationActive(false);
    // The playlist is set while inactive, yet it holds once the application is active again.
    engine->PlaylistSet("ONE");
    SetApplicationActive(true);
    EXPECT_NE(engine->SfxGetCurrentPlaylist(), -1);
    Frame();
    EXPECT_EQ(engine->SfxGetCurrentMusic(), a);

    SetApplicationActive(false);
    engine->PlaylistStop();
    SetApplicationActive(true);
    EXPECT_EQ(engine->SfxGetCurrentPlaylist(), -1);
    // A plays to its end (120 ms) and nothing follows it.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(engine->SfxGetCurrentMusic(), -1);
    EXPECT_EQ(Frame(), 0.0f);
}

TEST_F(SfxEngine, MusicLevelsReadZeroWhilePaused)
{
    Init();
    // A music object used directly, with no engine slot.
    TSNMusic music("DATA/long.mod", 0, 0);
    music.Play(true);
    Frame(100);
    EXPECT_GT(music.GetLevelLeft(), 0.0f);
    EXPECT_GT(music.GetLevelRight(), 0.0f);
    // The levels read zero as soon as playback is paused, without any rendering.
    music.Pause();
    EXPECT_EQ(music.GetLevelLeft(), 0.0f);
    EXPECT_EQ(music.GetLevelRight(), 0.0f);
    music.Resume();
    Frame(100);
    EXPECT_GT(music.GetLevelLeft(), 0.0f);
}

// data1 = 1 reads the module when the resource is loaded; any other value
// reads it when the music starts, so a file gone in between tells them apart.
TEST_F(SfxEngine, MusicData1OfOneAloneMeansPreloaded)
{
    Init();
    const struct {
        int32_t data1;
        bool preloaded;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}, {257, false}};
    for (const auto& c : cases) {
        // Each case copies the module to its own file and removes it after loading, so only a
        // preloaded track can still play.
        const std::string file = "DATA/gone" + std::to_string(c.data1) + ".mod";
        fs::copy_file("DATA/long.mod", file);
        const std::string id = "MUS_DATA1_" + std::to_string(c.data1);
        int slot = engine->MusicLoad(file, id, 0, 0, 0, c.data1);
        ASSERT_GE(slot, 0);
        fs::remove(file);
        engine->MusicPlay(slot, true, 0);
        if (c.preloaded) {
            Frame();
            EXPECT_EQ(engine->SfxGetCurrentMusic(), slot) << c.data1;
            EXPECT_GT(Frame(), 0.01f) << c.data1;
            engine->MusicStop(0);
        } else {
            // Music that is not preloaded is read when it starts, inside Frame's SfxUpdate, and
            // the removed file makes that fail.
            EXPECT_EQ(ThrownDescription([&] { Frame(); }), "Cannot load music!") << c.data1;
        }
        Frame(); // the stopped or failed music is dropped
        EXPECT_EQ(engine->SfxGetCurrentMusic(), -1) << c.data1;
    }
}

TEST_F(SfxEngine, PlaylistsOfOneTrackRepeatIt)
{
    Init();
    int a = Load("MUS_A"); // 120 ms, played once each time
    for (const char* id : {"PL_ONE", "PL_SAME"}) {
        Load(id);
        engine->PlaylistSet(id == std::string("PL_ONE") ? "ONE" : "SAME");
        Frame();
        // Two seconds: the track ends and starts again about fourteen times,
        // each time in the frame after it ended.
        int sounding = 0;
        for (int i = 0; i < 100; ++i) {
            float peak = Frame();
            ASSERT_EQ(engine->SfxGetCurrentMusic(), a) << id << " frame " << i;
            // More than 80 sounding frames out of 100 means each gap between repeats lasts about
            // one frame.
            sounding += peak > 0.1f ? 1 : 0;
        }
        EXPECT_GT(sounding, 80) << id;
    }
}

TEST_F(SfxEngine, SwitchingPlaylistsFadesTheRunningTrack)
{
    Init();
    int one = Load("PL_ONE");
    int abc = Load("PL_ABC");
    int longTrack = Load("MUS_LONG");
    engine->MusicPlay(longTrack, true, 0);
    Frame();
    ASSERT_EQ(engine->SfxGetCurrentMusic(), longTrack);
    engine->PlaylistSet(one);
    engine->PlaylistSet(one); // the current one: nothing more happens
    double t = FramesUntilCurrentLeaves(longTrack);
    // Setting a playlist fades the running track over about 3000 ms. After that, ONE's only track,
    // MUS_A, becomes current.
    EXPECT_NEAR(t, 3000, 40);
    EXPECT_EQ(engine->SfxGetCurrentMusic(), engine->MusicGetIndex("MUS_A"));

    // A music outside the playlist only fades the running track out.
    engine->PlaylistSet(abc);
    // While ABC is active, asking for a track outside it only fades out the current one, and the
    // playlist picks the next.
    engine->MusicPlay(longTrack, true, 0);
    FramesUntilCurrentLeaves(engine->SfxGetCurrentMusic());
    EXPECT_NE(engine->SfxGetCurrentMusic(), longTrack);

    engine->PlaylistStop();
    EXPECT_EQ(engine->SfxGetCurrentPlaylist(), -1);
    // 200 frames are 4 s. After the stop, the current track ends and nothing follows it.
    for (int i = 0; i < 200; ++i)
        Frame();
    EXPECT_EQ(engine->SfxGetCurrentMusic(), -1);
}

TEST_F(SfxEngine, PlaylistFilesAreCheckedAndDuplicatesWarned)
{
    Init();
    std::string wrong = R"(<songs id="X"/>)";
    EXPECT_EQ(ThrownDescription([&] { engine->PlaylistLoad(wrong.data(), static_cast<int32_t>(wrong.size())); }),
              "XML file doesn't contain playlist data!");
    // Elements other than t are skipped, and an unknown id is logged and left out, so two entries
    // remain.
    std::string list = R"(<playlist id="MIX" tag="2"><t id="MUS_A"/><t id="MUS_NOWHERE"/><x id="MUS_C"/></playlist>)";
    int first = engine->PlaylistLoad(list.data(), static_cast<int32_t>(list.size()));
    ASSERT_GE(first, 0);
    std::string log = Log();
    EXPECT_NE(log.find("New playlist contains 2 entries."), std::string::npos);
    EXPECT_NE(log.find("Cannot find resource with ID = MUS_NOWHERE"), std::string::npos);
    // Loading the same playlist id again returns the first slot and logs the duplicate warning
    // with the engine's own spelling.
    EXPECT_EQ(engine->PlaylistLoad(list.data(), static_cast<int32_t>(list.size())), first);
    EXPECT_NE(Log().find("Warning: Dublicated playlist!"), std::string::npos);
    // An unknown playlist id throws at PlaylistSet.
    EXPECT_EQ(ThrownDescription([&] { engine->PlaylistSet("NOPE"); }), "Invalid playlist ID!");
}

} // namespace
