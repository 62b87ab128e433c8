// CNamePicker: the rule from parameter names to kinds of names, gathering
// and narrowing the names, the box and its rows.
#include "editor/name_picker.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "controls/control_drawing.h"
#include "demo/curve.h"
#include "demo/demo.h"
#include "demo/group.h"
#include "generators/mesh_modifier_ksc2mosa.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "objects/scene_impl.h"
#include "patterns/parametrizable.h"
#include "patterns/variable_description.h"

namespace Mosa {

namespace {

namespace fs = std::filesystem;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The file kinds a file parameter may name, by lower-case extension.
const std::vector<std::vector<std::string>>& FileKinds() {
  static const std::vector<std::vector<std::string>> kinds = {
      {".fx"},
      {".mp3", ".mp2", ".mp1", ".ogg", ".oga", ".wav", ".flac"},
      {".ksc"},
      {".jpg", ".jpeg", ".png", ".bmp", ".tga", ".dds", ".mpeg", ".mpg", ".asf", ".avi", ".wmf",
       ".mkv", ".mp4"},
  };
  return kinds;
}

// The extensions of the kind value's extension belongs to; empty for every
// file.
std::vector<std::string> KindOfFile(const std::string& value) {
  const std::string extension = Lower(fs::path(value).extension().string());
  for (const std::vector<std::string>& kind : FileKinds()) {
    if (std::find(kind.begin(), kind.end(), extension) != kind.end()) return kind;
  }
  return {};
}

template <class Map>
std::vector<std::string> KeysOf(const Map& map) {
  std::vector<std::string> keys;
  for (const auto& [name, object] : map) keys.push_back(name);
  return keys;
}

const char* CaptionOf(CNamePicker::Kind kind) {
  switch (kind) {
    case CNamePicker::Kind::kTexture: return "textures";
    case CNamePicker::Kind::kMesh: return "meshes";
    case CNamePicker::Kind::kGroup: return "groups";
    case CNamePicker::Kind::kCurve: return "curves";
    case CNamePicker::Kind::kFile: return "files of the demo folder";
    case CNamePicker::Kind::kModel: return "models of the scene file";
    case CNamePicker::Kind::kNone: break;
  }
  return "";
}

constexpr Orka::Platform::Color kHoveredRowColor = 0x00DCDCFF;
constexpr Orka::Platform::Color kCaptionColor = 0xFF505050;

}  // namespace

CNamePicker::Kind CNamePicker::KindOf(const std::string& parameterName) {
  const std::string name = Lower(parameterName);
  if (StartsWith(name, "texture")) return Kind::kTexture;
  if (StartsWith(name, "mesh")) return Kind::kMesh;
  if (StartsWith(name, "group")) return Kind::kGroup;
  if (StartsWith(name, "curve")) return Kind::kCurve;
  if (EndsWith(name, "file") || EndsWith(name, "filename")) return Kind::kFile;
  if (name == "object") return Kind::kModel;
  return Kind::kNone;
}

std::vector<std::string> CNamePicker::NamesFor(Kind kind, const std::string& value,
                                               const CDemo* demo, const fs::path& folder,
                                               const std::string& sceneFile) {
  std::vector<std::string> names;
  switch (kind) {
    case Kind::kTexture: names = KeysOf(GetTextureMap()); break;
    case Kind::kMesh: names = KeysOf(GetMeshMap()); break;
    case Kind::kCurve: names = KeysOf(GetCurveMap()); break;
    case Kind::kGroup:
      if (demo) {
        for (const auto& group : demo->groups) names.push_back(group->name);
      }
      break;
    case Kind::kFile: {
      const std::vector<std::string> extensions = KindOfFile(value);
      std::error_code error;
      for (fs::directory_iterator it(folder, error), end; !error && it != end;
           it.increment(error)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        const std::string file = it->path().filename().string();
        const std::string extension = Lower(it->path().extension().string());
        if (extensions.empty() ||
            std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) {
          names.push_back(file);
        }
      }
      break;
    }
    case Kind::kModel: {
      if (sceneFile.empty()) break;
      // Through the scene cache the scene source reads from, so the file
      // is read once whether the picker or the mesh asks first.
      const std::string path = folder == "." ? sceneFile : (folder / sceneFile).string();
      if (const Orka::Objects::CSceneImpl* scene = FindOrReadScene(path)) {
        for (const Orka::Objects::CModel& model : *scene->models) {
          if (std::find(names.begin(), names.end(), *model.name) == names.end())
            names.push_back(*model.name);
        }
      }
      break;
    }
    case Kind::kNone: break;
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> CNamePicker::Matching(const std::vector<std::string>& names,
                                               const std::string& typed) {
  if (typed.empty() || std::find(names.begin(), names.end(), typed) != names.end()) return names;
  const std::string key = Lower(typed);
  std::vector<std::string> held;
  for (const std::string& name : names) {
    if (Lower(name).find(key) != std::string::npos) held.push_back(name);
  }
  return held.empty() ? names : held;
}

void CNamePicker::Open(Orka::Patterns::IVariableDescription* variable,
                       const std::string& parameterName, const std::string& value,
                       const CDemo* demo, const fs::path& folder, const std::string& sceneFile) {
  Close();
  kind_ = KindOf(parameterName);
  if (!variable || kind_ == Kind::kNone) {
    kind_ = Kind::kNone;
    return;
  }
  variable_ = variable;
  names_ = NamesFor(kind_, value, demo, folder, sceneFile);
  Filter(value);
}

void CNamePicker::OpenFor(Orka::Patterns::IVariableDescription* variable, const CDemo* demo,
                          const fs::path& folder, const Orka::Patterns::CParametrizable* owner) {
  auto* text = dynamic_cast<Orka::Patterns::CVariableDescription<std::string>*>(variable);
  if (!text || text->IsReference()) {
    Close();
    return;
  }
  std::string sceneFile;
  if (owner) {
    sceneFile =
        static_cast<const Orka::Patterns::CParametrizableAgregation<std::string>&>(*owner).GetValue(
            "filename");
  }
  Open(variable, text->GetName(), text->GetStoredValue(), demo, folder, sceneFile);
}

void CNamePicker::Close() {
  variable_ = nullptr;
  kind_ = Kind::kNone;
  names_.clear();
  rows_.clear();
  typed_.clear();
  hovered_ = -1;
  hidden_ = 0;
}

void CNamePicker::Filter(const std::string& typed) {
  if (!IsOpen()) return;
  typed_ = typed;
  rows_ = Matching(names_, typed);
  hidden_ = 0;
  if (rows_.size() > static_cast<size_t>(kMaxRows)) {
    hidden_ = rows_.size() - kMaxRows;
    rows_.resize(kMaxRows);
  }
  hovered_ = -1;
}

Orka::Zef::CRect CNamePicker::Box() const {
  // One row for "(none)" or "... more" when there is something to say.
  const size_t shown = rows_.size() + (rows_.empty() || hidden_ > 0 ? 1 : 0);
  const float height = kMargin + static_cast<float>(shown) * kRowHeight + 0.004f;
  return Orka::Zef::CRect{kLeft, kRight, kBottom - height, kBottom};
}

bool CNamePicker::Contains(float x, float y) const {
  if (!IsOpen()) return false;
  const Orka::Zef::CRect box = Box();
  return box.left <= x && x < box.right && box.top <= y && y < box.bottom;
}

int CNamePicker::RowAt(float x, float y) const {
  if (!Contains(x, y)) return -1;
  const float rowsTop = Box().top + kMargin;
  if (y < rowsTop) return -1;
  const int row = static_cast<int>((y - rowsTop) / kRowHeight);
  return row < static_cast<int>(rows_.size()) ? row : -1;
}

std::optional<std::string> CNamePicker::Press(float x, float y) {
  const int row = RowAt(x, y);
  if (row < 0) return std::nullopt;
  return rows_[static_cast<size_t>(row)];
}

void CNamePicker::Draw() const {
  using namespace Orka::App;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!IsOpen() || !engine || !engine->GetDevice()) return;
  CControlDrawingScope scope;
  const Orka::Zef::CRect box = Box();
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(box, kFrameColor);
  engine->DrawScreenRect(Inset(box, kFrameInsetX, kFrameInsetY), kInnerColor);
  engine->DrawText(Orka::Zef::CRect{box.left, box.right, box.top, box.top + kMargin},
                   CaptionOf(kind_), kCaptionColor);
  engine->SetClipRect(Inset(box, kFrameInsetX, kFrameInsetY));
  for (size_t i = 0; i < rows_.size(); ++i) {
    const float top = box.top + kMargin + static_cast<float>(i) * kRowHeight;
    const Orka::Zef::CRect row{box.left + kFrameInsetX, box.right - kFrameInsetX, top,
                               top + kRowHeight};
    if (rows_[i] == typed_) {
      engine->DrawScreenRect(row, kSelectedRowColor);
    } else if (static_cast<int>(i) == hovered_) {
      engine->DrawScreenRect(row, kHoveredRowColor);
    }
    engine->DrawText(row, rows_[i], kTextColor);
  }
  const float after = box.top + kMargin + static_cast<float>(rows_.size()) * kRowHeight;
  const Orka::Zef::CRect last{box.left, box.right, after, after + kRowHeight};
  if (rows_.empty()) engine->DrawText(last, "(none yet)", kCaptionColor);
  if (hidden_ > 0) {
    engine->DrawText(last, "... " + std::to_string(hidden_) + " more: type to narrow",
                     kCaptionColor);
  }
  engine->SetClipRect(kWholePicture);
}

}  // namespace Mosa
