// Utf8Check: UTF-8 validation of a document's bytes, in one piece or chunk by chunk as they are
// inflated, so that a large part's check can run on the inflating thread.
#pragma once

#include <cstddef>

namespace platform::xlsx {

// Checks UTF-8 from `begin`; returns where it stopped: `end`, the start of a sequence cut off
// by the end of the data (when `last` is false), or nullptr at an invalid byte (*bad set).
// Overlong forms, surrogates and code points beyond U+10FFFF are invalid.
const char* ValidateUtf8(const char* begin, const char* end, bool last, const char** bad);

// Checks the chunks of one document in order. Check tells how many leading bytes of a chunk
// are valid UTF-8 that continues the chunks before it: all but a sequence cut by the chunk's
// end, whose rest the next chunk brings. From the first invalid byte on it tells 0 for every
// chunk, and the reader, checking those itself, reports the fault where it lies.
class Utf8Checker {
 public:
  size_t Check(const char* data, size_t length);

 private:
  char carry_[4] = {};  // the start of a sequence cut by the last chunk's end
  size_t carry_size_ = 0;
  bool failed_ = false;
};

}  // namespace platform::xlsx
