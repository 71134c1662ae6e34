/*
 * Checks the lookups by model code: the display name, with the bare code in parentheses where no
 * name is known, and the number of outputs.
 */
#include "protocol/model_tables.h"

#include <gtest/gtest.h>

namespace tickwell {
namespace {

TEST(ModelDisplayName, NamesFromTablesAndFormattedCodes) {
  // Only model 15 looks at the extended code: {5, 9} gives "(5)", while {15, 7} gives "(EX7)".
  const struct {
    int model;
    int extended;
    const char* name;
  } cases[] = {
      {0, 0, "(0)"},        {1, 0, "KX-101"},  {5, 9, "(5)"},      {8, 0, "KX-108"},
      {13, 0, "KX-213"},    {14, 0, "KX-214"}, {15, 0, "(EX0)"},   {15, 1, "KX-301"},
      {15, 2, "KX-302"},    {15, 7, "(EX7)"},  {15, -1, "(EX-1)"}, {15, 223, "(EX223)"},
      {15, -32, "(EX-32)"}, {16, 0, "(16)"},   {-1, 0, "(-1)"},    {223, 0, "(223)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ModelDisplayName(c.model, c.extended), c.name) << c.model << "/" << c.extended;
  }
}

TEST(OutputCountForModel, TableAndCodesBeyondIt) {
  const int expected[] = {0, 5, 0, 3, 5, 0, 0, 0, 2};
  for (int model = 0; model < 9; ++model) {
    EXPECT_EQ(OutputCountForModel(model), expected[model]) << model;
  }
  // Codes below and above the table, negative ones included, must give 0 outputs.
  for (const int model : {-32, -1, 9, 13, 14, 15, 223}) {
    EXPECT_EQ(OutputCountForModel(model), 0) << model;
  }
}

}  // namespace
}  // namespace tickwell
