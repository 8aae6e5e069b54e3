// Sounds over QSoundEffect.
#include "ui/sound_player.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "ui/qt_text.h"

namespace grainbox {

// Plays one sound at a time by treating current_ as a turn that must be free before Play goes on.
// EffectFor makes an effect on first use and keeps it by name, and the handlers it connects free
// the turn when that effect stops or fails. Stop frees it directly. The audio output is looked for
// once, here; without one, Play returns before it looks up a file.
SoundPlayer::SoundPlayer(QString folder, QObject* parent)
    : QObject(parent),
      folder_(std::move(folder)),
      haveOutput_(!QMediaDevices::defaultAudioOutput().isNull()) {}

SoundPlayer::~SoundPlayer() = default;

QSoundEffect* SoundPlayer::EffectFor(const QString& name) {
  if (auto found = effects_.find(name); found != effects_.end()) return found.value();
  const QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".wav");
  QSoundEffect* effect = nullptr;
  if (QFile::exists(path)) {
    effect = new QSoundEffect(this);
    // A resource path needs the qrc scheme: ":/sounds/a.wav" becomes "qrc:/sounds/a.wav".
    effect->setSource(path.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + path)
                                                        : QUrl::fromLocalFile(path));
    // A sound that cannot be decoded or played ends its turn, so later ones are not blocked.
    connect(effect, &QSoundEffect::statusChanged, this, [this, effect] {
      if (effect->status() == QSoundEffect::Error && current_ == effect) current_ = nullptr;
    });
    connect(effect, &QSoundEffect::playingChanged, this, [this, effect] {
      // A stop reported while the file is still loading does not end the turn.
      if (!effect->isPlaying() && current_ == effect && effect->status() != QSoundEffect::Loading) {
        current_ = nullptr;
      }
    });
  }
  effects_.insert(name, effect);  // a missing file stays missing: no search at every step
  return effect;
}

bool SoundPlayer::Busy() const {
  return current_ != nullptr;
}

void SoundPlayer::Play(std::string_view name) {
  if (!haveOutput_ || Busy()) return;
  QSoundEffect* effect = EffectFor(QtText(name));
  if (effect == nullptr || effect->status() == QSoundEffect::Error) return;
  current_ = effect;
  effect->play();
}

void SoundPlayer::Stop() {
  for (QSoundEffect* effect : std::as_const(effects_)) {
    if (effect != nullptr) effect->stop();
  }
  // An effect stopped while loading would not pass the handler's test, so the turn is freed here.
  current_ = nullptr;
}

}  // namespace grainbox
