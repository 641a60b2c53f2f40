// Our stand-in for the CD-audio device of the multimedia control interface and for the auxiliary
// device that sets its volume. Track N of the disc is an audio file in the data directory's music
// folder: "music\trackNN.wav", ".flac" or ".ogg" (NN = two digits, 01..99), decoded as it plays, a
// render's worth at a time, and mixed with the sound device's output.
//
// A play runs the whole track once. A play asked with MCI_NOTIFY posts MM_MCINOTIFY
// (wParam MCI_NOTIFY_SUCCESSFUL, lParam the device id) to the main window's message queue when the
// track has played to its end; a stop, a close or a newer play posts nothing. A read that fails while
// the track plays (the decoder's error, or a file cut short: see SoundFileStream) ends the play where
// its samples stop, and the notice says MCI_NOTIFY_FAILURE instead. A missing or undecodable track
// file makes the play fail with an error code; nothing plays. A missing track gives one line to the log
// sink naming its ".wav" file, the first play of that track in a run only; when the folder holds the
// track in a format the device does not read (track03.mp3) the line goes instead to the notice sink,
// for the player, naming that file and the formats read. A track that is there but cannot be played
// (not a regular file, not decodable, a format the mixer cannot play, a read that fails while it
// plays) gives one line to the log at each play naming the file and the reason.
#pragma once

#include <cstdint>
#include <string>

// Commands.
inline constexpr uint32_t MCI_OPEN = 0x0803;
inline constexpr uint32_t MCI_CLOSE = 0x0804;
inline constexpr uint32_t MCI_PLAY = 0x0806;
inline constexpr uint32_t MCI_STOP = 0x0808;
inline constexpr uint32_t MCI_SET = 0x080D;
inline constexpr uint32_t MCI_SYSINFO = 0x0810;
inline constexpr uint32_t MCI_STATUS = 0x0814;

// Flags.
inline constexpr uint32_t MCI_NOTIFY = 0x1;
inline constexpr uint32_t MCI_WAIT = 0x2;
inline constexpr uint32_t MCI_FROM = 0x4;
inline constexpr uint32_t MCI_TO = 0x8;
inline constexpr uint32_t MCI_STATUS_ITEM = 0x100;
inline constexpr uint32_t MCI_SET_TIME_FORMAT = 0x400;
inline constexpr uint32_t MCI_SYSINFO_NAME = 0x400;
inline constexpr uint32_t MCI_OPEN_TYPE_ID = 0x1000;
inline constexpr uint32_t MCI_OPEN_TYPE = 0x2000;

inline constexpr uint32_t MCI_DEVTYPE_CD_AUDIO = 516;
inline constexpr uint32_t MCI_FORMAT_MILLISECONDS = 0;
inline constexpr uint32_t MCI_FORMAT_TMSF = 10;
inline constexpr uint32_t MCI_STATUS_MODE = 4;
inline constexpr uint32_t MCI_STATUS_CURRENT_TRACK = 8;
inline constexpr uint32_t MCI_MODE_STOP = 525;
inline constexpr uint32_t MCI_MODE_PLAY = 526;
inline constexpr uint32_t MCI_MODE_NOT_READY = 524;

// Errors (0 = success).
inline constexpr uint32_t MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr uint32_t MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr uint32_t MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr uint32_t MCIERR_FILE_NOT_FOUND = 275;
inline constexpr uint32_t MCIERR_OUTOFRANGE = 282;
inline constexpr uint32_t MCIERR_BAD_TIME_FORMAT = 293;
inline constexpr uint32_t MCIERR_INVALID_FILE = 296;
inline constexpr uint32_t MCIERR_MISSING_PARAMETER = 273;

// Parameter records, one per command (callback = window to notify, unused here).
struct MCI_GENERIC_PARMS {
    uint32_t dwCallback;
};
struct MCI_OPEN_PARMS {
    uint32_t dwCallback;
    uint32_t wDeviceID;       // out
    uint32_t lpstrDeviceType; // MCI_DEVTYPE_CD_AUDIO with MCI_OPEN_TYPE_ID
    const char* lpstrElementName;
    const char* lpstrAlias;
};
struct MCI_SET_PARMS {
    uint32_t dwCallback;
    uint32_t dwTimeFormat;
    uint32_t dwAudio;
};
// TMSF positions: track in bits 0-7, minutes 8-15, seconds 16-23, frames 24-31.
struct MCI_PLAY_PARMS {
    uint32_t dwCallback;
    uint32_t dwFrom;
    uint32_t dwTo;
};
struct MCI_STATUS_PARMS {
    uint32_t dwCallback;
    uint32_t dwReturn; // out
    uint32_t dwItem;
    uint32_t dwTrack;
};
struct MCI_SYSINFO_PARMS {
    uint32_t dwCallback;
    char* lpstrReturn;
    uint32_t dwRetSize;
    uint32_t dwNumber;
    uint32_t wDeviceType;
};

// MCI_OPEN, MCI_SYSINFO (device 0) and the device commands; 0 or an error code.
uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_OPEN_PARMS* params);
uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_SYSINFO_PARMS* params);
uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_GENERIC_PARMS* params);
uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_SET_PARMS* params);
uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_PLAY_PARMS* params);
uint32_t mciSendCommandA(uint32_t device, uint32_t command, uint32_t flags, MCI_STATUS_PARMS* params);
// The text of an error code, cut to fit; false for an unknown code.
bool mciGetErrorStringA(uint32_t error, char* text, uint32_t size);

// Auxiliary audio devices: one, the CD's volume control. Volume word: left in bits 0-15, right in
// 16-31, 0..0xFFFF each, linear.
inline constexpr uint32_t AUXCAPS_CDAUDIO = 1;
inline constexpr uint32_t MMSYSERR_NOERROR = 0;
inline constexpr uint32_t MMSYSERR_BADDEVICEID = 2;
inline constexpr uint32_t MMSYSERR_INVALPARAM = 11;
struct AUXCAPSA {
    uint16_t wMid;
    uint16_t wPid;
    uint32_t vDriverVersion;
    char szPname[32];
    uint16_t wTechnology;
    uint16_t wReserved1;
    uint32_t dwSupport;
};
uint32_t auxGetNumDevs();
uint32_t auxGetDevCapsA(uint32_t device, AUXCAPSA* caps, uint32_t size);
uint32_t auxGetVolume(uint32_t device, uint32_t* volume);
uint32_t auxSetVolume(uint32_t device, uint32_t volume);

// Where the tracks are: the data directory (a game path; its "music" folder holds the tracks).
void mciSetDataDirectory(const char* dataDirectory);
// The host path of track N's file: the first of the three kinds that opens as a regular file, else the
// first that is there at all (a FIFO, a directory...), else empty.
std::string mciTrackPath(uint32_t track);
// Where the device's log lines go (one line each, without a line break); null: nowhere.
using MciLogSink = void (*)(const char* line);
void mciSetLogSink(MciLogSink sink);
// Where the lines for the player go (the terminal); null: nowhere.
void mciSetNoticeSink(MciLogSink sink);
// Closes the device and forgets the decoded track and the volume (tests).
void mciReset();
