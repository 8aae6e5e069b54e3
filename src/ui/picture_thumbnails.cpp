// Picture thumbnails on a thread pool of their own, handed back through the event loop.
#include "ui/picture_thumbnails.h"

#include "ui/picture_decoder.h"

namespace grainbox {

PictureThumbnails::PictureThumbnails() {
  pool_.setMaxThreadCount(kThumbnailThreads);
}

PictureThumbnails::~PictureThumbnails() {
  cancelled_->store(true);
  pool_.clear();
  pool_.waitForDone();
}

void PictureThumbnails::Load(const std::vector<std::filesystem::path>& paths, Receiver receiver) {
  auto shared = std::make_shared<Receiver>(std::move(receiver));
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const int index = static_cast<int>(k);
    pool_.start([this, index, path = paths[k], shared, cancelled = cancelled_] {
      if (cancelled->load()) return;
      // The budget starts with the decode, not while the job waits in the queue.
      QImage thumbnail = LoadImageIcon(path, DecodeBudget::FromNow(cancelled.get()));
      // Queued to this object: it is alive while the pool runs (the destructor waits for it),
      // and deleting it drops whatever is still queued.
      QMetaObject::invokeMethod(
          this, [index, shared, thumbnail = std::move(thumbnail)] { (*shared)(index, thumbnail); },
          Qt::QueuedConnection);
    });
  }
}

}  // namespace grainbox
