// The per-format decoders behind the decompression front end.
#ifndef HVIEW_DOCUMENT_FORMATS_H
#define HVIEW_DOCUMENT_FORMATS_H

#include <cstddef>

#include "programs.h"

// A format's decoder: `available` loads the library and tells whether it is
// there, `open` starts a decoding (null when the library cannot), `decode`
// keeps the contract of the front end's decode(), and `close` ends it.
struct FormatDecoder {
  bool (*available)();
  void* (*open)();
  long (*decode)(void* state, const unsigned char** input, size_t* input_size, bool end,
                 char* out, size_t out_size);
  void (*close)(void* state);
};

extern const FormatDecoder gzip_decoder;
extern const FormatDecoder xz_decoder;
extern const FormatDecoder bzip2_decoder;
extern const FormatDecoder zstd_decoder;

/// The most memory a decoder may take for its window or dictionary. Every
/// common setting fits (xz -9 takes 65 MiB); a stream that asks for more is
/// treated as corrupt rather than allowed to take what it wants.
constexpr size_t kDecoderMemory = size_t(128) << 20;

/// The largest piece handed to a library in one call: their counts are
/// 32-bit on some systems.
constexpr size_t kLibraryChunk = size_t(1) << 30;

/// Sets `*function` to the library's function `name`; false when missing.
/// The libraries are loaded when the first document of their format is met,
/// so that a run without one never pays for them.
template <typename Function>
bool load_function(Function* function, const char* library, const char* name) {
  void* address = library_symbol(library, name);
  *function = reinterpret_cast<Function>(address);
  return address != nullptr;
}

#endif  // HVIEW_DOCUMENT_FORMATS_H
