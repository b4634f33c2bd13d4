// Which names and first bytes make a compressed document, and which file
// names are documents for a pattern.
#include <gtest/gtest.h>

#include <string>

#include "decompress.h"
#include "document_names.h"

namespace {

// Case plays no part in the match, so NEWS.GZ and a.Zst count, and just the last extension does:
// a.gz.DOC is none. The dot is required but a stem is not, so gz is none while .gz is gzip.
TEST(Compression, ByNameAndMagic) {
  const struct {
    const char* name;
    Compression format;
    // Length with the dot, 4 for .bz2, and 0 when the name has no known extension.
    size_t extension;
  } names[] = {
      {"ls.DOC.gz", Compression::gzip, 3},   {"NEWS.GZ", Compression::gzip, 3},
      {"a.xz", Compression::xz, 3},          {"a.bz2", Compression::bzip2, 4},
      {"a.zst", Compression::zstd, 4},       {"a.Zst", Compression::zstd, 4},
      {"a.gz.DOC", Compression::none, 0},    {"a.tgz", Compression::none, 0},
      {"a.bz", Compression::none, 0},        {"gz", Compression::none, 0},
      {".gz", Compression::gzip, 3},
  };
  for (const auto& c : names) {
    EXPECT_EQ(compression_named(c.name), c.format) << c.name;
    EXPECT_EQ(compression_extension_length(c.name), c.extension) << c.name;
  }
  const struct {
    Compression format;
    // A std::string carries its own length, which the xz row needs: its sixth magic byte is a NUL,
    // and a bare literal would stop at five bytes, the row that must fail. The literal is split
    // after \xfd because the 7 behind it would be read as another hex digit.
    std::string head;
    bool magic;
  } heads[] = {
      {Compression::gzip, "\x1f\x8b\x08", true},
      {Compression::gzip, "\x1f", false},
      {Compression::xz, std::string("\xfd" "7zXZ\0", 6), true},
      {Compression::xz, "\xfd" "7zXZ", false},
      {Compression::bzip2, "BZh9", true},
      {Compression::bzip2, "BZh0", false},
      {Compression::bzip2, "BZh", false},
      {Compression::zstd, "\x28\xb5\x2f\xfd", true},
      {Compression::zstd, "\x25\xb5\x2f\xfd", false},  // an old version's frame
      {Compression::none, "\x1f\x8b", false},
  };
  for (const auto& c : heads)
    EXPECT_EQ(compression_magic(c.format,
                                reinterpret_cast<const unsigned char*>(c.head.data()),
                                c.head.size()),
              c.magic)
        << c.head;
}

TEST(DocumentNameForm, PlainOrCompressed) {
  const struct {
    const char* pattern;
    const char* name;
    NameForm form;
    // How many leading characters of the name are left once a compressed extension is dropped:
    // ls.DOC.gz keeps 6 of its 9.
    size_t kept;
  } cases[] = {
      {"*.DOC", "ls.DOC", NameForm::plain, 6},
      {"*.DOC", "ls.DOC.gz", NameForm::compressed, 6},
      {"*.DOC", "LS.doc.XZ", NameForm::compressed, 6},
      {"*.DOC", "ls.gz", NameForm::none, 0},
      {"*", "NEWS.gz", NameForm::compressed, 4},   // an empty suffix
      {"*", "README", NameForm::plain, 6},
      {"*.1.gz", "ls.1.gz", NameForm::plain, 7},   // the suffix names the extension
      {"*.1.gz", "ls.1", NameForm::none, 0},
      {"ls.DOC", "ls.DOC.zst", NameForm::compressed, 6},
      {"ls.DOC", "lsx.DOC.zst", NameForm::none, 0},
      {"*", ".gz", NameForm::plain, 3},            // nothing before the extension
  };
  for (const auto& c : cases) {
    size_t kept = 0;
    EXPECT_EQ(document_name_form(c.pattern, c.name, &kept), c.form) << c.pattern << " " << c.name;
    // For NameForm::none just the form is checked, so callers get no promise here about kept.
    if (c.form != NameForm::none) {
      EXPECT_EQ(kept, c.kept) << c.pattern << " " << c.name;
    }
  }
  // The added star lets a directory search also find ls.DOC.gz; a pattern that already ends in one
  // stays as it is.
  EXPECT_EQ(document_search_pattern("ls*.DOC"), "ls*.DOC*");
  EXPECT_EQ(document_search_pattern("*.*"), "*.*");
}

}  // namespace
