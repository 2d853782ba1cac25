#pragma once
// Colour schemes: three RGB triples (light, medium, dark).

#include <array>

namespace kv::core {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using ColorScheme = std::array<Rgb, 3>; // [0] colour 1 light, [1] colour 2 medium, [2] colour 3 dark

inline constexpr std::array<ColorScheme, 9> kColorSchemes = {{
    {{{205, 225, 255}, {170, 196, 240}, {54, 102, 187}}},
    {{{255, 215, 245}, {230, 180, 220}, {140, 80, 140}}},
    {{{250, 245, 200}, {235, 210, 170}, {180, 130, 31}}},
    {{{235, 236, 246}, {196, 196, 228}, {120, 118, 148}}},
    {{{225, 218, 202}, {207, 198, 182}, {132, 124, 96}}},
    {{{190, 255, 245}, {160, 230, 220}, {20, 140, 130}}},
    {{{222, 222, 222}, {202, 202, 202}, {112, 112, 112}}},
    {{{235, 245, 214}, {215, 225, 194}, {135, 164, 73}}},
    {{{238, 246, 221}, {198, 202, 180}, {125, 134, 108}}},
}};

// The grey palette of the authoring window.
inline constexpr ColorScheme kAuthoringScheme = {{{230, 230, 230}, {200, 200, 200}, {132, 132, 132}}};

} // namespace kv::core
