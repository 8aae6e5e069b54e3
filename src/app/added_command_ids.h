// The ids of the added commands (undo, redo, the "Keys" box, the parallel motion). They lie in
// 9000 ... 9099, apart from the ids of the menus, toolbars and accelerator table (500 ... 599,
// 1000 ... 1999, 3000 ... 3999), and reach the window only through keys of their own: no menu
// item, button or accelerator of command_table.h sends them.
#pragma once

#include <cstdint>

namespace grainbox {

enum AddedCommandId : int32_t {
  CmdAddedFirst = 9000,
  CmdUndo = 9000,            // takes back the newest edit
  CmdRedo = 9001,            // makes again the edit taken back last
  CmdShowKeys = 9002,        // the "Keys" box: the added keys and what they do
  CmdParallelMotion = 9008,  // "ParallelMotion" on or off: the motion step in bands on every core
  CmdAddedLast = 9099,
};

inline constexpr bool IsAddedCommand(int32_t id) {
  return id >= CmdAddedFirst && id <= CmdAddedLast;
}

}  // namespace grainbox
