// Restoring a document state in place: the objects the state still names
// stay the same objects, with the state's values, the demo writes the
// state's bytes again, and a state that cannot be brought back in place
// says so.
#include "editor/document_restore.h"

#include <gtest/gtest.h>

#include <sstream>

#include "demo/curve.h"
#include "demo/document_records.h"
#include "demo/mosa_modifier.h"
#include "generators/mosa_mesh.h"
#include "generators/texture.h"
#include "generators/texture_modifier.h"
#include "patterns/builder.h"
#include "patterns/object_registry.h"
#include "tests/editor/editor_shell_fixture.h"

namespace Mosa::Testing {
namespace {

using TextureModifiers = Orka::Patterns::IBuilder<ITextureModifier>;

// The base fixture builds the whole editor, so the states restored here go through the real
// builders and registries.
class DocumentRestoreTest : public EditorShellFixture {
 protected:
  CDemo& Demo() { return *app->demo; }
  // Shared by both restores of a test, and destroyed before the base destructor lets go of app,
  // since derived members go first.
  CRestoredObjects store;
};

TEST_F(DocumentRestoreTest, TheObjectsTheStateNamesStayAndTakeItsValues) {
  IEffect* effect = app->AddEffect("Mosa::CEffectClearScreen", "Black", "main", 1.0, 2.0, 0);
  CTexture* sky = app->NewTexture("Sky");
  sky->AddModifier(TextureModifiers::CreateByName("Mosa::CTextureModifierFile"));
  sky->AddModifier(TextureModifiers::CreateByName("Mosa::CTextureModifierAntInvasion"));
  CTexture* sea = app->NewTexture("Sea");
  CCurve* path = CreateCurve("Path");
  // Serves twice: as the state to restore and as the bytes the restored demo must write.
  const std::string before = DemoDocumentBytes(Demo());
  // Taken by address before the swap, so the later checks tell a modifier moved back from one
  // newly made in its place.
  ITextureModifier* file = sky->modifiers[0].get();
  ITextureModifier* ants = sky->modifiers[1].get();

  // An edit of each kind: moved, restacked, emptied, new, deleted.
  effect->start = 5.0;
  effect->layer = 4;
  std::swap(sky->modifiers[0], sky->modifiers[1]);
  path->keys.push_back({0.5f, 0.5f, 0.0f});
  ASSERT_NE(app->AddEffect("Mosa::CEffectCamera", "Eye", "main", 0.0, 1.0, 1), nullptr);
  // The map holds plain pointers, so this drops the entry without destroying the texture.
  GetTextureMap().erase("Sea");
  const std::string after = DemoDocumentBytes(Demo());

  // Backwards, as an undo: Eye has to go, Sea has to return, and start goes from 5 back to 1.
  ASSERT_TRUE(RestoreDocumentInPlace(Demo(), before, store));
  // Equal bytes prove values and order but not identity; the pointer comparisons below cover that.
  EXPECT_EQ(DemoDocumentBytes(Demo()), before);
  const CGroup& main = *Demo().FindGroup("main");
  ASSERT_EQ(main.effects.size(), 1u);
  EXPECT_EQ(main.effects[0].get(), effect);
  EXPECT_EQ(effect->start, 1.0);
  EXPECT_EQ(effect->layer, 0);
  EXPECT_EQ(FindTexture("Sky"), sky);
  EXPECT_EQ(sky->modifiers[0].get(), file);  // moved back, not made again
  EXPECT_EQ(sky->modifiers[1].get(), ants);
  EXPECT_EQ(GetCurveMap()["Path"], path);
  EXPECT_TRUE(path->keys.empty());
  EXPECT_NE(FindTexture("Sea"), nullptr);
  EXPECT_EQ(Orka::Patterns::FindObject("Eye"), nullptr) << "the undone effect's name is free";

  // Forwards again, as a redo, with the same store: Eye returns, Sea goes, and the first effect is
  // still the same object.
  ASSERT_TRUE(RestoreDocumentInPlace(Demo(), after, store));
  EXPECT_EQ(DemoDocumentBytes(Demo()), after);
  EXPECT_EQ(Demo().FindGroup("main")->effects[0].get(), effect);
  EXPECT_EQ(GetTextureMap().count("Sea"), 0u);
  (void)sea;
}

TEST_F(DocumentRestoreTest, AStateWithAClassNoBuilderMakesIsNotRestoredInPlace) {
  app->NewTexture("Sky");
  DocumentRecords records;
  std::istringstream in(DemoDocumentBytes(Demo()), std::ios::binary);
  ASSERT_TRUE(ReadDocumentRecords(in, records, nullptr));
  ASSERT_EQ(records.textures.size(), 1u);
  // Only this class name is changed in an otherwise genuine document, so the refusal can come from
  // nothing else.
  records.textures[0].modifiers.push_back({"Mosa::CTextureModifierNobodyMakes", {}});
  std::ostringstream out(std::ios::binary);
  ASSERT_TRUE(WriteDocumentRecords(out, records));
  EXPECT_FALSE(RestoreDocumentInPlace(Demo(), out.str(), store));
  // Bytes that do not read as a document are refused by the same false result.
  EXPECT_FALSE(RestoreDocumentInPlace(Demo(), "not a document", store));
}

}  // namespace
}  // namespace Mosa::Testing
