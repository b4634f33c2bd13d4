// -setup: the environment's settings are stored in the slots of hview's own
// executable file, after a confirmation in Japanese.
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "driver.h"
#include "platform.h"
#include "settings.h"

// The ids the slots are searched with, kept apart from the slots (see
// slot_patch.cpp).
static const char* const slot_ids[3] = {"ptid", "suid", "pgid"};

// The dialogue, in Shift_JIS as written for the MS-DOS console, and in UTF-8
// for a terminal whose locale uses it.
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

static const Dialogue& dialogue() {
  const char* locale = setlocale(LC_CTYPE, "");
  bool utf8 = locale && strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, "C");
  return utf8 ? kUtf8 : kShiftJis;
}

void put_repeated(int count, char c) {
  for (int i = 0; i < count; i++) putchar(c);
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

  const Dialogue& text = dialogue();
  put_repeated(70, '=');
  fputs("\n", stdout);
  for (int i = 0; i < 3; i++) printf("%s=%s\n", names[i], values[i]);
  put_repeated(70, '=');
  printf(text.announce, file);
  if (owned_by_package(file))
    printf("%s : owned by the package manager, which may put it back; a per-user copy "
           "or the environment is the usual way\n", file);
  fputs(text.question, stdout);
  flush_output();

  int answer = getchar();
  if (answer != 'y' && answer != 'Y') finish();

  FILE* in = fopen(file, "rb");
  if (!in) fatal(file, "file open error");
  long length = fseek(in, 0, SEEK_END) == 0 ? ftell(in) : -1;
  if (length < 0 || fseek(in, 0, SEEK_SET) != 0) fatal(file, "file read error");
  std::vector<char> image;
  try {
    image.resize(static_cast<size_t>(length));
  } catch (const std::bad_alloc&) {
    fatal("setup", "memory exhaust");
  }
  if (fread(image.data(), 1, image.size(), in) != image.size()) fatal(file, "file read error");

  static const char* const missing[3] = {"PATH id not found", "SUFFIX id not found",
                                         "PAGER id not found"};
  for (int i = 0; i < 3; i++)
    if (patch_slot(image.data(), image.size(), slot_ids[i], values[i]) != 0)
      fatal(file, missing[i]);

  // A running program cannot be opened for writing here: the patched image
  // replaces the file in one step instead.
  if (const char* failure = replace_file(file, in, image)) fatal(file, failure);
  fclose(in);

  fputs(text.done, stdout);
  printf(text.no_longer_needed, names[0], names[1], names[2]);
  finish();
}
