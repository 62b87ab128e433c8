// Mosa::IGroupEditorHost: what the group editor needs of the application
// that holds it. The timeline creates effects through the application, tells
// it which effect the user picked and what its times are, asks it to show an
// effect's parameters and to seek the demo, and reads the effect class and
// name the user chose in the Effects panel. The editor application
// implements it; tests give the group editor a stand-in.
#pragma once

#include <cstdint>
#include <string>

namespace Orka::App::Controls {
class CList;
class CTextBox;
}  // namespace Orka::App::Controls

namespace Mosa {

class CGroup;
class CModifier;
class IEffect;

class IGroupEditorHost {
 public:
  // Creates an effect of the class under name in the group named groupName,
  // from start to end seconds on layer; null when nothing was created (name
  // taken, unknown class, no such group).
  virtual IEffect* AddEffect(const std::string& className, const std::string& name,
                             const std::string& groupName, double start, double end,
                             int32_t layer) = 0;
  // The user picked effect (a click on its box); it becomes the effect the
  // start and end boxes edit.
  virtual void SetCurrentEffect(IEffect* effect) = 0;
  // The effect picked last (null: none); the timeline highlights its box.
  virtual IEffect* GetCurrentEffect() const = 0;
  // Writes start and end into the start and end boxes (see EffectTimeText
  // in editor/effect_control.h for the text form). The boxes report their
  // texts back, which sets the current effect's times from them: every call
  // rounds the current effect's times to that text form.
  virtual void ShowEffectTimes(double start, double end) = 0;
  // Shows the parameters of subject (null: none) in the parameter list.
  virtual void EditParameters(CModifier* subject) = 0;
  // Seeks the demo to time t of the group shown in the timeline (which the
  // demo may replay from another group through a draw-group effect).
  virtual void SeekPreview(double t, const CGroup* shownGroup) = 0;
  // The Effects panel's list of effect class names, whose selected row is
  // the class a click on the timeline creates, and its effect-name box.
  // Either may be null while the controls are not built.
  virtual Orka::App::Controls::CList* GetEffectClassList() = 0;
  virtual Orka::App::Controls::CTextBox* GetEffectNameBox() = 0;

 protected:
  ~IGroupEditorHost() = default;
};

}  // namespace Mosa
