#include "framework/data/settings/catalogue/setting_table_check.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace rt::framework {

namespace {

// Rows that share something, each group in row order; the groups are only
// made for rows that meet an earlier one, which the catalogue has few of.
class Groups {
 public:
  explicit Groups(std::size_t rows) : groupOf_(rows, -1) {}

  // Records that row `later` meets row `first`, and adds a pair (earlier,
  // later) for every row met before.
  void Meet(int first, int later, std::vector<std::pair<int, int>>& pairs) {
    int& group = groupOf_[static_cast<std::size_t>(first)];
    if (group < 0) {
      group = static_cast<int>(members_.size());
      members_.push_back({first});
    }
    std::vector<int>& members = members_[static_cast<std::size_t>(group)];
    for (const int earlier : members) pairs.emplace_back(earlier, later);
    members.push_back(later);
    groupOf_[static_cast<std::size_t>(later)] = group;
  }

 private:
  std::vector<int> groupOf_;
  std::vector<std::vector<int>> members_;
};

}  // namespace

String SettingPositionMismatchText(TSetting declared, TSetting position) {
  String text = u"HotelSetupKL (";
  text += SettingName(declared);
  text += u") <> HotelSetupTL (";
  text += SettingName(position);
  text += u")";
  return text;
}

String SettingPresentTwiceText(StringView keyOfFirst, StringView keyOfSecond) {
  String text = u"HotelSetupKL.initialization: A setting is present twice!\r\r";
  text += keyOfFirst;
  text += u" = ";
  text += keyOfSecond;
  return text;
}

std::vector<String> CompleteAndCheckSettingTable(std::vector<TSettingRecord>& rows, TSettingKeyIndex& keys) {
  std::vector<String> problems;
  const std::size_t count = rows.size();

  for (std::size_t i = 0; i < count; ++i) {
    const TSetting position = static_cast<TSetting>(i);
    if (rows[i].SettingType != position) problems.push_back(SettingPositionMismatchText(rows[i].SettingType, position));
  }

  for (std::size_t i = 0; i < count; ++i) {
    TSettingRecord& row = rows[i];
    if (row.SearchKey.empty()) {
      const StringView name = SettingName(static_cast<TSetting>(i));
      if (name.size() > 2) row.SearchKey.assign(name.substr(2));
    }
    row.Loaded = -1;
  }

  // Equal keys meet in the index and equal types in a table by type, so the
  // pairs come without comparing every row with every other.
  std::vector<std::pair<int, int>> pairs;
  Groups sameKey(count);
  Groups sameType(count);
  std::size_t typeRange = count;
  for (const TSettingRecord& row : rows) typeRange = std::max(typeRange, static_cast<std::size_t>(row.SettingType) + 1);
  std::vector<int> firstOfType(typeRange, -1);
  for (std::size_t j = 0; j < count; ++j) {
    const int later = static_cast<int>(j);
    if (const std::optional<int> first = keys.FindOrAdd(rows[j].SearchKey, later)) sameKey.Meet(*first, later, pairs);
    int& firstType = firstOfType[static_cast<std::size_t>(rows[j].SettingType)];
    if (firstType < 0) {
      firstType = later;
    } else {
      sameType.Meet(firstType, later, pairs);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (const auto& [i, j] : pairs) {
    problems.push_back(SettingPresentTwiceText(rows[static_cast<std::size_t>(i)].SearchKey,
                                               rows[static_cast<std::size_t>(j)].SearchKey));
  }
  return problems;
}

}  // namespace rt::framework
