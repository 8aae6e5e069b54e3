// The program's texts, UTF-8 in std::string and std::string_view, as Qt takes them.
#pragma once

#include <QString>
#include <string_view>

namespace grainbox {

inline QString QtText(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace grainbox
