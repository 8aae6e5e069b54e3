// What a picture file must pass before a decoder sees it: the read that never blocks and never
// takes more than its bound, and the SVG check that lets a document refer only to itself.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "storage/picture_file.h"
#include "storage/svg_check.h"
#include "support/scratch_folder.h"

namespace grainbox::testing {
namespace {

// ---- the read

TEST(PictureFile, ReadsARegularFileWhole) {
  ScratchFolder folder;
  // The eight signature bytes hold both \r\n and \n, so a total of 8 + 4 = 12 also shows that no
  // line ending was translated.
  WriteText(folder / "p.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
  const PictureFileBytes read = ReadPictureFile(folder / "p.png");
  EXPECT_EQ(read.status, PictureReadStatus::Read);
  EXPECT_EQ(read.bytes.size(), 12u);
}

TEST(PictureFile, RefusesWhatIsNoOrdinaryFileWithoutWaiting) {
  // A pipe without a writer would block an ordinary open for ever, one with a silent writer every
  // read; /proc/kmsg reports itself as a regular file and blocks its reader until the kernel logs.
  ScratchFolder folder;
  ASSERT_EQ(mkfifo((folder / "pipe.png").c_str(), 0600), 0);
  // On Linux, opening a pipe for reading and writing succeeds at once without a partner. While
  // this descriptor is open the pipe has a writer, so a plain read would wait for data and not see
  // the end of the file.
  const int writer = open((folder / "pipe.png").c_str(), O_RDWR | O_NONBLOCK);  // stays silent
  // The rule applies to what a link leads to: these names are links, and their targets decide the
  // outcome.
  std::filesystem::create_symlink(folder / "pipe.png", folder / "link.png");
  std::filesystem::create_symlink("/proc/kmsg", folder / "kmsg.png");
  // This one could be read to its end without blocking, yet it is refused too. Files in /proc
  // report themselves as regular, so the file type alone does not tell them apart.
  std::filesystem::create_symlink("/proc/self/status", folder / "status.png");
  // Reading this device never reaches an end.
  std::filesystem::create_symlink("/dev/zero", folder / "zero.png");
  std::filesystem::create_directories(folder / "folder.png");
  for (const char* name :
       {"pipe.png", "link.png", "kmsg.png", "status.png", "zero.png", "folder.png"}) {
    const PictureFileBytes read = ReadPictureFile(folder / name);
    EXPECT_EQ(read.status, PictureReadStatus::NotARegularFile) << name;
    EXPECT_TRUE(read.bytes.empty()) << name;
  }
  // A missing file has its own status, so callers can tell it from something that exists but is no
  // ordinary file.
  EXPECT_EQ(ReadPictureFile(folder / "missing.png").status, PictureReadStatus::Unreadable);
  // Closed after the loop, because the pipe cases need the silent writer during the reads. A
  // failed open gives -1 and leaves nothing to close.
  if (writer >= 0) close(writer);
}

TEST(PictureFile, AFileLongerThanTheBoundIsRefusedWhateverItsStart) {
  ScratchFolder folder;
  WriteText(folder / "big.png", "\x89PNG");
  // Growing the file fills it with zero bytes, so the PNG start is followed by nothing a decoder
  // could use. Size decides here, not content.
  std::filesystem::resize_file(folder / "big.png", 1 << 20);
  // The bound is inclusive: 1048576 bytes pass with a bound of 1048576 and fail with 1048575.
  EXPECT_EQ(ReadPictureFile(folder / "big.png", 1 << 20).status, PictureReadStatus::Read);
  EXPECT_EQ(ReadPictureFile(folder / "big.png", (1 << 20) - 1).status, PictureReadStatus::TooLarge);
  // A sparse file of many gigabytes costs one bound's worth of reading.
  std::filesystem::resize_file(folder / "big.png", int64_t{8} << 30);
  // No bound is passed, so the default applies, and 8 GiB lies above it.
  EXPECT_EQ(ReadPictureFile(folder / "big.png").status, PictureReadStatus::TooLarge);
}

// ---- the SVG check

struct SvgCase {
  // Used as the test's name, so it must be unique and free of blanks and punctuation.
  const char* name;
  const char* body;  // placed inside an <svg> element
  bool selfContained;
};

class SvgCheck : public ::testing::TestWithParam<SvgCase> {};

// The wrapper declares the SVG and xlink namespaces, so a body can use xlink:href without
// declaring the prefix. A body that uses another prefix, such as l or xi, has to declare it
// itself.
TEST_P(SvgCheck, AcceptsOnlyReferencesToTheDocumentItself) {
  const std::string document =
      std::string(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" "
          "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"8\" height=\"8\">") +
      GetParam().body + "</svg>";
  EXPECT_EQ(SvgIsSelfContained(document), GetParam().selfContained) << document;
}

// A reference passes only if its value starts with #, so ' #r' with a blank in front fails, and so
// does a data URL, although it names no other file. Character references count as what they stand
// for: &#35;r is #r and passes, while h&#114;ef is href with a path and fails. Some constructs are
// refused whatever they point to: @import fails even with url(#x), and an XInclude element even
// with #a. &nbsp; fails because XML itself does not define it.
INSTANTIATE_TEST_SUITE_P(
    References, SvgCheck,
    ::testing::Values(
        SvgCase{"PlainShapes", "<rect width='8' height='8' fill='#0f0'/>", true},
        SvgCase{"UseOfAnElement", "<rect id='r' width='2' height='2'/><use href='#r' x='4'/>",
                true},
        SvgCase{"XlinkUseOfAnElement", "<use xlink:href = \"#r\"/>", true},
        SvgCase{"GradientByUrl",
                "<linearGradient id='g'/><rect fill='url(#g)' style='stroke: URL( \"#g\" )'/>",
                true},
        SvgCase{"CommentAndCdataStyle",
                "<!-- a comment --><style><![CDATA[rect { fill: red }]]></style>", true},
        SvgCase{"HreflangIsNoHref", "<a hreflang='en'/>", true},
        SvgCase{"ImageAbsolutePath", "<image href='/etc/passwd' width='8' height='8'/>", false},
        SvgCase{"ImageRelativePath", "<image href='picture.png'/>", false},
        SvgCase{"ImageParentPath", "<image xlink:href='../../secret.png'/>", false},
        SvgCase{"ImageFileUrl", "<image href='file:///etc/passwd'/>", false},
        SvgCase{"ImageHttpUrl", "<image href=\"http://example.org/a.png\"/>", false},
        SvgCase{"ImageDataUrl", "<image href='data:image/png;base64,iVBORw0KGgo='/>", false},
        SvgCase{"UseOfAnotherFile", "<use href='other.svg#r'/>", false},
        SvgCase{"FeImage", "<filter id='f'><feImage xlink:href='/tmp/x.png'/></filter>", false},
        SvgCase{"OtherPrefix", "<image xmlns:l='http://www.w3.org/1999/xlink' l:href='/x'/>",
                false},
        SvgCase{"BlankBeforeTheFragment", "<use href=' #r'/>", false},
        SvgCase{"CssUrlOfAFile", "<rect style='fill: url(/tmp/pattern.png)'/>", false},
        SvgCase{"CssUrlQuoted", "<style>rect { fill: url( 'x.svg#g' ) }</style>", false},
        SvgCase{"CssImport", "<style>@import 'theme.css';</style>", false},
        SvgCase{"CssImportUpperCase", "<style>@IMPORT url(#x);</style>", false},
        SvgCase{"CssEscape", "<style>rect { fill: u\\72l(/tmp/x) }</style>", false},
        SvgCase{"StylesheetInstruction", "<?xml-stylesheet href='theme.css'?>", false},
        SvgCase{"XInclude", "<xi:include xmlns:xi='http://www.w3.org/2001/XInclude' href='#a'/>",
                false},
        SvgCase{"HiddenByReference", "<image h&#114;ef='/etc/passwd'/>", false},
        SvgCase{"UrlHiddenByReference", "<rect fill='&#x75;rl(/x)'/>", false},
        SvgCase{"FragmentByReference", "<use href='&#35;r'/>", true},
        SvgCase{"UnknownEntity", "<text>&nbsp;</text>", false},
        SvgCase{"EntityDeclaration", "<!ENTITY e SYSTEM '/etc/passwd'>", false},
        SvgCase{"ControlCharacter", "<text>\x01</text>", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SvgCheckDocument, RefusesDeclarationsEncodingsAndCompressionThatCouldHideReferences) {
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
  // The bare element passes, so the refusals below that put text in front of it come from that
  // text.
  EXPECT_TRUE(SvgIsSelfContained(svg));
  EXPECT_TRUE(SvgIsSelfContained("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>" + svg));
  // Encoding names are accepted in lower case too, with blanks around the equals sign and before
  // the closing mark.
  EXPECT_TRUE(SvgIsSelfContained("<?xml version=\"1.0\" encoding = \"iso-8859-1\" ?>" + svg));
  EXPECT_TRUE(SvgIsSelfContained("<?xml version='1.0' standalone='yes'?>" + svg));
  // The standard document type names a DTD that the XML reader never fetches.
  EXPECT_TRUE(
      SvgIsSelfContained("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\n "
                         "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">" +
                         svg));
  // An internal subset in square brackets is refused because it can add references that the
  // elements do not show: the ATTLIST case gives image elements a default href, and the last
  // ENTITY case expands to an image element. The two binary cases pass explicit lengths because
  // their zero bytes would otherwise end the string early: the UTF-16 one is 2 + 4 * 2 = 10 bytes.
  // The gzip case has only a header before plain text, so the first bytes must be enough to refuse
  // it.
  for (const std::string& refused : {
           "<?xml version='1.0' encoding='UTF-7'?>" + svg,
           "<?xml version='1.0' encoding='ebcdic-cp-us'?>" + svg,
           "<?xml version='1.0' encoding='utf-8'" + svg,  // no end to the declaration
           "<!DOCTYPE svg PUBLIC '-//Someone//DTD Own//EN' '/etc/passwd'>" + svg,
           "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'svg11.dtd' [<!ENTITY e 'x'>]>" + svg,
           "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'a.dtd'><!DOCTYPE svg>" + svg,
           "<!DOCTYPE svg SYSTEM 'file:///etc/passwd'>" + svg,
           "<!DOCTYPE svg [<!ATTLIST image href CDATA '/etc/passwd'>]>" + svg,
           "<!DOCTYPE svg [<!ENTITY e '&#60;image href=\"/x\"/&#62;'>]>" + svg,
           std::string("\xFF\xFE<\0s\0v\0g\0", 10),   // UTF-16
           std::string("\x1F\x8B\x08\x00", 4) + svg,  // gzip
       }) {
    EXPECT_FALSE(SvgIsSelfContained(refused)) << refused;
  }
}

}  // namespace
}  // namespace grainbox::testing
