#include "messages/user_language.h"

#include <optional>

#include "messages/catalogs.h"
#include "messages/translate.h"
#include "platform/user_language.h"

namespace tickwell {

void SpeakUserLanguage() {
  if (!UserReadsJapanese()) {
    return;
  }
  // The compiled-in bytes are checked by msgfmt at build time; none would leave English.
  static const std::optional<Catalog> japanese = Catalog::FromMo(JapaneseCatalogBytes());
  UseCatalog(japanese ? &*japanese : nullptr);
}

}  // namespace tickwell
