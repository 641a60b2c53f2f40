/*
 * Synthesises the voice lines from constants alone, so their content is the same on each run.
 * Samples and mouth values follow one 0.35 s syllable curve, which keeps mouth and sound in step.
 */
#include "tools/lib/demo_voice.h"

#include <cmath>
#include <cstdio>
#include <utility>

std::vector<DemoVoiceLine> demoVoiceLines() {
    constexpr uint32_t kRate = kDemoVoiceRate;
    constexpr uint32_t kSamples = kRate * 7 / 10;
    std::vector<DemoVoiceLine> lines;
    // Three short "spoken" lines: a voice-like buzz (a fundamental and its first harmonics) gliding
    // down, in two syllables; the mouth opens with each syllable.
    const double pitches[3] = {150.0, 180.0, 125.0};
    for (int n = 0; n < 3; ++n) {
        DemoVoiceLine line;
        char name[16];
        std::snprintf(name, sizeof name, "hubvox%02d", n + 1);
        line.name = name;
        line.samples.resize(kSamples);
        double phase = 0;
        for (uint32_t i = 0; i < kSamples; ++i) {
            const double t = double(i) / kRate;
            const double f0 = pitches[n] * (1.0 - 0.25 * t);
            // Summed per sample because the pitch glides: 150 Hz falls to about 124 Hz by 0.7 s.
            phase += 2 * M_PI * f0 / kRate;
            const double syllable = std::sin(M_PI * std::fmod(t, 0.35) / 0.35);
            const double v = 7000.0 * syllable *
                             (std::sin(phase) + 0.5 * std::sin(2 * phase) + 0.3 * std::sin(3 * phase));
            // The peak stays below 7000 * 1.8 = 12600, within int16_t.
            line.samples[i] = int16_t(std::lround(v));
        }
        // 7717 * 30 / 11025 rounds down to 20 values, each from 0 to 30.
        for (uint32_t k = 0; k < kSamples * 30 / kRate; ++k)
            line.mouth.push_back(uint8_t(std::lround(30.0 * std::sin(M_PI * std::fmod(k / 30.0, 0.35) / 0.35))));
        lines.push_back(std::move(line));
    }
    return lines;
}
