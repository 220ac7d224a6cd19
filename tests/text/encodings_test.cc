#include "text/encodings.h"

#include <string>

#include "gtest/gtest.h"
#include "text/line_reader.h"

namespace deadsym {
namespace {

using namespace std::string_literals;

// Reads `bytes` whole through the files of `mode`; nothing when they refuse it.
std::optional<std::string> throughUtf16Files(const std::string& bytes, Utf16Files::Mode mode) {
  MemoryFileSystem files;
  files.add("f", bytes);
  Utf16Files utf16(files, mode);
  std::unique_ptr<InputFile> file = utf16.open("f");
  if (file == nullptr) return std::nullopt;
  std::string text;
  char piece[3];  // small reads: a character's bytes are handed out over several
  while (const size_t got = file->read(piece, sizeof piece))
    text.append(piece, got);
  return text;
}

TEST(Utf16Files, DecodedToUtf8OrRefused) {
  const struct {
    std::string bytes;
    std::string decoded;
  } cases[] = {
      {"\xFF\xFE"
       "a\0\r\0\n\0\xE9\0"s,
       "a\r\n\xC3\xA9"},
      {"\xFE\xFF"
       "\0a\x6C\x34"s,
       "a\xE6\xB0\xB4"},
      // A pair of surrogates is one character; one alone, or an odd last byte, is U+FFFD.
      {"\xFF\xFE"
       "\x3D\xD8\x00\xDE"s,
       "\xF0\x9F\x98\x80"},
      {"\xFF\xFE"
       "\x3D\xD8"
       "a\0\x00\xDE"s,
       "\xEF\xBF\xBD"
       "a\xEF\xBF\xBD"},
      {"\xFF\xFE"
       "a\0b"s,
       "a\xEF\xBF\xBD"},
      {"\xFF\xFE"s, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(throughUtf16Files(c.bytes, Utf16Files::kDecode), c.decoded) << c.bytes;
    EXPECT_EQ(throughUtf16Files(c.bytes, Utf16Files::kRefuse), std::nullopt) << c.bytes;
  }
  // Anything else passes as it is, a UTF-8 mark and a lone first byte too.
  for (const std::string bytes : {"", "\xFF",
                                  "\xFF"
                                  "a",
                                  "\xEF\xBB\xBFx", "a\nb"}) {
    EXPECT_EQ(throughUtf16Files(bytes, Utf16Files::kDecode), bytes);
    EXPECT_EQ(throughUtf16Files(bytes, Utf16Files::kRefuse), bytes);
  }
  // UTF-16 without a mark (eight characters with a NUL beside each, on one side) is refused as
  // a source and decoded in a file of names, the side of the NULs telling the byte order (read
  // as bytes, the NULs would cut each name to its first letter); fewer characters, or a NUL
  // among 8-bit text, are text as they are.
  const std::string littleEndian = "m\0o\0v\0 \0e\0a\0x\0,\0 \0"s;
  const std::string bigEndian = "\0m\0o\0v\0 \0e\0a\0x\0,\0 "s;
  for (const std::string& bytes : {littleEndian, bigEndian}) {
    EXPECT_EQ(throughUtf16Files(bytes, Utf16Files::kRefuse), std::nullopt);
    EXPECT_EQ(throughUtf16Files(bytes, Utf16Files::kDecode), "mov eax, ");
  }
  for (const std::string& bytes :
       {"m\0o\0v\0 \0e\0a\0x\0"s, "mov eax,\0ebx ; x\n"s, "m\0o\0v\0 \0e\0a\0x\0,\xE9\0"s}) {
    EXPECT_EQ(throughUtf16Files(bytes, Utf16Files::kRefuse), bytes);
  }
  // Decoded across the decoder's own reads.
  std::string wide = "\xFF\xFE";
  for (int i = 0; i < 20000; ++i)
    wide += "\xE9\0"s;
  EXPECT_EQ(throughUtf16Files(wide, Utf16Files::kDecode)->size(), 40000u);
}

TEST(Utf16Files, SayWhyASourceIsRefused) {
  MemoryFileSystem files;
  files.add("wide.asm",
            "\xFF\xFE"
            "a\0"s);
  files.add("dir/a.asm", "");
  Utf16Files refusing(files, Utf16Files::kRefuse);
  EXPECT_EQ(refusing.whyNotOpened("wide.asm"), "it is UTF-16 text; save it as UTF-8");
  files.add("unmarked.asm", "m\0o\0v\0 \0e\0a\0x\0,\0 \0"s);
  EXPECT_EQ(refusing.whyNotOpened("unmarked.asm"),
            "it looks like UTF-16 text without a byte-order mark (NUL bytes between ASCII); save "
            "it as UTF-8");
  EXPECT_EQ(refusing.whyNotOpened("dir"), "it is a folder");
  EXPECT_EQ(refusing.whyNotOpened("gone.asm"), "it does not exist");
}

}  // namespace
}  // namespace deadsym
