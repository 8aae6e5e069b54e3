// The five mode cursors, read from the standard cursor files ":/cursors/<name>.cur" in the
// resources. Qt decodes the image from memory, so no temporary file is written; the hot spot
// comes from the file's directory entry, which the image decoder does not report.
#pragma once

#include <QByteArray>
#include <QCursor>
#include <QPoint>
#include <array>
#include <cstdint>
#include <optional>

#include "world/options.h"

namespace grainbox {

// Cursor resource names in the order of the modes 800 ... 804.
inline constexpr std::array<const char*, 5> kCursorNames = {"xcurerase", "xcurdraw", "xcurspout",
                                                            "xcurimage", "xcurselect"};

// The first image's hot spot in a cursor file (type 2), or nothing when the data is not one.
[[nodiscard]] std::optional<QPoint> CursorHotSpot(const QByteArray& data);

// A cursor from a cursor file's bytes, or nothing when it cannot be decoded.
[[nodiscard]] std::optional<QCursor> CursorFromData(const QByteArray& data);

struct ModeCursors {
  // One per mode 800 ... 804; a cursor that failed to load is empty.
  std::array<std::optional<QCursor>, 5> cursors;
};

// Loads the five cursors once; `folder` holds the files (":/cursors", or a folder on disk).
ModeCursors LoadCursors(const QString& folder = QStringLiteral(":/cursors"));

// What the playfield shows under the mouse.
enum class CursorChoice {
  Default,  // "CustomCursors" is 0: the platform's arrow
  Keep,     // a mode outside 800 ... 804: whatever was shown stays
  Mode,     // the mode's cursor (a blank cursor when it failed to load)
};
CursorChoice PlayfieldCursorChoice(const Options& options);

// The cursor to set on the playfield for CursorChoice::Mode.
QCursor ModeCursor(const ModeCursors& cursors, int32_t mode);

}  // namespace grainbox
