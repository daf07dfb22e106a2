/*
 * Checks the shared list of handlers that reload texts when the language changes. The fixture
 * starts the unit before each test and stops it after, so each test begins with an empty list.
 * Handlers are handed to the list as unique_ptr; ChangeLanguage calls ReloadTexts on each in the
 * order they were added, and stopping the unit destroys the handlers with the list.
 */
#include "framework/util/translation_tl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rt::framework {
namespace {

// Writes its name into a shared log when asked to reload, and when freed.
class LoggingHandler final : public TRessourceArrayHandler {
 public:
  // log is held by reference. It is the fixture's member, which still exists when TearDown frees
  // the handlers.
  LoggingHandler(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
  ~LoggingHandler() override { log_.push_back("freed " + name_); }
  void ReloadTexts() override { log_.push_back("reload " + name_); }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class TranslationTLTest : public ::testing::Test {
 protected:
  void SetUp() override { TTranslationTLUnitController::Initialization(); }
  void TearDown() override { TTranslationTLUnitController::Finalization(); }
  std::vector<std::string> log_;
};

TEST_F(TranslationTLTest, ChangingTheLanguageWithoutHandlersDoesNothing) {
  TRessourceHandlerList::ChangeLanguage();
  EXPECT_EQ(TRessourceHandlerList::Shared().Count(), 0);
}

TEST_F(TranslationTLTest, EveryHandlerReloadsInTheOrderItRegistered) {
  TRessourceHandlerList::Shared().Add(std::make_unique<LoggingHandler>(log_, "first"));
  TRessourceHandlerList::Shared().Add(std::make_unique<LoggingHandler>(log_, "second"));
  TRessourceHandlerList::ChangeLanguage();
  TRessourceHandlerList::ChangeLanguage();
  EXPECT_EQ(log_, (std::vector<std::string>{"reload first", "reload second", "reload first", "reload second"}));
}

TEST_F(TranslationTLTest, TheUnitsStopFreesTheListWithItsHandlers) {
  TRessourceHandlerList& before = TRessourceHandlerList::Shared();
  before.Add(std::make_unique<LoggingHandler>(log_, "only"));
  TTranslationTLUnitController::Finalization();
  EXPECT_EQ(log_, (std::vector<std::string>{"freed only"}));
  // A new start begins with an empty list: nothing left to reload.
  TTranslationTLUnitController::Initialization();
  // Shared is fetched again rather than reusing before, which referred to the list that
  // Finalization released.
  TRessourceHandlerList::ChangeLanguage();
  EXPECT_EQ(log_.size(), 1U);
  EXPECT_EQ(TRessourceHandlerList::Shared().Count(), 0);
}

}  // namespace
}  // namespace rt::framework
