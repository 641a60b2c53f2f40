#include "platform/sound/mci.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <strings.h>
#include <unistd.h>
#include <vector>

#include "platform/sound/mixer.h"
#include "platform/sound/soundfile.h"
#include "platform/sound/soundoutput.h"
#include "platform/sys/files.h"
#include "platform/sys/savedisk.h"
#include "platform/sys/window.h"

namespace {

constexpr uint32_t kCdDeviceId = 1;
constexpr const char* kCdDeviceName = "cdaudio";

// The track being played, decoded as the mixer asks for it.
struct TrackFeed : MixFeed {
    SoundFileStream file;
    bool reported = false;
    uint32_t pull(int16_t* out, uint32_t frames) override;
};

struct CdState {
    bool open = false;
    bool outputHeld = false;
    uint32_t timeFormat = MCI_FORMAT_MILLISECONDS;
    uint32_t track = 0; // the track last played, 0 = none
    uint32_t volume = 0xFFFFFFFFu;
    MixVoice voice;
    std::unique_ptr<TrackFeed> feed; // behind voice.feed; replaced under the mixer's mutex
    // A stopped track's last moment, fading to silence (a track cut mid-note would click).
    MixVoice tail;
    std::unique_ptr<TrackFeed> tailFeed; // behind tail.feed
    std::set<uint32_t> missingSaid;      // tracks whose missing file the log has named
};

CdState gCd;
MciLogSink gLogSink = nullptr;
MciLogSink gNoticeSink = nullptr;
std::string gDataDirectory;
std::atomic<uint32_t> gNotifyDevice{0};
// The play under way has failed: its end is posted as a failure, not as the track's end.
std::atomic<bool> gPlayFailed{false};

void logLine(const std::string& text) {
    if (gLogSink != nullptr) gLogSink(text.c_str());
}

uint32_t TrackFeed::pull(int16_t* out, uint32_t frames) {
    const uint32_t got = file.read(out, frames);
    if (file.failed() && !reported) {
        reported = true;
        gPlayFailed = true;
        logLine(file.error() + "; the music stops");
    }
    return got;
}

// The game path of the folder that holds the tracks, with its closing separator.
std::string musicFolder() {
    const bool separated =
        gDataDirectory.empty() || gDataDirectory.back() == '\\' || gDataDirectory.back() == '/';
    return (separated ? gDataDirectory : gDataDirectory + "\\") + "music\\";
}

struct ErrorText {
    uint32_t code;
    const char* text;
};
constexpr ErrorText kErrors[] = {
    {MCIERR_INVALID_DEVICE_ID, "Invalid device ID. Use the ID given to the device when it was opened."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The device cannot carry out the specified command."},
    {MCIERR_FILE_NOT_FOUND, "The music track file cannot be found."},
    {MCIERR_OUTOFRANGE, "The specified value is out of range for the command."},
    {MCIERR_BAD_TIME_FORMAT, "The specified time format is not supported by the device."},
    {MCIERR_INVALID_FILE, "The music track file cannot be decoded."},
    {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
};

// Runs on the thread that mixes: only posts; the main loop acts on the message. A play whose read failed
// ends where its samples stopped, and says so in place of the track's end.
void trackEnded() {
    const uint32_t device = gNotifyDevice.exchange(0);
    if (device == 0) return;
    const uint32_t how = gPlayFailed.exchange(false) ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL;
    sysPostMessage({MM_MCINOTIFY, how, device});
    if (SoundOutput* out = soundOutput()) out->wake();
}

void applyVolume() {
    gCd.voice.gain[0] = float(gCd.volume & 0xFFFF) / 65535.0f;
    gCd.voice.gain[1] = float(gCd.volume >> 16) / 65535.0f;
    gCd.voice.monoGain = (gCd.voice.gain[0] + gCd.voice.gain[1]) * 0.5f;
}

// How long a stopped track takes to fade to silence.
constexpr uint32_t kStopFadeMs = 20;

// The track stops at once for the game (its status says stopped, no end notice comes), and what it was
// playing fades out meanwhile in the tail voice.
void stopTrack() {
    std::unique_ptr<TrackFeed> dropped; // freed once the mutex is released
    std::lock_guard<std::mutex> lock(soundMixer().mutex);
    Mixer& mixer = soundMixer();
    if (gCd.voice.playing) {
        dropped = std::move(gCd.tailFeed);
        gCd.tail = gCd.voice;
        gCd.tailFeed = std::move(gCd.feed);
        gCd.voice.feed = nullptr;
        gCd.voice.data = nullptr;
        // A read that fails while it fades is not the next play's failure.
        if (gCd.tailFeed) gCd.tailFeed->reported = true;
        mixer.attach(&gCd.tail);
        mixer.fadeOut(&gCd.tail, std::max<uint32_t>(1, mixer.rate() * kStopFadeMs / 1000));
    }
    gCd.voice.playing = false;
    gCd.voice.notifyEnd = false;
    gNotifyDevice = 0;
}

void closeDevice() {
    if (!gCd.open) return;
    stopTrack();
    {
        std::lock_guard<std::mutex> lock(soundMixer().mutex);
        soundMixer().detach(&gCd.voice);
    }
    if (gCd.outputHeld) soundOutputRelease();
    gCd.open = false;
    gCd.outputHeld = false;
}

constexpr const char* kTrackExtensions[] = {"wav", "flac", "ogg"};

// The host path of a file of the music folder named "trackNN." with an extension the device does not
// read (trackNN.mp3), the first by name; empty when there is none.
std::string trackInOtherFormat(uint32_t track) {
    std::vector<std::string> names;
    if (!sysListDirectory(musicFolder().c_str(), &names)) return {};
    std::sort(names.begin(), names.end());
    char stem[16];
    const int stemLength = std::snprintf(stem, sizeof stem, "track%02u.", track);
    for (const std::string& name : names) {
        if (name.size() <= size_t(stemLength) || strncasecmp(name.c_str(), stem, size_t(stemLength)) != 0)
            continue;
        const char* ext = name.c_str() + stemLength;
        const bool read = std::any_of(std::begin(kTrackExtensions), std::end(kTrackExtensions),
                                      [ext](const char* e) { return strcasecmp(ext, e) == 0; });
        if (!read) return sysResolvePath((musicFolder() + name).c_str());
    }
    return {};
}

// A track without a file the device reads: one in another format is named to the player, with the
// formats it reads; else the log names its ".wav".
void sayMissing(uint32_t track) {
    const std::string number = std::to_string(track);
    if (const std::string other = trackInOtherFormat(track); !other.empty()) {
        if (gNoticeSink != nullptr)
            gNoticeSink((other + ": music track " + number +
                         " is in a format the game does not read (it reads .wav, .flac and .ogg); "
                         "the track is not heard")
                            .c_str());
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, "track%02u.wav", track);
    logLine(sysResolvePath((musicFolder() + name).c_str()) +
            ": no such file (nor .flac, .ogg); music track " + number + " is not heard");
}

uint32_t playTrack(uint32_t flags, const MCI_PLAY_PARMS* p) {
    if (!(flags & MCI_FROM)) return MCIERR_MISSING_PARAMETER;
    if (gCd.timeFormat != MCI_FORMAT_TMSF) return MCIERR_BAD_TIME_FORMAT;
    const uint32_t track = p->dwFrom & 0xFF;
    if (track < 1 || track > 99) return MCIERR_OUTOFRANGE;
    stopTrack();
    const std::string path = mciTrackPath(track);
    if (path.empty()) {
        // Said once a run: each level start and each end notice asks for the track again.
        if (gCd.missingSaid.insert(track).second) sayMissing(track);
        return MCIERR_FILE_NOT_FOUND;
    }
    auto feed = std::make_unique<TrackFeed>();
    std::string error;
    if (!feed->file.open(path, error)) {
        logLine(error + "; the music stops");
        return MCIERR_INVALID_FILE;
    }
    auto data = std::make_shared<SoundData>();
    data->format = soundPcmFormat(feed->file.rate(), uint16_t(feed->file.channels()), 16);
    // The first frame is decoded now, so that a file without audio fails the play as it did before.
    int16_t first[2];
    if (feed->pull(first, 1) != 1) {
        if (!feed->reported) logLine(path + ": no audio; the music stops");
        return MCIERR_INVALID_FILE;
    }
    data->bytes.resize(data->format.blockAlign);
    for (uint32_t c = 0; c < feed->file.channels(); ++c) {
        data->bytes[2 * c] = uint8_t(uint16_t(first[c]));
        data->bytes[2 * c + 1] = uint8_t(uint16_t(first[c]) >> 8);
    }
    std::lock_guard<std::mutex> lock(soundMixer().mutex);
    gCd.track = track;
    gCd.feed.swap(feed); // the track before is dropped once the mutex is released
    gCd.voice.feed = gCd.feed.get();
    gCd.voice.feedEnded = false;
    gCd.voice.data = data;
    gCd.voice.frequency = data->format.samplesPerSec;
    gCd.voice.position = 0;
    gCd.voice.looping = false;
    gCd.voice.notifyEnd = (flags & MCI_NOTIFY) != 0;
    gNotifyDevice = gCd.voice.notifyEnd ? kCdDeviceId : 0;
    gPlayFailed = false;
    applyVolume();
    soundMixer().start(&gCd.voice);
    return 0;
}

uint32_t checkDevice(uint32_t device) {
    return gCd.open && device == kCdDeviceId ? 0 : MCIERR_INVALID_DEVICE_ID;
}

} // namespace

uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_OPEN_PARMS* p) {
    if (command != MCI_OPEN || device != 0) return MCIERR_UNRECOGNIZED_COMMAND;
    if (p == nullptr || !(flags & MCI_OPEN_TYPE)) return MCIERR_MISSING_PARAMETER;
    const bool cd = (flags & MCI_OPEN_TYPE_ID) ? p->lpstrDeviceType == MCI_DEVTYPE_CD_AUDIO : false;
    if (!cd) return MCIERR_INVALID_DEVICE_ID;
    if (!gCd.open) {
        gCd.open = true;
        gCd.timeFormat = MCI_FORMAT_MILLISECONDS;
        // Without an output the device still opens: the music is simply not heard.
        gCd.outputHeld = soundOutputAcquire();
        soundMixer().setEndHook(trackEnded);
        std::lock_guard<std::mutex> lock(soundMixer().mutex);
        soundMixer().attach(&gCd.voice);
        // What the device played before its close has had its moment to fade: it is not heard again.
        gCd.tail.playing = false;
    }
    p->wDeviceID = kCdDeviceId;
    return 0;
}

uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_SYSINFO_PARMS* p) {
    if (command != MCI_SYSINFO || device != 0) return MCIERR_UNRECOGNIZED_COMMAND;
    if (p == nullptr || !(flags & MCI_SYSINFO_NAME) || p->lpstrReturn == nullptr)
        return MCIERR_MISSING_PARAMETER;
    if (p->wDeviceType != MCI_DEVTYPE_CD_AUDIO || p->dwNumber != 1) return MCIERR_OUTOFRANGE;
    if (p->dwRetSize <= std::strlen(kCdDeviceName)) return MCIERR_OUTOFRANGE;
    std::strcpy(p->lpstrReturn, kCdDeviceName);
    return 0;
}

uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t, MCI_GENERIC_PARMS*) {
    if (const uint32_t e = checkDevice(device)) return e;
    switch (command) {
    case MCI_STOP:
        stopTrack();
        return 0;
    case MCI_CLOSE:
        closeDevice();
        return 0;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_SET_PARMS* p) {
    if (const uint32_t e = checkDevice(device)) return e;
    if (command != MCI_SET) return MCIERR_UNRECOGNIZED_COMMAND;
    if (p == nullptr || !(flags & MCI_SET_TIME_FORMAT)) return MCIERR_MISSING_PARAMETER;
    if (p->dwTimeFormat != MCI_FORMAT_TMSF && p->dwTimeFormat != MCI_FORMAT_MILLISECONDS)
        return MCIERR_BAD_TIME_FORMAT;
    gCd.timeFormat = p->dwTimeFormat;
    return 0;
}

uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_PLAY_PARMS* p) {
    if (const uint32_t e = checkDevice(device)) return e;
    if (command != MCI_PLAY) return MCIERR_UNRECOGNIZED_COMMAND;
    if (p == nullptr) return MCIERR_MISSING_PARAMETER;
    return playTrack(flags, p);
}

uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_STATUS_PARMS* p) {
    if (const uint32_t e = checkDevice(device)) return e;
    if (command != MCI_STATUS) return MCIERR_UNRECOGNIZED_COMMAND;
    if (p == nullptr || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    switch (p->dwItem) {
    case MCI_STATUS_MODE: {
        std::lock_guard<std::mutex> lock(soundMixer().mutex);
        p->dwReturn = gCd.voice.playing ? MCI_MODE_PLAY : MCI_MODE_STOP;
        return 0;
    }
    case MCI_STATUS_CURRENT_TRACK:
        p->dwReturn = gCd.track;
        return 0;
    default:
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

bool mciGetErrorStringA(uint32_t error, char* text, uint32_t size) {
    if (text == nullptr || size == 0) return false;
    for (const ErrorText& e : kErrors) {
        if (e.code == error) {
            std::snprintf(text, size, "%s", e.text);
            return true;
        }
    }
    text[0] = 0;
    return false;
}

uint32_t auxGetNumDevs() {
    return 1;
}

uint32_t auxGetDevCapsA(uint32_t device, AUXCAPSA* caps, uint32_t size) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (caps == nullptr || size < sizeof(AUXCAPSA)) return MMSYSERR_INVALPARAM;
    *caps = {};
    std::snprintf(caps->szPname, sizeof caps->szPname, "CD music");
    caps->wTechnology = AUXCAPS_CDAUDIO;
    caps->dwSupport = 0x3; // volume, left and right apart
    return MMSYSERR_NOERROR;
}

uint32_t auxGetVolume(uint32_t device, uint32_t* volume) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    *volume = gCd.volume;
    return MMSYSERR_NOERROR;
}

uint32_t auxSetVolume(uint32_t device, uint32_t volume) {
    if (device != 0) return MMSYSERR_BADDEVICEID;
    std::lock_guard<std::mutex> lock(soundMixer().mutex);
    gCd.volume = volume;
    applyVolume();
    return MMSYSERR_NOERROR;
}

void mciSetDataDirectory(const char* dataDirectory) {
    gDataDirectory = dataDirectory != nullptr ? dataDirectory : "";
}

std::string mciTrackPath(uint32_t track) {
    std::string unreadable;
    for (const char* ext : kTrackExtensions) {
        char name[64];
        std::snprintf(name, sizeof name, "track%02u.%s", track, ext);
        const std::string path = sysResolvePath((musicFolder() + name).c_str());
        bool missing = false;
        const int fd = sysOpenRegular(path.c_str(), nullptr, &missing);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Something that is there but cannot be read is named, so that the play says why it fails.
        if (!missing && unreadable.empty()) unreadable = path;
    }
    return unreadable;
}

void mciSetLogSink(MciLogSink sink) {
    gLogSink = sink;
}

void mciSetNoticeSink(MciLogSink sink) {
    gNoticeSink = sink;
}

void mciReset() {
    closeDevice();
    {
        std::lock_guard<std::mutex> lock(soundMixer().mutex);
        soundMixer().detach(&gCd.tail);
        gCd.voice.feed = nullptr;
        gCd.tail.feed = nullptr;
    }
    gCd = CdState{};
    gNotifyDevice = 0;
    gPlayFailed = false;
    soundMixer().setEndHook(nullptr);
}
