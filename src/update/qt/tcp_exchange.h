// One request and its answer on a TCP connection of its own, driven by Qt's event loop, with a
// time limit on every wait: the name lookup, the connection and each receive.
#pragma once

#include <QHostInfo>
#include <QObject>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace grainbox {

class TcpExchange : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    Answered,      // the server closed the connection, or the reader wanted no more
    NoConnection,  // the name did not resolve to an IPv4 address, or the connection failed
    Broken,        // a wait timed out or the connection failed after it was made
  };
  // Takes the next received bytes (at most 4096 at a time); returns whether it wants more.
  using Reader = std::function<bool(std::string_view bytes)>;

  TcpExchange(std::string host, uint16_t port, int timeoutMs, QObject* parent = nullptr);
  ~TcpExchange() override;

  // Looks the host up, connects to its first IPv4 address, sends `request` and hands what
  // arrives to `reader` until the exchange ends; then Finished follows from the event loop.
  void Start(std::string request, Reader reader);
  // Ends the exchange at once, without Finished.
  void Abort();

 signals:
  void Finished(grainbox::TcpExchange::Outcome outcome);

 private:
  void OnLookedUp(const QHostInfo& info);
  void OnConnected();
  void OnReadable();
  void OnTimeout();
  void OnError(QAbstractSocket::SocketError error);
  // Hands every buffered byte to the reader; false once the reader wants no more.
  bool Drain();
  void Finish(Outcome outcome);

  std::string host_;
  uint16_t port_;
  int timeoutMs_;
  std::string request_;
  Reader reader_;
  QTcpSocket socket_;
  QTimer timer_;
  int lookupId_ = -1;
  bool connected_ = false;
  bool done_ = false;
};

}  // namespace grainbox
