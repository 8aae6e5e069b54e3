// The picture toolbar's thumbnails, decoded on worker threads so that the window never waits for
// a picture.
#pragma once

#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace grainbox {

// Thumbnail decodes run at most this many at a time, beside the game on the main thread.
inline constexpr int kThumbnailThreads = 2;

class PictureThumbnails final : public QObject {
 public:
  // Makes one thumbnail; the flag turns true when the decode is no longer wanted. It runs on a
  // worker thread, so it may use QImage but no QPixmap or QIcon.
  using Decoder = std::function<QImage(const std::filesystem::path&, const std::atomic<bool>&)>;
  // What each finished thumbnail is handed to, on the thread of this object: the path's index
  // and the thumbnail, a null image for a picture that could not be decoded in time.
  using Receiver = std::function<void(int, const QImage&)>;

  // The default decoder is LoadImageIcon with its time budget.
  explicit PictureThumbnails(Decoder decoder = {});
  // Cancels what has not started and waits for the decodes under way, each bounded by its
  // budget; a thumbnail that has not been handed over by then never is.
  ~PictureThumbnails() override;

  // Queues the thumbnails of `paths` in their order and returns at once.
  void Load(const std::vector<std::filesystem::path>& paths, Receiver receiver);
  // How many thumbnails have not been handed over yet.
  int Pending() const { return pending_; }

 private:
  Decoder decoder_;
  QThreadPool pool_;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  int pending_ = 0;
};

}  // namespace grainbox
