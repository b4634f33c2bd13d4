// The bash completion, loaded into bash, against a fixture tree.
#include <gtest/gtest.h>

#include <string>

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

TEST(Completion, OffersWhatTheListingHolds) {
  TempDir t;
  for (const char* n : {"apple", "APRICOT", "averylongname", "averylongnamf", "banana", "x.doc"})
    t.write(std::string("one/") + n + ".DOC");
  t.write("one/README");
  t.write("two/apex.doc");
  t.write("two/12th.DOC");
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
      {"hview -setup ", "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(complete(t, c.line, env), c.offers) << c.line;

  // Without the settings it offers what the defaults give, and runs nothing.
  t.write("here.DOC");
  EXPECT_EQ(complete(t, "hview he", {}), "here\n");
}

}  // namespace
