// The direct copy to standard output, and what happens when the output fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "harness.h"

namespace {

// Makes `s` the section path, so a bare name such as "doc" is looked up as s/DOC.DOC; the report
// expected from -v below shows the same value as HLPPATH.
Invocation copy_run(const TempDir& t, const std::string& name) { return invocation_in(t, "s", {name}); }

TEST(Copy, ByteForByte) {
  TempDir t;
  std::string binary;
  // Takes in NUL and the bytes above 127, so the comparison must be between std::string objects,
  // whose length doesn't end at a NUL.
  for (int i = 0; i < 256; i++) binary += static_cast<char>(i);
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"empty", ""},
      {"line ends, Ctrl-Z and every byte", "dos\r\nline\r\n\x1a after\n" + binary},
      {"one transfer exactly", std::string(2048, 'a')},
      {"two transfers exactly", std::string(4096, 'b')},
      {"chunk borders", [] {
         std::string s;
         // The alphabet's period of 26 doesn't divide 2048: the second 2048 bytes start at 'u'
         // (2048 % 26 = 20), not 'a', so a chunk repeated or dropped changes the text. 10000 bytes
         // also end in a partial chunk of 1808.
         for (int i = 0; i < 10000; i++) s += static_cast<char>('a' + i % 26);
         return s;
       }()},
  };
  for_each_case(cases, [](const auto& c) { return c.what; }, [&](const auto& c) {
    t.write("s/DOC.DOC", c.content);
    Result r = run(copy_run(t, "doc"));
    EXPECT_EQ(r.out, c.content);
    EXPECT_EQ(r.status, 0);
  });
}

// Bytes that repeat nowhere near a chunk's length, so that a chunk lost or
// copied twice shows.
std::string varied(size_t size) {
  std::string s(size, '\0');
  uint32_t x = 1;
  // The 32-bit state wraps by design, and the top byte is kept because the low bits of such a
  // generator repeat quickly. The fixed seed gives the same bytes on each run; the first is 65,
  // 'A'.
  for (char& c : s) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  return s;
}

TEST(Copy, EveryKindOfOutput) {
  TempDir t;
  // The extra 123 bytes make the last transfer of the large document a short one.
  const std::string small = "one line\n", large = varied((5 << 20) + 123);
  t.write("s/EMPTY.DOC");
  t.write("s/SMALL.DOC", small);
  t.write("s/LARGE.DOC", large);
  t.mkdir("d");
  const std::string report =
      "HLPPATH=\"s\" (env)\nHLPSUFF=\".DOC\" (default)\nHLPPAGER=\"more\" (env)\n";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string shown;
    int status;
  } cases[] = {
      {"empty", {"empty"}, "", 0},
      {"small", {"small"}, small, 0},
      {"large", {"large"}, large, 0},
      {"after what the stream holds", {"-v", "large"}, report + large, 0},
      {"unreadable", {"d/"}, "d/ : file read error\n", 1},
  };
  // Standard output as the caller may leave it: a pipe, or a file opened by
  // the caller, for appending or at an offset, maybe on another file system.
  struct Output {
    const char* what;
    std::string file;  // empty: the harness's pipe
    int flags;
    std::string before;
    // Where writing starts. With O_APPEND it has no effect, since each write then goes to the end
    // of the file.
    off_t at;
  };
  std::vector<Output> outputs = {
      {"pipe", "", 0, "", 0},
      {"file", t / "out", O_WRONLY | O_CREAT | O_TRUNC, "", 0},
      {"appended (>>)", t / "out", O_WRONLY | O_APPEND, "earlier\n", 0},
      {"at an offset", t / "out", O_WRONLY, "header:old text\n", 7},
  };
  struct stat shm;
  // The process ID keeps test runs going on at the same time from sharing this file.
  std::string other = "/dev/shm/hview-copy-" + std::to_string(getpid());
  if (stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode))
    outputs.push_back({"file on another file system", other, O_WRONLY | O_CREAT | O_TRUNC, "", 0});

  for (const Output& output : outputs) {
    for (const auto& c : cases) {
      std::string what = std::string(output.what) + ", " + c.what;
      Invocation r = copy_run(t, "");
      r.args = c.args;
      if (!output.file.empty()) {
        {
          // Puts the starting content back for every case, as the previous one wrote to the same
          // file. It also creates the file, which the flags without O_CREAT rely on.
          std::ofstream(output.file, std::ios::binary | std::ios::trunc) << output.before;
        }
        r.in_child = [&output] {
          int fd = open(output.file.c_str(), output.flags, 0644);
          // The offset belongs to the open file that both descriptors share, so descriptor 1
          // starts at `at` too. Status 126 matches no expected status, so a failed setup can't
          // pass for a result.
          if (fd < 0 || lseek(fd, output.at, SEEK_SET) != output.at || dup2(fd, 1) != 1) _exit(126);
          close(fd);
        };
      }
      Result out = run(r);
      EXPECT_EQ(out.status, c.status) << what;
      if (output.file.empty()) {
        EXPECT_EQ(out.out, c.shown) << what;
        continue;
      }
      std::string expected = output.before;
      // Writing at an offset overwrites without truncating: "one line\n" at 7 turns "header:old
      // text\n" into "header:one line\n", and an empty document leaves the old text. Output longer
      // than the rest extends the file, as replace() does with the string.
      if (output.flags & O_APPEND)
        expected += c.shown;
      else
        expected.replace(output.at, c.shown.size(), c.shown);
      EXPECT_EQ(out.out, "") << what;
      EXPECT_TRUE(read_file(output.file) == expected) << what;
    }
  }
  // This file lies outside the TempDir, so it is removed here; if it was never created, the call
  // just fails.
  unlink(other.c_str());
}

TEST(Copy, FileThatShrinksWhileCopied) {
  TempDir t;
  const std::string text = varied(8 << 20);
  const std::string doc = t.write("s/DOC.DOC", text);
  constexpr off_t kept = 4 << 20;
  Invocation r = copy_run(t, "doc");
  // A reader between hview and the harness takes the first bytes, so that
  // the copy is under way, then shrinks the file. The copy can be ahead of
  // the reader by at most a pipe's content, far less than what is kept.
  r.in_child = [&doc] {
    int p[2];
    if (pipe(p) != 0) _exit(126);
    // The forked process becomes the reader and keeps the harness's descriptor 1, while its parent
    // goes on to run hview with the pipe as output.
    if (fork() == 0) {
      // While the reader itself held the write end, read() would never report end of file and the
      // loop would not finish.
      close(p[1]);
      static char buf[1 << 16];
      size_t got = 0;
      bool shrunk = false;
      ssize_t n;
      while ((n = read(p[0], buf, sizeof buf)) > 0) {
        for (ssize_t done = 0, w; done < n; done += w)
          if ((w = write(1, buf + done, n - done)) <= 0) _exit(1);
        // Shrinks once at least 64 KiB have arrived; a failed truncate is tried again after the
        // next read.
        if ((got += n) >= sizeof buf && !shrunk) shrunk = truncate(doc.c_str(), kept) == 0;
      }
      _exit(shrunk ? 0 : 1);
    }
    // With the read end open only in the reader, writing fails if the reader dies, instead of
    // blocking on a full pipe.
    close(p[0]);
    dup2(p[1], 1);
    close(p[1]);
  };
  Result out = run(r);
  // A document that ends earlier than it did at the start counts as complete: its new end is
  // simply the end of the copy.
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.out.size(), static_cast<size_t>(kept));
  EXPECT_TRUE(out.out == text.substr(0, kept));
}

TEST(Copy, OutputFileThatFillsPartWay) {
  TempDir t;
  const std::string text = varied(3 << 20);
  t.write("s/DOC.DOC", text);
  const rlim_t limit = 1 << 20;
  const struct {
    const char* what;
    int flags;
    std::string before;
  } outputs[] = {
      {"file", O_WRONLY | O_CREAT | O_TRUNC, ""},
      {"appended (>>)", O_WRONLY | O_APPEND, "earlier\n"},
  };
  for (const auto& output : outputs) {
    std::string file = t.write("out", output.before);
    Invocation r = copy_run(t, "doc");
    r.in_child = [&] {
      // By default this signal kills the process at the size limit. Ignoring it, which lasts
      // across exec, makes the write fail with "File too large" instead.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit size = {limit, limit};
      setrlimit(RLIMIT_FSIZE, &size);
      int fd = open(file.c_str(), output.flags);
      if (fd < 0 || dup2(fd, 1) != 1) _exit(126);
    };
    Result out = run(r);
    EXPECT_EQ(out.status, 1) << output.what;
    EXPECT_EQ(out.err, "hview : write error: File too large\n") << output.what;
    std::string written = read_file(file);
    // The file must be filled right up to the limit, earlier content included: after the 8 bytes
    // of "earlier\n", 1,048,568 bytes of the document fit.
    EXPECT_EQ(written.size(), limit) << output.what;
    EXPECT_TRUE(written == output.before + text.substr(0, limit - output.before.size()))
        << output.what;
  }
}

TEST(Copy, FailuresToRead) {
  TempDir t;
  t.mkdir("s/dir.DOC");
  t.mkdir("d");
  const struct {
    std::string name, out;
  } cases[] = {
      {"./missing", "./missing : file open error\n"},
      {"d/", "d/ : file read error\n"},
  };
  // Both messages are expected on standard output, unlike the write errors below, which go to
  // standard error. Opening a directory for reading succeeds and only the read fails, hence the
  // different text for "d/".
  for_each_case(cases, [](const auto& c) { return c.name; }, [&](const auto& c) {
    Result r = run(copy_run(t, c.name));
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 1);
  });
}

TEST(Copy, LostOutputIsNeverASuccess) {
  TempDir t;
  t.write("s/BIG.DOC", std::string(100000, 'x'));
  t.write("s/SMALL.DOC", "small\n");
  // The 6 bytes of the small document can stay buffered until the last flush, so a failure that
  // shows only there must change the status as well.
  for (const char* name : {"big", "small"}) {
    Invocation r = copy_run(t, name);
    r.in_child = stdout_to_full_disk;
    Result out = run(r);
    EXPECT_EQ(out.status, 1) << name;
    EXPECT_EQ(out.err, "hview : write error: No space left on device\n") << name;

    // With descriptor 1 closed, a file opened later may be given that number; the error must still
    // be reported as a failed write.
    r.in_child = [] { close(1); };
    out = run(r);
    EXPECT_EQ(out.status, 1) << name;
    EXPECT_EQ(out.err, "hview : write error: Bad file descriptor\n") << name;
  }
}

TEST(Listing, LostOutputIsNeverASuccess) {
  TempDir t;
  // The names alone come to 22,890 bytes, so the listing is far longer than a few lines.
  for (int i = 0; i < 2000; i++) t.write("s/DOCUMENT" + std::to_string(i) + ".DOC");
  for (const char* section : {"s", "empty"}) {
    Invocation r = copy_run(t, "-l");
    // No directory called `empty` is made here, so in that round the first section has no
    // documents and the listing's names come from `s` behind it.
    r.env["HLPPATH"] = std::string(section) + ";s";
    r.in_child = stdout_to_full_disk;
    Result out = run(r);
    EXPECT_EQ(out.status, 1) << section;
    EXPECT_EQ(out.err, "hview : write error: No space left on device\n") << section;
  }
}

}  // namespace
