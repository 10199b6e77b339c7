// Sound subsystem: start-up and shut-down of the audio output, silent mode,
// focus pause, global volumes, and the per-frame music step.
#include <new>

#include "ctesser.h"
#include "ctesser_sfx_classes.h"
#include "ctesser_utils_itemsmanager.h"

namespace au = tsr::audio;

namespace {

constexpr int32_t FILE_ID = 130;

// Managers are created here; allocation failure is reported, not fatal to the
// process in an unreported way.
template <class T>
TItemsManager<T>* CreateManager()
{
    // The nothrow form of new yields null instead of throwing std::bad_alloc. The EHS_CHECK after
    // each call in SfxInit then sees the null and names the manager that could not be created.
    return new (std::nothrow) TItemsManager<T>();
}

template <class T>
bool DestroyManager(TItemsManager<T>*& manager)
{
    // A null manager (never created, or already destroyed) returns false, which SfxDeinit logs as
    // "Failed."; nothing is freed in that case.
    if (!manager)
        return false;
    // Free every item even when one of them fails, then the manager itself.
    TItemsManager<T>* doomed = manager;
    // The caller's pointer is cleared before anything is freed, so a second DestroyManager on the
    // same member finds null rather than the deleted object.
    manager = nullptr;
    // The guard's destructor deletes the manager when the function's scope ends, whether
    // FreeAllItems returns or throws, so the manager object is released on both paths.
    struct Deleter {
        TItemsManager<T>* m;
        ~Deleter() { delete m; }
    } guard{doomed};
    doomed->FreeAllItems();
    return true;
}

} // namespace

void CTesser::SfxInit(int32_t frequency)
{
    SetCheckpoint(FILE_ID, __LINE__);
    // This is set before any audio call, so it already reads true if a later step throws.
    m_bSfxInitialised = true;
    WriteSeparator(LOGSEP_THIN);
    WriteEntry("Initializing Sound and Music Subsystem...", LOG_HEADING);

    // Graphics must already be created; otherwise this check fails before the audio library is
    // touched.
    EHS_CHECK(m_bGfxCreated, EHS_GAME, "Sound and Music system should be initialized after graphics system!");

    m_bSfxSilent = false;
    // If the default device fails, the silent device is opened at the same frequency and
    // m_bSfxSilent is set, which makes the other Sfx and Playlist methods return early. Init
    // throws with the library's error code only when the silent device fails too.
    if (!au::Init(au::DEVICE_DEFAULT, static_cast<uint32_t>(frequency), au::INIT_DEFAULT_FLAGS, nullptr)) {
        m_bSfxSilent = true;
        bool ok = au::Init(au::DEVICE_SILENT, static_cast<uint32_t>(frequency), au::INIT_DEFAULT_FLAGS, nullptr);
        WriteEntry("No sound card available!", LOG_WARNING);
        if (!ok)
            throw CEHSException(EHS_GENERAL, au::ErrorGetCode(), "Cannot initialize audio library!", __FILE__,
                                __LINE__);
    }
    // Output is started for the real device and for the silent fallback alike.
    if (!au::Start())
        throw CEHSException(EHS_GENERAL, au::ErrorGetCode(), "Cannot start digital output!", __FILE__, __LINE__);

    WriteBlankLines(1);
    WriteEntry("Creating Sounds Manager...", LOG_STEP);
    m_pSfxSounds = CreateManager<TSNSound>();
    EHS_CHECK(m_pSfxSounds, EHS_GENERAL, "Cannot create Sounds Manager!");
    WriteBlankLines(1);
    WriteEntry("Done.", LOG_SUCCESS);

    WriteBlankLines(1);
    WriteEntry("Creating Music Manager...", LOG_STEP);
    m_pSfxMusic = CreateManager<TSNMusic>();
    EHS_CHECK(m_pSfxMusic, EHS_GENERAL, "Cannot create Music Manager!");
    WriteBlankLines(1);
    WriteEntry("Done.", LOG_SUCCESS);

    WriteBlankLines(1);
    WriteEntry("Creating Playlists Manager...", LOG_STEP);
    m_pSfxPlaylists = CreateManager<TSNPlaylist>();
    EHS_CHECK(m_pSfxPlaylists, EHS_GENERAL, "Cannot create Playlists Manager!");
    WriteBlankLines(1);
    WriteEntry("Done.", LOG_SUCCESS);

    // -1 means no current track, no queued track or no playlist; SfxUpdate and PlaylistNext test
    // these values.
    m_iSfxCurrentMusic = -1;
    m_iSfxQueuedMusic = -1;
    m_bSfxQueuedLoop = false;
    m_iSfxCurrentPlaylist = -1;

    WriteEntry("Done.", LOG_SUCCESS);
    WriteSeparator(LOGSEP_THIN);
    WriteBlankLines(1);
}

void CTesser::SfxDeinit()
{
    SetCheckpoint(FILE_ID, __LINE__);
    WriteSeparator(LOGSEP_THIN);
    WriteEntry("Deinitializing Sound and Music Subsystem...", LOG_HEADING);

    WriteEntry("Destroying Sounds Manager...", LOG_STEP);
    // "Done." or "Failed." is logged per manager; "Failed." only when its pointer was already
    // null.
    WriteEntry(DestroyManager(m_pSfxSounds) ? "Done." : "Failed.", LOG_SUCCESS);
    WriteEntry("Destroying Music Manager...", LOG_STEP);
    WriteEntry(DestroyManager(m_pSfxMusic) ? "Done." : "Failed.", LOG_SUCCESS);
    WriteEntry("Destroying Playlists Manager...", LOG_STEP);
    WriteEntry(DestroyManager(m_pSfxPlaylists) ? "Done." : "Failed.", LOG_SUCCESS);

    // Stop and Free run even in silent mode, because the silent device was also initialised.
    au::Stop();
    au::Free();
    m_iSfxCurrentMusic = -1;
    m_iSfxQueuedMusic = -1;
    m_iSfxCurrentPlaylist = -1;

    WriteEntry("Done.", LOG_SUCCESS);
    WriteSeparator(LOGSEP_THIN);
    WriteBlankLines(1);
    m_bSfxInitialised = false;
}

// True while output is silent or the application is inactive.
bool CTesser::SfxIgnored() const { return m_bSfxSilent || !IsApplicationActive(); }

void CTesser::SfxPause()
{
    SetCheckpoint(FILE_ID, __LINE__);
    if (m_bSfxSilent)
        return;
    au::Pause();
}

void CTesser::SfxResume()
{
    SetCheckpoint(FILE_ID, __LINE__);
    if (m_bSfxSilent)
        return;
    au::Start();
}

void CTesser::SfxSetGlobalVolumes(int32_t soundVolume, int32_t musicVolume)
{
    SetCheckpoint(FILE_ID, __LINE__);
    if (m_bSfxSilent)
        return;
    // The music volume goes first and the sound volume is passed for both remaining arguments.
    au::SetGlobalVolumes(musicVolume, soundVolume, soundVolume);
}

float CTesser::SfxGetCPU()
{
    SetCheckpoint(FILE_ID, __LINE__);
    // In silent mode this returns 0 without asking the library.
    return m_bSfxSilent ? 0.0f : au::GetCPU();
}

void CTesser::SfxUpdate()
{
    SetCheckpoint(FILE_ID, __LINE__);
    // This returns at once before init, after SfxDeinit has destroyed the music manager, or in
    // silent mode.
    if (!m_bSfxInitialised || m_bSfxSilent || !m_pSfxMusic)
        return;
    // The mixer runs on its own thread: the music may end at any moment, so
    // its state is read once, or an end between two reads would drop the
    // track without a next pick (and let the next pick repeat it).
    const bool stopped = MusicGetStatus() == 0;
    // PlaylistNext runs before m_iSfxCurrentMusic is cleared, so it still sees the track that just
    // ended and leaves it out of the random pick when the playlist has other entries.
    if (stopped && m_iSfxCurrentPlaylist != -1)
        PlaylistNext();
    if (stopped)
        m_iSfxCurrentMusic = -1;
    // A queued track starts only when no track is current. Example: track 4 playing and 7 queued:
    // nothing happens until the status reads 0; then current becomes -1, and 7 is taken from the
    // queue and played.
    if (m_iSfxQueuedMusic != -1 && m_iSfxCurrentMusic == -1) {
        m_iSfxCurrentMusic = m_iSfxQueuedMusic;
        m_iSfxQueuedMusic = -1;
        TSNMusic* music = m_pSfxMusic->GetItem(m_iSfxCurrentMusic);
        EHS_CHECK(music, EHS_GENERAL, "Cannot play music - invalid ID!");
        music->Play(m_bSfxQueuedLoop);
    }
}
