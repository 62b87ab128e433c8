// Mosa::CNamePicker: the names a string parameter can hold, offered to pick
// from beside the parameter text box. Which names a parameter holds follows
// from its name, case aside (the effects and generators name their string
// parameters this way):
//   "texture..."             texture objects    ("texture", "textureID1", "textureA")
//   "mesh..."                mesh objects       ("mesh_id", "meshID", "meshID2")
//   "group..."               groups of the demo ("group_id")
//   "curve..."               curves
//   "...file" / "...filename" files of the demo folder ("FXFile", "FileName",
//                            "filename") of the kind the value names: effect
//                            files (.fx), music (.mp3 .ogg .wav .flac ...),
//                            scenes (.ksc), images and videos; every file
//                            when the value's extension is of no known kind.
//   "object"                 the models of the scene file that the same
//                            object's "filename" names (the scene source)
// Other string parameters ("Technique") get no picker.
//
// The picker is no control: it sits in no control list, so the pointer
// routing never gives it the focus and keys keep going to the text box. Its
// owner feeds it the presses and moves it should hear and sets the box's
// text with the name picked. While the box's text is typed the rows narrow
// to the names holding it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/zef.h"

namespace Orka::Patterns {
class IVariableDescription;
class CParametrizable;
}  // namespace Orka::Patterns

namespace Mosa {

class CDemo;

class CNamePicker {
 public:
  enum class Kind { kNone, kTexture, kMesh, kGroup, kCurve, kFile, kModel };
  // Over the preview, right of the parameter list, above the status line;
  // the box grows upward from kBottom with its rows.
  static constexpr float kLeft = 0.3f, kRight = 0.52f, kBottom = 0.67f;
  static constexpr float kRowHeight = 0.016f;
  static constexpr float kMargin = 0.016f;  // the caption's band at the top
  static constexpr int kMaxRows = 12;

  // The kind of names a string parameter called parameterName holds.
  static Kind KindOf(const std::string& parameterName);
  // The names of kind for a parameter whose value is value: the objects of
  // the process-wide maps (the demo's groups), or the files of folder (for
  // kFile), or the models of sceneFile in folder (for kModel), in byte order.
  static std::vector<std::string> NamesFor(Kind kind, const std::string& value, const CDemo* demo,
                                           const std::filesystem::path& folder,
                                           const std::string& sceneFile = {});
  // The names that hold typed (case aside); all of them when typed is empty,
  // is one of the names, or is held by none.
  static std::vector<std::string> Matching(const std::vector<std::string>& names,
                                           const std::string& typed);

  // Offers the names for variable, the string parameter parameterName of
  // the parameter list; closes when it names nothing.
  void Open(Orka::Patterns::IVariableDescription* variable, const std::string& parameterName,
            const std::string& value, const CDemo* demo, const std::filesystem::path& folder,
            const std::string& sceneFile = {});
  // Open for a plain string parameter of the parameter list (its name and
  // stored value); closes for any other variable, a reference, or null.
  // owner, the object the list shows, gives the scene file of an "object".
  void OpenFor(Orka::Patterns::IVariableDescription* variable, const CDemo* demo,
               const std::filesystem::path& folder,
               const Orka::Patterns::CParametrizable* owner = nullptr);
  void Close();
  // The parameter box's text is now typed: the rows narrow to it.
  void Filter(const std::string& typed);

  bool IsOpen() const { return variable_ != nullptr; }
  // The variable the picker was opened for.
  Orka::Patterns::IVariableDescription* For() const { return variable_; }
  Kind GetKind() const { return kind_; }
  // The names shown, at most kMaxRows.
  const std::vector<std::string>& Rows() const { return rows_; }
  // The box, sized to its rows.
  Orka::Zef::CRect Box() const;
  bool Contains(float x, float y) const;
  // The row at (x, y), -1 when none.
  int RowAt(float x, float y) const;
  // A press at (x, y): the name of the row pressed, if any.
  std::optional<std::string> Press(float x, float y);
  // The pointer moved: the row under it is lit.
  void Hover(float x, float y) { hovered_ = RowAt(x, y); }
  // Draws the box with its caption and rows, the current value lit, in the
  // toolkit's drawing state.
  void Draw() const;

 private:
  Orka::Patterns::IVariableDescription* variable_ = nullptr;
  Kind kind_ = Kind::kNone;
  std::vector<std::string> names_;
  std::vector<std::string> rows_;
  std::string typed_;
  int hovered_ = -1;
  size_t hidden_ = 0;  // matching names beyond kMaxRows
};

}  // namespace Mosa
