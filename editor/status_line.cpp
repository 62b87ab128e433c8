// The editor's status line and the debug output that feeds it errors.
#include "editor/status_line.h"

#include "controls/control_drawing.h"

namespace Mosa {

namespace {

constexpr Orka::Platform::Color kLineColor = 0x00F2F2E6;
constexpr Orka::Platform::Color kNoteColor = 0xFF000000;
constexpr Orka::Platform::Color kErrorColor = 0xFFC00000;

}  // namespace

std::string CStatusLine::OneLine(const std::string& text) {
  std::string first;
  int more = 0;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      if (first.empty())
        first = line;
      else
        ++more;
    }
    at = end + 1;
  }
  if (more > 0)
    first += " (" + std::to_string(more) + (more == 1 ? " more line" : " more lines") +
             " on standard error)";
  return first;
}

void CStatusLine::Report(const std::string& text) {
  const uint32_t now = Orka::Platform::GetTimer().Milliseconds();
  if (holdMs_ > 0 && now - since_ < holdMs_) {
    waiting_ = OneLine(text);
    waitingKind_ = Kind::kError;
    waitingSince_ = now;
    return;
  }
  Say(text, Kind::kError);
}

void CStatusLine::Say(const std::string& text, Kind kind) {
  const uint32_t now = Orka::Platform::GetTimer().Milliseconds();
  holdMs_ = 0;
  waiting_.clear();
  text_ = OneLine(text);
  kind_ = kind;
  since_ = now;
}

void CStatusLine::Hold(const std::string& text, Kind kind, uint32_t holdMs) {
  Say(text, kind);
  holdMs_ = holdMs;
}

void CStatusLine::CatchUp() const {
  if (waiting_.empty()) return;
  const uint32_t now = Orka::Platform::GetTimer().Milliseconds();
  if (now - since_ < holdMs_) return;
  holdMs_ = 0;
  text_ = std::move(waiting_);
  waiting_.clear();
  kind_ = waitingKind_;
  since_ = waitingSince_;
}

std::string CStatusLine::Text() const {
  CatchUp();
  if (text_.empty()) return {};
  // Unsigned: survives the timer's wrap.
  if (Orka::Platform::GetTimer().Milliseconds() - since_ >= kShownMs) return {};
  return text_;
}

CStatusLine::Kind CStatusLine::GetKind() const {
  CatchUp();
  return kind_;
}

void CStatusLine::Draw() const {
  const std::string shown = Text();
  if (shown.empty()) return;
  Orka::Zef::CZef* engine = Orka::Zef::GetEngine();
  if (!engine) return;
  engine->SetTexture(nullptr);
  engine->DrawScreenRect(kRect, kLineColor);
  const Orka::Zef::CRect text = Orka::App::Inset(kRect, 0.006f, 0.0f);
  engine->SetClipRect(kRect);
  engine->DrawText(text, shown, kind_ == Kind::kError ? kErrorColor : kNoteColor);
  engine->SetClipRect(Orka::App::kWholePicture);
}

void CStatusErrors::Error(const std::string& text) {
  next_.Error(text);
  line_.Report(text);
}

}  // namespace Mosa
