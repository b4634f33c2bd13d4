// The completions, each loaded into its own shell, against a fixture tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string complete(const TempDir& t, const std::string& line,
                     std::map<std::string, std::string> env) {
  std::string bin = hview_binary();
  bin = bin.substr(0, bin.rfind('/'));
  Invocation r;
  r.cwd = t.path;
  r.program = "/bin/bash";
  r.argv0 = "bash";
  r.env["PATH"] = bin + ":/usr/bin:/bin";
  for (const auto& [k, v] : env) r.env[k] = v;
  r.args = {"-c",
            "source \"$1\"; read -ra COMP_WORDS <<< \"$2\"; [[ $2 == *' ' ]] && COMP_WORDS+=('');"
            "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _hview; printf '%s\\n' \"${COMPREPLY[@]}\"",
            "bash", HVIEW_COMPLETION, line};
  Result out = run(r);
  EXPECT_EQ(out.status, 0) << line << out.err;
  return out.out;
}

// Two sections: names that share a start, one letter case and another, a
// file without the suffix, a name that begins with a digit.
void write_sections(const TempDir& t) {
  for (const char* n : {"apple", "APRICOT", "averylongname", "averylongnamf", "banana", "x.doc"})
    t.write(std::string("one/") + n + ".DOC");
  t.write("one/README");
  t.write("two/apex.doc");
  t.write("two/12th.DOC");
}

TEST(Completion, OffersWhatTheListingHolds) {
  TempDir t;
  write_sections(t);
  std::map<std::string, std::string> env = {{"HLPPATH", "one;two"}, {"HLPPAGER", "more"}};
  const struct {
    std::string line, offers;
  } cases[] = {
      {"hview ap", "apex\napple\napricot\n"},
      {"hview av", "averylongname\naverylongnamf\n"},
      {"hview 2 a", "apex\n"},
      {"hview -2 ", "12th\napex\n"},
      {"hview 1", "12th\n1\n"},
      {"hview x", "x.doc\n"},
      {"hview -s", "-setup\n"},
      {"hview -d", "-d\n"},
      {"hview -setup ", "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(complete(t, c.line, env), c.offers) << c.line;

  // Without the settings it offers what the defaults give, and runs nothing.
  t.write("here.DOC");
  EXPECT_EQ(complete(t, "hview he", {}), "here\n");
}

// What a shell offers for a command line, one candidate a line, sorted as
// each shell sorts them for display.
enum class Shell { bash, zsh, fish };

const char* shell_name(Shell shell) {
  return shell == Shell::bash ? "bash" : shell == Shell::zsh ? "zsh" : "fish";
}

std::string offers(Shell shell, const std::string& program, const TempDir& t,
                   const std::string& line, const std::map<std::string, std::string>& env) {
  std::string bin = hview_binary();
  bin = bin.substr(0, bin.rfind('/'));
  Invocation r;
  r.cwd = t.path;
  r.env["PATH"] = bin + ":/usr/bin:/bin";
  for (const auto& [k, v] : env) r.env[k] = v;
  std::string dir = HVIEW_COMPLETION_DIR;
  switch (shell) {
    case Shell::bash:
      r.program = "/bin/bash";
      r.args = {"-c",
                "source \"$1\"; read -ra COMP_WORDS <<< \"$2\"; [[ $2 == *' ' ]] && COMP_WORDS+=('');"
                "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _hview; printf '%s\\n' \"${COMPREPLY[@]}\"",
                "bash", dir + "/hview.bash", line};
      break;
    case Shell::zsh:
      // The completion function as zsh autoloads it; compadd, which exists
      // only inside the completion system, stands in by offering the words
      // that begin with the word being completed, as compadd does.
      r.program = program;
      r.args = {"-f", "-c",
                "fpath=($1 $fpath); autoload -Uz _hview;"
                "compadd() { [[ $1 == -- ]] && shift; local w c=${words[CURRENT]};"
                "  for w; do [[ ${w[1,${#c}]} == \"$c\" ]] && print -r -- $w; done };"
                "words=(${(z)2}); [[ $2 == *' ' ]] && words+=(''); CURRENT=${#words}; _hview",
                "zsh", dir, line};
      break;
    case Shell::fish:
      // fish completes a command line itself with complete -C.
      r.program = program;
      r.args = {"--no-config", "-c", "source $argv[1]; complete -C $argv[2]",
                dir + "/hview.fish", line};
      break;
  }
  r.argv0 = r.program.substr(r.program.rfind('/') + 1);
  Result out = run(r);
  EXPECT_TRUE(out.status == 0 || out.status == 1) << r.argv0 << " " << line << out.err;
  EXPECT_EQ(out.err, "") << r.argv0 << " " << line;
  std::vector<std::string> words;
  std::istringstream in(out.out);
  for (std::string w; std::getline(in, w);)
    if (!w.empty()) words.push_back(w.substr(0, w.find('\t')));  // fish adds descriptions
  std::sort(words.begin(), words.end());
  std::string joined;
  for (const std::string& w : words) joined += w + " ";
  return joined;
}

void PrintTo(Shell shell, std::ostream* out) { *out << shell_name(shell); }

// Each shell apart, so that one missing leaves the others checked.
struct EveryShell : ::testing::TestWithParam<Shell> {};

TEST_P(EveryShell, OffersTheSame) {
  Shell shell = GetParam();
  std::string program = shell == Shell::bash ? "/bin/bash" : find_on_path(shell_name(shell));
  if (program.empty()) GTEST_SKIP() << shell_name(shell) << " not on PATH";
  TempDir t;
  write_sections(t);
  t.write("two/banana.DOC");
  // No suffix at all, and names far longer than a listing's column.
  t.write("bare/changelog.Debian.gz");
  t.write("bare/changelog.gz");
  t.write("bare/an-extremely-long-document-name-that-no-column-holds");
  std::map<std::string, std::string> env = {{"HLPPATH", "one;two"}, {"HLPPAGER", "more"}};
  std::map<std::string, std::string> bare = {{"HLPPATH", "bare"}, {"HLPSUFF", ""}};
  const struct {
    std::string line, offers;
    const std::map<std::string, std::string>& env;
  } cases[] = {
      {"hview ap", "apex apple apricot ", env},
      {"hview av", "averylongname averylongnamf ", env},
      {"hview b", "banana ", env},
      {"hview 2 a", "apex ", env},
      {"hview -2 ", "12th apex banana ", env},
      {"hview 1", "1 12th ", env},
      {"hview x", "x.doc ", env},
      {"hview -s", "-setup ", env},
      {"hview --v", "--version ", env},
      {"hview -d", "-d ", env},
      {"hview -dk ap b", "banana ", env},
      {"hview -setup ", "", env},
      {"hview -k ", "", env},
      {"hview -lk ap", "", env},
      {"hview -k ap b", "banana ", env},
      {"hview -o ", "", env},
      {"hview -vo ap", "", env},
      {"hview -o ap b", "banana ", env},
      {"hview -o", "-o ", env},
      {"hview -f ", "", env},
      {"hview -of ap", "", env},
      {"hview -f ap b", "banana ", env},
      {"hview -f", "-f ", env},
      {"hview -a", "-a ", env},
      {"hview -a ap", "apex apple apricot ", env},
      {"hview +/ap", "", env},
      {"hview +/apple ap", "apex apple apricot ", env},
      {"hview 2 +/apple ", "12th apex banana ", env},
      {"hview +3 2 ", "12th apex banana ", env},
      {"hview ch", "changelog changelog.debian ", bare},
      {"hview an-", "an-extremely-long-document-name-that-no-column-holds ", bare},
      {"hview 1 ", "an-extremely-long-document-name-that-no-column-holds changelog "
                   "changelog.debian ", bare},
  };
  for (const auto& c : cases)
    EXPECT_EQ(offers(shell, program, t, c.line, c.env), c.offers) << shell_name(shell) << " " << c.line;
}

INSTANTIATE_TEST_SUITE_P(Completion, EveryShell,
                         ::testing::Values(Shell::bash, Shell::zsh, Shell::fish),
                         [](const ::testing::TestParamInfo<Shell>& shell) {
                           return std::string(shell_name(shell.param));
                         });

}  // namespace
