// The few C++20 library pieces that not every toolchain we build with has.
//
// The web player is compiled with emscripten's libc++ 13, which lacks
// std::bit_cast, <stop_token> and floating-point std::from_chars. Code that needs them
// takes them from Orka::Compat: with g++'s library these are the standard
// ones themselves (bit_cast is the compilers' builtin that std::bit_cast
// is made of), elsewhere small stand-ins with the same meaning.
#pragma once

#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#if __has_include(<stop_token>)
#include <stop_token>
#else
#include <atomic>
#include <memory>
#endif

// Marks a function to be compiled twice, for AVX2 and for any x86-64, the
// better one chosen at load time. Other targets compile it once.
#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#define MOSA_TARGET_CLONES_AVX2 [[gnu::target_clones("avx2", "default")]]
#else
#define MOSA_TARGET_CLONES_AVX2
#endif

namespace Orka::Compat {

#if __has_include(<stop_token>)
using std::stop_source;
using std::stop_token;
#else
// A stop request shared by a source and its tokens. Without threads of its
// own a program only polls it, which is all the code here does.
class stop_token {
 public:
  stop_token() = default;
  bool stop_requested() const noexcept { return state_ && state_->load(); }
  bool stop_possible() const noexcept { return state_ != nullptr; }

 private:
  friend class stop_source;
  explicit stop_token(std::shared_ptr<std::atomic<bool>> state) : state_(std::move(state)) {}
  std::shared_ptr<std::atomic<bool>> state_;
};

class stop_source {
 public:
  stop_source() : state_(std::make_shared<std::atomic<bool>>(false)) {}
  stop_token get_token() const noexcept { return stop_token(state_); }
  bool request_stop() noexcept { return !state_->exchange(true); }
  bool stop_requested() const noexcept { return state_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> state_;
};
#endif

// std::bit_cast: the bytes of from as a To of the same size.
template <typename To, typename From>
constexpr To BitCast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From));
  return __builtin_bit_cast(To, from);
}

// std::from_chars for a double in the given format (general: fixed or
// scientific).
inline std::from_chars_result FromChars(const char* first, const char* last, double& value,
                                        std::chars_format format = std::chars_format::general) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value, format);
#else
  // strtod reads more forms than from_chars (a sign, blanks, "inf", hex):
  // only the characters from_chars takes are handed to it.
  const bool scientific = format != std::chars_format::fixed;
  const char* end = first;
  if (end != last && *end == '-') ++end;
  bool digits = false;
  while (end != last && *end >= '0' && *end <= '9') ++end, digits = true;
  if (end != last && *end == '.') {
    ++end;
    while (end != last && *end >= '0' && *end <= '9') ++end, digits = true;
  }
  if (!digits) return {first, std::errc::invalid_argument};
  if (scientific && end != last && (*end == 'e' || *end == 'E')) {
    const char* exponent = end + 1;
    if (exponent != last && (*exponent == '+' || *exponent == '-')) ++exponent;
    const char* exponentDigits = exponent;
    while (exponent != last && *exponent >= '0' && *exponent <= '9') ++exponent;
    if (exponent != exponentDigits) end = exponent;
  }
  const std::string text(first, end);
  char* parsedEnd = nullptr;
  value = std::strtod(text.c_str(), &parsedEnd);
  return {first + (parsedEnd - text.c_str()), std::errc()};
#endif
}

}  // namespace Orka::Compat
