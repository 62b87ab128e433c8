// The live-resource list and the registration of each resource in it.
#include "engine/zef_resource.h"

namespace Orka::Zef {

TZefLiveList<CZefResource>& CZefResource::GetResourceList() {
  // Never destroyed, so resources that outlive static destruction can still
  // leave it.
  static auto* list = new TZefLiveList<CZefResource>;
  return *list;
}

CZefResource::CZefResource() { GetResourceList().Add(this); }

CZefResource::~CZefResource() { GetResourceList().Remove(this); }

}  // namespace Orka::Zef
