#include "host/demo.h"

#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "host/day_input.h"

namespace rt::host {

namespace {

using nlohmann::ordered_json;

struct DemoPosting {
  const char* account;
  const char* department;
  std::int32_t projectCode;
  const char* text;  // UTF-8
  const char* amount;
  bool asNumber;  // shows that a JSON number is accepted too
};

std::int64_t Count(const char* amount) {
  std::string problem;
  const auto count = ParseDecimalAmount(amount, &problem);
  if (!count) throw std::logic_error(std::string("demo amount ") + amount + " " + problem);
  return *count;
}

ordered_json DemoDay(const char* date, const std::vector<DemoPosting>& postings) {
  ordered_json list = ordered_json::array();
  std::int64_t controlTotal = 0;
  for (const DemoPosting& p : postings) {
    ordered_json posting;
    posting["exportAccountNumber"] = p.account;
    posting["exportDepartmentNumber"] = p.department;
    if (p.projectCode != 0) posting["exportProjectCode"] = p.projectCode;
    posting["accountText"] = p.text;
    if (p.asNumber) {
      posting["amount"] = static_cast<double>(Count(p.amount)) / 10'000.0;
    } else {
      posting["amount"] = p.amount;
    }
    list.push_back(std::move(posting));
    controlTotal += ExportedAmount(Count(p.amount));
  }
  ordered_json day;
  day["businessDate"] = date;
  day["controlTotal"] = FormatAmount(controlTotal);
  day["departmentMode"] = 0;
  day["exportFolder"] = "export";
  day["postings"] = std::move(list);
  return day;
}

void WriteJson(const std::filesystem::path& file, const ordered_json& value) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << value.dump(2) << "\n";
  out.close();
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

std::int64_t ExportedAmount(std::int64_t tenThousandths) {
  // The library rounds the binary value, not the decimal one, so 1.055
  // becomes 1.05; only the same arithmetic makes the day balance to the öre.
  const long double value = static_cast<long double>(tenThousandths) / 10'000.0L;
  const long double cents = std::nearbyint(value * 100.0L);
  return static_cast<std::int64_t>(cents) * 100;
}

std::vector<std::filesystem::path> WriteDemoDays(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);

  // Revenue by account and department; corrections and refunds are negative.
  const ordered_json day29 = DemoDay(
      "2014-11-29",
      {
          {"3010", "110", 0, "Logi", "48250.00", false},
          {"3010", "110", 0, "Logi, återbetalning", "-1450.00", false},
          {"3020", "210", 0, "Restaurang", "18735.50", false},
          {"3021", "210", 0, "Restaurang, rabatt", "-612.25", false},
          {"3030", "220", 0, "Bar & café", "6120.75", false},
          {"3040", "310", 12345, "Konferens Höstmöte", "22400.00", false},
          {"3050", "120", 0, "Minibar", "249.5", true},
          {"3990", "110", 0, "Öresavrundning", "1.055", false},
      });
  const ordered_json day30 = DemoDay(
      "2014-11-30",
      {
          {"3010", "110", 0, "Logi", "51380.00", false},
          {"3020", "210", 0, "Restaurang", "21460.25", false},
          {"3020", "210", 0, "Restaurang, söndagsbrunch", "8995.00", false},
          {"3030", "220", 0, "Bar & café", "7315.40", false},
          {"3040", "310", 12345, "Konferens Höstmöte, avslut", "15800.00", false},
          {"3040", "310", 12345, "Konferens, ändrad bokning", "-2200.00", false},
          {"3060", "130", 0, "Tvätt och städ", "385", true},
          {"3990", "110", 0, "Öresavrundning", "-0.065", false},
      });

  const std::vector<std::filesystem::path> files = {folder / "2014-11-29.json",
                                                    folder / "2014-11-30.json"};
  WriteJson(files[0], day29);
  WriteJson(files[1], day30);
  return files;
}

}  // namespace rt::host
