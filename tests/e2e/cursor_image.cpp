// Prints the cursor that the X server shows now: "WIDTHxHEIGHT+HOTX+HOTY HASH", the hash taken
// over the cursor's ARGB pixels, so that two readings show the same image exactly when they match.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  int eventBase = 0;
  int errorBase = 0;
  if (XFixesQueryExtension(display, &eventBase, &errorBase) == 0) {
    std::fprintf(stderr, "the X server has no XFIXES extension\n");
    return 2;
  }
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (image == nullptr) {
    std::fprintf(stderr, "no cursor image\n");
    return 2;
  }
  // FNV-1a over the pixels; Xlib hands each 32-bit pixel in an unsigned long.
  std::uint64_t hash = 14695981039346656037ull;
  const std::size_t count = static_cast<std::size_t>(image->width) * image->height;
  for (std::size_t i = 0; i < count; ++i) {
    const auto pixel = static_cast<std::uint32_t>(image->pixels[i]);
    for (int shift = 0; shift < 32; shift += 8) {
      hash ^= (pixel >> shift) & 0xFFu;
      hash *= 1099511628211ull;
    }
  }
  std::printf("%ux%u+%u+%u %016llx\n", static_cast<unsigned>(image->width),
              static_cast<unsigned>(image->height), static_cast<unsigned>(image->xhot),
              static_cast<unsigned>(image->yhot), static_cast<unsigned long long>(hash));
  XFree(image);
  XCloseDisplay(display);
  return 0;
}
