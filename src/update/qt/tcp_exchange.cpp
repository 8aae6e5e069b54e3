// The TCP exchange on Qt's sockets.
#include "update/qt/tcp_exchange.h"

#include <QHostAddress>
#include <QNetworkProxy>

namespace grainbox {

namespace {
// Carries one request and its answer over a socket as a chain of event-loop callbacks: lookup,
// connection, write, then reads passed to the reader. A single-shot timer is restarted at each
// step, so the limit bounds one wait and not the whole exchange. Finish and Abort set done_, and a
// handler that finds it set returns without acting. Nothing resets done_ or connected_, so an
// object serves one Start.
constexpr qint64 kReceiveSize = 4096;
}

TcpExchange::TcpExchange(std::string host, uint16_t port, int timeoutMs, QObject* parent)
    : QObject(parent), host_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {
  // The requests go straight to the server, whatever proxy the environment names.
  socket_.setProxy(QNetworkProxy::NoProxy);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &TcpExchange::OnTimeout);
  connect(&socket_, &QTcpSocket::connected, this, &TcpExchange::OnConnected);
  connect(&socket_, &QTcpSocket::readyRead, this, &TcpExchange::OnReadable);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &TcpExchange::OnError);
  connect(&socket_, &QTcpSocket::disconnected, this, [this] {
    if (done_) return;
    Drain();
    Finish(Outcome::Answered);
  });
}

TcpExchange::~TcpExchange() {
  Abort();
}

void TcpExchange::Start(std::string request, Reader reader) {
  request_ = std::move(request);
  reader_ = std::move(reader);
  timer_.start(timeoutMs_);
  lookupId_ = QHostInfo::lookupHost(QString::fromStdString(host_), this, &TcpExchange::OnLookedUp);
}

void TcpExchange::Abort() {
  // Set before the socket is aborted, because abort() can emit disconnected synchronously and that
  // handler would otherwise call Finish.
  done_ = true;
  timer_.stop();
  if (lookupId_ >= 0) QHostInfo::abortHostLookup(lookupId_);
  lookupId_ = -1;
  socket_.abort();
}

void TcpExchange::OnLookedUp(const QHostInfo& info) {
  // The lookup has delivered its result, so Abort has none left to cancel.
  lookupId_ = -1;
  if (done_) return;
  // A failed lookup has an empty address list and falls through to NoConnection, as does a host
  // with IPv6 addresses only.
  for (const QHostAddress& address : info.addresses()) {
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
      timer_.start(timeoutMs_);
      socket_.connectToHost(address, port_);
      return;
    }
  }
  Finish(Outcome::NoConnection);
}

void TcpExchange::OnConnected() {
  if (done_) return;
  connected_ = true;
  socket_.write(request_.data(), static_cast<qint64>(request_.size()));
  timer_.start(timeoutMs_);
}

void TcpExchange::OnReadable() {
  if (done_) return;
  timer_.start(timeoutMs_);
  if (!Drain()) Finish(Outcome::Answered);
}

bool TcpExchange::Drain() {
  char buffer[kReceiveSize];
  while (!done_ && socket_.bytesAvailable() > 0) {
    const qint64 got = socket_.read(buffer, kReceiveSize);
    if (got <= 0) break;
    // With 10000 bytes buffered the reader is called with 4096, 4096 and 1808 bytes, unless it
    // declines earlier.
    if (!reader_(std::string_view(buffer, static_cast<std::size_t>(got)))) return false;
  }
  return true;
}

void TcpExchange::OnTimeout() {
  if (done_) return;
  Finish(connected_ ? Outcome::Broken : Outcome::NoConnection);
}

void TcpExchange::OnError(QAbstractSocket::SocketError error) {
  if (done_) return;
  if (!connected_) {
    Finish(Outcome::NoConnection);
    return;
  }
  // A close by the server ends the answer; what it sent before still counts.
  const bool more = Drain();
  if (!more || error == QAbstractSocket::RemoteHostClosedError) {
    Finish(Outcome::Answered);
  } else {
    Finish(Outcome::Broken);
  }
}

void TcpExchange::Finish(Outcome outcome) {
  if (done_) return;
  Abort();
  // Announced from the event loop, so that the receiver may delete this exchange.
  QTimer::singleShot(0, this, [this, outcome] { emit Finished(outcome); });
}

}  // namespace grainbox
