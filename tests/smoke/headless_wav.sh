#!/usr/bin/env bash
# A headless run with --wav writes the mixed sound of the run: a 16-bit mono WAV at 11025 Hz (the
# original's output) whose length is the virtual time the device was open: the boot movie's 12 frames
# of 1/15 s and the run's 30 game frames of 34 ms, well under 30 x 67 ms.
# The run frees what it took: a second run with the leak checker on finds nothing at exit.
# A 512 MiB music track (the demo's track, its sizes raised, the rest a sparse tail of silence) is
# decoded as it plays: the corridor's run with it peaks within 16 MiB of the same run with the demo's.
# usage: headless_wav.sh VUZ VUZTOOL OUTDIR
set -euo pipefail
vuz="$1"; vuztool="$2"; out="$3"
mkdir -p "$out"
"$vuztool" demo-data "$out/data" >/dev/null
ASAN_OPTIONS=detect_leaks=0 "$vuz" --headless --frames 30 --data "$out/data" --wav "$out/run.wav" >/dev/null
field() { od -An -t u"$2" -j "$1" -N "$2" "$out/run.wav" | tr -d ' '; }
[ "$(head -c 4 "$out/run.wav")" = RIFF ] || { echo "not a RIFF file"; exit 1; }
channels=$(field 22 2); rate=$(field 24 4); bits=$(field 34 2)
bytes=$(( $(stat -c %s "$out/run.wav") - 44 ))
frames=$(( bytes / 2 ))
echo "run.wav: $channels channel(s), $rate Hz, $bits bits, $frames frames"
[ "$channels" = 1 ] && [ "$rate" = 11025 ] && [ "$bits" = 16 ] || { echo "unexpected format"; exit 1; }
[ "$frames" -gt 0 ] && [ "$frames" -le $(( 30 * 67 * 11025 / 1000 )) ] || { echo "unexpected length"; exit 1; }
# The same run leaves nothing behind at exit (checked where the build has the leak checker and the
# machine lets it run).
leaks=$(ASAN_OPTIONS=detect_leaks=1 "$vuz" --headless --frames 30 --data "$out/data" 2>&1 >/dev/null) || {
    if grep -q "LeakSanitizer has encountered a fatal error" <<<"$leaks"; then
        echo "leak check not available here"
    else
        echo "$leaks" | grep -E "SUMMARY|Direct leak" | head -5; echo "the run leaks at exit"; exit 1
    fi
}
# The corridor (level 1) plays CD track 12 from its first frame; the huge track is read as the mixer asks
# for it.
if [ -x /usr/bin/time ]; then
    cp -r "$out/data" "$out/huge"
    track="$out/huge/music/track12.wav"
    bytes=$((512 * 1024 * 1024))
    le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) \
        $((($1 >> 16) & 255)) $((($1 >> 24) & 255)))"; }
    truncate -s $bytes "$track"
    le32 $((bytes - 8)) | dd of="$track" bs=1 seek=4 conv=notrunc status=none    # RIFF size
    le32 $((bytes - 44)) | dd of="$track" bs=1 seek=40 conv=notrunc status=none  # data size
    peak() { # data directory; prints the run's peak resident size in KiB
        ASAN_OPTIONS=detect_leaks=0 /usr/bin/time -f %M -o "$out/peak.txt" "$vuz" --headless --frames 30 \
            --level horror4 --data "$1" --wav "$out/corridor.wav" --log >"$out/corridor.log"
        cat "$out/peak.txt"
    }
    small=$(peak "$out/data")
    large=$(peak "$out/huge")
    if grep -q "music stops" "$out/corridor.log"; then echo "the huge track was not played"; exit 1; fi
    echo "peak resident size: ${small} KiB with the demo track, ${large} KiB with a 512 MiB track"
    [ "$large" -le $((small + 16 * 1024)) ] || { echo "the huge track is held in memory"; exit 1; }
    rm -rf "$out/huge"
else
    echo "peak memory check not available here (no /usr/bin/time)"
fi
