#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "description.h"
#include "harness.h"
#include "roff_description.h"

namespace {

// The description of a whole document, or "(none)".
std::string described(const std::string& text) {
  std::string description;
  RoffScan scan = roff_description(text.data(), text.size(), true, &description);
  return scan == RoffScan::found ? description : scan == RoffScan::none ? "(none)" : "(more)";
}

TEST(IsRoffText, FirstLineARequestOrComment) {
  const struct {
    const char* text;
    bool roff;
  } cases[] = {
      {".TH LS 1\n", true},
      {".\\\" DO NOT MODIFY THIS FILE!\n.TH X 1\n", true},
      {"'\\\" t\n.TH X 1\n", true},
      {"\\\"Shamelessly copied\n.TH X 1\n", true},
      {"\n  \n. ds x y\n", true},
      {".\n.TH X 1\n", true},
      {"LS - list directory contents\n", false},
      {"...and so on\n", false},
      {" .TH X 1\n", false},  // a line that begins with a blank is text
      {"", false},
      {"\n\n", false},
      {"\\fBbold\\fR\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_roff_text(c.text, strlen(c.text)), c.roff) << c.text;
}

TEST(RoffDescription, NameSections) {
  const struct {
    const char* text;
    const char* description;
  } cases[] = {
      // man, with the heading quoted or not and requests before the text
      {".TH GZIP 1\n.SH NAME\ngzip, gunzip, zcat \\- compress or expand files\n.SH SYNOPSIS\n.B gzip\n",
       "gzip, gunzip, zcat - compress or expand files"},
      {".\\\" a comment\n.TH \"X\" 1\n.SH \"NAME\"\n.PP\n.ad l\n.nh\n.\\\" inside\nx \\- y\n.SH \"SYNOPSIS\"\n",
       "x - y"},
      {".SH Name\nx \\- y\n.SH SYNOPSIS\n", "x - y"},
      // several lines up to the next heading, joined with blanks
      {".SH NAME\nbzip2, bunzip2 \\- a block-sorting\n  file compressor\n.br\nbzcat \\- decompresses\n.SH SYNOPSIS\n",
       "bzip2, bunzip2 - a block-sorting file compressor bzcat - decompresses"},
      // a paragraph break once the text has begun ends it
      {".SH NAME\nwrite \\- send a message\n.sp\n\\fBwrite\\fP \\fIuser\\fP\n.SH DESCRIPTION\n",
       "write - send a message"},
      // the text of font macros, spaced or alternating
      {".SH NAME\n.B derb\n\\- disassemble a resource bundle\n.SH SYNOPSIS\n",
       "derb - disassemble a resource bundle"},
      {".SH NAME\n.BR \"x\" \", y\"\n\\- z\n.SH SYNOPSIS\n", "x, y - z"},
      // escapes
      {".SH NAME\n\\fBls\\fR \\(em \\f(CWlist\\fP \\f[CB]dir\\f[]\\(en\\fIents\\fP\n.SH X\n",
       "ls - list dir-ents"},
      {".SH NAME\na\\e\\\\b\\&c \\(aqq\\(aq x\\ \\ y \\*(lqs\\*(rq\n.SH X\n", "a\\\\bc 'q' x y \"s\""},
      {".SH NAME\n\\s-2BIG\\s0 \\s+2one\\s(12two\\%three \\*(Aqq\\*(Aq \\|a\\^b\n.SH X\n",
       "BIG onetwothree 'q' ab"},
      // \c joins the next line without a blank; \" begins a comment
      {".SH NAME\nx \\- y\\c\n.B z\nw \\\" a comment\n.SH X\n", "x - yz w"},
      {".SH NAME\nx \\h'1m'\\v'-1'\\- y\\n(.Vz\n.SH X\n", "x - yz"},
      // definitions and conditional blocks are not text
      {".SH NAME\nctags \\- tags\n.de1 M\ntext in a macro\n..\n.SH SYNOPSIS\n", "ctags - tags"},
      {".SH NAME\neqn \\- equations\n.ie n \\{\\\nnroff text\n.\\}\n.el \\\n.  ds tx TeX\n.SH SYNOPSIS\n",
       "eqn - equations"},
      // mdoc
      {".Dd $Mdocdate$\n.Dt DASH 1\n.Sh NAME\n.Nm dash\n.Nd command interpreter (shell)\n.Sh SYNOPSIS\n",
       "dash - command interpreter (shell)"},
      {".Sh NAME\n.Nm gzip ,\n.Nm gunzip ,\n.Nm zcat\n.Nd compress \\- or expand\n.Sh SYNOPSIS\n",
       "gzip, gunzip, zcat - compress - or expand"},
      {".Sh NAME\n.Nm only\n.Sh SYNOPSIS\n", "only"},
      // no NAME section, or nothing in it
      {".TH X 1\n.SH SYNOPSIS\nx \\- y\n", "(none)"},
      {".SH NAME\n.SH SYNOPSIS\nx\n", "(none)"},
      {".so man1/other.1\n", "(none)"},
      {".SH \"FIELD NAMES\"\nx\n", "(none)"},
      // the end of the text ends the section
      {".SH NAME\nx \\- y", "x - y"},
  };
  for (const auto& c : cases) EXPECT_EQ(described(c.text), c.description) << c.text;
}

// A reader feeds the text block by block: the answer waits for a line's
// end and for the section's.
TEST(RoffDescription, AsksForMoreUntilTheSectionEnds) {
  const std::string page = ".TH X 1\n.SH NAME\nx \\- y\nmore\n.SH SYNOPSIS\n";
  std::string description = "unset";
  for (size_t cut : {size_t{0}, size_t{5}, page.find("x "), page.find("more"), page.find(".SH SY") + 3}) {
    EXPECT_EQ(roff_description(page.data(), cut, false, &description), RoffScan::more) << cut;
    EXPECT_EQ(description, "unset");
  }
  EXPECT_EQ(roff_description(page.data(), page.size(), false, &description), RoffScan::found);
  EXPECT_EQ(description, "x - y more");
  // cut short at the reader's bound, the section is taken as it stands
  EXPECT_EQ(roff_description(page.data(), page.find("more"), true, &description), RoffScan::found);
  EXPECT_EQ(description, "x - y");
  EXPECT_EQ(roff_description(page.data(), 8, true, &description), RoffScan::none);
}

}  // namespace

namespace {

// The description from bytes a reader already holds is the one read_description
// reads, or none when those bytes do not settle it.
TEST(DescribeBeginning, AgreesWithTheDescriptionRead) {
  TempDir t;
  const struct {
    const char* what;
    std::string text;
    bool settled;
  } cases[] = {
      {"a first line", "\n  \t\n  First line of words  \t\r\nsecond\n", true},
      {"a manual page", ".TH X 1\n.SH NAME\nx \\- do a thing\n.SH SYNOPSIS\n", true},
      // A NAME section may still come: the roff unit wants more.
      {"a short page without NAME", ".TH X 1\n.SH SYNOPSIS\nx [y]\n", false},
      {"binary", std::string("ab\0cd\nwords\n", 12), true},
      {"a first line not ended", "words", false},
      {"a NAME section past the bytes held", ".TH X 1\n.SH NAME\n" + std::string(3000, 'n'),
       false},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    std::string read, held = "unset";
    ASSERT_EQ(read_description(t.write("doc.DOC", c.text).c_str(), &read), nullptr);
    EXPECT_EQ(describe_beginning(c.text.data(), c.text.size(), &held), c.settled);
    if (c.settled) {
      EXPECT_EQ(held, read);
    }
  });
}

}  // namespace
