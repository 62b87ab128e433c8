// The recording device: device state in memory and a log of every call.
//
// [SECTION] journal (state shared by the device and its resources)
// [SECTION] recorded calls
// [SECTION] textures, vertex buffers
// [SECTION] effects, fonts, lines
// [SECTION] device
#include "platform/recording/recording_device.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/image/image_file.h"
#include "platform/regular_file.h"

namespace Orka::Platform {

// ---------------------------------------------------------------------------
// [SECTION] journal
// ---------------------------------------------------------------------------

struct RecordingJournal {
  struct Stream {
    VertexBuffer* buffer = nullptr;
    uint32_t offset = 0;
    uint32_t stride = 0;
  };

  std::vector<RecordedCall> calls;
  std::map<CallKind, Result> failures;

  RenderStates renderStates;
  Viewport viewport;
  PixelRect scissorRect;
  Matrix world = Matrix::Identity();
  Matrix view = Matrix::Identity();
  Matrix projection = Matrix::Identity();
  Texture* textures[RecordingDevice::kStages] = {};
  std::array<SamplerStates, RecordingDevice::kStages> samplers{};
  uint32_t fvf = 0;
  Stream streams[RecordingDevice::kStreams];
  bool inScene = false;
  bool cursorShown = true;

  uint32_t backBufferWidth = 0, backBufferHeight = 0;
  std::vector<uint32_t> backBuffer;

  const Effect* activeEffect = nullptr;
  int32_t activePass = -1;

  std::vector<EffectTechnique> effectTechniques;
  uint32_t effectPasses = 1;

  int liveTextures = 0, liveVertexBuffers = 0, liveEffects = 0, liveFonts = 0, liveLines = 0;

  // The clock of the recorded GPU time stamps.
  uint64_t scenesBegun = 0;
  uint64_t drawsMade = 0;

  Result FailureFor(CallKind kind) const {
    auto it = failures.find(kind);
    return it == failures.end() ? kOk : it->second;
  }

  RecordedCall& Record(CallKind kind, Result result, const void* object = nullptr) {
    RecordedCall& call = calls.emplace_back();
    call.kind = kind;
    call.result = result;
    call.object = object;
    return call;
  }

  uint32_t State(RenderState state) const { return renderStates.Get(state); }

  DrawState Snapshot() const {
    DrawState s;
    s.alphaBlendEnable = State(RenderState::kAlphaBlendEnable) != 0;
    s.srcBlend = State(RenderState::kSrcBlend);
    s.destBlend = State(RenderState::kDestBlend);
    s.blendFactor = State(RenderState::kBlendFactor);
    s.zEnable = State(RenderState::kZEnable) != 0;
    s.zWriteEnable = State(RenderState::kZWriteEnable) != 0;
    s.cullMode = State(RenderState::kCullMode);
    s.lighting = State(RenderState::kLighting) != 0;
    s.scissorTestEnable = State(RenderState::kScissorTestEnable) != 0;
    s.scissorRect = scissorRect;
    s.viewport = viewport;
    s.world = world;
    s.view = view;
    s.projection = projection;
    s.texture0 = textures[0];
    s.samplers = samplers;
    s.fvf = fvf;
    s.effect = activeEffect;
    s.pass = activePass;
    s.inScene = inScene;
    return s;
  }

  void ResizeBackBuffer(uint32_t width, uint32_t height) {
    backBufferWidth = width;
    backBufferHeight = height;
    backBuffer.assign(static_cast<size_t>(width) * height, 0);
    viewport = Viewport{0, 0, width, height, 0.0f, 1.0f};
    scissorRect = PixelRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  }

  // Forget a resource that goes away, so no later draw reads freed memory.
  void Unbind(const Texture* texture) {
    for (auto& slot : textures)
      if (slot == texture) slot = nullptr;
  }
  void Unbind(const VertexBuffer* buffer) {
    for (auto& stream : streams)
      if (stream.buffer == buffer) stream = Stream{};
  }
  void Unbind(const Effect* effect) {
    if (activeEffect == effect) {
      activeEffect = nullptr;
      activePass = -1;
    }
  }
};

// ---------------------------------------------------------------------------
// [SECTION] recorded calls
// ---------------------------------------------------------------------------

const char* CallKindName(CallKind kind) {
  switch (kind) {
    case CallKind::kClear: return "Clear";
    case CallKind::kBeginScene: return "BeginScene";
    case CallKind::kEndScene: return "EndScene";
    case CallKind::kSetViewport: return "SetViewport";
    case CallKind::kReadBackBuffer: return "ReadBackBuffer";
    case CallKind::kShowCursor: return "ShowCursor";
    case CallKind::kSetRenderState: return "SetRenderState";
    case CallKind::kSetScissorRect: return "SetScissorRect";
    case CallKind::kSetSamplerState: return "SetSamplerState";
    case CallKind::kSetTransform: return "SetTransform";
    case CallKind::kCreateTexture: return "CreateTexture";
    case CallKind::kCreateTextureFromFile: return "CreateTextureFromFile";
    case CallKind::kCreateVertexBuffer: return "CreateVertexBuffer";
    case CallKind::kCreateEffectFromFile: return "CreateEffectFromFile";
    case CallKind::kCreateFont: return "CreateFont";
    case CallKind::kCreateLine: return "CreateLine";
    case CallKind::kSetTexture: return "SetTexture";
    case CallKind::kSetFvf: return "SetFvf";
    case CallKind::kSetStreamSource: return "SetStreamSource";
    case CallKind::kDrawPrimitive: return "DrawPrimitive";
    case CallKind::kDrawPrimitiveUP: return "DrawPrimitiveUP";
    case CallKind::kTextureLock: return "TextureLock";
    case CallKind::kTextureUnlock: return "TextureUnlock";
    case CallKind::kReleaseTexture: return "ReleaseTexture";
    case CallKind::kVertexBufferLock: return "VertexBufferLock";
    case CallKind::kVertexBufferUnlock: return "VertexBufferUnlock";
    case CallKind::kReleaseVertexBuffer: return "ReleaseVertexBuffer";
    case CallKind::kEffectSetTechnique: return "EffectSetTechnique";
    case CallKind::kEffectBegin: return "EffectBegin";
    case CallKind::kEffectBeginPass: return "EffectBeginPass";
    case CallKind::kEffectEndPass: return "EffectEndPass";
    case CallKind::kEffectEnd: return "EffectEnd";
    case CallKind::kEffectSetMatrix: return "EffectSetMatrix";
    case CallKind::kEffectSetVector: return "EffectSetVector";
    case CallKind::kEffectSetTexture: return "EffectSetTexture";
    case CallKind::kEffectLost: return "EffectLost";
    case CallKind::kEffectReset: return "EffectReset";
    case CallKind::kReleaseEffect: return "ReleaseEffect";
    case CallKind::kFontDrawText: return "FontDrawText";
    case CallKind::kFontLost: return "FontLost";
    case CallKind::kFontReset: return "FontReset";
    case CallKind::kReleaseFont: return "ReleaseFont";
    case CallKind::kLineSetWidth: return "LineSetWidth";
    case CallKind::kLineBegin: return "LineBegin";
    case CallKind::kLineDraw: return "LineDraw";
    case CallKind::kLineEnd: return "LineEnd";
    case CallKind::kLineLost: return "LineLost";
    case CallKind::kLineReset: return "LineReset";
    case CallKind::kReleaseLine: return "ReleaseLine";
    case CallKind::kPlaceTimestamp: return "PlaceTimestamp";
  }
  return "?";
}

namespace {

template <typename V>
std::vector<V> VerticesAs(const RecordedCall& call) {
  std::vector<V> out;
  if (call.stride != sizeof(V)) return out;
  out.resize(call.vertices.size() / sizeof(V));
  if (!out.empty()) std::memcpy(out.data(), call.vertices.data(), out.size() * sizeof(V));
  return out;
}

// Fills each level below the first with the 2x2 box average of the one above.
void BuildMips(RecordingTexture* texture) {
  for (uint32_t level = 1; level < texture->GetLevelCount(); ++level) {
    const SurfaceDesc above = texture->GetLevelDesc(level - 1);
    const SurfaceDesc here = texture->GetLevelDesc(level);
    const std::vector<uint32_t>& src = texture->Texels(level - 1);
    std::vector<uint32_t>& dst = *texture->MutableTexels(level);
    for (uint32_t y = 0; y < here.height; ++y) {
      for (uint32_t x = 0; x < here.width; ++x) {
        uint32_t sum[4] = {0, 0, 0, 0};
        for (uint32_t dy = 0; dy < 2; ++dy) {
          for (uint32_t dx = 0; dx < 2; ++dx) {
            const uint32_t sx = std::min(above.width - 1, 2 * x + dx);
            const uint32_t sy = std::min(above.height - 1, 2 * y + dy);
            const uint32_t texel = src[static_cast<size_t>(sy) * above.width + sx];
            for (int c = 0; c < 4; ++c) sum[c] += (texel >> (8 * c)) & 0xFF;
          }
        }
        uint32_t texel = 0;
        for (int c = 0; c < 4; ++c) texel |= ((sum[c] + 2) / 4) << (8 * c);
        dst[static_cast<size_t>(y) * here.width + x] = texel;
      }
    }
  }
}

}  // namespace

std::vector<ScreenVertex> RecordedCall::ScreenVertices() const {
  return VerticesAs<ScreenVertex>(*this);
}
std::vector<SceneVertex> RecordedCall::SceneVertices() const {
  return VerticesAs<SceneVertex>(*this);
}

// ---------------------------------------------------------------------------
// [SECTION] textures, vertex buffers
// ---------------------------------------------------------------------------

RecordingTexture::RecordingTexture(std::shared_ptr<RecordingJournal> journal, uint32_t width,
                                   uint32_t height, uint32_t levels, Format format, Pool pool)
    : journal_(std::move(journal)), format_(format), pool_(pool) {
  const uint32_t count = DeviceRules::TextureLevels(width, height, levels);
  for (uint32_t i = 0; i < count; ++i) {
    Level level;
    level.width = std::max(1u, width >> i);
    level.height = std::max(1u, height >> i);
    level.texels.assign(static_cast<size_t>(level.width) * level.height, 0);
    levels_.push_back(std::move(level));
  }
  ++journal_->liveTextures;
}

RecordingTexture::~RecordingTexture() {
  journal_->Unbind(this);
  --journal_->liveTextures;
  journal_->Record(CallKind::kReleaseTexture, kOk, this).texture = this;
}

SurfaceDesc RecordingTexture::GetLevelDesc(uint32_t level) const {
  if (level >= levels_.size()) return SurfaceDesc{};
  return SurfaceDesc{format_, levels_[level].width, levels_[level].height};
}

uint32_t RecordingTexture::GetLevelCount() const { return static_cast<uint32_t>(levels_.size()); }

Result RecordingTexture::LockRect(uint32_t level, LockedRect* out, bool readOnly) {
  Result result = kOk;
  if (level >= levels_.size() || out == nullptr || levels_[level].locked) {
    result = kFail;
  } else {
    levels_[level].locked = true;
    out->pitch = static_cast<int32_t>(levels_[level].width * 4);
    out->bits = levels_[level].texels.data();
  }
  RecordedCall& call = journal_->Record(CallKind::kTextureLock, result, this);
  call.texture = this;
  call.stage = level;
  call.readOnly = readOnly;
  return result;
}

Result RecordingTexture::UnlockRect(uint32_t level) {
  Result result = kOk;
  if (level >= levels_.size() || !levels_[level].locked)
    result = kFail;
  else
    levels_[level].locked = false;
  RecordedCall& call = journal_->Record(CallKind::kTextureUnlock, result, this);
  call.texture = this;
  call.stage = level;
  return result;
}

const std::vector<uint32_t>& RecordingTexture::Texels(uint32_t level) const {
  static const std::vector<uint32_t> kNone;
  return level < levels_.size() ? levels_[level].texels : kNone;
}

std::vector<uint32_t>* RecordingTexture::MutableTexels(uint32_t level) {
  return level < levels_.size() ? &levels_[level].texels : nullptr;
}

bool RecordingTexture::IsLocked(uint32_t level) const {
  return level < levels_.size() && levels_[level].locked;
}

RecordingVertexBuffer::RecordingVertexBuffer(std::shared_ptr<RecordingJournal> journal,
                                             uint32_t bytes, uint32_t fvf, Pool pool)
    : journal_(std::move(journal)), bytes_(bytes, 0), fvf_(fvf), pool_(pool) {
  ++journal_->liveVertexBuffers;
}

RecordingVertexBuffer::~RecordingVertexBuffer() {
  journal_->Unbind(this);
  --journal_->liveVertexBuffers;
  journal_->Record(CallKind::kReleaseVertexBuffer, kOk, this).buffer = this;
}

uint32_t RecordingVertexBuffer::GetSize() const { return static_cast<uint32_t>(bytes_.size()); }
uint32_t RecordingVertexBuffer::GetFvf() const { return fvf_; }

Result RecordingVertexBuffer::Lock(void** data, bool readOnly) {
  Result result = kOk;
  if (data == nullptr || locked_) {
    result = kFail;
  } else {
    *data = bytes_.data();
    locked_ = true;
  }
  RecordedCall& call = journal_->Record(CallKind::kVertexBufferLock, result, this);
  call.buffer = this;
  call.readOnly = readOnly;
  return result;
}

Result RecordingVertexBuffer::Unlock() {
  Result result = kOk;
  if (!locked_)
    result = kFail;
  else
    locked_ = false;
  journal_->Record(CallKind::kVertexBufferUnlock, result, this).buffer = this;
  return result;
}

// ---------------------------------------------------------------------------
// [SECTION] effects, fonts, lines
// ---------------------------------------------------------------------------

RecordingEffect::RecordingEffect(std::shared_ptr<RecordingJournal> journal, std::string path,
                                 std::vector<EffectTechnique> techniques, uint32_t defaultPasses)
    : journal_(std::move(journal)),
      path_(std::move(path)),
      techniques_(std::move(techniques)),
      defaultPasses_(defaultPasses) {
  if (!techniques_.empty()) technique_ = techniques_.front().name;
  ++journal_->liveEffects;
}

RecordingEffect::~RecordingEffect() {
  journal_->Unbind(this);
  --journal_->liveEffects;
  journal_->Record(CallKind::kReleaseEffect, kOk, this);
}

RecordedCall& RecordingEffect::Record(CallKind kind, Result result) {
  return journal_->Record(kind, result, this);
}

void RecordingEffect::SetTechniques(std::vector<EffectTechnique> techniques,
                                    uint32_t defaultPasses) {
  techniques_ = std::move(techniques);
  defaultPasses_ = defaultPasses;
  technique_ = techniques_.empty() ? std::string() : techniques_.front().name;
}

const EffectTechnique* RecordingEffect::Current() const {
  for (const auto& t : techniques_)
    if (t.name == technique_) return &t;
  return nullptr;
}

uint32_t RecordingEffect::PassCount() const {
  const EffectTechnique* technique = Current();
  return technique ? technique->passes : defaultPasses_;
}

Result RecordingEffect::SetTechnique(const std::string& name) {
  Result result = kOk;
  if (!techniques_.empty() &&
      std::none_of(techniques_.begin(), techniques_.end(),
                   [&](const EffectTechnique& t) { return t.name == name; })) {
    result = kFail;
  } else {
    technique_ = name;
  }
  Record(CallKind::kEffectSetTechnique, result).name = name;
  return result;
}

Result RecordingEffect::Begin(uint32_t* passes) {
  const Result result = kOk;
  const uint32_t count = PassCount();
  // Begun again, the states to put back at End stay those of the first Begin.
  if (!begun_) {
    samplersAtBegin_ = journal_->samplers;
    samplersSet_.clear();
  }
  begun_ = true;
  if (passes) *passes = count;
  RecordedCall& call = Record(CallKind::kEffectBegin, result);
  call.name = technique_;
  call.pass = count;
  return result;
}

Result RecordingEffect::BeginPass(uint32_t pass) {
  const Result result = DeviceRules::AcceptsBeginPass(begun_, pass, PassCount()) ? kOk : kFail;
  if (Succeeded(result)) {
    pass_ = static_cast<int32_t>(pass);
    journal_->activeEffect = this;
    journal_->activePass = pass_;
    if (const EffectTechnique* technique = Current())
      for (const EffectSamplerSetting& setting : technique->samplerSettings)
        if (DeviceRules::AcceptsSamplerState(setting.stage, setting.state, setting.value)) {
          *journal_->samplers[setting.stage].Field(setting.state) = setting.value;
          samplersSet_.push_back(setting);
        }
  }
  RecordedCall& call = Record(CallKind::kEffectBeginPass, result);
  call.name = technique_;
  call.pass = pass;
  return result;
}

Result RecordingEffect::EndPass() {
  const Result result = DeviceRules::AcceptsEndPass(journal_->activeEffect == this) ? kOk : kFail;
  RecordedCall& call = Record(CallKind::kEffectEndPass, result);
  call.pass = static_cast<uint32_t>(std::max(pass_, 0));
  if (Succeeded(result)) {
    pass_ = -1;
    journal_->Unbind(this);
  }
  return result;
}

Result RecordingEffect::End() {
  const Result result = DeviceRules::AcceptsEnd(begun_) ? kOk : kFail;
  if (!Succeeded(result)) {
    Record(CallKind::kEffectEnd, result);
    return result;
  }
  begun_ = false;
  pass_ = -1;
  journal_->Unbind(this);
  for (const EffectSamplerSetting& setting : samplersSet_)
    *journal_->samplers[setting.stage].Field(setting.state) =
        samplersAtBegin_[setting.stage].Get(setting.state);
  samplersSet_.clear();
  Record(CallKind::kEffectEnd, result);
  return result;
}

Result RecordingEffect::SetMatrix(const std::string& name, const Matrix& value) {
  matrices_[name] = value;
  RecordedCall& call = Record(CallKind::kEffectSetMatrix, kOk);
  call.name = name;
  call.matrix = value;
  return kOk;
}

Result RecordingEffect::SetVector(const std::string& name, const Vector4& value) {
  vectors_[name] = value;
  RecordedCall& call = Record(CallKind::kEffectSetVector, kOk);
  call.name = name;
  call.vector = value;
  return kOk;
}

Result RecordingEffect::SetTexture(const std::string& name, Texture* texture) {
  textures_[name] = texture;
  RecordedCall& call = Record(CallKind::kEffectSetTexture, kOk);
  call.name = name;
  call.texture = texture;
  return kOk;
}

void RecordingEffect::OnLostDevice() { Record(CallKind::kEffectLost, kOk); }
void RecordingEffect::OnResetDevice() { Record(CallKind::kEffectReset, kOk); }

const Matrix* RecordingEffect::GetMatrix(const std::string& name) const {
  auto it = matrices_.find(name);
  return it == matrices_.end() ? nullptr : &it->second;
}

const Vector4* RecordingEffect::GetVector(const std::string& name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? nullptr : &it->second;
}

const Texture* RecordingEffect::GetTexture(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? nullptr : it->second;
}

bool RecordingEffect::HasTexture(const std::string& name) const {
  return textures_.count(name) != 0;
}

namespace {

// The line height a recording font counts: the font height, 16 when unset.
int32_t LineHeightOf(const FontDesc& desc) {
  return desc.height < 0 ? -desc.height : (desc.height > 0 ? desc.height : 16);
}

}  // namespace

RecordingFont::RecordingFont(std::shared_ptr<RecordingJournal> journal, FontDesc desc)
    : journal_(std::move(journal)), desc_(std::move(desc)) {
  ++journal_->liveFonts;
}

RecordingFont::~RecordingFont() {
  --journal_->liveFonts;
  journal_->Record(CallKind::kReleaseFont, kOk, this);
}

int32_t RecordingFont::DrawText(const std::string& text, const PixelRect& rect, uint32_t flags,
                                Color color) {
  RecordedCall& call = journal_->Record(CallKind::kFontDrawText, kOk, this);
  call.text = text;
  call.rect = rect;
  call.textFlags = flags;
  call.color = color;
  call.font = desc_;
  if (text.empty()) return 0;
  const int32_t lines = 1 + static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
  return LineHeightOf(desc_) * lines;
}

int32_t RecordingFont::MeasureText(const std::string& text) {
  int32_t widest = 0, characters = 0;
  for (const char c : text) {
    if (c == '\n') {
      widest = std::max(widest, characters);
      characters = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++characters;  // a byte that starts a code point
    }
  }
  widest = std::max(widest, characters);
  return widest * LineHeightOf(desc_) / 2;
}

void RecordingFont::OnLostDevice() { journal_->Record(CallKind::kFontLost, kOk, this); }
void RecordingFont::OnResetDevice() { journal_->Record(CallKind::kFontReset, kOk, this); }

RecordingLine::RecordingLine(std::shared_ptr<RecordingJournal> journal)
    : journal_(std::move(journal)) {
  ++journal_->liveLines;
}

RecordingLine::~RecordingLine() {
  --journal_->liveLines;
  journal_->Record(CallKind::kReleaseLine, kOk, this);
}

Result RecordingLine::SetWidth(float width) {
  const Result result = DeviceRules::AcceptsLineWidth(width) ? kOk : kFail;
  if (Succeeded(result)) width_ = width;
  journal_->Record(CallKind::kLineSetWidth, result, this).lineWidth = width;
  return result;
}

Result RecordingLine::Begin() {
  const Result result = kOk;
  begun_ = true;
  journal_->Record(CallKind::kLineBegin, result, this);
  return result;
}

Result RecordingLine::Draw(const LinePoint* points, uint32_t count, Color color) {
  const Result result = DeviceRules::AcceptsLinePoints(points, count) ? kOk : kFail;
  RecordedCall& call = journal_->Record(CallKind::kLineDraw, result, this);
  if (Succeeded(result)) call.points.assign(points, points + count);
  call.color = color;
  call.lineWidth = width_;
  return result;
}

Result RecordingLine::End() {
  const Result result = kOk;
  begun_ = false;
  journal_->Record(CallKind::kLineEnd, result, this);
  return result;
}

void RecordingLine::OnLostDevice() { journal_->Record(CallKind::kLineLost, kOk, this); }
void RecordingLine::OnResetDevice() { journal_->Record(CallKind::kLineReset, kOk, this); }

// ---------------------------------------------------------------------------
// [SECTION] device
// ---------------------------------------------------------------------------

RecordingDevice::RecordingDevice(uint32_t backBufferWidth, uint32_t backBufferHeight)
    : journal_(std::make_shared<RecordingJournal>()), timestamps_(journal_) {
  journal_->ResizeBackBuffer(backBufferWidth, backBufferHeight);
}

RecordingDevice::~RecordingDevice() = default;

RecordedCall& RecordingDevice::Record(CallKind kind, Result result) {
  return journal_->Record(kind, result);
}

Result RecordingDevice::Clear(uint32_t flags, Color color, float z, uint32_t stencil) {
  const Result result = journal_->FailureFor(CallKind::kClear);
  if (Succeeded(result) && (flags & kClearTarget)) {
    RecordingJournal& j = *journal_;
    const PixelRect area = DeviceRules::ClearArea(j.viewport, j.backBufferWidth,
                                                  j.backBufferHeight, j.renderStates,
                                                  j.scissorRect);
    for (int32_t y = area.top; y < area.bottom; ++y)
      std::fill_n(j.backBuffer.begin() + ptrdiff_t(y) * j.backBufferWidth + area.left,
                  area.right - area.left, color);
  }
  RecordedCall& call = Record(CallKind::kClear, result);
  call.clearFlags = flags;
  call.color = color;
  call.z = z;
  call.stencil = stencil;
  call.viewport = journal_->viewport;
  return result;
}

Result RecordingDevice::BeginScene() {
  Result result = journal_->FailureFor(CallKind::kBeginScene);
  if (Succeeded(result)) result = DeviceRules::BeginScene(&journal_->inScene);
  if (Succeeded(result)) ++journal_->scenesBegun;
  Record(CallKind::kBeginScene, result);
  return result;
}

Result RecordingDevice::EndScene() {
  Result result = journal_->FailureFor(CallKind::kEndScene);
  if (Succeeded(result)) result = DeviceRules::EndScene(&journal_->inScene);
  Record(CallKind::kEndScene, result);
  return result;
}

Result RecordingDevice::SetViewport(const Viewport& viewport) {
  Result result = journal_->FailureFor(CallKind::kSetViewport);
  if (!DeviceRules::AcceptsViewport(viewport, journal_->backBufferWidth,
                                    journal_->backBufferHeight))
    result = kFail;
  if (Succeeded(result)) journal_->viewport = viewport;
  Record(CallKind::kSetViewport, result).viewport = viewport;
  return result;
}

Viewport RecordingDevice::GetViewport() const { return journal_->viewport; }

SurfaceDesc RecordingDevice::GetBackBufferDesc() const {
  return SurfaceDesc{Format::kX8R8G8B8, journal_->backBufferWidth, journal_->backBufferHeight};
}

Result RecordingDevice::ReadBackBuffer(std::vector<uint32_t>* argb) {
  Result result = journal_->FailureFor(CallKind::kReadBackBuffer);
  if (argb == nullptr) result = kFail;
  if (Succeeded(result)) *argb = journal_->backBuffer;
  Record(CallKind::kReadBackBuffer, result);
  return result;
}

void RecordingDevice::ShowCursor(bool show) {
  journal_->cursorShown = show;
  Record(CallKind::kShowCursor, kOk).show = show;
}

Result RecordingDevice::SetRenderState(RenderState state, uint32_t value) {
  Result result = journal_->FailureFor(CallKind::kSetRenderState);
  if (!DeviceRules::AcceptsRenderState(state, value)) result = kFail;
  if (Succeeded(result)) *journal_->renderStates.Field(state) = value;
  RecordedCall& call = Record(CallKind::kSetRenderState, result);
  call.state = state;
  call.value = value;
  return result;
}

uint32_t RecordingDevice::GetRenderState(RenderState state) const {
  return journal_->State(state);
}

Result RecordingDevice::SetScissorRect(const PixelRect& rect) {
  Result result = journal_->FailureFor(CallKind::kSetScissorRect);
  if (!DeviceRules::AcceptsScissorRect(rect)) result = kFail;
  if (Succeeded(result)) journal_->scissorRect = rect;
  Record(CallKind::kSetScissorRect, result).rect = rect;
  return result;
}

Result RecordingDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
  Result result = journal_->FailureFor(CallKind::kSetSamplerState);
  if (!DeviceRules::AcceptsSamplerState(stage, state, value)) result = kFail;
  if (Succeeded(result)) *journal_->samplers[stage].Field(state) = value;
  RecordedCall& call = Record(CallKind::kSetSamplerState, result);
  call.stage = stage;
  call.samplerState = state;
  call.value = value;
  return result;
}

uint32_t RecordingDevice::GetSamplerState(uint32_t stage, SamplerState state) const {
  return stage < kStages ? journal_->samplers[stage].Get(state) : 0;
}

Result RecordingDevice::SetTransform(TransformKind kind, const Matrix& matrix) {
  Result result = journal_->FailureFor(CallKind::kSetTransform);
  if (!DeviceRules::AcceptsTransform(kind)) result = kFail;
  if (Succeeded(result)) {
    switch (kind) {
      case TransformKind::kWorld: journal_->world = matrix; break;
      case TransformKind::kView: journal_->view = matrix; break;
      case TransformKind::kProjection: journal_->projection = matrix; break;
    }
  }
  RecordedCall& call = Record(CallKind::kSetTransform, result);
  call.transform = kind;
  call.matrix = matrix;
  return result;
}

Matrix RecordingDevice::GetTransform(TransformKind kind) const {
  switch (kind) {
    case TransformKind::kWorld: return journal_->world;
    case TransformKind::kView: return journal_->view;
    case TransformKind::kProjection: return journal_->projection;
  }
  return Matrix::Identity();
}

std::unique_ptr<Texture> RecordingDevice::CreateTexture(uint32_t width, uint32_t height,
                                                        uint32_t levels, Format format,
                                                        Pool pool) {
  Result result = journal_->FailureFor(CallKind::kCreateTexture);
  if (!DeviceRules::AcceptsTexture(width, height, format, kMaxTextureSize)) result = kFail;
  std::unique_ptr<Texture> texture;
  if (Succeeded(result))
    texture = std::make_unique<RecordingTexture>(journal_, width, height, levels, format, pool);
  RecordedCall& call = Record(CallKind::kCreateTexture, result);
  call.object = texture.get();
  call.texture = texture.get();
  call.width = width;
  call.height = height;
  call.levels = levels;
  call.format = format;
  call.pool = pool;
  return texture;
}

std::unique_ptr<Texture> RecordingDevice::CreateTextureFromFile(const std::string& path,
                                                                Pool pool) {
  Result result = journal_->FailureFor(CallKind::kCreateTextureFromFile);
  Image image;
  if (Succeeded(result) &&
      (!DecodeImageFile(path, &image) ||
       !DeviceRules::AcceptsTexture(image.width, image.height, Format::kA8R8G8B8,
                                    kMaxTextureSize) ||
       image.argb.size() != static_cast<size_t>(image.width) * image.height))
    result = kFail;
  std::unique_ptr<RecordingTexture> texture;
  if (Succeeded(result)) {
    texture = std::make_unique<RecordingTexture>(journal_, image.width, image.height, 0,
                                                 Format::kA8R8G8B8, pool);
    *texture->MutableTexels(0) = std::move(image.argb);
    BuildMips(texture.get());
  }
  RecordedCall& call = Record(CallKind::kCreateTextureFromFile, result);
  call.object = texture.get();
  call.texture = texture.get();
  call.path = path;
  call.pool = pool;
  if (texture) {
    call.width = texture->GetLevelDesc(0).width;
    call.height = texture->GetLevelDesc(0).height;
    call.levels = texture->GetLevelCount();
    call.format = Format::kA8R8G8B8;
  }
  return texture;
}

std::unique_ptr<VertexBuffer> RecordingDevice::CreateVertexBuffer(uint32_t bytes, uint32_t fvf,
                                                                  Pool pool) {
  Result result = journal_->FailureFor(CallKind::kCreateVertexBuffer);
  if (!DeviceRules::AcceptsVertexBuffer(bytes)) result = kFail;
  std::unique_ptr<VertexBuffer> buffer;
  if (Succeeded(result)) buffer = std::make_unique<RecordingVertexBuffer>(journal_, bytes, fvf, pool);
  RecordedCall& call = Record(CallKind::kCreateVertexBuffer, result);
  call.object = buffer.get();
  call.buffer = buffer.get();
  call.bytes = bytes;
  call.fvf = fvf;
  call.pool = pool;
  return buffer;
}

std::unique_ptr<Effect> RecordingDevice::CreateEffectFromFile(const std::string& path,
                                                              std::string* errors) {
  Result result = journal_->FailureFor(CallKind::kCreateEffectFromFile);
  std::string log;
  if (!Succeeded(result)) {
    log = path + ": effect creation failed\n";
  } else if (!RegularFile::Open(path, kEffectFile).IsOpen()) {
    result = kFail;
    log = path + ": file not found\n";
  }
  std::unique_ptr<Effect> effect;
  if (Succeeded(result))
    effect = std::make_unique<RecordingEffect>(journal_, path, journal_->effectTechniques,
                                               journal_->effectPasses);
  else if (errors)
    *errors = log;
  RecordedCall& call = Record(CallKind::kCreateEffectFromFile, result);
  call.object = effect.get();
  call.path = path;
  return effect;
}

std::unique_ptr<Font> RecordingDevice::CreateFont(const FontDesc& desc) {
  const Result result = journal_->FailureFor(CallKind::kCreateFont);
  std::unique_ptr<Font> font;
  if (Succeeded(result)) font = std::make_unique<RecordingFont>(journal_, desc);
  RecordedCall& call = Record(CallKind::kCreateFont, result);
  call.object = font.get();
  call.font = desc;
  return font;
}

std::unique_ptr<Line> RecordingDevice::CreateLine() {
  const Result result = journal_->FailureFor(CallKind::kCreateLine);
  std::unique_ptr<Line> line;
  if (Succeeded(result)) line = std::make_unique<RecordingLine>(journal_);
  Record(CallKind::kCreateLine, result).object = line.get();
  return line;
}

Result RecordingDevice::SetTexture(uint32_t stage, Texture* texture) {
  Result result = journal_->FailureFor(CallKind::kSetTexture);
  if (!DeviceRules::AcceptsStage(stage)) result = kFail;
  if (Succeeded(result)) journal_->textures[stage] = texture;
  RecordedCall& call = Record(CallKind::kSetTexture, result);
  call.stage = stage;
  call.texture = texture;
  return result;
}

Result RecordingDevice::SetFvf(uint32_t fvf) {
  const Result result = journal_->FailureFor(CallKind::kSetFvf);
  if (Succeeded(result)) journal_->fvf = fvf;
  Record(CallKind::kSetFvf, result).fvf = fvf;
  return result;
}

Result RecordingDevice::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset,
                                        uint32_t stride) {
  Result result = journal_->FailureFor(CallKind::kSetStreamSource);
  if (!DeviceRules::AcceptsStream(stream)) result = kFail;
  if (Succeeded(result)) journal_->streams[stream] = {buffer, offset, stride};
  RecordedCall& call = Record(CallKind::kSetStreamSource, result);
  call.stream = stream;
  call.buffer = buffer;
  call.offset = offset;
  call.stride = stride;
  return result;
}

Result RecordingDevice::Draw(CallKind kind, PrimitiveType type, uint32_t primitiveCount,
                             uint32_t startVertex, bool accepted, const uint8_t* vertices,
                             uint64_t bytes, uint32_t stride) {
  Result result = journal_->FailureFor(kind);
  if (!accepted) result = kFail;
  RecordedCall& call = Record(kind, result);
  call.primitive = type;
  call.primitiveCount = primitiveCount;
  call.startVertex = startVertex;
  call.stride = stride;
  call.fvf = journal_->fvf;
  call.buffer = kind == CallKind::kDrawPrimitive ? journal_->streams[0].buffer : nullptr;
  call.offset = kind == CallKind::kDrawPrimitive ? journal_->streams[0].offset : 0;
  call.draw = journal_->Snapshot();
  if (Succeeded(result)) {
    if (bytes) call.vertices.assign(vertices, vertices + bytes);
    ++journal_->drawsMade;
  }
  return result;
}

GpuTimestamps* RecordingDevice::GetGpuTimestamps() {
  return timestampsSupported_ ? &timestamps_ : nullptr;
}

// ---------------------------------------------------------------------------
// [SECTION] GPU time stamps
// ---------------------------------------------------------------------------

RecordingTimestamps::RecordingTimestamps(std::shared_ptr<RecordingJournal> journal)
    : journal_(std::move(journal)) {}

uint64_t RecordingTimestamps::Place() {
  const uint64_t id = nextId_++;
  pending_.push_back(Stamp{id, journal_->drawsMade * kDrawNanoseconds,
                           journal_->scenesBegun + latency_});
  journal_->Record(CallKind::kPlaceTimestamp, kOk).value = static_cast<uint32_t>(id);
  return id;
}

void RecordingTimestamps::Collect(std::vector<GpuStamp>* arrived, bool waitForAll) {
  while (!pending_.empty() && (waitForAll || pending_.front().dueScene <= journal_->scenesBegun)) {
    arrived->push_back(GpuStamp{pending_.front().id, pending_.front().nanoseconds});
    pending_.pop_front();
  }
}

Result RecordingDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex,
                                      uint32_t primitiveCount) {
  const RecordingJournal::Stream& stream = journal_->streams[0];
  const uint32_t stride = DeviceRules::StreamStride(stream.stride, journal_->fvf);
  // A buffer of another device draws as none.
  auto* buffer = dynamic_cast<RecordingVertexBuffer*>(stream.buffer);
  uint64_t begin = 0, bytes = 0;
  const bool accepted =
      buffer && DeviceRules::AcceptsBufferDraw(type, startVertex, primitiveCount, journal_->fvf,
                                               stream.offset, stride, buffer->Bytes().size(),
                                               &begin, &bytes);
  const uint8_t* data = accepted && bytes ? buffer->Bytes().data() + begin : nullptr;
  return Draw(CallKind::kDrawPrimitive, type, primitiveCount, startVertex, accepted, data, bytes,
              stride);
}

Result RecordingDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount,
                                        const void* vertices, uint32_t stride) {
  uint64_t bytes = 0;
  const bool accepted = DeviceRules::AcceptsMemoryDraw(type, primitiveCount, vertices,
                                                       journal_->fvf, stride, &bytes);
  return Draw(CallKind::kDrawPrimitiveUP, type, primitiveCount, 0, accepted,
              static_cast<const uint8_t*>(vertices), bytes, stride);
}

void RecordingDevice::SetBackBufferSize(uint32_t width, uint32_t height) {
  journal_->ResizeBackBuffer(width, height);
}

void RecordingDevice::InjectFailure(CallKind kind, Result result) {
  if (Succeeded(result))
    journal_->failures.erase(kind);
  else
    journal_->failures[kind] = result;
}

void RecordingDevice::ClearFailures() { journal_->failures.clear(); }

void RecordingDevice::SetEffectTechniques(std::vector<EffectTechnique> techniques) {
  journal_->effectTechniques = std::move(techniques);
}

void RecordingDevice::SetEffectPassCount(uint32_t passes) { journal_->effectPasses = passes; }

Texture* RecordingDevice::GetTexture(uint32_t stage) const {
  return stage < kStages ? journal_->textures[stage] : nullptr;
}

uint32_t RecordingDevice::GetFvf() const { return journal_->fvf; }

VertexBuffer* RecordingDevice::GetStreamSource(uint32_t stream, uint32_t* offset,
                                               uint32_t* stride) const {
  if (stream >= kStreams) return nullptr;
  const RecordingJournal::Stream& s = journal_->streams[stream];
  if (offset) *offset = s.offset;
  if (stride) *stride = s.stride;
  return s.buffer;
}

PixelRect RecordingDevice::GetScissorRect() const { return journal_->scissorRect; }
bool RecordingDevice::InScene() const { return journal_->inScene; }
bool RecordingDevice::IsCursorShown() const { return journal_->cursorShown; }
DrawState RecordingDevice::CurrentDrawState() const { return journal_->Snapshot(); }
int RecordingDevice::LiveTextures() const { return journal_->liveTextures; }
int RecordingDevice::LiveVertexBuffers() const { return journal_->liveVertexBuffers; }
int RecordingDevice::LiveEffects() const { return journal_->liveEffects; }
int RecordingDevice::LiveFonts() const { return journal_->liveFonts; }
int RecordingDevice::LiveLines() const { return journal_->liveLines; }

const std::vector<RecordedCall>& RecordingDevice::Calls() const { return journal_->calls; }

std::vector<RecordedCall> RecordingDevice::CallsOf(CallKind kind) const {
  std::vector<RecordedCall> out;
  for (const auto& call : journal_->calls)
    if (call.kind == kind) out.push_back(call);
  return out;
}

size_t RecordingDevice::CountOf(CallKind kind) const {
  return static_cast<size_t>(std::count_if(journal_->calls.begin(), journal_->calls.end(),
                                           [&](const RecordedCall& c) { return c.kind == kind; }));
}

std::vector<RecordedCall> RecordingDevice::Draws() const {
  std::vector<RecordedCall> out;
  for (const auto& call : journal_->calls)
    if ((call.kind == CallKind::kDrawPrimitive || call.kind == CallKind::kDrawPrimitiveUP) &&
        Succeeded(call.result))
      out.push_back(call);
  return out;
}

std::vector<RecordedCall> RecordingDevice::Texts() const { return CallsOf(CallKind::kFontDrawText); }

std::vector<CallKind> RecordingDevice::Kinds() const {
  std::vector<CallKind> out;
  out.reserve(journal_->calls.size());
  for (const auto& call : journal_->calls) out.push_back(call.kind);
  return out;
}

void RecordingDevice::ClearLog() { journal_->calls.clear(); }

}  // namespace Orka::Platform
