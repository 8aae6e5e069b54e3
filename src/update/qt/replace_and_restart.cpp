// The executable swap and the detached start of the new process.
#include "update/qt/replace_and_restart.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include "update/executable_swap.h"

namespace grainbox {

bool ReplaceAndRestart(const std::filesystem::path& executable) {
  const SwapPlan plan = PlanSwap(executable);
  const bool installed = SwapExecutables(plan);
  // The path goes over as the program itself, so blanks in it cannot split it.
  const bool started =
      QProcess::startDetached(QString::fromStdString(plan.current.string()), QStringList(),
                              QString::fromStdString(executable.parent_path().string()));
  return installed && started;
}

}  // namespace grainbox
