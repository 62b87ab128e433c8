// CZefResource: the base of every object that holds device objects and must
// hear about device resets, losses and destruction (textures, effects).
// Every live resource is kept in one process-wide list in creation order;
// the frame glue walks it, oldest first, on each device event.
#pragma once

#include "engine/zef_live_list.h"

namespace Orka::Zef {

class CZefResource {
 public:
  CZefResource();
  CZefResource(const CZefResource&) = delete;
  CZefResource& operator=(const CZefResource&) = delete;

  // The device exists and is usable: (re)create device objects.
  virtual void OnResetDevice() {}
  // The device is lost: release objects of the default pool.
  virtual void OnLostDevice() {}
  // The device is destroyed: release everything.
  virtual void OnDestroyDevice() {}
  // After the three device operations, which keep their places.
  virtual ~CZefResource();

  // The process-wide list of live resources, oldest first. A resource
  // destroyed during a walk is skipped; one created during a walk is not
  // reached by it.
  static TZefLiveList<CZefResource>& GetResourceList();
};

}  // namespace Orka::Zef
