// The id of every command that a menu item, a toolbar button or a key sends to the main window.
#pragma once

#include <cstdint>

namespace grainbox {

enum CommandId : int32_t {
  CmdSettings = 506,  // the face of the "Settings" button: the same as CmdShowStatus
  CmdOpen = 507,
  CmdSaveAs = 508,
  CmdPlay = 509,
  CmdRestart = 510,
  CmdFaster = 511,
  CmdSlower = 512,
  CmdImportScale = 513,
  CmdSounds = 514,
  CmdPrint = 515,
  CmdDrawBarrier = 516,
  CmdSelect = 517,
  CmdCutAll = 518,
  CmdCutBarriers = 519,
  CmdCutParticles = 520,
  CmdCutImports = 521,
  CmdSpoutSand = 522,  // ... CmdSpoutVirus: spout kind = id - CmdSpoutSand
  CmdSpoutVirus = 530,
  CmdHelp = 534,
  CmdSeparator = 535,  // every separator of the context and selection menus
  CmdShowStatus = 536,
  CmdCompactParticles = 537,
  CmdRemoveAllParticles = 538,
  CmdAddDefaultBarriers = 539,
  CmdRemoveAllBarriers = 541,
  CmdAddDefaultStreams = 542,
  CmdRemoveMostRecentStream = 543,
  CmdRemoveAllStreams = 544,
  CmdSettingsSummary = 545,
  CmdBackgroundColor = 547,
  CmdEditDrawWidth = 548,
  CmdEditEraseWidth = 549,
  CmdEditMaxParticles = 550,
  CmdZoomAtCursor = 551,
  CmdParticleSample = 552,
  CmdAllowMixing = 553,
  CmdEditImportScale = 554,
  CmdStartEmpty = 555,
  CmdCustomCursors = 556,
  CmdAutoSave = 557,
  CmdOnlineUpdate = 558,
  CmdAskConfirmation = 559,
  CmdLandscape = 560,
  CmdCapture = 561,
  CmdToggleEraseWidth = 562,
  CmdLocalHelp = 563,
  CmdResetImportScale = 568,
  CmdSpoutCloud = 569,
  CmdFullCount = 570,
  CmdSelectionCancel = 571,
  CmdSelectionCopy = 572,
  CmdSelectionEraseAll = 573,
  CmdSelectionEraseBarriers = 574,
  CmdSelectionEraseParticles = 575,
  CmdSelectionEraseImports = 576,
  CmdTrace = 586,
  CmdGamesFirst = 1000,  // 1000: "No game files found!"; 1001 ...: the listed games
  CmdGamesLast = 1999,
  CmdPicturesFirst = 3000,  // 3000 + i: picture button i (from 1)
  CmdPicturesLast = 3999,
};

inline constexpr bool IsGamesCommand(int32_t id) {
  return id >= CmdGamesFirst && id <= CmdGamesLast;
}
inline constexpr bool IsPictureCommand(int32_t id) {
  return id >= CmdPicturesFirst && id <= CmdPicturesLast;
}

}  // namespace grainbox
