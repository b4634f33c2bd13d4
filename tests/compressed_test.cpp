// Compressed documents: found, listed, copied and paged as their text.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"

namespace {

const std::string kBanner =
    "Help file viewer Version 3.03    by KEOR\n"
    " usage: hview [[-]<section#>] [+<line#>] [-l] [name]\n";

struct Format {
  const char* name;
  const char* extension;
  const char* program;  // the format's own tool, from the package of that name
  const char* tool;     // compresses standard input to standard output
};

const Format kFormats[] = {
    {"gzip", ".gz", "gzip", "gzip -c -n"},
    {"xz", ".xz", "xz", "xz -c"},
    {"bzip2", ".bz2", "bzip2", "bzip2 -c"},
    {"zstd", ".zst", "zstd", "zstd -q -c"},
};

bool built(const Format& f) { return format_built(f.name); }

// Whether the format's tool, which makes the test's documents, is on PATH;
// where it is not, the note of what was left out names it.
bool tool_found(const Format& f, std::string* left_out) {
  if (!find_on_path(f.program).empty()) return true;
  *left_out += std::string(left_out->empty() ? "" : "; ") + f.program + " not on PATH";
  return false;
}

// `text` compressed by the format's own tool.
std::string compress(const TempDir& t, const Format& f, const std::string& text) {
  std::string in = t.write("compress.in", text);
  std::string out = t / "compress.out";
  std::string command = std::string(f.tool) + " < '" + in + "' > '" + out + "'";
  if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
  std::string packed = read_file(out);
  unlink(in.c_str());
  unlink(out.c_str());
  return packed;
}

// A text that compresses to many bytes, so that a fault can sit in its middle.
std::string sample_text(size_t lines) {
  std::string text;
  unsigned seed = 12345;
  for (size_t i = 0; i < lines; i++) {
    for (int w = 0; w < 8; w++) {
      seed = seed * 1103515245 + 12345;
      text += static_cast<char>('a' + (seed >> 16) % 26);
      text += static_cast<char>('a' + (seed >> 20) % 26);
      text += ' ';
    }
    text += std::to_string(i) + "\n";
  }
  return text;
}

TEST(Compressed, EachFormatBesidePlainDocuments) {
  std::string left_out;
  for (const Format& f : kFormats) {
    if (!built(f) || !tool_found(f, &left_out)) continue;
    TempDir t;
    std::string ext = f.extension;
    t.write("s/PLAIN.DOC", "plain\n");
    t.write("s/ZIPPED.DOC" + ext, compress(t, f, "zipped\n"));
    t.write("s/BOTH.DOC", "both, plain\n");
    t.write("s/BOTH.DOC" + ext, compress(t, f, "both, compressed\n"));
    t.write("s/BOTHX.DOC" + ext, compress(t, f, "bothx, compressed\n"));
    t.write("s/BOTHX.DOC", "bothx, plain\n");
    t.write("s/EX.DOC" + ext, compress(t, f, "ex, compressed\n"));
    t.write("s/EXTRA.DOC", "extra, plain\n");
    t.write("s/PREFIXED.DOC", "prefixed, plain\n");
    t.write("s/PREFIXED.DOC" + ext, compress(t, f, "prefixed, compressed\n"));
    t.write("s/OTHER" + ext, compress(t, f, "no suffix\n"));
    t.write("late/LATE.DOC" + ext, compress(t, f, "late\n"));
    t.write("late/ZZA.DOC" + ext, compress(t, f, "zza, compressed\n"));
    t.write("late/ZZB.DOC", "zzb, plain\n");
    const struct {
      std::vector<std::string> args;
      std::string out;
    } cases[] = {
        {{"-l"}, kBanner + "\n[SECTION 1: s (7)]\nBoth      bothx     Ex        extra     "
                           "Plain     prefixed  Zipped\n\n[SECTION 2: late (3)]\nLate      Zza       zzb\n"},
        {{"-l", "b"}, kBanner + "\n[SECTION 1: s (2)]\nBoth      bothx\n"},
        {{"zipped"}, "zipped\n"},
        {{"zip"}, "zipped\n"},            // the prefix probe
        {{"both"}, "both, plain\n"},      // the plain form wins
        {{"bothx"}, "bothx, plain\n"},
        {{"prefix"}, "prefixed, plain\n"},
        {{"ex"}, "ex, compressed\n"},     // an exact match before a prefix one
        {{"late"}, "late\n"},
        {{"zz"}, "zza, compressed\n"},  // the first listed, whatever its form
        {{"2", "l"}, "late\n"},
        {{"./s/OTHER" + ext}, "no suffix\n"},  // a path, read as its text too
    };
    for (const auto& c : cases) {
      Result r = run_in(t, "s;late", c.args);
      EXPECT_EQ(r.out, c.out) << f.name << " " << c.args.back();
      EXPECT_EQ(r.status, 0) << f.name << " " << c.args.back();
    }
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

TEST(Compressed, SuffixEmptyOrItselfCompressed) {
  TempDir t;
  Format gzip = kFormats[0];
  if (!built(gzip)) GTEST_SKIP() << "gzip not built";
  if (find_on_path("gzip").empty()) GTEST_SKIP() << "gzip not on PATH";
  t.write("doc/changelog.Debian.gz", compress(t, gzip, "changes\n"));
  t.write("doc/NEWS.gz", compress(t, gzip, "news\n"));
  t.write("doc/NEWS", "news, plain\n");
  t.write("doc/README", "readme\n");
  t.write("man/ls.1.gz", compress(t, gzip, ".TH LS 1\n"));
  t.write("man/cat.1.gz", compress(t, gzip, ".TH CAT 1\n"));
  const struct {
    std::string path, suffix;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"doc", "", {"-l"}, kBanner + "\n[SECTION 1: doc (3)]\nChangelog.debian News      Readme\n"},
      {"doc", "", {"changelog.debian"}, "changes\n"},
      {"doc", "", {"news"}, "news, plain\n"},
      {"doc", "", {"news.gz"}, "news\n"},
      {"man", ".1.gz", {"-l"}, kBanner + "\n[SECTION 1: man (2)]\nCat       Ls\n"},
      {"man", ".1.gz", {"ls"}, ".TH LS 1\n"},
  };
  for (const auto& c : cases) {
    Invocation r = invocation_in(t, c.path, c.args);
    r.env["HLPSUFF"] = c.suffix;
    Result out = run(r);
    EXPECT_EQ(out.out, c.out) << c.suffix << " " << c.args.back();
    EXPECT_EQ(out.status, 0) << c.suffix << " " << c.args.back();
  }
}

TEST(Compressed, MagicMismatchIsReadAsItStands) {
  TempDir t;
  std::string gz = built(kFormats[0]) && !find_on_path("gzip").empty()
                       ? compress(t, kFormats[0], "text\n")
                       : "\x1f\x8b";
  const struct {
    std::string name, content;
  } cases[] = {
      {"RAW.DOC.gz", "not compressed\n"},
      {"NAMED.DOC", gz},      // the magic without the name
      {"OTHER.DOC.xz", gz},   // another format's magic
      {"SHORT.DOC.xz", "\xfd"},
      {"EMPTY.DOC.zst", ""},
      {"BZ.DOC.bz2", "BZh0 is no block size"},
  };
  for (const auto& c : cases) {
    t.write("s/" + c.name, c.content);
    Result r = run_in(t, "s", {"./s/" + c.name});
    EXPECT_EQ(r.out, c.content) << c.name;
    EXPECT_EQ(r.status, 0) << c.name;
  }
}

TEST(Compressed, CorruptOrTruncatedIsNeverASuccess) {
  std::string text = sample_text(20000);
  std::string left_out;
  for (const Format& f : kFormats) {
    if (!built(f) || !tool_found(f, &left_out)) continue;
    TempDir t;
    std::string packed = compress(t, f, text);
    ASSERT_GT(packed.size(), 1000u) << f.name;
    std::string flipped = packed;
    for (size_t i = packed.size() / 2; i < packed.size() / 2 + 16; i++) flipped[i] ^= 0x55;
    const struct {
      const char* what;
      std::string content;
      bool text_so_far;  // what comes out before the error is the text's start
    } cases[] = {
        {"cut in the middle", packed.substr(0, packed.size() / 2), true},
        {"last byte missing", packed.substr(0, packed.size() - 1), true},
        {"magic only", packed.substr(0, 6), true},
        {"bytes changed", flipped, false},  // found out by a check sum, maybe late
        {"garbage behind", packed + "garbage", true},
    };
    for (const auto& c : cases) {
      std::string name = std::string("s/DOC.DOC") + f.extension;
      t.write(name, c.content);
      Result r = run_in(t, "s", {"doc"});
      std::string what = std::string(f.name) + ", " + c.what;
      std::string error = name + " : file read error\n";
      ASSERT_GE(r.out.size(), error.size()) << what;
      size_t decoded = r.out.size() - error.size();
      EXPECT_EQ(r.out.substr(decoded), error) << what;
      // The message is on a line of its own: a newline is put before it
      // where the text so far ends inside a line.
      if (decoded > 0 && (decoded > text.size() || r.out[decoded - 1] != text[decoded - 1]))
        decoded--;
      if (c.text_so_far) {
        EXPECT_TRUE(r.out.compare(0, decoded, text, 0, decoded) == 0) << what;
      }
      EXPECT_EQ(r.status, 1) << what;
    }
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

TEST(Compressed, ATextCutShortEndsItsLastLineBeforeTheMessage) {
  // A text under the search's first read (256 KiB), with the phrase on many
  // lines, cut in the middle of its compressed form.
  std::string text = sample_text(8000);
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 4000))
    text.insert(at, " needle");
  ASSERT_LT(text.size(), size_t(256 << 10));
  std::string left_out;
  for (const Format& f : kFormats) {
    if (!built(f) || !tool_found(f, &left_out)) continue;
    TempDir t;
    std::string packed = compress(t, f, text);
    std::string name = std::string("s/CUT.DOC") + f.extension;
    t.write(name, packed.substr(0, packed.size() * 3 / 4));
    std::string error = name + " : file read error\n";

    Result copy = run_in(t, "s", {"cut"});
    ASSERT_GE(copy.out.size(), error.size()) << f.name;
    ASSERT_EQ(copy.out.substr(copy.out.size() - error.size()), error) << f.name;
    std::string decoded = copy.out.substr(0, copy.out.size() - error.size());
    // Where the text so far ends inside a line, a newline ends it first.
    EXPECT_TRUE(decoded.empty() || decoded.back() == '\n') << f.name;
    std::string so_far = text.substr(0, decoded.size());
    if (decoded != so_far) {
      EXPECT_EQ(decoded, text.substr(0, decoded.size() - 1) + "\n") << f.name;
      so_far.pop_back();
    }

    // The search prints the lines of the text decoded before the error,
    // then reports it.
    std::string found;
    size_t line = 1;
    for (size_t start = 0; start < so_far.size(); line++) {
      size_t end = std::min(so_far.find('\n', start), so_far.size());
      std::string l = so_far.substr(start, end - start);
      if (l.find("needle") != std::string::npos)
        found += name + ":" + std::to_string(line) + ":" + l + "\n";
      start = end + 1;
    }
    // bzip2 gives nothing of a block of up to 900 KiB before its end; the
    // others give what their blocks decoded, up to 128 KiB each.
    if (std::string(f.name) != "bzip2") {
      EXPECT_NE(found, "") << f.name;
    }
    Result search = run_in(t, "s", {"-k", "needle"});
    EXPECT_EQ(search.out, found.empty() ? "needle : no such a document\n" : found) << f.name;
    EXPECT_EQ(search.err, error) << f.name;
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

TEST(Compressed, StreamsOneAfterAnotherAreOneText) {
  std::string left_out;
  for (const Format& f : kFormats) {
    if (!built(f) || !tool_found(f, &left_out)) continue;
    TempDir t;
    t.write("s/DOC.DOC" + std::string(f.extension),
            compress(t, f, "first\n") + compress(t, f, "") + compress(t, f, "second\n"));
    Result r = run_in(t, "s", {"doc"});
    EXPECT_EQ(r.out, "first\nsecond\n") << f.name;
    EXPECT_EQ(r.status, 0) << f.name;
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

TEST(Compressed, SearchedAsTheirText) {
  std::string left_out;
  for (const Format& f : kFormats) {
    if (!built(f) || !tool_found(f, &left_out)) continue;
    TempDir t;
    std::string ext = f.extension;
    t.write("s/A.DOC", "a needle, plain\n");
    t.write("s/B.DOC" + ext, compress(t, f, "first line\nb needle, compressed\n"));
    t.write("s/A.DOC" + ext, compress(t, f, "a needle, the compressed copy\n"));
    t.write("s/BAD.DOC" + ext, compress(t, f, sample_text(2000)).substr(0, 300));
    Result r = run_in(t, "s", {"-k", "needle"});
    std::string found = "s/A.DOC:1:a needle, plain\ns/B.DOC" + ext + ":2:b needle, compressed\n";
    EXPECT_EQ(r.out.substr(0, found.size()), found) << f.name << "\n" << r.out;
    // A corrupt one is reported, as any document that cannot be read.
    EXPECT_NE(r.err.find("s/BAD.DOC" + ext + " : file read error\n"), std::string::npos)
        << f.name << "\n" << r.err;
  }
  if (!left_out.empty()) GTEST_SKIP() << left_out;
}

TEST(Compressed, LibraryLoadedOnlyForACompressedDocument) {
  if (!built(kFormats[0])) GTEST_SKIP() << "gzip not built";
  if (find_on_path("gzip").empty()) GTEST_SKIP() << "gzip not on PATH";
  TempDir t;
  t.write("s/PLAIN.DOC", "plain\n");
  t.write("s/RAW.DOC.gz", "not compressed\n");
  t.write("s/ZIPPED.DOC.gz", compress(t, kFormats[0], "zipped\n"));
  const struct {
    std::vector<std::string> args;
    bool loaded;
  } cases[] = {
      {{"plain"}, false}, {{"-l"}, false}, {{"raw"}, false}, {{"zipped"}, true},
  };
  for (const auto& c : cases) {
    Invocation r = invocation_in(t, "s", c.args);
    r.env["LD_DEBUG"] = "files";  // the dynamic loader reports each library it loads
    Result out = run(r);
    EXPECT_EQ(out.status, 0) << c.args[0];
    EXPECT_EQ(out.err.find("libz.so") != std::string::npos, c.loaded) << c.args[0] << out.err;
  }
}

// In the child: standard output into `wc -c`, which writes the count of
// bytes it received to `count`.
void stdout_counted_into(const std::string& count) {
  int p[2];
  if (pipe(p) != 0) _exit(126);
  if (fork() == 0) {
    int fd = open(count.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(p[0], 0);
    dup2(fd, 1);
    close(p[0]);
    close(p[1]);
    execl("/usr/bin/wc", "wc", "-c", static_cast<char*>(nullptr));
    _exit(127);
  }
  dup2(p[1], 1);
  close(p[0]);
  close(p[1]);
}

// hview has no zstd dictionaries: a frame that names one is corrupt, however
// the library's streaming decoder happens to take its header.
TEST(Compressed, ZstdFrameThatNeedsADictionary) {
  Format zstd = kFormats[3];
  if (!built(zstd)) GTEST_SKIP() << "zstd not built";
  TempDir t;
  for (int i = 0; i < 100; i++)
    t.write("train/" + std::to_string(i), "sample " + std::to_string(i * 7) + " of a help text\n");
  std::string command = "zstd -q --train '" + t.path + "'/train/* --maxdict=1024 -o '" +
                        t.path + "/dict' && echo 'hello there' | zstd -q -D '" + t.path +
                        "/dict' -c > '" + t.path + "/with.zst'";
  ASSERT_EQ(std::system(("(" + command + ") 2>/dev/null").c_str()), 0) << command;
  std::string text = compress(t, zstd, "some text\n");
  const std::string empty_skippable("\x50\x2a\x4d\x18\0\0\0\0", 8);
  const struct {
    const char* what;
    std::string content;
    std::string before;  // the text decoded before the error
  } cases[] = {
      // A header that names dictionary 0x4D, then an empty block.
      {"header and an empty block",
       std::string("\x28\xb5\x2f\xfd\x51\x2a\x4d\x18\0\0\0\0", 12), ""},
      {"a whole frame", read_file(t / "with.zst"), ""},
      // A skippable frame of no bytes ends with its header; what follows is
      // a frame like any other, checked as the first one is.
      {"after an empty skippable frame", text + empty_skippable + read_file(t / "with.zst"),
       "some text\n"},
      {"an old version's frame after an empty skippable frame",
       text + empty_skippable + std::string("\x25\xb5\x2f\xfd\0\0\0\0", 8), "some text\n"},
  };
  for (const auto& c : cases) {
    t.write("s/T.DOC.zst", c.content);
    Result copy = run_in(t, "s", {"t"});
    EXPECT_EQ(copy.out, c.before + "s/T.DOC.zst : file read error\n") << c.what;
    EXPECT_EQ(copy.status, 1) << c.what;
    Result search = run_in(t, "s", {"-k", "hello"});
    EXPECT_EQ(search.out.find("hello there"), std::string::npos) << c.what;
    EXPECT_NE(search.err.find("s/T.DOC.zst : file read error\n"), std::string::npos)
        << c.what << "\n" << search.err;
  }
}


#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HVIEW_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HVIEW_TEST_ASAN 1
#endif

TEST(Compressed, BombIsCopiedInBoundedMemory) {
  Format bzip2 = kFormats[2];
  if (!built(bzip2)) GTEST_SKIP() << "bzip2 not built";
  if (find_on_path("bzip2").empty()) GTEST_SKIP() << "bzip2 not on PATH";
  if (HVIEW_THREAD_SANITIZED)
    GTEST_SKIP() << "ThreadSanitizer needs more address space than the limit";
  TempDir t;
  // 16 streams of 64 MiB of zeros: about 1 KiB that decodes to 1 GiB.
  std::string zeros = compress(t, bzip2, std::string(64 << 20, '\0'));
  std::string bomb;
  for (int i = 0; i < 16; i++) bomb += zeros;
  ASSERT_LT(bomb.size(), 2048u);
  t.write("s/BOMB.DOC.bz2", bomb);
  std::string count = t / "count";
  Invocation r = invocation_in(t, "s", {"bomb"});
  r.in_child = [count] {
    stdout_counted_into(count);
#ifndef HVIEW_TEST_ASAN  // the sanitizer's shadow memory needs terabytes
    struct rlimit limit = {32 << 20, 32 << 20};
    setrlimit(RLIMIT_AS, &limit);
#endif
  };
  Result out = run(r);
  EXPECT_EQ(out.status, 0) << out.out << out.err;
  EXPECT_EQ(read_file(count), "1073741824\n");
}

struct CompressedPager : ::testing::Test {
  TempDir t;
  std::string text = sample_text(8000);
  void SetUp() override {
    if (!built(kFormats[0])) GTEST_SKIP() << "gzip not built";
    if (find_on_path("gzip").empty()) GTEST_SKIP() << "gzip not on PATH";
    t.write("s/DOC.DOC.gz", compress(t, kFormats[0], text));
    t.write("s/BAD.DOC.gz", compress(t, kFormats[0], text).substr(0, 500));
    t.write("s/PLAIN.DOC", "plain\n");
    t.mkdir("tmp");
    // Records the path it was given, that file's mode and its text, and its
    // directory's mode and names; then, where the run says, waits to be
    // ended, its own and hview's process numbers recorded.
    std::string script = t.write("bin/copypager",
                                 "#!/bin/sh\n"
                                 "printf '%s\\n' \"$1\" > \"$RECORD.path\"\n"
                                 "stat -L -c %a \"$1\" > \"$RECORD.mode\"\n"
                                 "cat \"$1\" > \"$RECORD.text\"\n"
                                 "dir=$(dirname \"$1\")\n"
                                 "stat -c %a \"$dir\" > \"$RECORD.dirmode\"\n"
                                 "ls -A \"$dir\" > \"$RECORD.names\"\n"
                                 "if [ -n \"$HOLD\" ]; then\n"
                                 "  echo $$ > \"$RECORD.pid\"; echo $PPID > \"$RECORD.ppid\"\n"
                                 "  echo PAGER HOLDS\n"
                                 "  while [ ! -e \"$RECORD.release\" ]; do sleep 0.05; done\n"
                                 "fi\n"
                                 "exit 7\n");
    chmod(script.c_str(), 0755);
  }
  Invocation on_terminal(std::vector<std::string> args, const std::string& pager = "copypager") {
    Invocation r = invocation_in(t, "s", std::move(args));
    r.pty = true;
    r.env["PATH"] = path_with_bin(t);
    r.env["RECORD"] = t / "record";
    r.env["TMPDIR"] = t / "tmp";
    r.env["HLPPAGER"] = pager;
    return r;
  }
  std::string recorded(const char* what) { return take_file(t / "record." + what); }
};

// The pager sees a file of the document's own name, without the
// compression's extension, in a directory only the user can read; both are
// gone once it has ended.
TEST_F(CompressedPager, HandedUnderTheDocumentsName) {
  t.write("man/gzip.1.gz", compress(t, kFormats[0], text));
  t.write("news/README.gz", compress(t, kFormats[0], text));
  const struct {
    std::string path, suffix, name, handed;
  } cases[] = {
      {"s", ".DOC", "doc", "DOC.DOC"},
      {"man", ".1.gz", "gzip", "gzip.1"},
      {"news", "", "readme", "README"},
  };
  for_each_case(cases, [](const auto& c) { return c.handed; }, [&](const auto& c) {
    Invocation r = on_terminal({c.name});
    r.env["HLPPATH"] = c.path;
    r.env["HLPSUFF"] = c.suffix;
    Result out = run(r);
    EXPECT_EQ(out.status, 7);  // hview waited and passed the pager's status on
    EXPECT_EQ(out.out, "");
    std::string path = recorded("path");
    EXPECT_EQ(path.rfind(t / "tmp/hview.", 0), 0u) << path;
    EXPECT_EQ(path.substr(path.rfind('/') + 1), c.handed + "\n");
    EXPECT_EQ(recorded("names"), c.handed + "\n");
    EXPECT_EQ(recorded("dirmode"), "700\n");
    EXPECT_EQ(recorded("mode"), "600\n");
    EXPECT_EQ(recorded("text"), text);
    EXPECT_TRUE(dir_entries(t / "tmp").empty());
  });

  // The verbose display shows the path handed over.
  Invocation v = on_terminal({"-v", "doc"});
  v.dialogue = keys_at_both_pauses("TYPE ANY KEY TO CONTINUE --- ");
  Result r = run(v);
  std::string path = recorded("path");
  EXPECT_NE(r.out.find("Command to execute : copypager " + path.substr(0, path.size() - 1) + " \n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(recorded("text"), text);
  EXPECT_TRUE(dir_entries(t / "tmp").empty());

  // A plain document is handed over as it is.
  run(on_terminal({"plain"}));
  EXPECT_EQ(recorded("path"), "s/PLAIN.DOC\n");

  Invocation missing = on_terminal({"doc"}, "nosuchpager");
  r = run(missing);
  EXPECT_EQ(r.out, "nosuchpager : pager not found\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(dir_entries(t / "tmp").empty());
}

// Ended by a signal while the pager runs, the run leaves neither the file nor
// its directory: Ctrl-C and SIGTERM to the terminal's process group, SIGTERM
// or SIGHUP to hview alone, SIGTERM to the pager alone.
TEST_F(CompressedPager, NothingLeftWhenEndedBySignal) {
  enum Target { group, hview, pager };
  const struct {
    const char* what;
    Target target;
    int signal;
    std::string typed;
    int status, ended_by;  // hview's exit status, or the signal that ended it
  } cases[] = {
      {"Ctrl-C", group, 0, "\003", 128 + SIGINT, 0},
      {"SIGTERM to all", group, SIGTERM, "", -1, SIGTERM},
      {"SIGTERM to hview", hview, SIGTERM, "", -1, SIGTERM},
      {"SIGHUP to hview", hview, SIGHUP, "", -1, SIGHUP},
      {"SIGTERM to the pager", pager, SIGTERM, "", 128 + SIGTERM, 0},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    Invocation r = on_terminal({"doc"});
    r.env["HOLD"] = "1";
    std::string release = t / "record.release";
    Invocation::Step step{"PAGER HOLDS", c.typed};
    step.signal = c.target == group ? c.signal : 0;
    step.check = [&] {
      EXPECT_EQ(dir_entries(t / "tmp").size(), 1u);
      if (c.target == group) return;
      int pid = std::atoi(read_file(t / (c.target == hview ? "record.ppid" : "record.pid")).c_str());
      ASSERT_GT(pid, 1);
      kill(pid, c.signal);
      // The pager, left on its own once hview has ended, goes once the
      // directory has gone.
      for (int i = 0; i < 400 && !dir_entries(t / "tmp").empty(); i++) usleep(10000);
      if (c.target == hview) t.write("record.release");
    };
    r.dialogue = {step};
    Result out = run(r);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.signal, c.ended_by);
    EXPECT_TRUE(dir_entries(t / "tmp").empty());
    unlink(release.c_str());
    for (const char* what : {"path", "mode", "text", "dirmode", "names", "pid", "ppid"})
      recorded(what);
  });
}

TEST_F(CompressedPager, CorruptTextIsNotPaged) {
  Result out = run(on_terminal({"bad"}));
  EXPECT_EQ(out.out, "s/BAD.DOC.gz : file read error\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(access((t / "record.path").c_str(), F_OK), 0) << "the pager ran";
  EXPECT_TRUE(dir_entries(t / "tmp").empty());
}

// A small file can decode to far more than any help text: the pager is
// handed at most 256 MiB, and a longer text leaves no file behind.
TEST_F(CompressedPager, TextBeyondTheBoundIsNotPaged) {
  std::string zeros = compress(t, kFormats[0], std::string(64 << 20, '\0'));
  std::string bound = zeros + zeros + zeros + zeros;  // 256 MiB exactly
  t.write("s/BOUND.DOC.gz", bound);
  t.write("s/BEYOND.DOC.gz", bound + compress(t, kFormats[0], "x"));
  std::string script = t.write("bin/sizepager", "#!/bin/sh\nwc -c < \"$1\" > \"$RECORD.size\"\n");
  chmod(script.c_str(), 0755);
  Invocation r = on_terminal({"bound"}, "sizepager");
  Result out = run(r);
  EXPECT_EQ(out.status, 0) << out.out;
  EXPECT_EQ(recorded("size"), "268435456\n");
  EXPECT_TRUE(dir_entries(t / "tmp").empty());

  r.args = {"beyond"};
  out = run(r);
  EXPECT_EQ(out.out, "s/BEYOND.DOC.gz : text too long to page (over 256 MiB)\n");
  EXPECT_EQ(out.status, 1);
  EXPECT_NE(access((t / "record.size").c_str(), F_OK), 0) << "the pager ran";
  EXPECT_TRUE(dir_entries(t / "tmp").empty());
  // To a pipe the whole text goes, as before.
  Invocation copy = invocation_in(t, "s", {"beyond"});
  std::string count = t / "count";
  copy.in_child = [count] { stdout_counted_into(count); };
  EXPECT_EQ(run(copy).status, 0);
  EXPECT_EQ(read_file(count), "268435457\n");
}

}  // namespace
