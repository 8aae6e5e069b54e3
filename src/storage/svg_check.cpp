// The self-containment check of SVG documents, over their bytes.
#include "storage/svg_check.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace grainbox {
namespace {

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The character a reference between '&' and ';' stands for, or nothing for a reference the XML
// reader would not take without a DOCTYPE (which the check refuses anyway).
std::optional<uint32_t> ReferencedCharacter(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, char>, 5> kPredefined{
      {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}}};
  for (const auto& [entity, character] : kPredefined) {
    if (name == entity) return static_cast<uint32_t>(character);
  }
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  uint32_t code = 0;
  for (const char c : digits) {
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      digit = static_cast<uint32_t>(Lower(c) - 'a' + 10);
    } else {
      return std::nullopt;
    }
    code = code * (hex ? 16 : 10) + digit;
  }
  if (code > 0x10FFFF) return std::nullopt;
  return code;
}

// Only an ASCII-compatible encoding keeps the words the check looks for as the bytes it reads.
bool DeclaresReadableEncoding(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (bytes.substr(0, 5) != "<?xml") return true;  // no declaration: UTF-8
  const std::size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return false;
  const std::string_view declaration = bytes.substr(0, end);
  std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return true;
  at = SkipBlanks(declaration, at + 8);
  if (at >= declaration.size() || declaration[at] != '=') return false;
  at = SkipBlanks(declaration, at + 1);
  if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\'')) {
    return false;
  }
  const std::size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string_view::npos) return false;
  std::string name;
  for (const char c : declaration.substr(at + 1, close - at - 1)) name.push_back(Lower(c));
  return name == "utf-8" || name == "us-ascii" || name == "iso-8859-1";
}

// The document as the checks read it: references replaced by their characters (a character
// beyond ASCII as '?'), letters in lower case since CSS ignores case. Nothing for a document
// with a control character, a backslash or a reference the XML reader would refuse.
std::optional<std::string> Normalised(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const char c = bytes[k];
    if ((static_cast<unsigned char>(c) < 0x20 && !IsBlank(c)) || c == '\\') return std::nullopt;
    if (c != '&') {
      text.push_back(Lower(c));
      continue;
    }
    const std::size_t end = bytes.find(';', k);
    if (end == std::string_view::npos) return std::nullopt;
    const std::optional<uint32_t> code = ReferencedCharacter(bytes.substr(k + 1, end - k - 1));
    if (!code || (*code < 0x20 && !IsBlank(static_cast<char>(*code))) || *code == '\\') {
      return std::nullopt;
    }
    text.push_back(*code < 0x80 ? Lower(static_cast<char>(*code)) : '?');
    k = end;
  }
  return text;
}

// Whether every `word` followed by `opening` (blanks allowed around it) goes on with a '#',
// after an optional quote (`quoteRequired`: a quote must come first).
bool EveryReferenceIsLocal(std::string_view text, std::string_view word, char opening,
                           bool quoteRequired) {
  for (std::size_t at = text.find(word); at != std::string_view::npos;
       at = text.find(word, at + 1)) {
    std::size_t k = SkipBlanks(text, at + word.size());
    if (k >= text.size() || text[k] != opening) continue;  // another word, such as "hreflang"
    k = SkipBlanks(text, k + 1);
    if (k < text.size() && (text[k] == '"' || text[k] == '\'')) {
      ++k;
    } else if (quoteRequired) {
      return false;
    }
    if (k >= text.size() || text[k] != '#') return false;
  }
  return true;
}

// A quoted literal at `at`: its text, and `at` moved past it.
std::optional<std::string_view> QuotedLiteral(std::string_view text, std::size_t& at) {
  if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
  const std::size_t close = text.find(text[at], at + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view literal = text.substr(at + 1, close - at - 1);
  at = close + 1;
  return literal;
}

// Whether `declaration` (what follows "<!", in lower case) is the document type declaration of
// a standard SVG version with no subset of its own: it names a DTD that the XML reader never
// fetches and adds nothing to the document. Any other declaration could.
bool IsStandardSvgDoctype(std::string_view declaration) {
  static constexpr std::array<std::string_view, 6> kPublicIds{
      "-//w3c//dtd svg 1.0//en",      "-//w3c//dtd svg 20010904//en",
      "-//w3c//dtd svg 1.1//en",      "-//w3c//dtd svg 1.1 basic//en",
      "-//w3c//dtd svg 1.1 tiny//en", "-//w3c//dtd svg 1.2 tiny//en"};
  const auto keyword = [&declaration](std::size_t& at, std::string_view word) {
    if (declaration.substr(at, word.size()) != word) return false;
    at += word.size();
    const std::size_t after = SkipBlanks(declaration, at);
    const bool separated = after > at;
    at = after;
    return separated;
  };
  std::size_t at = 0;
  if (!keyword(at, "doctype") || !keyword(at, "svg") || !keyword(at, "public")) return false;
  const std::optional<std::string_view> publicId = QuotedLiteral(declaration, at);
  if (!publicId || std::find(kPublicIds.begin(), kPublicIds.end(), *publicId) == kPublicIds.end()) {
    return false;
  }
  at = SkipBlanks(declaration, at);
  if (!QuotedLiteral(declaration, at)) return false;
  at = SkipBlanks(declaration, at);
  return at < declaration.size() && declaration[at] == '>';
}

}  // namespace

bool SvgIsSelfContained(std::string_view bytes) {
  if (!DeclaresReadableEncoding(bytes)) return false;
  const std::optional<std::string> normalised = Normalised(bytes);
  if (!normalised) return false;
  const std::string_view text = *normalised;
  bool doctype = false;
  for (std::size_t at = text.find("<!"); at != std::string_view::npos;
       at = text.find("<!", at + 1)) {
    const std::string_view rest = text.substr(at + 2);
    if (rest.substr(0, 2) == "--" || rest.substr(0, 7) == "[cdata[") continue;
    if (doctype || !IsStandardSvgDoctype(rest)) return false;
    doctype = true;
  }
  if (text.find("@import") != std::string_view::npos) return false;
  if (text.find("xinclude") != std::string_view::npos) return false;
  return EveryReferenceIsLocal(text, "href", '=', true) &&
         EveryReferenceIsLocal(text, "url", '(', false);
}

}  // namespace grainbox
