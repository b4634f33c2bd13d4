// -setup: the environment's settings are stored in the slots of hview's own
// executable file, after a confirmation in Japanese.
#include "self_install.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "environment.h"
#include "executable_file.h"
#include "files.h"
#include "output.h"
#include "programs.h"
#include "settings.h"
#include "slot_patch.h"
#include "terminal.h"

// The ids the slots are searched with, kept apart from the slots (see
// slot_patch.cpp).
static const char* const slot_ids[3] = {"ptid", "suid", "pgid"};

// The dialogue, in Shift_JIS as written for the MS-DOS console, and in UTF-8
// where the terminal shows UTF-8.
struct Dialogue {
  const char* announce;
  const char* question;
  const char* done;
  const char* no_longer_needed;
};

static const Dialogue kShiftJis = {
    "\n\210\310\217\343\202\314\212\302\213\253\202\360\216\300\215s\203t\203@\203C"
    "\203\213 \"%s\" \202\311\221g\215\236\202\335\202\334\202\267\201B\n",
    "\n  \202\346\202\353\202\265\202\242\202\305\202\267\202\251 (y/n) ? ",
    "\n\212\256\227\271\202\265\202\334\202\265\202\275\201B\n",
    "\n\210\310\214\343\201A\212\302\213\253\225\317\220\224 %s, %s, %s \202\314\220"
    "\335\222\350\202\315\225s\227v\202\305\202\267\201B\n",
};

static const Dialogue kUtf8 = {
    "\n以上の環境を実行ファイル \"%s\" に組込みます。\n",
    "\n  よろしいですか (y/n) ? ",
    "\n完了しました。\n",
    "\n以後、環境変数 %s, %s, %s の設定は不要です。\n",
};

static void put_rule() {
  char rule[71];
  memset(rule, '=', 70);
  rule[70] = '\0';
  xputs(rule);
}

void self_install(const char* program_path) {
  std::string path = executable_path(program_path);
  const char* file = path.c_str();
  if (!access_read_write(file)) fatal(file, "no write permission");

  static const char* const names[3] = {"HLPPATH", "HLPSUFF", "HLPPAGER"};
  const char* values[3];
  for (int i = 0; i < 3; i++) {
    const char* value = env_lookup(names[i]);
    values[i] = value ? value : "";
    if (strlen(values[i]) >= 128) fatal(names[i], "too large (must be < 128)");
  }

  // The console is set for the dialogue before its first byte.
  flush_output();
  const Dialogue& text = open_dialogue() ? kUtf8 : kShiftJis;
  bool terminal = stdout_is_terminal();
  put_rule();
  xputs("\n");
  for (int i = 0; i < 3; i++)
    xprintf("%s=%s\n", names[i], output_text(values[i], terminal).c_str());
  put_rule();
  xprintf(text.announce, output_text(file, terminal).c_str());
  if (owned_by_package(file))
    xprintf("%s : owned by the package manager, which may put it back; a per-user copy "
            "or the environment is the usual way\n",
            output_text(file, terminal).c_str());
  // A variable that is not set (or set empty) clears its slot: said before
  // the question, so that a stored value is not lost unawares.
  const ConfigSlot* stored[3] = {&config_slots.path, &config_slots.suffix, &config_slots.pager};
  std::string cleared;
  int count = 0;
  for (int i = 0; i < 3; i++) {
    if (values[i][0] || !slot_value(stored[i])) continue;
    cleared += std::string(count++ ? ", " : "") + names[i];
  }
  if (count)
    xprintf("%s : %s will be cleared, as none is given now\n", cleared.c_str(),
            count > 1 ? "stored values" : "stored value");
  xputs(text.question);
  flush_output();

  int answer = getchar();
  if (answer != 'y' && answer != 'Y') finish();

  // The file is held from the read to the end of the run, so that two runs
  // take turns and each one's values are in the file when it reports done.
  ExecutableFile exe;
  if (const char* failure = open_executable(&exe, file)) fatal(file, failure);
  char* image = static_cast<char*>(malloc(exe.length ? exe.length : 1));
  if (!image) fatal("setup", "memory exhaust");
  if (const char* failure = read_executable(&exe, image)) fatal(file, failure);

  static const char* const missing[3] = {"PATH id not found", "SUFFIX id not found",
                                         "PAGER id not found"};
  for (int i = 0; i < 3; i++)
    if (patch_slot(image, exe.length, slot_ids[i], values[i]) != 0) fatal(file, missing[i]);

  // A running program cannot be opened for writing here: the patched image
  // replaces the file in one step instead.
  if (const char* failure = replace_executable(&exe, image, exe.length)) fatal(file, failure);

  xputs(text.done);
  xprintf(text.no_longer_needed, names[0], names[1], names[2]);
  flush_output();
  close_executable(&exe);
  finish();
}
