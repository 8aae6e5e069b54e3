// The game's short sounds: played asynchronously from ":/sounds/<name>.wav", one at a time.
// A sound asked for while another plays is skipped, never queued, and never cuts the playing
// one off. With no audio output every call is silent and reports nothing.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <string_view>

class QSoundEffect;

namespace grainbox {

class SoundPlayer final : public QObject {
 public:
  // `folder` is where the "<name>.wav" files are: a resource folder (":/sounds") or, for tests,
  // a folder on disk.
  explicit SoundPlayer(QString folder = QStringLiteral(":/sounds"), QObject* parent = nullptr);
  ~SoundPlayer() override;

  void Play(std::string_view name);
  void Stop();
  // A sound has been started and has not yet finished (it may still be loading).
  bool Busy() const;

 private:
  QSoundEffect* EffectFor(const QString& name);

  QString folder_;
  bool haveOutput_ = false;
  QHash<QString, QSoundEffect*> effects_;  // children of this object, made on first use
  QSoundEffect* current_ = nullptr;        // the one started last, until it stops
};

}  // namespace grainbox
