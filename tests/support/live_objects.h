// What a demo keeps alive once loaded: the engine's resources, the texture
// objects, the document objects, the registered names and the device's
// vertex buffers and textures. Tests of reloads, loads and undo compare the
// counts before and after, so that nothing is left behind.
#pragma once

#include <cstddef>
#include <string>

#include "demo/document_objects.h"
#include "engine/zef_resource.h"
#include "generators/texture.h"
#include "patterns/object_registry.h"
#include "platform/recording/recording_device.h"

namespace Mosa::Testing {

struct LiveObjects {
  size_t resources, textureObjects, documentObjects, registered;
  int vertexBuffers, deviceTextures;
  bool operator==(const LiveObjects&) const = default;
};

inline LiveObjects CountLiveObjects(const Orka::Platform::RecordingDevice& device) {
  return LiveObjects{Orka::Zef::CZefResource::GetResourceList().Count(), GetTextureList().size(),
                     KeptDocumentObjectCount(), Orka::Patterns::RegisteredObjects().size(),
                     device.LiveVertexBuffers(), device.LiveTextures()};
}

inline std::string Describe(const LiveObjects& l) {
  return std::to_string(l.resources) + " resources, " + std::to_string(l.textureObjects) +
         " texture objects, " + std::to_string(l.documentObjects) + " document objects, " +
         std::to_string(l.registered) + " registered, " + std::to_string(l.vertexBuffers) +
         " vertex buffers, " + std::to_string(l.deviceTextures) + " device textures";
}

}  // namespace Mosa::Testing
