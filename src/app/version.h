// The program's version text and the title built from it: the one place the version is written.
// CMakeLists.txt reads kVersionNumber from this file for the project's version.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace grainbox {

namespace version_detail {

// A test build of another version sets GRAINBOX_VERSION_TEXT (the CMake option of that name).
#ifdef GRAINBOX_VERSION_TEXT
inline constexpr char kVersionNumber[] = GRAINBOX_VERSION_TEXT;
#else
inline constexpr char kVersionNumber[] = "5.2";
#endif
inline constexpr char kProductName[] = "Grainbox v";

// The two texts joined at compile time, with one terminating zero.
template <std::size_t N, std::size_t M>
constexpr std::array<char, N + M - 1> Join(const char (&first)[N], const char (&second)[M]) {
  std::array<char, N + M - 1> joined{};
  for (std::size_t i = 0; i + 1 < N; ++i) joined[i] = first[i];
  for (std::size_t i = 0; i < M; ++i) joined[N - 1 + i] = second[i];
  return joined;
}

inline constexpr auto kTitle = Join(kProductName, kVersionNumber);

}  // namespace version_detail

// Shown in the caption and the help box, and sent to the update check.
inline constexpr std::string_view kVersionText = version_detail::kVersionNumber;
// The program's name and version, the caption's first words.
inline constexpr std::string_view kTitleText(version_detail::kTitle.data(),
                                             version_detail::kTitle.size() - 1);

}  // namespace grainbox
