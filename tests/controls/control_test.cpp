// The control base: handler notifications, children and visibility, hit
// tests, release, device events and the base drawing.
//
// [SECTION] Drawing
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "controls/button.h"
#include "controls/control.h"
#include "controls/panel.h"
#include "engine/texture.h"
#include "tests/controls/toolkit_fixture.h"

namespace Orka::Testing {
namespace {

using App::CControl;
using App::Controls::CButton;
using App::Controls::CPanel;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The four values are left, right, top and bottom, as fractions of the picture area, so kLeftHalf
// spans x from 0 to 0.5 over the full height.
constexpr Zef::CRect kWhole{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Zef::CRect kLeftHalf{0.0f, 0.5f, 0.0f, 1.0f};
constexpr Zef::CRect kInner{0.1f, 0.2f, 0.1f, 0.2f};

class ControlTest : public ToolkitTest {
 protected:
  // No test here deletes the pointer it gets; Release is what takes a control, with its children,
  // out of App::GetControlList().
  CControl* Make(const Zef::CRect& rect = kWhole) { return new CControl(rect); }
  // Both handlers write to the same log, so one comparison shows the order between them as well as
  // what each was told.
  LoggingHandler first{"first", &log};
  LoggingHandler second{"second", &log};
};

TEST_F(ControlTest, EveryNotificationReachesEachRegistrationInOrderWithItsId) {
  // A button reports as every control does.
  CControl* control = new CButton(kWhole);
  control->AddHandler(&first, 7);
  control->AddHandler(&second, 8);
  // The same handler is registered a second time under another id. Both registrations must be kept
  // and told separately, so a store keyed by the handler alone would fail here.
  control->AddHandler(&first, 9);
  struct Case {
    std::function<void()> send;
    std::string event;
  };
  double value = 0.25;
  // The % stands for the id of the registration. The coordinates differ from each other, so
  // swapped x and y would show.
  const Case cases[] = {
      {[&] { control->OnLeftButtonDown(0.5f, 0.25f); }, "ldown %" + Point(0.5f, 0.25f)},
      {[&] { control->OnLeftButtonUp(0.5f, 0.25f); }, "lup %" + Point(0.5f, 0.25f)},
      {[&] { control->OnRightButtonDown(0.5f, 0.25f); }, "rdown %" + Point(0.5f, 0.25f)},
      {[&] { control->OnMouseMove(0.5f, 0.25f); }, "move %" + Point(0.5f, 0.25f)},
      {[&] { control->Select(3); }, "select % 3"},
      {[&] { control->NotifyValue(&value); }, "value % 0.250000"},
  };
  for (const Case& c : cases) {
    log.clear();
    c.send();
    // Builds the expected entry for one registration: "select % 3" with second and 8 becomes
    // "second.select 8 3".
    const auto with = [&](const std::string& who, int id) {
      std::string event = c.event;
      event.replace(event.find('%'), 1, std::to_string(id));
      return who + "." + event;
    };
    EXPECT_THAT(log, ElementsAre(with("first", 7), with("second", 8), with("first", 9)))
        << c.event;
  }
  // Nothing is told of the rest.
  log.clear();
  control->OnRightButtonUp(0.5f, 0.5f);
  control->OnKeyDown(65);
  control->OnChar('a');
  EXPECT_THAT(log, IsEmpty());
}

TEST_F(ControlTest, HandlersOfASelectionStillSeeTheOldIndex) {
  CControl* control = Make();
  std::vector<int> seen;
  // The callback runs inside Select, so it reads the index before the new one is stored: -1 on a
  // new control, and 4 only once the handlers have returned.
  first.onEvent = [&] { seen.push_back(control->selectedIndex); };
  control->AddHandler(&first, 0);
  control->Select(4);
  EXPECT_THAT(seen, ElementsAre(-1));
  EXPECT_EQ(control->selectedIndex, 4);
}

TEST_F(ControlTest, AHandlerThatReleasesTheControlEndsTheNotification) {
  CControl* control = Make();
  first.onEvent = [&] { control->Release(); };
  control->AddHandler(&first, 0);
  control->AddHandler(&second, 1);
  control->Select(2);
  // The entry holds the registration id 0 and the index 2. Had the loop gone on after the release,
  // "second.select 1 2" would follow.
  EXPECT_THAT(log, ElementsAre("first.select 0 2"));
  EXPECT_EQ(App::GetControlList().Count(), 0u);
}

TEST_F(ControlTest, ChildrenTakeTheContainersVisibilityAndFollowIt) {
  CControl* container = Make();
  CControl* child = Make(kLeftHalf);
  CControl* grandchild = Make(kInner);
  child->AddChild(grandchild);
  container->SetVisible(false);
  // The grandchild was attached while everything was still visible, so AddChild has to pass the
  // hidden state down the whole subtree, not just to the control being added.
  container->AddChild(child);
  EXPECT_FALSE(child->visible);
  EXPECT_FALSE(grandchild->visible);
  EXPECT_EQ(child->parent, container);
  EXPECT_THAT(container->children, ElementsAre(child));

  container->SetVisible(true);
  EXPECT_TRUE(container->visible && child->visible && grandchild->visible);
}

TEST_F(ControlTest, AControlCannotHoldItselfOrAnAncestor) {
  CControl* outer = Make();
  CControl* inner = Make();
  outer->AddChild(inner);
  // This would close the loop outer, inner, outer, and the next call would make inner its own
  // child. Both must leave the tree as it was.
  inner->AddChild(outer);
  inner->AddChild(inner);
  EXPECT_EQ(outer->parent, nullptr);
  EXPECT_THAT(inner->children, IsEmpty());
  outer->SetVisible(false);  // would not end on a cycle
  EXPECT_FALSE(inner->visible);
}

TEST_F(ControlTest, AddingAChildOfAnotherControlMovesIt) {
  CControl* a = Make();
  CControl* b = Make();
  CControl* child = Make();
  a->AddChild(child);
  // There is no separate removal from a: AddChild itself must take the child out of the old
  // parent's list, or two parents would claim it.
  b->AddChild(child);
  EXPECT_THAT(a->children, IsEmpty());
  EXPECT_EQ(child->parent, b);
  a->Release();  // must not take the moved child along
  EXPECT_TRUE(App::GetControlList().Contains(child));
}

TEST_F(ControlTest, ChildAtSearchesDepthFirstInOrderWhateverTheVisibility) {
  CControl* root = Make();
  CControl* left = Make(kLeftHalf);
  CControl* deep = Make(kInner);
  CControl* overlapping = Make(kInner);
  // deep sticks out of its parent, to the right of it.
  deep->left = 0.6f;
  deep->right = 0.7f;
  left->AddChild(deep);
  root->AddChild(left);
  root->AddChild(overlapping);
  // Hides the whole tree, yet the cases below still expect hits, so a caller of ChildAt can't take
  // a result to be visible.
  root->SetVisible(false);

  struct Case {
    float x, y;
    CControl* expected;
  };
  // The second case misses left, which ends at x 0.5, but must still find deep at 0.6 to 0.7: a
  // miss on a control doesn't rule out its children. The last point lies inside root and gives
  // null, because root is not a candidate itself.
  const Case cases[] = {
      {0.15f, 0.15f, left},         // left comes first, before overlapping
      {0.65f, 0.15f, deep},         // outside left, inside its child
      {0.5f, 0.5f, nullptr},        // right edge of left is not inside it
      {0.65f, 0.2f, nullptr},       // bottom edge of deep
      {0.8f, 0.8f, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(root->ChildAt(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(ControlTest, ReleaseTakesTheChildrenAlongAndUnlinksFromTheParent) {
  CControl* root = Make();
  CControl* child = Make();
  CControl* grandchild = Make();
  child->AddChild(grandchild);
  root->AddChild(child);
  // The focus sits two levels below root, so releasing child must clear it even though child is
  // not the focused control.
  App::AssignFocusedControl(grandchild);

  child->Release();
  EXPECT_THAT(root->children, IsEmpty());
  EXPECT_THAT(App::GetControlList().Items(), ElementsAre(root));
  EXPECT_EQ(App::GetFocusedControl(), nullptr);
}

TEST_F(ControlTest, AReleasedControlThatWasAHandlerIsToldNothingMore) {
  CControl* button = new CButton(kInner);
  CPanel* panel = new CPanel(kWhole);
  button->AddHandler(panel, 3);
  button->AddHandler(&first, 4);
  // The panel is a handler here, not a relative of the button, so its release has to remove its
  // registration from a control outside its own tree. The registration of first must stay.
  panel->Release();
  ASSERT_EQ(button->handlers.size(), 1u);
  EXPECT_EQ(button->handlers[0].handler, &first);
}

TEST_F(ControlTest, AHandlerReleasedDuringANotificationIsNotToldAfterwards) {
  // The panel listens to the button after first; first releases it.
  CControl* button = new CButton(kInner);
  struct CountingPanel : CPanel {
    using CPanel::CPanel;
    void OnControlLeftDown(int, float, float) override { ++*told; }
    // Points to a counter in the test body, so the count can be read after the panel is released.
    // The inherited constructor doesn't set it; it must be assigned before the first notification.
    int* told;
  };
  int told = 0;
  auto* panel = new CountingPanel(kWhole);
  panel->told = &told;
  first.onEvent = [&] { panel->Release(); };
  button->AddHandler(&first, 0);
  // Registered after first, so the release happens while this entry is still ahead in the running
  // notification.
  button->AddHandler(panel, 1);
  button->OnLeftButtonDown(0.15f, 0.15f);
  EXPECT_EQ(told, 0);
}

TEST_F(ControlTest, DeviceEventsReachTheTextureThenTheChildren) {
  struct LoggingTexture : Zef::CTexture {
    void OnLostDevice() override { log->push_back("texture.lost"); }
    void OnResetDevice() override { log->push_back("texture.reset"); }
    EventLog* log;
  };
  struct DeviceControl : CControl {
    using CControl::CControl;
    void OnLostDevice() override {
      // Logged before the base call, so the entry marks when the event arrives at the child.
      log->push_back("child.lost");
      CControl::OnLostDevice();
    }
    void OnResetDevice() override {
      log->push_back("child.reset");
      CControl::OnResetDevice();
    }
    EventLog* log;
  };
  LoggingTexture texture;
  texture.log = &log;
  CControl* root = Make();
  root->texture = &texture;
  auto* child = new DeviceControl(kInner);
  child->log = &log;
  root->AddChild(child);

  root->OnLostDevice();
  root->OnResetDevice();
  EXPECT_THAT(log, ElementsAre("texture.lost", "child.lost", "texture.reset", "child.reset"));
}

//-----------------------------------------------------------------------------
// [SECTION] Drawing
//-----------------------------------------------------------------------------

TEST_F(ControlTest, DrawsAFrameAndATexturedInnerAreaThenTheChildren) {
  const Zef::CRect rect{0.25f, 0.5f, 0.25f, 0.5f};
  CControl* root = Make(rect);
  CControl* child = Make(kInner);
  root->AddChild(child);
  Zef::CTexture texture;
  auto deviceTexture = Device().CreateTexture(4, 4, 1, Platform::Format::kA8R8G8B8,
                                              Platform::Pool::kManaged);
  // Taken before the move below, which leaves deviceTexture empty; the pointer is needed later to
  // recognise the texture in the recorded draw.
  const Platform::Texture* shown = deviceTexture.get();
  texture.SetDeviceTexture(std::move(deviceTexture));
  root->texture = &texture;

  const std::vector<DrawnRect> drawn = DrawTree({root});
  // Two rectangles for each control, frame then inner area, with the parent's pair before the
  // child's.
  ASSERT_EQ(drawn.size(), 4u);
  // The frame is inset by 0.001 across and 0.0013333 down, which is 1.024 pixels either way at
  // 1024 by 768. So 0.25 becomes 0.251 and 0.2513333.
  EXPECT_TRUE(Covers(drawn[0], {0.251f, 0.499f, 0.2513333f, 0.4986667f}));
  EXPECT_EQ(drawn[0].color, App::kFrameColor);
  EXPECT_EQ(drawn[0].texture, nullptr);
  EXPECT_TRUE(Covers(drawn[1], {0.255f, 0.495f, 0.256666667f, 0.493333333f}));
  // White with alpha 0; it still shows, because controls are drawn without blending.
  EXPECT_EQ(drawn[1].color, 0x00FFFFFFu);
  EXPECT_EQ(drawn[1].texture, shown);
  // The child: its own frame, untextured.
  EXPECT_TRUE(Covers(drawn[2], App::Inset(kInner, 0.001f, 0.0013333f)));
  // The root's texture was bound just before, so the child's draws must not inherit it.
  EXPECT_EQ(drawn[2].texture, nullptr);
  EXPECT_EQ(drawn[3].texture, nullptr);
}

TEST_F(ControlTest, OnlyTheFocusedControlHasAYellowFrame) {
  CControl* a = Make(kLeftHalf);
  CControl* b = Make(kInner);
  App::AssignFocusedControl(b);
  const std::vector<DrawnRect> drawn = DrawTree({a, b});
  ASSERT_EQ(drawn.size(), 4u);
  // Indexes 0 and 2 are the two frames; 1 and 3 are the inner areas.
  EXPECT_EQ(drawn[0].color, 0x01000000u);
  EXPECT_EQ(drawn[2].color, 0x01FFFF00u);
}

TEST_F(ControlTest, AButtonDrawsAFrameAGreyFaceAndItsCaptionButNoTextureOrChildren) {
  const Zef::CRect rect{0.25f, 0.5f, 0.25f, 0.3f};
  auto* button = new CButton(rect, "Save");
  Zef::CTexture texture;
  texture.SetDeviceTexture(Device().CreateTexture(2, 2, 1, Platform::Format::kA8R8G8B8,
                                                  Platform::Pool::kManaged));
  button->texture = &texture;
  button->AddChild(Make(kInner));
  App::AssignFocusedControl(button);  // no focus colour on a button

  const std::vector<DrawnRect> drawn = DrawTree({button});
  // An ordinary control with one child gives four rectangles; only the button's frame and face are
  // expected here.
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_TRUE(Covers(drawn[0], App::Inset(rect, 0.001f, 0.0013333f)));
  EXPECT_EQ(drawn[0].color, 0x00000000u);
  EXPECT_TRUE(Covers(drawn[1], App::Inset(rect, 0.005f, 0.006666667f)));
  EXPECT_EQ(drawn[1].color, 0x00646464u);
  for (const DrawnRect& d : drawn) EXPECT_EQ(d.texture, nullptr);
  const std::vector<Platform::RecordedCall> texts = Device().Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Save");
  EXPECT_EQ(texts[0].color, 0xFF000000u);
  // The caption gets the button's full rectangle, not the inset face: 0.25 * 1024 = 256, 0.25 *
  // 768 = 192, 0.5 * 1024 = 512, and 0.3 * 768 = 230.4, cut to 230.
  EXPECT_EQ(texts[0].rect, (Platform::PixelRect{256, 192, 512, 230}));
  EXPECT_EQ((new CButton(rect))->text, "NULL TEXT");
}

TEST_F(ControlTest, AChildReleasedWhileItsSiblingDrawsIsNotDrawn) {
  struct ReleasingControl : CControl {
    using CControl::CControl;
    void Draw() override {
      if (victim) victim->Release();
      // Cleared so that another Draw doesn't release the same control twice.
      victim = nullptr;
      CControl::Draw();
    }
    CControl* victim = nullptr;
  };
  CControl* root = Make();
  auto* releasing = new ReleasingControl(kLeftHalf);
  CControl* victim = Make(kInner);
  releasing->victim = victim;
  // The order of these two calls matters: the releasing child must be drawn first, while victim is
  // still waiting its turn in root's list.
  root->AddChild(releasing);
  root->AddChild(victim);
  EXPECT_EQ(DrawTree({root}).size(), 4u);  // the root and the releasing child
  EXPECT_THAT(root->children, ElementsAre(releasing));
}

TEST_F(ControlTest, ARootReleasedByAnEarlierRootIsNotDrawn) {
  struct ReleasingControl : CControl {
    using CControl::CControl;
    void Draw() override {
      // Draws itself before releasing the victim, so this root's own two rectangles are complete
      // when the other root goes.
      CControl::Draw();
      if (victim) victim->Release();
      victim = nullptr;
    }
    CControl* victim = nullptr;
  };
  auto* first_root = new ReleasingControl(kLeftHalf);
  CControl* second_root = Make(kInner);
  first_root->victim = second_root;
  // The list handed to DrawTree still names second_root after its release, so the drawing has to
  // notice that it is gone. The two rectangles are first_root's frame and inner area.
  EXPECT_EQ(DrawTree({first_root, second_root}).size(), 2u);
}

}  // namespace
}  // namespace Orka::Testing
