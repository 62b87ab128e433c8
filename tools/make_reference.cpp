// make_reference: writes docs/reference.md, the reference of every class a
// demo can name, from the registered classes (as mosa --list-classes lists
// them) and the descriptions in docs/reference_descriptions.tsv.
//
//   make_reference DESCRIPTIONS OUTPUT
//
// Fails, writing nothing, when a class or parameter has no description or
// a description names one that does not exist, so the page can only be
// made complete. The build target "reference" runs it on the source tree.
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/builder_set.h"
#include "app/class_list.h"
#include "platform/files/replace_file.h"

namespace {

using Orka::App::ClassInfo;
using Orka::App::ParameterInfo;

// (class, parameter) to text; an empty parameter names the class itself.
using Descriptions = std::map<std::pair<std::string, std::string>, std::string>;

// Parses the tab-separated file into a map, or returns nullopt with the path, and for a malformed
// line its number, in *error. A later line with the same class and parameter replaces the earlier
// text.
std::optional<Descriptions> ReadDescriptions(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot read";
    return std::nullopt;
  }
  Descriptions descriptions;
  std::string line;
  // The count advances in the loop header, so skipped blank and # lines still count and a reported
  // number matches the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const size_t first = line.find('\t');
    // Carries npos through when there is no first tab, so the one test below catches lines with no
    // tab and lines with a single tab.
    const size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) {
      *error = path + ":" + std::to_string(number) + ": CLASS<TAB>PARAMETER<TAB>TEXT is needed";
      return std::nullopt;
    }
    // Just the first two tabs split the line, so the text may hold more. For "Mosa::CEffectBass",
    // two tabs and a text, first is 17 and second is 18: the parameter has length 0, which makes
    // the entry describe the class itself.
    descriptions[{line.substr(0, first), line.substr(first + 1, second - first - 1)}] =
        line.substr(second + 1);
  }
  return descriptions;
}

// A bare | would end the table cell early, so "a|b" becomes "a\|b"; other characters pass
// unchanged.
std::string Cell(const std::string& text) {
  std::string cell;
  for (char c : text) cell += c == '|' ? std::string("\\|") : std::string(1, c);
  return cell;
}

// A family not matched here falls through to "Operators", so a new family needs its own line.
const char* FamilyTitle(const std::string& family) {
  if (family == "effect") return "Effects";
  if (family == "texture modifier") return "Texture modifiers";
  if (family == "mesh modifier") return "Mesh modifiers";
  return "Operators";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: make_reference DESCRIPTIONS OUTPUT\n";
    return 2;
  }
  std::string error;
  std::optional<Descriptions> descriptions = ReadDescriptions(argv[1], &error);
  if (!descriptions) {
    std::cerr << "make_reference: " << error << "\n";
    return 1;
  }

  // Not referred to again, but declared before RegisteredClasses() so that the builders exist when
  // the classes are listed.
  Orka::App::CBuilderSet builders;
  const std::vector<ClassInfo> classes = Orka::App::RegisteredClasses();

  std::set<std::pair<std::string, std::string>> used;
  std::vector<std::string> missing;
  // Marks the key as used even when no text is found, and returns an empty string for a gap so
  // that the page loop carries on and one run reports every missing description.
  auto describe = [&](const std::string& className, const std::string& parameter) {
    const auto key = std::make_pair(className, parameter);
    used.insert(key);
    const auto found = descriptions->find(key);
    if (found != descriptions->end()) return found->second;
    missing.push_back(parameter.empty() ? className : className + " " + parameter);
    return std::string();
  };

  std::ostringstream page;
  page << "# Reference of the classes\n\n"
          "Every class a demo document can name, with its parameters in the order\n"
          "of their parameter blocks (float, int, bool, string, vector; each in\n"
          "declaration order), as `mosa --list-classes` lists them. An input holds\n"
          "a value or a reference (`.object.variable`); an output is computed by\n"
          "its object and is there to be referred to. Defaults are in the text\n"
          "form the editor shows.\n\n"
          "Made by `cmake --build build --target reference` from the program and\n"
          "`docs/reference_descriptions.tsv`; edit that file, not this page.\n";
  std::string family;
  for (const ClassInfo& info : classes) {
    // A heading is written whenever the family changes, so each family gets a single section only
    // if the list keeps its classes together.
    if (info.family != family) {
      family = info.family;
      page << "\n## " << FamilyTitle(family) << "\n";
    }
    page << "\n### " << info.name << "\n\n" << describe(info.name, "") << "\n";
    if (info.parameters.empty()) {
      page << "\nNo parameters.\n";
      continue;
    }
    page << "\n| parameter | kind | default | what it does |\n|---|---|---|---|\n";
    for (const ParameterInfo& parameter : info.parameters) {
      // An output has no default to show, so its third cell stays blank.
      page << "| `" << parameter.name << "` | " << parameter.kind
           << (parameter.output ? " output" : " input") << " | "
           << (parameter.output ? "" : "`" + Cell(parameter.defaultText) + "`") << " | "
           << Cell(describe(info.name, parameter.name)) << " |\n";
    }
  }

  // The check in the other direction: it must follow the page loop, which fills used through
  // describe.
  std::vector<std::string> unknown;
  for (const auto& [key, text] : *descriptions) {
    if (!used.count(key)) unknown.push_back(key.first + (key.second.empty() ? "" : " " + key.second));
  }
  // Both lists are printed in full before returning, and the page is still only in memory, so an
  // existing output file stays as it was.
  if (!missing.empty() || !unknown.empty()) {
    for (const std::string& name : missing) std::cerr << "make_reference: no description of " << name << "\n";
    for (const std::string& name : unknown) {
      std::cerr << "make_reference: a description of " << name << ", which does not exist\n";
    }
    return 1;
  }
  if (!Orka::Platform::ReplaceFile(argv[2], page.str())) {
    std::cerr << "make_reference: " << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
