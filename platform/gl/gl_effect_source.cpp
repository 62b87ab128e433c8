// Parsing effect files: techniques, passes and their code.
#include "platform/gl/gl_effect_source.h"

#include <sstream>
#include <utility>

namespace Orka::Platform {

namespace {

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return std::string();
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Splits "keyword rest" into the keyword and the trimmed rest.
void SplitKeyword(const std::string& line, std::string* keyword, std::string* rest) {
  const size_t space = line.find_first_of(" \t");
  *keyword = line.substr(0, space);
  *rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
}

bool IsComment(const std::string& trimmed) {
  return trimmed.empty() || trimmed[0] == '#' || trimmed.compare(0, 2, "//") == 0;
}

}  // namespace

bool ParseEffectSource(const std::string& text, const std::string& fileName,
                       EffectSource* source, std::string* errors) {
  enum class State { kTop, kTechnique, kPassHead, kVertex, kFragment };
  State state = State::kTop;
  EffectSource parsed;
  std::istringstream lines(text);
  std::string raw;
  int lineNumber = 0;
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
          state = State::kTechnique;
        } else {
          parsed.techniques.back().passes.back().fragment += raw + "\n";
        }
        continue;
      case State::kPassHead:
        if (IsComment(line)) continue;
        if (line != "vertex") return fail("expected \"vertex\" after \"pass\"");
        parsed.techniques.back().passes.back().vertexLine = lineNumber + 1;
        state = State::kVertex;
        continue;
      case State::kTop:
      case State::kTechnique:
        if (IsComment(line)) continue;
        if (keyword == "technique") {
          if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
            return fail("\"technique\" needs one name");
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
          pass.name = rest.empty() ? "P" + std::to_string(passes.size()) : rest;
          passes.push_back(std::move(pass));
          state = State::kPassHead;
        } else {
          return fail("expected \"technique\" or \"pass\", found \"" + keyword + "\"");
        }
        continue;
    }
  }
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
