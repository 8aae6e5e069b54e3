// The update check's steps, each started by the answer to the one before.
#include "update/qt/update_check.h"

#include <QApplication>
#include <system_error>

#include "update/package_managed.h"
#include "update/signature.h"

namespace grainbox {
namespace {

// Drives an update through three server exchanges on Qt's event loop: version, size, then the
// download itself. Each handler first drops its finished exchange, then either ends the check with
// a message or starts the next request, so at most one exchange is held. The short answers gather
// in answer_, while the download streams through receiver_ into a partial file that gets its final
// name only after its signature is verified. Paths that finish a check go through End, which
// allows the next one.
constexpr std::string_view kCaption = "Online Update";

// Failure is ignored through the error code, which also keeps the call from throwing; a file that
// is not there is a normal case.
void RemoveFile(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove(path, error);
}

}  // namespace

// certificate_ is read from config_, not from the moved-from parameter, so config_ must stay
// declared before certificate_ in the class.
UpdateCheck::UpdateCheck(UpdateLink& link, UpdateConfig config, std::filesystem::path executable,
                         QObject* parent, PackageManagedTest packageManaged)
    : QObject(parent),
      link_(link),
      config_(std::move(config)),
      certificate_(ReadTrustedCertificate(config_)),
      executable_(std::move(executable)),
      packageManaged_(std::move(packageManaged)) {}

UpdateCheck::PackageManagedTest UpdateCheck::DefaultPackageTest() {
  return [](const std::filesystem::path& executable) { return IsPackageManaged(executable); };
}

// receiver_ exists only while a download is under way, so it tells whether a window and a partial
// file are left to clear up. CheckEnded is not emitted here.
UpdateCheck::~UpdateCheck() {
  DropExchange();
  if (receiver_) DropDownload();
}

void UpdateCheck::CheckForUpdate(const QString& versionText) {
  if (running_) return;
  running_ = true;
  if (!certificate_.problem.empty()) {
    // No download could be accepted: the server is not asked for one.
    const std::string text = "Online Update is not available: the update certificate \"" +
                             config_.certificateFile + "\" cannot be used (" +
                             certificate_.problem + ").";
    link_.ShowCenteredMessage(text, kCaption, MessageButtons::Ok, MessageIcon::Warning);
    End();
    return;
  }
  versionText_ = versionText.toStdString();
  files_ = MakeUpdateFiles(config_, executable_);
  ExchangeAnswer(VersionRequest(files_.versionUrl), &UpdateCheck::OnVersionAnswer);
}

TcpExchange* UpdateCheck::NewExchange() {
  DropExchange();
  std::string host = config_.host;
  if (host.size() > kTextLimit) host.resize(kTextLimit);
  exchange_ = new TcpExchange(std::move(host), config_.port, config_.timeoutMs, this);
  return exchange_;
}

// Deletion is deferred because the handlers call this from the exchange's own Finished signal,
// where deleting the sender at once would destroy an object still in use.
void UpdateCheck::DropExchange() {
  if (exchange_ == nullptr) return;
  exchange_->Abort();
  exchange_->deleteLater();
  exchange_ = nullptr;
}

void UpdateCheck::ExchangeAnswer(std::string request,
                                 void (UpdateCheck::*then)(TcpExchange::Outcome)) {
  answer_.clear();
  TcpExchange* exchange = NewExchange();
  connect(exchange, &TcpExchange::Finished, this, then);
  exchange->Start(std::move(request), [this](std::string_view bytes) {
    // The append never passes the limit, so the subtraction cannot wrap. With 4000 bytes held and
    // 200 arriving, 96 are added and the false returned below asks for no more.
    answer_.append(bytes.substr(0, kAnswerLimit - answer_.size()));
    return answer_.size() < kAnswerLimit;
  });
}

void UpdateCheck::OnVersionAnswer(TcpExchange::Outcome outcome) {
  DropExchange();
  // Any outcome but NoConnection still has its answer read; 0 stands for both no answer and no
  // usable number.
  const double version = outcome == TcpExchange::Outcome::NoConnection ? 0 : ServerVersion(answer_);
  if (version == 0) {
    Show("Update information not available!", MessageIcon::Warning);
    End();
    return;
  }
  if (!IsNewerVersion(version, versionText_)) {
    Show("You have the latest update!", MessageIcon::Information);
    End();
    return;
  }
  // Replacing a file the package manager owns would break the package (its checksums, its
  // removal) and leave files no package owns; the package manager brings the new version.
  if (packageManaged_ && packageManaged_(executable_)) {
    Show(kPackageManagedUpdateText, MessageIcon::Information);
    End();
    return;
  }
  if (!Ask("Update available. Download and install?", MessageIcon::Question)) {
    End();
    return;
  }
  // Leftovers go only once the user agrees, including a verified download whose installation was
  // declined in an earlier check.
  RemoveFile(files_.download);
  RemoveFile(files_.partial);
  ExchangeAnswer(SizeRequest(files_.downloadUrl), &UpdateCheck::OnSizeAnswer);
}

void UpdateCheck::OnSizeAnswer(TcpExchange::Outcome outcome) {
  DropExchange();
  const int64_t announced =
      outcome == TcpExchange::Outcome::NoConnection ? 0 : AnnouncedLength(answer_);
  if (announced <= 0) {
    Show("Download file Not found!", MessageIcon::Warning);
    End();
    return;
  }
  announced_ = static_cast<uint64_t>(announced);
  // A download above the ceiling could never be accepted: it is refused before it starts.
  if (announced_ <= kDownloadCeiling) {
    file_.open(files_.partial, std::ios::binary | std::ios::trunc);
  }
  // One test covers two cases: the open failed, or it was skipped because the length is above the
  // ceiling, as 134217729 bytes would be.
  if (!file_.is_open()) {
    RemoveFile(files_.partial);
    Show("Download of updated version failed!", MessageIcon::Warning);
    End();
    return;
  }
  receiver_ = std::make_unique<DownloadReceiver>(announced_);
  writeFailed_ = false;

  progress_ = new ProgressWindow(link_.MainWindow());
  progress_->setAttribute(Qt::WA_DeleteOnClose);
  connect(progress_, &ProgressWindow::Cancelled, this, &UpdateCheck::OnCancelled);
  progress_->show();
  progress_->activateWindow();
  progress_->repaint();

  TcpExchange* exchange = NewExchange();
  connect(exchange, &TcpExchange::Finished, this, &UpdateCheck::OnDownloadEnded);
  exchange->Start(DownloadRequest(files_.downloadUrl), [this](std::string_view bytes) {
    // The view holds only until the next Take, so it is written at once. It leaves out the header
    // block and anything past the announced length.
    const std::string_view body = receiver_->Take(bytes);
    file_.write(body.data(), static_cast<std::streamsize>(body.size()));
    if (!file_) {
      writeFailed_ = true;
      return false;
    }
    if (progress_)
      progress_->SetPosition(ProgressPosition(receiver_->ResponseLength(), announced_));
    return !receiver_->Finished();
  });
}

void UpdateCheck::OnCancelled() {
  // The exchange goes first, since its callback uses receiver_ and file_, which DropDownload then
  // resets and closes.
  DropExchange();
  DropDownload();
  End();
}

void UpdateCheck::DropDownload() {
  if (progress_) progress_->Dismiss();
  progress_ = nullptr;
  file_.close();
  RemoveFile(files_.partial);
  receiver_.reset();
}

void UpdateCheck::OnDownloadEnded(TcpExchange::Outcome outcome) {
  DropExchange();
  if (progress_) progress_->Dismiss();
  progress_ = nullptr;
  file_.close();
  // Tested after the close, which flushes the buffer and can itself fail, for instance on a full
  // disk.
  const bool failed = writeFailed_ || file_.fail();
  const bool empty = receiver_->ResponseLength() == 0;
  receiver_.reset();
  if (outcome == TcpExchange::Outcome::NoConnection) {
    RemoveFile(files_.partial);
    QApplication::beep();
    End();
    return;
  }
  // A short or endless answer leaves a file that its signature does not match.
  const bool verified =
      !failed && !empty &&
      VerifySignedFile(files_.partial, certificate_.pem, config_.publisher, kDownloadCeiling);
  std::error_code error;
  if (verified) std::filesystem::rename(files_.partial, files_.download, error);
  if (!verified || error) {
    RemoveFile(files_.partial);
    Show("Download of updated version failed!", MessageIcon::Warning);
    End();
    return;
  }
  if (!Ask("Download complete. Install and restart?", MessageIcon::Warning)) {
    End();
    return;
  }
  // Set before the main window closes, because closing ends the event loop and the flag is read
  // after it.
  restartRequested_ = true;
  End();
  link_.CloseMainWindow();
}

void UpdateCheck::Show(std::string_view text, MessageIcon icon) {
  link_.ShowCenteredMessage(text, kCaption, MessageButtons::Ok, icon);
}

bool UpdateCheck::Ask(std::string_view text, MessageIcon icon) {
  return link_.AskTaskModal(text, kCaption, MessageButtons::OkCancel, icon) == MessageResult::Ok;
}

void UpdateCheck::End() {
  // Cleared before the signal, so that a slot called directly by it can start a new check.
  running_ = false;
  emit CheckEnded();
}

}  // namespace grainbox
