// Writes the five focus soundscape loops as 16-bit stereo WAV files of equal length. Every
// tone fits a whole number of cycles into the loop and the noise is faded from its tail
// into its head, so each file loops without a seam; the noise generator is seeded, so the
// files are the same on every build.
//
//   pallamo_synthesize_soundscape_loops <output folder>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int sampleRate = 44'100;
constexpr double loopSeconds = 16;
constexpr double overlapSeconds = 1;

class Uniform {
public:
    explicit Uniform(std::uint64_t seed)
        : m_state(seed)
    {
    }
    double next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
    }

private:
    std::uint64_t m_state;
};

struct Tone {
    double frequency; // a multiple of 1/16 Hz
    double amplitude;
    double pan; // -1 left ... 1 right
};

struct Recipe {
    const char* name;
    std::vector<Tone> tones;
    double brown; // weight of brown noise
    double pink; // weight of pink noise
    double pulseRate; // amplitude pulse in Hz (a multiple of 1/16), 0 for none
    double pulseDepth;
    double gain;
};

void render(const Recipe& recipe, std::uint64_t seed, std::vector<double>& left, std::vector<double>& right)
{
    const std::size_t length = left.size();
    Uniform noiseLeft(seed * 2 + 1);
    Uniform noiseRight(seed * 2 + 2);
    double brownL = 0, brownR = 0;
    double pl[3] = {}, pr[3] = {};
    const double twoPi = 2 * std::numbers::pi;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        double l = 0, r = 0;
        for (const Tone& tone : recipe.tones) {
            const double s = tone.amplitude * std::sin(twoPi * tone.frequency * t);
            l += s * std::sqrt((1 - tone.pan) / 2);
            r += s * std::sqrt((1 + tone.pan) / 2);
        }
        const double wl = noiseLeft.next();
        const double wr = noiseRight.next();
        brownL = std::clamp(brownL * 0.995 + 0.02 * wl, -1.0, 1.0);
        brownR = std::clamp(brownR * 0.995 + 0.02 * wr, -1.0, 1.0);
        pl[0] = 0.99765 * pl[0] + 0.099046 * wl;
        pl[1] = 0.963 * pl[1] + 0.2965164 * wl;
        pl[2] = 0.57 * pl[2] + 1.0526913 * wl;
        pr[0] = 0.99765 * pr[0] + 0.099046 * wr;
        pr[1] = 0.963 * pr[1] + 0.2965164 * wr;
        pr[2] = 0.57 * pr[2] + 1.0526913 * wr;
        l += recipe.brown * 3 * brownL + recipe.pink * 0.18 * (pl[0] + pl[1] + pl[2] + 0.1848 * wl);
        r += recipe.brown * 3 * brownR + recipe.pink * 0.18 * (pr[0] + pr[1] + pr[2] + 0.1848 * wr);
        const double pulse = recipe.pulseRate > 0
            ? 1 - recipe.pulseDepth * (0.5 - 0.5 * std::cos(twoPi * recipe.pulseRate * t))
            : 1;
        left[i] = std::clamp(l * pulse * recipe.gain, -1.0, 1.0);
        right[i] = std::clamp(r * pulse * recipe.gain, -1.0, 1.0);
    }
}

void writeLE(std::ofstream& out, std::uint32_t value, int bytes)
{
    for (int b = 0; b < bytes; ++b)
        out.put(static_cast<char>((value >> (8 * b)) & 0xFF));
}

bool writeWav(const std::string& path, const std::vector<double>& left, const std::vector<double>& right,
    std::size_t frames)
{
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * 4);
    out.write("RIFF", 4);
    writeLE(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    writeLE(out, 16, 4);
    writeLE(out, 1, 2); // PCM
    writeLE(out, 2, 2);
    writeLE(out, sampleRate, 4);
    writeLE(out, sampleRate * 4, 4);
    writeLE(out, 4, 2);
    writeLE(out, 16, 2);
    out.write("data", 4);
    writeLE(out, dataBytes, 4);
    for (std::size_t i = 0; i < frames; ++i) {
        for (double v : { left[i], right[i] })
            writeLE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767))), 2);
    }
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Recipe> recipes {
        { "focus_base_pad", { { 110, 0.20, -0.3 }, { 164.8125, 0.12, 0.3 }, { 220, 0.08, 0 } }, 0.15, 0, 0, 0,
            0.8 },
        { "focus_dark_body", { { 55, 0.30, 0 }, { 82.5, 0.15, -0.2 } }, 0.35, 0, 0, 0, 0.8 },
        { "focus_bright_air", { { 1760, 0.02, -0.5 }, { 2637, 0.015, 0.5 } }, 0, 0.6, 0.0625, 0.3, 0.7 },
        { "focus_dense_texture", { { 330, 0.04, 0.4 } }, 0.2, 0.5, 0.25, 0.4, 0.7 },
        { "focus_soft_pulse", { { 220, 0.15, 0 }, { 440, 0.05, 0 } }, 0, 0, 1, 0.9, 0.8 },
    };
    const auto frames = static_cast<std::size_t>(sampleRate * loopSeconds);
    const auto overlap = static_cast<std::size_t>(sampleRate * overlapSeconds);
    std::uint64_t seed = 0x10F0C05ULL;
    for (const Recipe& recipe : recipes) {
        std::vector<double> left(frames + overlap), right(frames + overlap);
        render(recipe, seed++, left, right);
        // The tail after the loop fades into its head with equal power.
        for (std::size_t i = 0; i < overlap; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(overlap);
            left[i] = std::sqrt(t) * left[i] + std::sqrt(1 - t) * left[frames + i];
            right[i] = std::sqrt(t) * right[i] + std::sqrt(1 - t) * right[frames + i];
        }
        const std::string path = folder + "/" + recipe.name + ".wav";
        if (!writeWav(path, left, right, frames)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
