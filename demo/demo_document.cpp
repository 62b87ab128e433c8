// The demo document load.
#include "demo/demo_document.h"

#include <filesystem>
#include <fstream>

#include "demo/curve.h"
#include "demo/mosa_modifier.h"
#include "patterns/object_registry.h"
#include "platform/services.h"

namespace Mosa {

std::unique_ptr<CDemo> LoadDemo(const std::string& fileName) {
  auto demo = std::make_unique<CDemo>();
  GetOperatorMap().clear();
  Orka::Patterns::ClearObjects();

  std::error_code error;
  std::ifstream file;
  if (!std::filesystem::is_directory(fileName, error)) file.open(fileName, std::ios::binary);
  if (!file.is_open()) {
    Orka::Platform::GetMessageBoxes().Show("File doesn't exist", "error");
    return demo;
  }
  file.close();

  for (const auto& [key, curve] : GetCurveMap()) Orka::Patterns::RegisterObject(key, curve);
  demo->Prepare();
  return demo;
}

}  // namespace Mosa
