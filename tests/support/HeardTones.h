#pragma once

#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <span>
#include <vector>

namespace vexel::testing {

// What a recording sounds, 10 ms at a time: silence, one of the given tones,
// or something else (two tones meeting, a cut). Tones at whole hundreds of Hz
// fill a 10 ms window with whole cycles and are told apart exactly.
class HeardTones {
public:
    static constexpr int sampleRate = 44100;
    static constexpr std::size_t window = sampleRate / 100;
    static constexpr int silence = -1;
    static constexpr int other = -2;

    HeardTones(std::span<const float> samples, std::span<const double> frequencies) {
        for (std::size_t start = 0; start + window <= samples.size(); start += window) {
            windows_.push_back(classify(samples.subspan(start, window), frequencies));
        }
    }

    std::size_t windowCount() const { return windows_.size(); }
    // Silence, other, or the index of the tone heard in window w.
    int at(std::size_t w) const { return windows_[w]; }
    bool sounds(std::size_t w) const { return windows_[w] != silence; }

    // The first window at or after `from` for which `wanted` holds.
    template <typename Wanted>
    std::optional<std::size_t> find(std::size_t from, Wanted wanted) const {
        for (std::size_t w = from; w < windows_.size(); ++w) {
            if (wanted(windows_[w])) {
                return w;
            }
        }
        return std::nullopt;
    }
    // The last window before `to` for which `wanted` holds.
    template <typename Wanted>
    std::optional<std::size_t> findLast(std::size_t to, Wanted wanted) const {
        for (std::size_t w = std::min(to, windows_.size()); w-- > 0;) {
            if (wanted(windows_[w])) {
                return w;
            }
        }
        return std::nullopt;
    }

    static double seconds(std::size_t windows) { return static_cast<double>(windows) / 100.0; }

private:
    static int classify(std::span<const float> samples, std::span<const double> frequencies) {
        double energy = 0;
        for (float sample : samples) {
            energy += double(sample) * sample;
        }
        const double n = static_cast<double>(samples.size());
        if (energy / n < 1e-4) { // quieter than -40 dB full scale
            return silence;
        }
        for (std::size_t k = 0; k < frequencies.size(); ++k) {
            // Goertzel: a pure tone at the frequency holds all the energy.
            const double coefficient =
                2 * std::cos(2 * std::numbers::pi * frequencies[k] / sampleRate);
            double previous = 0;
            double before = 0;
            for (float sample : samples) {
                const double next = sample + coefficient * previous - before;
                before = previous;
                previous = next;
            }
            const double power =
                previous * previous + before * before - coefficient * previous * before;
            if (2 * power / (n * energy) > 0.8) {
                return static_cast<int>(k);
            }
        }
        return other;
    }

    std::vector<int> windows_;
};

} // namespace vexel::testing
