#include "ui/link_loss_text.h"

#include "link/link_errors.h"
#include "platform/system_error_text.h"

namespace tickwell {

std::string LinkLossText(int cause) {
  std::string text = "ゲートウェイとの接続が切れました。\n" + FormatLinkError(cause);
  // Of the link's own codes only the end of the stream is a loss; it has no system words.
  if (cause == kLinkAborted) {
    return text + " (ゲートウェイが接続を閉じました)";
  }
  if (cause > kLinkAborted && cause <= kLinkReserved) {
    return text;
  }
  return text + " (" + SystemErrorText(cause) + ")";
}

}  // namespace tickwell
