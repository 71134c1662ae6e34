/*
 * Gives the main dialog's controls their numbers, and groups those of the repeated output rows so
 * that code can reach a row's controls by its index.
 */
#pragma once

#include <array>

namespace tickwell {

inline constexpr int kDialogTemplateId = 102;
inline constexpr int kIconId = 128;

// Controls of the main dialog.
enum ControlId : int {
  kIdNode = 1000,
  kIdConnect = 1001,
  kIdModelLabel = 1002,
  kIdLan = 1003,
  kIdPortList = 1004,
  kIdUsb = 1005,
  kIdAddress = 1010,
  kIdPort = 1011,
  kIdReceiveSettings = 1015,
  kIdApplySettings = 1016,
  kIdNodeLabel = 1022,
  kIdGatewayGroup = 1023,
  kIdAddressLabel = 1024,
  kIdPortLabel = 1025,
  kIdRunningLabel = 1031,
  kIdBusy = 1051,
  kIdVersion = 1070,
  kIdStartStop = 1098,
  kIdSeparator = -1,
};

// The seven controls of one output row.
struct OutputRowIds {
  int check;
  int on_edit;
  int off_edit;
  int on_label;
  int on_unit;
  int off_label;
  int off_unit;
};

// Values follow the field order of OutputRowIds, not a fixed offset: the fourth row's off_edit is
// 1071, as 1051 is taken by kIdBusy.
inline constexpr std::array<OutputRowIds, 5> kOutputRows = {{
    {1006, 1007, 1008, 1009, 1012, 1013, 1014},
    {1035, 1036, 1037, 1038, 1039, 1040, 1041},
    {1042, 1043, 1044, 1045, 1046, 1047, 1048},
    {1049, 1050, 1071, 1052, 1053, 1054, 1055},
    {1056, 1057, 1058, 1059, 1060, 1061, 1062},
}};

}  // namespace tickwell
