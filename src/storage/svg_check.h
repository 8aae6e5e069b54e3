// The check an SVG document passes before it is decoded: it may refer to nothing but itself.
#pragma once

#include <string_view>

namespace grainbox {

// Whether the SVG document `bytes` refers only to its own elements, so that decoding it opens no
// file, folder, device or address. The check is over the bytes and errs on the side of refusal:
// - every href (href, xlink:href, any prefix) and every CSS url(...) must start with '#';
//   data: addresses are refused as well, since the picture inside one would be decoded unchecked;
// - no @import, no XInclude, and no declaration but comments, CDATA sections and the document
//   type of a standard SVG version without a subset (its DTD is never fetched), so no entity and
//   no default attribute can bring in text the check has not seen;
// - the text must be UTF-8, ASCII or Latin-1 (by its XML declaration): another encoding, a
//   compressed document or a control character could hide the words the check looks for;
// - no backslash, which could hide them from the CSS reader as an escape.
// Character references (&#117; and the like) are read as the characters they stand for.
[[nodiscard]] bool SvgIsSelfContained(std::string_view bytes);

}  // namespace grainbox
