// The headless combo box: emptying it frees the item objects it owns, each
// once, and leaves objects that belong to others alone.

#include "framework/data/records/lookups/combo_box.h"

#include <gtest/gtest.h>

#include <memory>

namespace rt::framework {
namespace {

// Counts its own destruction.
class Counted : public TComponent {
 public:
  Counted(TComponent* AOwner, int& ADestroyed) : TComponent(AOwner), destroyed_(ADestroyed) {}
  ~Counted() override { ++destroyed_; }

 private:
  int& destroyed_;
};

TEST(TComboBoxTest, ClearFreesTheItemObjectsItOwnsOnce) {
  int destroyed = 0;
  TComboBox combo;
  auto* owned = new Counted(&combo, destroyed);
  auto foreign = std::make_unique<Counted>(nullptr, destroyed);
  combo.AddItem(u"none", nullptr);
  combo.AddItem(u"owned", owned);
  combo.AddItem(u"owned again", owned);
  combo.AddItem(u"foreign", foreign.get());
  ASSERT_EQ(combo.Count(), 4);
  EXPECT_EQ(combo.Items(1).Text, u"owned");
  EXPECT_EQ(combo.Items(3).Object, foreign.get());
  EXPECT_THROW(combo.Items(4), std::out_of_range);

  combo.Clear();
  EXPECT_EQ(combo.Count(), 0);
  EXPECT_EQ(destroyed, 1) << "the owned object, once";
  EXPECT_EQ(combo.ComponentCount(), 0);
  foreign.reset();
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
}  // namespace rt::framework
