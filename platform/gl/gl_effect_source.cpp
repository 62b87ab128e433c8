// Parsing effect files: techniques, passes, their sampler lines and code.
#include "platform/gl/gl_effect_source.h"

#include <cctype>
#include <sstream>
#include <utility>

namespace Orka::Platform {

namespace {

// Turns the text of an effect file into techniques, passes, sampler settings and shader code in
// one forward walk over its lines. ParseEffectSource is a state machine: it tests a trimmed copy
// of each line for keywords but appends code lines raw. Sampler lines go through Words and
// ParseSettings, where the kSettings table maps keywords to states; their names are checked only
// at the pass's "end", since the code comes after them. The result is built in a local object and
// moved out last, so a failure leaves *source untouched, and parsing stops at the first error.
std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Splits "keyword rest" into the keyword and the trimmed rest.
void SplitKeyword(const std::string& line, std::string* keyword, std::string* rest) {
  // Without a blank this is npos, and substr(0, npos) then takes the whole line as the keyword.
  const size_t space = line.find_first_of(" \t");
  *keyword = line.substr(0, space);
  *rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Blank lines count as comments. The parser does not ask this inside shader code, where a line
// such as "#version 330" must survive.
bool IsComment(const std::string& trimmed) {
  return trimmed.empty() || trimmed[0] == '#' || trimmed.compare(0, 2, "//") == 0;
}

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether code holds name as a whole identifier.
bool MentionsIdentifier(const std::string& code, const std::string& name) {
  // A hit inside a longer identifier is passed over and the search resumes one character on: for
  // "tx" in "txScene tx" the hit at 0 fails because "S" follows, and the one at 8 counts. This is
  // a plain text search, so a name in a shader comment counts too.
  for (size_t at = code.find(name); at != std::string::npos; at = code.find(name, at + 1)) {
    const size_t end = at + name.size();
    if ((at == 0 || !IsIdentifierChar(code[at - 1])) &&
        (end == code.size() || !IsIdentifierChar(code[end])))
      return true;
  }
  return false;
}

struct Word {
  const char* text;
  uint32_t value;
};
constexpr Word kFilters[] = {{"point", kFilterPoint}, {"linear", kFilterLinear}};
// Only the mip filter may be "none"; "min none" or "mag none" is an error because kFilters lacks
// the word.
constexpr Word kMipFilters[] = {
    {"none", kFilterNone}, {"point", kFilterPoint}, {"linear", kFilterLinear}};
constexpr Word kAddresses[] = {{"wrap", kAddressWrap},
                               {"mirror", kAddressMirror},
                               {"clamp", kAddressClamp},
                               {"border", kAddressBorder}};

// The states one setting keyword sets, and the words its value is one of
// (none for the border colour).
struct SettingKind {
  const char* keyword;
  // Only the first stateCount entries mean anything; an unused second one is zero-filled and must
  // not be read as a state.
  SamplerState states[2];
  int stateCount;
  const Word* values;
  // The pointer above loses the array's length, so this must be kept equal to the size of the
  // table it points to.
  size_t valueCount;
};
// A null word table sends the value to ParseColor instead. A new keyword needs only a row here, as
// long as its value is one word.
constexpr SettingKind kSettings[] = {
    {"filter", {SamplerState::kMinFilter, SamplerState::kMagFilter}, 2, kFilters, 2},
    {"min", {SamplerState::kMinFilter}, 1, kFilters, 2},
    {"mag", {SamplerState::kMagFilter}, 1, kFilters, 2},
    {"mip", {SamplerState::kMipFilter}, 1, kMipFilters, 3},
    {"address", {SamplerState::kAddressU, SamplerState::kAddressV}, 2, kAddresses, 4},
    {"addressu", {SamplerState::kAddressU}, 1, kAddresses, 4},
    {"addressv", {SamplerState::kAddressV}, 1, kAddresses, 4},
    {"border", {SamplerState::kBorderColor}, 1, nullptr, 0},
};

bool ParseColor(const std::string& word, uint32_t* color) {
  if (word.size() != 8) return false;
  // Checking every digit first keeps out the signs and "0x" prefix that stoul would accept, and
  // with exactly eight digits the result fits 32 bits and stoul cannot throw. "80FF0000" gives
  // 0x80FF0000, while "FF0000" is refused for its length.
  for (char c : word)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  *color = uint32_t(std::stoul(word, nullptr, 16));
  return true;
}

// Parses the words after "sampler NAME" into settings; on failure returns
// the message.
std::string ParseSettings(const std::vector<std::string>& words, const std::string& sampler,
                          std::vector<EffectSource::SamplerSetting>* settings) {
  // The words are "sampler", the name, then keyword and value pairs, so four is the least that
  // makes sense.
  if (words.size() < 4) return "\"sampler\" needs a name and at least one setting";
  for (size_t i = 2; i < words.size(); i += 2) {
    const SettingKind* kind = nullptr;
    for (const SettingKind& candidate : kSettings)
      if (words[i] == candidate.keyword) kind = &candidate;
    if (!kind) return "unknown sampler setting \"" + words[i] + "\"";
    // Reached with an odd word left over: in "sampler txScene filter linear mip", i is 4 at "mip"
    // and there is no word 5.
    if (i + 1 >= words.size()) return "\"" + words[i] + "\" needs a value";
    const std::string& word = words[i + 1];
    uint32_t value = 0;
    bool known = false;
    if (kind->values) {
      for (size_t v = 0; v < kind->valueCount; ++v)
        if (word == kind->values[v].text) {
          value = kind->values[v].value;
          known = true;
        }
    } else {
      known = ParseColor(word, &value);
    }
    if (!known) {
      std::string choices;
      for (size_t v = 0; v < kind->valueCount; ++v)
        choices += (v ? ", " : "") + std::string(kind->values[v].text);
      if (!kind->values) choices = "an AARRGGBB colour in hexadecimal";
      return "\"" + words[i] + "\" takes " + choices + ", not \"" + word + "\"";
    }
    // "filter linear" appends two settings, one for minification and one for magnification.
    // Repeated states are appended, not replaced, so the file's order is kept and a later setting
    // can override an earlier one.
    for (int s = 0; s < kind->stateCount; ++s)
      settings->push_back(EffectSource::SamplerSetting{sampler, kind->states[s], value});
  }
  return std::string();
}

}  // namespace

bool ParseEffectSource(const std::string& text, const std::string& fileName,
                       EffectSource* source, std::string* errors) {
  // kTop is before the first technique, kTechnique between passes, kPassHead from "pass" to
  // "vertex", and the last two are inside the code.
  enum class State { kTop, kTechnique, kPassHead, kVertex, kFragment };
  State state = State::kTop;
  EffectSource parsed;
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
  // The sampler lines of the pass being read: name and line, to check once
  // its code is known.
  std::vector<std::pair<std::string, int>> samplerLines;
  // Reads lineNumber by reference, so a caller can change it first to report another line. It
  // returns false so that callers can report and leave in one statement.
  const auto fail = [&](const std::string& message) {
    if (errors) *errors += fileName + ":" + std::to_string(lineNumber) + ": " + message + "\n";
    return false;
  };

  while (std::getline(lines, raw)) {
    ++lineNumber;
    const std::string line = Trim(raw);
    std::string keyword, rest;
    SplitKeyword(line, &keyword, &rest);
    switch (state) {
      case State::kVertex:
        if (line == "fragment") {
          parsed.techniques.back().passes.back().fragmentLine = lineNumber + 1;
          state = State::kFragment;
        } else if (line == "end") {
          return fail("pass ends without fragment code");
        } else {
          parsed.techniques.back().passes.back().vertex += raw + "\n";
        }
        continue;
      case State::kFragment:
        if (line == "end") {
          const EffectSource::Pass& pass = parsed.techniques.back().passes.back();
          // Both stages are complete only now, and a sampler used by either one is enough.
          for (const auto& [name, samplerLine] : samplerLines)
            if (!MentionsIdentifier(pass.vertex, name) && !MentionsIdentifier(pass.fragment, name)) {
              // Points the message at the sampler line instead of the "end" line being read.
              lineNumber = samplerLine;
              return fail("sampler \"" + name + "\" is not in the pass's code");
            }
          samplerLines.clear();
          state = State::kTechnique;
        } else {
          parsed.techniques.back().passes.back().fragment += raw + "\n";
        }
        continue;
      case State::kPassHead:
        if (IsComment(line)) continue;
        if (keyword == "sampler") {
          const std::vector<std::string> words = Words(line);
          const std::string name = words.size() > 1 ? words[1] : std::string();
          const std::string message = ParseSettings(
              words, name, &parsed.techniques.back().passes.back().samplerSettings);
          if (!message.empty()) return fail(message);
          samplerLines.emplace_back(name, lineNumber);
          continue;
        }
        // Compares the whole line, not the keyword, so "vertex" followed by other words is
        // refused.
        if (line != "vertex") return fail("expected \"vertex\" (or \"sampler\") after \"pass\"");
        parsed.techniques.back().passes.back().vertexLine = lineNumber + 1;
        state = State::kVertex;
        continue;
      case State::kTop:
      case State::kTechnique:
        if (IsComment(line)) continue;
        if (keyword == "technique") {
          if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
            return fail("\"technique\" needs one name");
          // A technique is known to be empty only when the next one starts; the last one is
          // checked after the loop.
          if (state == State::kTechnique && parsed.techniques.back().passes.empty())
            return fail("technique \"" + parsed.techniques.back().name + "\" has no pass");
          for (const auto& technique : parsed.techniques)
            if (technique.name == rest) return fail("technique \"" + rest + "\" defined twice");
          parsed.techniques.push_back(EffectSource::Technique{rest, {}});
          state = State::kTechnique;
        } else if (keyword == "pass") {
          if (state == State::kTop) return fail("\"pass\" outside a technique");
          auto& passes = parsed.techniques.back().passes;
          EffectSource::Pass pass;
          // Unnamed passes are numbered by their position in the technique, counted before this
          // one is added, so the first becomes "P0".
          pass.name = rest.empty() ? "P" + std::to_string(passes.size()) : rest;
          passes.push_back(std::move(pass));
          state = State::kPassHead;
        } else {
          return fail("expected \"technique\" or \"pass\", found \"" + keyword + "\"");
        }
        continue;
    }
  }
  // Errors found at the end of the file are reported on the line after the last one read.
  ++lineNumber;
  if (state == State::kPassHead || state == State::kVertex || state == State::kFragment)
    return fail("file ends inside a pass (missing \"end\")");
  if (parsed.techniques.empty()) return fail("no technique in the file");
  if (parsed.techniques.back().passes.empty())
    return fail("technique \"" + parsed.techniques.back().name + "\" has no pass");
  *source = std::move(parsed);
  return true;
}

}  // namespace Orka::Platform
