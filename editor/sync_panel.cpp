// The sync panel: the tracks with their values, and keys set by hand.
#include "editor/sync_panel.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "controls/button.h"
#include "controls/list.h"
#include "controls/text_box.h"
#include "demo/sync.h"
#include "patterns/ascii_conversor.h"
#include "platform/std_compat.h"

namespace Mosa {

namespace {

using Orka::App::CControl;
using Orka::App::Controls::CButton;
using Orka::App::Controls::CList;
using Orka::App::Controls::CTextBox;
using Orka::Zef::CRect;

constexpr const char* kInterpolationNames[kSyncInterpolationCount] = {"step", "linear", "smooth",
                                                                       "ramp"};

}  // namespace

CSyncPanel::CSyncPanel(CSync& sync) : sync_(sync) {}

CSyncPanel::~CSyncPanel() { Orka::App::ForgetHandler(this); }

std::vector<CControl*> CSyncPanel::Build() {
  // Where the other panels are, above the parameter list (from 0.5 down).
  trackList = new CList(CRect{0.0f, 0.3f, 0.05f, 0.4f});
  valueBox = new CTextBox(CRect{0.0f, 0.1f, 0.4f, 0.425f});
  valueBox->SetText("0");
  interpolationButton = new CButton(CRect{0.1f, 0.2f, 0.4f, 0.425f}, kInterpolationNames[0]);
  setKeyButton = new CButton(CRect{0.0f, 0.1f, 0.425f, 0.45f}, "Set Key");
  deleteKeyButton = new CButton(CRect{0.1f, 0.2f, 0.425f, 0.45f}, "Delete Key");
  statusLine = new CButton(CRect{0.0f, 0.3f, 0.45f, 0.475f}, "");
  trackList->AddHandler(this, kIdTracks);
  valueBox->AddHandler(this, kIdValue);
  interpolationButton->AddHandler(this, kIdInterpolation);
  setKeyButton->AddHandler(this, kIdSetKey);
  deleteKeyButton->AddHandler(this, kIdDeleteKey);
  std::vector<CControl*> controls = {trackList,     valueBox,        interpolationButton,
                                     setKeyButton, deleteKeyButton, statusLine};
  for (CControl* control : controls) control->SetVisible(false);
  return controls;
}

uint32_t CSyncPanel::RowAt(double t) const {
  const double row = std::floor(sync_.RowAt(t));
  if (!(row > 0.0)) return 0;
  if (row >= std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(row);
}

void CSyncPanel::Refresh(double t, const std::string& status) {
  if (!trackList) return;
  const size_t count = sync_.TrackCount();
  if (trackList->items.size() != count) {
    trackList->Clear();
    for (size_t i = 0; i < count; ++i) trackList->AddItem(sync_.TrackName(i), nullptr);
    if (picked_ >= static_cast<int>(count)) picked_ = -1;
  }
  const double row = sync_.RowAt(t);
  for (size_t i = 0; i < count; ++i) {
    trackList->items[i].text =
        sync_.TrackName(i) + " = " +
        Orka::Patterns::CASCIIConversor<float>::ToAscii(sync_.Track(i).GetValue(row));
  }
  statusLine->text = "row " + std::to_string(RowAt(t)) + (status.empty() ? "" : "  " + status);
}

bool CSyncPanel::SetKeyAt(double t) {
  if (picked_ < 0 || picked_ >= static_cast<int>(sync_.TrackCount()) || !valueBox) return false;
  // The whole box must be one number: "0.5", "-2", "1e3".
  const std::string& text = valueBox->text;
  double read = 0.0;
  const auto [end, error] = Orka::Compat::FromChars(text.data(), text.data() + text.size(), read);
  const float value = static_cast<float>(read);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return false;
  if (!sync_.Track(static_cast<size_t>(picked_)).SetKey({RowAt(t), value, interpolation_}))
    return false;
  keyed_.insert(sync_.TrackName(static_cast<size_t>(picked_)));
  return true;
}

bool CSyncPanel::DeleteKeyAt(double t) {
  if (picked_ < 0 || picked_ >= static_cast<int>(sync_.TrackCount())) return false;
  if (!sync_.Track(static_cast<size_t>(picked_)).DeleteKey(RowAt(t))) return false;
  keyed_.insert(sync_.TrackName(static_cast<size_t>(picked_)));
  return true;
}

std::vector<std::string> CSyncPanel::TakeKeyedTracks() {
  std::vector<std::string> names(keyed_.begin(), keyed_.end());
  keyed_.clear();
  return names;
}

namespace {
// Ends an undo state that carries track keys: u64 length of the keys,
// then these eight bytes. A document never ends so by chance in a way
// that matters: its last section is the curves, read by count.
constexpr std::string_view kKeysMark = "SYNCKEYS";
}  // namespace

std::string CSyncPanel::StateOf(std::string document, const CSync& sync) {
  const std::string keys = sync.KeysState(kMostUndoKeys);
  if (keys.empty()) return document;
  document += keys;
  for (int shift = 0; shift < 64; shift += 8) document += static_cast<char>(uint64_t{keys.size()} >> shift);
  document += kKeysMark;
  return document;
}

std::string_view CSyncPanel::DocumentOf(const std::string& state, std::string_view* keys) {
  *keys = {};
  const std::string_view all(state);
  const size_t tail = kKeysMark.size() + 8;
  if (all.size() < tail || all.substr(all.size() - kKeysMark.size()) != kKeysMark) return all;
  uint64_t length = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(all.data() + all.size() - tail);
  for (int i = 7; i >= 0; --i) length = length << 8 | p[i];
  if (length > all.size() - tail) return all;
  *keys = all.substr(all.size() - tail - length, length);
  return all.substr(0, all.size() - tail - length);
}

void CSyncPanel::OnControlLeftDown(int id, float, float) {
  switch (id) {
    case kIdInterpolation:
      interpolation_ = static_cast<SyncInterpolation>((static_cast<uint8_t>(interpolation_) + 1) %
                                                      kSyncInterpolationCount);
      interpolationButton->text = kInterpolationNames[static_cast<uint8_t>(interpolation_)];
      break;
    case kIdSetKey: SetKeyAt(cursorTime); break;
    case kIdDeleteKey: DeleteKeyAt(cursorTime); break;
    default: break;
  }
}

void CSyncPanel::OnControlSelect(int id, int index) {
  if (id != kIdTracks || index < 0 || index >= static_cast<int>(sync_.TrackCount())) return;
  picked_ = index;
}

}  // namespace Mosa
