// Test servers on 127.0.0.1, started by a test on a free port and stopped when it ends: Debian's
// python3 http.server, or misbehaving_server.py in one of its modes.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace grainbox::testing {

class LocalServer {
 public:
  // The stock server over `root`.
  static QStringList Stock(const std::filesystem::path& root) {
    return {"-u",     "-m",        "http.server", "0",
            "--bind", "127.0.0.1", "--directory", QString::fromStdString(root.string())};
  }
  // Our own server in `mode`, serving the files of `folder`.
  static QStringList Misbehaving(const std::string& mode, const std::filesystem::path& folder) {
    return {QStringLiteral(GRAINBOX_TEST_SOURCE_DIR "/misbehaving_server.py"),
            QString::fromStdString(mode), QString::fromStdString(folder.string())};
  }

  explicit LocalServer(const QStringList& arguments) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process_.waitForStarted(5000)) throw std::runtime_error("server did not start");
    const QRegularExpression portText(QStringLiteral("port (\\d+)"));
    QString output;
    for (int attempt = 0; attempt < 50 && port_ == 0; ++attempt) {
      process_.waitForReadyRead(200);
      output += QString::fromUtf8(process_.readAllStandardOutput());
      const auto match = portText.match(output);
      if (match.hasMatch()) port_ = match.captured(1).toInt();
    }
    if (port_ == 0) throw std::runtime_error("server named no port");
  }
  ~LocalServer() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  int Port() const { return port_; }

 private:
  QProcess process_;
  int port_ = 0;
};

}  // namespace grainbox::testing
