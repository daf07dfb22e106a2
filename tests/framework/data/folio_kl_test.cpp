/*
 * Tests the folio column list. Each SetUp starts the definition, translation and folio units in
 * that order, and TearDown stops them in reverse, so every test sees a freshly started folio unit.
 * The tests check the registered resource handler, the columns drawn from the Folios definition,
 * and the rebuild of captions when the language changes.
 */
#include "framework/data/folio_kl.h"

#include <gtest/gtest.h>

#include "framework/data/morvane_fx.h"
#include "framework/util/translation_tl.h"

namespace rt::framework {
namespace {

class FolioKLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TMorvaneFXUnitController::Initialization();
    TTranslationTLUnitController::Initialization();
    TFolioKLUnitController::Initialization();
  }
  void TearDown() override {
    TFolioKLUnitController::Finalization();
    TTranslationTLUnitController::Finalization();
    TMorvaneFXUnitController::Finalization();
  }
};

// With all three units started, exactly one handler is in the shared list.
TEST_F(FolioKLTest, TheStartRegistersTheFolioReloader) { EXPECT_EQ(TRessourceHandlerList::Shared().Count(), 1); }

TEST_F(FolioKLTest, TheColumnsAreTheFolioDefinitionsFieldsCaptionedInTheBuiltInLanguage) {
  const TTableDef& folios = MorvaneDef().Folios();
  const std::vector<TColumnProperty>& columns = TFolioKL::Columns();
  // Each column matches the Folios attribute at the same index. The field, field name and caption
  // all equal that attribute's name, because the built-in language captions a column with its own
  // name.
  ASSERT_EQ(static_cast<int>(columns.size()), folios.Count());
  ASSERT_GT(folios.Count(), 0);
  for (int i = 0; i < folios.Count(); ++i) {
    const TColumnProperty& column = columns[static_cast<std::size_t>(i)];
    EXPECT_EQ(column.Field, folios.Items(i).FieldName);
    EXPECT_EQ(column.FieldName, folios.Items(i).FieldName);
    EXPECT_EQ(column.Caption, folios.Items(i).FieldName);
  }
  EXPECT_EQ(columns.front().FieldName, TFoliosDef::FolioNumber);
}

TEST_F(FolioKLTest, AChangeOfLanguageReloadsTheCaptions) {
  // Columns hands out a const reference, so the test casts that away to plant a stale caption.
  // ChangeLanguage must rebuild the list for the first caption to return to the field name.
  auto& columns = const_cast<std::vector<TColumnProperty>&>(TFolioKL::Columns());
  columns.front().Caption = u"stale";
  TRessourceHandlerList::ChangeLanguage();
  EXPECT_EQ(TFolioKL::Columns().front().Caption, TFoliosDef::FolioNumber);
}

}  // namespace
}  // namespace rt::framework
