#pragma once

#include <QString>

namespace CleanCore::BundleIdentifierRules {

// Apple's own identifier: in full Unicode lower case it is "com.apple" or begins with "com.apple.".
bool isAppleSystem(const QString &identifier);

// Two or more "."-separated parts, each non-empty, starting with a Unicode letter, mark or number and
// holding only those, "-" and "_". No rule on part count beyond two, lengths or the top-level part.
bool looksLikeReverseDNS(const QString &text);

} // namespace CleanCore::BundleIdentifierRules
