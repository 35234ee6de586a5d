#include "log/log_category.h"

#include <cstdlib>

namespace tovrik {

namespace {

constexpr int kHighestType = LOG_CLIENT_CHECK;

// Type -> category index, built once from the table so a lookup on the hot
// path is one bounds check and one load.
constexpr std::array<signed char, kHighestType + 1> BuildIndex() {
  std::array<signed char, kHighestType + 1> index{};
  for (auto& slot : index) slot = -1;
  for (size_t i = 0; i < kLogCategoryCount; ++i)
    index[static_cast<size_t>(kLogCategories[i].type)] = static_cast<signed char>(i);
  return index;
}

constexpr auto kIndex = BuildIndex();

}  // namespace

int LogCategoryIndex(int type) {
  if (type < 0 || type > kHighestType) return -1;
  return kIndex[static_cast<size_t>(type)];
}

size_t RequireLogCategory(int type) {
  int index = LogCategoryIndex(type);
  if (index < 0) std::abort();
  return static_cast<size_t>(index);
}

}  // namespace tovrik
