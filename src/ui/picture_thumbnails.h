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

// Thumbnail decodes run at most this many at a time, so that they leave the game its cores.
inline constexpr int kThumbnailThreads = 2;

class PictureThumbnails final : public QObject {
 public:
  // What each finished thumbnail is handed to, on the thread of this object: the path's index
  // and the thumbnail, a null image for a picture that could not be decoded in time.
  using Receiver = std::function<void(int, const QImage&)>;

  // Thumbnails are made by LoadImageIcon, each with its time budget from the start of its decode.
  PictureThumbnails();
  // Cancels what has not started and waits for the decodes under way, each bounded by its
  // budget; a thumbnail that has not been handed over by then never is.
  ~PictureThumbnails() override;

  // Queues the thumbnails of `paths` in their order and returns at once.
  void Load(const std::vector<std::filesystem::path>& paths, Receiver receiver);

 private:
  QThreadPool pool_;
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace grainbox
