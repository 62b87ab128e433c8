// The registered classes and their parameters, from fresh objects.
#include "app/class_list.h"

#include <memory>
#include <sstream>

#include "demo/effect.h"
#include "demo/mosa_modifier.h"
#include "generators/mesh_modifier.h"
#include "generators/texture_modifier.h"
#include "patterns/ascii_conversor.h"
#include "patterns/builder.h"
#include "patterns/parametrizable.h"

namespace Orka::App {

namespace {

// Builds the class list by making one short-lived object per registered class and reading the
// variables it declares. RegisteredClasses() runs AddFamily for each of the four interfaces, which
// runs AddParameters once per value type; the DefaultText overloads turn stored values into text.
// ClassListText() works on the collected data alone and creates no objects.
std::string DefaultText(float value) { return Patterns::CASCIIConversor<float>::ToAscii(value); }
std::string DefaultText(int value) { return std::to_string(value); }
std::string DefaultText(bool value) { return value ? "1" : "0"; }
// The quotes let an empty default show as a pair of quotes instead of nothing.
std::string DefaultText(const std::string& value) { return "\"" + value + "\""; }
std::string DefaultText(const Math::TVector3<float>& value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

template <class T>
void AddParameters(const Patterns::CParametrizableAgregation<T>& set, const char* kind,
                   std::vector<ParameterInfo>& parameters) {
  for (const auto& variable : set.variables) {
    // A variable with a source counts as an output, one without as an input.
    ParameterInfo parameter{variable.GetName(), kind, variable.GetSource() != nullptr, ""};
    // A reference has no value of its own to show, so its target is written instead: object "main"
    // and variable "time" give ".main.time".
    if (variable.IsReference()) {
      parameter.defaultText =
          "." + variable.GetObjectReference() + "." + variable.GetVariableReference();
    } else if (!parameter.output) {
      parameter.defaultText = DefaultText(variable.GetStoredValue());
    }
    // A plain output arrives here with an empty defaultText, since neither branch filled it.
    parameters.push_back(std::move(parameter));
  }
}

template <class I>
void AddFamily(const char* family, std::vector<ClassInfo>& classes) {
  for (const std::string& name : Patterns::IBuilder<I>::RegisteredNames()) {
    // Only constructed: nothing is initialised, no device or file is
    // touched.
    std::unique_ptr<I> object(Patterns::IBuilder<I>::CreateByName(name));
    // A name whose builder returns no object is left out of the list.
    if (!object) continue;
    ClassInfo info{family, name, {}};
    Patterns::CParametrizable& parameters = *object;
    // T is spelled out because it selects which typed set of the object is read. The order of
    // these five calls is the order of a parameter block.
    AddParameters<float>(parameters, "float", info.parameters);
    AddParameters<int>(parameters, "int", info.parameters);
    AddParameters<bool>(parameters, "bool", info.parameters);
    AddParameters<std::string>(parameters, "string", info.parameters);
    AddParameters<Math::TVector3<float>>(parameters, "vector", info.parameters);
    classes.push_back(std::move(info));
  }
}

}  // namespace

std::vector<ClassInfo> RegisteredClasses() {
  std::vector<ClassInfo> classes;
  AddFamily<Mosa::IEffect>("effect", classes);
  AddFamily<Mosa::ITextureModifier>("texture modifier", classes);
  AddFamily<Mosa::IMeshModifier>("mesh modifier", classes);
  AddFamily<Mosa::IMosaModifier>("operator", classes);
  return classes;
}

std::string ClassListText(const std::vector<ClassInfo>& classes) {
  std::string text;
  for (const ClassInfo& info : classes) {
    text += info.name + " (" + info.family + ")\n";
    for (const ParameterInfo& parameter : info.parameters) {
      // A bool input named "loop" that is set by default prints as "  loop: bool input, default
      // 1"; for an output the default is not printed.
      text += "  " + parameter.name + ": " + parameter.kind +
              (parameter.output ? " output" : " input, default " + parameter.defaultText) + "\n";
    }
  }
  return text;
}

}  // namespace Orka::App
