/*
 * Lays out the main dialog as constant data. The controls before the output rows, the rows
 * themselves and the controls after them are joined into one array at compile time, and a template
 * constant pairs that array with the caption, font and size. Position in the array is the tab
 * order, so moving an entry changes keyboard navigation and may split the radio group, even if its
 * coordinates stay the same.
 */
#include "ui/control_table.h"

#include <array>

#include "ui/control_ids.h"

namespace tickwell {
namespace {

using kit::Align;
using kit::ControlKind;
using kit::ControlTemplate;

// Edits in a row are 14 high, so a step of 15 leaves one unit between rows.
constexpr int kRowStep = 15;

// Indexed by the same k as kOutputRows, so a sixth row needs a text here and a larger size in both
// arrays.
constexpr std::array<const char*, 5> kRowCheckTexts = {"DO1 有効", "DO2 有効", "DO3 有効",
                                                       "DO4 有効", "DO5 有効"};

// The seven controls of output row k, in template order.
constexpr std::array<ControlTemplate, 7> Row(int k) {
  const OutputRowIds& ids = kOutputRows[k];
  // The last row, k = 4, starts at 145 + 60 = 205 and its edits end at 219, above the Start/Stop
  // button at 231.
  const int y = 145 + kRowStep * k;
  // Labels are 8 high against the edits' 14, so they start two units lower to line up with the
  // text: for k = 2, edits at 175 and labels at 177.
  const int label_y = 147 + kRowStep * k;
  return {{
      {.id = ids.check,
       .kind = ControlKind::kCheckBox,
       .text = kRowCheckTexts[k],
       .x = 15,
       .y = y,
       .width = 45,
       .height = 10,
       .tab_stop = true},
      {.id = ids.on_edit,
       .kind = ControlKind::kEdit,
       .text = "",
       .x = 95,
       .y = y,
       .width = 40,
       .height = 14,
       .tab_stop = true,
       .digits_only = true,
       .border = true},
      {.id = ids.off_edit,
       .kind = ControlKind::kEdit,
       .text = "",
       .x = 220,
       .y = y,
       .width = 40,
       .height = 14,
       .tab_stop = true,
       .digits_only = true,
       .border = true},
      {.id = ids.on_label,
       .kind = ControlKind::kText,
       .text = "ON時間",
       .x = 65,
       .y = label_y,
       .width = 25,
       .height = 8},
      {.id = ids.on_unit,
       .kind = ControlKind::kText,
       .text = "x100 msec",
       .x = 140,
       .y = label_y,
       .width = 40,
       .height = 8},
      {.id = ids.off_label,
       .kind = ControlKind::kText,
       .text = "OFF時間",
       .x = 185,
       .y = label_y,
       .width = 30,
       .height = 8},
      {.id = ids.off_unit,
       .kind = ControlKind::kText,
       .text = "x100 msec",
       .x = 265,
       .y = label_y,
       .width = 32,
       .height = 8},
  }};
}

// The two radio buttons must stay next to each other: the group flag on kIdLan opens their group
// and the one on kIdAddress closes it, so a control placed between them would join it. The 290 of
// kIdPortList runs past the dialog's bottom edge because, in a Win32 dialog template, a drop-down
// list's height includes its opened list.
constexpr std::array<ControlTemplate, 12> kHead = {{
    {.id = kIdNodeLabel,
     .kind = ControlKind::kText,
     .text = "接続先ノード (0-254) :",
     .x = 10,
     .y = 12,
     .width = 64,
     .height = 8},
    {.id = kIdNode,
     .kind = ControlKind::kEdit,
     .text = "",
     .x = 80,
     .y = 10,
     .width = 40,
     .height = 14,
     .tab_stop = true,
     .border = true},
    {.id = kIdGatewayGroup,
     .kind = ControlKind::kGroupBox,
     .text = "ゲートウェイを選択",
     .x = 10,
     .y = 30,
     .width = 290,
     .height = 50},
    {.id = kIdLan,
     .kind = ControlKind::kRadioButton,
     .text = "LAN接続",
     .x = 15,
     .y = 45,
     .width = 42,
     .height = 10,
     .tab_stop = true,
     .group = true},
    {.id = kIdUsb,
     .kind = ControlKind::kRadioButton,
     .text = "USB接続",
     .x = 15,
     .y = 60,
     .width = 43,
     .height = 10},
    {.id = kIdAddress,
     .kind = ControlKind::kEdit,
     .text = "",
     .x = 91,
     .y = 45,
     .width = 124,
     .height = 14,
     .tab_stop = true,
     .group = true,  // ends the radio group
     .border = true},
    {.id = kIdPort,
     .kind = ControlKind::kEdit,
     .text = "",
     .x = 260,
     .y = 45,
     .width = 30,
     .height = 14,
     .tab_stop = true,
     .digits_only = true,
     .border = true},
    {.id = kIdPortList,
     .kind = ControlKind::kDropDownList,
     .text = "",
     .x = 66,
     .y = 60,
     .width = 224,
     .height = 290,
     .tab_stop = true,
     .vertical_scroll = true},
    {.id = kIdConnect,
     .kind = ControlKind::kPushButton,
     .text = "接続",
     .x = 255,
     .y = 85,
     .width = 50,
     .height = 14,
     .tab_stop = true},
    {.id = kIdAddressLabel,
     .kind = ControlKind::kText,
     .text = "アドレス :",
     .x = 65,
     .y = 47,
     .width = 25,
     .height = 8},
    {.id = kIdPortLabel,
     .kind = ControlKind::kText,
     .text = "ポート番号 :",
     .x = 225,
     .y = 47,
     .width = 34,
     .height = 8},
    {.id = kIdSeparator,
     .kind = ControlKind::kEtchedLine,
     .text = "",
     .x = 5,
     .y = 110,
     .width = 300,
     .height = 1},
}};

// Tab goes from the last row's OFF edit to Start/Stop and then to the receive and apply buttons,
// though those two lie higher up. The version text and the busy bar share the area from x 160 to
// 300 and y 283 to 291.
constexpr std::array<ControlTemplate, 7> kTail = {{
    {.id = kIdRunningLabel,
     .kind = ControlKind::kText,
     .text = "***",
     .x = 15,
     .y = 241,
     .width = 130,
     .height = 8,
     .align = Align::kCenter},
    {.id = kIdStartStop,
     .kind = ControlKind::kPushButton,
     .text = "Start/Stop",
     .x = 195,
     .y = 231,
     .width = 90,
     .height = 30,
     .tab_stop = true},
    {.id = kIdVersion,
     .kind = ControlKind::kText,
     .text = "Static",
     .x = 160,
     .y = 283,
     .width = 145,
     .height = 8,
     .align = Align::kRight},
    {.id = kIdBusy,
     .kind = ControlKind::kProgressBar,
     .text = "",
     .x = 5,
     .y = 277,
     .width = 295,
     .height = 14,
     .border = true},
    {.id = kIdReceiveSettings,
     .kind = ControlKind::kPushButton,
     .text = "設定受信",
     .x = 190,
     .y = 120,
     .width = 50,
     .height = 14,
     .tab_stop = true},
    {.id = kIdApplySettings,
     .kind = ControlKind::kPushButton,
     .text = "設定反映",
     .x = 245,
     .y = 120,
     .width = 50,
     .height = 14,
     .tab_stop = true},
    {.id = kIdModelLabel,
     .kind = ControlKind::kText,
     .text = "スタティック",
     .x = 10,
     .y = 123,
     .width = 170,
     .height = 8},
}};

// The 7 is the size of the array that Row returns: 12 + 7 * 5 + 7 = 54. Too small a total fails
// the build at the first write past the end; too large a one leaves blank entries at the tail.
constexpr size_t kControlCount = kHead.size() + 7 * kOutputRows.size() + kTail.size();

constexpr std::array<ControlTemplate, kControlCount> BuildControls() {
  std::array<ControlTemplate, kControlCount> controls{};
  size_t at = 0;
  for (const ControlTemplate& c : kHead) {
    controls[at++] = c;
  }
  for (int k = 0; k < static_cast<int>(kOutputRows.size()); ++k) {
    for (const ControlTemplate& c : Row(k)) {
      controls[at++] = c;
    }
  }
  for (const ControlTemplate& c : kTail) {
    controls[at++] = c;
  }
  return controls;
}

constexpr std::array<ControlTemplate, kControlCount> kControls = BuildControls();

constexpr kit::DialogTemplate kTemplate = {
    .id = kDialogTemplateId,
    .caption = "Tickwell",
    .font_points = 9,
    .font_face = "MS UI Gothic",
    .width = 315,
    .height = 297,
    .icon_id = kIconId,
    .controls = kControls,
};

}  // namespace

// The reference is to a constant that lives as long as the program, so a DataExchange can keep it.
const kit::DialogTemplate& MainDialogTemplate() {
  return kTemplate;
}

}  // namespace tickwell
