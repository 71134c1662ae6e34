#pragma once

namespace tickwell {

// Messages in the user's language from here on: Japanese for a Japanese user, else English.
// Called before any thread starts.
void SpeakUserLanguage();

}  // namespace tickwell
