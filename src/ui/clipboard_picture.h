// A picture put on the clipboard as a 32-bit image, offered as image/png and image/bmp too, which
// is what X11 programs ask for.
#pragma once

class QClipboard;
class QImage;

namespace grainbox {

// Replaces the clipboard's content with `picture`; a null picture just empties it.
void PutPictureOnClipboard(QClipboard& clipboard, const QImage& picture);

}  // namespace grainbox
