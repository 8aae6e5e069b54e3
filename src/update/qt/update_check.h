// "Online Update": asks the update server for a newer version, downloads it with a progress
// window, accepts it only with a valid signature of the configured publisher, and on the user's
// word closes the main window so that the program restarts into it. A copy that the system's
// package manager keeps is told of a newer version and downloads nothing.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "update/qt/progress_window.h"
#include "update/qt/tcp_exchange.h"
#include "update/qt/update_link.h"
#include "update/update_config.h"
#include "update/update_protocol.h"

namespace grainbox {

class UpdateCheck : public QObject {
  Q_OBJECT

 public:
  // Whether the package manager keeps an executable (IsPackageManaged); tests give their own.
  using PackageManagedTest = std::function<bool(const std::filesystem::path& executable)>;

  // `executable` is the running program's file: its name is asked for on the server, and the
  // download lands beside it, unless `packageManaged` says it is the package manager's: then a
  // newer version is only told of.
  UpdateCheck(UpdateLink& link, UpdateConfig config, std::filesystem::path executable,
              QObject* parent = nullptr, PackageManagedTest packageManaged = DefaultPackageTest());
  ~UpdateCheck() override;

  // Runs the check on Qt's event loop and returns at once; the messages, the questions and the
  // progress window follow as the server answers. Does nothing while a check runs.
  void CheckForUpdate(const QString& versionText);
  bool Running() const { return running_; }
  // Why the configured publisher certificate cannot serve (read when the check is made, with the
  // settings), or empty. While it is set, a check says so at once and asks the server nothing.
  const std::string& CertificateProblem() const { return certificate_.problem; }
  // The user accepted a verified download: ReplaceAndRestart is due after the event loop.
  bool RestartRequested() const { return restartRequested_; }
  // The progress window while the download runs, else null.
  ProgressWindow* Progress() const { return progress_; }

 signals:
  // A check has ended, whatever its outcome.
  void CheckEnded();

 private:
  void OnVersionAnswer(TcpExchange::Outcome outcome);
  void OnSizeAnswer(TcpExchange::Outcome outcome);
  void OnDownloadEnded(TcpExchange::Outcome outcome);
  void OnCancelled();
  // Starts an exchange whose answer is collected into answer_ up to kAnswerLimit bytes.
  void ExchangeAnswer(std::string request, void (UpdateCheck::*then)(TcpExchange::Outcome));
  TcpExchange* NewExchange();
  void DropExchange();
  // Closes the progress window and the partial file; deletes the partial file.
  void DropDownload();
  void Show(std::string_view text, MessageIcon icon);
  // A task-modal question with OK and Cancel: whether the user chose OK.
  bool Ask(std::string_view text, MessageIcon icon);
  void End();
  static PackageManagedTest DefaultPackageTest();

  UpdateLink& link_;
  UpdateConfig config_;
  TrustedCertificate certificate_;
  std::filesystem::path executable_;
  PackageManagedTest packageManaged_;
  UpdateFiles files_;
  std::string versionText_;
  bool running_ = false;
  bool restartRequested_ = false;

  TcpExchange* exchange_ = nullptr;
  std::string answer_;
  // The download in progress.
  QPointer<ProgressWindow> progress_;
  std::ofstream file_;
  std::unique_ptr<DownloadReceiver> receiver_;
  uint64_t announced_ = 0;
  bool writeFailed_ = false;
};

}  // namespace grainbox
